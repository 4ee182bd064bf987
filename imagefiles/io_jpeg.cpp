// io_jpeg.cpp - JPEG import and export and the batch composites (see
// io_jpeg.h).
//
// The library reports errors through its error exit, which returns control
// to the recovery point of the call in progress with longjmp. The functions
// that set a recovery point (jpeg_decode, jpeg_read_size, jpeg_encode) hold
// no object with a destructor between the library's set-up and their error
// return, and every local that changes there and is used in recovery is
// volatile; the rest of the module calls them and may use C++ freely.
//
// Speed: the decoder is asked for as many rows per call as it will give,
// and each batch of rows is turned into native values while it is still in
// the cache; a grey image is decoded straight into the image buffer.
//
// Composite state (one for the process):
//   strip composite: rows of row_bytes bytes (2,000 at first, grown for a
//   wider strip), room for rows_cap rows (n x 200 at first, grown when
//   strips are taller), iCurrRow the next free row;
//   NSF composites: an average and a maximum buffer of the size given to
//   io_jpeg_nsfinit.

#include "imagefiles/io_jpeg.h"

#include "acquisition/tik_kit.h"
#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_name.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "imagefiles/io_impinf.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_tvx.h"
#include "imagefiles/io_tvxw.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>

namespace {

constexpr int TOP_PAD = 25, BOTTOM_PAD = 40;
constexpr int32_t MAX_SIDE = 32767;
constexpr int STRIP_ROW_BYTES = 2000; // a strip composite row at first
constexpr int STRIP_ROWS_EACH = 200;  // composite rows reserved per strip at first
constexpr int BATCH_ROWS = 16;        // rows asked of the decoder per call
constexpr long long JPEG_MEMORY = 2000LL * 1024 * 1024; // the most the library may use
// colour rows come as red, green, blue and a pad byte: whole words per pixel
static_assert(std::endian::native == std::endian::little,
              "words of RGBX pixels are read as R | G << 8 | B << 16");
constexpr J_COLOR_SPACE COLOUR_ROWS = JCS_EXT_RGBX;

// The error manager, followed by the recovery point of the call in progress.
struct ERROR_MGR {
    jpeg_error_mgr pub;
    jmp_buf setjmp_buffer;
};
ERROR_MGR s_jerr;

// ---------------------------------------------------------------------------
// Composite state

int s_iSpecialComposite = 0; // 0 none, 1 strip, 2 NSF
// 1 while conversions add to no composite (io_jpeg_composites_aside)
int s_bCompositesAside = 0;

uint8_t* s_das = nullptr; // strip composite rows
int s_iDasRowBytes = 0;   // bytes of one composite row
int s_iDasRowsCap = 0;    // rows the buffer holds
char s_cComposite[257];
int s_iDasNumImages = 0, s_iDasCurrImage = 0, iCurrRow = 0;
IMG_INFO s_das_info;
IO_NEW_LOOKUP s_das_lookup;
int s_das_written = 0; // the strip composite finished last was written whole
// the strip composite finished last, held while it is not written (its
// pixels at s_das_info's size), so that the run can write it once the
// cause is gone rather than import every strip again
uint8_t* s_das_unwritten = nullptr;

uint8_t* s_avg = nullptr; // NSF average
uint8_t* s_max = nullptr; // NSF maximum
int s_nsf_width = 0, s_nsf_height = 0;
char s_cAvgComposite[257], s_cMaxComposite[257];
// which NSF composite (0 maximum, 1 average) was written whole
int s_nsf_written[2] = {0, 0};
// an NSF composite whose write failed is held until the next call or run
int s_nsf_unwritten = 0;
int s_nsf_serial = 0; // NSF composites started since the process began
int s_iNSFCurrImage = 0;
IMG_INFO s_avg_info, s_max_info;

// DECODED: an image decoded whole, in native values.
struct DECODED {
    uint8_t* pixels;                 // width x height bytes, kx_huge_alloc_msg
    int32_t width, height;           // of the native image (strip padding included)
    int32_t jpeg_width, jpeg_height; // of the JPEG
    int32_t lo, hi;                  // smallest and largest value stored
    int density_unit;                // of the file: 0 none, 1 dpi, 2 dots per cm
};

} // namespace

// my_error_exit: the library's error exit: prints the message, then returns
// control to the recovery point of the call in progress.
void my_error_exit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    SLOG("my_error_exit", SLOG_DETAIL1, "longjmping...");
    longjmp(((ERROR_MGR*)cinfo->err)->setjmp_buffer, 1);
}

