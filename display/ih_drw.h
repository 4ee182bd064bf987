// ih_drw.h - the drawing primitives: every mark the program draws over the
// image (analysis overlays, rubber bands, annotation objects) goes through
// these. They take image coordinates and the image's display record,
// convert them to window coordinates of the image view, and draw with the
// toolkit inside one ndvgm_draw_begin / ndvgm_draw_end bracket, drawing
// nothing when the bracket cannot open.
//
// Point transform: with (ox, oy) the window position of content point
// (0, 0) of the view, f the zoom factor of the record's new_zoom (new_zoom
// when positive, else 1 / |new_zoom|) and r its res_factor, the image point
// (x, y) is drawn at (ox + trunc(f trunc(x / r)), oy + trunc(f trunc(y / r)))
// and a length L is trunc(f trunc(L / r)). Window coordinates are 32-bit,
// so a zoomed image far beyond 32,767 window pixels lands in place.
//
// Colours, pen widths and fonts are small integer codes, the same values
// the colour preferences and the annotation objects store.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct IH_IMAGE;
struct BLOT_HDR;
struct BLOT_CELL;
struct LANE;

// DRAW_COLOR: the drawing colour code. 0..10 are the choices of the colour
// option menus; 11 is the program's own inverting colour (rubber bands,
// erasing a selection outline): a mark drawn twice in it leaves no trace.
// Any other code leaves a widget's current colour.
using DRAW_COLOR = int32_t;
enum : int32_t {
    DRAW_RED = 0,
    DRAW_YELLOW = 1,
    DRAW_CYAN = 2,
    DRAW_BLUE = 3,
    DRAW_VIOLET = 4,
    DRAW_GREEN = 5,
    DRAW_GREY = 6,
    DRAW_LIGHT_GREY = 7,
    DRAW_WHITE = 8,
    DRAW_BLACK = 9,
    DRAW_NONE = 10, // no colour; the usual background
    DRAW_XOR = 11,  // the inverting rubber-band colour
};

// Pen width codes: 0..3 give a pen of 1, 3, 5 and 7 pixels; any other code
// (the callers use -1) leaves the pen as it is.
enum : int32_t { PEN_KEEP = -1, PEN_1 = 0, PEN_3 = 1, PEN_5 = 2, PEN_7 = 3 };

// ANN_FONT: three codes name an annotation font of module "ui_font" of the
// resource file, "ui_font_" + cour|helv|times + "_" + 12|24|36|48 +
// ""|"_bold"|"_ital".
enum : int32_t { ANN_COURIER = 0, ANN_HELVETICA = 1, ANN_TIMES = 2 }; // font name
enum : int32_t { ANN_12 = 0, ANN_24 = 1, ANN_36 = 2, ANN_48 = 3 };    // size
enum : int32_t { ANN_PLAIN = 0, ANN_BOLD = 1, ANN_ITALIC = 2 };       // style

// ih_draw_color: the toolkit colour of a DRAW_COLOR code 0..11, or
// ND_COLOR_NONE for any other code.
ND_COLOR ih_draw_color(DRAW_COLOR code);

// ih_ann_color_config: sets the widget's foreground and background colours
// (a code outside 0..11 keeps the widget's current one), its pen width (a
// code outside 0..3 keeps the pen) and a solid line. The pen is one fill
// object shared by every widget and kept for the run, so a width change
// reaches every widget that uses it. line_style is ignored. Null widget:
// nothing.
void ih_ann_color_config(ND_WIDGET w, DRAW_COLOR fg, DRAW_COLOR bg, int32_t width,
                         int32_t line_style);
// ih_ann_text_config: the default fill, a solid line and the annotation
// font (name, size, style) on the widget. Null widget: nothing.
void ih_ann_text_config(ND_WIDGET w, int32_t name, int32_t size, int32_t style);
// ih_get_font: the annotation font of the codes, or null when a code lies
// outside its range.
ND_FONT ih_get_font(int32_t name, int32_t size, int32_t style);

