// zo_spot_cmd.h - the 2-D mode's object commands as the command handlers
// call them: selecting, deleting, naming and quantifying spots, and the
// spot find panel.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;
struct TESK_PLAN;

// zo_spot_select_all / zo_spot_clear_all: select or deselect every spot
// (every standard marker in the standards selection mode) and repaint.
void zo_spot_select_all(ND_WIDGET area, ZO_INFO* info);
void zo_spot_clear_all(ND_WIDGET area, ZO_INFO* info);
// zo_spot_delete: deletes the selected spots, or the selected standard
// markers in the standards selection mode.
void zo_spot_delete(ZO_INFO* info);
// zo_spot_name: the name panel for the selected spot.
void zo_spot_name(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info);
// zo_spot_quantify: quantifies the selected spots (selected 1).
void zo_spot_quantify(ZO_INFO* info, int selected);

// zo_vis_spot_activate: opens the find panel on the spots (kind 1) or the
// colonies (kind 0); in_tesk 1 while a batch run goes on, zebra 1 for
// zebrafish embryos.
void zo_vis_spot_activate(ND_WIDGET main_window, ZO_INFO* info, int kind, int in_tesk, int zebra);
// vis_spots_noGUI: finds the spots again with the plan's finder values,
// marks them found and hands the run on to its next op.
void vis_spots_noGUI(ZO_INFO* info, TESK_PLAN* plan);
