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
// zo_colony_annotate / zo_colony_paint: the full painter of the plates,
// colonies and embryos, and the state painter (the full painting while
// selecting, with a finding region drawn and while calibrating; nothing in
// other states, whose rubber bands the mouse handlers draw).
void zo_colony_annotate(ND_WIDGET area, ZO_INFO* info);
void zo_colony_paint(ND_WIDGET area);
// zo_blot_annotate / zo_blot_paint: the full painter of the blot or strip
// grid with its cells and standards (reason names the caller in the
// trace; the selected cells drawn last and the normalisation reference
// before them, so that no neighbour covers a side of theirs; in states 8 and 9 also the grid being
// clicked or its background box, the anchor cleared, as after an expose nothing of them is left on
// the image), and the state painter: the full painting, the standards alone
// while standards are selected, or in the inverting colour the grid being
// defined (state 8) and its background box (state 9).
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

// ---------------------------------------------------------------------------
// Colonies, embryos, blot and strip grids, calibration steps
//
// Colours are DRAW_COLOR codes. The painters draw in image coordinates
// through the drawing primitives of the information record's display
// record; a null widget or record draws nothing.

struct SPOT_REGION;
struct BLOT_CELL;

// zo_colony_draw: one colony, or in zebrafish mode one embryo, in the
// colour of its state (picked, selected). full 1 (the full painter) labels
// only selected colonies; 0 (a single colony redrawn by a mouse handler)
// labels it whatever its selection. reason names the caller in the trace.
void zo_colony_draw(ND_WIDGET area, ZO_INFO* info, SPOT* colony, int full, const char* reason);
// draw_zebra: one embryo in the current colour: circles at its centre and
// head, its tail and its outline. Deleted embryos are drawn as the ini
// entry ZebraAnnotation says ("full" all, "heads" none, anything else
// only their heads), read once per run.
void draw_zebra(SPOT* embryo, ND_WIDGET area, ZO_INFO* info);
// zo_zebra_option_forget: ZebraAnnotation is read again for the next
// embryo drawn.
void zo_zebra_option_forget();
// zo_draw_single_region: a plate's circle in colour c, with its name
// below; nothing for a plate of radius 0 or less or with a negative centre.
void zo_draw_single_region(ND_WIDGET area, ZO_INFO* info, SPOT_REGION* region, int32_t c);
// zo_draw_all_regions: every plate of the region list in colour c.
void zo_draw_all_regions(ND_WIDGET area, ZO_INFO* info, int32_t c);

// zo_blot_paint_select: the outline of blot cell index, in color_curr when
// selected, else in the normalisation or grid colour, with its label and
// name as the display switches say. Nothing for an index outside the grid,
// for padding cells and cells beyond a strip's edge, and in strip mode for
// deleted cells. A cell keeping no corners of its own is outlined where the
// grid places it.
void zo_blot_paint_select(const char* reason, ND_WIDGET area, ZO_INFO* info, int index,
                          int selected);
// zo_elisa_paint_undraw: erases the selection outline of a strip cell
// (drawing it again in the inverting colour) and writes its name in white.
void zo_elisa_paint_undraw(ND_WIDGET area, ZO_INFO* info, BLOT_CELL* cell);
// zo_blot_paint_stds: the markers of the blot standards and of the list
// being assigned, each with its value, once the grid is defined.
void zo_blot_paint_stds(ND_WIDGET area, ZO_INFO* info);
// zo_dasgrid_labelsize: the label font of strip grids for a zoom:
// helvetica 12 point at zoom 0 or less, 24 at 1, 36 at 2, 48 from 3 on.
void zo_dasgrid_labelsize(ND_WIDGET area, int zoom);
