// ui_illed.cpp - the annotation editor (see ui_illed.h): the palette, the
// mouse state machine over the tool state ui_illus_curr_state, and the
// modal text dialog.
//
// The tool states (ui_illus.h): 0 selection, 1 an object selected, 2 it is
// being moved, 3 and 5 the text dialog edits or fills a TEXT, the even
// states 4 ... 18 and 10, 11, 19 a tool armed, the drawing states 7, 9, 12,
// 14, 16, 18 and 20 an object being drawn, 21 the palette closed. Drawing
// and moving happen inside the press: the drag loop follows the pointer
// until the button goes up, so a press returns with the drawing finished
// (kept or deleted) and its tool armed again. Rubber bands and outlines are
// drawn in the inverting colour and go by being drawn again; whatever else
// changes the picture asks the view for a full repaint.
//
// The palette's image and view are the annotation module's; an image that
// is unloaded makes the module forget both (ui_illus_reset), after which
// presses are ignored until the palette opens again.

#include "display/ui/ui_illed.h"

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_panel.h"
#include "display/ih_image.h"
#include "display/ui/ui_color.h"
#include "display/ui/ui_tools.h"
#include "display/ui_illus.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cstring>

namespace {

// Children of the palette and of the text dialog.
enum {
    // The values are the children's positions in the loaded window and also the bit numbers of the
    // control masks. PAL_FONT to PAL_SPACING_TEXT must stay contiguous: enable_mask walks that
    // range, and the palette's callback table is indexed in the same order up to PAL_EDIT.
    PAL_TOOLS = 0,
    PAL_FONT = 1,
    PAL_STYLE = 2,
    PAL_SIZE = 3,
    PAL_WIDTH = 4,
    PAL_ENDS = 5,
    PAL_SPACING = 6,
    PAL_SPACING_TEXT = 7,
    PAL_EDIT = 8,
    PAL_COLOR = 9,
    PAL_CLOSE = 10,
};
enum { TXT_FIELD = 0, TXT_OK = 1, TXT_CANCEL = 2 };
// Entry positions of the Edit menu, compared with the chosen index in S_ui_illus_EditNfy and used
// there to enable the entries.
enum { EDIT_DUPLICATE = 0, EDIT_DELETE = 1, EDIT_DELETE_ALL = 2 };

// The tool states that are neither selection nor drawing.
enum : int32_t {
    // For every dragged tool the drawing state is the armed state plus one (box 6 and 7, circle 8
    // and 9, grid 19 and 20), and ui_illus_select_tool goes back with state - 1. The two polygon
    // tools, 10 and 11, share drawing state 12, so there the object's type tells which to arm
    // again.
    ST_TEXT_EDIT = 3,
    ST_TEXT_ARMED = 4,
    ST_TEXT_NEW = 5,
    ST_BOX_ARMED = 6,
    ST_CIRCLE_ARMED = 8,
    ST_POLY_OPEN_ARMED = 10,
    ST_POLY_CLOSED_ARMED = 11,
    ST_LINE_ARMED = 13,
    ST_ARC_ARMED = 15,
    ST_FREE_ARMED = 17,
    ST_GRID_ARMED = 19,
};

// The button column of kTools uses the positions 0 to 8 of the palette's tool group.
constexpr int kButtons = 9;
// Measured in image pixels and inclusive. It is also the least distance between two polygon
// vertices and between two recorded points of a free-hand line.
constexpr int32_t kMinDraw = 5;  // pixels a drawing must span
// Measured in image pixels from the object's centre, not from the place of the press. The press
// puts the pointer on that centre, so the two nearly agree.
constexpr int32_t kMinMove = 10; // pixels a move must carry the pointer
// With 4 the fifth pass of the drag loop is the first that can start a move, so a short click only
// selects.
constexpr int kMinMoveSteps = 4; // drag steps a move must last (more than)
constexpr int32_t kDupOffset = 10;

// TOOL: a tool code's button (-1 none), armed state and object type.
struct TOOL {
    // Position within the tool group, not within the palette.
    int button;
    int32_t armed;
    int32_t type;
};
// Indexed by tool code: S_ui_illus_ToolNfy hands the row number to ui_illus_select_tool as the
// code, so the order of the rows must follow the ILLUS_TOOL_ values.
constexpr TOOL kTools[] = {
    {0, ILLUS_SELECT, -1},                       // selection
    {8, ST_TEXT_ARMED, COMM_TEXT},               // text
    {1, ST_BOX_ARMED, COMM_BOX},                 // box
    {7, ST_CIRCLE_ARMED, COMM_CIRCLE},           // circle
    {2, ST_POLY_OPEN_ARMED, COMM_POLY_OPEN},     // open polygon
    {6, ST_POLY_CLOSED_ARMED, COMM_POLY_CLOSED}, // closed polygon
    {3, ST_LINE_ARMED, COMM_LINE},               // line
    {-1, ST_ARC_ARMED, COMM_ARC},                // arc: no button
    {4, ST_FREE_ARMED, COMM_FREE},               // free hand
    {5, ST_GRID_ARMED, COMM_GRID},               // grid
};
constexpr int32_t kToolCount = (int32_t)(sizeof kTools / sizeof kTools[0]);

// Set before the modal run is ended or the window destroyed, so that a close message arriving on
// the way does not cancel a text that was already applied. ui_illus_text_dialog clears it before
// each run.
bool s_text_done = false; // the text dialog's run was ended by OK or Cancel

// The three polygon types share the CM_POLY record, so whatever passes this test may be cast to
// it.
bool is_poly(int32_t type) {
    return type == COMM_POLY_OPEN || type == COMM_POLY_CLOSED || type == COMM_POLY_HISTO;
}
bool is_line(int32_t type) {
    return type == COMM_LINE || type == COMM_LINE_TAIL;
}
// True only while an object is unfinished. Moving (2) and the text dialog (3 and 5) are not
// included; callers that care about them test them separately.
bool is_drawing(int32_t state) {
    switch (state) {
    case ILLUS_BOX_DRAG:
    case ILLUS_CIRCLE_DRAG:
    case ILLUS_POLY_DRAW:
    case ILLUS_LINE_DRAG:
    case ILLUS_ARC_DRAG:
    case ILLUS_FREE_DRAW:
    case ILLUS_GRID_DRAG:
        return true;
    default:
        return false;
    }
}

// Saturates instead of wrapping: INT32_MAX + 10 computed in 64 bits comes back as INT32_MAX.
// Callers must do the sum in 64 bits first.
int32_t c32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// Null once the palette is closed. The callers below then fall back to a default or skip the
// control, so objects can be handled without a palette.
ND_WIDGET child(int index) {
    return ui_illus_palette && ndvgm_window_is_alive(ui_illus_palette)
               ? ndres_child(ui_illus_palette, index)
               : nullptr;
}

// option: the chosen entry of palette child index, fallback without one.
int32_t option(int index, int32_t fallback) {
    ND_WIDGET w = child(index);
    if (!w) return fallback;
    int i = ndtkit_option_get_index(w);
    // A negative index means that no entry is selected.
    return i < 0 ? fallback : i;
}

void set_option(int index, int32_t value) {
    if (ND_WIDGET w = child(index)) ndtkit_option_set_index(w, value);
}

// The view's repaints: the layer alone, or the whole picture.
void paint_layer() {
    // Needs both the view and the image. While a drawing or a move is going on, callers set
    // ui_illus_cur_x and ui_illus_cur_y first, then call this to show the new position.
    if (ui_illus_view && ui_illus_image) ui_illus_annotate(ui_illus_view, ui_illus_image);
}
void repaint_all() {
    if (ui_illus_view) ndtkit_sarea_repaint(ui_illus_view, 1);
}

// outline: the current object's selection outline, drawn or (drawn again)
// removed.
void outline(CM_OBJ* o) {
    // Each call inverts the same pixels, so a caller must know whether the outline is showing: one
    // call too many leaves it on the picture, one too few leaves it missing.
    if (o && ui_illus_view && ui_illus_image)
        ui_illus_obj_outline(o, ui_illus_image, ui_illus_view, 0, 0, 0);
}

ND_POINT centre_of(const CM_OBJ* o) {
    // The sum is made in 64 bits, so far-out corners cannot overflow. The half is truncated:
    // corners 10 and 15 give 12.
    return {c32(((int64_t)o->x1 + o->x2) / 2), c32(((int64_t)o->y1 + o->y2) / 2)};
}

// last_point: the last point of a POLY or FREE object, false without one.
bool last_point(const CM_OBJ* o, ND_POINT* out) {
    if (!o || !o->shape) return false;
    int32_t n = 0;
    const ND_POINT* p = nullptr;
    if (is_poly(o->type)) {
        n = ((const CM_POLY*)o->shape)->count;
        p = ((const CM_POLY*)o->shape)->points;
    } else if (o->type == COMM_FREE) {
        n = ((const CM_FREE*)o->shape)->count;
        p = ((const CM_FREE*)o->shape)->points;
    }
    // Types without a point list leave p null and end here, as does a list that has no point yet.
    // *out is then not written.
    if (!p || n < 1) return false;
    *out = p[n - 1];
    return true;
}

// Answers 0 for a null object and for types without a point list, so a caller may compare the
// result without checking the type.
int32_t point_count(const CM_OBJ* o) {
    if (!o || !o->shape) return 0;
    if (is_poly(o->type)) return ((const CM_POLY*)o->shape)->count;
    if (o->type == COMM_FREE) return ((const CM_FREE*)o->shape)->count;
    return 0;
}

// add_point: appends p to a POLY's or FREE's point array (grown by one);
// false when memory runs out (the array stays as it was).
bool add_point(CM_OBJ* o, ND_POINT p) {
    if (!o || !o->shape) return false;
    int32_t* count;
    ND_POINT** points;
    if (is_poly(o->type)) {
        count = &((CM_POLY*)o->shape)->count;
        points = &((CM_POLY*)o->shape)->points;
    } else if (o->type == COMM_FREE) {
        count = &((CM_FREE*)o->shape)->count;
        points = &((CM_FREE*)o->shape)->points;
    } else {
        return false;
    }
    // A missing array counts as empty whatever the count field says, so nothing is copied from
    // null.
    int32_t n = *points ? *count : 0;
    // Keeps (n + 1) points within INT32_MAX bytes, since the size is passed as a long, which has
    // 32 bits on some platforms.
    if (n >= INT32_MAX / (int32_t)sizeof(ND_POINT) - 1) return false;
    // A fresh block is filled before the old one is freed; that is what leaves the object intact
    // when the allocation fails. Each added point therefore copies the whole list once.
    auto* grown = (ND_POINT*)kx_alloc_msg((long)(n + 1) * (long)sizeof(ND_POINT));
    if (!grown) return false;
    if (n) std::memcpy(grown, *points, (size_t)n * sizeof(ND_POINT));
    grown[n] = p;
    // Only now can the old array go: its points are in the new block.
    kx_free(*points);
    *points = grown;
    *count = n + 1;
    return true;
}

// image_point: a point of the view's window in image pixels, as the mouse
// handlers see it.
ND_POINT image_point(ND_WIDGET view, const IH_IMAGE* image, ND_POINT w) {
    // The scroll position turns a window point into a point of the scrolled picture before zoom
    // and resolution are taken out: window x 20 with the view scrolled by 300 is passed on as 320.
    SAREA_SCROLL scroll{};
    ndtkit_sarea_get_scroll(view, &scroll);
    return zo_image_point(c32((int64_t)w.x + scroll.view.x), c32((int64_t)w.y + scroll.view.y),
                          image->new_zoom, image->res_factor);
}

// delete_current: deletes the object being drawn or selected.
void delete_current() {
    // Neither repaints nor updates the palette; the callers do that once the object is gone.
    if (ui_illus_image && ui_illus_image->cm_curr_object)
        ui_illus_obj_delete(ui_illus_image->cm_curr_object);
}

// style_changed: a style option's new value stored in *field (when it
// differs) with cm_changed set and a full repaint, which draws the
// selection outline afresh; an equal value repaints the layer, which takes
// the outline off (it is drawn inverted), so it is drawn again. reshape
// recomputes the rectangle, which a font or a pen width changes.
void style_changed(CM_OBJ* cur, int32_t* field, int32_t value, bool reshape) {
    if (*field != value) {
        *field = value;
        ui_illus_image->cm_changed = 1;
        // The rectangle has to fit the new look before the repaint below.
        if (reshape) ui_illus_set_encomp_rect(cur);
        repaint_all();
    } else {
        paint_layer();
        outline(cur);
    }
}

// style_target: the current object when a style change applies to it
// (state 1, an object current).
CM_OBJ* style_target() {
    // In any other state a style choice just stays in the palette, where the next object picks it
    // up in ui_illus_obj_create.
    if (ui_illus_curr_state != ILLUS_SELECTED || !ui_illus_image) return nullptr;
    return ui_illus_image->cm_curr_object;
}

} // namespace

