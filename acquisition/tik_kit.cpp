// tik_kit.cpp - the acquisition kit (see tik_kit.h).
//
// A bitmap is trusted for nothing: before any pixel is touched its header
// is checked against its block (header, palette and every padded row must
// lie inside it, sides 1 to 32,767, at most 256 colours), heights counted
// as absolute values. The native image goes through the native image
// writer (imagefiles/io_tvxw.h), which puts it in place only when whole.
// A pair is written whole under a temporary name beside its image and
// then put in place as one replace (io_tvx_replace_pair): a pair that
// cannot be written or put in place leaves the pair it was to replace as
// it was and nothing of its own, so no reader ever finds new pixels under
// an old header, or half a pair. Where the time goes: one pass inverting
// the pixels (noting their range), one pass writing them; a top-down
// bitmap with unpadded rows is written in one call. GUI thread only.

#include "acquisition/tik_kit.h"

#include "acquisition/twain_list.h"

#include "calibration/cal_scan.h"
#include "calibration/ih_luval.h"
#include "core/io_name.h"
#include "core/io_temp.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_dib.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_tvxw.h"
#include "imagefiles/io_wrinf.h"
#include "mainwin/zo_replace.h"
#include "platform/toolkit/nd_modal.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/twain/eztw.h"
#include "platform/win/win_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t MAX_SIDE = 32767;
constexpr int MAX_COLORS = 256;
constexpr int DEFAULT_DEVICE = 21;
// Room for the temporary names made beside an image.
constexpr size_t NAME_BYTES = 4096;
// The pixel size computed from pixels per metre is in micrometres.
constexpr int MICROMETRE_SCALE = -3;

int s_default_res = 85;   // the default pixel size: a mantissa
int s_default_scale = -3; // of 10^s_default_scale mm (0.085 mm)

// The device settings of the next image header.
struct ATTRIBS {
    int device = DEFAULT_DEVICE;
    int colour = 4;
    int rotate = 1;
    int light = 0;    // camera: exposure (ms); scanner: brightness
    int flag_one = 0; // camera: automatic exposure; scanner: reflective
    int flag_two = 0; // camera: short exposure; scanner: rotate
    int dpi = 0;      // scanner: index of the resolution choice
};
ATTRIBS s_attr;

int s_last_min = 0, s_last_max = 0; // range of the last .tvx written
int s_set_cal_data = 0;             // only while one .tvi is written
ND_WIDGET s_parent = nullptr;
int s_source_selected = 0;
bool s_stored_looked = false; // the source an earlier run stored was looked for
TIK_COLOR_PROMPT s_color_prompt = nullptr;
TIK_TRANSFER s_transfer = nullptr;

// The in-memory image of the unattended batch.
unsigned char* s_mem = nullptr;
int s_mem_bytes = 0;
int32_t s_mem_width = 0, s_mem_height = 0;

void wrapper_trace(const char* text) {
    SLOG("eztw", SLOG_DETAIL4, "%s", text);
}

// hooks: the wrapper traces through ours.
void hooks() {
    eztw_set_trace_hook(wrapper_trace);
}

// TIK_DIB: a bitmap whose header was checked against its block.
struct TIK_DIB {
    BITMAPINFOHEADER h;
    uint8_t* pixels; // the first stored row
    size_t stride;   // bytes of a stored row
    int32_t height;  // rows (the absolute value of biHeight)
    int bytes;       // bytes per pixel of a grey bitmap
};

enum CHECK { CHECK_OK, CHECK_NONE, CHECK_BAD };

