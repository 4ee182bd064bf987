// std_sort.h - the clean step of a standards list: sorting, row numbers,
// links and the markers that fill missing rows.
#pragma once

#include "calibration/std_list.h"

// std_clean: makes a dirty list clean (markers sorted by lane and row, rows
// numbered from 0 in increasing value, `num_rows` set, links built, missing
// rows of every lane filled). 1 at once for a clean list; 0 when refused
// (a clean nested too deep).
int std_clean(STDLIST* list);
