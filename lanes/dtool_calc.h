// dtool_calc.h - the headless work of the densitometry tool: the band array
// of one lane's profile (found peaks, added and deleted peaks, dragged
// bounds, or the bands of a boundaries file), the bounds it shows, the band
// nearest to a click, the band volumes, their totals and the report text,
// the boundaries-file reader, the chart data, the read-out texts and the
// conversion of the lane strip to 8 bits with its fit into the view. The
// tool's window calls these and draws what they give; nothing here touches
// a widget, so all of it is tested and timed without one.
//
// Positions are profile positions 0..num_data_values - 1 of the tool's lane
// copy (the row of the first centre point is position 0).
#pragma once

#include "lanes/kx_scale.h"
#include "platform/toolkit/ndtypes.h"

#include <cstddef>
#include <cstdint>

struct LANE;
struct STDLIST;
struct IMGINTINFO;

// Sizes of the texts of DT_INFO and of a band's name.
enum {
    DT_IMG_NAME_SIZE = 257,
    DT_SIZE_TITLE_SIZE = 22,
    DT_BOUNDS_PATH_SIZE = 256, // 255 characters and the NUL
    DT_BAND_NAME_SIZE = 21,    // 20 characters and the NUL
};

// DT_INFO: the settings handed to the tool by the command that opens it
// (which owns the record). "Written" fields are set by the tool.
struct DT_INFO {
    int32_t precision;   // decimals of standard values in labels and the report (3)
    int32_t band_thick;  // expected band thickness: the lane's min_top_band_thick
    int32_t band_thick2; // the same preference: the lane's min_bot_band_thick
    int32_t band_dark;   // band-finding sensitivity, percent of the value range (10)
    int32_t min_value;   // the image's smallest and largest values
    int32_t max_value;
    STDLIST** std_list;       // the image's band standards list (either level may be null)
    IMGINTINFO* img_int_info; // the image's intensity lookup, or null
    int32_t y_res;            // pixel size: y_res x 10 ^ y_scale
    int32_t y_scale;
    int32_t band_color; // DRAW_COLOR of the band labels on the lane strip
    LANE* lanes;        // the head of the image's lane set
    ND_WIDGET img_view; // the main window's image view
    char img_name[DT_IMG_NAME_SIZE];
    char img_path[DT_IMG_NAME_SIZE];       // the native image file
    char size_title[DT_SIZE_TITLE_SIZE];   // x-axis title with size standards ("Mw")
    int32_t bUseBounds;                    // 1: bands from the boundaries file; written
    char bounds_path[DT_BOUNDS_PATH_SIZE]; // the boundaries file; written
    int32_t iBackAngle;                    // carried, not used by the tool
    int32_t iLaneWidth;                    // percent of the lane width, 10..100; written
    int32_t bLowestPts;                    // 1: bounds at the valleys; written
    int32_t bBandSize;                     // 1: strip labels give band sizes; written
};

// DTBand: one band of the tool.
struct DTBand {
    int32_t start;                // inflection bound before the peak; -1 when none precedes it
    int32_t end;                  // inflection bound after the peak
    int32_t low_start;            // valley bound at or before start (-1 when none)
    int32_t low_end;              // valley bound after end
    int32_t peak;                 // position of the peak
    char name[DT_BAND_NAME_SIZE]; // the boundary's name, from a boundaries file only
};

// DT_TOOL: the tool's band state over its lane copy. bands is a block of
// kx_alloc_msg (null when count is 0), in increasing peak order for found
// and added bands, in the file's order for a boundaries file.
struct DT_TOOL {
    LANE* lane;           // the lane copy (the caller owns it)
    DTBand* bands;        // owned
    int32_t count;        // bands in the array
    int32_t selected;     // selected band, -1 none
    int32_t lowest;       // 1: the shown bounds are the valley bounds
    int32_t use_file;     // 1: the bands come from the boundaries file
    int32_t extrap_saved; // 1 when saved_extrap holds the list's method
    int32_t saved_extrap; // the standards list's extrap_method at opening
};

// dtool_init: an empty tool over lane: no bands, none selected.
void dtool_init(DT_TOOL* tool, LANE* lane);
// dtool_free_bands: frees the band array; count 0, none selected.
void dtool_free_bands(DT_TOOL* tool);

// dtool_save_extrap / dtool_restore_extrap: the standards list's
// extrap_method is kept at opening and put back on every way out and
// before every search (the curves may change it). With no list nothing is
// saved and nothing is put back.
void dtool_save_extrap(DT_TOOL* tool, const DT_INFO* info);
void dtool_restore_extrap(const DT_TOOL* tool, const DT_INFO* info);

// dtool_has_size_stds: 1 when the standards list exists, its int_method is
// not Robust (2) and it holds a marker.
int dtool_has_size_stds(const DT_INFO* info);
// dtool_band_size: the standard value at profile position p of the lane
// (std_rectangular_interp at the lane's centre x of row p + the first
// centre point's y); -1 without size standards or centre points.
double dtool_band_size(const DT_INFO* info, const LANE* lane, int p);

