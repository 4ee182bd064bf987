// ui_illus.h - the annotation objects: the user's own texts, boxes,
// circles, polygons, lines with arrow heads, arcs, free-hand curves and
// grids on an image. Each image keeps them in one singly linked list in
// its display record (cm_obj_list_head ... cm_changed of IH_IMAGE), painted
// over the image after every analysis overlay, in creation order. The
// commentary block of the analysis files stores the list.
//
// Coordinates are image pixels (unzoomed); the drawing primitives apply
// the view, the zoom and the resolution factor and skip figures with a
// negative coordinate. Every record here comes from kx_alloc_msg; an
// object owns its style record, its shape record and the shape's text or
// points, and the list owns its objects.
//
// The module keeps one set of state shared with the annotation editor:
// the image and the view it works on, the tool state and the cursor points
// of its rubber bands. Everything runs on the GUI thread.
#pragma once

#include "display/ih_drw.h"
#include "platform/toolkit/ndtypes.h"

#include <cstddef>
#include <cstdint>

struct IH_IMAGE;

// COMM_T: the object type.
enum COMM_T : int32_t {
    COMM_TEXT = 0,        // CM_TEXT
    COMM_BOX = 1,         // CM_BOX
    COMM_CIRCLE = 2,      // CM_CIRCLE
    COMM_POLY_OPEN = 3,   // CM_POLY, is_open 1
    COMM_POLY_CLOSED = 4, // CM_POLY, is_open 0
    COMM_LINE = 5,        // CM_LINE
    COMM_ARC = 6,         // CM_ARC
    COMM_FREE = 7,        // CM_FREE
    COMM_GRID = 8,        // CM_GRID
    COMM_POLY_HISTO = 9,  // CM_POLY, is_open 0; made by the histology quantification
    COMM_LINE_TAIL = 10,  // CM_LINE; painted, bounded and stored like LINE
};
constexpr int32_t COMM_T_LAST = COMM_LINE_TAIL;

// CM_FONT_STYLE: the font of a TEXT object (ANN_FONT codes; note the order
// differs from ih_ann_text_config's font, size, style).
struct CM_FONT_STYLE {
    int32_t font;  // 0 courier, 1 helvetica, 2 times
    int32_t style; // 0 plain, 1 bold, 2 italic
    int32_t size;  // 0..3: 12, 24, 36, 48 point
};

// CM_LINE_STYLE: the pen of every other object.
struct CM_LINE_STYLE {
    int32_t width; // pen width code 0..3 (1, 3, 5, 7 pixels)
    int32_t style; // always 0
    int32_t ends; // arrow heads of LINE, LINE_TAIL and ARC: 0 none, 1 second point, 2 first, 3 both
};

// Arrow-head bits of CM_LINE_STYLE ends.
enum : int32_t { CM_END_SECOND = 1, CM_END_FIRST = 2 };

struct CM_TEXT {
    int32_t x, y;   // top-left corner of the text
    int32_t length; // bytes of the text (UTF-8); the buffer holds length + 1
    char* text;     // owned, terminated
};

struct CM_BOX {
    int32_t x1, y1, x2, y2; // two opposite corners in any order
};

struct CM_CIRCLE {
    int32_t cx, cy, radius;
};

struct CM_POLY {
    int32_t count;    // points
    ND_POINT* points; // owned array of count (x, y)
    int32_t is_open;  // 1 open polyline, 0 closed polygon
};

struct CM_LINE {
    int32_t x1, y1, x2, y2; // the first and second end point
};

// CM_ARC: the quarter of the ellipse centred on (x1, y2) with semi-axes
// |x2 - x1| and |y2 - y1| that joins the first point to the second.
struct CM_ARC {
    int32_t x1, y1, x2, y2;
};

struct CM_FREE {
    int32_t count;
    ND_POINT* points; // owned array of count (x, y)
};

struct CM_GRID {
    int32_t x1, y1, x2, y2; // two opposite corners
    int32_t spacing;        // pitch in units of 8 pixels; below 1 is taken as 1
};

