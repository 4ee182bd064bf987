// std_vals.cpp - the two-value standard prompt of 2-D spots, window
// "std_vals_win" of module "std_vals" (see std_vals.h).
//
// Children by index: 0 the molecular weight field; 1 the isoelectric point
// field (Enter in either does nothing); 2 OK; 3 Cancel.

#include "calibration/ui/std_vals.h"

#include "calibration/ui/std_spt.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

namespace {

enum { VALS_FIRST = 0, VALS_SECOND = 1, VALS_OK = 2, VALS_CANCEL = 3 };

// room for each value of a line of the standard set file: the whole value
// is shown, so one too long to take is seen as such
constexpr size_t VALS_TEXT = 256;

double s_first = STD_VAL_CANCELLED; // what the last run gave
double s_second = STD_VAL_CANCELLED;

// initialise: the fields hold the two values of the next line of the spot
// panel's standard set file, or nothing.
void initialise(ND_WIDGET window) {
    char first[VALS_TEXT] = "", second[VALS_TEXT] = "";
    zo_std_spot_next_values(first, sizeof first, second, sizeof second);
    ndtkit_text_set(ndres_child(window, VALS_FIRST), first);
    ndtkit_text_set(ndres_child(window, VALS_SECOND), second);
}

double field(ND_WIDGET window, int index) {
    char* text = ndtkit_text_copy_out(ndres_child(window, index));
    double v = std_set_value(text, STD_VALS_CHARS, STD_VAL_EMPTY);
    ndcore_free(text);
    return v;
}

void read(ND_WIDGET window) {
    s_first = field(window, VALS_FIRST);
    s_second = field(window, VALS_SECOND);
}

const ZO_PANEL_CHILD kChildren[] = {{VALS_FIRST, TEdNoEnterNfy},
                                    {VALS_SECOND, TEdNoEnterNfy},
                                    {VALS_OK, PButOkNfy},
                                    {VALS_CANCEL, PButCancelNfy}};
const ZO_PANEL_MODAL kPanel{
    .module = "std_vals", .children = kChildren, .initialise = initialise, .read = read};

} // namespace

void zo_std_vals_prompt(ND_WIDGET owner, double* first, double* second) {
    SLOG("zo_std_vals_prompt", SLOG_ENTRY, "owner %p", (void*)owner);
    if (!zo_panel_modal(owner, kPanel)) s_first = s_second = STD_VAL_CANCELLED;
    if (first) *first = s_first;
    if (second) *second = s_second;
    SLOG("zo_std_vals_prompt", SLOG_EXIT, "%g, %g", s_first, s_second);
}