// The primitives. Coordinates and lengths are image values. Unless said
// otherwise a primitive draws nothing when the widget or the image record
// is null or any coordinate or length is negative.

// ih_draw_line: a line between two image points.
void ih_draw_line(ND_WIDGET w, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  const IH_IMAGE* image);
// ih_draw_box: the outline of the rectangle spanned by two corners in any
// order.
void ih_draw_box(ND_WIDGET w, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 const IH_IMAGE* image);
// ih_draw_centred_box: a wd x ht outline centred on (cx, cy).
void ih_draw_centred_box(ND_WIDGET w, int32_t cx, int32_t cy, int32_t wd, int32_t ht,
                         const IH_IMAGE* image);
// ih_draw_ellipse: the ellipse inscribed in that centred rectangle; a
// circle of radius R has wd = ht = 2R.
void ih_draw_ellipse(ND_WIDGET w, int32_t cx, int32_t cy, int32_t wd, int32_t ht,
                     const IH_IMAGE* image);
// ih_draw_arc: the arc of that ellipse from angle a1 to a2, degrees
// counter-clockwise from three o'clock; negative angles draw nothing.
void ih_draw_arc(ND_WIDGET w, int32_t cx, int32_t cy, int32_t wd, int32_t ht, int32_t a1,
                 int32_t a2, const IH_IMAGE* image);
// ih_draw_cross: an upright cross with arms of length size, or (upright 0)
// a diagonal one with arms of 0.7 size.
void ih_draw_cross(ND_WIDGET w, int32_t x, int32_t y, int32_t size, const IH_IMAGE* image,
                   int upright);
// ih_draw_tick: a horizontal tick of the width centred on the point and,
// with stem, a vertical stroke of the same length.
void ih_draw_tick(ND_WIDGET w, int32_t x, int32_t y, int32_t width, const IH_IMAGE* image,
                  int stem);
// ih_draw_xmark: a diagonal cross of half-size size / 2.
void ih_draw_xmark(ND_WIDGET w, int32_t x, int32_t y, int32_t size, const IH_IMAGE* image);
// ih_draw_poly: a polyline, or with closed a polygon (with filled, filled
// in the widget's background colour), through count image points. The
// points are converted in place to zoomed lengths (callers pass a scratch
// copy). No test for negative points.
void ih_draw_poly(ND_WIDGET w, ND_POINT* points, int count, int closed, int filled,
                  const IH_IMAGE* image);
// ih_text_size: the width and height text takes in the widget's current
// font, in image pixels at the image's zoom (rounded up); 0 and 0 without
// a widget, image or text. Painters use it to keep a label inside the
// image or clear of its neighbours.
void ih_text_size(ND_WIDGET w, const char* text, const IH_IMAGE* image, int32_t* width,
                  int32_t* height);
// ih_draw_text: text (UTF-8) with its top-left corner at the image point,
// or centred on it; never clipped. Null text: nothing.
void ih_draw_text(ND_WIDGET w, int32_t x, int32_t y, const char* text, const IH_IMAGE* image,
                  int centred);
// ih_draw_value_marker: a circle of diameter size (circle set) or an x-mark
// of size, labelled to its right with value printed with decimals places
// (taken as 0..10).
void ih_draw_value_marker(ND_WIDGET w, int32_t x, int32_t y, int32_t size, const IH_IMAGE* image,
                          double value, int32_t decimals, int circle);
// ih_draw_grid: a blot grid (rows, columns, their labels: mode 1 numbers,
// any other non-zero mode letters) or, with strip set, the cells of a strip
// grid, then, unless norm_color is -1, the normalisation cell, row or
// column outlined in that colour. Nothing when the header is missing, any
// of its corners is negative, or it has fewer than one row or column; a
// normalisation index outside the grid is ignored. cells holds
// num_rows x num_cols records, or is null (the outer lines only). trace
// names the caller in the trace.
void ih_draw_grid(const char* trace, ND_WIDGET w, const BLOT_HDR* hdr, const BLOT_CELL* cells,
                  DRAW_COLOR norm_color, const IH_IMAGE* image, int row_labels, int col_labels,
                  int strip);
