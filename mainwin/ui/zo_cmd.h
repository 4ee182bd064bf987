// zo_cmd.h - the command dispatcher: every command of the program, from
// the menu bar, the toolbar, the image area's keys, the Tesk engine and
// start-up, goes through mainNfySelMenuBar, keyed by its menu command id.
// The dispatcher checks whether the command may run now (the pre-check of
// its group) and runs its handler. A refused command does nothing and
// shows nothing.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <string>

// ZO_CMD_ID: the menu command ids (unsigned 16-bit, passed as int).
enum ZO_CMD_ID : int {
    ZO_CMD_TESK_1D = 10,
    ZO_CMD_TESK_2D = 11,
    ZO_CMD_TESK_BLOT = 12,
    ZO_CMD_TESK_COLONY = 13,
    ZO_CMD_EDIT = 14,
    ZO_CMD_OPEN = 101,
    ZO_CMD_CLOSE = 103,
    ZO_CMD_SAVE = 104,
    ZO_CMD_SAVE_AS = 105,
    ZO_CMD_PRINT_IMAGE = 107,
    ZO_CMD_EXPORT_IMAGE = 108,
    ZO_CMD_DELETE_IMAGE = 109,
    ZO_CMD_EXIT = 110,
    ZO_CMD_SELECT_ALL = 112,
    ZO_CMD_DESELECT_ALL = 113,
    ZO_CMD_PREFERENCES = 114,
    ZO_CMD_PAGE_SETUP = 115,
    ZO_CMD_PRINT_VIEW = 119,
    ZO_CMD_PRINT_PHOTO = 120,
    ZO_CMD_CROP = 123,
    ZO_CMD_INVERT = 124,
    ZO_CMD_CALIBRATE = 125,
    ZO_CMD_EQUALIZE = 126,
    ZO_CMD_MEDIAN = 127,
    ZO_CMD_RESOLUTION = 128,
    ZO_CMD_COMMENTS = 129,
    ZO_CMD_ILLUSTRATOR = 130,
    ZO_CMD_DEFINE = 133,
    ZO_CMD_ADD = 136,
    ZO_CMD_DELETE = 137,
    ZO_CMD_MODIFY_STDS = 138,
    ZO_CMD_ADD_BORDER = 140,
    ZO_CMD_VIEW_OPTIONS = 141,
    ZO_CMD_ANNOTATION = 142,
    ZO_CMD_EXPORT_SELECTED = 150,
    ZO_CMD_EXPORT_ALL = 151,
    ZO_CMD_LANE_PROFILE = 153,
    ZO_CMD_SLICE = 154,
    ZO_CMD_SURFACE_PLOT = 155,
    ZO_CMD_HISTOGRAM = 156,
    ZO_CMD_IMAGE_INFO = 157,
    ZO_CMD_HELP = 161,
    ZO_CMD_ABOUT = 162,
    ZO_CMD_DISPLAY_ENH = 163,
    ZO_CMD_IMPORT_TIFF = 1001,
    ZO_CMD_IMPORT_RETIRED = 1002,
    ZO_CMD_IMPORT_JPEG = 1003,
    ZO_CMD_IMPORT_BMP = 1004,
    ZO_CMD_TWAIN_SOURCE = 1011,
    ZO_CMD_ACQUIRE_TWAIN = 1012,
    ZO_CMD_ACQUIRE_SCANNER = 1013,
    ZO_CMD_ACQUIRE_CAMERA = 1014,
    ZO_CMD_ROTATE_CW = 1031,
    ZO_CMD_ROTATE_CCW = 1032,
    ZO_CMD_FLIP_TOP = 1041,
    ZO_CMD_FLIP_SIDE = 1042,
    ZO_CMD_MODE_1D = 1051,
    ZO_CMD_MODE_2D = 1052,
    ZO_CMD_MODE_BLOT = 1053,
    ZO_CMD_MODE_COLONY = 1054,
    ZO_CMD_SEL_OBJECTS = 1061,
    ZO_CMD_SEL_STANDARDS = 1062,
    ZO_CMD_SEL_LANES = 1063,
    ZO_CMD_FIND = 1071,
    ZO_CMD_NAME = 1072,
    ZO_CMD_QUANTIFY = 1073,
    ZO_CMD_MARK_AXES = 1074,
    ZO_CMD_MARK_BOUNDS = 1075,
    ZO_CMD_COPY_BOUNDS = 1076,
    ZO_CMD_LOAD_CELL_NAMES = 1077,
    ZO_CMD_BACKGROUND = 1081,
    ZO_CMD_LANE_BOUNDS = 1082,
    ZO_CMD_DENSITOMETRY = 1083,
    ZO_CMD_NORM_SELECTION = 1091,
    ZO_CMD_NORM_ROW = 1092,
    ZO_CMD_NORM_COLUMN = 1093,
    ZO_CMD_NORM_CLEAR = 1094,
    ZO_CMD_ZOOM_IN = 1101,
    ZO_CMD_ZOOM_OUT = 1102,
    ZO_CMD_ZOOM_1_1 = 1103,
    ZO_CMD_TEXT_REPORT = 1111,
    ZO_CMD_TABLE_REPORT = 1112,
    ZO_CMD_TEXT_REPORT_SEL = 1114,
    ZO_CMD_TABLE_REPORT_SEL = 1115,
    ZO_CMD_CSV_PREFS = 1120,
    ZO_CMD_THRESHOLD = 1127,
    ZO_CMD_COMBINE_2_AVG = 1129,
    ZO_CMD_COMBINE_4_AVG = 1130,
    ZO_CMD_COMBINE_2_SUM = 1131,
    ZO_CMD_COMBINE_4_SUM = 1132,
    ZO_CMD_FILTER = 1370,
    ZO_CMD_HISTOLOGY = 1530,
    ZO_CMD_EDIT_FILTERED = 2014,
    ZO_CMD_DEST_WELLS = 2171,
    ZO_CMD_NAME_DEST_WELL = 2172,
    ZO_CMD_CREATE_LAYOUT_DB = 2181,
    ZO_CMD_ADD_ALIASES = 2182,
    ZO_CMD_POSITIVE_CUTOFFS = 2184,
    ZO_CMD_USER_GUIDE = 7161,
    ZO_CMD_TUTORIAL = 7162,
    ZO_CMD_ZOOM_TO_FIRST = 10001, // 10001..10018: zoom 10, 9, ..., 2, -2, ..., -10
    ZO_CMD_ZOOM_TO_LAST = 10018,
};

