// tik_kit.cpp - the acquisition kit's defaults: the resolution and scale
// that new images get when nothing better is known. Start-up sets them
// once from the ini file; the importers read them. GUI thread only.

#include "acquisition/tik_kit.h"

#include "core/sl_code.h"

static int s_default_res = 85;   // dots per inch
static int s_default_scale = -3; // power of ten of the pixel size unit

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
