// ln_info.cpp - the lane count panel "ln_info" (see ln_panels.h).

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "lanes/ui/ln_panels.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

// Runs a modal dialog that asks how lanes are to be defined and prepares the record for the
// answer. zo_lane_info_activate parks the record in s_info and hands zo_panel_modal two functions:
// initialise fills the widgets from the record, and read collects them on OK. read is given
// nothing but the window, so it leaves its findings in s_single, s_count and s_evenly, which the
// activate function uses once the panel has returned.
enum { CHOICE_SINGLE = 0, CHOICE_BLOCK = 1 };
enum { MSG_TOO_MANY_LANES = 143, MSG_TOO_FEW_LANES = 145 };

ZO_INFO* s_info = nullptr; // the record of the run
int s_single = 0;          // what OK read: single lanes chosen
int s_count = 0;           //   the count as typed
int s_evenly = 0;          //   the evenly-spaced toggle

ND_WIDGET choice(ND_WIDGET window, int which) {
    return ndres_child(ndres_child(window, LN_INFO_CHOICE), which);
}

// zo_lane_info_enable: the count matters only for a block.
void zo_lane_info_enable(ND_WIDGET window) {
    ndvgm_set_sensitive(ndres_child(window, LN_INFO_COUNT),
                        ndtkit_toggle_get(choice(window, CHOICE_BLOCK)));
}

int S_ln_info_RadioNfy(ND_WIDGET radio, int message) {
    // The default handler runs first, so that the toggles show the new choice by the time
    // zo_lane_info_enable reads them.
    const int r = ndtkit_button_default(radio, message);
    if (message == NDMSG_ACTIVATE) zo_lane_info_enable(ndvgm_window_of(radio));
    return r;
}

void initialise(ND_WIDGET window) {
    ndres_set_callback(choice(window, CHOICE_SINGLE), S_ln_info_RadioNfy);
    ndres_set_callback(choice(window, CHOICE_BLOCK), S_ln_info_RadioNfy);
    const int single = s_info->lane_info_a == 1;
    ndtkit_toggle_set(choice(window, CHOICE_SINGLE), single);
    ndtkit_toggle_set(choice(window, CHOICE_BLOCK), !single);
    char text[16];
    std::snprintf(text, sizeof text, "%d",
                  s_info->lane_info_b == -1 ? (int)LN_INFO_FIRST_COUNT : (int)s_info->lane_info_b);
    ndtkit_text_set(ndres_child(window, LN_INFO_COUNT), text);
    ndtkit_toggle_set(ndres_child(window, LN_INFO_EVENLY), 1);
    // Called once directly, after the toggles are set, so that the count field starts out matching
    // the choice; later changes arrive through the radio callback.
    zo_lane_info_enable(window);
}

void read(ND_WIDGET window) {
    s_single = ndtkit_toggle_get(choice(window, CHOICE_SINGLE));
    char text[32] = "";
    ndtkit_text_get(ndres_child(window, LN_INFO_COUNT), text, sizeof text);
    // a count that is no number reads as 0 and is clamped like any other
    s_count = (int)std::strtol(text, nullptr, 10);
    s_evenly = ndtkit_toggle_get(ndres_child(window, LN_INFO_EVENLY));
}

const ZO_PANEL_CHILD kChildren[] = {
    {LN_INFO_COUNT, ndtkit_text_default},
    {LN_INFO_OK, PButOkNfy},
    {LN_INFO_CANCEL, grd_info_cancelNfy},
};

} // namespace

int zo_lane_info_activate(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_lane_info_activate", SLOG_ENTRY, "start");
    s_info = info;
    const int ok = zo_panel_modal(main_window, "ln_info", kChildren, initialise, read);
    s_info = nullptr;
    if (!ok) {
        SLOG("zo_lane_info_activate", SLOG_EXIT, "cancelled");
        return LN_INFO_CANCELLED;
    }
    LN_POINT* points = nullptr;
    // Both allocations come before the first change to existing data, so a failing return leaves
    // the record as it was.
    if (s_single) {
        points = (LN_POINT*)kx_alloc_msg((long)sizeof(LN_POINT));
        if (!points) return LN_INFO_CANCELLED;
    }
    if (!info->block_points) {
        info->block_points = (int32_t*)kx_alloc_msg(ZO_BLOCK_POINTS * (long)sizeof(int32_t));
        if (!info->block_points) {
            // The new point array still belongs to this function here; the record takes it over
            // further down.
            kx_free(points);
            return LN_INFO_CANCELLED;
        }
    }
    info->num_block_points = 1;
    for (int i = 0; i < ZO_BLOCK_POINTS; i++)
        info->block_points[i] = -1;
    info->rubber_x = info->rubber_y = -1;
    info->num_lane_pts = 0;
    int result;
    if (s_single) {
        // The old array goes only now that its replacement is in hand. The block branch keeps
        // lane_pts allocated, with num_lane_pts 0 marking it empty.
        kx_free(info->lane_pts);
        info->lane_pts = points;
        info->num_sel_lanes = 0;
        result = LN_INFO_SINGLE;
    } else {
        // Only num_sel_lanes gets the clamped value: 600 typed gives 500 lanes and 1 gives 2,
        // while lane_info_b keeps the 600 or the 1 for the next opening.
        int n = s_count;
        if (n > LN_INFO_MAX_LANES) {
            n = LN_INFO_MAX_LANES;
            mh_alert(MH_ALERT_INFO, zo_msg(MSG_TOO_MANY_LANES), (int)LN_INFO_MAX_LANES);
        } else if (n < LN_INFO_MIN_LANES) {
            n = LN_INFO_MIN_LANES;
            mh_alert(MH_ALERT_INFO, zo_msg(MSG_TOO_FEW_LANES), (int)LN_INFO_MIN_LANES);
        }
        info->num_sel_lanes = n;
        result = s_evenly ? LN_INFO_EVEN_BLOCK : LN_INFO_FIND_BLOCK;
    }
    info->lane_info_a = s_single;
    info->lane_info_b = s_count;
    SLOG("zo_lane_info_activate", SLOG_EXIT, "result %d, %d lanes", result, info->num_sel_lanes);
    return result;
}