// dtool_max_index: the first position of the largest data value between a
// and b inclusive (put in order, each clamped into the profile); -1 for a
// lane without a profile.
int dtool_max_index(const LANE* lane, int a, int b);

// build_band_array: one band per peak of the lane (peak, valley and
// inflection lists sorted, with heads): start the last inflection point at
// or before the peak (-1 when none), end the first after it (the last
// position when none); low_start the last valley at or before start (-1),
// low_end the first valley after end (the last position); then each band's
// low_end is lowered to the next band's low_start and its end to that, and
// every peak becomes dtool_max_index(start, end). The new array replaces
// the old one and no band is selected. 1; 0 when the array cannot be
// allocated (the old one stays).
int build_band_array(DT_TOOL* tool, const LANE* lane);

// dtool_band_bounds: the bounds band i is shown with: (start, end), or the
// valley bounds when tool->lowest, each clamped into the profile, end
// raised to start, peak clamped and lowered to end. 1; 0 for an index
// outside the array or a lane without a profile (outputs untouched).
int dtool_band_bounds(const DT_TOOL* tool, int i, int* peak, int* start, int* end);

// dtool_position_at: the profile position under pixel p of a scale,
// floor(value + 0.5), kept inside the int range (0 for a value that is not
// a number), so a click beyond any profile stays an ordinary position.
int dtool_position_at(const AXIS_SCALE* scale, int16_t p);

// dtool_nearest_band: the band whose shown peak is nearest to pos (a tie
// goes to the later band); -1 without bands. The shown peaks are taken to
// be in increasing order (a binary search).
int dtool_nearest_band(const DT_TOOL* tool, int pos);
// dtool_select_band: selects band i; an index outside the array selects
// none. Returns the selection.
int dtool_select_band(DT_TOOL* tool, int i);
// dtool_click: what a click at pos does when not adding: the nearest band
// is selected, or none when it was selected already. Nothing while the
// boundaries file is in use. Returns the selection.
int dtool_click(DT_TOOL* tool, int pos);

// dtool_add_half: the half width of an added peak's bounds for a profile
// of n positions, trunc((n - 1) x 0.02).
int dtool_add_half(int n);
// dtool_add_peak: inserts the band (peak p, both starts start, both ends
// end, unclamped) before the first band whose peak is p or more, and
// selects it. 1; 0 when the longer array cannot be allocated (the old one
// stays).
int dtool_add_peak(DT_TOOL* tool, int p, int start, int end);
// dtool_delete_peak: removes band i (clamped into the array) and selects
// none. 1; 0 without bands or when the shorter array cannot be allocated.
int dtool_delete_peak(DT_TOOL* tool, int i);
// dtool_move_bound: band i's start (which 1) or end (which 2) moves to x:
// the other shown bound stays; both bound kinds become the span
// max(min(x, fixed), 0) .. min(max(x, fixed), last position) and the peak
// the largest value inside it. Nothing for a band outside the array.
void dtool_move_bound(DT_TOOL* tool, int x, int i, int which);

// re_find_peaks_and_boundaries: finds the lane's peaks and bounds again:
// the saved extrap_method back, the lane's thickness and thresholds from
// info (band_threshold = floor(max((max_value - min_value) / 100, 1) x
// band_dark + 0.5), band_threshold2 0, max_detect 0, pct_threshold 20),
// features detected (split by the lane's own bit), the band array built,
// no band selected. caller only names the search in the trace. 1, or 0
// when the band array could not be made (the old one stays).
int re_find_peaks_and_boundaries(DT_TOOL* tool, const DT_INFO* info, const char* caller);

// dtool_lane_width: the tool's lane width from the text of its field: a
// decimal integer clamped to 10..100; 100 when the text holds no number.
int dtool_lane_width(const char* text);

// dtool_fill_chart_data: three int32 per position into data (3 x n
// values): the position, data_values and baseline_values there (0 without
// baseline values).
void dtool_fill_chart_data(const LANE* lane, int32_t* data);
// DT_CHART_RANGE: what the chart's axes are set to: x from 0 to n - 1,
// major step (n - 1) / 10; y from the smallest to the largest data value,
// major step largest / 8; minor steps half the major ones. A step of 0
// draws no ticks.
struct DT_CHART_RANGE {
    int32_t x_max, x_major, x_minor;
    int32_t y_min, y_max, y_major, y_minor;
};
// dtool_chart_range: the axes of the lane's chart; all 0 without a profile.
void dtool_chart_range(const LANE* lane, DT_CHART_RANGE* out);

// DT_AXIS_X / DT_AXIS_Y: the axes of a read-out.
enum { DT_AXIS_X = 0, DT_AXIS_Y = 1 };
// dtool_readout_text: the chart's read-out for value v on axis: on y the
// lookup value of the rounded v ("%.2f"); on x the size at the position
// with size standards ("n/a" at or below 0), else the relative position
// v / (n - 1) (0 for a one-position profile), "" outside 0..1. Written
// into out (size bytes).
void dtool_readout_text(const DT_INFO* info, const LANE* lane, int axis, double v, char* out,
                        size_t size);