namespace {

// The library's own message routine.
void (*s_emit_message)(j_common_ptr, int) = nullptr;

// emit_message: the library's messages. Image data that runs out while
// the decoder still needs bits for the rows (the file cut short, or a data
// segment cut by a marker) ends the decoding at once as an error: the
// library would go on making up the rest of the picture, which for a small
// damaged file that claims a large image is most of the work, and a
// measurement must not use made-up rows. A file that only lacks its end
// marker has every row and decodes.
void emit_message(j_common_ptr cinfo, int msg_level) {
    s_emit_message(cinfo, msg_level);
    if (msg_level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER && cinfo->is_decompressor) {
        auto* d = (j_decompress_ptr)cinfo;
        if (d->output_scanline < d->output_height) {
            SLOG("my_error_exit", SLOG_DETAIL1, "data ended before the image, longjmping...");
            longjmp(((ERROR_MGR*)cinfo->err)->setjmp_buffer, 1);
        }
    }
}

// install_error_mgr: the standard error manager with our exit.
jpeg_error_mgr* install_error_mgr() {
    jpeg_error_mgr* e = jpeg_std_error(&s_jerr.pub);
    e->error_exit = my_error_exit;
    s_emit_message = e->emit_message;
    e->emit_message = emit_message;
    return e;
}

// refused_space: the alert for a colour space the import does not read.
bool refused_space(J_COLOR_SPACE space) {
    if (space == JCS_CMYK || space == JCS_YCCK) {
        mh_alert(MH_ALERT_ERROR, "CMYK JPEG images cannot be read.");
        return true;
    }
    return false;
}

// JPEG_HEADER: what io_jpeg_check reports.
struct JPEG_HEADER {
    int components, width, height, x_density, y_density, unit;
    J_COLOR_SPACE space;
};

// jpeg_read_size: the header of the JPEG at path. 1, or 0 when it cannot
// be read.
int jpeg_read_size(const char* path, JPEG_HEADER* h) {
    FILE* fp = std::fopen(path, "rb");
    if (!fp) {
        SLOG("io_jpeg_check", SLOG_DETAIL1, "can't open file <%s>", path);
        return 0;
    }
    jpeg_decompress_struct cinfo;
    volatile int created = 0;
    cinfo.err = install_error_mgr();
    if (setjmp(s_jerr.setjmp_buffer)) {
        SLOG("io_jpeg_check", SLOG_DETAIL1, "at setjmp");
        if (created) jpeg_destroy_decompress(&cinfo);
        std::fclose(fp);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    created = 1;
    jpeg_stdio_src(&cinfo, fp);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_calc_output_dimensions(&cinfo);
    h->components = cinfo.out_color_components;
    h->width = (int)cinfo.output_width;
    h->height = (int)cinfo.output_height;
    h->x_density = cinfo.X_density;
    h->y_density = cinfo.Y_density;
    h->unit = cinfo.density_unit;
    h->space = cinfo.jpeg_color_space;
    jpeg_destroy_decompress(&cinfo);
    std::fclose(fp);
    return 1;
}

// to_native: count pixels of the decoder's rows into native values at out:
// grey rows (spp 1) by their sample, colour rows (spp 4: red, green, blue
// and a pad byte, so that the loops run on whole words) by channel. The
// loops keep to one simple operation per pixel so that the compiler can
// vectorise them; the value range is a pass of its own.
void to_native(const uint8_t* in, int spp, int channel, bool complement, uint8_t* out, size_t count,
               int32_t* lo, int32_t* hi) {
    const uint8_t flip = complement ? 255 : 0; // v ^ 255 == 255 - v
    if (spp == 1) {
        for (size_t k = 0; k < count; k++)
            out[k] = in[k] ^ flip;
    } else {
        const uint32_t* px = (const uint32_t*)in;
        if (channel == 4) {
            for (size_t k = 0; k < count; k++) {
                uint32_t p = px[k];
                uint32_t r = p & 0xFF, g = p >> 8 & 0xFF, b = p >> 16 & 0xFF;
                out[k] = (uint8_t)((5 * r + 2 * g + b) >> 3) ^ flip;
            }
        } else {
            const unsigned shift = 8 * (unsigned)(channel - 1);
            for (size_t k = 0; k < count; k++)
                out[k] = (uint8_t)(px[k] >> shift) ^ flip;
        }
    }
    uint8_t l = (uint8_t)*lo, h = (uint8_t)*hi;
    if (*lo > 255) l = 255;
    for (size_t k = 0; k < count; k++) {
        l = std::min(l, out[k]);
        h = std::max(h, out[k]);
    }
    *lo = l;
    *hi = h;
}

// jpeg_decode: decodes the JPEG at path whole into out (pixels allocated
// here, the caller's). JPEG_OK; JPEG_NO_MEMORY; JPEG_UNREADABLE for a file
// that cannot be opened or read, a refused colour space or size.
int jpeg_decode(const char* path, int is_colour, int channel, int special, DECODED* out) {
    out->pixels = nullptr;
    FILE* fp = std::fopen(path, "rb");
    if (!fp) {
        SLOG("io_jpeg_convert", SLOG_DETAIL1, "can't open file <%s>", path);
        return JPEG_UNREADABLE;
    }
    jpeg_decompress_struct cinfo;
    volatile int created = 0;
    uint8_t* volatile image = nullptr;
    uint8_t* volatile rows = nullptr;
    cinfo.err = install_error_mgr();
    if (setjmp(s_jerr.setjmp_buffer)) {
        SLOG("io_jpeg_convert", SLOG_DETAIL1, "at setjmp");
        if (created) jpeg_destroy_decompress(&cinfo);
        std::fclose(fp);
        kx_huge_free_msg(image);
        kx_huge_free_msg(rows);
        return JPEG_UNREADABLE;
    }
    jpeg_create_decompress(&cinfo);
    created = 1;
    cinfo.mem->max_memory_to_use = JPEG_MEMORY;
    jpeg_stdio_src(&cinfo, fp);
    jpeg_read_header(&cinfo, TRUE);
    int result = JPEG_OK;
    const int pad = special == JPG_STRIP ? TOP_PAD + BOTTOM_PAD : 0;
    if (refused_space(cinfo.jpeg_color_space)) {
        result = JPEG_UNREADABLE;
    } else {
        // one sample per pixel for grey files (and colour ones read as grey)
        bool colour = cinfo.num_components > 1 && is_colour;
        cinfo.out_color_space = colour ? COLOUR_ROWS : JCS_GRAYSCALE;
        jpeg_calc_output_dimensions(&cinfo);
        if (cinfo.output_width > (JDIMENSION)MAX_SIDE ||
            cinfo.output_height + pad > (JDIMENSION)MAX_SIDE)
            result = JPEG_UNREADABLE;
    }
    if (result != JPEG_OK) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(fp);
        return result;
    }
    jpeg_start_decompress(&cinfo);
    const size_t w = cinfo.output_width;
    const int spp = cinfo.output_components;
    const int top = special == JPG_STRIP ? TOP_PAD : 0;
    const size_t height = cinfo.output_height + pad;
    image = (uint8_t*)kx_huge_alloc_msg((long long)(w * height));
    if (spp > 1) rows = (uint8_t*)kx_huge_alloc_msg((long long)(w * spp * BATCH_ROWS));
    if (!image || (spp > 1 && !rows)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(fp);
        kx_huge_free_msg(image);
        kx_huge_free_msg(rows);
        return JPEG_NO_MEMORY;
    }
    const bool complement = special != JPG_NSF_RUN && special != JPG_NSF_ALONE;
    int32_t lo = 256, hi = 0;
    JSAMPROW batch[BATCH_ROWS];
    while (cinfo.output_scanline < cinfo.output_height) {
        size_t y = cinfo.output_scanline;
        uint8_t* dest = image + (top + y) * w;
        // grey rows go straight into the image, colour rows through the batch
        for (int i = 0; i < BATCH_ROWS; i++)
            batch[i] = spp > 1 ? rows + (size_t)i * w * spp : dest + (size_t)i * w;
        size_t left = cinfo.output_height - y;
        JDIMENSION n =
            jpeg_read_scanlines(&cinfo, batch, (JDIMENSION)std::min<size_t>(BATCH_ROWS, left));
        if (n == 0) break;
        to_native(spp > 1 ? rows : dest, spp, channel, complement, dest, n * w, &lo, &hi);
    }
    jpeg_finish_decompress(&cinfo);
    out->pixels = image;
    out->width = (int32_t)w;
    out->height = (int32_t)height;
    out->jpeg_width = (int32_t)cinfo.output_width;
    out->jpeg_height = (int32_t)cinfo.output_height;
    out->density_unit = cinfo.density_unit;
    jpeg_destroy_decompress(&cinfo);
    std::fclose(fp);
    kx_huge_free_msg(rows);
    // the padding rows are white
    if (special == JPG_STRIP) lo = 0;
    out->lo = lo;
    out->hi = hi;
    return JPEG_OK;
}

// density_pixel_size: the pixel size of density d of the file's unit.
void density_pixel_size(int d, int unit, int32_t* mantissa, int32_t* exponent) {
    double unit_mm = unit == 1 ? IO_MM_PER_INCH : unit == 2 ? IO_MM_PER_CM : 0.0;
    if (!io_resolution_pixel_size(d, unit_mm, mantissa, exponent)) {
        *mantissa = tik_get_default_res();
        *exponent = tik_get_default_scale();
    }
}

// write_native: pixels (w x h bytes) as the native image path with its
// ".tvi". 0, 17 or 20.
int write_native(const char* path, const uint8_t* pixels, IMG_INFO* info,
                 const IO_NEW_LOOKUP* lookup) {
    IO_TVX_OUT out;
    int r = io_tvx_out_open(&out, path, {info->width, info->height}, 1);
    if (r == IO_TVX_OK) r = io_tvx_out_write(&out, pixels, (size_t)info->width * info->height);
    if (r == IO_TVX_OK) r = io_tvx_out_close(&out);
    if (r == IO_TVX_OK) r = io_jpeg_write_info(path, info, lookup);
    if (r == IO_TVX_OK) r = io_tvx_out_commit(&out);
    io_tvx_out_end(&out);
    return r;
}

// write_composite: a finished composite (pixels, *info, *lookup) as
// root's ".tvx" and ".tvi". Both are written beside them under temporary
// names and put in place together, so that a composite that cannot be
// written whole leaves an earlier composite of that root as it was. The
// earlier composite's analysis (".zo" and its ".cmt"), which describes the
// image replaced, goes as part of that replace, so that a kill never leaves
// it beside the new pixels: the caller writes the new one. True when
// written; false after an alert naming the image.
bool write_composite(const char* root, const uint8_t* pixels, IMG_INFO* info,
                     const IO_NEW_LOOKUP* lookup) {
    char path[300], tvi[4096] = "";
    if (!io_image_name(path, sizeof path, root)) {
        SLOG("write_composite", SLOG_ERROR, "name of <%s> does not fit", root);
        mh_alert_not_written(root);
        return false;
    }
    IO_TVX_OUT out;
    IO_PAIR_MARK mark;
    int r = io_tvx_out_open(&out, path, {info->width, info->height}, 1);
    // a kill while the new image is written leaves nothing for good
    if (r == IO_TVX_OK) io_pair_mark_writing(&mark, out.file.temp, path);
    if (r == IO_TVX_OK) r = io_tvx_out_write(&out, pixels, (size_t)info->width * info->height);
    if (r == IO_TVX_OK) r = io_tvx_out_close(&out);
    // the new ".tvi" beside the new image's temporary name; the file not
    // written is said once, by the composite's own name
    std::string not_written = path;
    char temp_root[4096];
    if (r == IO_TVX_OK && (!io_pathname_root(temp_root, sizeof temp_root, out.file.temp) ||
                           !io_info_name(tvi, sizeof tvi, temp_root)))
        r = IO_TVX_WRITE_FAILED;
    if (r == IO_TVX_OK) {
        IO_ALERT_HOLD hold;
        r = io_jpeg_write_info(out.file.temp, info, lookup);
        if (r != IO_TVX_OK) not_written = io_container_name(path, ".tvi");
    }
    if (r == IO_TVX_OK) {
        if (io_tvx_replace_pair(out.file.temp, path, &not_written,
                                {io_analysis_ext(AP_TARVEX), ".cmt"}))
            out.file.committed = 1;
        else
            r = IO_TVX_WRITE_FAILED;
    }
    if (!out.file.committed && tvi[0] && io_file_exists(tvi)) io_delete(tvi);
    io_tvx_out_end(&out);
    io_pair_mark_end(&mark);
    if (r != IO_TVX_OK) {
        SLOG("write_composite", SLOG_ERROR, "<%s> not written (%d), the earlier one kept",
             not_written.c_str(), r);
        mh_alert_not_written(not_written.c_str());
        return false;
    }
    return true;
}

void free_strip() {
    kx_huge_free_msg(s_das);
    s_das = nullptr;
    s_iDasRowBytes = s_iDasRowsCap = 0;
}

void free_unwritten() {
    kx_huge_free_msg(s_das_unwritten);
    s_das_unwritten = nullptr;
}

void free_nsf() {
    kx_huge_free_msg(s_avg);
    kx_huge_free_msg(s_max);
    s_avg = s_max = nullptr;
}

// strip_room: makes the strip composite hold iCurrRow + rows rows of width
// bytes, growing it when needed. False when the composite would exceed the
// largest image or memory runs out (the composite is then as it was).
bool strip_room(int width, int rows) {
    if (iCurrRow + rows > MAX_SIDE) {
        SLOG("io_jpeg_convert", SLOG_DETAIL1, "composite of %d rows cannot grow by %d", iCurrRow,
             rows);
        return false;
    }
    if (width <= s_iDasRowBytes && iCurrRow + rows <= s_iDasRowsCap) return true;
    int row_bytes = std::max(width, s_iDasRowBytes);
    int cap = std::max(s_iDasRowsCap,
                       std::min<int>(MAX_SIDE, std::max(iCurrRow + rows, 2 * s_iDasRowsCap)));
    auto* grown = (uint8_t*)kx_huge_alloc_msg((long long)row_bytes * cap);
    if (!grown) return false;
    for (int y = 0; y < iCurrRow; y++)
        std::memcpy(grown + (size_t)y * row_bytes, s_das + (size_t)y * s_iDasRowBytes,
                    (size_t)s_iDasRowBytes);
    kx_huge_free_msg(s_das);
    s_das = grown;
    s_iDasRowBytes = row_bytes;
    s_iDasRowsCap = cap;
    return true;
}

// add_strip: a converted strip image (header info) into the strip composite.
void add_strip(const DECODED& d, const IMG_INFO& info) {
    for (int y = 0; y < d.height; y++)
        std::memcpy(s_das + (size_t)(iCurrRow + y) * s_iDasRowBytes, d.pixels + (size_t)y * d.width,
                    (size_t)d.width);
    iCurrRow += d.height;
    if (s_iDasCurrImage == 0) {
        s_das_info.original_height = info.original_height;
        s_das_info.original_width = info.original_width;
        s_das_info.x_resolution = info.x_resolution;
        s_das_info.x_scale = info.x_scale;
        s_das_info.y_resolution = info.y_resolution;
        s_das_info.y_scale = info.y_scale;
        s_das_info.device = IDEV_JPEG;
        s_das_info.filter_type = 0;
        s_das_info.min_value = info.min_value;
        s_das_info.max_value = info.max_value;
        s_das_lookup = io_default_lookup();
    }
    s_das_info.width = std::max(s_das_info.width, d.width);
    s_das_info.min_value = std::min(s_das_info.min_value, info.min_value);
    s_das_info.max_value = std::max(s_das_info.max_value, info.max_value);
    s_iDasCurrImage++;
}

// add_nsf: an NSF image into the average and maximum composites.
void add_nsf(const DECODED& d, const IMG_INFO& info) {
    const size_t n = (size_t)d.width * d.height;
    const unsigned k = (unsigned)s_iNSFCurrImage;
    for (size_t i = 0; i < n; i++) {
        unsigned v = d.pixels[i];
        s_max[i] = (uint8_t)std::max<unsigned>(s_max[i], v);
        unsigned a = k == 0 ? v : (s_avg[i] * k + v) / (k + 1);
        s_avg[i] = (uint8_t)std::min(a, 255u);
    }
    if (k == 0)
        for (IMG_INFO* c : {&s_avg_info, &s_max_info})
            c->device = info.device;
    s_iNSFCurrImage++;
}

} // namespace

