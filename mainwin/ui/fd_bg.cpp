// fd_bg.cpp - the blot background panel (see fd_bg.h), a panel module of
// the panel framework (zo_panels.h): child 0 the first corner's
// instruction, 2 the instruction while dragging, 1 the button that drops
// the manual background. The blot click handler opens it after the third
// grid point (entering state 9), steps it and closes it when the rectangle
// is drawn. A close by the user returns to state 0; Escape also ends a
// batch run. GUI thread only.

#include "mainwin/ui/fd_bg.h"

#include "assays/bl_coord.h"
#include "assays/info/zo_blot.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { FD_BG_FIRST = 0, FD_BG_NONE = 1, FD_BG_DRAG = 2 };

ZO_PANEL s_panel{nullptr, "fd_bg"};

// step 1 the first corner, any other the drag
const ZO_PANEL_STEP kSteps[] = {{FD_BG_FIRST, 1}, {FD_BG_DRAG, ZO_STEP_OTHER}};

int S_fd_bg_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        if (zo_panel_user_close(&s_panel)) {
            zo_set_state(SELECTING);
            zo_redraw_img();
        }
        return ndvgm_window_default(w, message);
    }
    const int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) {
        ndvgm_window_destroy(w);
        tesk_cancel();
    }
    return r;
}

// fg_bg: no manual background; the grid is made again without one.
int S_fg_bgNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("S_fg_bgNfy", SLOG_ENTRY, "header %p", (void*)info->blot_hdr);
    info->man_bg = 0;
    if (BLOT_HDR* hdr = info->blot_hdr) hdr->bg_x1 = hdr->bg_y1 = hdr->bg_x2 = hdr->bg_y2 = -1;
    zo_blot_create_grid(info, 0, "in fg_bg");
    tesk_cancel();
    zo_panel_close(&s_panel);
    zo_set_state(SELECTING);
    zo_inval_img("fd_bg fg_bg");
    return 0;
}

const ZO_PANEL_CHILD kChildren[] = {{FD_BG_NONE, S_fg_bgNfy}};

} // namespace

void zo_fd_bg_activate(ND_WIDGET main_window) {
    SLOG("zo_fd_bg_activate", SLOG_ENTRY, "parent %p", (void*)main_window);
    if (!zo_panel_open(&s_panel, main_window, S_fd_bg_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0))
        return;
    zo_fd_bg_step(1);
}

void zo_fd_bg_step(int step) {
    zo_panel_step(&s_panel, step, kSteps);
}

void zo_fd_bg_deactivate() {
    zo_panel_close(&s_panel);
}
