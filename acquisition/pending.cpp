// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "acquisition/eztw.h"
#include "acquisition/p11_dev.h"
#include "acquisition/tik_kit.h"
#include "core/sl_code.h"

// Stands in for acquisition into memory: nothing can acquire an image
// yet, so there is no in-memory image.
int tik_inmemory_bytes() {
    SLOG("tik_inmemory_bytes", SLOG_WARNING, "not built yet, 0");
    return 0;
}
unsigned char* tik_inmemory_image() {
    SLOG("tik_inmemory_image", SLOG_WARNING, "not built yet, NULL");
    return nullptr;
}

// Stands in for devices.ini: no devices are configured, so there is
// nothing to calibrate and no error to report.
int p11ReadDevicesIni(int* auto_calibrate, int* camera_is_color) {
    SLOG("p11ReadDevicesIni", SLOG_WARNING, "not built yet, no devices");
    if (auto_calibrate) *auto_calibrate = 0;
    if (camera_is_color) *camera_is_color = 0;
    return 0;
}

// Stands in for the device information: no scanner and no camera are
// configured.
int p11DevInfoGetCount(int kind) {
    SLOG("p11DevInfoGetCount", SLOG_WARNING, "not built yet, kind %d: 0", kind);
    return 0;
}
char* p11DevInfoGetShortName(int kind, char* out, long size) {
    SLOG("p11DevInfoGetShortName", SLOG_WARNING, "not built yet, kind %d: \"\"", kind);
    if (out && size > 0) out[0] = 0;
    return out;
}

// Stands in for the TWAIN source choice: none is ever chosen.
int tik_source_selected() {
    SLOG("tik_source_selected", SLOG_WARNING, "not built yet, 0");
    return 0;
}

// Stands in for the parent window of TWAIN transfers: there are none.
int tik_set_parent_window(ND_WIDGET, const char* title) {
    SLOG("tik_set_parent_window", SLOG_WARNING, "not built yet, title <%s>", title ? title : "");
    return 1;
}

// Stands in for the TWAIN wrapper: releasing a bitmap is freeing its block.
void eztw_dib_unlock(WIN_HGLOBAL dib) {
    SLOG("eztw_dib_unlock", SLOG_ENTRY, "%p", (void*)dib);
    win_global_free(dib);
}

// Stand in for acquisition through the scanner library: no source can be
// used yet, so nothing is acquired and nothing is remembered.
void tik_set_source(const char* name) {
    SLOG("tik_set_source", SLOG_WARNING, "not built yet, <%s>", name ? name : "");
}
const char* TikMakeFileName() {
    SLOG("TikMakeFileName", SLOG_WARNING, "not built yet, no name");
    return "";
}
int tik_device_acquire(const char*, const char* source, const char*, int, int, int) {
    SLOG("tik_device_acquire", SLOG_WARNING, "not built yet, <%s>: 0", source ? source : "");
    return 0;
}
void tik_set_tvi_camera_attribs(int, int, int, int) {
    SLOG("tik_set_tvi_camera_attribs", SLOG_WARNING, "not built yet");
}
void tik_set_tvi_color_attrib(int) {
    SLOG("tik_set_tvi_color_attrib", SLOG_WARNING, "not built yet");
}
