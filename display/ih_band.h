// ih_band.h - the marks of bands and standards over the image: a band's
// tick in the colour its state chooses, the rows of a standards list with
// their value labels and the lines that run across the image through the
// markers of one value, and the reference curve through the markers of a
// list.
//
// Like the drawing primitives they take image coordinates, records and the
// display record, never the information record; every mark goes through
// the primitives (ih_drw.h), so it sits where the image shows its point.
#pragma once

#include "display/ih_drw.h"

struct IH_IMAGE;
struct SPOT;
struct STDLIST;
struct MARKER;

// ih_band_color: the colour of a band's tick by its state s (flag bits
// 6-7) and its second flag word w: s = 1: c when w has bit 5 or bit 7, else
// d; s = 2: b when w has bit 0 and selected is set, else a; s = 0 or 3: a
// when w has bit 1, else c when w has bit 5 or 7 or lacks bit 2, else d.
DRAW_COLOR ih_band_color(const SPOT* band, int selected, DRAW_COLOR a, DRAW_COLOR b, DRAW_COLOR c,
                         DRAW_COLOR d);
// ih_draw_band: the band's tick, 10 wide at its centre, in the colour of
// ih_band_color (background none, one-pixel pen); with show_stem and the
// band added by hand (flag bit 31) also its stem. Null band: nothing.
void ih_draw_band(ND_WIDGET w, const SPOT* band, const IH_IMAGE* image, int selected, int show_stem,
                  DRAW_COLOR a, DRAW_COLOR b, DRAW_COLOR c, DRAW_COLOR d);

// ih_find_marker: the first marker of the row of value: the first marker
// of the list whose value lies within 0.0001 of value, followed back along
// its links to the first marker of its row. The list must be clean (its
// links are read); null when no marker has the value, or for a null list.
MARKER* ih_find_marker(STDLIST* list, double value);

// ih_draw_stds: the rows of a standards list (cleaned first when dirty),
// skipping the row of value ref (within 0.0001; -1 for none). A row of one
// marker: its mark and label, and with lines a level line across the image
// (x 0 to file_width x res_factor). A row of several: with lines, lines
// from marker to marker in the row's colour (selected_color when every
// active marker of the row is selected, else color) extended to both sides
// of the image through the two end markers of each side (level where they
// share a column); with marks, each active marker's mark of size 10 in its
// own colour (selected_color for a selected marker); the labels of the end
// markers. Labels are the row's value with the list's precision (taken as
// 0..10), placed by ih_draw_std_label. Sets the colours it draws in.
// ih_draw_std_label: a standard's value text centred over its mark at the
// image point (x, y), clear of the mark's 10 pixels, in the widget's font;
// kept on the image at its left and top edges. Centred over the mark, a
// value stays over its own lane where one written beside the mark runs
// into the next lane.
void ih_draw_std_label(ND_WIDGET w, int32_t x, int32_t y, const char* text, const IH_IMAGE* image);
void ih_draw_stds(ND_WIDGET w, STDLIST* list, const IH_IMAGE* image, int lines, int marks,
                  double ref, DRAW_COLOR color, DRAW_COLOR selected_color);

// ih_draw_marker_curve: the reference curve in the widget's current
// colour: the list's markers are sorted in place by x (which invalidates
// their row links, so the list is left dirty for the next reader to clean),
// then each marker but the last gets its mark of size 10 when active and a
// line to the next one. A null list or one of fewer than two markers draws
// nothing and is left as it is.
void ih_draw_marker_curve(ND_WIDGET w, const IH_IMAGE* image, STDLIST* list);
