// cal_val.cpp - the value prompt of the calibration regions (see cal_val.h):
// a modal panel of the panel framework whose field is read when OK ends
// the run. The number is read in the "C" notation kx_valok checks.

#include "calibration/ui/cal_val.h"

#include "calibration/im_calib.h"
#include "calibration/ui/im_calib.h"
#include "core/kx_valok.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

#include <cstdio>

namespace {

char s_text[CAL_VAL_TEXT + 1]; // the field as OK left it

void initialise(ND_WIDGET window) {
    ND_WIDGET field = ndres_child(window, CAL_VAL_FIELD);
    char line[CAL_LINE_SIZE] = "";
    im_calibrate_next_line(line, sizeof line);
    // the field starts empty and takes the line, the caret after it
    ndtkit_text_clear(field);
    ndtkit_text_set(field, line);
}

void read(ND_WIDGET window) {
    ndtkit_text_get(ndres_child(window, CAL_VAL_FIELD), s_text, sizeof s_text);
}

} // namespace

void cal_val_prompt(ND_WIDGET owner, double* out) {
    static const ZO_PANEL_CHILD kChildren[] = {
        {CAL_VAL_FIELD, ndtkit_text_default},
        {CAL_VAL_CANCEL, PButCancelNfy},
        {CAL_VAL_OK, PButOkNfy},
    };
    SLOG("cal_val_prompt", SLOG_ENTRY, "owner %p", (void*)owner);
    s_text[0] = 0;
    double value = CAL_VAL_CANCELLED;
    if (zo_panel_modal(owner, "cal_val", kChildren, initialise, read) == 1 && s_text[0])
        value = kx_valok(s_text) ? cal_std_value(s_text) : CAL_VAL_NOT_NUMBER;
    if (out) *out = value;
    SLOG("cal_val_prompt", SLOG_EXIT, "<%s> %g", s_text, value);
}