// ZO_CMD_CHECK: the pre-check groups.
enum ZO_CMD_CHECK {
    ZO_CHECK_IDLE = 0,       // the interface is idle (zo_in_ok_mode)
    ZO_CHECK_IDLE_IMAGE = 1, // idle and an image is open: every id not named elsewhere
    ZO_CHECK_IMAGE = 2,      // an image is open, whatever the state
    ZO_CHECK_REPORT = 3,     // in a colony (or ELISA blot) Tesk run an open image is
                             // enough, else idle and an image
    ZO_CHECK_NONE = 4,       // no check
};

// zo_cmd_check: the pre-check group of id.
int zo_cmd_check(int id);
// zo_cmd_allowed: 1 when the pre-check of id's group passes now.
int zo_cmd_allowed(int id);

// mainNfySelMenuBar: runs command id. widget is the window that receives
// panels and dialogs as their parent; id 0 takes the item last chosen in
// that window's menu bar (its low 16 bits). Nothing happens when the
// pre-check refuses.
void mainNfySelMenuBar(ND_WIDGET widget, int id);

// ZO_CMD_HANDLER: a command's handler: (parent window, id, bOverwrite),
// where bOverwrite is 1 while a Tesk run goes on whose plan does not ask
// before discarding or replacing work (ucDataSave other than 2).
using ZO_CMD_HANDLER = void (*)(ND_WIDGET widget, int id, int bOverwrite);

