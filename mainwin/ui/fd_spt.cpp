// fd_spt.cpp - the spot region panel (see fd_spt.h), a panel module of the
// panel framework (zo_panels.h): children 0, 4 and 5 the instructions of
// the first corner, the drag and the finished region, 1 the quantify
// toggle, 2 Find, 3 Cancel. The Define command enters state 1; the spot
// click handlers step the panel and, once the rectangle is complete,
// enable Find (state 15). The toggle's setting is the record's
// find_choice, stored by Find (-1 until then: the resource's setting is
// shown); in a batch run the toggle is hidden and Find hands the region to
// the run instead of finding. A close by the user returns to state 0;
// Escape and Cancel also end a batch run. GUI thread only.

#include "mainwin/ui/fd_spt.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/ui/zo_spot_find.h"

namespace {

enum {
    FD_SPT_FIRST = 0,
    FD_SPT_QUANTIFY = 1,
    FD_SPT_FIND = 2,
    FD_SPT_CANCEL = 3,
    FD_SPT_DRAG = 4,
    FD_SPT_LAST = 5,
};

ZO_PANEL s_panel{nullptr, "fd_spt"};
int s_in_tesk = 0; // opened by a step of a batch run

// step 1 the first corner, 2 the drag, any other the finished region
const ZO_PANEL_STEP kSteps[] = {{FD_SPT_FIRST, 1}, {FD_SPT_DRAG, 2}, {FD_SPT_LAST, ZO_STEP_OTHER}};

// Find: in a batch run the region is the step's result; else the spots
// are found now. Outside a run the spots-found flag stays as the finder
// left it, so a failed find does not pass for a done one.
void find(const ZO_PANEL_DESC&) {
    ZO_INFO* info = zo_get_info_ptr();
    const int quantify = zo_panel_toggle(&s_panel, FD_SPT_QUANTIFY);
    SLOG("fd_spt S_PBut1Nfy", SLOG_ENTRY, "quantify %d, in a run %d", quantify, s_in_tesk);
    info->find_choice = quantify;
    zo_panel_close(&s_panel);
    if (s_in_tesk) {
        // the region is defined: the run's next step starts from state 0
        info->find_spots_done = 1;
        zo_set_state(SELECTING);
        tesk_dispatch("Spots Define region done");
        return;
    }
    const int found = zo_spot_finder(info, quantify);
    SLOG("fd_spt S_PBut1Nfy", SLOG_DETAIL1, "found %d, flag %d", found, info->find_spots_done);
    zo_set_state(SELECTING);
    zo_inval_img("fd_spt Find");
}

// Cancel: no region, and a batch run ends.
void cancel(const ZO_PANEL_DESC&) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("fd_spt S_PBut2Nfy", SLOG_ENTRY, "cancel");
    info->spot_region_done = 0;
    if (SPOT_REGION* region = info->spot_region_hdr)
        region->x_loc = region->y_loc = region->width = region->height = -1;
    zo_panel_close(&s_panel);
    zo_set_state(SELECTING);
    tesk_cancel();
    zo_inval_img("fd_spt PBut2");
}

const ZO_PANEL_BUTTON kButtons[] = {{FD_SPT_FIND, find}, {FD_SPT_CANCEL, cancel}};
const ZO_PANEL_CHILD kChildren[] = {{FD_SPT_QUANTIFY, PButIgnoreNfy}};
const ZO_PANEL_DESC kPanel{.panel = &s_panel,
                           .buttons = kButtons,
                           .children = kChildren,
                           .close = ZO_USER_CLOSE_SELECTS,
                           .repaint = "fd_spt winNfy",
                           .keys = ZO_ESC_ENDS_RUN,
                           .x_percent = 80};

} // namespace

void zo_fd_spot_activate(ND_WIDGET main_window, int bInTesk) {
    SLOG("zo_fd_spot_activate", SLOG_ENTRY, "parent %p, in a run %d", (void*)main_window, bInTesk);
    if (!zo_panel_activate(kPanel, main_window)) return;
    s_in_tesk = bInTesk;
    ZO_INFO* info = zo_get_info_ptr();
    ND_WIDGET toggle = ndres_child(s_panel.window, FD_SPT_QUANTIFY);
    if (info->find_choice != -1) ndtkit_toggle_set(toggle, info->find_choice != 0);
    // no rectangle drawn yet
    info->rubber_x = info->rubber_y = info->drag_x = info->drag_y = -1;
    zo_fd_spot_step(1);
    ndvgm_set_sensitive(ndres_child(s_panel.window, FD_SPT_FIND), 0);
    ndvgm_show(toggle);
    if (bInTesk) ndvgm_hide(toggle);
}

void zo_fd_spot_step(int step) {
    zo_panel_step(&s_panel, step, kSteps);
}

void zo_fd_spot_ready(int flag) {
    zo_panel_ready(&s_panel, FD_SPT_FIND, flag);
}

void zo_fd_spot_deactivate() {
    zo_panel_close(&s_panel);
}
