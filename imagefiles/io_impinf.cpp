// io_impinf.cpp - the image-information file of a newly imported image
// (see io_impinf.h).

#include "imagefiles/io_impinf.h"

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
    (void)lookup; // PENDING: the lookup block arrives with the calibration
    IMG_INFO copy = *info;
    ANALYSIS_ITEM item{AT_IMG_INFO, &copy, nullptr};
    ANALYSIS_ITEM* list[1] = {&item};
    if (io_write_inf(path, list, 1) != IO_OK) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
        SLOG("io_write_new_inf", SLOG_EXIT, "write_inf failed, SC_IMG_WRT_FAIL");
        return 20;
    }
    SLOG("io_write_new_inf", SLOG_EXIT, "OK");
    return 0;
}