// CM_OBJ: one annotation object. The list of an image begins with a head
// record, a CM_OBJ of which only next is used.
struct CM_OBJ {
    int32_t type;              // COMM_T, 0..10 (any other type is kept but not drawn)
    int32_t color;             // DRAW_COLOR
    CM_FONT_STYLE* font_style; // owned; TEXT only
    CM_LINE_STYLE* line_style; // owned; types 1..10
    int32_t x1, y1, x2, y2;    // encompassing rectangle: left, top, right, bottom
    void* shape;               // owned shape record of the type, or null
    CM_OBJ* next;
};

// The module's state, shared with the annotation editor.
extern IH_IMAGE* ui_illus_image;    // the image the editor works on, or null
extern ND_WIDGET ui_illus_view;     // the image view the editor draws on, or null
extern ND_WIDGET ui_illus_palette;  // the editor's palette window, or null
extern ND_WIDGET ui_illus_owner;    // the palette's owner window, or null
extern int32_t ui_illus_curr_state; // editor tool state, 21 while the palette is closed
extern int32_t ui_illus_tool;       // tool of the palette, 10 for none
extern int32_t ui_illus_color;      // current DRAW_COLOR of the palette
// Cursor points of the rubber bands, -1 while unset; a previous x of -1
// means that no rubber band is on the screen yet.
extern int32_t ui_illus_start_x, ui_illus_start_y;
extern int32_t ui_illus_prev_x, ui_illus_prev_y;
extern int32_t ui_illus_cur_x, ui_illus_cur_y;

// Editor tool states whose painting is a rubber band instead of the layer.
enum : int32_t {
    ILLUS_SELECT = 0,
    ILLUS_SELECTED = 1,
    ILLUS_DRAGGING = 2,
    ILLUS_BOX_DRAG = 7,
    ILLUS_CIRCLE_DRAG = 9,
    ILLUS_POLY_DRAW = 12,
    ILLUS_LINE_DRAG = 14,
    ILLUS_ARC_DRAG = 16,
    ILLUS_FREE_DRAW = 18,
    ILLUS_GRID_DRAG = 20,
    ILLUS_CLOSED = 21, // the palette is closed
};

// ui_illus_pub_obj_create: a new object of type (0..10) with colour, at
// (x, y) (x1, y1 of its rectangle), appended to image's list and made
// current. TEXT gets an empty CM_TEXT and courier plain 36 point; every
// other type its zero shape (GRID spacing 2, POLY is_open 1 for type 3) and
// the line style (width, 0, 0). The rectangle is not computed. Null when
// image is null (nothing is allocated), the type is unknown, or memory runs
// out (nothing is linked).
CM_OBJ* ui_illus_pub_obj_create(IH_IMAGE* image, int32_t type, int32_t width, int32_t color,
                                int32_t x, int32_t y);
// ui_illus_pub_obj_createDAS: a TEXT label of length bytes (a buffer of
// length + 1 zero bytes holding at most length bytes of text, cut on a
// character boundary) at (x, y), courier bold 36 point, with its rectangle,
// appended and made current; image becomes ui_illus_image. Null for a null
// image or when memory runs out.
CM_OBJ* ui_illus_pub_obj_createDAS(IH_IMAGE* image, int32_t length, const char* text, int32_t color,
                                   int32_t x, int32_t y);
// ui_illus_das_label_fit: how many bytes of text a label of
// ui_illus_pub_obj_createDAS keeps within room image pixels: at most
// length bytes, cut on a character boundary, no more than fit in its font
// (courier bold 36 point). Its width in image pixels goes into *width
// (may be null). The font keeps its size on the screen, so on a display
// reduced by reduction (1 at full size or enlarged) each of its pixels
// covers that many image pixels. 0 for null text or no room.
size_t ui_illus_das_label_fit(const char* text, int32_t length, int32_t room, int32_t reduction,
                              int32_t* width);
// ui_illus_das_label_row: DAS labels (at most length bytes each, colour
// color) of the count texts, empty ones left out, side by side at y
// between x and limit (image pixels): each after the one before it by its
// measured width and a gap of 20 screen pixels, at places[i] instead when
// that lies further right and the whole label fits there (places may be
// null), and cut to its share of the room left (shared evenly with the
// labels after it; what one does not use goes to the next). reduction as
// for ui_illus_das_label_fit. Returns the x just past the last label made
// (x when none was).
int32_t ui_illus_das_label_row(IH_IMAGE* image, const char* const* texts, const int32_t* places,
                               int count, int32_t length, int32_t x, int32_t y, int32_t limit,
                               int32_t reduction, int32_t color);
