// zo_msg.h - numbered application messages (questions before replacing or
// deleting an image, import and analysis messages): list "StrL1" of module
// "zo_msg" of the GUI resource file.
#pragma once

// ZO_MSG_ID: the numbers of the texts, named as their users arrive.
enum ZO_MSG_ID : int {
    ZO_MSG_NO_IMAGE = 1,        // an image file gave no working image
    ZO_MSG_LOADING = 2,         // status line while an image is opened; %s the image name
    ZO_MSG_BAND_REPORT = 12,    // title of the band report
    ZO_MSG_SAVE_FAILED = 106,   // the preferences or an image's analyses could not be saved
    ZO_MSG_NO_LOCK = 107,       // the lock file of an image cannot be made
    ZO_MSG_LOCKED = 108,        // an image is locked by another run: go on? (Yes/No)
    ZO_MSG_CAL_DIRECTION = 110, // calibration regions whose digital values run against their values
    ZO_MSG_IMAGE_INFO = 111,    // title of the image information report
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
    ZO_MSG_WRITING_BANDS = 133,      // status line while the band report is written
    ZO_MSG_WRITING_SPOTS = 134,      // status line while the spot report is written
    ZO_MSG_WRITING_BLOTS = 135,      // status line while the blot report is written
    ZO_MSG_WRITING_COLONIES = 136,   // status line while the colony report is written
    ZO_MSG_CALIBRATING = 137,        // status line while regions become the lookup
    ZO_MSG_STD_SET = 155,            // a standards panel's standard set toggle; ": name" follows
    ZO_MSG_STD_SET_UNREADABLE = 156, // a standard set file cannot be opened; %s its name
    ZO_MSG_SAVE_BEFORE_EXIT = 158,   // the image changed: save it before leaving? (Yes/No/Cancel)
    ZO_MSG_DEST_IS_CURRENT = 162,    // a destination is the current image; %s the path
    ZO_MSG_SEL_EMBRYOS = 190,        // selection label: embryos
    ZO_MSG_SEL_PLATES = 191,         // selection label: plates
    ZO_MSG_NOT_SAVED_STAYS = 205,    // %s could not be saved, the program stays open
    ZO_MSG_KEPT_UNREADABLE = 206,    // a save set aside the analysis that failed to read; %s where
};

// zo_msg: text n. The text belongs to the toolkit and is valid until the
// resources are reopened; a missing text gives "". Callers pass it on at
// once, most often as the format of mh_alert with the user's data as its
// arguments.
const char* zo_msg(int n);
