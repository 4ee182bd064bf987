// std_val.cpp - the one-value standard prompt, window "std_val_win" of
// module "std_val" (see std_val.h).
//
// Children by index: 0 the value field (Enter in it does nothing, so a
// value from the standard set file is never taken by accident); 1 OK; 2
// Cancel.

#include "calibration/ui/std_val.h"

#include "calibration/ui/std_blt.h"
#include "calibration/ui/std_bnd.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

namespace {

enum { VAL_FIELD = 0, VAL_OK = 1, VAL_CANCEL = 2 };

// room for the next line of a standard set file: the whole line is shown,
// so a line that is no number is seen as such
constexpr long VAL_LINE = 1024;

double s_value = STD_VAL_CANCELLED; // what the last run gave

// initialise: the field holds the next value of the standard set file of
// the mode's standards panel, or nothing.
void initialise(ND_WIDGET window) {
    char next[VAL_LINE] = "";
    if (zo_get_info_ptr()->analysis_mode == ZO_BANDS)
        zo_std_band_next_value(next, sizeof next);
    else
        zo_std_blot_next_line(next, sizeof next);
    ndtkit_text_set(ndres_child(window, VAL_FIELD), next);
}

void read(ND_WIDGET window) {
    char* text = ndtkit_text_copy_out(ndres_child(window, VAL_FIELD));
    s_value = std_set_value(text, STD_VAL_CHARS, STD_VAL_CANCELLED);
    ndcore_free(text);
}

const ZO_PANEL_CHILD kChildren[] = {
    {VAL_FIELD, TEdNoEnterNfy}, {VAL_OK, PButOkNfy}, {VAL_CANCEL, PButCancelNfy}};
const ZO_PANEL_MODAL kPanel{
    .module = "std_val", .children = kChildren, .initialise = initialise, .read = read};

} // namespace

void zo_std_val_prompt(ND_WIDGET owner, double* out) {
    SLOG("zo_std_val_prompt", SLOG_ENTRY, "owner %p", (void*)owner);
    s_value = STD_VAL_CANCELLED;
    if (!zo_panel_modal(owner, kPanel)) s_value = STD_VAL_CANCELLED;
    if (out) *out = s_value;
    SLOG("zo_std_val_prompt", SLOG_EXIT, "%g", s_value);
}
