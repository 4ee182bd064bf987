// ui_illed.h - the annotation editor: the palette with which the user
// draws and edits annotation objects, and its current object.
//
// The palette ("ui_illus_win" of module "ui_illus") holds the nine tool
// buttons, the style menus, the grid spacing, the edit menu, the colour
// menu and Close; "ui_text_win" is the modal text dialog. The editor works
// on the annotation module's state (ui_illus.h): ui_illus_image, the view,
// the tool state ui_illus_curr_state and the rubber-band points. The tools
// panel opens it, routes the image area's presses to ui_illus_mouse and
// its pointer moves to ui_illus_track_point. The decisions that need no
// window (picking, move limits, which drawings are kept, the enabled
// controls, duplication) are functions of their own below. GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct IH_IMAGE;
struct CM_OBJ;

// ui_illus_activate: opens or raises the palette for image, shown in the
// image-area widget view, and paints its annotations.
void ui_illus_activate(ND_WIDGET owner, ND_WIDGET view, IH_IMAGE* image);
// ui_illus_deactivate: closes the palette.
void ui_illus_deactivate();
// ui_illus_delete_current: deletes the current annotation object.
void ui_illus_delete_current();
// ui_illus_mouse: a primary-button press at point (image pixels) on the
// image-area widget view showing image; returns when the press, its drag
// and its release are handled. Drag steps and the release are shown
// through ui_tools_pixel_readout in status. Ignored unless image is the
// palette's image.
void ui_illus_mouse(ND_PIXMAP icon, IH_IMAGE* image, ND_WIDGET view, ND_WIDGET status,
                    ND_POINT* point);
// ui_illus_track_point: a pointer move to point (image pixels) over image;
// while a polygon is being drawn, its rubber line follows the pointer.
void ui_illus_track_point(IH_IMAGE* image, ND_POINT* point);

// Tool codes of the palette: the object type made plus one, 0 selection.
enum : int32_t {
    ILLUS_TOOL_SELECT = 0,
    ILLUS_TOOL_TEXT = 1,
    ILLUS_TOOL_BOX = 2,
    ILLUS_TOOL_CIRCLE = 3,
    ILLUS_TOOL_POLY_OPEN = 4,
    ILLUS_TOOL_POLY_CLOSED = 5,
    ILLUS_TOOL_LINE = 6,
    ILLUS_TOOL_ARC = 7, // no button selects it
    ILLUS_TOOL_FREE = 8,
    ILLUS_TOOL_GRID = 9,
    ILLUS_TOOL_NONE = 10,
};

// ui_illus_select_tool: ends what is pending (a selection, a move, the
// text dialog, a drawing, whose object is deleted), then arms tool code:
// marks its button (button is the one pressed, or null), sets its armed
// state, enables its controls and gives the view its pointer.
void ui_illus_select_tool(int32_t code, ND_WIDGET button);
// ui_illus_enable_controls: enables the palette's children 1 to 7 that
// tool code uses (ui_illus_controls_of_tool) and disables the others.
void ui_illus_enable_controls(int32_t code);
// ui_illus_controls_of_tool: which of the palette's children 1 to 7 tool
// code uses, as bits (1 << child): text 1-3, line and arc 4-5, grid 4, 6
// and 7, every other drawing tool 4; none for selection or an unknown
// code. ui_illus_controls_of_type: the same for an object of type, as its
// properties show it.
uint32_t ui_illus_controls_of_tool(int32_t code);
uint32_t ui_illus_controls_of_type(int32_t type);
// ui_illus_show_props: shows the current object's colour and style in the
// palette and enables the controls of its type; with none current,
// children 1 to 7 are disabled.
void ui_illus_show_props();

