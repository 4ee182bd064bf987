// hm.h - histology metrics: the tissue of a microscope section measured.
//
// The circular field of view of a section image is surrounded by the
// black rim of the lens (a value of 220 or more; values grow with
// darkness) and may carry a dark scale line in its lower right corner.
// hm_quant finds the tissue outline inside the field twice, once from the
// rows and once from the columns, counts the pixels inside both outlines
// ("cell" pixels) and those among them lighter than the red cut-off
// ("white" pixels), turns both counts into square millimetres with the
// fixed pixel of 0.653595 micrometres, keeps a 256-level histogram of the
// tissue for the histology histogram window and draws the two outlines
// onto the image as closed polygon annotations (type 9): the row outline
// in red, the column outline in blue.
//
// The results live in module state until the next measurement, which
// replaces them only once every block it needs is had: a measurement that
// fails leaves the last results and the getters as they were. Thresholds
// apply to 16-bit values as they are. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct CM_OBJ;
struct IH_IMAGE;
struct IMG_INFO;

// hm_quant results.
enum {
    HM_DONE = 0,
    HM_NO_IMAGE = -1, // the image, the histogram or the in-use map cannot be had
    HM_NO_EDGES = 1,  // an edge array cannot be allocated
};

// The fixed pixel every measurement writes into the image's header:
// 653595 x 10^-9 mm square.
enum { HM_PIXEL_RESOLUTION = 653595, HM_PIXEL_SCALE = -9 };

// hm_quant: measures the native image at path (8 or 16 bits) with the
// red cut-off iRedCutoff (bAreaInSqMM and iMMLine are kept, not used).
// Writes the fixed pixel into img_info (when not null); with a display
// record, deletes its type-9 annotations and adds the red row outline and
// the blue column outline. *total and *white (when not null) receive the
// cell and white pixels. Returns HM_DONE, or HM_NO_IMAGE / HM_NO_EDGES
// with the earlier results kept and the outputs untouched.
int hm_quant(const char* path, IMG_INFO* img_info, IH_IMAGE* image, int bAreaInSqMM, int iMMLine,
             int iRedCutoff, long* total, long* white);

// Getters of the last measurement, for the histology histogram window.
// hm_bits: the bit depth of the histology image last quantified.
int hm_bits();
// hm_cutoff: the red cutoff grey level of the last quantification (90
// before the first).
int hm_cutoff();
// hm_histarray: copies its 256-level grey histogram into out.
void hm_histarray(uint32_t out[256]);
// hm_histmetrics: the cell pixels, the white ones among them, and their
// areas in square millimetres. Null outputs are skipped.
void hm_histmetrics(long* total, long* white, double* total_area, double* white_area);
// hm_imagename: the name of the image into out (size bytes, cut short).
void hm_imagename(char* out, size_t size);

// What the measurement keeps, for the tests and the benchmark: the
// arrays belong to the module and change with the next measurement.
struct HM_VIEW {
    int rows, cols, bits;
    // the lens bounds: the rows of the first and last columns, the columns
    // of the first and last rows
    int left_top, left_bot, right_top, right_bot;
    int top_left, top_right, bot_left, bot_right;
    int found_microscope, microscope_col, microscope_row;
    const int32_t* row_beg; // per row: left and right tissue edge, -1 none
    const int32_t* row_end;
    const int32_t* first_row_pix; // per row: the span searched, -1 none
    const int32_t* last_row_pix;
    const int32_t* col_beg; // per column: top and bottom tissue edge, -1 none
    const int32_t* col_end;
    const int32_t* first_col_pix;
    const int32_t* last_col_pix;
    const uint8_t* inuse; // rows x cols: how many of the two outlines cover a pixel
    const uint32_t* hist; // 256 counts
};
// hm_view: the state of the last (or the running) measurement; null
// arrays before the first.
void hm_view(HM_VIEW* out);