// ---------------------------------------------------------------------------
// The palette's values

int32_t ui_illus_get_font() {
    return option(PAL_FONT, 0);
}
int32_t ui_illus_get_style() {
    return option(PAL_STYLE, 0);
}
int32_t ui_illus_get_size() {
    // Size is the one list whose fallback is not entry 0: without a palette or a selection, text
    // is made in ANN_36.
    return option(PAL_SIZE, ANN_36);
}
int32_t ui_illus_get_width() {
    return option(PAL_WIDTH, 0);
}
int32_t ui_illus_get_ends() {
    return option(PAL_ENDS, 0);
}
int32_t ui_illus_get_spacing() {
    // Not a plain read: it also writes the number beside the slider, and ui_illus_activate calls
    // it for that effect alone. The result is at least 1, so no grid gets a spacing of zero or
    // less from here; without a slider it is 2.
    ND_WIDGET slider = child(PAL_SPACING);
    if (!slider) return 2;
    int32_t v = std::max(1, ndtkit_slider_get_value(slider));
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    ndtkit_text_set(child(PAL_SPACING_TEXT), text);
    return v;
}
// Kept in a variable of its own rather than read from the menu, so it holds with the palette
// closed. The colour menu's callback and ui_illus_show_props change it.
int32_t ui_illus_get_color() {
    return ui_illus_color;
}

// ---------------------------------------------------------------------------
// Controls

uint32_t ui_illus_controls_of_tool(int32_t code) {
    // Bit i stands for palette child i: the font lists 1, 2 and 3 give 2 + 4 + 8 = 14, and the
    // grid's width, spacing and number give 16 + 64 + 128 = 208. An unknown code and the selection
    // tool give 0.
    constexpr uint32_t FONT = 1u << PAL_FONT | 1u << PAL_STYLE | 1u << PAL_SIZE;
    switch (code) {
    case ILLUS_TOOL_TEXT:
        return FONT;
    case ILLUS_TOOL_BOX:
    case ILLUS_TOOL_CIRCLE:
    case ILLUS_TOOL_POLY_OPEN:
    case ILLUS_TOOL_POLY_CLOSED:
    case ILLUS_TOOL_FREE:
        return 1u << PAL_WIDTH;
    case ILLUS_TOOL_LINE:
    case ILLUS_TOOL_ARC:
        return 1u << PAL_WIDTH | 1u << PAL_ENDS;
    case ILLUS_TOOL_GRID:
        return 1u << PAL_WIDTH | 1u << PAL_SPACING | 1u << PAL_SPACING_TEXT;
    default:
        return 0;
    }
}

// Answers for an existing object through the tool with the same controls. Circles, polygons and
// free-hand lines fall to the default because, like a box, they have only a pen width.
uint32_t ui_illus_controls_of_type(int32_t type) {
    switch (type) {
    case COMM_TEXT:
        return ui_illus_controls_of_tool(ILLUS_TOOL_TEXT);
    case COMM_LINE:
    case COMM_ARC:
    case COMM_LINE_TAIL:
        return ui_illus_controls_of_tool(ILLUS_TOOL_LINE);
    case COMM_GRID:
        return ui_illus_controls_of_tool(ILLUS_TOOL_GRID);
    default:
        return ui_illus_controls_of_tool(ILLUS_TOOL_BOX);
    }
}

