// tvx_models.cpp - the camera and scanner tables (see tvx_models.h). The
// tables are the program's own knowledge of its devices; devices.ini only
// picks one of each and names its TWAIN source.

#include "acquisition/tvx_models.h"

#include "acquisition/tik_kit.h"
#include "core/sl_code.h"

#include <cstdio>
#include <cstring>

namespace {

const CAM_MODEL kCameraModels[] = {
    {"SENSYS", 4, 0},
    {"TVX910", 26, 1},
    {"TVX920", 27, 0},
    {"TVX930", 28, 0},
};

// Looked up in this order.
CAM_EREC s_cameras[] = {
    {"SENSYS", "", "", 0, 0, 14},
    {"TUCSEN", "", "", 0, 0, 12},
    {"TVX910", "", "", 1, 1, 8},
};

// scanner: a row of the scanner table; every scanner starts calibrating
// itself, with memory transfers, a known adapter, row order 1, 16 bits,
// no reflective shift, brightness -100 to 100 and 100, 150, 300 and 600
// dpi.
SCAN_EREC scanner(const char* name, double rl, double rw, double tl, double tw, int lengths[4],
                  const char* texts[4]) {
    SCAN_EREC r{};
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.auto_calibrate = 1;
    r.native = 0;
    r.adapter_known = 1;
    r.row_order = 1;
    r.bit_depth = 16;
    r.refl_length = rl;
    r.refl_width = rw;
    r.trans_length = tl;
    r.trans_width = tw;
    r.refl_shift = 0.0;
    r.max_refl_length = lengths[0];
    r.max_refl_width = lengths[1];
    r.max_trans_length = lengths[2];
    r.max_trans_width = lengths[3];
    std::snprintf(r.max_refl_length_text, sizeof r.max_refl_length_text, "%s", texts[0]);
    std::snprintf(r.max_refl_width_text, sizeof r.max_refl_width_text, "%s", texts[1]);
    std::snprintf(r.max_trans_length_text, sizeof r.max_trans_length_text, "%s", texts[2]);
    std::snprintf(r.max_trans_width_text, sizeof r.max_trans_width_text, "%s", texts[3]);
    r.brightness_min = -100;
    r.brightness_max = 100;
    std::snprintf(r.brightness_min_text, sizeof r.brightness_min_text, "-100");
    std::snprintf(r.brightness_max_text, sizeof r.brightness_max_text, "100");
    const int dpi[4] = {100, 150, 300, 600};
    for (int i = 0; i < 4; i++)
        r.resolutions[i] = dpi[i];
    return r;
}

int kSmallBed[4] = {35, 21, 25, 20};
const char* kSmallBedTexts[4] = {"35", "21", "25", "20"};
// The TVX9200's field limits are those of the smaller beds, beside texts
// of its own larger bed.
const char* kLargeBedTexts[4] = {"42", "29", "40", "29"};

SCAN_EREC s_scanners[] = {
    scanner("MICROTEK", 13.7, 8.2, 10.0, 8.0, kSmallBed, kSmallBedTexts),
    scanner("TVX9100", 13.7, 8.2, 10.0, 8.0, kSmallBed, kSmallBedTexts),
    scanner("TVX9200", 16.5, 11.4, 15.7, 11.4, kSmallBed, kLargeBedTexts),
};

SCAN_EREC* s_cur_scanner = nullptr;
CAM_EREC* s_cur_camera = nullptr;
char s_camera_source[260]; // the whole source name: a cut one opens another device
char s_camera_short[21];

const CAM_MODEL* camera_model(const char* name) {
    if (!name) return nullptr;
    for (const CAM_MODEL& m : kCameraModels)
        if (std::strcmp(m.name, name) == 0) return &m;
    return nullptr;
}

} // namespace

int IsTvxCamera(const char* name, int* color) {
    const CAM_MODEL* m = camera_model(name);
    if (color) *color = m ? m->color : 0;
    SLOG("IsTvxCamera", SLOG_EXIT, "<%s> %d", name ? name : "", m != nullptr);
    return m != nullptr;
}

int LoadTvxCamera(const char* access, const char* data_source, const char* short_name) {
    SLOG("LoadTvxCamera", SLOG_ENTRY, "<%s> source <%s> name <%s>", access ? access : "",
         data_source ? data_source : "", short_name ? short_name : "");
    const CAM_MODEL* m = camera_model(access);
    if (!m) {
        SLOG("LoadTvxCamera", SLOG_EXIT, "not a camera model, 0");
        return 0;
    }
    std::snprintf(s_camera_source, sizeof s_camera_source, "%s", data_source ? data_source : "");
    std::snprintf(s_camera_short, sizeof s_camera_short, "%s", short_name ? short_name : "");
    tik_set_tvi_device_attrib(m->device);
    SLOG("LoadTvxCamera", SLOG_EXIT, "device %d, 1", m->device);
    return 1;
}

const char* GetTvxCameraSource() {
    return s_camera_source;
}

const char* GetTvxCameraShortName() {
    return s_camera_short;
}

int IsTvxScanner(const char* name) {
    if (!name) return 0;
    for (const SCAN_EREC& r : s_scanners)
        if (std::strcmp(r.name, name) == 0) return 1;
    return 0;
}

int LoadTvxScanner(const char* access, const char* data_source, const char* short_name) {
    SLOG("LoadTvxScanner", SLOG_ENTRY, "<%s> source <%s> name <%s>", access ? access : "",
         data_source ? data_source : "", short_name ? short_name : "");
    const int found = FindScannerERecord(access) != nullptr;
    SLOG("LoadTvxScanner", SLOG_EXIT, "%d", found);
    return found;
}

SCAN_EREC* FindScannerERecord(const char* name) {
    if (!name) return nullptr;
    for (SCAN_EREC& r : s_scanners)
        if (std::strcmp(r.name, name) == 0) return s_cur_scanner = &r;
    return nullptr;
}

CAM_EREC* FindCameraERecord(const char* name) {
    if (!name) return nullptr;
    for (CAM_EREC& r : s_cameras)
        if (std::strcmp(r.name, name) == 0) return s_cur_camera = &r;
    return nullptr;
}
