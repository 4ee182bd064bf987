// ln_panels.h - the four lane panels of the 1-D analysis: the lane count
// panel that starts every lane definition ("ln_info", modal), the lane
// bounds panel that goes with the editing of one lane ("ln_bd", modeless),
// the background panel that sets a lane's background angle beside a chart
// of its profile and baseline ("ln_bg", modal) and the profile window that
// plots the selected lanes' profiles side by side ("ln_prf", modeless).
// Each follows the panel framework (mainwin/ui/zo_panels.h); the tables
// their charts plot are made by lanes/ln_table.h.
//
// GUI thread only.
#pragma once

#include "core/info/zo_init.h"
#include "lanes/ln_table.h"
#include "platform/toolkit/ndtypes.h"

// Children of the lane count panel "ln_info_win".
enum {
    LN_INFO_COUNT = 0,  // the number of lanes of a block
    LN_INFO_OK = 1,     //
    LN_INFO_CANCEL = 2, // ends the run and cancels a running unattended step
    LN_INFO_CHOICE = 3, // group: 0 single lanes, 1 a block
    LN_INFO_EVENLY = 4, // toggle: the block's lanes evenly spaced
};
// The lane counts a block takes.
enum { LN_INFO_MIN_LANES = 2, LN_INFO_MAX_LANES = 500, LN_INFO_FIRST_COUNT = 6 };
// What zo_lane_info_activate gives.
enum {
    LN_INFO_CANCELLED = -1,
    LN_INFO_FIND_BLOCK = 0, // a block whose lanes are found in the image
    LN_INFO_SINGLE = 1,     // single lanes drawn point by point
    LN_INFO_EVEN_BLOCK = 2, // a block of evenly spaced straight lanes
};

// zo_lane_info_activate: the modal lane count panel. It opens with the
// choice last made (a block when none was), the count last typed (6 when
// none was) and the evenly-spaced toggle on; the count field is usable only
// while the block is chosen. OK resets the corners and points of the lane
// definition (num_block_points 1, the corners and the rubber point -1, no
// single-lane points) and stores the choice (lane_info_a, 1 for single
// lanes) and the count as typed (lane_info_b). Single lanes: lane_pts a new
// one-point array, num_sel_lanes 0, result LN_INFO_SINGLE. A block:
// num_sel_lanes the typed count clamped to 2..500 (with an alert saying
// so), result LN_INFO_EVEN_BLOCK or LN_INFO_FIND_BLOCK by the toggle.
// Cancel, Escape, a window that cannot be loaded or memory that runs out:
// LN_INFO_CANCELLED, the record unchanged.
int zo_lane_info_activate(ND_WIDGET main_window, ZO_INFO* info);

// Children of the lane bounds panel "ln_bd_win".
enum { LN_BD_OK = 1, LN_BD_CANCEL = 2 };

// zo_lane_bounds_activate: opens the lane bounds panel (an instance still
// open is closed first) beside the lane edit that the lane bounds command
// began. OK ends the edit with zo_band_lane_bounds_ok, Cancel, the close
// box and Escape with zo_lane_bounds_cancel; the panel then goes.
void zo_lane_bounds_activate(ND_WIDGET main_window);
// zo_lane_bounds_deactivate: closes the panel without ending the edit.
void zo_lane_bounds_deactivate();
// zo_lane_bounds_window: the open panel, or null.
ND_WIDGET zo_lane_bounds_window();

// Children of the background panel "ln_bg_win": the chart, and the group
// of the controls with its children.
enum {
    LN_BG_CONTROLS = 0,
    LN_BG_CHART = 1,
    LN_BG_ANGLE = 0,   // in the group: the angle slider
    LN_BG_ALL = 1,     // toggle: the angle for every lane
    LN_BG_OK = 2,      //
    LN_BG_CANCEL = 3,  //
    LN_BG_FIELD = 4,   // the angle typed
    LN_BG_EXPORT = 6,  // the chart's table to a CSV file
    LN_BG_REQUANT = 7, // toggle: quantify the bands again
};

// zo_lane_bkgd_activate: the modal background panel for the first selected
// lane: its background angle (max_angle) on a slider and in a field, the
// chart of its profile and baseline redrawn at every move of the slider.
// OK takes the angle typed when it is a whole number within the slider's
// range (else the slider's), for the lane or, with the all-lanes toggle,
// for every lane, remakes their backgrounds, quantifies the bands again
// when the re-quantify toggle is on, and marks the image edited; both
// toggles are remembered (lane_bkgd_a, lane_bkgd_b). Cancel and Escape give
// the lane back its angle and background of the opening. Without a
// selected lane (or without lanes) nothing opens.
void zo_lane_bkgd_activate(ND_WIDGET main_window);

// zo_lane_bkgd_chart: fills the chart with the background table of lane
// into *table (freed first; the caller keeps it while the chart shows it):
// an x series of positions, the profile and the baseline, lines, the x
// axis 0 to the point count rounded up to tens, title "Lane 'name'".
// Nothing without a lane. 1 when the chart got the table.
int zo_lane_bkgd_chart(ND_WIDGET chart, const LANE* lane, LN_TABLE* table);

// Children of the profile window "ln_prf_win": the chart, and the group of
// the controls: its buttons and its group of four option toggles.
enum {
    LN_PRF_CONTROLS = 0,
    LN_PRF_CHART = 1,
    LN_PRF_PRINT = 0,    // in the controls
    LN_PRF_OPTIONS = 1,  // in the controls: the group of the toggles
    LN_PRF_CLOSE = 2,    // in the controls
    LN_PRF_EXPORT = 3,   // in the controls
    LN_PRF_SUBTRACT = 0, // toggles: each profile less its baseline
    LN_PRF_STACK = 1,    // the curves stacked (more than one lane only)
    LN_PRF_LOG = 2,      // a logarithmic value axis
    LN_PRF_INVERT = 3,   // the values inverted (excludes LN_PRF_LOG)
};

// zo_lane_profile_activate: opens the profile window (or refreshes the one
// open) with the profiles of the selected lanes of head, for an image of
// bytes_per_pixel (1: values up to 255, else up to 65535). The options are
// restored from the record (lane_profile_a, _b, _c, ln_prf_invlog) when the
// window is made and stored there when the user closes it. Nothing for a
// null head or an empty set. Lanes past the chart's value limit are
// deselected (and the image repainted).
void zo_lane_profile_activate(ND_WIDGET main_window, LANE* head, int bytes_per_pixel);
// zo_lane_profile_deactivate: closes the profile window.
void zo_lane_profile_deactivate();
// zo_lane_profile_fill: rebuilds the profile window's chart from the
// selected lanes of head with the window's options; the lanes shown.
int zo_lane_profile_fill(ND_WIDGET window, LANE* head);
// zo_lane_profile_window: the open profile window, or null.
ND_WIDGET zo_lane_profile_window();