void io_jpeg_pixel_size(double d, int32_t* mantissa, int32_t* exponent) {
    if (io_resolution_pixel_size(d, IO_MM_PER_INCH, mantissa, exponent)) return;
    *mantissa = tik_get_default_res();
    *exponent = tik_get_default_scale();
}

int io_jpeg_das_top_pad() {
    return TOP_PAD;
}
int io_jpeg_das_bottom_pad() {
    return BOTTOM_PAD;
}

void io_jpeg_nocomposite() {
    s_iSpecialComposite = 0;
}

int io_jpeg_composites_aside(int aside) {
    const int before = s_bCompositesAside;
    s_bCompositesAside = aside ? 1 : 0;
    return before;
}

int io_jpeg_check(const char* path, int* num_colors, int* width, int* x_density, int* height,
                  int* y_density) {
    SLOG("io_jpeg_check", SLOG_ENTRY, "<%s>", path ? path : "");
    *num_colors = 1;
    JPEG_HEADER h;
    if (!path || !jpeg_read_size(path, &h)) {
        SLOG("io_jpeg_check", SLOG_EXIT, "file <%s> does not exist or cannot be read, FALSE",
             path ? path : "");
        return 0;
    }
    if (refused_space(h.space)) {
        SLOG("io_jpeg_check", SLOG_EXIT, "CMYK, FALSE");
        return 0;
    }
    if (h.width > MAX_SIDE || h.height > MAX_SIDE) {
        mh_alert(MH_ALERT_ERROR, "The JPEG image is too large (%d x %d).", h.width, h.height);
        SLOG("io_jpeg_check", SLOG_EXIT, "%d x %d, FALSE", h.width, h.height);
        return 0;
    }
    *num_colors = h.components;
    *width = h.width;
    *x_density = h.x_density;
    *height = h.height;
    *y_density = h.y_density;
    SLOG("io_jpeg_check", SLOG_EXIT, "OK, *piNumColors %d", *num_colors);
    return 1;
}

