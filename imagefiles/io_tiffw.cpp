// io_tiffw.cpp - the TIFF export (layout in io_tiffw.h).
//
// The header, the strip arrays and the colour map are written first, the
// arrays and map past the pixel rows by seeking; the rows then fill the
// gap from D on, so every byte of the file is written once. Numbers go out
// byte by byte, little-endian, whatever the machine's order.
//
// Memory: the native image passes through one toolkit image of at most
// 1,024 rows and one row buffer, so any image exports in bounded memory.
// The file is at most 32,767 x 32,767 x 2 bytes plus the arrays, so every
// offset fits its u32.

#include "imagefiles/io_tiffw.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "display/ih_cmap.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <vector>

namespace {

enum { TIFF_SHORT = 3, TIFF_LONG = 4, TIFF_RATIONAL = 5 };
enum { CHUNK_ROWS = 1024, CMAP_WORDS = 768 };

// the export in progress
struct TIFF_OUT {
    uint32_t width, height; // pixels
    int bits16;             // 1: 16-bit samples
    int photometric;        // 0 grey (WhiteIsZero), 3 palette
    uint16_t* cmap;         // CMAP_WORDS words, or null
    uint32_t x_num, x_den, y_num, y_den;
    int unit; // ResolutionUnit: 3 cm, 1 none
};
TIFF_OUT s_out;
IO_EXPORT_PROMPT s_prompt = nullptr;

uint32_t entry_count() {
    return s_out.cmap ? 13 : 12;
}
uint32_t data_offset() {
    return 14 + 12 * entry_count() + 16;
}
uint32_t row_bytes() {
    return s_out.width * (s_out.bits16 ? 2 : 1);
}

void put16(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
}
void put32(unsigned char* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}
int write_all(ND_FILE* f, const void* p, long n) {
    return ndcore_file_write(f, p, n) == n;
}
int write_u32s(ND_FILE* f, uint32_t a, uint32_t b) {
    unsigned char buf[8];
    put32(buf, a);
    put32(buf + 4, b);
    return write_all(f, buf, 8);
}
// write_array: n copies of first + i x step, as u32, in blocks
int write_array(ND_FILE* f, uint32_t n, uint32_t first, uint32_t step) {
    unsigned char buf[4096];
    uint32_t i = 0;
    while (i < n) {
        uint32_t k = std::min<uint32_t>(n - i, sizeof buf / 4);
        for (uint32_t j = 0; j < k; j++)
            put32(buf + 4 * j, first + (i + j) * step);
        if (!write_all(f, buf, (long)k * 4)) return 0;
        i += k;
    }
    return 1;
}

// the stored range is kept only while no processing that changes values
// in place has happened since it was measured
bool stored_range_valid(const IMG_INFO* info) {
    const int32_t stale =
        IMG_MEDIAN_FILTERED | IMG_EQUALIZED | IMG_CROPPED | IMG_HIST_EQUALIZED | IMG_DECIMATED;
    return !(info->flags & stale) && info->min_value >= 0 && info->max_value <= 65535 &&
           info->min_value <= info->max_value;
}

void free_image(ND_IMAGE image) {
    if (!image) return;
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

// write_rows: converts and writes every row of img_path (depth src_bits)
// from the current file position. 1, or 0 on a failed read or write.
int write_rows(ND_FILE* f, const char* img_path, int src_bits, uint32_t min, uint32_t max) {
    uint32_t w = s_out.width, h = s_out.height;
    ND_IMAGE chunk =
        io_create_image(IO_SIZE{(int32_t)w, (int32_t)std::min<uint32_t>(h, CHUNK_ROWS)}, src_bits);
    if (!chunk) return 0;
    std::vector<unsigned char> row(row_bytes());
    const uint64_t span = (uint64_t)max - min + 1;
    int ok = 1;
    for (uint32_t y0 = 0; ok && y0 < h; y0 += CHUNK_ROWS) {
        uint32_t rows = std::min<uint32_t>(h - y0, CHUNK_ROWS);
        ndvgm_image_set_size(chunk, (int32_t)w, (int32_t)rows);
        ND_RECT rect{};
        rect.x = 0;
        rect.y = (int32_t)y0;
        rect.w = (int32_t)w;
        rect.h = (int32_t)rows;
        if (!io_read_tvximage(img_path, chunk, &rect, 1.0)) {
            ok = 0;
            break;
        }
        const unsigned char* px = (const unsigned char*)ndvgm_image_pixels(chunk);
        for (uint32_t r = 0; ok && r < rows; r++) {
            const unsigned char* in = px + (size_t)r * w * (src_bits / 8);
            for (uint32_t x = 0; x < w; x++) {
                if (src_bits == 8) {
                    // an 8-bit image keeps its values (and stays 8-bit)
                    row[x] = in[x];
                    continue;
                }
                uint32_t v = (uint32_t)in[2 * x] | ((uint32_t)in[2 * x + 1] << 8);
                if (s_out.bits16) {
                    // 65,535 is kept free in the written file
                    put16(&row[2 * x], v == 65535 ? 65534 : v);
                } else {
                    v = std::clamp(v, min, max);
                    row[x] = (unsigned char)((((uint64_t)(v - min) << 16) / span) >> 8);
                }
            }
            if (!write_all(f, row.data(), (long)row.size())) ok = 0;
        }
    }
    free_image(chunk);
    return ok;
}

} // namespace

IO_EXPORT_PROMPT io_export_set_prompt(IO_EXPORT_PROMPT prompt) {
    IO_EXPORT_PROMPT old = s_prompt;
    s_prompt = prompt;
    return old;
}

int io_tiff_write_entry(int type, uint32_t count, ND_FILE* file, int tag, uint32_t value) {
    unsigned char e[12];
    put16(e, (uint32_t)tag);
    put16(e + 2, (uint32_t)type);
    put32(e + 4, count);
    put32(e + 8, value); // a SHORT lands in the first two bytes
    return write_all(file, e, 12);
}

int io_tiff_rational(int32_t res, int32_t scale, uint32_t* numerator, uint32_t* denominator) {
    *numerator = 1;
    *denominator = 1;
    // 10 / (res x 10^scale mm) x 1000 = 10,000 x 10^-scale / res
    if (res <= 0 || scale < -20 || scale > 20) return 0;
    unsigned __int128 top = 10000, bottom = (unsigned)res;
    for (int i = 0; i < -scale; i++)
        top *= 10;
    for (int i = 0; i < scale; i++)
        bottom *= 10;
    unsigned __int128 q = top / bottom;
    if (q == 0 || q > 0xFFFFFFFFu) return 0;
    *numerator = (uint32_t)q;
    *denominator = 1000;
    return 1;
}

uint16_t* io_tiff_get_tiff_cmap(ND_IMAGE image) {
    uint16_t* map = (uint16_t*)kx_alloc_msg(CMAP_WORDS * 2);
    if (!map) return nullptr;
    int n = std::min(ndvgm_image_palette_size(image), 256);
    for (int v = 0; v < n; v++) {
        ND_RGB16 c{};
        ndvgm_image_get_palette_entry(image, v, &c);
        // the palette is shown with 8 bits a component
        map[v] = (uint16_t)((c.red >> 8) * 257);
        map[256 + v] = (uint16_t)((c.green >> 8) * 257);
        map[512 + v] = (uint16_t)((c.blue >> 8) * 257);
    }
    return map;
}

int io_export_minmax(const IMG_INFO* info, const char* img_path, int32_t* min, int32_t* max) {
    int bits = 0;
    IO_SIZE size{};
    if (!io_query_image(img_path, &bits, &size) || size.width != info->width ||
        size.height != info->height)
        return 0;
    ND_IMAGE chunk =
        io_create_image(IO_SIZE{size.width, std::min(size.height, (int32_t)CHUNK_ROWS)}, bits);
    if (!chunk) return 0;
    uint32_t lo = 65535, hi = 0;
    int ok = 1;
    for (int32_t y0 = 0; y0 < size.height; y0 += CHUNK_ROWS) {
        int32_t rows = std::min(size.height - y0, (int32_t)CHUNK_ROWS);
        ndvgm_image_set_size(chunk, size.width, rows);
        ND_RECT rect{};
        rect.x = 0;
        rect.y = y0;
        rect.w = size.width;
        rect.h = rows;
        if (!io_read_tvximage(img_path, chunk, &rect, 1.0)) {
            ok = 0;
            break;
        }
        const unsigned char* px = (const unsigned char*)ndvgm_image_pixels(chunk);
        size_t n = (size_t)size.width * (size_t)rows;
        for (size_t i = 0; i < n; i++) {
            uint32_t v = bits == 8 ? px[i] : ((uint32_t)px[2 * i] | ((uint32_t)px[2 * i + 1] << 8));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    free_image(chunk);
    if (!ok) return 0;
    *min = (int32_t)lo;
    *max = (int32_t)hi;
    return 1;
}

int io_tiff_write_header(ND_FILE* file) {
    const uint32_t N = entry_count(), D = data_offset(), R = row_bytes(), n = s_out.height;
    const uint32_t arrays = D + n * R;
    if (ndcore_file_rewind(file) != 0) return 0;
    unsigned char head[10] = {'I', 'I'};
    put16(head + 2, 42);
    put32(head + 4, 8);
    put16(head + 8, N);
    if (!write_all(file, head, 10)) return 0;
    struct {
        int tag, type;
        uint32_t count, value;
    } const entries[] = {
        {254, TIFF_LONG, 1, 0},
        {256, TIFF_LONG, 1, s_out.width},
        {257, TIFF_LONG, 1, n},
        {258, TIFF_SHORT, 1, s_out.bits16 ? 16u : 8u},
        {259, TIFF_SHORT, 1, 1},
        {262, TIFF_SHORT, 1, (uint32_t)s_out.photometric},
        {273, TIFF_LONG, n, n == 1 ? D : arrays},
        {278, TIFF_LONG, 1, 1},
        {279, TIFF_LONG, n, n == 1 ? R : arrays + 4 * n},
        {282, TIFF_RATIONAL, 1, 14 + 12 * N},
        {283, TIFF_RATIONAL, 1, 22 + 12 * N},
        {296, TIFF_SHORT, 1, (uint32_t)s_out.unit},
        {320, TIFF_SHORT, CMAP_WORDS, arrays + 8 * n},
    };
    for (uint32_t i = 0; i < N; i++)
        if (!io_tiff_write_entry(entries[i].type, entries[i].count, file, entries[i].tag,
                                 entries[i].value))
            return 0;
    // no next IFD, then the two rationals
    unsigned char next[4] = {0, 0, 0, 0};
    if (!write_all(file, next, 4)) return 0;
    if (ndcore_file_seek(file, 14 + 12 * N) != 0 || !write_u32s(file, s_out.x_num, s_out.x_den))
        return 0;
    if (ndcore_file_seek(file, 22 + 12 * N) != 0 || !write_u32s(file, s_out.y_num, s_out.y_den))
        return 0;
    // the strip arrays and the map go past the rows
    if (ndcore_file_seek(file, arrays) != 0 || !write_array(file, n, D, R)) return 0;
    if (!write_array(file, n, R, 0)) return 0;
    if (s_out.cmap) {
        unsigned char map[CMAP_WORDS * 2];
        for (int i = 0; i < CMAP_WORDS; i++)
            put16(map + 2 * i, s_out.cmap[i]);
        if (!write_all(file, map, sizeof map)) return 0;
    }
    return ndcore_file_seek(file, D) == 0;
}

int io_export_save(const char* img_path, const char* tiff_name, const IMG_INFO* info, int bNoPrompt,
                   int code, int quality) {
    SLOG("io_export_save", SLOG_ENTRY, "<%s> -> <%s> prompt %d code %d", img_path ? img_path : "",
         tiff_name ? tiff_name : "", !bNoPrompt, code);
    int bits = 0;
    IO_SIZE size{};
    if (!img_path || !tiff_name || !info || !io_query_image(img_path, &bits, &size) ||
        size.width != info->width || size.height != info->height) {
        SLOG("io_export_save", SLOG_EXIT, "image cannot be read, 3");
        return IO_EXPORT_NO_IMAGE;
    }
    if (!bNoPrompt) {
        code = 0;
        quality = 100;
        if (!s_prompt || !s_prompt(bits == 16 ? 3 : 2, &code, &quality)) {
            SLOG("io_export_save", SLOG_EXIT, "cancelled, 2");
            return IO_EXPORT_CANCELLED;
        }
    }
    if (code == IO_EXPORT_NONE) {
        SLOG("io_export_save", SLOG_EXIT, "no format, 3");
        return IO_EXPORT_NO_IMAGE;
    }
    if (code == IO_EXPORT_JPEG_Q) {
        int r = io_jpeg_save(img_path, tiff_name, info, quality) == 0 ? IO_EXPORT_JPEG
                                                                      : IO_EXPORT_JPEG_FAILED;
        SLOG("io_export_save", SLOG_EXIT, "jpeg, %d", r);
        return r;
    }

    s_out = TIFF_OUT{};
    s_out.width = (uint32_t)size.width;
    s_out.height = (uint32_t)size.height;
    // an 8-bit image is always written with 8 bits
    s_out.bits16 = bits == 16 && (code == IO_EXPORT_GREY16 || code == IO_EXPORT_AUTO);
    if (code == IO_EXPORT_PALETTE) {
        // the map depends on the colour map setting only, not on the pixels
        ND_IMAGE pal = io_create_image(IO_SIZE{1, 1}, 8);
        if (pal) {
            ih_cmap_load(pal);
            s_out.cmap = io_tiff_get_tiff_cmap(pal);
            free_image(pal);
        }
        if (!s_out.cmap) {
            SLOG("io_export_save", SLOG_EXIT, "no colour map, 4");
            return IO_EXPORT_TIFF_FAILED;
        }
        s_out.photometric = 3;
    }
    // without a pixel size in both directions the file claims no unit
    int xr = io_tiff_rational(info->x_resolution, info->x_scale, &s_out.x_num, &s_out.x_den);
    int yr = io_tiff_rational(info->y_resolution, info->y_scale, &s_out.y_num, &s_out.y_den);
    s_out.unit = xr && yr ? 3 : 1;
    if (s_out.unit == 1) s_out.x_num = s_out.x_den = s_out.y_num = s_out.y_den = 1;

    int32_t min = 0, max = 65535;
    int ok = 1;
    if (bits == 16 && !s_out.bits16) {
        if (stored_range_valid(info)) {
            min = info->min_value;
            max = info->max_value;
        } else {
            ok = io_export_minmax(info, img_path, &min, &max);
        }
    }

    IO_REPLACEMENT out{};
    out.path = tiff_name;
    ok = ok && io_replacement_open(&out, tiff_name, ND_BINARY);
    ok = ok && io_tiff_write_header(out.file);
    ok = ok && write_rows(out.file, img_path, bits, (uint32_t)min, (uint32_t)max);
    ok = ok && io_replacement_close(&out);
    ok = ok && io_replacement_commit(&out);
    io_replacement_end(&out);
    kx_free(s_out.cmap);
    s_out.cmap = nullptr;
    int r = ok ? IO_EXPORT_TIFF : IO_EXPORT_TIFF_FAILED;
    SLOG("io_export_save", SLOG_EXIT, "tiff %ux%u %d bits photometric %d, %d", s_out.width,
         s_out.height, s_out.bits16 ? 16 : 8, s_out.photometric, r);
    return r;
}
