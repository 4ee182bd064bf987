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