int io_jpeg_write_info(const char* tvx, const IMG_INFO* info, const IO_NEW_LOOKUP* lookup) {
    return io_write_new_inf(tvx, info, lookup) == 0 ? 0 : JPEG_WRITE_FAILED;
}

int io_jpeg_convert(const char* path, const char* tvx, int is_colour, int channel, int x_density,
                    int y_density, int iSpecialJPG) {
    SLOG("io_jpeg_convert", SLOG_ENTRY,
         "<%s> -> <%s> colour %d channel %d density %d %d special %d", path ? path : "",
         tvx ? tvx : "", is_colour, channel, x_density, y_density, iSpecialJPG);
    if (!path || !tvx) return JPEG_UNREADABLE;
    if (channel < 1 || channel > 4) channel = 4;
    DECODED d;
    int r = jpeg_decode(path, is_colour, channel, iSpecialJPG, &d);
    if (r != JPEG_OK) {
        SLOG("io_jpeg_convert", SLOG_EXIT, "decode, %d", r);
        return r;
    }
    const bool strip =
        iSpecialJPG == JPG_STRIP && s_iSpecialComposite == 1 && s_das && !s_bCompositesAside;
    const bool nsf = iSpecialJPG == JPG_NSF_RUN && s_iSpecialComposite == 2 && s_avg && s_max &&
                     !s_bCompositesAside;
    // a strip that its composite cannot hold is refused before anything is written
    if (strip && !strip_room(d.width, d.height)) {
        kx_huge_free_msg(d.pixels);
        SLOG("io_jpeg_convert", SLOG_EXIT, "strip does not fit, %d", (int)JPEG_WRITE_FAILED);
        return JPEG_WRITE_FAILED;
    }
    IMG_INFO info{};
    info.height = d.height;
    info.width = d.width;
    info.bytes = 1;
    if (iSpecialJPG == JPG_NSF_RUN || iSpecialJPG == JPG_NSF_ALONE) {
        // an NSF picture measures in the installation's default resolution,
        // whatever density its JPEG carries, as its series' composites do
        info.x_resolution = info.y_resolution = tik_get_default_res();
        info.x_scale = info.y_scale = tik_get_default_scale();
    } else {
        density_pixel_size(x_density, d.density_unit, &info.x_resolution, &info.x_scale);
        density_pixel_size(y_density, d.density_unit, &info.y_resolution, &info.y_scale);
    }
    info.min_value = d.lo;
    info.max_value = d.hi;
    info.device = IDEV_JPEG;
    info.original_height = d.jpeg_height;
    info.original_width = d.jpeg_width;
    IO_NEW_LOOKUP lookup = io_default_lookup();
    r = write_native(tvx, d.pixels, &info, &lookup);
    if (r == JPEG_OK) {
        if (strip) add_strip(d, info);
        if (nsf) {
            if (d.width == s_nsf_width && d.height == s_nsf_height)
                add_nsf(d, info);
            else
                SLOG("io_jpeg_convert", SLOG_WARNING, "%d x %d is not the NSF size %d x %d",
                     d.width, d.height, s_nsf_width, s_nsf_height);
        }
    }
    kx_huge_free_msg(d.pixels);
    // the strip itself is imported whatever becomes of the composite, whose
    // failed write is said there and kept for the run (io_jpeg_daspath)
    if (r == JPEG_OK && strip && s_iDasCurrImage >= s_iDasNumImages && !io_jpeg_dasfini())
        SLOG("io_jpeg_convert", SLOG_WARNING, "the strip composite was not written");
    SLOG("io_jpeg_convert", SLOG_EXIT, "%d", r);
    return r;
}

