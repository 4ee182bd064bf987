// zo_band_cmd.h - the commands of the 1-D analysis that work on the bands
// of the lane set: finding the bands of newly defined lanes (the Find Bands
// panel's OK) and again on selected lanes, quantifying, selecting and
// deselecting all, placing a standard value line, naming a band, the band
// the values are normalised to, and quantifying again after a background
// change. Each works on the information record and repaints what it
// changes. GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;
struct LANE;
struct SPOT;

// zo_band_find_ok: the Find Bands panel's OK: finds the bands of the lanes
// just defined (zo_band_find_all; an alert when none is found), sets
// find_bands_done, clears the selection counts, marks the image edited,
// state 0, and tells the Tesk engine the step is done.
void zo_band_find_ok(ZO_INFO* info);
// zo_band_find_all: finds the bands of the first num_sel_lanes lanes (at
// most the lanes the list holds) with the record's band_thick and
// band_dark, quantifying them when quantify_on_find is set, and makes the
// band standards afresh. The number of bands found; 0 on failure, when the
// band list is kept (an empty one when there was none).
int zo_band_find_all();
// zo_band_find_cancel: drops the lanes made so far (the list emptied),
// clears num_sel_lanes and num_sel_bands, repaints and cancels the Tesk
// step. The interaction state is the caller's.
void zo_band_find_cancel(ZO_INFO* info);
// zo_band_do_find: finds the bands of every selected lane again with the
// thickness band_thick, the darkness band_dark (percent of the value
// range), at most dark_bands bands a lane (0: no limit), quantified when
// quantify is set; band_thick and band_dark are kept in the record.
void zo_band_do_find(ZO_INFO* info, int band_thick, int band_dark, int dark_bands, int quantify);
// zo_band_quantify: quantifies the selected bands (lanes 0) or every band
// of the selected lanes (lanes 1), with bounds found by the system. 1.
int zo_band_quantify(ZO_INFO* info, int lanes);
// zo_band_quantify_lanes: quantifies every band of the band list of bands
// that lies in a lane of the list of head, lane by lane.
void zo_band_quantify_lanes(ZO_INFO* info, LANE* head, SPOT* bands);
// zo_band_requant_lanes / zo_band_requant_lane: quantifies again the bands
// of every lane of head, resp. of lane, keeping their bounds, with the
// lane's present background.
void zo_band_requant_lanes(ZO_INFO* info, LANE* head, SPOT* bands);
void zo_band_requant_lane(ZO_INFO* info, LANE* lane, SPOT* bands);
// ZO_BAND_FAILED: the bands of one command or click that could not be
// quantified, and how many of them because their lane is too wide for a
// band window (wider than 513 pixels).
struct ZO_BAND_FAILED {
    int count = 0;
    int too_wide = 0;
};
// zo_band_count_failed: counts a band whose quantification failed.
void zo_band_count_failed(const SPOT* band, ZO_BAND_FAILED* failed);
// zo_band_not_read: band could not be measured because its lane's pixels
// could not be read: it is marked failed as any failed quantification is
// (qt_status QT_WINDOW_NOT_LOADED), its volume, area, outline and state
// kept, so that the old volume no longer passes for a measured one; counted
// in *failed (null: not counted).
void zo_band_not_read(SPOT* band, ZO_BAND_FAILED* failed);
// zo_band_failed_alert: the one message that ends a command or click that
// quantified bands, when some failed: how many, and for lanes too wide that
// such lanes cannot be measured. Nothing when none failed. The commands
// above end with it themselves.
void zo_band_failed_alert(const ZO_BAND_FAILED* failed);

// zo_band_select_all, zo_band_autoselect_all, zo_band_clear_all: select
// (deselect) every band, lane or active standard marker, by the selection
// mode, and draw what changed on area (autoselect draws every one).
void zo_band_select_all(ND_WIDGET area, ZO_INFO* info);
void zo_band_autoselect_all(ND_WIDGET area, ZO_INFO* info);
void zo_band_clear_all(ND_WIDGET area, ZO_INFO* info);
// zo_band_mod_std: starts placing the selected value line of the band
// standards in lanes (state 7, the standards modification panel owned by
// main_window).
void zo_band_mod_std(ND_WIDGET main_window, ZO_INFO* info);
// The standards modification panel's buttons: place the line's marker on
// the nearest band of every lane, keep the markers placed, or drop them.
void zo_band_mod_std_auto();
void zo_band_mod_std_end();
void zo_band_mod_std_abandon();
// zo_name_band: lets the user name the first selected band (the name
// panel owned by main_window); the band is drawn on area.
void zo_name_band(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info);
// zo_band_norm_band: clear 1 drops the band the values are normalised to;
// clear 0 (objects selection mode) takes the first selected band with a
// volume: the number its name begins with, or its volume when the name
// begins with no number. A band whose last quantification failed gives no
// volume: with no other band to take, the user is told and the
// normalisation is kept.
void zo_band_norm_band(ZO_INFO* info, int clear);
