// def_ln.cpp - the Define Lane panel (see def_ln.h).
//
// Done hands the lanes drawn on to Find Bands. When they cannot go on (none
// was drawn) the definition ends there as Cancel ends it: the panel goes,
// the state returns to 0 and the band list keeps an empty head, so no
// command finds a half-made definition behind a closed panel.

#include "mainwin/ui/def_ln.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_lane_def.h"
#include "mainwin/ui/fd_bnd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { FIRST_POINT = 0, DONE = 1, FURTHER_POINTS = 2, FURTHER_LINE = 3, CANCEL = 4 };

ZO_PANEL s_panel = {nullptr, "def_ln"};
ND_WIDGET s_parent = nullptr;
// the further instruction line stays off until the first lane's second
// point has been shown once in this run of the program
int s_first_definition = 1;

// A close by the user: the lanes drawn so far go with the panel, or the
// next definition would find them among its own (a close is no Cancel: a
// Tesk run goes on).
void user_close(const ZO_PANEL_DESC&) {
    ZO_INFO* info = zo_get_info_ptr();
    if (info->lanes && !info->find_bands_done) {
        ln_free_lanes(info->lanes->next_lane);
        info->lanes->next_lane = nullptr;
    }
    info->num_sel_lanes = 0;
    info->num_lane_pts = 0;
    s_parent = nullptr;
}

void done(const ZO_PANEL_DESC&) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("S_def_lane_DoneNfy", SLOG_ENTRY, "lanes %d", info->num_sel_lanes);
    int n = 0;
    for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l && n < info->num_sel_lanes;
         l = l->next_lane, n++)
        l->tier_num = 0;
    // band finding makes the new list
    sp_free_list(info->bands);
    info->bands = nullptr;
    ND_WIDGET parent = s_parent;
    s_parent = nullptr;
    const int ok = zo_band_def_lanes_done(info, 1);
    if (!info->bands) info->bands = sp_make_spot();
    zo_panel_close(&s_panel);
    if (ok == 1) {
        zo_fd_band_activate(parent);
    } else {
        zo_set_state(SELECTING);
        zo_inval_img("def lane Done");
    }
    SLOG("S_def_lane_DoneNfy", SLOG_EXIT, "%d", ok);
}

void cancel(const ZO_PANEL_DESC&) {
    SLOG("S_def_lane_CancelNfy", SLOG_ENTRY, "cancel");
    zo_band_find_cancel(zo_get_info_ptr());
    zo_set_state(SELECTING);
    zo_inval_img("def lane PBut2");
    s_parent = nullptr;
    zo_panel_close(&s_panel);
}

// An instance still open is left as it is; the new one speaks for the
// module.
const ZO_PANEL_BUTTON kButtons[] = {{DONE, done}, {CANCEL, cancel}};
const ZO_PANEL_DESC kPanel{.panel = &s_panel,
                           .buttons = kButtons,
                           .close = ZO_USER_CLOSE_SELECTS,
                           .user_close = user_close,
                           .repaint = "def_lane winNfy",
                           .keep_old = 1};

} // namespace

void zo_def_lane_activate(ND_WIDGET parent) {
    SLOG("zo_def_lane_activate", SLOG_ENTRY, "parent %p", (void*)parent);
    if (!zo_panel_activate(kPanel, parent)) return;
    s_parent = parent;
    zo_def_lane_step(0);
}

void zo_def_lane_step(int step) {
    if (!s_panel.window) return;
    ND_WIDGET w = s_panel.window;
    ndvgm_set_sensitive(ndres_child(w, FIRST_POINT), step == 0);
    ndvgm_set_sensitive(ndres_child(w, FURTHER_POINTS), step != 0);
    ndvgm_set_sensitive(ndres_child(w, FURTHER_LINE), !s_first_definition);
    if (step != 0) s_first_definition = 0;
    ndvgm_set_sensitive(ndres_child(w, DONE), zo_get_info_ptr()->num_sel_lanes > 0);
}

void zo_def_lane_deactivate() {
    zo_panel_close(&s_panel);
    s_parent = nullptr;
}

ND_WIDGET zo_def_lane_window() {
    return s_panel.window;
}