int io_jpeg_dasinit(int n, const char* root) {
    SLOG("io_jpeg_dasinit", SLOG_ENTRY, "%d <%s>", n, root ? root : "");
    s_iSpecialComposite = 0;
    free_strip();
    free_unwritten();
    if (n < 1 || !root || std::strlen(root) >= sizeof s_cComposite) {
        SLOG("io_jpeg_dasinit", SLOG_EXIT, "bad numimages, FALSE");
        return 0;
    }
    s_iDasRowBytes = STRIP_ROW_BYTES;
    s_iDasRowsCap = (int)std::min<long long>(MAX_SIDE, (long long)n * STRIP_ROWS_EACH);
    s_das = (uint8_t*)kx_huge_alloc_msg((long long)s_iDasRowBytes * s_iDasRowsCap);
    if (!s_das) {
        free_strip();
        SLOG("io_jpeg_dasinit", SLOG_EXIT, "malloc of das_image failed, FALSE");
        return 0;
    }
    s_das_info = IMG_INFO{};
    s_das_info.max_value = 0;
    s_das_info.min_value = 256;
    s_das_info.bytes = 1;
    s_iDasNumImages = n;
    s_iDasCurrImage = 0;
    iCurrRow = 0;
    std::strcpy(s_cComposite, root);
    // an earlier composite of root stays until this one replaces it whole
    s_das_written = 0;
    s_das_info.flags |= IMG_COMPOSITE;
    s_iSpecialComposite = 1;
    SLOG("io_jpeg_dasinit", SLOG_EXIT, "TRUE");
    return 1;
}

