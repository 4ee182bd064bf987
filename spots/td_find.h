// td_find.h - the one detector of 2-D spots, colonies, embryo candidates
// and strip dots: a directional second-difference filter (the "Laplacian")
// slid down the image line by line inside a box, its values cut into runs,
// runs of consecutive lines joined into blobs, and every finished blob that
// is large, steep, compact and bright enough made a SPOT in a spot bin.
//
// Three entry points set the detector up for their kind of object
// (tdf_find_spots, tdf_find_colonies, tdf_find_fish); the same module gives
// the box of a circular region and tidies colony bins afterwards. One
// detection runs at a time: the settings and the ring of image rows are
// module state, set at the start of every run. GUI thread only.
#pragma once

#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"

#include <cstdint>

// SPOT_FIND_SETTINGS: the settings of one 2-D detection, as the finder and
// its panel keep them.
struct SPOT_FIND_SETTINGS {
    int32_t min_size;      // spot size setting: a run must be 2 columns long below 7, else 3
    int32_t min_intensity; // percent of the image's value range: the least centre value
    int32_t filter_width;  // 1..16: the distance of the compared pixels
    int32_t min_width;     // the least peak filter value of a blob, in grey levels of an
                           // 8-bit range (scaled by range / 2048 for 2-byte images)
    int32_t rack_type;     // TDF_RACK_2D for 2-D spots; a strip rack type for strip dots
    int32_t quantify;      // non-zero: quantify the spots after finding
};

// Rack types the detector tells apart.
enum : int32_t {
    TDF_RACK_2D = 99,   // 2-D spots, colonies, embryo candidates: the full filter
    TDF_RACK_MKG = 2,   // strip racks whose dots are filtered across the strip only
    TDF_RACK_IMMCO = 3, //
};

// TDF_BOX: the part of the image a detection looks at. The filter reads
// columns x0..x1, both included; lines are taken from y0 on and y1 is the
// first line after the box. The entry points clamp it to the image
// (x0, y0 >= 0, x1 <= width - 1, y1 <= height).
struct TDF_BOX {
    int32_t x0; // left column
    int32_t y0; // top line
    int32_t x1; // right column, included
    int32_t y1; // bottom limit, excluded
};

// Results of tdl_init and of the finders besides a count of spots.
enum : int {
    TDL_OK = 1,
    TDL_BAD_WIDTH = 2, // a filter width outside 1..TDF_MAX_FILTER_WIDTH ("illegal FW")
    TDF_FAILED = -1,   // no detection: bad width, or memory ran out (the bin is emptied)
    TDF_NO_INPUT = -2, // no image header or no line cache
    TDF_MAX_FILTER_WIDTH = 16,
};

// tdl_init: primes the ring of image rows for a filter of width w: rows
// start_line .. start_line + 2w - 1 (those inside the image) are taken
// from the cache at start_column and stay in use until they leave the ring
// (tdl_get_laplace) or tdl_release gives them back. rack_type chooses the
// filter (TDF_RACK_MKG and TDF_RACK_IMMCO compare across only). A ring
// left from an earlier run is forgotten, not given back (tdl_release gives
// it back; tdi_release_all drops every use). TDL_OK;
// TDL_BAD_WIDTH for a width outside 1..16 (nothing taken); TDF_NO_INPUT
// for a null cache or header.
int tdl_init(IMG_CACHE* cache, const IMG_INFO* info, int filter_width, int rack_type,
             int start_line, int start_column);

// tdl_can_advance: 1 when the ring can take its next row (the row after
// the last one taken lies inside the image and the ring was primed), else 0.
int tdl_can_advance();