// ui_illus_das_label_right: a DAS label of text (as above) ending at right,
// cut to at most room image pixels. Returns its x, or right when none was
// made.
int32_t ui_illus_das_label_right(IH_IMAGE* image, const char* text, int32_t length, int32_t right,
                                 int32_t y, int32_t room, int32_t reduction, int32_t color);
// ui_illus_pub_obj_delete: unlinks object from image's list and frees it
// with everything it owns; cm_changed 1 and cm_curr_object null. An object
// that is not in the list is left alone. Returns 0.
int ui_illus_pub_obj_delete(IH_IMAGE* image, CM_OBJ* object);
// ui_illus_obj_delete: the same on ui_illus_image.
int ui_illus_obj_delete(CM_OBJ* object);
// ui_illus_obj_free: frees one object that is in no list, with everything
// it owns. Null is ignored.
void ui_illus_obj_free(CM_OBJ* object);
// ui_illus_list_free: frees a list: the head record and every object after
// it. Null is ignored.
void ui_illus_list_free(CM_OBJ* head);
// ui_illus_list_copy: a new list (head record and objects) holding a copy
// of every object of the list at head with everything it owns, to be freed
// with ui_illus_list_free. Null for a null head, and when memory runs out
// (nothing is left allocated).
CM_OBJ* ui_illus_list_copy(const CM_OBJ* head);
// ui_illus_reset: forgets what the module keeps of an image being
// unloaded: ui_illus_image, the view and the rubber-band points; with an
// image, also frees its list and clears its four annotation fields. Call it
// before the display record is reset.
void ui_illus_reset(IH_IMAGE* image);

// ui_illus_set_encomp_rect: computes the object's encompassing rectangle
// (widened by its pen width code and one pixel; a TEXT by its measured
// text); first removes the editor's last rubber band of the object when
// one is on the screen. Sets cm_changed of ui_illus_image.
void ui_illus_set_encomp_rect(CM_OBJ* object);
// ui_illus_obj_pen / ui_illus_rubber_pen: the pen of an object (its colour
// on no background, its width, its font for TEXT), or the rubber-band pen
// (the inverting colour, width code 0, the object's font when it has one).
void ui_illus_obj_pen(ND_WIDGET w, const CM_OBJ* object);
void ui_illus_rubber_pen(ND_WIDGET w, const CM_OBJ* object);
// ui_illus_obj_paint: paints one object with its pen.
void ui_illus_obj_paint(const CM_OBJ* object, ND_WIDGET w, const IH_IMAGE* image);
// ui_illus_annotate: paints image's annotation layer on the view, or in a
// drawing state of the editor its rubber band.
void ui_illus_annotate(ND_WIDGET w, IH_IMAGE* image);
// ui_illus_obj_outline: with dx = dy = 0 the selection outline (the
// encompassing rectangle in the rubber pen); with mode 1 moves the object
// by (-dx, -dy) (the rectangle is not recomputed); otherwise draws its
// shape shifted by (-dx, -dy) in the rubber pen.
void ui_illus_obj_outline(CM_OBJ* object, const IH_IMAGE* image, ND_WIDGET w, int32_t dx,
                          int32_t dy, int mode);
// ui_illus_paint_arrows: the arrow heads (ends bits) of a LINE, LINE_TAIL
// or ARC, filled triangles in colour; width is the pen width code.
void ui_illus_paint_arrows(ND_WIDGET w, const CM_OBJ* object, int32_t ends, int32_t color,
                           int32_t width, const IH_IMAGE* image);
// ui_illus_arc_angles: the start and end angle (degrees) of the quarter
// arc from (x1, y1) to (x2, y2).
void ui_illus_arc_angles(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* start,
                         int32_t* end);
// ui_illus_pub_obj_slog: the object list of image to the trace log.
void ui_illus_pub_obj_slog(const IH_IMAGE* image);
