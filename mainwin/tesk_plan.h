// tesk_plan.h - the Tesk batch records: the plan of one analysis mode (the
// information record holds four: 1-D, 2-D, blot, colony, one per Tesk-result
// menu item), the op codes a run is built from and the mode of a run. The
// preferences file keeps the plans, packing the small fields into bit
// fields of the widths given here.
#pragma once

#include <cstdint>

// TESK_OP: an op of a run's op list; the index into the table of op names.
enum TESK_OP {
    TESK_OP_ALREADY = 0, // work on the image that is already open
    TESK_OP_OPEN = 1,
    TESK_OP_CAMERA = 2,
    TESK_OP_TWAIN = 3,
    TESK_OP_CALSCAN = 4, // calibrating scanner
    TESK_OP_TIFF = 5,
    TESK_OP_JPEG = 6,
    TESK_OP_FUJI = 7,
    TESK_OP_UNUSED_1 = 8,
    TESK_OP_COMBINE = 9,
    TESK_OP_PRINT_IMAGE = 10,
    TESK_OP_ROTATE = 11,
    TESK_OP_FLIP = 12,
    TESK_OP_INVERT = 13,
    TESK_OP_COMMENTS = 14,
    TESK_OP_DEFINE = 15,
    TESK_OP_DETECT = 16,
    TESK_OP_EDIT = 17,
    TESK_OP_STANDARDS = 18,
    TESK_OP_FILTER = 19,
    TESK_OP_REPORT = 20,
    TESK_OP_EDIT_FILT = 21,
    TESK_OP_BITMAP = 22,
    TESK_OP_RAZERIR = 23,
    TESK_OP_NSF_FOLDER = 24,
};

// TESK_MODE: the mode of the run in progress.
enum TESK_MODE {
    TESK_MODE_NONE = 0,
    TESK_MODE_1D = 1,
    TESK_MODE_2D = 2,
    TESK_MODE_BLOT = 3,
    TESK_MODE_COLONY = 4,
};

// TESK_PLAN: the plan of one analysis mode. A name in brackets is the name
// under which the preferences record packs the same field.
struct TESK_PLAN {
    int32_t tesk_switch_a;  // one-bit switch kept with the preferences
    uint8_t How_obtain;     // 0..9: how images are obtained (the first op)
    char twain_source[256]; // TWAIN data source of the acquire command [twain_ds]
    int32_t bAutoAcquire;   // camera op acquires without its dialog [bAutomatic]
    uint8_t color_choice;   // 0..3: colour channel of colour JPEG and BMP images [tesk_channel]
    uint8_t Combine;        // 0..7: 0 none, 1..4 combine variant
    int32_t Gridded;        // one-bit switch kept with the preferences
    int32_t bInUse;         // offered in the Tesk-result menu [in_use]
    int32_t tesk_word;      // not used by the Tesk operations
    int32_t Invert;         // invert the image
    uint8_t Rotate;         // 0..3: 0 none, 1 clockwise, else counter-clockwise
    uint8_t Flip;           // 0..3: 0 none, 2 top to bottom, else side to side
    uint8_t Comments;       // 0..3: 0 none; a Comments op; 2 a comment is required
    int32_t bDefineAuto;    // the analysis region is defined automatically
    uint32_t iDefineSize;   // 0..4095 (1 when stored as 0): automatic plate diameter
    int32_t bUseOffset;     // the automatic plate is moved by the offsets file [use_region_offset]
    int32_t bSizeInMM;      // iDefineSize is in millimetres
    int32_t tesk_switch_c;  // one-bit switch kept with the preferences
    uint8_t Detect;         // 0..3: 0 needs no user; 2 also shows the help text
    int32_t filter_width;   // 2-D finding without panel: 5 bits, 0 reads as 4 [FW]
    int32_t min_width;      // 7 bits, 0 reads as 6 [MinW]
    int32_t size;           // 6 bits, 0 reads as 10 [MinS]
    int32_t intens;         // 7 bits, 0 reads as 30 [MinV]
    int32_t EditObjs;       // an Edit op [Edit]
    int32_t tesk_switch_d;  // one-bit switch kept with the preferences
    char stdset_names[2][256]; // texts of older preference records, kept with the
                               // 1-D and blot plans [stdset_name1, stdset_name2]
    uint8_t Filter;            // 0..3: 0 none, 1 filter by the preferences, 2 filter panel
    int32_t report_switch;     // colony report option: the report gets 1 when it is 0
    int32_t bEditFiltered;     // an "Edit Filt" op after the filter
    uint8_t Report_type;       // 0..7: 0 none, 1 command 1111, 2 command 1112,
                               // 3 and 4 export (4 XML, else CSV)
    int32_t MarkPicked;        // one-bit switch kept with the preferences
    int32_t bUsingRoot;        // image names are made from root_name
    uint32_t iNumImages;       // images of the run (7 bits stored, 0 reads as 1)
    uint32_t iCurrImage;       // the current image: 1-based for root-name runs,
                               // 0-based for RazeRir and NSF runs
    uint8_t ucDelay;           // between images: 0 wait for the user, 1 poll, 2 go on,
                               // 3 10 s, 4 30 s, 5 1 min, 6 5 min
    char root_name[21];        // image n is root + two-digit n
    char curr_name[259];       // name (or RazeRir/NSF path) of the current image
    int32_t tesk_clear_word;   // spare, cleared when a 2-D or colony plan is read
    uint8_t ucDataSave;        // 0..7: 2 asks before a run discards or replaces work
    int32_t bOverwrite;        // open locked images, replace without asking
    int32_t bExitWhenDone;     // leave the program after the last image
    char stdset_name2[31];     // the plan's name in its Tesk-result menu item [pref_name]
};