// tdl_get_laplace: takes the next image row into the ring (row line + w
// when lines start w below the primed rows, as the 2-D node lines do) and
// filters the ring's centre row over columns start..end (image columns,
// inside the image) into values[0 .. end - start]: for the pixel P at
// column i, with H, V, D1, D2 the sums of the two pixels w columns left and
// right, w rows above and below, and d = round(0.7071 w) rows and columns
// along each diagonal, 2P - max(H, V, D1, D2) (2P - H for the strip racks);
// values within w of either end are 0. The row leaving the ring is given
// back to the cache. *right_edge (may be null): for 1-byte images the
// right-most column of the span whose centre-row pixel is below 160, else
// end; end for 2-byte images. TDL_OK; 0 with nothing changed when the ring
// cannot advance (tdl_can_advance) or its next row cannot be read.
int tdl_get_laplace(IMG_CACHE* cache, const IMG_INFO* info, int line, int start, int end,
                    int32_t* values, int* right_edge);

// tdl_release: gives every row of the ring back to the cache and empties
// the ring.
void tdl_release(IMG_CACHE* cache);

// tdf_find_spots: finds the 2-D spots (rack_type TDF_RACK_2D) or strip dots
// of the box into bin: the settings of the run (tdf_settings), the ring
// primed at the box's top line and left column, then the node maker of the
// rack (tdf_make_nodes, or tdf_make_elisa_nodes for any other rack type).
// mmpp_x and mmpp_y are the pixel size in mm (for the spots' areas).
// *right_edge (may be null): the strip's right edge for strip racks, else
// width - 1. Returns the number of spots made; TDF_NO_INPUT (with the
// "BIG TROUBLE" trace) for a missing header, cache or bin; TDF_FAILED for
// a bad filter width ("tdl_init failed, -1") or when memory ran out (the
// bin then emptied). Every run ends with tdi_release_all.
int tdf_find_spots(const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, double mmpp_x,
                   double mmpp_y, const TDF_BOX* box, int min_size, int min_intensity,
                   int filter_width, int min_width, int spot_thresh, int rack_type,
                   int* right_edge);

// tdf_find_colonies: as tdf_find_spots for colonies (rack TDF_RACK_2D);
// gridded set, a blob must also be more than 4 pixels wide and high. The
// number of colonies, TDF_NO_INPUT or TDF_FAILED.
int tdf_find_colonies(const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, const TDF_BOX* box,
                      double mmpp_x, double mmpp_y, int min_size, int min_intensity,
                      int filter_width, int min_width, int spot_thresh, int gridded);

// tdf_find_fish: as tdf_find_colonies, not gridded, for embryo candidates;
// min_length, max_length and background do not change the detection (they
// are only traced). The number of candidates, TDF_NO_INPUT or TDF_FAILED.
int tdf_find_fish(const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, const TDF_BOX* box,
                  double mmpp_x, double mmpp_y, int min_size, int min_intensity, int filter_width,
                  int min_width, int spot_thresh, int min_length, int max_length, int background);

// tdf_settings: the detector's settings for one run (what each entry point
// does first): run threshold spot_thresh, filter width, spot numbers from
// 1, least centre value min + floor(max(1, R / 100) x min_intensity + 0.5)
// and least peak min_width (2-byte images: floor(max(1, R / 2048) x
// min_width + 0.5)), R the header's value range; least run length 2 when
// min_size < 7, else 3; the pixel size (tdf_calc_size), the least blob
// dimension in mm (min_size / 20, or exp(min_size / 20) - 5.4 from 40 on)
// traced.
void tdf_settings(const IMG_INFO* info, double mmpp_x, double mmpp_y, int min_size,
                  int min_intensity, int filter_width, int min_width, int spot_thresh);

// TDF_STATE: the detector's settings of the current run, for the tests and
// the trace (read only).
struct TDF_STATE {
    int32_t spot_num;      // number of the next spot
    int32_t spot_thresh;   // run threshold on the filter values
    int32_t filter_width;  //
    int32_t min_cs_width;  // least run length
    int32_t min_laplacian; // least peak filter value of a blob
    int32_t min_intensity; // least pixel value at a spot's centre
    int32_t min_area_pix;  // least blob area in pixels: 2
    double mmpp_x;         // pixel size in mm
    double mmpp_y;         //
};
const TDF_STATE* tdf_state();