int io_jpeg_dasfini() {
    SLOG("io_jpeg_dasfini", SLOG_ENTRY, "composite <%s>", s_cComposite);
    if (s_iSpecialComposite == 1 && s_das) {
        // the used rows at the composite's width
        if (iCurrRow > 0 && s_das_info.width > 0) {
            const int w = s_das_info.width;
            s_das_unwritten = (uint8_t*)kx_huge_alloc_msg((long long)w * iCurrRow);
            if (s_das_unwritten) {
                for (int y = 0; y < iCurrRow; y++)
                    std::memcpy(s_das_unwritten + (size_t)y * w, s_das + (size_t)y * s_iDasRowBytes,
                                (size_t)w);
                s_das_info.height = iCurrRow;
                s_das_info.original_height = s_das_info.height;
                s_das_info.original_width = s_das_info.width;
            } else {
                SLOG("io_jpeg_dasfini", SLOG_DETAIL1, "can't create right_sized_image");
                mh_alert_not_written((std::string(s_cComposite) + ".tvx").c_str());
            }
        }
        s_das_written = 0;
        free_strip();
        s_iSpecialComposite = 0;
    } else if (!s_das_unwritten) {
        SLOG("io_jpeg_dasfini", SLOG_EXIT, "not building composite, FALSE");
        return 0;
    }
    // a composite that could not be written is held for another call
    const int ok = s_das_unwritten &&
                   write_composite(s_cComposite, s_das_unwritten, &s_das_info, &s_das_lookup);
    s_das_written = ok;
    if (ok) free_unwritten();
    SLOG("io_jpeg_dasfini", SLOG_EXIT, "%s", ok ? "TRUE" : "FALSE");
    return ok;
}

