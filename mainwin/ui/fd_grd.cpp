// fd_grd.cpp - the blot grid panel (see fd_grd.h), a panel module of the
// panel framework (zo_panels.h): child 0 Cancel, children 1-3 the
// instruction lines of the three grid points. The Define command enters
// state 8; the blot click handler steps the panel and closes it when the
// third point is placed, setting the state itself. A close by the user
// returns to state 0; Escape and Cancel also end a batch run, whose step
// the grid is. GUI thread only.

#include "mainwin/ui/fd_grd.h"

#include "core/sl_code.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"

namespace {

enum { FD_GRD_CANCEL = 0 };

ZO_PANEL s_panel{nullptr, "fd_grd"};

// the line of each grid point: steps 0 and 1 their own, any other the last
const ZO_PANEL_STEP kSteps[] = {{1, 0}, {2, 1}, {3, ZO_STEP_OTHER}};

// Cancel: the definition ends, and with it a batch run.
void cancel(const ZO_PANEL_DESC&) {
    SLOG("fd_grd S_PBut2Nfy", SLOG_ENTRY, "cancel");
    zo_panel_close(&s_panel);
    zo_set_state(SELECTING);
    tesk_cancel();
    zo_inval_img("fd_grid PBut2");
}

const ZO_PANEL_BUTTON kButtons[] = {{FD_GRD_CANCEL, cancel}};
const ZO_PANEL_DESC kPanel{.panel = &s_panel,
                           .buttons = kButtons,
                           .close = ZO_USER_CLOSE_SELECTS,
                           .repaint = "fd_grid winNfy",
                           .keys = ZO_ESC_ENDS_RUN};

} // namespace

void zo_fd_grid_activate(ND_WIDGET main_window) {
    SLOG("zo_fd_grid_activate", SLOG_ENTRY, "parent %p", (void*)main_window);
    if (!zo_panel_activate(kPanel, main_window)) return;
    zo_fd_grid_step(0);
}

void zo_fd_grid_step(int step) {
    zo_panel_step(&s_panel, step, kSteps);
}

void zo_fd_grid_deactivate() {
    zo_panel_close(&s_panel);
}
