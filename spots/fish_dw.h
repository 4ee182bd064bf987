// fish_dw.h - the nine destination wells of a picking plate: the nominal
// grid registered by the symmetry of the middle well, and each well judged
// for dark content from ring histograms of its grey levels. The entry
// points the commands call are declared in spots/fish.h.
#pragma once

#include <cstdint>

// MAX_DESTWELLS: three rows of three wells, row-major.
enum { MAX_DESTWELLS = 9 };

// DEST_WELL_REC: one well's centre (image pixels) and whether it shows dark
// content.
struct DEST_WELL_REC {
    int32_t x;
    int32_t y;
    int32_t decision;
};

// fish_milky_dw: registers the grid on the current image and judges the
// nine wells. 1; 0 for an image the wells cannot be read from.
int fish_milky_dw();
// fish_zero_DWhist: clears the four ring histograms.
void fish_zero_DWhist();
// fish_fill_DWhist: the ring histograms of well (0..8), cleared first.
void fish_fill_DWhist(int well);
// fish_decide_DWhist: the decision of well from the ring histograms.
int fish_decide_DWhist(int well);
// fish_dw_well: the record of well k (0..8) as the last registration left it.
const DEST_WELL_REC* fish_dw_well(int k);
