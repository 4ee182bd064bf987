// zo_band_mouse.h - the 1-D mode's mouse handling on the image area: what a
// pointer move, a press and a double click do in each interaction state
// (selecting bands, standards and lanes; placing the corners of a block of
// lanes; drawing single lanes point by point; moving lanes and dragging one
// lane's edges and centre points; placing standard values; adding and
// deleting bands), with the hit tests on lanes, the adding of a band by
// hand and the deleting of what is selected. The states of bounds and axes
// marked by hand and of copied bounds go on to zo_band_mark.h.
//
// The handlers keep their state in the information record under the names
// the overlay painter reads (the table above ZO_INFO): the event point, the
// rubber point, the drag fields, the block corners, the single lane's
// points. Coordinates are image pixels. GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;
struct LANE;
struct LN_POINT;
struct SPOT;

// The 1-D mode's mouse handlers: the pointer moved, a double click (its
// second press), a press. The point in image pixels is the record's event
// point; shift is non-zero when Shift was held. zo_band_mouseclick takes a
// press of the first button, and in the edit states (17, 22) of any
// button; readout shows the position while a lane is dragged. A record
// without event point, or a state without a branch, does nothing.
void zo_band_mousemove(ND_WIDGET area, ZO_INFO* info);
void zo_band_doubleclick(ND_WIDGET area, ZO_INFO* info, int shift);
void zo_band_mouseclick(ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info, int shift);

// The hit tests, each 1 on a hit and 0 otherwise (nothing set then). A lane
// part is hit when it lies nearer than 8 pixels (mt_distance); of several,
// the nearest, the first in lane and point order on ties.
// zo_lane_hit_point: a centre point of any lane: drag_lane = the lane's
// position from 1, lane_point = the point's index, drag_prev_x/_y = (x, y).
int zo_lane_hit_point(ZO_INFO* info, int x, int y);
// zo_lane_hit_inside: the first lane that holds (x, y) (ln_xyinlane):
// drag_lane = its position from 1, drag_prev_x/_y = (x, y).
int zo_lane_hit_inside(ZO_INFO* info, int x, int y);
// zo_lane_hit_edge: a handle of edit_lane, the lane whose bounds are being
// changed: at each centre point the point itself, its left edge (x -
// left_width) and its right edge (x + right_width): lane_handle = 2, 0 or
// 1, lane_point = the point's index.
int zo_lane_hit_edge(ZO_INFO* info, int x, int y);

// zo_band_add: adds a band by hand at row y of lane: x on the lane's centre
// line, the lane's width, band_thick rows, flagged as added by hand, its
// signal and background from the lane's profile, first in the band list;
// the image is marked edited and the standard values are to be computed
// again (recalc_stds). A band of the lane within 1 row of y is returned
// instead, with an alert. Null, with a status text, when there is no lane
// or the standards' value line is being modified (ref_std_on); null also
// when memory runs out.
SPOT* zo_band_add(ZO_INFO* info, int y, LANE* lane);
// zo_band_add_quant: zo_band_add that also quantifies the new band (bounds
// found by the system; state 2 on success, its failure bits otherwise); an
// existing band within 2 rows is returned instead.
SPOT* zo_band_add_quant(ZO_INFO* info, int y, LANE* lane);
// zo_band_quantify_one: quantifies band in lane from the image strip
// around its row: bounds found by the system (count 0) or inside the count
// points the user marked. On success the result's 36 bound points are
// copied into the band; the result is released and the strip freed either
// way. 1 on success; 0 when the strip cannot be read or quantification
// fails (the band then carries its failure bits). The caller sets the
// band's state.
int zo_band_quantify_one(ZO_INFO* info, SPOT* band, const LANE* lane, int count,
                         const LN_POINT* points);

// zo_do_delete: deletes what is selected, by the selection mode what:
// ZO_SEL_OBJECTS the selected bands; ZO_SEL_STANDARDS the selected markers
// of the band standards (their values computed again later); ZO_SEL_LANES
// the selected lanes with every band in them (no lane left: no bands
// found). The selection of that kind is cleared, every record field that
// pointed at what went is cleared, the image is marked edited and repainted.
// 0.
int zo_do_delete(ZO_INFO* info, int what);