// ih_draw_lane: a lane's outline (closed and filled, so in the background
// colour inside), or without outline its centre line; with label its name
// (or number) at both ends; with handles the handles of its points. A lane
// without centre points draws nothing.
void ih_draw_lane(ND_WIDGET w, const LANE* lane, const IH_IMAGE* image, int outline, int label,
                  int handles);

// ---------------------------------------------------------------------------
// Holding the port: one bracket around a whole painting

// ih_draw_hold: opens a drawing bracket on the widget for a painting made
// of many primitives; their own brackets nest in it. Holds nest; the
// outermost one of a widget also remembers, until its release, the colours,
// pen and font the set-ups below give the widget, so that a set-up that
// would change nothing is skipped. 1 when drawing may go on; 0 (nothing
// held, no release due) when the widget cannot be drawn on.
int ih_draw_hold(ND_WIDGET w);
// ih_draw_release: closes a hold of ih_draw_hold; the outermost release
// forgets the remembered set-ups.
void ih_draw_release(ND_WIDGET w);

// ---------------------------------------------------------------------------
// Test seam: what the primitives are asked to draw

// IH_DRAW_OP: the operation of a recorded call.
enum IH_DRAW_OP : int32_t {
    IH_OP_HOLD,         // ih_draw_hold
    IH_OP_RELEASE,      // ih_draw_release
    IH_OP_COLOR,        // ih_ann_color_config: fg, bg, width, line style
    IH_OP_FONT,         // ih_ann_text_config: name, size, style
    IH_OP_LINE,         // x1, y1, x2, y2
    IH_OP_BOX,          // x1, y1, x2, y2
    IH_OP_CENTRED_BOX,  // cx, cy, wd, ht
    IH_OP_ELLIPSE,      // cx, cy, wd, ht
    IH_OP_ARC,          // cx, cy, wd, ht, a1, a2
    IH_OP_CROSS,        // x, y, size, upright
    IH_OP_TICK,         // x, y, width, stem
    IH_OP_XMARK,        // x, y, size
    IH_OP_POLY,         // count, closed, filled; the points (none when count < 1)
    IH_OP_TEXT,         // x, y, centred; the text
    IH_OP_VALUE_MARKER, // x, y, size, decimals, circle; the value
    IH_OP_GRID,         // norm_color, row_labels, col_labels, strip; the trace name
    IH_OP_LANE,         // outline, label, handles
};

// IH_DRAW_CALL: one call of a primitive, as it was asked for: image
// coordinates, before any refusal or conversion. Colour and font set-ups
// are seen only when they reach the port (a hold skips repeated ones).
struct IH_DRAW_CALL {
    IH_DRAW_OP op;
    ND_WIDGET widget;
    int32_t depth;          // 0 from outside; n when n primitives are under way
    DRAW_COLOR color;       // the widget's foreground code of its last set-up; -1 none
    int32_t v[6];           // the integer arguments, in the order of IH_DRAW_OP
    int32_t nv;             // how many of them
    double value;           // ih_draw_value_marker's value, else 0
    const char* text;       // the text, or the grid's trace name; else null
    const ND_POINT* points; // ih_draw_poly's points (v[0] of them), else null
    const void* record;     // the LANE, or the BLOT_HDR; else null
    const void* cells;      // the grid's BLOT_CELL array, else null
};

// IH_DRAW_RECORDER: receives every call while installed; the pointers are
// valid during the call only.
using IH_DRAW_RECORDER = void (*)(const IH_DRAW_CALL* call, void* context);
// ih_draw_set_recorder: installs recorder (null: none) with its context;
// returns the one installed before. Tests only.
IH_DRAW_RECORDER ih_draw_set_recorder(IH_DRAW_RECORDER recorder, void* context);
