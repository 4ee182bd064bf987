// zo_mikrogen.h - Mikrogen band strips. Their bands run across the strip,
// so they are found on a horizontal density profile of the strip rather
// than by the 2-D spot finder: the dark profile of one line tells whether
// an end of the strip is dark, the density profile of a range of lines and
// its peak profile give the band records. After the reference bands are
// picked, the strip grid re-scales the layout's spacing to a dark band
// found where the cut-off band's distance predicts one, and places the
// antigen cells on the bands nearest to their expected places.
//
// The profiles and band records are module state of the strip being
// analysed (GUI thread). Profiles hold MKG_PROFILE columns: a wider strip
// is profiled over its first MKG_PROFILE columns.
#pragma once

#include <cstdint>

struct SPOT;

enum : int {
    MKG_PROFILE = 2500,   // columns of every profile
    MKG_MAX_BANDS = 200,  // band records
    MKG_MEAN_WIDTH = 30,  // pixels of a dark profile's running mean
    MKG_DARK_LEVEL = 200, // a running mean at least this is dark
    MKG_LAP_STEP = 6,     // columns either side of the peak Laplacian
    MKG_MIN_RUN = 7,      // a run's width (columns + 2) must be at least this
};

// MKG_BAND: a band of the peak profile.
struct MKG_BAND {
    int32_t back;   // density 4 left of the run, averaged with 3 right of it
    int32_t dv;     // density at the band centre
    int32_t height; // rows of the density profile
    int32_t width;  // run length + 2
    int32_t x;      // centre column: integer centroid of the run + 1
    int32_t y;      // middle row of the density profile
    int32_t left;   // first column of the run - 1
    int32_t right;  // column after the run
};

// The profiles and the bands (read access for the steps and the tests).
int32_t* zo_mkg_dark_profile(); // also the IMMCO horizontal profile
int32_t* zo_mkg_density();
int32_t* zo_mkg_peaks();
const MKG_BAND* zo_mkg_bands();
int zo_mkg_num_bands();

// zo_mkg_dark: the dark profile of a line of width pixels: for columns
// x0 .. x1 - 202 the integer mean of the 30 pixels from there (0 elsewhere);
// x1 is limited to the profile and the pixels read. *dark_left the first
// column from x0 whose mean is 200 or more, *dark_right the first column
// after it whose mean is below 200; both stop at x1.
void zo_mkg_dark(const int32_t* line, int width, int x0, int x1, int* dark_left, int* dark_right);
// zo_mkg_density_clear / zo_mkg_density_add / zo_mkg_density_finish: the
// density profile as the column sums of lines added over columns x0 ..
// x1 - 1 (within the profile and the line's width); the finish divides by
// lines when more than one was added and makes the peak profile (2 p(k) -
// p(k - 6) - p(k + 6) for 6 <= k < 2494, values of 1 or less 0); with one
// line the peak profile stays 0.
void zo_mkg_density_clear();
void zo_mkg_density_add(const int32_t* line, int width, int x0, int x1);
void zo_mkg_density_finish(int lines);
// zo_mkg_find_bands: the band records of the peak profile between x0 and
// x1 (limited to the profile): runs of non-zero peaks of at least 5
// columns, at most 200 bands, y = top + round(height / 2). Their number;
// 0 when no peak is non-zero.
int zo_mkg_find_bands(int x0, int x1, int top, int height);
// zo_mkg_reset: profiles and bands cleared (for tests).
void zo_mkg_reset();

// zo_elisa_MKGadjust: the band right of start_x (2 x cut-off x - positive
// x), up to just beyond the last blot's place, that the spacing is
// re-scaled to; null when none qualifies.
SPOT* zo_elisa_MKGadjust(int start_x, SPOT* cutoff);
// zo_elisa_adjustMKGadjust: re-scales the positions of blots 3 .. count - 1
// to band, found near blot index's position within width (dark: 3 x
// width). 1 re-scaled, 0 not.
int zo_elisa_adjustMKGadjust(int count, int index, int width, SPOT* band);
// zo_elisa_cell_adjustMKG: cells 3 .. count - 1 placed on the bands nearest
// to their positions. 1; 0 on failure.
int zo_elisa_cell_adjustMKG(int count);
