// ui_hist.h - the histogram window: the grey levels of a box of the image,
// or the histology histogram.
#pragma once

#include "platform/toolkit/ndtypes.h"

// ui_hist_activate: opens a histogram window; hm chooses the histology
// histogram, else the box with corners p1 and p2 of the native image at
// path is binned. folder is the folder offered for print files, or null.
void ui_hist_activate(ND_WIDGET owner, int hm, const char* path, ND_POINT p1, ND_POINT p2,
                      const char* folder);

// ui_hist_of_box: bins the box between p1 and p2 of the native image at
// path (clamped into the image) into the histogram window's chart (the
// bins kept in the window's user word) with its title and five tick
// labels. Returns 0; -1 when the file cannot be read or memory runs out
// (the chart stays empty).
int ui_hist_of_box(const char* path, ND_POINT p1, ND_WIDGET window, ND_POINT p2);
// ui_HMhistogram_init: fills the window's chart with the histogram of the
// histology image last quantified: two series, the bin of the red cutoff
// in the second (blue). Returns 0; -1 when every level is empty or memory
// runs out (the chart stays empty, the title is filled as usual).
int ui_HMhistogram_init(ND_WIDGET window);

// Callbacks. S_ui_hist_winNfy is the window callback of the histogram and
// the profile windows: Escape closes, and the close frees the array kept
// in the window's user word.
int S_ui_hist_PrintNfy(ND_WIDGET button, int message);
int S_ui_hist_winNfy(ND_WIDGET window, int message);
