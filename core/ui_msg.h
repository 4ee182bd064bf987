// ui_msg.h - numbered file, dialog and container messages: list "StrL1" of
// module "ui_msg" of the GUI resource file.
#pragma once

// UI_MSG_ID: the numbers of the texts.
enum UI_MSG_ID : int {
    UI_MSG_NO_MEMORY = 1,           // an import ran out of memory
    UI_MSG_DELETE_STANDARDS = 2,    // delete the selected standards? (Yes/No)
    UI_MSG_STDS_NOT_MERGED = 3,     // some assigned standards could not be merged
    UI_MSG_WRITING_IMAGE_INFO = 62, // status line while the image information report is written
    UI_MSG_TIFF_FAILED = 87,        // a TIFF file could not be imported
    UI_MSG_TIFF_IMPORTING = 94,     // status while a TIFF converts; %s the current image's name
    UI_MSG_SAVE_AS_ITSELF = 119,    // Save As was given the name of the loaded image
    UI_MSG_TEMP_NOT_WRITTEN = 130,  // a temporary file beside an image cannot be written
    UI_MSG_NOT_CHANGED = 131,       // an image changed in place not written; %s the image
    UI_MSG_TOO_SMALL = 132,         // %s the image, smaller than a %d by %d block to combine
    UI_MSG_BORDER_EMPTY = 133,      // %s the image: the border chosen is under a pixel wide
    UI_MSG_BORDER_TOO_LARGE = 134,  // %s the image, %d by %d with its border, %d the largest side
    UI_MSG_TURN_UNDONE = 135,       // %s a scan that could not be turned, kept as scanned
    UI_MSG_TURN_HALF = 136,         // %s a scan left turned a quarter of a half turn
    UI_MSG_TOO_MANY_FILES = 137,    // %s Save As's image: %d comment and analysis files, %d most
    UI_MSG_NOT_READ = 138,          // %s a file not read, so %s (its copy) not written
    UI_MSG_CROPPING = 162,          // status while an image is cropped or processed
    UI_MSG_SAVE_CHANGES = 182,      // save the changed analysis first? (Yes/No/Cancel)
    UI_MSG_SAVING = 184,            // status line while an image is saved; %s the image
    UI_MSG_IMAGE_WRITE_FAILED =
        243, // a file (image information, import, crop, copy, move, export, saved text) not written
    UI_MSG_FILES_WRITE_FAILED = 246, // the same for several files, listed before it
    // 251 .. 254: the surface plot's view names; 255 its title (%ld rows,
    // %ld columns, %ld highest value, %s the view's name)
    UI_MSG_VIEW_NAME = 251,
    UI_MSG_PLOT_TITLE = 255,
    UI_MSG_NOTHING_TO_WRITE = 256, // an analysis file was asked for with no items; %s the file
    UI_MSG_CANNOT_CREATE = 258,    // an analysis or comment file cannot be written; %s the file
    UI_MSG_WRITE_FAILED = 259,     // writing an analysis or comment file failed; %s the file
    UI_MSG_NO_ANALYSIS = 262,      // an analysis file holds nothing or has no header; %s the file
    UI_MSG_BAD_ANALYSIS = 263,     // a block of an analysis file cannot be read; %s the file
    UI_MSG_NO_INFO_FILE = 265,     // an image has no image-information file; %s the file
    UI_MSG_REPLACE_WITH_OTHERS =
        268, // replace an image that other programs analysed? %s the image, %s their product lines
    UI_MSG_PROCESS_OTHERS = 269,  // change in place? %s, %s the image, %s others' products
    UI_MSG_REPLACE_FILE = 270,    // a chosen file exists: replace it? %s the file
    UI_MSG_PROCESS_IMAGE = 271,   // change the image in place? %s the image
    UI_MSG_ACQ_PIXEL_DEPTH = 283, // an acquired bitmap's depth cannot be stored; %d its bits
    UI_MSG_ACQ_COMPRESSED = 284,  // an acquired bitmap is compressed
    UI_MSG_ANNOT_DEL_ALL = 309,   // delete every annotation of the image? (Yes/No)
    UI_MSG_DELETE_OTHERS = 312,   // delete? %s, %s the image, %s others' products
    UI_MSG_DELETE_IMAGE = 313,    // delete the image with its files? %s the image
    UI_MSG_NOT_DELETED = 314,     // the image file could not be deleted; %s its path
    UI_MSG_PATH_IS_FILE = 320,    // a folder was asked for and a file chosen; %s the path
    UI_MSG_JPEG_FAILED = 324,     // a JPEG file could not be imported
    UI_MSG_JPEG_IMPORTING = 325,  // status while a JPEG converts; %s the current image's name
    UI_MSG_BMP_FAILED = 326,      // a BMP file could not be imported
    UI_MSG_BMP_IMPORTING = 327,   // status while a BMP converts; %s the current image's name

    // printing
    UI_MSG_PRINT_NO_GHOSTSCRIPT = 330, // a print to a file found no Ghostscript; %s the file
    UI_MSG_PRINT_CONVERT_FAILED = 331, // Ghostscript could not write the print file; %s the file
    UI_MSG_PRINT_FAILED = 332,         // a page could not be printed
    UI_MSG_PRINT_WORK_FAILED = 333,    // the work folder cannot take a print; %s the folder

    // reports
    UI_MSG_EXPORT_WRITTEN = 340, // status line after an export; %s the file written
};

// ui_msg: text n. Valid until the resources are reopened; a missing text
// gives "". Callers pass it on at once, most often as the format of
// mh_alert with the user's data as its arguments.
const char* ui_msg(int n);
