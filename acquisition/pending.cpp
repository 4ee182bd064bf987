// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "acquisition/tik_kit.h"
#include "core/sl_code.h"

// Nothing can acquire an image yet, so there is no in-memory image.
int tik_inmemory_bytes() {
    SLOG("tik_inmemory_bytes", SLOG_WARNING, "not built yet, 0");
    return 0;
}

unsigned char* tik_inmemory_image() {
    SLOG("tik_inmemory_image", SLOG_WARNING, "not built yet, NULL");
    return nullptr;
}

// No device configuration is read yet: no devices are configured, so there
// is nothing to calibrate and no error to report.
#include "acquisition/p11_dev.h"
#include "acquisition/ui_acquire.h"
int p11ReadDevicesIni(int* auto_calibrate, int* camera_is_color) {
    SLOG("p11ReadDevicesIni", SLOG_WARNING, "not built yet, no devices");
    if (auto_calibrate) *auto_calibrate = 0;
    if (camera_is_color) *camera_is_color = 0;
    return 0;
}

// TWAIN is not built yet: there are no sources and no transfers to parent.
char** MakeTwainDevList(int* count) {
    if (count) *count = 0;
    return nullptr;
}
void ReleaseTwainDevList(char**, int) {}
void acquire_set_parent_window(ND_WIDGET) {}
int tik_set_parent_window(ND_WIDGET, const char* title) {
    SLOG("tik_set_parent_window", SLOG_WARNING, "not built yet, title <%s>", title ? title : "");
    return 1;
}

// The TWAIN wrapper is not built yet: releasing a bitmap is freeing its
// block.
#include "acquisition/eztw.h"
void eztw_dib_unlock(WIN_HGLOBAL dib) {
    SLOG("eztw_dib_unlock", SLOG_ENTRY, "%p", (void*)dib);
    win_global_free(dib);
}
