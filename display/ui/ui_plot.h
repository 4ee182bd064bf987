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

// ui_profile_init: samples the line p1 - p2 of the native image at path
// into the chart of the profile window (its data array kept in the
// window's user word, the old one freed): x the sample index, y the grey
// level, from p1 towards p2; the title gives the points as sampled (clamped
// into the image). Returns 0 when charted; UI_PROF_SHORT when the line
// gives fewer than 2 samples and -1 when the file cannot be read or memory
// runs out: the chart is then left without data, the window stays usable.
int ui_profile_init(const char* path, ND_POINT p1, ND_WIDGET window, ND_POINT p2);

// ui_plot_set_image_title: the window's title becomes its resource title,
// " : " and the file name of path without a ".tvx" extension (the plot
// and histogram windows' titles).
void ui_plot_set_image_title(ND_WIDGET window, const char* path);

// Callbacks of the two windows.
int S_ui_prof_PrintNfy(ND_WIDGET button, int message);
int S_ui_prof_ExportNfy(ND_WIDGET button, int message);
int S_ui_plot_CanvasNfy(ND_WIDGET canvas, int message);
int S_ui_plot_ViewNfy(ND_WIDGET option, int message);
int S_ui_plot_PrintNfy(ND_WIDGET button, int message);
int S_ui_plot_winNfy(ND_WIDGET window, int message);