// DT_VOLUMES: band volumes and the two totals of the report.
struct DT_VOLUMES {
    double* band;      // one per band (kx_alloc_msg block; null without bands)
    double lane_total; // the volume over the whole profile
    double band_total; // the sum of the band volumes
};
// dtool_volumes: a band's volume is the sum over its shown positions of
// max(OD(data) - OD(baseline), 0), OD being ih_lookup_val of the image's
// lookup (a lane without baseline values counts 0 there), times the lane width left_width +
// right_width + 1 (the columns its profile averages) times the square of the pixel size. 1; 0 when
// memory runs out (out->band null).
int dtool_volumes(const DT_TOOL* tool, const DT_INFO* info, DT_VOLUMES* out);
void dtool_free_volumes(DT_VOLUMES* v);

// The report's columns in order, each a code with its width; the header
// of code c is text 2c + 1 of list DT_REPORT_LIST of module
// DT_REPORT_MODULE.
enum { DT_REPORT_COLUMNS = 7 };
extern const int DT_REPORT_CODE[DT_REPORT_COLUMNS];  // 5, 25, 26, 29, 13, 27, 6
extern const int DT_REPORT_WIDTH[DT_REPORT_COLUMNS]; // 6, 10, 7, 7, 7, 10, 9
#define DT_REPORT_MODULE "rep_fld"
#define DT_REPORT_LIST "StrLBandReportTableFields"
// dtool_report_headers: the seven header texts from the loaded resources.
void dtool_report_headers(const char* out[DT_REPORT_COLUMNS]);
// dtool_report_text: the report: "name : lane number : lane name", a blank
// line, the headers right-aligned and cut to their widths, a line of equal
// signs as wide as each column, then one line per band: number, volume,
// percent of the lane total, percent of the band total ("n/a" when that
// total is 0), relative mobility peak / n, relative width (end - start) /
// n, and the size with `precision` decimals ("n/a" when not positive or
// without size standards). Each cell is followed by a blank. A new
// terminated text (kx_alloc_msg, freed with kx_free), null when memory
// runs out.
char* dtool_report_text(const DT_TOOL* tool, const DT_INFO* info,
                        const char* const headers[DT_REPORT_COLUMNS]);

// DT_MAX_BOUNDARIES: the lines a boundaries file may hold.
enum { DT_MAX_BOUNDARIES = 50 };
// dtool_read_boundaries: reads the boundaries file at path: one boundary a
// line, "start, end, name" (start and end fractions of the profile length
// read with '.' whatever the locale, start below end; the name one word of
// at most 20 characters; anything after it is ignored), 1 to 50 lines,
// nothing else. Each becomes a band from trunc((n - 1) x start) to
// trunc((n - 1) x end), both kinds, with its peak in the middle (integer
// division) and its name. 1 with the new bands installed (none selected);
// 0 with the bands unchanged when the path is null, the file cannot be
// read, any line is malformed, or memory runs out.
int dtool_read_boundaries(DT_TOOL* tool, const char* path);
// bReadBoundariesFile: dtool_read_boundaries, and on failure the one
// information alert that the file is invalid.
int bReadBoundariesFile(DT_TOOL* tool, const char* path);
// DT_BOUNDS_INVALID: the alert of an unreadable boundaries file.
#define DT_BOUNDS_INVALID "Boundaries file is invalid.\nChoose a valid boundaries file."

// dtool_set_bounds_path: keeps path as the boundaries file. 1; 0 with the
// old path kept when it is longer than DT_BOUNDS_PATH_SIZE - 1 (a cut
// path would name another file).
int dtool_set_bounds_path(DT_INFO* info, const char* path);
// dtool_bounds_label: the boundaries toggle's label: "Use <file name with
// extension>", or "Use File" for an empty path.
void dtool_bounds_label(const char* path, char* out, size_t size);

// dtool_strip_to_8bit: count 16-bit pixels to 8 bits:
// trunc((pixel - min) x 256 / (max - min + 1)), clamped into 0..255 for
// pixels outside min..max; all 0 when max <= min.
void dtool_strip_to_8bit(const uint16_t* in, uint8_t* out, long count, int min_value,
                         int max_value);
// dtool_strip_fit: the size the strip of sw x sh pixels is shown at in a
// view of vw x vh: factor = 1 / max(sw / vw, sh / vh), each side
// floor(side x factor + 0.5). 1; 0 with the outputs untouched when a side
// of either is below 1.
int dtool_strip_fit(int sw, int sh, int vw, int vh, int* out_w, int* out_h);
// DT_STRIP_RECT: the image rectangle of the lane strip (right and bottom
// inclusive).
struct DT_STRIP_RECT {
    int32_t left, top, right, bottom;
};
// dtool_strip_rect: the lane's horizontal extent (its centre points' x
// range widened by left_width and right_width, then by half of each once
// more), left at least 1, right at most image_width - 1; rows from the
// first to the last centre point. 1; 0 without centre points or when the
// rectangle is empty.
int dtool_strip_rect(const LANE* lane, int image_width, DT_STRIP_RECT* out);
