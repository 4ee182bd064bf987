// ui_plot.h - the profile window (the grey levels along a line) and the
// surface-plot window (an oblique stacked-profile drawing of a box), both
// read afresh from the image's native file.
#pragma once

#include "platform/toolkit/ndtypes.h"

// ui_prof_activate: opens a profile window of the line p1 - p2 (image
// pixels) of the native image at path; folder is the folder offered for
// print files, or null.
void ui_prof_activate(ND_WIDGET owner, const char* path, ND_POINT p1, ND_POINT p2,
                      const char* folder);
// ui_plot_activate: opens a surface-plot window of the box with corners p1
// and p2 of the native image at path; folder as above.
void ui_plot_activate(ND_WIDGET owner, const char* path, ND_POINT p1, ND_POINT p2,
                      const char* folder);