int io_jpeg_das_unwritten() {
    return s_das_unwritten != nullptr;
}

int io_jpeg_nsfinit(int width, int height, const char* name, const char* folder) {
    SLOG("io_jpeg_nsfinit", SLOG_ENTRY, "%d x %d <%s> <%s>", width, height, name ? name : "",
         folder ? folder : "");
    s_iSpecialComposite = 0;
    s_iNSFCurrImage = 0;
    s_nsf_written[0] = s_nsf_written[1] = 0;
    s_nsf_unwritten = 0;
    s_nsf_serial++;
    free_nsf();
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) {
        SLOG("io_jpeg_nsfinit", SLOG_EXIT, "bad dimensions, FALSE");
        return 0;
    }
    std::string base = folder ? folder : "";
    if (!base.empty() && base.back() != '/') base += '/';
    base += name ? name : "";
    if (base.size() + 3 >= sizeof s_cAvgComposite) {
        SLOG("io_jpeg_nsfinit", SLOG_EXIT, "name too long, FALSE");
        return 0;
    }
    s_avg = (uint8_t*)kx_huge_alloc_msg((long long)width * height);
    s_max = (uint8_t*)kx_huge_alloc_msg((long long)width * height);
    if (!s_avg || !s_max) {
        SLOG("io_jpeg_nsfinit", SLOG_EXIT,
             "malloc of _avg (0p%p) or _max_image (0p%p) failed, FALSE", (void*)s_avg,
             (void*)s_max);
        free_nsf();
        return 0;
    }
    s_nsf_width = width;
    s_nsf_height = height;
    for (IMG_INFO* c : {&s_avg_info, &s_max_info}) {
        *c = IMG_INFO{};
        c->height = height;
        c->width = width;
        c->bytes = 1;
        c->min_value = 256;
        c->max_value = 0;
        c->flags |= IMG_COMPOSITE;
    }
    // earlier composites of these roots stay until these replace them whole
    std::snprintf(s_cAvgComposite, sizeof s_cAvgComposite, "%sAvg", base.c_str());
    std::snprintf(s_cMaxComposite, sizeof s_cMaxComposite, "%sMax", base.c_str());
    s_iSpecialComposite = 2;
    SLOG("io_jpeg_nsfinit", SLOG_EXIT, "OK, TRUE");
    return 1;
}

int io_jpeg_nsffini(int average) {
    SLOG("io_jpeg_nsffini", SLOG_ENTRY, "average %d", average);
    uint8_t*& buffer = average ? s_avg : s_max;
    if (s_iSpecialComposite != 2 || !buffer) {
        SLOG("io_jpeg_nsffini", SLOG_EXIT, "not building NSF Tesk composite, FALSE");
        return 0;
    }
    IMG_INFO& info = average ? s_avg_info : s_max_info;
    const char* root = average ? s_cAvgComposite : s_cMaxComposite;
    const size_t n = (size_t)info.width * info.height;
    info.min_value = *std::min_element(buffer, buffer + n);
    info.max_value = *std::max_element(buffer, buffer + n);
    // the default resolution as it stands when the composite is written,
    // whatever density the series' JPEGs carry and whatever default the
    // pictures were imported at: a default changed during the run is meant
    // for what the run writes from then on
    info.x_resolution = info.y_resolution = tik_get_default_res();
    info.x_scale = info.y_scale = tik_get_default_scale();
    info.original_height = info.height;
    info.original_width = info.width;
    IO_NEW_LOOKUP lookup = io_default_lookup();
    int ok = write_composite(root, buffer, &info, &lookup);
    s_nsf_written[average ? 1 : 0] = ok;
    if (!ok) {
        // held, so that the run can write it once the disk is freed
        s_nsf_unwritten = 1;
        SLOG("io_jpeg_nsffini", SLOG_EXIT, "not written, held: FALSE");
        return 0;
    }
    kx_huge_free_msg(buffer);
    buffer = nullptr;
    if (!s_avg && !s_max) s_iSpecialComposite = s_nsf_unwritten = 0;
    SLOG("io_jpeg_nsffini", SLOG_EXIT, "TRUE");
    return ok;
}

int io_jpeg_nsf_serial() {
    return s_nsf_serial;
}

int io_jpeg_nsf_unwritten() {
    return s_iSpecialComposite == 2 && s_nsf_unwritten && (s_avg || s_max) ? 1 : 0;
}

int io_jpeg_daspath(char* path, size_t size) {
    if (!path || size == 0) return 0;
    path[0] = '\0';
    if (!s_das_written) return 0;
    return io_image_name(path, size, s_cComposite);
}