static void enable_mask(uint32_t mask) {
    // Children outside this range (the tools, Edit, colour and Close) are never switched by a
    // mask. With mask 16 only child 4, the width, is enabled, as (16 >> 4) & 1 is 1.
    for (int i = PAL_FONT; i <= PAL_SPACING_TEXT; i++)
        if (ND_WIDGET w = child(i)) ndvgm_set_sensitive(w, (mask >> i) & 1u);
}

void ui_illus_enable_controls(int32_t code) {
    SLOG("ui_illus_enable_controls", SLOG_ENTRY, "code %d", code);
    enable_mask(ui_illus_controls_of_tool(code));
}

// Brings the palette in line with the current object after a selection or a deletion. The values
// then also serve as defaults for the next drawing, since new objects are made from the palette.
void ui_illus_show_props() {
    SLOG("ui_illus_show_props", SLOG_ENTRY, "state %d", ui_illus_curr_state);
    CM_OBJ* o = ui_illus_image ? ui_illus_image->cm_curr_object : nullptr;
    if (!o) {
        enable_mask(0);
        return;
    }
    // The object's colour becomes the drawing colour too. An equal colour skips setting and
    // redrawing the menu.
    if (o->color != ui_illus_color) {
        ui_illus_color = o->color;
        if (ND_WIDGET c = child(PAL_COLOR)) ui_color_set(c, ui_illus_color);
    }
    enable_mask(ui_illus_controls_of_type(o->type));
    if (o->type == COMM_TEXT) {
        // An object without a style record leaves the lists as they were.
        if (o->font_style) {
            set_option(PAL_FONT, o->font_style->font);
            set_option(PAL_STYLE, o->font_style->style);
            set_option(PAL_SIZE, o->font_style->size);
        }
        return;
    }
    if (!o->line_style) return;
    set_option(PAL_WIDTH, o->line_style->width);
    // Other types have no ends to show; their list is disabled by the mask above and keeps its
    // last choice.
    if (is_line(o->type) || o->type == COMM_ARC) set_option(PAL_ENDS, o->line_style->ends);
    if (o->type == COMM_GRID && o->shape) {
        // Slider and number are both set here, because ui_illus_get_spacing, which otherwise
        // writes the number, is not called on this path.
        int32_t spacing = ((const CM_GRID*)o->shape)->spacing;
        if (ND_WIDGET s = child(PAL_SPACING)) ndtkit_slider_set_value(s, spacing);
        char text[16];
        std::snprintf(text, sizeof text, "%d", spacing);
        if (ND_WIDGET t = child(PAL_SPACING_TEXT)) ndtkit_text_set(t, text);
    }
}

// Leaves one tool for another in a fixed order: first whatever is unfinished is ended under the
// old state, then the new tool is armed. button is only traced, the toggle to press being found
// through kTools, so callers may pass null.
void ui_illus_select_tool(int32_t code, ND_WIDGET button) {
    SLOG("ui_illus_select_tool", SLOG_ENTRY, "code %d button %p state %d", code, (void*)button,
         ui_illus_curr_state);
    // Read before anything ends, as the polygon case below needs the object's type.
    IH_IMAGE* img = ui_illus_image;
    CM_OBJ* cur = img ? img->cm_curr_object : nullptr;
    // 1. what is pending ends
    const int32_t state = ui_illus_curr_state;
    // The outline goes by being drawn a second time, which must happen while the object is still
    // known.
    if (state == ILLUS_SELECTED) {
        outline(cur);
        ui_illus_curr_state = ILLUS_SELECT;
        if (img) img->cm_curr_object = nullptr;
    } else if (state == ILLUS_DRAGGING) {
        ui_illus_curr_state = ILLUS_SELECTED;
        repaint_all();
    } else if (state == ST_TEXT_EDIT || state == ST_TEXT_NEW) {
        // Puts the state back and deletes a TEXT that was only just placed.
        ui_illus_text_cancel();
        paint_layer();
    } else if (is_drawing(state)) {
        // The state is settled before the object is deleted, because the choice between 10 and 11
        // reads its type. For the others one step down is the armed state, for example 14 to 13
        // for a line.
        ui_illus_curr_state =
            state == ILLUS_POLY_DRAW
                ? (cur && cur->type == COMM_POLY_OPEN ? ST_POLY_OPEN_ARMED : ST_POLY_CLOSED_ARMED)
                : state - 1;
        delete_current();
        repaint_all();
    }
    // 2. the tool's button and armed state
    ui_illus_tool = code;
    // Null with the palette closed; the tool is then armed all the same, without a button to
    // press.
    ND_WIDGET group = child(PAL_TOOLS);
    // All buttons are released first, so exactly one can be down afterwards.
    for (int i = 0; group && i < kButtons; i++)
        ndtkit_toggle_set(ndres_child(group, i), 0);
    // A code outside the table, or one without a button such as the arc, leaves the state as the
    // first step left it.
    if (code >= 0 && code < kToolCount && kTools[code].button >= 0) {
        if (group) ndtkit_toggle_set(ndres_child(group, kTools[code].button), 1);
        ui_illus_curr_state = kTools[code].armed;
    }
    // 3. and 4. its controls and pointer
    ui_illus_enable_controls(code);
    // A code outside the table changes no pointer.
    if (ui_illus_view) {
        if (code == ILLUS_TOOL_SELECT)
            ndvgm_reset_cursor(ui_illus_view);
        else if (code > 0 && code < kToolCount)
            ndvgm_set_cursor_shape(ui_illus_view, ndvgm_cursor_by_index(ND_CURSOR_CROSSHAIR),
                                   ND_CURSOR_CROSSHAIR);
    }
    SLOG("ui_illus_select_tool", SLOG_EXIT, "state %d", ui_illus_curr_state);
}

// ---------------------------------------------------------------------------
// Objects

CM_OBJ* ui_illus_obj_create(int32_t type, int32_t x, int32_t y) {
    const char* fn = "ui_illus_obj_create";
    SLOG(fn, SLOG_ENTRY, "type %d (%d, %d)", type, x, y);
    // the image first, so that nothing is allocated for nothing
    if (!ui_illus_image) {
        SLOG(fn, SLOG_EXIT, "no image, NULL");
        return nullptr;
    }
    // Colour and pen width go in at creation; the rest of the palette's values are filled in
    // below, each only where the object has a place for it.
    CM_OBJ* o =
        ui_illus_pub_obj_create(ui_illus_image, type, ui_illus_get_width(), ui_illus_color, x, y);
    if (!o) {
        SLOG(fn, SLOG_EXIT, "NULL");
        return nullptr;
    }
    if (o->font_style)
        *o->font_style = {ui_illus_get_font(), ui_illus_get_style(), ui_illus_get_size()};
    if (o->line_style && (is_line(type) || type == COMM_ARC))
        o->line_style->ends = ui_illus_get_ends();
    // The grid's record carries its spacing itself, where the other settings live in the style
    // records.
    if (type == COMM_GRID) ((CM_GRID*)o->shape)->spacing = ui_illus_get_spacing();
    SLOG(fn, SLOG_EXIT, "new_obj %p", (void*)o);
    return o;
}