// tdf_make_nodes: one pass down the box with the primed ring: lines
// y0 + w .. y1 - w - 2 are filtered over columns x0..x1 and cut into runs
// of values >= spot_thresh (runs shorter than the least run length
// dropped); runs of consecutive lines sharing a column join into blobs
// (one run per blob and line: a run reaching over several runs below
// swallows them with the gaps between; two blobs meeting below are merged
// line by line upwards); one further line ends every open blob. A finished
// blob of area A (run lengths, gaps absorbed), width W, height H (lines)
// and peak filter value becomes a spot at its rounded centroid
// (tdf_make_spot) when A >= 2, peak >= the least peak, W > 1, H > 1,
// H div W < 4 and W div H < 4 and, with gridded, W > 4 and H > 4. Blobs
// end, and spots are numbered, in the order of their last line and within
// a line from left to right. Lines whose ring would pass the image's last
// row are not filtered. Returns the spots added to the bin (a blob whose
// centre is taken adds none); TDF_FAILED when memory ran
// out (the bin is emptied). The box must lie inside the image.
int tdf_make_nodes(const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, const TDF_BOX* box,
                   int gridded);

// tdf_make_elisa_nodes: tdf_make_nodes for a strip rack: for TDF_RACK_MKG
// and TDF_RACK_IMMCO the node lines run from y0 + 3 to y1 - 4 while the
// ring is primed at y0, so node line L filters image row L + w - 3 and the
// spots keep the node line numbers (the strip grids are placed from them);
// a blob must also be more than 20 pixels wide or high ("  elisa deleted").
// *right_edge: the truncated mean of the lines' right edges beyond
// width - 50, or width - 1 when none. As tdf_make_nodes otherwise.
int tdf_make_elisa_nodes(int rack_type, const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin,
                         const TDF_BOX* box, int* right_edge);

// Results of tdf_make_spot in *status.
enum : int {
    TDF_SPOT_NONE = 0, // too faint, or the bin refused it
    TDF_SPOT_DONE = 1, // made, or a spot already sat at that centre
    TDF_SPOT_NO_MEMORY = -1,
};

// tdf_make_spot: the spot of a blob: the pixel at (column, line) read
// through the cache (and given back); below the least centre value no spot
// ("No create, too faint"), TDF_SPOT_NONE. Otherwise a SPOT at (column,
// line) of the given width and height, the next number, area area_pixels x
// mmpp_x x mmpp_y mm^2 and sig_dv the centre pixel, put into bin: added,
// the number is used, TDF_SPOT_DONE; a spot already at that centre, the new
// one freed ("already exists"), TDF_SPOT_DONE; another refusal
// TDF_SPOT_NONE ("fall out bottom"). No memory: TDF_SPOT_NO_MEMORY. Returns
// the spot added, else null.
SPOT* tdf_make_spot(int line, const IMG_INFO* info, SPB_BIN* bin, IMG_CACHE* cache, int area_pixels,
                    int column, int width, int height, int* status);

// tdf_calc_size: keeps the pixel size for the spots' areas and sets the
// least blob area to 2 pixels; min_dim_mm is only traced ("min dim").
void tdf_calc_size(double mmpp_x, double mmpp_y, double min_dim_mm);

// tdf_region2box: the box of a circular region: its centre plus and minus
// radius + 2 on both axes, clamped to the image (x0, y0 >= 0,
// x1 <= width - 1, y1 <= height). A null region or box leaves *box as it is.
void tdf_region2box(const SPOT_REGION* region, TDF_BOX* box, int width, int height);

// tdf_eliminate_outside: removes from bin and frees every spot whose
// rounded distance from the region's centre exceeds its radius, numbers
// the kept ones 1, 2, ... in chain-walk order and stores their count in the
// region's num_spots. The count; 0 for a null bin or region ("input ptr
// NULL, big trouble, 0"). The walk goes on past each removal.
int tdf_eliminate_outside(SPB_BIN* bin, SPOT_REGION* region);

// tdf_renumber_colonies: numbers 1, 2, ... in chain-walk order every spot
// of bin but those deleted (add_del of value 1: FILT_DELETED alone); the
// deleted keep their numbers. The count numbered; 0 for a null bin.
int tdf_renumber_colonies(SPB_BIN* bin);