// ui_illus_obj_create: a new object of type at (x, y) (x1, y1 of its
// rectangle) in the palette's colour and styles (ui_illus_get_*), appended
// to ui_illus_image's list and made current; shape coordinates are left to
// the caller. Null without an image (nothing is allocated) or when memory
// runs out (nothing is linked).
CM_OBJ* ui_illus_obj_create(int32_t type, int32_t x, int32_t y);
// ui_illus_obj_duplicate: a copy of object 10 pixels right and 10 down,
// with its colour and styles, appended, current and with its rectangle;
// the source's selection outline is removed. Null without the object, the
// image or the view, or when memory runs out (nothing is left linked).
CM_OBJ* ui_illus_obj_duplicate(CM_OBJ* object);
// ui_illus_copy_shape: gives copy (of the same type, made empty) the
// colour, styles and shape of source moved by (dx, dy): a whole new text
// or point array. 0, or -1 when memory runs out (copy keeps what it had).
int ui_illus_copy_shape(CM_OBJ* copy, const CM_OBJ* source, int32_t dx, int32_t dy);
// ui_illus_pick_nearest: the object of ui_illus_image whose rectangle
// centre lies nearest to point (the first on ties, however far), made
// current; with a view, the pointer is moved onto that centre. Null for
// an empty list.
CM_OBJ* ui_illus_pick_nearest(const ND_POINT* point);
// ui_illus_clamp_move: keeps p, where the centre of object's rectangle is
// dragged to, so that the rectangle stays inside image (file size); on an
// axis where the object is as wide or high as the image or more, p takes
// centre's coordinate: the object does not move that way.
void ui_illus_clamp_move(const IH_IMAGE* image, const CM_OBJ* object, ND_POINT centre, ND_POINT* p);
// ui_illus_drawing_kept: 1 when a finished drawing is large enough to keep:
// boxes and arcs with points 5 or more apart on no common x or y, circles
// of radius 5 or more, lines and grids 5 or more long, free-hand curves of
// 10 points or more, polygons of 3 points or more; 0 otherwise.
int ui_illus_drawing_kept(const CM_OBJ* object);

// ui_illus_text_dialog: the modal text dialog over owner, titled "Edit
// Text" with text, or "New Text" for null; OK applies the field's text
// (ui_illus_text_apply), Cancel, Escape and closing cancel
// (ui_illus_text_cancel). Returns 1 for OK, 0 otherwise.
int ui_illus_text_dialog(ND_WIDGET owner, const char* text);
// ui_illus_text_apply: stores text into the TEXT being edited (state 3) or
// made (state 5); an empty text deletes the object.
void ui_illus_text_apply(const char* text);
// ui_illus_text_cancel: ends the dialog's edit: an edited text stays as it
// was, a new one is deleted.
void ui_illus_text_cancel();

// The palette's values: the entry of the font, style, size, width and ends
// menus (0 without a palette, size 2), the spacing slider (also written
// into its number field; 2 without a palette) and the current colour.
int32_t ui_illus_get_font();
int32_t ui_illus_get_style();
int32_t ui_illus_get_size();
int32_t ui_illus_get_width();
int32_t ui_illus_get_ends();
int32_t ui_illus_get_spacing();
int32_t ui_illus_get_color();

// The callbacks of the palette and the text dialog.
int S_ui_illus_winNfy(ND_WIDGET window, int message);
int S_ui_illus_ToolNfy(ND_WIDGET button, int message);
int S_ui_illus_FontNfy(ND_WIDGET option, int message);
int S_ui_illus_StyleNfy(ND_WIDGET option, int message);
int S_ui_illus_SizeNfy(ND_WIDGET option, int message);
int S_ui_illus_WidthNfy(ND_WIDGET option, int message);
int S_ui_illus_EndsNfy(ND_WIDGET option, int message);
int S_ui_illus_SpacingNfy(ND_WIDGET slider, int message);
int S_ui_illus_EditNfy(ND_WIDGET option, int message);
int S_ui_illus_ColorNfy(ND_WIDGET option, int message);
int S_ui_text_winNfy(ND_WIDGET window, int message);
int S_ui_text_OkNfy(ND_WIDGET button, int message);
int S_ui_text_CancelNfy(ND_WIDGET button, int message);