// Fills copy, which must already have a shape record of the same type, with src's geometry shifted
// by (dx, dy). New text and point blocks are allocated before the old ones are freed, so on -1 the
// copy is unchanged and can still be deleted normally.
int ui_illus_copy_shape(CM_OBJ* copy, const CM_OBJ* src, int32_t dx, int32_t dy) {
    if (!copy || !src || !copy->shape || !src->shape || copy->type != src->type) return -1;
    // Shifted coordinates saturate at the 32-bit limits rather than wrap to the other side.
    auto mv = [](int32_t v, int32_t d) { return c32((int64_t)v + d); };
    switch (src->type) {
    case COMM_TEXT: {
        auto* s = (const CM_TEXT*)src->shape;
        auto* t = (CM_TEXT*)copy->shape;
        // The length is counted from the characters themselves, not taken from the length field; a
        // missing text is copied as an empty one.
        const size_t n = s->text ? std::strlen(s->text) : 0;
        char* text = (char*)kx_alloc_msg((long)n + 1);
        if (!text) return -1;
        if (n) std::memcpy(text, s->text, n);
        kx_free(t->text);
        t->text = text;
        t->length = (int32_t)n;
        t->x = mv(s->x, dx);
        t->y = mv(s->y, dy);
        break;
    }
    case COMM_BOX:
    case COMM_LINE:
    case COMM_ARC:
    case COMM_LINE_TAIL: {
        auto* s = (const CM_BOX*)src->shape; // all four start with the two points
        auto* t = (CM_BOX*)copy->shape;
        *t = {mv(s->x1, dx), mv(s->y1, dy), mv(s->x2, dx), mv(s->y2, dy)};
        break;
    }
    case COMM_GRID: {
        // Kept apart from the four above because the spacing must be carried over as well.
        auto* s = (const CM_GRID*)src->shape;
        auto* t = (CM_GRID*)copy->shape;
        *t = {mv(s->x1, dx), mv(s->y1, dy), mv(s->x2, dx), mv(s->y2, dy), s->spacing};
        break;
    }
    case COMM_CIRCLE: {
        // Only the centre moves; the radius is a length and is copied as it is.
        auto* s = (const CM_CIRCLE*)src->shape;
        auto* t = (CM_CIRCLE*)copy->shape;
        *t = {mv(s->cx, dx), mv(s->cy, dy), s->radius};
        break;
    }
    default: {
        // Any other type is refused before a byte is copied.
        if (!is_poly(src->type) && src->type != COMM_FREE) return -1;
        const bool poly = is_poly(src->type);
        const int32_t n = point_count(src);
        const ND_POINT* sp =
            poly ? ((const CM_POLY*)src->shape)->points : ((const CM_FREE*)src->shape)->points;
        ND_POINT* p = nullptr;
        // An empty list needs no block: the copy ends with a null array and a count of 0.
        if (n > 0 && sp) {
            p = (ND_POINT*)kx_alloc_msg((long)n * (long)sizeof(ND_POINT));
            if (!p) return -1;
            for (int32_t i = 0; i < n; i++)
                p[i] = {mv(sp[i].x, dx), mv(sp[i].y, dy)};
        }
        if (poly) {
            auto* t = (CM_POLY*)copy->shape;
            kx_free(t->points);
            t->points = p;
            t->count = p ? n : 0;
            // Only polygons have this flag, which is why the two branches are separate.
            t->is_open = ((const CM_POLY*)src->shape)->is_open;
        } else {
            auto* t = (CM_FREE*)copy->shape;
            kx_free(t->points);
            t->points = p;
            t->count = p ? n : 0;
        }
        break;
    }
    }
    // Reached only after the geometry was copied. The style records are copied by value, so a
    // later change to one object does not show on the other.
    copy->color = src->color;
    if (copy->font_style && src->font_style) *copy->font_style = *src->font_style;
    if (copy->line_style && src->line_style) *copy->line_style = *src->line_style;
    return 0;
}

// The copy becomes the selected object, shifted by 10 in both directions: a box from (20, 30) to
// (60, 50) gives one from (30, 40) to (70, 60). Painting is left to the caller.
CM_OBJ* ui_illus_obj_duplicate(CM_OBJ* object) {
    const char* fn = "ui_illus_obj_duplicate";
    SLOG(fn, SLOG_ENTRY, "obj %p", (void*)object);
    if (!object || !ui_illus_image || !ui_illus_view) return nullptr;
    // Made with the palette's present values first; ui_illus_copy_shape then overwrites them with
    // the original's.
    CM_OBJ* copy = ui_illus_obj_create(object->type, object->x1, object->y1);
    if (!copy) return nullptr;
    // Takes the outline off the original, which is about to lose the selection.
    outline(object);
    if (ui_illus_copy_shape(copy, object, kDupOffset, kDupOffset) != 0) {
        ui_illus_obj_delete(copy);
        SLOG(fn, SLOG_EXIT, "no memory, NULL");
        return nullptr;
    }
    // Set before the caller repaints, so that the copy and not the original is treated as
    // selected.
    ui_illus_image->cm_curr_object = copy;
    ui_illus_set_encomp_rect(copy);
    SLOG(fn, SLOG_EXIT, "copy %p", (void*)copy);
    return copy;
}

// Has no distance limit: a press anywhere on the picture selects something as long as one object
// exists. Distances are taken to the centre of the rectangle, so a press on the edge of a large
// object can select a small one nearby.
CM_OBJ* ui_illus_pick_nearest(const ND_POINT* point) {
    IH_IMAGE* img = ui_illus_image;
    if (!img || !point || !img->cm_obj_list_head) return nullptr;
    CM_OBJ* best = nullptr;
    int best_d = 0;
    // The head is not an object itself; the objects start at its next.
    for (CM_OBJ* o = img->cm_obj_list_head->next; o; o = o->next) {
        ND_POINT c = centre_of(o);
        int d = mt_distance(c.x, c.y, point->x, point->y);
        // The strict comparison keeps the earlier object in the list when two are equally near.
        if (!best || d < best_d) {
            best = o;
            best_d = d;
        }
    }
    if (!best) return nullptr;
    img->cm_curr_object = best;
    // the pointer onto the centre, as the primitives place it on the view
    if (ui_illus_view) {
        ND_POINT c = centre_of(best);
        // Works back from image to window. With res_factor 2, zoom 3 and the view scrolled by 40,
        // a centre at 100 becomes 50, then 150, then 110. Zoom -2 would halve 50 to 25 instead; 0,
        // 1 and -1 change nothing. A res_factor of 0 or less counts as 1.
        double res = img->res_factor > 0 ? img->res_factor : 1.0;
        double x = c.x / res, y = c.y / res;
        if (img->new_zoom > 0) {
            x *= img->new_zoom;
            y *= img->new_zoom;
        } else if (img->new_zoom < -1) {
            x /= -img->new_zoom;
            y /= -img->new_zoom;
        }
        // Scroll is subtracted here, the reverse of image_point.
        SAREA_SCROLL scroll{};
        ndtkit_sarea_get_scroll(ui_illus_view, &scroll);
        ndvgm_pointer_warp(ui_illus_view, c32((int64_t)x - scroll.view.x),
                           c32((int64_t)y - scroll.view.y));
    }
    return best;
}

// Limits the centre p so that the object's whole rectangle stays in the image. In an image 100
// wide, an object from 20 to 40 has half width 10, so its centre may go from 10 to 89 and a
// pointer at 95 gives 89.
void ui_illus_clamp_move(const IH_IMAGE* image, const CM_OBJ* o, ND_POINT centre, ND_POINT* p) {
    if (!image || !p) return;
    // Without an object the half sizes are 0 and the point itself is kept inside the image.
    const int64_t hw = o ? ((int64_t)o->x2 - o->x1) / 2 : 0;
    const int64_t hh = o ? ((int64_t)o->y2 - o->y1) / 2 : 0;
    // The test for lo > hi must come before std::clamp, whose behaviour is undefined for crossed
    // limits. An object 120 wide in an image of 100 gives 60 and 39, and so keeps its own centre.
    auto clamp_axis = [](int32_t v, int64_t lo, int64_t hi, int32_t pinned) {
        // an object that does not fit the image stays where it is
        if (lo > hi) return pinned;
        return c32(std::clamp<int64_t>(v, lo, hi));
    };
    p->x = clamp_axis(p->x, hw, (int64_t)image->file_width - hw - 1, centre.x);
    p->y = clamp_axis(p->y, hh, (int64_t)image->file_height - hh - 1, centre.y);
}

// Decides whether a finished drawing is worth keeping or was only a slip of the mouse. Text is not
// judged here: its fate is settled by ui_illus_text_apply.
int ui_illus_drawing_kept(const CM_OBJ* o) {
    if (!o || !o->shape) return 0;
    switch (o->type) {
    case COMM_BOX:
    case COMM_ARC: {
        auto* b = (const CM_BOX*)o->shape;
        // A box or an arc needs extent in both directions: 30 x 0 is dropped, though a line of the
        // same two points is kept.
        return mt_distance(b->x1, b->y1, b->x2, b->y2) >= kMinDraw && b->x1 != b->x2 &&
               b->y1 != b->y2;
    }
    case COMM_CIRCLE:
        return ((const CM_CIRCLE*)o->shape)->radius >= kMinDraw;
    case COMM_LINE:
    case COMM_LINE_TAIL:
    case COMM_GRID: {
        auto* b = (const CM_BOX*)o->shape;
        return mt_distance(b->x1, b->y1, b->x2, b->y2) >= kMinDraw;
    }
    case COMM_FREE:
        // Points are recorded only 5 pixels or more apart, so ten of them mean a path of about 45
        // pixels.
        return point_count(o) >= 10;
    case COMM_POLY_OPEN:
    case COMM_POLY_CLOSED:
    case COMM_POLY_HISTO:
        // Two points would be a mere line, so a polygon needs a third.
        return point_count(o) > 2;
    default:
        return 1;
    }
}

