// io_impinf.cpp - the image-information file of a newly imported image
// (see io_impinf.h).

#include "imagefiles/io_impinf.h"

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_wrinf.h"

IO_NEW_LOOKUP io_default_lookup() {
    IO_NEW_LOOKUP l{};
    l.interp_type = 0;
    l.dig_val_range = 255;
    l.dig_values[0] = 0;
    l.dig_values[1] = 255;
    l.wedge_values[0] = 0.0;
    l.wedge_values[1] = 2.3;
    return l;
}

int io_write_new_inf(const char* path, const IMG_INFO* info, const IO_NEW_LOOKUP* lookup) {
    SLOG("io_write_new_inf", SLOG_ENTRY, "<%s>", path ? path : "");
    auto* look = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
    if (!look || !lookup_init(look)) {
        lookup_free(look);
        SLOG("io_write_new_inf", SLOG_EXIT, "lookup_init failed, 5");
        return 5;
    }
    look->interp_type = lookup->interp_type;
    look->dig_val_range = lookup->dig_val_range;
    for (int i = 0; i < 2; i++) {
        look->dig_values[i] = lookup->dig_values[i];
        look->wedge_values[i] = lookup->wedge_values[i];
    }
    IMG_INFO copy = *info;
    ANALYSIS_ITEM head{AT_IMG_INFO, &copy, nullptr};
    ANALYSIS_ITEM table{AT_IMG_LOOKUP, look, nullptr};
    ANALYSIS_ITEM* list[2] = {&head, &table};
    int r = io_write_inf(path, list, 2);
    lookup_free(look);
    if (r != IO_OK) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
        SLOG("io_write_new_inf", SLOG_EXIT, "write_inf failed, SC_IMG_WRT_FAIL");
        return 20;
    }
    SLOG("io_write_new_inf", SLOG_EXIT, "OK");
    return 0;
}