// check_dib: decodes dib's header into *d and checks it against the block.
// grey: only 8- and 16-bit bitmaps are taken. alerts: a refusal is shown
// (else only traced). CHECK_NONE for a null dib, CHECK_BAD for a refusal.
CHECK check_dib(WIN_HGLOBAL dib, bool grey, bool alerts, const char* caller, TIK_DIB* d) {
    const size_t size = win_global_size(dib);
    auto* base = (uint8_t*)win_global_lock(dib);
    if (!base) return CHECK_NONE;
    auto refuse = [&](const char* why, const char* text) {
        SLOG(caller, SLOG_ERROR, "bitmap refused: %s", why);
        if (alerts) mh_alert(MH_ALERT_ERROR, "%s", text);
        return CHECK_BAD;
    };
    if (size < DIB_HEADER_SIZE) return refuse("no room for a header", "Invalid bitmap type");
    dib_get_header(base, &d->h);
    const BITMAPINFOHEADER& h = d->h;
    if (h.biSize != DIB_HEADER_SIZE) return refuse("header size", "Invalid bitmap type");
    if (h.biCompression != 0) return refuse("compressed", ui_msg(UI_MSG_ACQ_COMPRESSED));
    if (grey && h.biBitCount != 8 && h.biBitCount != 16) {
        SLOG(caller, SLOG_ERROR, "bitmap refused: %d bits", h.biBitCount);
        if (alerts) mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_ACQ_PIXEL_DEPTH), (int)h.biBitCount);
        return CHECK_BAD;
    }
    if (h.biClrUsed > (uint32_t)MAX_COLORS)
        return refuse("more than 256 colours", "Invalid bitmap type");
    const int64_t height = std::llabs((int64_t)h.biHeight);
    if (h.biWidth < 1 || h.biWidth > MAX_SIDE || height < 1 || height > MAX_SIDE)
        return refuse("size", "Invalid bitmap type");
    if (h.biBitCount == 0 || h.biBitCount > 64)
        return refuse("bits per pixel", "Invalid bitmap type");
    const size_t palette = h.biClrUsed ? h.biClrUsed : h.biBitCount == 8 ? 256 : 0;
    d->stride = dib_row_bytes(h.biWidth, h.biBitCount);
    d->height = (int32_t)height;
    const size_t need = DIB_HEADER_SIZE + 4 * palette + d->stride * (size_t)height;
    if (need > size) return refuse("rows beyond the block", "Invalid bitmap type");
    d->pixels = base + DIB_HEADER_SIZE + 4 * palette;
    d->bytes = h.biBitCount / 8;
    return CHECK_OK;
}

// invert: every pixel of a grey bitmap becomes 255 - v (65535 - v); the
// smallest and largest new value into lo and hi.
void invert(const TIK_DIB& d, int* lo, int* hi) {
    int mn = d.bytes == 1 ? 255 : 65535, mx = 0;
    const int32_t w = d.h.biWidth;
    for (int32_t y = 0; y < d.height; y++) {
        uint8_t* row = d.pixels + (size_t)y * d.stride;
        if (d.bytes == 1) {
            uint8_t rmin = 255, rmax = 0;
            for (int32_t x = 0; x < w; x++) {
                const uint8_t v = (uint8_t)(255 - row[x]);
                row[x] = v;
                rmin = std::min(rmin, v);
                rmax = std::max(rmax, v);
            }
            mn = std::min<int>(mn, rmin);
            mx = std::max<int>(mx, rmax);
        } else {
            uint16_t rmin = 65535, rmax = 0;
            for (int32_t x = 0; x < w; x++) {
                uint8_t* p = row + 2 * x;
                const uint16_t v = (uint16_t)(65535 - (p[0] | p[1] << 8));
                p[0] = (uint8_t)v;
                p[1] = (uint8_t)(v >> 8);
                rmin = std::min(rmin, v);
                rmax = std::max(rmax, v);
            }
            mn = std::min<int>(mn, rmin);
            mx = std::max<int>(mx, rmax);
        }
    }
    *lo = mn;
    *hi = mx;
}

// stored_row: the bitmap's image row y (0 = top), whatever its row order.
const uint8_t* stored_row(const TIK_DIB& d, int32_t y) {
    const int32_t s = d.h.biHeight > 0 ? d.height - 1 - y : y;
    return d.pixels + (size_t)s * d.stride;
}

// pixel_size: the pixel size of a resolution in pixels per metre, as the
// header keeps it: micrometres truncated, or the defaults for none.
void pixel_size(int32_t ppm, int32_t* res, int32_t* scale) {
    if (ppm >= 1) {
        *res = 1000000 / ppm;
        *scale = MICROMETRE_SCALE;
    } else {
        *res = s_default_res;
        *scale = s_default_scale;
    }
}

