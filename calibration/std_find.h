// std_find.h - locating standard values in lanes and rectangles, and the
// nearest-marker queries.
#pragma once

#include "calibration/std_list.h"

// std_nearest_marker: cleans a dirty list; the index of the marker nearest
// to (x, y) by Euclidean distance (the first of equal ones); -1 for an
// empty list.
int std_nearest_marker(STDLIST* list, double x, double y);
// std_rect_find_loc: cleans a dirty list; the image row at which value v
// lies at column x, using lane `lane` when it holds v (0: the lane is
// chosen); 0.0 when no standards lane can be found; -STD_BIG_FLOAT when the
// row cannot be estimated.
double std_rect_find_loc(STDLIST* list, double x, double v, int lane);
