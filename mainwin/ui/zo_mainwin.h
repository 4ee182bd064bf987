// zo_mainwin.h - the main window: its children, the callbacks that turn
// toolkit messages into commands, mode and selection changes and mouse
// events in image coordinates, the close request and the exit query, and
// the accessors of its shared widgets.
//
// The window is "zo_main_win" of module "zo_main" in the resource file.
// Its children by index: 0 analysis-mode buttons (1-D, 2-D, Blot, Colony),
// 1 selection buttons (objects, standards, lanes), 2 image area, 3 status
// line, 4 position readout, 5 toolbar (21 buttons), 6 mode label,
// 7 selection label, 8 no role (hidden), 9 text area (colony or embryo
// count), 10 colony selection buttons (colonies, plates), 11 DAS panel
// (previous, next, stop, manual, report, report with image).
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

enum ZO_MAIN_CHILD {
    ZO_MAIN_MODES = 0,
    ZO_MAIN_SELECTION = 1,
    ZO_MAIN_IMAGE_AREA = 2,
    ZO_MAIN_STATUS = 3,
    ZO_MAIN_READOUT = 4,
    ZO_MAIN_TOOLBAR = 5,
    ZO_MAIN_MODE_LABEL = 6,
    ZO_MAIN_SEL_LABEL = 7,
    ZO_MAIN_UNUSED = 8,
    ZO_MAIN_TEXT_AREA = 9,
    ZO_MAIN_COLONY_SEL = 10,
    ZO_MAIN_DAS_PANEL = 11,
};
enum { ZO_TOOLBAR_BUTTONS = 21 };

// S_daspanel_ptr: the DAS panel (child 11) when its callbacks were attached
// (ELISA or NSF installations), else null.
extern ND_WIDGET S_daspanel_ptr;
// s_bRepaintAll: 1 only while a repaint of the image area (its own paint
// handling, or the display layer's bitmap painting) calls zo_redraw_img,
// which then draws every overlay of the mode instead of state feedback.
extern int32_t s_bRepaintAll;
// s_bZoomAnchor and s_ptZoomAnchor: set by zo_apply_zoom (the anchor point
// in zoomed content coordinates), consumed and cleared by the next paint.
extern int32_t s_bZoomAnchor;
extern ND_POINT s_ptZoomAnchor;

// zo_main_activate: builds, places and shows the main window for the
// installation's single mode (g_SingleMode): the children each mode offers,
// the callbacks, the splash window, 5 % from the left and top, 70 % of the
// screen wide (90 % in ELISA mode) and 80 % high. Reports a device
// configuration error found at start-up once. Returns the window, or null
// when the resource file lacks it.
ND_WIDGET zo_main_activate(int single_mode);

// mainNfyWindow: the main window's callback. 0 installs the exit query; 171
// (close request) writes the preferences, closes the layout database in
// ELISA mode, asks to save a changed image (Cancel, or a failed save, keeps
// the window open) and unloads it, then deletes the locks this run could
// not delete before (zo_release_left_locks); 194 sends the chosen menu
// command.
int mainNfyWindow(ND_WIDGET window, int message);
// zo_exit_hook: the exit query: asks to save a changed image before the
// application ends by other means, and as it ends deletes the locks this
// run could not delete before. 0 refuses the end (Cancel, or the save
// failed), 1 allows it.
int zo_exit_hook();
// mainNfyImageArea: the image area's own callback, behind the display
// layer's: maps the pointer into image coordinates and routes presses,
// moves, keys and paints by tool mode, interaction state and analysis mode.
int mainNfyImageArea(ND_WIDGET area, int message);
// The button callbacks: 102 (pointer over the button) shows its help text
// in the status line, 103 clears it, 150 acts.
int mainNfyModeButton(ND_WIDGET button, int message);
int mainNfySelButton(ND_WIDGET button, int message);
int mainNfyToolButton(ND_WIDGET button, int message);

// zo_image_point: the image point of a content point (x, y) of the image
// area at zoom (above 0 enlarges, -n shows 1/n; 0 and -1 count as 1) and
// resolution factor: each step truncated, as the mouse handlers see it.
ND_POINT zo_image_point(int32_t x, int32_t y, int32_t zoom, double res_factor);

// Accessors of the shared widgets (null before zo_main_activate).
ND_WIDGET zo_get_main_window();
ND_WIDGET zo_get_image_area();  // child 2: images and overlays are drawn here
ND_WIDGET zo_get_status_line(); // child 3: the target of status messages
ND_WIDGET zo_get_readout();     // child 4: zoom, position and pixel value
ND_WIDGET zo_get_text_area();   // child 9: the colony or embryo count

// ZO_ROUTE_HOOK: a test seam. When set, mainNfyImageArea reports each call
// it would make to a mouse or key handler (the handler's name, the image
// point, the shift flag) to the hook instead of making it.
using ZO_ROUTE_HOOK = void (*)(const char* handler, int32_t x, int32_t y, int shift);
// zo_main_set_route_hook: sets the hook (null: call the handlers); returns
// the previous one.
ZO_ROUTE_HOOK zo_main_set_route_hook(ZO_ROUTE_HOOK hook);