// max_density: the optical density the default lookup gives the largest
// value of an image of bits bits.
double max_density(int bits) {
    switch (bits) {
    case 10:
        return 2.8;
    case 12:
        return 3.2;
    case 14:
        return 4.0;
    case 16:
        return 5.0;
    default:
        return 2.3;
    }
}

// default_lookup: lookup becomes the two-point lookup min -> 0.0 OD, max
// -> the depth's density. 1, or 0 when its arrays cannot be made.
int default_lookup(IMGINTINFO* lookup, int interp_mode, int minimum, int maximum, int bits) {
    if (!lookup_init(lookup)) return 0;
    lookup->interp_type = interp_mode;
    lookup->dig_val_range = 256;
    lookup->dig_values[0] = minimum;
    lookup->dig_values[1] = maximum;
    lookup->wedge_values[0] = 0.0;
    lookup->wedge_values[1] = max_density(bits);
    return 1;
}

// header_attribs: the kit's device settings into an image header.
void header_attribs(IMG_INFO* info) {
    info->DEV_Light = s_attr.light;
    info->DEV_BoolOne = s_attr.flag_one;
    info->DEV_BoolTwo = s_attr.flag_two;
    info->DEV_Color = s_attr.colour;
    info->DEV_Rotate = s_attr.rotate;
    info->DEV_DPI = s_attr.dpi;
    info->filter_type = 0;
}

std::string with(const char* root, const char* extension) {
    return std::string(root ? root : "") + extension;
}

// root_of: path without its extension.
std::string root_of(const char* path) {
    char root[NAME_BYTES];
    return io_pathname_root(root, sizeof root, path) ? root : "";
}

