// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "calibration/std_list.h"
#include "calibration/td_net.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"

// Nothing builds a network yet; one that exists is still released whole,
// so the unload never leaks it.
void td_net_free(TD_TRIANGLE*** network) {
    SLOG("td_net_free", SLOG_WARNING, "not built yet, network %p",
         network ? (void*)*network : nullptr);
    if (!network || !*network) return;
    for (TD_TRIANGLE** t = *network; *t; t++)
        kx_free(*t);
    kx_free(*network);
    *network = nullptr;
}

// The full dump comes with the standards curves; until then one line.
void std_slgstd(const STDLIST* list) {
    SLOG("std_slgstd", SLOG_DETAIL4, "list %p: %d points, clean %d", (const void*)list,
         list ? list->num_points : 0, list ? list->clean : 0);
}

// Calibration from image regions and the scanner's calibration sets are
// not built yet: clicks are ignored and automatic calibration is off.
#include "calibration/cal_auto.h"
#include "calibration/im_calib.h"
void calibrate_mousemove(ND_WIDGET, ND_POINT*, ZO_INFO*) {}
void calibrate_mouseclick(ND_PIXMAP, ND_WIDGET, ND_WIDGET, ND_POINT*, ZO_INFO*, int, int) {}
int InitCalandEquData() {
    SLOG("InitCalandEquData", SLOG_WARNING, "not built yet, FALSE");
    return 0;
}
void SetAutoCalibrate(int) {}
