// zo_lane_def.h - making the lane set of a 1-D analysis in the window: a
// block of lanes found in the image or laid out evenly, single lanes drawn
// point by point, and one lane's edges and centre line corrected by hand
// (lane bounds). The mouse handlers collect the corners and points; these
// operations turn them into lanes of the information record.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ZO_INFO;
struct LANE;

// zo_find_lanes: appends count lanes named "1" ... "count" (lane_number
// the same) to the list of head and places them on the block of corners
// (eight values: x1 y1 .. x4 y4, top left, top right, bottom right, bottom
// left) by tracking them in the native image at path, reduced so that a
// lane is about 20 pixels wide; edge_cutoff is the tracker's percentage of
// edge pixels (the handlers pass 2). Status line and busy pointer while it
// runs. 0 on success. -1 when the image cannot be read, the tracker fails
// or memory runs out: the definition has then been ended as its Cancel
// ends it (the lanes made freed, an alert naming the image, state 0, the
// Tesk step cancelled), and the caller opens no Find Bands panel.
int zo_find_lanes(const int32_t* corners, int count, int edge_cutoff, LANE* head, const char* path);

// zo_find_lanes_nonauto: appends count evenly spaced straight lanes of 8
// centre points each, named and numbered "1" ... "count", across the block
// of corners; edge_cutoff is not used. 0; -1 when memory runs out, with the
// definition ended as zo_find_lanes ends it.
int zo_find_lanes_nonauto(const int32_t* corners, int count, int edge_cutoff, LANE* head,
                          ZO_INFO* info);

// zo_band_def_lanes_done: finish 0 makes one lane of the points drawn
// (lane_pts, num_lane_pts), put among the lanes from left to right, it and
// the lanes after it renamed and renumbered; 1, or 0 with an alert when
// fewer than 2 points were drawn or memory runs out (the caller counts a
// made lane in num_sel_lanes). finish 1 ends the definition of single
// lanes: 1 when lanes were made; 0 with an alert and the definition
// cancelled (zo_band_find_cancel) when none was.
int zo_band_def_lanes_done(ZO_INFO* info, int finish);

// zo_band_lane_bounds: starts correcting the first selected lane: keeps a
// copy of its widths, centre points and bands for Cancel, opens the lane
// bounds panel owned by main_window and enters state 6 (MODIFYING_LANES).
// 1; 0 when no lane is selected (nothing changes).
int zo_band_lane_bounds(ND_WIDGET main_window, ZO_INFO* info);
// zo_band_lane_bounds_ok: ends the correction: the lane's bands of the start
// are deleted, the lane made symmetric about its new centre line, its
// profile, background and bands made again; the image is marked edited;
// state 0. When no correction runs only the state returns to 0.
void zo_band_lane_bounds_ok();
// zo_lane_bounds_cancel: ends the correction with the lane as it was at the
// start; state 0. When no correction runs only the state returns to 0.
void zo_lane_bounds_cancel();