// The steps of a measurement after which the stage hook is called.
enum HM_STAGE {
    HM_STAGE_BOUNDS = 1,  // lens bounds and scale line found
    HM_STAGE_ROWS,        // row edges found
    HM_STAGE_ROWS_CLEAN,  // the row run cleaned
    HM_STAGE_COLS,        // column edges found
    HM_STAGE_COLS_CLEAN,  // the column run cleaned
    HM_STAGE_OTHER_CLEAN, // each outline cut to the other's run
    HM_STAGE_SPIKES_LR1,  // the first left/right spike cleaning
    HM_STAGE_SPIKES_TB1,
    HM_STAGE_SPIKES_LR2,
    HM_STAGE_SPIKES_TB2,
    HM_STAGE_INUSE, // the in-use map loaded
    HM_STAGE_METRICS,
};
// hm_set_stage_hook: hook(stage) is called after each stage, with the
// image still loaded (the pixel functions below answer). Returns the
// previous hook; null for none.
using HM_STAGE_HOOK = void (*)(int stage);
HM_STAGE_HOOK hm_set_stage_hook(HM_STAGE_HOOK hook);

// The steps, on the image of the running measurement (inside hm_quant).
// hm_pixel: the value at (col, row); 0 outside the image.
int hm_pixel(int col, int row);
// hm_horzdiff / hm_vertdiff: how much darker the pixel 6 away is (dir 1
// right or down, 0 left or up) than (col, row); 0 when not darker, or when
// either pixel lies outside the image.
int hm_horzdiff(int dir, int row, int col);
int hm_vertdiff(int dir, int row, int col);
// hm_walk_row / hm_walk_col: from start, step along the row (column) to
// the right or down (dir 1) or left or up (0) while the next pixel is more
// than 20 darker than the one before it; the position where the walk
// stops: at most the last but one, at least 0.
int hm_walk_row(int start, int row, int dir);
int hm_walk_col(int start, int col, int dir);
// hm_find_lr_bounds / hm_find_tb_bounds / hm_find_microscope: the lens
// bounds along the first and last column and row, and the scale-line
// corner (into the module state).
void hm_find_lr_bounds();
void hm_find_tb_bounds();
void hm_find_microscope();
// hm_row_nonblack: where the edge search of a row starts: from the left
// (from_left 1) the first column that is not black, plus 20, or 0 when the
// first pixel is not black and the row lies 20 inside [top, bot]; the
// width + 20 for a row black throughout. From the right the same mirrored
// (-21 for a black row), and below the scale line's corner its column.
int hm_row_nonblack(int from_left, int row, int top, int bot);
// hm_col_nonblack: the same on a column, from the top (1) or the bottom;
// from the bottom, columns at or right of the corner give its row.
int hm_col_nonblack(int from_top, int col, int first, int last);
// hm_clean_poly: keeps the run of entries valid in both arrays around
// entry n / 2 and sets the rest to -1 (the entry that ended the run
// backwards keeps its valid value). *before and *after: the entries that
// ended the run (-1 when it reached the start or the end). Returns the
// valid values left in both arrays together.
int hm_clean_poly(int32_t* far_edges, int32_t* near_edges, int n, int* before, int* after);
// hm_clean_otherpoly: in every entry with both edges valid, a near edge at
// or below lower and a far edge at or above upper become -1; a limit of
// -1 is none. Returns the valid values left in both arrays together.
int hm_clean_otherpoly(int n, int32_t* far_edges, int32_t* near_edges, int lower, int upper);
// hm_clean_lrspikes / hm_clean_tbspikes: re-find the edges of rows
// (columns) that jump inwards far more than the outline does on average.
// Return count, or 0 when count is 0 or less (nothing done).
int hm_clean_lrspikes(int rows, int count, int32_t* beg, int32_t* end, const int32_t* first_pix,
                      const int32_t* last_pix);
int hm_clean_tbspikes(int cols, int count, int32_t* beg, int32_t* end, const int32_t* first_pix,
                      const int32_t* last_pix);
// hm_load_inuse: the in-use map from the row spans and the column spans.
void hm_load_inuse();
// hm_metrics: histogram, cell and white pixels of the in-use map.
void hm_metrics(int cutoff);
// hm_create_poly: gives the polygon object the outline's points: for the
// rows (is_row 1) (near[j], j) for the rows with a near edge, top down,
// then (far[j], j) bottom up; for the columns (j, near[j]) and (j,
// far[j]). At most count points; 0 leaves it without points. Returns the
// points given, or -1 when they cannot be allocated.
int hm_create_poly(CM_OBJ* object, int count, int is_row, int n, const int32_t* near_edges,
                   const int32_t* far_edges);
