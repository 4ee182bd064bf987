// zo_spot_cmd.h - the 2-D mode's object commands as the command handlers
// call them: selecting, adding, deleting, naming and quantifying spots,
// and the spot find panel; and the check of the image's annotations that
// the strip analysis runs.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;
struct TESK_PLAN;
struct SPOT;
struct IH_IMAGE;

// zo_spot_select_all / zo_spot_clear_all: select or deselect every spot
// (every standard marker in the standards selection mode) and repaint
// what changed. Select all sets the selected count to the spots (or
// markers) it selected; Deselect all clears the counts and the current
// spot.
void zo_spot_select_all(ND_WIDGET area, ZO_INFO* info);
void zo_spot_clear_all(ND_WIDGET area, ZO_INFO* info);
// zo_spot_delete: with the busy pointer, deletes the selected spots (each
// counted in the header's ndels and taken off the region's count; the
// standards networks built again when a standard spot went), or in the
// standards selection mode the selected standard markers (their spots no
// longer standards; every spot's values computed again when a list keeps
// more than 2 markers, else every spot's values 0). Marks the image
// changed and repaints.
void zo_spot_delete(ZO_INFO* info);
// zo_spot_name: the name panel (owned by main_window) for every selected
// spot in turn, in the order of the bins' walk; a spot named is shown with
// its name.
void zo_spot_name(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info);
// zo_spot_quantify: quantifies the selected spots (selected 1).
void zo_spot_quantify(ZO_INFO* info, int selected);

// zo_spot_make: a new spot at (x, y) in *spot (not yet in the bin): the
// record's next number (num_spots grows by one), placed by hand, the
// image's pixel there as sig_dv, the background of the cell table, the
// estimated size and area and, when a standards list has 3 markers or
// more, its molecular weight and isoelectric point. The line cache is made
// when missing. 0; -1 with *spot null (nothing counted) when the pixels
// cannot be read or memory runs out.
int zo_spot_make(int y, ZO_INFO* info, SPOT** spot, int x);
// zo_spot_give_back: undoes zo_spot_make for a spot the bin refused: its
// number is given back when it was the last one given, and it is freed.
void zo_spot_give_back(ZO_INFO* info, SPOT* spot);
// zo_spot_pixel: the image's value at (column, line) through the line
// cache (made when missing) as the spot's sig_dv. 1; 0 (sig_dv 0) when it
// cannot be read.
int zo_spot_pixel(ZO_INFO* info, int line, SPOT* spot, int column);
// zo_spot_add: a spot made at (x, y) and put into the bin, with the busy
// pointer; the region's count and the header's nrec grow and the image is
// marked changed. Null when a spot already sits there (alert, text 31) or
// it cannot be made.
SPOT* zo_spot_add(ZO_INFO* info, int x, int y);
// zo_spot_add_quant: zo_spot_add, then the spot quantified (status text
// 75): its state set to added-and-quantified and its bound points copied
// on success. Null as zo_spot_add.
SPOT* zo_spot_add_quant(ZO_INFO* info, int x, int y);

// check_cm_objects: a check of the image's annotation list for the strip
// analysis (caller and what name the check in the trace): an object that
// is not a text is reported once per list position with an alert ("%2d
// type is %d") and left as it is; at most 200 positions are remembered
// while the program runs (later ones are reported every time). A null
// image gives the alert "Ptr NULL during label check".
void check_cm_objects(const char* caller, const char* what, IH_IMAGE* image);

// zo_vis_spot_activate: opens the find panel on the spots (kind 1) or the
// colonies (kind 0); in_tesk 1 while a batch run goes on, zebra 1 for
// zebrafish embryos.
void zo_vis_spot_activate(ND_WIDGET main_window, ZO_INFO* info, int kind, int in_tesk, int zebra);
// vis_spots_noGUI: finds the spots again with the plan's finder values,
// marks them found and hands the run on to its next op; a find that fails
// ends the run instead.
void vis_spots_noGUI(ZO_INFO* info, TESK_PLAN* plan);