void ui_illus_delete_current() {
    SLOG("ui_illus_delete_current", SLOG_ENTRY, "state %d", ui_illus_curr_state);
    if (!ui_illus_view || !ui_illus_image || !ui_illus_image->cm_curr_object) return;
    // a polygon being drawn spans presses: deleting it arms its tool again,
    // or the editor would wait for vertices of an object that is gone
    CM_OBJ* cur = ui_illus_image->cm_curr_object;
    // The type is read before the object is deleted. In the other states nothing is re-armed here.
    if (ui_illus_curr_state == ILLUS_POLY_DRAW)
        ui_illus_curr_state =
            cur->type == COMM_POLY_OPEN ? ST_POLY_OPEN_ARMED : ST_POLY_CLOSED_ARMED;
    delete_current();
    repaint_all();
    // Last, so that the palette shows what is current after the deletion.
    ui_illus_show_props();
}

// ---------------------------------------------------------------------------
// The mouse

namespace {

// finish: a drawing that ended: kept with its rectangle and no longer
// current (the layer repainted), or deleted (the view repainted); the tool
// is armed again either way.
void finish(CM_OBJ* o, int32_t armed) {
    if (ui_illus_drawing_kept(o)) {
        // The rectangle is computed from the final points; during the drag it is not kept up to
        // date.
        ui_illus_set_encomp_rect(o);
        ui_illus_curr_state = armed;
        ui_illus_image->cm_curr_object = nullptr;
        paint_layer();
    } else {
        ui_illus_curr_state = armed;
        ui_illus_obj_delete(o);
        // The whole picture has to be painted, since the marks of the dropped object are already
        // on the view.
        repaint_all();
    }
}

// start_drawing: a new object of type whose first point is p, with no
// rubber band yet; state becomes drawing. False when it cannot be made.
bool start_drawing(int32_t type, ND_POINT p, int32_t drawing) {
    CM_OBJ* o = ui_illus_obj_create(type, p.x, p.y);
    if (!o) return false;
    // The press gives the centre; the radius is measured at the release.
    if (type == COMM_CIRCLE) {
        auto* c = (CM_CIRCLE*)o->shape;
        c->cx = p.x;
        c->cy = p.y;
    } else if (is_poly(type) || type == COMM_FREE) {
        // Polygons and free-hand lines begin with one recorded point, as the tests for the next
        // ones measure from the last. Without memory for it the new object is removed again.
        if (!add_point(o, p)) {
            ui_illus_obj_delete(o);
            return false;
        }
    } else {
        // Both points coincide until second_point sets the far one at the release.
        auto* b = (CM_BOX*)o->shape; // box, line, arc and grid start with two points
        b->x1 = b->x2 = p.x;
        b->y1 = b->y2 = p.y;
    }
    // -1 marks that no rubber band has been drawn yet, so there is none to take off.
    ui_illus_prev_x = ui_illus_prev_y = -1;
    ui_illus_cur_x = ui_illus_cur_y = -1;
    // Set last: a failure above leaves the tool armed and the next press can try again.
    ui_illus_curr_state = drawing;
    return true;
}

void second_point(CM_OBJ* o, ND_POINT p) {
    // Valid for box, line, arc and grid, whose records all begin with the two points.
    auto* b = (CM_BOX*)o->shape;
    b->x2 = p.x;
    b->y2 = p.y;
}

// double_click: ends a polygon (kept with 3 points or more), or opens the
// selected TEXT in the text dialog.
void double_click(IH_IMAGE* img) {
    // The first click of the pair has already run as a normal press: it selected the TEXT, or it
    // added the polygon's last vertex. That is why nothing is picked or added here.
    CM_OBJ* cur = img->cm_curr_object;
    if (ui_illus_curr_state == ILLUS_SELECTED && cur && cur->type == COMM_TEXT && cur->shape) {
        // Must be set before the dialog runs: applying and cancelling both act on this state. An
        // existing object without text passes an empty string, because null would mean a new one.
        ui_illus_curr_state = ST_TEXT_EDIT;
        ui_illus_text_dialog(ui_illus_palette,
                             ((CM_TEXT*)cur->shape)->text ? ((CM_TEXT*)cur->shape)->text : "");
        paint_layer();
    } else if (ui_illus_curr_state == ILLUS_POLY_DRAW && cur) {
        // A polygon of one or two points is deleted by finish, and its tool armed again.
        finish(cur, cur->type == COMM_POLY_OPEN ? ST_POLY_OPEN_ARMED : ST_POLY_CLOSED_ARMED);
    }
}

} // namespace

