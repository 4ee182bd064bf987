// zo_msg.h - numbered application messages (questions before replacing or
// deleting an image, import and analysis messages): list "StrL1" of module
// "zo_msg" of the GUI resource file.
#pragma once

// ZO_MSG_ID: the numbers of the texts, named as their users arrive.
enum ZO_MSG_ID : int {
    ZO_MSG_TIFF_NOT_EXPORTED = 0,      // an export's TIFF file could not be written
    ZO_MSG_NO_IMAGE = 1,               // an image file gave no working image
    ZO_MSG_LOADING = 2,                // status line while an image is opened; %s the image name
    ZO_MSG_BAND_NAME = 9,              // title of the name panel for a band
    ZO_MSG_BAND_REPORT = 12,           // title of the band report
    ZO_MSG_FINDING_BANDS = 14,         // status line while bands are found
    ZO_MSG_NO_BANDS = 15,              // band finding found no band
    ZO_MSG_REDEFINE_LANES = 16,        // bands exist: define new lanes and lose them? (Yes/No)
    ZO_MSG_MAY_LOSE_BANDS = 19,        // selected lanes hold quantified bands: go on? (Yes/No)
    ZO_MSG_SPOT_NAME = 20,             // title of the name panel for a 2-D spot
    ZO_MSG_FINDING_BACKGROUND = 21,    // status line while the image's cell background is made
    ZO_MSG_FINDING_SPOTS = 22,         // status line while 2-D spots are found
    ZO_MSG_REGION_TOO_SMALL = 23,      // a plate or region drawn too small (no conversion)
    ZO_MSG_NO_SPOTS = 24,              // the 2-D finder found no spot in the region
    ZO_MSG_SPOTS_FOUND = 25,           // status line while the spots found are made ready
    ZO_MSG_QUANTIFYING_SPOTS = 27,     // status line while 2-D spots are quantified
    ZO_MSG_SPOTS_QUANTIFIED = 28,      // status line when the 2-D spots are quantified
    ZO_MSG_SPOT_THERE = 31,            // a 2-D spot already lies at the point of a new one
    ZO_MSG_SPOT_REPORT = 33,           // title of the 2-D spot report
    ZO_MSG_COMPUTING_SPOT_VALUES = 36, // status line while every spot's values are computed
    ZO_MSG_FEW_SPOT_STANDARDS = 37,    // fewer than 3 standards in both 2-D standards lists
    ZO_MSG_BUILDING_NETWORKS = 38,     // status line while the standards' networks are built
    ZO_MSG_REDEFINE_SPOTS = 39,        // spots exist: define a new region and lose them? (Yes/No)
    ZO_MSG_REFIND_SPOTS = 41,          // quantified spots would be replaced by a new find (Yes/No)
    ZO_MSG_MW_ASSIGNED = 42,           // the spot already is a molecular-weight standard
    ZO_MSG_PI_ASSIGNED = 43,           // the spot already is an isoelectric-point standard
    ZO_MSG_SAME_STANDARD = 44,         // that standard exists already; %g pI, then %g MW
    ZO_MSG_FINDING_COLONIES = 46,      // status line while the colonies of a plate are found
    ZO_MSG_NO_COLONIES = 47,           // a plate's find found no colony
    ZO_MSG_COLONY_NAME = 45,           // title of the name panel for a colony
    ZO_MSG_COLONIES_FOUND = 48,        // status line after a plate's find; %d the colonies
    ZO_MSG_COLONY_THERE = 49,          // a colony added by hand where one lies already
    ZO_MSG_COLONY_REPORT = 51,         // title of the colony report
    ZO_MSG_REDEFINE_PLATES = 53,       // plates with colonies exist: delete them? (Yes/No)
    ZO_MSG_DELETE_LANES = 63,          // delete the selected lanes with their bands? (Yes/No)
    ZO_MSG_REDEFINE_GRID = 64,         // a blot grid exists: define a new one and lose it? (Yes/No)
    ZO_MSG_SAVING_AS = 68,             // status line while Save As copies; %s the image name
    ZO_MSG_NOT_IN_LANE = 72,           // a band is added (or edited) by a press outside every lane
    ZO_MSG_LANE_HAS_NO_BAND = 73,      // no band of the lane can take a standard value
    ZO_MSG_QUANTIFYING_BAND = 74,      // status line while one band is quantified
    ZO_MSG_QUANTIFYING_SPOT = 75,      // status line while one 2-D spot is quantified
    ZO_MSG_QUANTIFYING = 76,           // status line while bands are quantified
    ZO_MSG_COPYING_BOUNDS = 77,        // status line while a spot's bounds are copied
    ZO_MSG_AXES_NOT_AROUND = 78,       // the four axis points do not lie around the band
    ZO_MSG_SPOT_AXES_AROUND = 79,      // the four axis points do not lie around the spot
    ZO_MSG_AXIS1_VERTICAL = 80,        // the first axis (band or spot) is vertical
    ZO_MSG_AXIS2_LEVEL = 81,           // the second axis is horizontal
    ZO_MSG_AXES_APART = 82,            // the axes do not cross within both of them
    ZO_MSG_FEW_BOUND_POINTS = 83,      // fewer than 3 bound points (band or spot)
    ZO_MSG_BOUNDS_NOT_AROUND = 84,     // the bound points do not lie around the band
    ZO_MSG_SPOT_NOT_AROUND = 85,       // the bound points do not lie around the spot
    ZO_MSG_TEMPLATE_UNQUANTIFIED = 86, // the band whose bounds would be copied is not quantified
    ZO_MSG_SPOT_UNQUANTIFIED = 87,     // the template spot is not quantified
    ZO_MSG_TOO_MANY_POINTS = 88,       // 100 bound points or 499 copy positions reached
    ZO_MSG_COPY_NOT_IN_LANE = 89,      // a copy position outside every lane
    ZO_MSG_NO_LANE_DRAWN = 91,         // Done before any single lane was drawn
    ZO_MSG_FINDING_QUANT = 93,         // status line while bands are found and quantified
    ZO_MSG_LANE_POINTS = 94,           // a single lane of fewer than two points
    ZO_MSG_FINDING_LANES = 95,         // status line while lanes are made
    ZO_MSG_SAVE_FAILED = 106,          // the preferences or an image's analyses could not be saved
    ZO_MSG_NO_LOCK = 107,              // the lock file of an image cannot be made
    ZO_MSG_LOCKED = 108,               // an image is locked by another run: go on? (Yes/No)
    ZO_MSG_CAL_DIRECTION = 110, // calibration regions whose digital values run against their values
    ZO_MSG_IMAGE_INFO = 111,    // title of the image information report
    ZO_MSG_EQ_MISMATCH = 112,   // the equalizing image differs in size or depth
    ZO_MSG_EQUALIZING = 113,    // status line while equalizing; %s the equalizing image
    ZO_MSG_EQUALIZE_ASK = 114,  // equalize, losing the analysis? (Yes/No)
    ZO_MSG_MODE_BANDS = 115,    // mode label: 1-D
    ZO_MSG_MODE_SPOTS = 116,    // mode label: 2-D
    ZO_MSG_MODE_BLOTS = 117,    // mode label: blot
    ZO_MSG_MODE_COLONIES = 118, // mode label: colony
    ZO_MSG_SEL_BANDS = 119,     // selection label: bands
    ZO_MSG_SEL_SPOTS = 120,     // selection label: spots
    ZO_MSG_SEL_CELLS = 121,     // selection label: blot cells
    ZO_MSG_SEL_COLONIES = 122,  // selection label: colonies
    ZO_MSG_SEL_STANDARDS = 123, // selection label: standards
    ZO_MSG_SEL_LANES = 124,     // selection label: lanes
    ZO_MSG_CANNOT_READ = 125,   // an image file cannot be read; %s the path
    // 126..132: Calibrate affects found bands (1), spots (2), a blot grid (4),
    // by the sum; 148..154: Resolution, the same with found plates (4)
    ZO_MSG_WRITING_BANDS = 133,    // status line while the band report is written
    ZO_MSG_WRITING_SPOTS = 134,    // status line while the spot report is written
    ZO_MSG_WRITING_BLOTS = 135,    // status line while the blot report is written
    ZO_MSG_WRITING_COLONIES = 136, // status line while the colony report is written
    ZO_MSG_CALIBRATING = 137,      // status line while regions become the lookup
    ZO_MSG_READING_IMAGE = 144,    // status line while the image's pixels are made ready
    ZO_MSG_STD_SET = 155, // a standards panel's standard set toggle, and the layout panel's file
                          // toggle while off; ": name" follows a standard set's
    ZO_MSG_STD_SET_UNREADABLE = 156, // a standard set file cannot be opened; %s its name
    ZO_MSG_HAS_STANDARD = 157,       // the band already carries a standard value
    ZO_MSG_SAVE_BEFORE_EXIT = 158,   // the image changed: save it before leaving? (Yes/No/Cancel)
    ZO_MSG_EXPORTING = 159,          // status line while an image is exported; %s its name
    ZO_MSG_DEST_IS_CURRENT = 162,    // a destination is the current image; %s the path
    ZO_MSG_JPEG_NOT_EXPORTED = 177,  // an export's JPEG file could not be written
    ZO_MSG_NOT_EXPORTED = 178,       // an image could not be exported (unreadable, no format)
    ZO_MSG_PLATE_TOO_BIG = 180,      // the automatic plate is not smaller than the image
    ZO_MSG_FINDING_EMBRYOS = 182,    // status line while the embryos of a plate are found
    ZO_MSG_NO_EMBRYOS = 183,         // a plate's find found no embryo
    ZO_MSG_EMBRYOS_FOUND = 184,      // status line after a plate's find; %d the embryos
    ZO_MSG_SEL_EMBRYOS = 190,        // selection label: embryos
    ZO_MSG_SEL_PLATES = 191,         // selection label: plates
    ZO_MSG_REFIND_BLOTS = 192,       // a blot grid exists; cells are not found again (Yes/No)
    ZO_MSG_REFIND_COLONIES = 193,    // colonies of the selected plates would be replaced (Yes/No)
    ZO_MSG_BLOCK_TOO_BIG = 195,      // a block of more plates than %d
    ZO_MSG_BLOCK_SIDE = 196,         // a block's %s count ("Row", "Column") below 1
    ZO_MSG_BLOCK_TOO_SMALL = 197,    // a block of fewer plates than %d
    ZO_MSG_DELETE_PLATES = 198,      // delete the selected plates with their colonies? (Yes/No)
    ZO_MSG_PLATE_NAME = 200,         // title of the name panel for a plate
    ZO_MSG_LAYOUT_UNREADABLE = 202,  // a plate layout file cannot be opened; %s its name
    ZO_MSG_LAYOUT_FILE = 203,        // the layout panel's file toggle when on; ": name" follows
    ZO_MSG_NOT_SAVED_STAYS = 205,    // %s could not be saved, the program stays open
    ZO_MSG_KEPT_UNREADABLE = 206,    // a save set aside the analysis that failed to read; %s where
    ZO_MSG_LANES_NOT_FOUND = 207,    // a block's lanes could not be made; %s the image
    ZO_MSG_REFIND_NO_LANE = 208,     // the re-find panel's Apply or OK with no lane selected
    ZO_MSG_REPLACE_OPEN_IMAGE = 209, // an import over the image open here: go on? %s the image
    ZO_MSG_NAME_TOO_LONG = 230,      // a file name longer than a path may be; %s it, %d the limit
    ZO_MSG_IMAGE_HELD = 231,         // %s is open in another run: it cannot be replaced now
    ZO_MSG_INFO_NOT_SAVED = 232,     // the unread image-information file %s was left as it was
    ZO_MSG_INFO_KEPT = 233,          // a save set aside the unread image-information file; %s where
    ZO_MSG_BANDS_NOT_MEASURED = 234, // bands a command quantified failed; %d how many
    ZO_MSG_BANDS_TOO_WIDE = 235,     // the same, %d of them in lanes too wide for a window
    ZO_MSG_SAVE_NOT_WRITTEN = 236,   // a save not done; %s the files not written, one a line
    ZO_MSG_NORM_BAND_FAILED = 237,   // the band to normalise to failed its last quantification
    ZO_MSG_LOCK_LEFT = 238,          // a lock this run made could not be deleted; %s the lock file
    ZO_MSG_RESOLUTION_GRID = 239,    // Resolution on a blot grid alone: go on? (Yes/No)
};

// zo_msg: text n. The text belongs to the toolkit and is valid until the
// resources are reopened; a missing text gives "". Callers pass it on at
// once, most often as the format of mh_alert with the user's data as its
// arguments.
const char* zo_msg(int n);