// The handlers of the command groups:
// file commands: 101, 103-105, 107-109, 115, 119, 120, 1001, 1003, 1004
void zo_cmd_file(ND_WIDGET widget, int id, int bOverwrite);
// acquisitions: 1011-1014
void zo_cmd_acquire(ND_WIDGET widget, int id, int bOverwrite);
// image processing, the calibration panel and resolution: 123-128, 140,
// 1031, 1032, 1041, 1042, 1127, 1129-1132
void zo_cmd_imgproc(ND_WIDGET widget, int id, int bOverwrite);
// zo_imgproc_in_place: the pixel operation of command id (124, 127, 1031,
// 1032, 1041, 1042, 1127, 1129-1132) on the open image's file, without a
// question: the image is unloaded, the operation run on the file (which
// replaces the image only when the whole result was written), the analysis
// files deleted once the pixels changed, and the image opened again, in
// window or, with a null window, as the unattended run opens it
// (zo_load_imageNG). The reopened image keeps the pixel size the user
// had, turned or combined as the pixels were. With a window the status
// line shows text 162 meanwhile and a failure is told, naming the image's
// file and saying it was not changed; without one nothing is said: the
// caller reports. 0 when the operation was done;
// any other value when it failed (the file and its analysis as they were).
// *reopened (when given) is 1 when the image is open again.
int zo_imgproc_in_place(ND_WIDGET window, int id, int* reopened);
// zo_imgproc_refused_by: the mark of another change of the image that the
// last zo_imgproc_in_place found left beside it when its operation failed
// (another Tarvex changing the image, or a change cut short that could not
// be settled), as it was before the image was opened again; "" when none.
std::string zo_imgproc_refused_by();
// Tesk results: 10-13. A command whose id is not of the analysis mode (in
// any but a colony installation) does nothing. Otherwise the op list of
// the id's plan is built; when the plan asks (ucDataSave 2) and results
// would be lost (in 1-D also when bands were found), the user is asked and
// No cancels the run; strip and NSF runs first read their job (a cancel
// or a failure ends the command); the open image's analysis is cleared,
// the help panel opens (not for strips) and the first op runs.
void zo_cmd_tesk_result(ND_WIDGET widget, int id, int bOverwrite);
// s_bCompositeOK: 1 when the strip run that started last set up its
// composite grid, so each strip report adds its strip to it.
extern int s_bCompositeOK;
// zo_colony_msg: text id as zo_msg gives it, but the questions about the
// colonies of plates (found again, plates drawn anew or deleted) speak of
// embryos in zebrafish mode.
const char* zo_colony_msg(int id);
// objects of the analysis mode: 14, 112, 113, 133, 136-138, 1071-1076, 2014
void zo_cmd_objects(ND_WIDGET widget, int id, int bOverwrite);
// modes, selections and mode-specific analyses: 129, 153, 1051-1054,
// 1061-1063, 1077, 1081-1083, 1091-1094, 1370, 1530, 2171, 2172, 2181, 2182, 2184
void zo_cmd_mode(ND_WIDGET widget, int id, int bOverwrite);
// reports: 150, 151, 157, 1111, 1112, 1114, 1115, 1120
void zo_cmd_report(ND_WIDGET widget, int id, int bOverwrite);
// view, tools, zoom and help: 114, 130, 141, 142, 154-156, 161-163,
// 1101-1103, 7161, 7162, 10001-10018
void zo_cmd_view(ND_WIDGET widget, int id, int bOverwrite);
// zo_cmd_exit: the Exit command (110): "Exiting can take up to 15
// seconds..." in the status line, then the close request of the window.
void zo_cmd_exit(ND_WIDGET widget, int id, int bOverwrite);

// zo_cmd_set_hook: a test seam: every command that passes its pre-check
// goes to hook (with its id and bOverwrite) instead of its handler; null
// puts the handlers back. Returns the previous hook.
ZO_CMD_HANDLER zo_cmd_set_hook(ZO_CMD_HANDLER hook);