void ui_illus_mouse(ND_PIXMAP icon, IH_IMAGE* image, ND_WIDGET view, ND_WIDGET status,
                    ND_POINT* point) {
    const char* fn = "ui_illus_mouse";
    SLOG(fn, SLOG_ENTRY, "img_ptr %p state %d", (void*)image, ui_illus_curr_state);
    // Presses on another image than the palette's are ignored.
    if (!ui_illus_image || image != ui_illus_image || !point || !view) return;
    if (ui_illus_curr_state == ILLUS_CLOSED) return;
    // 1. a double click does nothing else
    if (ndvgm_event_is_double_click()) {
        double_click(image);
        return;
    }
    // 2. the press
    const ND_POINT at = *point;
    switch (ui_illus_curr_state) {
    case ILLUS_SELECTED:
        // The old selection's outline is removed before another object may become current.
        outline(image->cm_curr_object);
        [[fallthrough]];
    case ILLUS_SELECT: {
        // The press goes on into the drag below, so one press can both select an object and move
        // it.
        CM_OBJ* o = ui_illus_pick_nearest(&at);
        ui_illus_show_props();
        ui_illus_curr_state = o ? ILLUS_SELECTED : ILLUS_SELECT;
        paint_layer();
        break;
    }
    case ST_TEXT_ARMED: {
        CM_OBJ* o = ui_illus_obj_create(COMM_TEXT, at.x, at.y);
        if (!o) return;
        ((CM_TEXT*)o->shape)->x = at.x;
        ((CM_TEXT*)o->shape)->y = at.y;
        // Comes before the dialog for the same reason as in double_click: the state tells that the
        // text is a new one.
        ui_illus_curr_state = ST_TEXT_NEW;
        ui_illus_text_dialog(ui_illus_palette, nullptr);
        paint_layer();
        // The modal dialog has run in between, so there is no press left to follow.
        return;
    }
    case ST_BOX_ARMED:
        if (!start_drawing(COMM_BOX, at, ILLUS_BOX_DRAG)) return;
        break;
    case ST_CIRCLE_ARMED:
        if (!start_drawing(COMM_CIRCLE, at, ILLUS_CIRCLE_DRAG)) return;
        break;
    case ST_LINE_ARMED:
        if (!start_drawing(COMM_LINE, at, ILLUS_LINE_DRAG)) return;
        break;
    case ST_ARC_ARMED:
        if (!start_drawing(COMM_ARC, at, ILLUS_ARC_DRAG)) return;
        break;
    case ST_GRID_ARMED:
        if (!start_drawing(COMM_GRID, at, ILLUS_GRID_DRAG)) return;
        break;
    case ST_POLY_OPEN_ARMED:
    case ST_POLY_CLOSED_ARMED:
        if (!start_drawing(ui_illus_curr_state == ST_POLY_OPEN_ARMED ? COMM_POLY_OPEN
                                                                     : COMM_POLY_CLOSED,
                           at, ILLUS_POLY_DRAW))
            return;
        // The first press still runs through the drag loop, which does nothing to a polygon. The
        // further vertices come from presses of their own, with ui_illus_track_point moving the
        // rubber line between them.
        break;
    case ILLUS_POLY_DRAW: {
        // a vertex needs 5 pixels from the last one; a second click near it
        // (the first half of a double click) adds nothing
        CM_OBJ* cur = image->cm_curr_object;
        ND_POINT last;
        // The conditions run in order, so the vertex is stored only after the distance has passed.
        if (cur && last_point(cur, &last) && mt_distance(last.x, last.y, at.x, at.y) >= kMinDraw &&
            add_point(cur, at)) {
            // the rubber line to the press stays as the new side
            ui_illus_prev_x = ui_illus_prev_y = -1;
            ui_illus_cur_x = at.x;
            ui_illus_cur_y = at.y;
            paint_layer();
        }
        return;
    }
    case ST_FREE_ARMED:
        if (!start_drawing(COMM_FREE, at, ILLUS_FREE_DRAW)) return;
        break;
    default:
        break;
    }

    // 3. the drag
    CM_OBJ* cur = image->cm_curr_object;
    // The current object is read again because the press may just have made or selected one. The
    // centre is fixed here for the whole drag: distances, the pinned position and the final shift
    // all refer to it.
    ND_POINT centre = cur ? centre_of(cur) : at;
    if (ui_illus_curr_state == ILLUS_SELECTED) {
        ui_illus_start_x = centre.x;
        ui_illus_start_y = centre.y;
    }
    int steps = 0;
    ND_POINT p = at;
    ndvgm_drag_begin(view);
    ndvgm_set_event_filter(zo_drag_filter);
    while (ndvgm_drag_continue(view)) {
        ND_POINT w;
        ndvgm_pointer_pos(view, &w);
        p = image_point(view, image, w);
        // The pixel readout keeps following the pointer in every state.
        ui_tools_pixel_readout(icon, image, status, &p);
        steps++;
        // Object and state are read afresh on each pass, since the state changes within the loop
        // when a move starts.
        cur = image->cm_curr_object;
        switch (ui_illus_curr_state) {
        case ILLUS_SELECTED:
            // Both limits must be met, so neither a jerk within a short click nor a long press
            // with a trembling hand moves the object.
            if (cur && mt_distance(p.x, p.y, centre.x, centre.y) >= kMinMove &&
                steps > kMinMoveSteps) {
                ui_illus_prev_x = ui_illus_prev_y = -1;
                // The move starts from the object's own centre; the next pass takes it to the
                // pointer.
                ui_illus_cur_x = centre.x;
                ui_illus_cur_y = centre.y;
                ui_illus_curr_state = ILLUS_DRAGGING;
                ndvgm_set_cursor_shape(view, ndvgm_cursor_by_index(ND_CURSOR_CROSSHAIR),
                                       ND_CURSOR_CROSSHAIR);
            }
            break;
        case ILLUS_DRAGGING: {
            // A copy is clamped, so p keeps the true pointer position.
            ND_POINT q = p;
            ui_illus_clamp_move(image, cur, centre, &q);
            ui_illus_cur_x = q.x;
            ui_illus_cur_y = q.y;
            paint_layer();
            break;
        }
        case ILLUS_BOX_DRAG:
        case ILLUS_CIRCLE_DRAG:
        case ILLUS_LINE_DRAG:
        case ILLUS_ARC_DRAG:
        case ILLUS_GRID_DRAG:
            // Only the rubber band moves here; the object gets its far point or radius at the
            // release.
            ui_illus_cur_x = p.x;
            ui_illus_cur_y = p.y;
            paint_layer();
            break;
        case ILLUS_FREE_DRAW: {
            ND_POINT last;
            // Thins the stroke: after a point at (100, 100) the pointer at (103, 102) is skipped,
            // while (104, 103), exactly 5 away, is recorded.
            if (cur && last_point(cur, &last) &&
                mt_distance(last.x, last.y, p.x, p.y) >= kMinDraw) {
                if (!add_point(cur, p)) {
                    ndvgm_drag_end(view);
                    return;
                }
                ui_illus_cur_x = p.x;
                ui_illus_cur_y = p.y;
                paint_layer();
            }
            break;
        }
        default:
            break;
        }
    }
    ndvgm_drag_end(view);

    // 4. the release
    ND_POINT w;
    // Read once more, because the pointer can have moved since the last pass of the loop.
    ndvgm_pointer_pos(view, &w);
    p = image_point(view, image, w);
    ui_tools_pixel_readout(icon, image, status, &p);
    cur = image->cm_curr_object;
    switch (ui_illus_curr_state) {
    case ILLUS_DRAGGING: {
        ndvgm_reset_cursor(view);
        ui_illus_curr_state = ILLUS_SELECTED;
        // The limits are tested again with the unclamped pointer, so bringing the object back to
        // where it was gives the move up.
        if (cur && mt_distance(p.x, p.y, centre.x, centre.y) >= kMinMove && steps > kMinMoveSteps) {
            ui_illus_clamp_move(image, cur, centre, &p);
            // The shift is old position minus new: a centre moved from 50 to 70 gives dx = -20.
            const int32_t dx = c32((int64_t)centre.x - p.x), dy = c32((int64_t)centre.y - p.y);
            // no shift at all would draw the selection outline instead
            if (dx || dy) {
                // The last argument is 1 where outline passes 0: this call shifts the object
                // itself, and its rectangle is therefore recomputed next.
                ui_illus_obj_outline(cur, image, view, dx, dy, 1);
                ui_illus_set_encomp_rect(cur);
            }
        }
        // Done for an abandoned move as well, to clear what the drag drew.
        repaint_all();
        break;
    }
    case ILLUS_BOX_DRAG:
        // The far point has to be stored first, since finish judges the drawing by its two points.
        // The next three cases follow the same order.
        second_point(cur, p);
        finish(cur, ST_BOX_ARMED);
        break;
    case ILLUS_ARC_DRAG:
        second_point(cur, p);
        finish(cur, ST_ARC_ARMED);
        break;
    case ILLUS_LINE_DRAG:
        second_point(cur, p);
        finish(cur, ST_LINE_ARMED);
        break;
    case ILLUS_GRID_DRAG:
        second_point(cur, p);
        finish(cur, ST_GRID_ARMED);
        break;
    case ILLUS_CIRCLE_DRAG: {
        auto* c = (CM_CIRCLE*)cur->shape;
        // A centre at (100, 100) and a release at (103, 104) give radius 5, just enough to be
        // kept.
        c->radius = mt_distance(c->cx, c->cy, p.x, p.y);
        finish(cur, ST_CIRCLE_ARMED);
        break;
    }
    case ILLUS_FREE_DRAW:
        // The release point itself is not added; the line ends at the last recorded point.
        finish(cur, ST_FREE_ARMED);
        break;
    default:
        break;
    }
    SLOG(fn, SLOG_EXIT, "state %d", ui_illus_curr_state);
}

void ui_illus_track_point(IH_IMAGE* image, ND_POINT* point) {
    if (!ui_illus_image || image != ui_illus_image || !point) return;
    // Between presses only a polygon has something to follow the pointer; the other drawings live
    // inside the drag loop.
    if (ui_illus_curr_state != ILLUS_POLY_DRAW) return;
    // Moves the free end of the rubber line; the polygon's own points do not change.
    ui_illus_cur_x = point->x;
    ui_illus_cur_y = point->y;
    paint_layer();
}

// ---------------------------------------------------------------------------
// The text dialog