int io_jpeg_nsfpath(int average, char* path, size_t size) {
    if (!path || size == 0) return 0;
    path[0] = '\0';
    if (!s_nsf_written[average ? 1 : 0]) return 0;
    return io_image_name(path, size, average ? s_cAvgComposite : s_cMaxComposite);
}

int io_jpeg_das_target(char* path, size_t size) {
    if (!path || size == 0) return 0;
    path[0] = '\0';
    // io_jpeg_dasfini writes a composite built with rows in it, or one held
    const bool building = s_iSpecialComposite == 1 && s_das && iCurrRow > 0 && s_das_info.width > 0;
    if (!building && !s_das_unwritten) return 0;
    return io_image_name(path, size, s_cComposite);
}

int io_jpeg_nsf_target(int average, char* path, size_t size) {
    if (!path || size == 0) return 0;
    path[0] = '\0';
    if (s_iSpecialComposite != 2 || !(average ? s_avg : s_max)) return 0;
    return io_image_name(path, size, average ? s_cAvgComposite : s_cMaxComposite);
}

// jpeg_encode: the grey rows (w x h bytes) as a JPEG of quality at path. 0,
// 1 when the library failed, -1 when the file cannot be created.
static int jpeg_encode(const char* path, const uint8_t* pixels, int w, int h, int quality) {
    FILE* fp = std::fopen(path, "wb");
    if (!fp) {
        SLOG("io_jpeg_save", SLOG_DETAIL1, "can't open <%s> for output", path);
        return -1;
    }
    jpeg_compress_struct cinfo;
    volatile int created = 0;
    cinfo.err = install_error_mgr();
    if (setjmp(s_jerr.setjmp_buffer)) {
        SLOG("io_jpeg_save", SLOG_DETAIL1, "at setjmp");
        if (created) jpeg_destroy_compress(&cinfo);
        std::fclose(fp);
        return 1;
    }
    jpeg_create_compress(&cinfo);
    created = 1;
    jpeg_stdio_dest(&cinfo, fp);
    cinfo.image_width = (JDIMENSION)w;
    cinfo.image_height = (JDIMENSION)h;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = (JSAMPROW)(pixels + (size_t)cinfo.next_scanline * w);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(fp) == 0 ? 0 : 1;
}

// encode_beside: jpeg_encode into a new temporary file in jpeg's folder
// (held until it is renamed or deleted, so that one a kill leaves is swept
// once stale), renamed over jpeg only once the whole file is written; on
// any failure the temporary file goes and jpeg is as it was. jpeg_encode's
// results, -1 also when no temporary file can be made or the rename fails.
static int encode_beside(const char* jpeg, const uint8_t* pixels, int w, int h, int quality) {
    char tmp[4096];
    if (!io_temp_name_beside(tmp, sizeof tmp, jpeg)) {
        SLOG("io_jpeg_save", SLOG_DETAIL1, "no temporary file beside <%s>", jpeg);
        return -1;
    }
    int r = jpeg_encode(tmp, pixels, w, h, quality);
    if (r == 0 && win_move_file(tmp, jpeg) != 0) {
        SLOG("io_jpeg_save", SLOG_DETAIL1, "can't rename <%s> to <%s>", tmp, jpeg);
        r = -1;
    }
    if (r != 0) io_delete(tmp);
    io_temp_let_go(tmp);
    return r;
}

int io_jpeg_save(const char* tvx, const char* jpeg, const IMG_INFO* info, int quality) {
    SLOG("io_jpeg_save", SLOG_ENTRY, "<%s> -> <%s> quality %d", tvx ? tvx : "", jpeg ? jpeg : "",
         quality);
    (void)info; // the file's own header says the depth
    int bits = 0;
    IO_SIZE size{};
    if (!tvx || !jpeg || !io_query_image(tvx, &bits, &size)) {
        SLOG("io_jpeg_save", SLOG_EXIT, "can't open <%s> for read, -1", tvx ? tvx : "");
        return -1;
    }
    ND_IMAGE image = io_create_image(size, bits);
    if (!image || !io_read_tvximage(tvx, image, nullptr, 1.0)) {
        if (image) {
            ndvgm_image_free_pixels(image);
            ndvgm_object_free(image);
        }
        SLOG("io_jpeg_save", SLOG_EXIT, "io_create_image failed, -1");
        return -1;
    }
    const size_t n = (size_t)size.width * size.height;
    auto* grey = (uint8_t*)kx_huge_alloc_msg((long long)n);
    int r = -1;
    if (grey) {
        const auto* p = (const uint8_t*)ndvgm_image_pixels(image);
        for (size_t i = 0; i < n; i++)
            grey[i] = (uint8_t)(255 - (bits == 16 ? p[2 * i + 1] : p[i])); // 16-bit: the high byte
        r = encode_beside(jpeg, grey, size.width, size.height, std::clamp(quality, 1, 100));
    } else {
        SLOG("io_jpeg_save", SLOG_DETAIL1, "can't alloc data buffers");
    }
    kx_huge_free_msg(grey);
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
    SLOG("io_jpeg_save", SLOG_EXIT, "%d", r);
    return r;
}
