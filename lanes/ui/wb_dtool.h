// wb_dtool.h - the densitometry tool of one lane: a modal window charting
// the lane's profile with its peaks and bounds, the strip of the image the
// lane covers, and the report of the band volumes. The tool works on a
// copy of the first selected lane; the image's own lanes never change.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct DT_INFO;
struct LANE;

// The children of the window "dtool_win" of module "dtool".
enum {
    DTOOL_MESSAGE = 0,      // the message line ("Adding peak...")
    DTOOL_ANGLE = 1,        // slider: the background angle
    DTOOL_WIDTH = 2,        // field: the lane width, percent 10..100
    DTOOL_PRINT = 3,        // menu: 1 the window, 2 the chart, 3 the report
    DTOOL_OK = 4,           //
    DTOOL_ADD = 5,          // Add peak: the next click adds one
    DTOOL_DELETE = 6,       // Delete peak: the selected band
    DTOOL_REFIND = 7,       // finds peaks and bounds again
    DTOOL_KIND = 8,         // radio group: 0 inflection points, 1 lowest points
    DTOOL_REPORT = 9,       // the report text
    DTOOL_CHART = 10,       // the profile and background chart
    DTOOL_STRIP = 11,       // scroll area: the lane strip
    DTOOL_SAVE = 12,        // menu: 1 the chart data as CSV, 2 the report
    DTOOL_ANGLE_LABEL = 13, // the angle's value
    DTOOL_USE_FILE = 14,    // toggle: bands from the boundaries file
    DTOOL_FILE = 15,        // File...: chooses the boundaries file
    DTOOL_LABELS = 16,      // radio group: strip labels 0 numbers, 1 sizes
    DTOOL_CANCEL = 17,      //
};

// wb_dtool_activate: runs the tool modally on the first selected lane of
// info->lanes. 1 when the user pressed OK (bLowestPts, bBandSize,
// bUseBounds and iLaneWidth then written back), 0 on Cancel, Escape, or
// when the tool cannot open (no selected lane with a profile, no copy of
// it). bUseBounds and bounds_path follow the toggle and File... at once,
// whatever the ending. print_folder is where print files are proposed
// (null: none).
int wb_dtool_activate(DT_INFO* info, const char* print_folder);

// wb_dtool_deactivate: the tool's close hook before the image is replaced;
// the tool's window stays open.
void wb_dtool_deactivate();

// dtool_get_lane: the tool's lane copy while its window is open, else null.
LANE* dtool_get_lane();

// onUseFile: switches the use of the boundaries file on (1: read it, and
// fall back to finding peaks when it cannot be read) or off (0: peaks
// found again). Nothing while the tool is closed.
void onUseFile(int flag);

// CBoxPrintNfy: the print menu of the tool (child 3).
int CBoxPrintNfy(ND_WIDGET option, int message);

// chart_annotate / sarea_annotate: the band marks on the tool's chart and
// on its lane strip (band numbers, sizes, band areas, drag handles).
void chart_annotate(ND_WIDGET chart, const LANE* lane, int precision, int show_loc, int show_num,
                    int show_size);
void sarea_annotate(ND_WIDGET strip, const DT_INFO* info, const LANE* lane, int precision,
                    int show_loc, int show_num, int show_size);