void ui_illus_text_apply(const char* text) {
    SLOG("ui_illus_text_apply", SLOG_ENTRY, "state %d <%s>", ui_illus_curr_state, text ? text : "");
    const int32_t state = ui_illus_curr_state;
    // Outside the two text states there is no text waiting, and the call does nothing.
    if (state != ST_TEXT_EDIT && state != ST_TEXT_NEW) return;
    CM_OBJ* o = ui_illus_image ? ui_illus_image->cm_curr_object : nullptr;
    // Where an empty text leads: an edited object is gone, so nothing is selected; a new one
    // leaves the text tool armed.
    const int32_t after_empty = state == ST_TEXT_EDIT ? (int32_t)ILLUS_SELECT : ST_TEXT_ARMED;
    if (!o || o->type != COMM_TEXT || !o->shape || !text || !text[0]) {
        // A current object of another type is left alone.
        if (o && o->type == COMM_TEXT) ui_illus_obj_delete(o);
        ui_illus_curr_state = after_empty;
        return;
    }
    const size_t n = std::strlen(text);
    // The copy is made before the old text is freed, so a failed edit loses nothing.
    char* copy = (char*)kx_alloc_msg((long)n + 1);
    if (!copy) {
        // the old text stays; a new object without one goes
        if (state == ST_TEXT_NEW) ui_illus_obj_delete(o);
        ui_illus_curr_state = state == ST_TEXT_EDIT ? (int32_t)ILLUS_SELECTED : ST_TEXT_ARMED;
        return;
    }
    std::memcpy(copy, text, n);
    auto* t = (CM_TEXT*)o->shape;
    kx_free(t->text);
    t->text = copy;
    t->length = (int32_t)n;
    // The extent depends on the characters, so it follows the new text.
    ui_illus_set_encomp_rect(o);
    if (state == ST_TEXT_EDIT) {
        // An edited text stays selected, whereas a new one is let go below so that the next press
        // places another.
        ui_illus_curr_state = ILLUS_SELECTED;
    } else {
        ui_illus_curr_state = ST_TEXT_ARMED;
        ui_illus_image->cm_curr_object = nullptr;
    }
}

// Leaves both text states behind, so a second call finds nothing to do.
void ui_illus_text_cancel() {
    SLOG("ui_illus_text_cancel", SLOG_ENTRY, "state %d", ui_illus_curr_state);
    if (ui_illus_curr_state == ST_TEXT_EDIT) {
        ui_illus_curr_state = ILLUS_SELECTED;
    } else if (ui_illus_curr_state == ST_TEXT_NEW) {
        CM_OBJ* o = ui_illus_image ? ui_illus_image->cm_curr_object : nullptr;
        if (o && o->type == COMM_TEXT) ui_illus_obj_delete(o);
        ui_illus_curr_state = ST_TEXT_ARMED;
    }
}

// Runs until the user is done; the text itself is applied or cancelled by the button callbacks,
// not here. A null text means a new object, and the result is 1 only when OK ended the run.
int ui_illus_text_dialog(ND_WIDGET owner, const char* text) {
    const char* fn = "ui_illus_text_dialog";
    SLOG(fn, SLOG_ENTRY, "text <%s>", text ? text : "(new)");
    ND_WIDGET win = ndvgm_load_window("ui_illus", "ui_text_win");
    if (!win) {
        // without the dialog the text cannot be had: as cancelled
        ui_illus_text_cancel();
        SLOG(fn, SLOG_EXIT, "not loaded, 0");
        return 0;
    }
    ndres_set_callback(win, S_ui_text_winNfy);
    ndres_set_callback(ndres_child(win, TXT_FIELD), TEdNoEnterNfy);
    ndres_set_callback(ndres_child(win, TXT_OK), S_ui_text_OkNfy);
    ndres_set_callback(ndres_child(win, TXT_CANCEL), S_ui_text_CancelNfy);
    if (owner) ndvgm_window_set_owner(win, owner);
    ndvgm_window_set_auto_dispose(win, 1);
    WIN_Init(win);
    ndvgm_window_set_title(win, text ? "Edit Text" : "New Text");
    ndtkit_text_set(ndres_child(win, TXT_FIELD), text ? text : "");
    // Cleared before the run, as the callbacks ignore OK, Cancel and close while it is set.
    s_text_done = false;
    int r = ndvgm_window_run_modal(win);
    // a run that ended without OK or Cancel (the dialog destroyed) cancels
    if (!s_text_done) ui_illus_text_cancel();
    // Set even after a cancelled run, so that the destruction below cannot cancel a second time.
    s_text_done = true;
    ndvgm_window_destroy(win);
    SLOG(fn, SLOG_EXIT, "%d", r == 1 ? 1 : 0);
    return r == 1 ? 1 : 0;
}

int S_ui_text_winNfy(ND_WIDGET window, int message) {
    // Closing the window counts as Cancel. The flag goes first, so that a further close message
    // only reaches the default handler.
    if (message == NDMSG_CLOSE && !s_text_done) {
        s_text_done = true;
        ui_illus_text_cancel();
        ndvgm_window_end_modal(window, 0);
    }
    return ndvgm_window_default(window, message);
}

int S_ui_text_OkNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    // A second activation is ignored once the run has been decided.
    if (s_text_done) return 0;
    // The toolkit hands out a block of its own, released with ndcore_free; ui_illus_text_apply
    // keeps a separate copy in the object.
    char* text = ndtkit_text_copy_out(ndres_child(ndvgm_window_of(button), TXT_FIELD));
    s_text_done = true;
    ui_illus_text_apply(text ? text : "");
    ndcore_free(text);
    ndvgm_window_end_modal(button, 1);
    return 0;
}

int S_ui_text_CancelNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    if (s_text_done) return 0;
    s_text_done = true;
    ui_illus_text_cancel();
    // The result 0 makes ui_illus_text_dialog report that no text was taken.
    ndvgm_window_end_modal(button, 0);
    return 0;
}

// ---------------------------------------------------------------------------
// The palette

void ui_illus_activate(ND_WIDGET owner, ND_WIDGET view, IH_IMAGE* image) {
    const char* fn = "ui_illus_activate";
    SLOG(fn, SLOG_ENTRY, "owner %p view %p img_ptr %p", (void*)owner, (void*)view, (void*)image);
    // A palette that is already open is kept with its settings and just given the new image and
    // view.
    if (!ui_illus_palette || !ndvgm_window_is_alive(ui_illus_palette)) {
        ND_WIDGET win = ndvgm_load_window("ui_illus", "ui_illus_win");
        if (!win) {
            SLOG(fn, SLOG_EXIT, "not loaded");
            return;
        }
        ndres_set_callback(win, S_ui_illus_winNfy);
        static const ND_CALLBACK kChildren[] = {
            nullptr,
            S_ui_illus_FontNfy,
            S_ui_illus_StyleNfy,
            S_ui_illus_SizeNfy,
            S_ui_illus_WidthNfy,
            S_ui_illus_EndsNfy,
            S_ui_illus_SpacingNfy,
            TEdNoEnterNfy,
            S_ui_illus_EditNfy,
        };
        // Starts at PAL_FONT, so the null in slot 0 is not used: the tool group gets its callbacks
        // button by button below.
        for (int i = PAL_FONT; i <= PAL_EDIT; i++)
            ndres_set_callback(ndres_child(win, i), kChildren[i]);
        ndres_set_callback(ndres_child(win, PAL_CLOSE), PButCloseNfy);
        ND_WIDGET group = ndres_child(win, PAL_TOOLS);
        for (int i = 0; i < kButtons; i++)
            ndres_set_callback(ndres_child(group, i), S_ui_illus_ToolNfy);
        if (owner) ndvgm_window_set_owner(win, owner);
        ndvgm_window_set_auto_dispose(win, 1);
        WIN_Init(win);
        ui_illus_palette = win;
        ui_illus_owner = owner;
        ND_WIDGET colour = ndres_child(win, PAL_COLOR);
        // The menu's own callback shows the chosen colour and then calls the owner,
        // S_ui_illus_ColorNfy, which therefore never sees other messages.
        ndres_set_callback(colour, ui_color_notify);
        ui_color_create(colour, S_ui_illus_ColorNfy);
        // Code 0 is the first entry, red. An open palette keeps its colour, as this runs only for
        // a new one.
        ui_illus_color = 0;
        ui_color_set(colour, ui_illus_color);
        zo_panel_place(win, 90, 50, 0);
    }
    ui_illus_image = image;
    ui_illus_view = view;
    // Starts every opening in the selection state, which also takes the editor out of the closed
    // state.
    ui_illus_select_tool(ILLUS_TOOL_SELECT, ndres_child(child(PAL_TOOLS), 0));
    // Called only to fill in the number beside the slider.
    ui_illus_get_spacing();
    ndvgm_window_show(ui_illus_palette);
    paint_layer();
    SLOG(fn, SLOG_EXIT, "palette %p", (void*)ui_illus_palette);
}

