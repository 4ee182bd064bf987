// zo_paint.h - the overlay painters of the analysis modes: the full
// painters draw every overlay of a mode (after the image was painted), the
// state painters what the interaction state shows.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;
struct LANE;

// zo_calib_paint: the calibration wedge boxes, the first overlay of every
// mode.
void zo_calib_paint(ND_WIDGET area, ZO_INFO* info);
void zo_band_annotate(ND_WIDGET area, ZO_INFO* info);
void zo_band_paint(ND_WIDGET area);
void zo_spot_annotate(ND_WIDGET area, ZO_INFO* info);
void zo_spot_paint(ND_WIDGET area);
void zo_colony_annotate(ND_WIDGET area, ZO_INFO* info);
void zo_colony_paint(ND_WIDGET area);
void zo_blot_annotate(const char* reason, ND_WIDGET area, ZO_INFO* info);
void zo_blot_paint(ND_WIDGET area);
// zo_lane_paint: one lane with its label.
void zo_lane_paint(ND_WIDGET area, ZO_INFO* info, LANE* lane);

// zo_colony_set_circles: colonies are drawn as circles (1) or normally (0).
void zo_colony_set_circles(int flag);

// ---------------------------------------------------------------------------
// Colonies, embryos, blot and strip grids, calibration steps
//
// Colours are DRAW_COLOR codes. The painters draw in image coordinates
// through the drawing primitives of the information record's display
// record; a null widget or record draws nothing.

struct SPOT;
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
