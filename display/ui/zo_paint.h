// zo_paint.h - the overlay painters of the analysis modes: the full
// painters draw every overlay of a mode (after the image was painted), the
// state painters what the interaction state shows.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ZO_INFO;
struct LANE;
struct SPOT;

// zo_calib_paint: the calibration wedge boxes, the first overlay of every
// mode.
void zo_calib_paint(ND_WIDGET area, ZO_INFO* info);
// zo_band_annotate / zo_band_paint: the full and the state painter of the
// bands (below).
void zo_band_annotate(ND_WIDGET area, ZO_INFO* info);
void zo_band_paint(ND_WIDGET area);
// zo_spot_annotate / zo_spot_paint: the full and the state painter of the
// 2-D spots (below).
void zo_spot_annotate(ND_WIDGET area, ZO_INFO* info);
void zo_spot_paint(ND_WIDGET area);
void zo_colony_annotate(ND_WIDGET area, ZO_INFO* info);
void zo_colony_paint(ND_WIDGET area);
void zo_blot_annotate(const char* reason, ND_WIDGET area, ZO_INFO* info);
void zo_blot_paint(ND_WIDGET area);
// zo_lane_paint: one lane with its label, as the interaction state shows
// it: handles without outline while lanes are moved or defined (states 4
// and 5), outline and handles for a selected lane being modified (state
// 6), else the outline.
void zo_lane_paint(ND_WIDGET area, ZO_INFO* info, LANE* lane);

// zo_colony_set_circles: colonies are drawn as circles (1) or normally (0).
void zo_colony_set_circles(int flag);

// ---------------------------------------------------------------------------
// Bands, lanes, standards and 2-D spots
//
// The full painters (zo_band_annotate, zo_spot_annotate) draw every object
// of the analysis; the state painters (zo_band_paint, zo_spot_paint) draw
// what the interaction state shows, mostly in the inverting colour, so the
// mouse handlers call them once before and once after they change the
// interaction fields. Three state painters also change the analysis while
// they draw: the region being drawn (state 1) takes the drag point as its
// far corner, the lane being moved (state 4) moves by the drag, and the
// lane being modified (state 6) takes the dragged handle's new place. An
// index or count of the record that lies outside what it indexes makes the
// step that reads it draw and change nothing.
//
// A painter holds the port for its whole painting and sets a colour or the
// label font (helvetica, 24 point) only when it changes; colours are set
// with background none and a one-pixel pen. The full flag of the
// single-object painters is 1 when a whole painting calls them (labels
// only for selected objects) and 0 for the mouse handlers' single objects
// (every object labelled).

// zo_band_draw: one band: its tick in the colour of its kind, its bounds
// and its labels.
void zo_band_draw(ND_WIDGET area, ZO_INFO* info, SPOT* band, int full);
// zo_lanes_paint: every lane of the analysis (zo_lane_paint).
void zo_lanes_paint(ND_WIDGET area, ZO_INFO* info);
// zo_lane_draw: one lane with outline and label, without handles.
void zo_lane_draw(ND_WIDGET area, ZO_INFO* info, LANE* lane);
// zo_band_paint_stds: the current standards list of the bands with the
// reference curve, and the markers being assigned.
void zo_band_paint_stds(ND_WIDGET area, ZO_INFO* info);
// draw_band_bounds: a band's outline through its valid bound points (x and
// y not -1) of xs and ys (36 each); nothing with fewer than two.
void draw_band_bounds(ND_WIDGET area, ZO_INFO* info, const int32_t* xs, const int32_t* ys);

// zo_spot_draw: one spot: its marker in the colour of its kind (strip
// dots by their own rules), its bounds and labels.
void zo_spot_draw(ND_WIDGET area, ZO_INFO* info, SPOT* spot, int full);
// zo_spot_paint_stds: the markers of the two 2-D standards lists and of
// the two being assigned, with their values.
void zo_spot_paint_stds(ND_WIDGET area, ZO_INFO* info);
// draw_spot_bounds: a spot's outline through its valid bound points,
// however few.
void draw_spot_bounds(const int32_t* xs, const int32_t* ys, ND_WIDGET area, ZO_INFO* info);