// write_pair: the pair root + ".tvx" and ".tvi" as one replace. write_tvx
// writes the new image at the path it is given (a temporary file beside
// root + ".tvx"), write_tvi its header beside it (that path's root +
// ".tvi"); each tells its own failure. Then both are put in place together;
// when that fails the user is told which of root's files was not written.
// Whatever fails, root's earlier pair is left as it was and nothing of the
// new one remains. A failure to write the header is said by root's name,
// never the temporary one. 1 OK, 0 failure.
template <class WRITE_TVX, class WRITE_TVI>
int write_pair(const char* root, WRITE_TVX write_tvx, WRITE_TVI write_tvi) {
    const std::string path = with(root, ".tvx");
    char tmp[NAME_BYTES];
    // named in root's mark before anything is written in it: a kill while
    // the pair is written leaves nothing after the next opening of root
    if (!io_pair_temp_beside(tmp, sizeof tmp, path.c_str())) {
        mh_alert(MH_ALERT_ERROR, "%s", "error creating image file");
        SLOG("tik_write_pair", SLOG_ERROR, "no temporary file beside <%s>", path.c_str());
        return 0;
    }
    bool ok = false;
    {
        IO_ALERT_AS as(tmp, path.c_str());
        ok = write_tvx(tmp) && write_tvi(tmp);
    }
    std::string not_written;
    if (ok && !io_tvx_replace_pair(tmp, path.c_str(), &not_written)) {
        mh_alert_not_written(not_written.c_str());
        ok = false;
    }
    if (!ok) zo_replace_discard(tmp);
    io_pair_temp_end(tmp);
    SLOG("tik_write_pair", SLOG_DETAIL4, "<%s>: %s", path.c_str(),
         ok ? "in place" : "not written, the earlier pair kept");
    return ok ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Defaults and device settings

void tik_set_default(int resolution, int scale) {
    SLOG("tik_set_default", SLOG_ENTRY, "resolution %d, scale %d", resolution, scale);
    s_default_res = resolution;
    s_default_scale = scale;
    SLOG("tik_set_default", SLOG_EXIT, "done");
}

int tik_get_default_res() {
    return s_default_res;
}

int tik_get_default_scale() {
    return s_default_scale;
}

int tik_image_dpi(int32_t ppm) {
    int32_t res = 0, scale = 0;
    pixel_size(ppm, &res, &scale);
    const double mm = res * std::pow(10.0, scale);
    return mm > 0 ? (int)std::lround(25.4 / mm) : 0;
}

void tik_set_tvi_camera_attribs(int exposure, int auto_exposure, int short_exposure, int colour) {
    SLOG("tik_set_tvi_camera_attribs", SLOG_ENTRY, "exposure %d auto %d short %d colour %d",
         exposure, auto_exposure, short_exposure, colour);
    s_attr.light = exposure;
    s_attr.flag_one = auto_exposure;
    s_attr.flag_two = short_exposure;
    s_attr.colour = colour;
}

void tik_set_tvi_scanner_attribs(int brightness, int reflective, int rotate, int colour,
                                 int rotation, int dpi_choice) {
    SLOG("tik_set_tvi_scanner_attribs", SLOG_ENTRY,
         "brightness %d reflective %d rotate %d colour %d rotation %d dpi %d", brightness,
         reflective, rotate, colour, rotation, dpi_choice);
    s_attr.light = brightness;
    s_attr.flag_one = reflective;
    s_attr.flag_two = rotate;
    s_attr.colour = colour;
    s_attr.rotate = rotation;
    s_attr.dpi = dpi_choice;
}

void tik_set_tvi_color_attrib(int colour) {
    SLOG("tik_set_tvi_color_attrib", SLOG_ENTRY, "%d", colour);
    s_attr.colour = colour;
}

void tik_set_tvi_device_attrib(int device) {
    SLOG("tik_set_tvi_device_attrib", SLOG_ENTRY, "%d", device);
    s_attr.device = device;
}

// ---------------------------------------------------------------------------
// TWAIN: availability, parent window, default source, file names

int tik_available() {
    hooks();
    return TWAIN_IsAvailable();
}

int tik_set_parent_window(ND_WIDGET window, const char* title) {
    SLOG("tik_set_parent_window", SLOG_ENTRY, "window %p title <%s>", (void*)window,
         title ? title : "");
    hooks();
    s_parent = window;
    eztw_set_app_title(title);
    // the program's windows repaint while a transfer runs
    eztw_set_idle_hook(window ? ndvgm_flush : nullptr);
    return 1;
}

ND_WIDGET tik_get_parent_window() {
    return s_parent;
}

void tik_set_source(const char* name) {
    SLOG("tik_set_source", SLOG_ENTRY, "<%s>", name ? name : "");
    const char* folder = kx_writeable_path();
    if (!name || !folder[0]) {
        SLOG("tik_set_source", SLOG_EXIT, "no name or no writeable folder, not written");
        return;
    }
    const std::string ini = std::string(folder) + "tarvexw.ini";
    const int written = win_profile_put(ini.c_str(), "TWAIN", "Default Source", name);
    if (written && tik_available()) s_source_selected = 1;
    SLOG("tik_set_source", SLOG_EXIT, "written %d to <%s>, selected %d", written, ini.c_str(),
         s_source_selected);
}

int tik_source_selected() {
    // once a run: a source stored by an earlier run counts when it is
    // installed now (looking lists the sources, which may take a while)
    if (!s_source_selected && !s_stored_looked) {
        s_stored_looked = true;
        char stored[EZTW_NAME_SIZE];
        if (tik_stored_source(stored, sizeof stored) && twain_source_installed(stored) == 1)
            s_source_selected = 1;
        SLOG("tik_source_selected", SLOG_DETAIL4, "stored <%s>: selected %d", stored,
             s_source_selected);
    }
    return s_source_selected;
}

int tik_stored_source(char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    const char* folder = kx_writeable_path();
    if (!folder[0]) return 0;
    const std::string ini = std::string(folder) + "tarvexw.ini";
    const long n = win_profile_get(ini.c_str(), "TWAIN", "Default Source", "", out, size);
    // a name cut to fit is no source's name
    if (n < 0 || (size_t)n >= size) out[0] = 0;
    return out[0] != 0;
}

const char* TikMakeFileName() {
    static char name[KX_PATH_SIZE];
    const char* folder = kx_writeable_path();
    if (!folder[0]) return "";
    std::snprintf(name, sizeof name, "%s~~kx$$$", folder);
    return name;
}

const char* TwainMakeFileName(const char* source, const char* root, const char* extension) {
    (void)source;
    static char name[KX_PATH_SIZE + 64];
    std::snprintf(name, sizeof name, "%s%s%d%s", kx_writeable_path(), root ? root : "", 0,
                  extension ? extension : "");
    return name;
}

// ---------------------------------------------------------------------------
// Writers

namespace {

// write_tvx_file: tik_write_tvx into the file path itself.
int write_tvx_file(const std::string& path, WIN_HGLOBAL dib) {
    SLOG("tik_write_tvx", SLOG_ENTRY, "<%s>", path.c_str());
    TIK_DIB d;
    const CHECK c = check_dib(dib, true, true, "tik_write_tvx", &d);
    if (c != CHECK_OK) {
        SLOG("tik_write_tvx", SLOG_EXIT, "%s, 0", c == CHECK_NONE ? "no header" : "refused");
        return 0;
    }
    IO_TVX_OUT out;
    int r = io_tvx_out_open(&out, path.c_str(), {d.h.biWidth, d.height}, d.bytes);
    if (r != IO_TVX_OK) {
        io_tvx_out_end(&out);
        mh_alert(MH_ALERT_ERROR, "%s",
                 r == IO_TVX_OPEN_FAILED ? "error creating image file" : "error writing hdr");
        SLOG("tik_write_tvx", SLOG_EXIT, "cannot create <%s>, 0", path.c_str());
        return 0;
    }
    invert(d, &s_last_min, &s_last_max);
    // a bottom-up bitmap is turned top-down in place, and says so
    if (d.h.biHeight > 0) {
        std::string swap(d.stride, '\0');
        for (int32_t i = 0; i < d.height / 2; i++) {
            uint8_t* a = d.pixels + (size_t)i * d.stride;
            uint8_t* b = d.pixels + (size_t)(d.height - 1 - i) * d.stride;
            std::memcpy(swap.data(), a, d.stride);
            std::memcpy(a, b, d.stride);
            std::memcpy(b, swap.data(), d.stride);
        }
        d.h.biHeight = -d.height;
        dib_put_header((uint8_t*)win_global_lock(dib), &d.h);
    }
    const size_t row = (size_t)d.h.biWidth * d.bytes;
    if (row == d.stride) {
        r = io_tvx_out_write(&out, d.pixels, row * (size_t)d.height);
    } else {
        for (int32_t y = 0; y < d.height && r == IO_TVX_OK; y++)
            r = io_tvx_out_write(&out, d.pixels + (size_t)y * d.stride, row);
    }
    if (r == IO_TVX_OK) r = io_tvx_out_close(&out);
    if (r == IO_TVX_OK) r = io_tvx_out_commit(&out);
    io_tvx_out_end(&out);
    if (r != IO_TVX_OK) {
        mh_alert(MH_ALERT_ERROR, "%s", "error writing image data");
        SLOG("tik_write_tvx", SLOG_EXIT, "write failed, 0");
        return 0;
    }
    SLOG("tik_write_tvx", SLOG_EXIT, "%d x %d x %d, range %d..%d, 1", d.h.biWidth, d.height,
         d.bytes, s_last_min, s_last_max);
    return 1;
}

} // namespace

int tik_write_tvx(const char* root, WIN_HGLOBAL dib) {
    return write_tvx_file(with(root, ".tvx"), dib);
}

int tik_write_tvi(const char* root, WIN_HGLOBAL dib, int minimum, int maximum, int interp_mode) {
    SLOG("tik_write_tvi", SLOG_ENTRY, "<%s> range %d..%d interp %d", root ? root : "", minimum,
         maximum, interp_mode);
    TIK_DIB d;
    const CHECK c = check_dib(dib, true, true, "tik_write_tvi", &d);
    if (c != CHECK_OK) {
        SLOG("tik_write_tvi", SLOG_EXIT, "%s, 0", c == CHECK_NONE ? "no header" : "refused");
        return 0;
    }
    IMG_INFO info{};
    info.height = info.original_height = d.height;
    info.width = info.original_width = d.h.biWidth;
    info.bytes = d.bytes;
    pixel_size(d.h.biXPelsPerMeter, &info.x_resolution, &info.x_scale);
    pixel_size(d.h.biYPelsPerMeter, &info.y_resolution, &info.y_scale);
    info.min_value = minimum;
    info.max_value = maximum;
    info.flags = 0;
    info.device = s_attr.device;
    header_attribs(&info);
    auto* lookup = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
    if (!lookup || !default_lookup(lookup, interp_mode, minimum, maximum, d.h.biBitCount)) {
        lookup_free(lookup);
        SLOG("tik_write_tvi", SLOG_EXIT, "no lookup, 0");
        return 0;
    }
    if (s_set_cal_data) {
        // the calibration set replaces the default lookup when it can
        const int set = cal_auto_setCalData(lookup, 1);
        SLOG("tik_write_tvi", SLOG_DETAIL4, "cal_auto_setCalData %d", set);
    }
    ANALYSIS_ITEM head{AT_IMG_INFO, &info, nullptr};
    ANALYSIS_ITEM table{AT_IMG_LOOKUP, lookup, nullptr};
    ANALYSIS_ITEM* list[2] = {&head, &table};
    const std::string path = with(root, ".tvx");
    const int r = io_write_inf(path.c_str(), list, 2);
    lookup_free(lookup);
    if (r != 0) {
        mh_alert(MH_ALERT_ERROR, "%s", "error writing .TVI file");
        SLOG("tik_write_tvi", SLOG_EXIT, "io_write_inf %d, 0", r);
        return 0;
    }
    SLOG("tik_write_tvi", SLOG_EXIT, "pixel %d e%d, 1", info.x_resolution, info.x_scale);
    return 1;
}

int tik_write_DIB_to_file(const char* root, WIN_HGLOBAL dib, int interp_mode, int tvi, int tvx,
                          int set_cal_data) {
    SLOG("tik_write_DIB_to_file", SLOG_ENTRY, "<%s> tvi %d tvx %d cal %d", root ? root : "", tvi,
         tvx, set_cal_data);
    s_set_cal_data = 0;
    // the header, with the range of the image written just before it
    auto header = [&](const char* at_root) {
        s_set_cal_data = set_cal_data;
        const int ok = tik_write_tvi(at_root, dib, s_last_min, s_last_max, interp_mode);
        s_set_cal_data = 0;
        return ok;
    };
    int r = 1;
    if (tvx && tvi)
        r = write_pair(
            root, [&](const char* tmp) { return write_tvx_file(tmp, dib); },
            [&](const char* tmp) { return header(root_of(tmp).c_str()); });
    else if (tvx)
        r = tik_write_tvx(root, dib);
    else if (tvi)
        r = header(root);
    SLOG("tik_write_DIB_to_file", SLOG_EXIT, "%d", r);
    return r;
}

// ---------------------------------------------------------------------------
// The in-memory image

int tik_inmemory(IMG_INFO* header, IMGINTINFO* lookup, WIN_HGLOBAL dib, int device) {
    SLOG("tik_inmemory", SLOG_ENTRY, "device %d", device);
    TIK_DIB d;
    if (!header || check_dib(dib, true, false, "tik_inmemory", &d) != CHECK_OK) {
        SLOG("tik_inmemory", SLOG_EXIT, "no header or refused, 0");
        return 0;
    }
    const size_t out_row = (size_t)d.h.biWidth * d.bytes;
    int lo = 0, hi = 0;
    invert(d, &lo, &hi);
    if (!s_mem || s_mem_bytes != d.bytes || s_mem_width != d.h.biWidth ||
        s_mem_height != d.height) {
        kx_huge_free_msg(s_mem);
        s_mem = nullptr;
        s_mem_bytes = 0;
        s_mem_width = s_mem_height = 0;
        s_mem = (unsigned char*)kx_huge_alloc_msg((long long)out_row * d.height);
        if (!s_mem) {
            SLOG("tik_inmemory", SLOG_EXIT, "no memory, 0");
            return 0;
        }
        s_mem_bytes = d.bytes;
        s_mem_width = d.h.biWidth;
        s_mem_height = d.height;
    }
    for (int32_t y = 0; y < d.height; y++)
        std::memcpy(s_mem + (size_t)y * out_row, stored_row(d, y), out_row);
    header->min_value = lo;
    header->max_value = hi;
    header_attribs(header);
    header->original_height = header->height;
    header->original_width = header->width;
    header->height = d.height;
    header->width = d.h.biWidth;
    header->bytes = d.bytes;
    header->device = device;
    pixel_size(d.h.biXPelsPerMeter, &header->x_resolution, &header->x_scale);
    pixel_size(d.h.biYPelsPerMeter, &header->y_resolution, &header->y_scale);
    if (!default_lookup(lookup, 0, lo, hi, d.h.biBitCount)) {
        SLOG("tik_inmemory", SLOG_EXIT, "lookup_init failed, 0");
        return 0;
    }
    SLOG("tik_inmemory", SLOG_EXIT, "%d x %d x %d, 1", d.h.biWidth, d.height, d.bytes);
    return 1;
}

int tik_write_inmemory(const char* root, IMG_INFO* header, IMGINTINFO* lookup) {
    SLOG("tik_write_inmemory", SLOG_ENTRY, "<%s>", root ? root : "");
    if (!s_mem || !header || !lookup || !root || !root[0]) {
        SLOG("tik_write_inmemory", SLOG_EXIT, "no image, record or name, 0");
        return 0;
    }
    if (header->width != s_mem_width || header->height != s_mem_height ||
        header->bytes != s_mem_bytes) {
        SLOG("tik_write_inmemory", SLOG_EXIT, "header %d x %d x %d is not the image's, 0",
             header->width, header->height, header->bytes);
        return 0;
    }
    auto image = [](const char* path) {
        IO_TVX_OUT out;
        int r = io_tvx_out_open(&out, path, {s_mem_width, s_mem_height}, s_mem_bytes);
        if (r == IO_TVX_OK)
            r = io_tvx_out_write(&out, s_mem, (size_t)s_mem_width * s_mem_bytes * s_mem_height);
        if (r == IO_TVX_OK) r = io_tvx_out_close(&out);
        if (r == IO_TVX_OK) r = io_tvx_out_commit(&out);
        io_tvx_out_end(&out);
        if (r == IO_TVX_OK) return 1;
        mh_alert(MH_ALERT_ERROR, "%s",
                 r == IO_TVX_OPEN_FAILED ? "error creating image file"
                                         : "error writing image data");
        SLOG("tik_write_inmemory", SLOG_ERROR, "tvx not written (%d)", r);
        return 0;
    };
    auto info = [&](const char* path) {
        ANALYSIS_ITEM head{AT_IMG_INFO, header, nullptr};
        ANALYSIS_ITEM table{AT_IMG_LOOKUP, lookup, nullptr};
        ANALYSIS_ITEM* list[2] = {&head, &table};
        return io_write_inf(path, list, 2) == 0;
    };
    const int r = write_pair(root, image, info);
    SLOG("tik_write_inmemory", SLOG_EXIT, "%d x %d x %d, %d", s_mem_width, s_mem_height,
         s_mem_bytes, r);
    return r;
}

int tik_inmemory_bytes() {
    return s_mem ? s_mem_bytes : 0;
}

unsigned char* tik_inmemory_image() {
    return s_mem;
}

// ---------------------------------------------------------------------------
// Acquisition

TIK_COLOR_PROMPT tik_set_color_prompt(TIK_COLOR_PROMPT prompt) {
    TIK_COLOR_PROMPT old = s_color_prompt;
    s_color_prompt = prompt;
    return old;
}

TIK_TRANSFER tik_set_transfer(TIK_TRANSFER transfer) {
    TIK_TRANSFER old = s_transfer;
    s_transfer = transfer;
    return old;
}

int tik_is_color_bitcount(int bits) {
    return bits == 24 || bits == 30 || bits == 36 || bits == 42 || bits == 48;
}

int tik_device_acquire(const char* app, const char* source, const char* root, int interp_mode,
                       int colour, int native) {
    SLOG("tik_device_acquire", SLOG_ENTRY, "app <%s> source <%s> root <%s> colour %d native %d",
         app ? app : "", source ? source : "", root ? root : "", colour, native);
    SLOG("tik_device_acquire", SLOG_DETAIL4, "tik_device_acquire: acquiring image");
    hooks();
    // the windows repaint but take no input while the source works
    ndvgm_set_modal(nullptr, 1);
    WIN_HGLOBAL dib = nullptr;
    if (s_transfer) {
        dib = s_transfer(source, native);
    } else if (eztw_open_source(source)) {
        eztw_set_resolution(-1.0);
        eztw_reset_image_layout();
        dib = native ? eztw_acquire_native(s_parent, 0) : TWAIN_AcquireMemory(s_parent);
    }
    ndvgm_set_modal(nullptr, 0);
    auto failed = [](const char* why) {
        const char* reason = eztw_last_error();
        if (reason[0])
            mh_alert(MH_ALERT_ERROR, "%s\n%s", "Null pointer from DIB - TWAIN acquire failed.",
                     reason);
        else
            mh_alert(MH_ALERT_ERROR, "%s", "Null pointer from DIB - TWAIN acquire failed.");
        SLOG("tik_device_acquire", SLOG_EXIT, "%s <%s>, 0", why, reason);
        return 0;
    };
    auto refused = [&](const char* why) {
        eztw_free_native(dib);
        SLOG("tik_device_acquire", SLOG_EXIT, "%s, 0", why);
        return 0;
    };
    if (!dib || !eztw_dib_lock(dib)) {
        eztw_free_native(dib);
        return failed("no bitmap");
    }
    TIK_DIB d;
    if (check_dib(dib, false, true, "tik_device_acquire", &d) != CHECK_OK)
        return refused("bitmap refused");
    if ((int64_t)d.h.biSizeImage < (int64_t)(d.h.biBitCount / 8) * d.height * d.h.biWidth) {
        mh_alert(MH_ALERT_ERROR, "%s",
                 "Inconsistent results returned by the selected TWAIN Data Source.\nPlease "
                 "contact the manufacturer of the selected TWAIN Data Source\nfor technical "
                 "support\n \nThis could be a problem in acquiring 16-bit grayscale images.\nTry "
                 "acquiring 8-bit grayscale images as a possible solution.");
        return refused("inconsistent image size");
    }
    const int bits = d.h.biBitCount;
    if (tik_is_color_bitcount(bits)) {
        int choice = colour ? colour : s_color_prompt ? s_color_prompt(2) : 0;
        if (choice == 0) return refused("colour choice cancelled");
        HDIB grey = MakeGrayScaleDibFromColor(dib, "tik_device_acquire", choice);
        eztw_free_native(dib);
        dib = grey;
        auto* head = (uint8_t*)eztw_dib_lock(dib);
        if (!head) {
            eztw_free_native(dib);
            return failed("no grey bitmap");
        }
        // the grey image keeps the scan's pixel size
        BITMAPINFOHEADER g;
        dib_get_header(head, &g);
        g.biXPelsPerMeter = d.h.biXPelsPerMeter;
        g.biYPelsPerMeter = d.h.biYPelsPerMeter;
        dib_put_header(head, &g);
        colour = choice;
    } else if (bits == 8 || bits == 16) {
        colour = 4;
    } else {
        mh_alert(MH_ALERT_ERROR, "Invalid pixel depth (%d), Twain acquisition failed.", bits);
        return refused("pixel depth");
    }
    tik_set_tvi_color_attrib(colour);
    const int written = tik_write_DIB_to_file(root, dib, interp_mode, 1, 1, 0);
    eztw_free_native(dib);
    if (!written) {
        mh_alert(MH_ALERT_ERROR, "%s", "Unable to create image file.");
        SLOG("tik_device_acquire", SLOG_EXIT, "not written, 0");
        return 0;
    }
    SLOG("tik_device_acquire", SLOG_EXIT, "from %d bits, colour %d, 1", bits, colour);
    return 1;
}
