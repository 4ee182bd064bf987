// ui_cr.h - short texts the report headers share: the names of standard
// curve methods and of marker (extrapolation) modes, the relative position
// of a band in its lane, and the image information text.
#pragma once

#include <cstddef>

struct ND_FILE;
struct LANE;
struct IMG_INFO;
struct IMGINTINFO;

// std_get_interp_str: the name of STD_METHOD method into out (size bytes):
// 0 "Reciprocal", 1 and 6 "Logarithmic", 2 "Robust", 3 and 5 "Linear", 4
// "Regression", 7 user_name ("" when null), 8 and 9 "Exponential", any
// other "Unknown". Returns out.
char* std_get_interp_str(int method, char* out, size_t size, const char* user_name);

// ui_cr_marker_mode: the name of marker mode into out (size bytes): 0
// "None", 1 "Last 2 markers", 2 "Average of markers"; any other mode
// leaves out as it was.
void ui_cr_marker_mode(int mode, char* out, size_t size);

// ui_cr_rel_pos: (y - y0 + 1) / (yn - y0 + 1), y0 and yn the rows of the
// first and last centre points of lane: the band's Rf. 0 for a null lane,
// a lane without centre points, or an empty span.
double ui_cr_rel_pos(int y, const LANE* lane);

// ui_cr_rlook: writes the image information text of header and lookup
// (null: no lookup values) into the open text file: size, file size,
// processing history, acquisition settings, value range, resolution and
// the lookup table. Numbers with a point are the C locale's. A pixel size
// of 0 gives 0 dpi.
void ui_cr_rlook(ND_FILE* file, const IMG_INFO* header, const IMGINTINFO* lookup);
