// zo_immco.h - IMMCO spacer strips: 15 dark spacer bars divide the strip
// into 14 sections holding 0, 1 or 2 antigen dots at fixed places from
// their spacers. The arithmetic here works on the horizontal profile and
// on columns of pixels; the steps that read the image and build the spots
// and the grid are in assays/info/zo_elisa_immco.h. The vertical edge
// finder also fits the Mikrogen cells to their strip.
#pragma once

#include <cstdint>

enum : int {
    IMMCO_SPACERS = 15,
    IMMCO_SECTIONS = 14,
    IMMCO_COLUMN = 80,       // values of a column kept
    IMMCO_PEAKS = 160,       // peak values of a section kept
    IMMCO_SECTION_MAX = 170, // profile columns of a section looked at
    IMMCO_MIN_SPACER = 20,   // columns of a spacer
    IMMCO_MAX_LEVEL = 240,   // the spacer threshold is at most this
    IMMCO_EDGE_LEVEL = 200,  // a column value at least this is the strip's edge
};

// IMMCO_SECTION: one section between two spacers.
struct IMMCO_SECTION {
    int32_t back;               // lower-quartile profile value inside the section
    int32_t left;               // right x of its left spacer
    int32_t right;              // left x of its right spacer (at most width - 2)
    int32_t blots;              // dots of the section (zo_immco_blots)
    int32_t centre_y;           // rounded mean of the two spacers' y
    int32_t peaks[IMMCO_PEAKS]; // 8-column Laplacian of its profile, negatives 0
    int32_t lcol[IMMCO_COLUMN]; // pixels of column left + 7 over the strip (255 unread)
    int32_t rcol[IMMCO_COLUMN]; // pixels of column right - 7 (255 unread)
    int32_t bottom;             // bottom line (column index)
    int32_t top;                // top line (column index)
    int32_t spare[2];
};

// zo_immco_blots: the dots of section (0..13) for a layout of wells: the
// 21-well table leaves sections 3 and 4 empty; 0 outside the sections.
int zo_immco_blots(int wells, int section);

// zo_elisa_immco_slices: the top and bottom of the strip between two
// columns of IMMCO_COLUMN values (index k is line 25 + 2 + k; values past
// those read hold 255): from the middle round(height / 2) the first value
// up and down above 1.3 x the column's mean around the middle (at least
// 50) or at least 200; the later top and the earlier bottom; less than 10
// lines apart they are widened by 4 each way. Searches end at the arrays'
// ends; nothing found gives 2 and height + 23.
void zo_elisa_immco_slices(int height, int left_x, const int32_t* left_values, int right_x,
                           const int32_t* right_values, int* top, int* bottom);

// IMMCO_SPAN: columns left .. right of a spacer.
struct IMMCO_SPAN {
    int32_t left;
    int32_t right;
};

// zo_immco_scan: the spacers of profile (count columns) from b leftwards
// down to a: a run of at least 20 columns at or above the threshold T is
// a spacer from the column left of it to one past its right end; a run of
// 15 to 19 only when 14 spacers exist; a run over 40 ends the scan. T
// starts at min(value, 240) and drops by 5 for each spacer (existing ones
// included). found is the number of spacers before the scan (the right
// edge's); spans[0] gets the rightmost new spacer. The number of new
// spacers (at most 14 - found + 1, ending with index 0).
int zo_immco_scan(const int32_t* profile, int count, int a, int b, int value, int found,
                  IMMCO_SPAN* spans);
// zo_immco_spacer0: spacer 0 rebuilt from spacers 1 to 10 (spans by index):
// spacer 1's left x - the mean gap G of spacers 2..10, less their mean
// width W. 1 with *span set when both ends are at least a; 0 otherwise.
int zo_immco_spacer0(const IMMCO_SPAN* spacers, int a, IMMCO_SPAN* span);
// zo_immco_section_profile: a section's peaks (8-column Laplacian, at most
// IMMCO_PEAKS of them) and back (the value a quarter up the sorted
// values) from the profile between its left and right (cut to
// IMMCO_SECTION_MAX columns and to count).
void zo_immco_section_profile(const int32_t* profile, int count, IMMCO_SECTION* section);

// IMMCO_BOX: a cell's box.
struct IMMCO_BOX {
    int32_t x0, x1, y0, y1;
    int32_t section; // the section it lies in
};
// zo_immco_boxes: the cells of the 14 sections (spacer_right[i] the right
// x of spacer i) by the blots table for wells, in order, at most max_boxes
// (the rest are traced and dropped). Sections 0..12 from their own
// spacers; section 13 at the mean offsets of the earlier sections. The
// number of boxes; -1 when section 13 has no spacer.
int zo_immco_boxes(const IMMCO_SECTION* sections, int num_sections, const int32_t* spacer_right,
                   int num_spacers, int wells, IMMCO_BOX* boxes, int max_boxes);
