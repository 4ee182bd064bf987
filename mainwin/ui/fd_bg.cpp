// fd_bg.cpp - the blot background panel (see fd_bg.h), a panel module of
// the panel framework (zo_panels.h): child 0 the first corner's
// instruction, 2 the instruction while dragging, 1 the button that drops
// the manual background. The blot click handler opens it after the third
// grid point (entering state 9), steps it and closes it when the rectangle
// is drawn. A close by the user returns to state 0 and paints the overlays
// again; Escape also ends a batch run. GUI thread only.

#include "mainwin/ui/fd_bg.h"

#include "assays/bl_coord.h"
#include "assays/info/zo_blot.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"

namespace {

enum { FD_BG_FIRST = 0, FD_BG_NONE = 1, FD_BG_DRAG = 2 };

ZO_PANEL s_panel{nullptr, "fd_bg"};

// step 1 the first corner, any other the drag
const ZO_PANEL_STEP kSteps[] = {{FD_BG_FIRST, 1}, {FD_BG_DRAG, ZO_STEP_OTHER}};

// fg_bg: no manual background; the grid is made again without one.
void no_background(const ZO_PANEL_DESC&) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("S_fg_bgNfy", SLOG_ENTRY, "header %p", (void*)info->blot_hdr);
    info->man_bg = 0;
    if (BLOT_HDR* hdr = info->blot_hdr) hdr->bg_x1 = hdr->bg_y1 = hdr->bg_x2 = hdr->bg_y2 = -1;
    zo_blot_create_grid(info, 0, "in fg_bg");
    tesk_cancel();
    zo_panel_close(&s_panel);
    zo_set_state(SELECTING);
    zo_inval_img("fd_bg fg_bg");
}

const ZO_PANEL_BUTTON kButtons[] = {{FD_BG_NONE, no_background}};
const ZO_PANEL_DESC kPanel{.panel = &s_panel,
                           .buttons = kButtons,
                           .close = ZO_USER_CLOSE_SELECTS | ZO_USER_CLOSE_REDRAWS,
                           .keys = ZO_ESC_ENDS_RUN};

} // namespace

void zo_fd_bg_activate(ND_WIDGET main_window) {
    SLOG("zo_fd_bg_activate", SLOG_ENTRY, "parent %p", (void*)main_window);
    if (!zo_panel_activate(kPanel, main_window)) return;
    zo_fd_bg_step(1);
}

void zo_fd_bg_step(int step) {
    zo_panel_step(&s_panel, step, kSteps);
}

void zo_fd_bg_deactivate() {
    zo_panel_close(&s_panel);
}
