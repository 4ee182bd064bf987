// zo_msg.h - numbered application messages (questions before replacing or
// deleting an image, import and analysis messages): list "StrL1" of module
// "zo_msg" of the GUI resource file.
#pragma once

// ZO_MSG_ID: the numbers of the texts, named as their users arrive.
enum ZO_MSG_ID : int {
    ZO_MSG_NO_IMAGE = 1,        // an image file gave no working image
    ZO_MSG_LOADING = 2,         // status line while an image is opened; %s the image name
    ZO_MSG_BAND_NAME = 9,       // title of the name panel for a band
    ZO_MSG_FINDING_BANDS = 14,  // status line while bands are found
    ZO_MSG_NO_BANDS = 15,       // band finding found no band
    ZO_MSG_REDEFINE_LANES = 16, // bands exist: define new lanes and lose them? (Yes/No)
    ZO_MSG_DELETE_LANES = 63,   // delete the selected lanes with their bands? (Yes/No)
    ZO_MSG_QUANTIFYING = 76,    // status line while bands are quantified
    ZO_MSG_NO_LANE_DRAWN = 91,  // Done before any single lane was drawn
    ZO_MSG_FINDING_QUANT = 93,  // status line while bands are found and quantified
    ZO_MSG_LANE_POINTS = 94,    // a single lane of fewer than two points
    ZO_MSG_FINDING_LANES = 95,  // status line while lanes are made
    ZO_MSG_SAVE_FAILED = 106,   // the preferences or an image's analyses could not be saved
    ZO_MSG_NO_LOCK = 107,       // the lock file of an image cannot be made
    ZO_MSG_LOCKED = 108,        // an image is locked by another run: go on? (Yes/No)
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
    ZO_MSG_SAVE_BEFORE_EXIT = 158, // the image changed: save it before leaving? (Yes/No/Cancel)
    ZO_MSG_DEST_IS_CURRENT = 162,  // a destination is the current image; %s the path
    ZO_MSG_SEL_EMBRYOS = 190,      // selection label: embryos
    ZO_MSG_SEL_PLATES = 191,       // selection label: plates
    ZO_MSG_NOT_SAVED_STAYS = 205,  // %s could not be saved, the program stays open
    ZO_MSG_KEPT_UNREADABLE = 206,  // a save set aside the analysis that failed to read; %s where
    ZO_MSG_LANES_NOT_FOUND = 207,  // a block's lanes could not be made; %s the image
};

// zo_msg: text n. The text belongs to the toolkit and is valid until the
// resources are reopened; a missing text gives "". Callers pass it on at
// once, most often as the format of mh_alert with the user's data as its
// arguments.
const char* zo_msg(int n);