void ui_illus_deactivate() {
    SLOG("ui_illus_deactivate", SLOG_ENTRY, "palette %p", (void*)ui_illus_palette);
    if (ui_illus_palette) {
        ND_WIDGET win = ui_illus_palette;
        // Cleared before the window is destroyed, so the controls already count as gone to
        // anything called during the destruction.
        ui_illus_palette = nullptr;
        ui_illus_owner = nullptr;
        ndvgm_window_destroy(win);
    }
    // The close handler may have released the view already; whichever comes first clears the
    // pointer and the other skips this part.
    if (ui_illus_view) {
        ND_WIDGET view = ui_illus_view;
        // Cleared before the repaint, so that the annotation code no longer has an editor view
        // while the picture is drawn plain.
        ui_illus_view = nullptr;
        ndvgm_reset_cursor(view);
        ndtkit_sarea_repaint(view, 1);
    }
    ui_illus_curr_state = ILLUS_CLOSED;
}

int S_ui_illus_winNfy(ND_WIDGET window, int message) {
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) {
        // Returns at once, since the window must not be handed on after its destruction.
        ndvgm_window_destroy(window);
        return 0;
    }
    if (message == NDMSG_CLOSE) {
        SLOG("S_ui_illus_winNfy", SLOG_ENTRY, "close, state %d", ui_illus_curr_state);
        // a drawing or an edit in progress ends as a change of tool ends it
        if (ui_illus_curr_state != ILLUS_CLOSED && ui_illus_image)
            ui_illus_select_tool(ILLUS_TOOL_SELECT, nullptr);
        ui_tools_reset();
        // The same clean-up as in ui_illus_deactivate, needed here because the user can close the
        // palette directly.
        if (ui_illus_view) {
            ND_WIDGET view = ui_illus_view;
            ui_illus_view = nullptr;
            ndvgm_reset_cursor(view);
            ndtkit_sarea_repaint(view, 1);
        }
        ui_illus_curr_state = ILLUS_CLOSED;
        // A window that is no longer the registered palette must not clear the pointer.
        if (ui_illus_palette == window) {
            ui_illus_palette = nullptr;
            ui_illus_owner = nullptr;
        }
    }
    return ndvgm_window_default(window, message);
}

int S_ui_illus_ToolNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_tool_default(button, message);
    ND_WIDGET group = child(PAL_TOOLS);
    // Turns the button back into its tool code: the button at position 8 is found in row 1, text.
    // Rows without a button are passed over.
    for (int32_t code = 0; group && code < kToolCount; code++) {
        if (kTools[code].button >= 0 && ndres_child(group, kTools[code].button) == button) {
            ui_illus_select_tool(code, button);
            return 0;
        }
    }
    return ndtkit_tool_default(button, message);
}

// Style menus: the choice goes on, then applies to the selected object.
static int style_nfy(ND_WIDGET option, int message, int which) {
    // The default handler runs first, so the index read below is the new choice.
    int r = ndtkit_option_default(option, message);
    if (message != NDMSG_OPTION) return r;
    CM_OBJ* o = style_target();
    if (!o) return r;
    const int32_t v = ndtkit_option_get_index(option);
    // The font lists are the children 1 to 3, up to PAL_SIZE; what follows belongs to the pen.
    if (which <= PAL_SIZE) {
        if (!o->font_style) return r;
        int32_t* field = which == PAL_FONT    ? &o->font_style->font
                         : which == PAL_STYLE ? &o->font_style->style
                                              : &o->font_style->size;
        style_changed(o, field, v, true);
    } else {
        if (!o->line_style) return r;
        // a wider pen needs a wider rectangle, or its outline and erasing
        // fall short of it
        style_changed(o, which == PAL_WIDTH ? &o->line_style->width : &o->line_style->ends, v,
                      which == PAL_WIDTH);
    }
    return r;
}

// The five menus differ only in the child number, which tells style_nfy which field of the style
// record to change.
int S_ui_illus_FontNfy(ND_WIDGET option, int message) {
    return style_nfy(option, message, PAL_FONT);
}
int S_ui_illus_StyleNfy(ND_WIDGET option, int message) {
    return style_nfy(option, message, PAL_STYLE);
}
int S_ui_illus_SizeNfy(ND_WIDGET option, int message) {
    return style_nfy(option, message, PAL_SIZE);
}
int S_ui_illus_WidthNfy(ND_WIDGET option, int message) {
    return style_nfy(option, message, PAL_WIDTH);
}
int S_ui_illus_EndsNfy(ND_WIDGET option, int message) {
    return style_nfy(option, message, PAL_ENDS);
}

int S_ui_illus_SpacingNfy(ND_WIDGET slider, int message) {
    int r = ndtkit_slider_default(slider, message);
    if (message != NDMSG_ACTIVATE) return r;
    // Called before the target is looked at, so the number follows the slider even when no grid is
    // selected.
    const int32_t spacing = ui_illus_get_spacing();
    CM_OBJ* o = style_target();
    if (o && o->type == COMM_GRID && o->shape) {
        // A grid's rectangle does not depend on its spacing, so it is not recomputed.
        style_changed(o, &((CM_GRID*)o->shape)->spacing, spacing, false);
    }
    return r;
}

int S_ui_illus_EditNfy(ND_WIDGET option, int message) {
    IH_IMAGE* img = ui_illus_image;
    const int32_t state = ui_illus_curr_state;
    if (message == NDMSG_OPTION_OPENING) {
        // The list head alone is an empty list.
        const bool any = img && img->cm_obj_list_head && img->cm_obj_list_head->next;
        // While an object is unfinished, being moved or being edited, deleting everything would
        // take it away from the code still working on it.
        const bool busy = state == ILLUS_DRAGGING || state == ST_TEXT_EDIT ||
                          state == ST_TEXT_NEW || is_drawing(state);
        const bool selected = state == ILLUS_SELECTED && img && img->cm_curr_object;
        ndtkit_option_enable(option, EDIT_DELETE_ALL, any && !busy);
        ndtkit_option_enable(option, EDIT_DUPLICATE, selected);
        ndtkit_option_enable(option, EDIT_DELETE, selected);
        return ndtkit_option_default(option, message);
    }
    if (message != NDMSG_OPTION) return ndtkit_option_default(option, message);
    int r = ndtkit_option_default(option, message);
    if (!img) return r;
    switch (ndtkit_option_get_index(option)) {
    case EDIT_DUPLICATE:
        // Checked again here, as the enabling above was decided when the menu opened.
        if (img->cm_curr_object) {
            ui_illus_obj_duplicate(img->cm_curr_object);
            paint_layer();
        }
        break;
    case EDIT_DELETE:
        if (img->cm_curr_object) {
            delete_current();
            repaint_all();
            ui_illus_show_props();
        }
        break;
    case EDIT_DELETE_ALL:
        if (img->cm_obj_list_head &&
            mh_alert(MH_ALERT_YES_NO, "%s", ui_msg(UI_MSG_ANNOT_DEL_ALL)) == MH_YES) {
            // Each deletion takes the first object off the list, so the next one is read from the
            // head every time; the head itself stays.
            while (img->cm_obj_list_head->next)
                ui_illus_obj_delete(img->cm_obj_list_head->next);
            repaint_all();
            ui_illus_select_tool(ILLUS_TOOL_SELECT, ndres_child(child(PAL_TOOLS), 0));
            ui_illus_show_props();
        }
        break;
    default:
        break;
    }
    return r;
}

int S_ui_illus_ColorNfy(ND_WIDGET option, int message) {
    (void)message;
    // Runs after ui_color_notify has already painted the menu, so only the editor's side is left
    // to do.
    const int32_t code = ui_color_get(option);
    // No selection, or the colour already in use, changes nothing.
    if (code < 0 || code == ui_illus_color) return 0;
    ui_illus_color = code;
    CM_OBJ* o = ui_illus_image ? ui_illus_image->cm_curr_object : nullptr;
    // Applies to an object still being drawn too; outside the selected state nothing is painted
    // here, and the colour shows with the next paint.
    if (o) {
        // a recolour alone is not a change that asks to be saved
        o->color = code;
        if (ui_illus_curr_state == ILLUS_SELECTED) {
            paint_layer(); // takes the inverted outline off: drawn again
            outline(o);
        }
    }
    return 0;
}
