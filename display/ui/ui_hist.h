// ui_hist.h - the histogram window: the grey levels of a box of the image,
// or the histology histogram.
#pragma once

#include "platform/toolkit/ndtypes.h"

// ui_hist_activate: opens a histogram window; hm chooses the histology
// histogram, else the box with corners p1 and p2 of the native image at
// path is binned. folder is the folder offered for print files, or null.
void ui_hist_activate(ND_WIDGET owner, int hm, const char* path, ND_POINT p1, ND_POINT p2,
                      const char* folder);
