// ui_illus.cpp - the annotation objects (see ui_illus.h): their records and
// list, the public creators, the encompassing rectangle, painting of one
// object and of the whole layer with the editor's rubber bands, outlines
// and moves, arrow heads and the trace of a list.
//
// Painting runs at every repaint of the image, once per object, so it
// allocates nothing but the arrow-head scratch buffer, made once. Values
// from stored files may be anything: sums and products of coordinates are
// taken in 64 bits and brought back into 32, and a grid's lines are limited
// to the image, so no object can make painting slow or wrong.

#include "display/ui_illus.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "display/ih_image.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// These globals carry the editor's state between calls. ui_illus_annotate fills in the image and
// view when they are null and copies cur to prev each time it draws a drag or rubber band.
// ui_illus_set_encomp_rect and ui_illus_annotate read the state and prev to find what to take off
// the screen, and ui_illus_pub_obj_createDAS points ui_illus_image at the image it labels.
IH_IMAGE* ui_illus_image = nullptr;
ND_WIDGET ui_illus_view = nullptr;
ND_WIDGET ui_illus_palette = nullptr;
ND_WIDGET ui_illus_owner = nullptr;
int32_t ui_illus_curr_state = ILLUS_CLOSED;
int32_t ui_illus_tool = 10;
int32_t ui_illus_color = DRAW_RED;
int32_t ui_illus_start_x = -1, ui_illus_start_y = -1;
// A prev_x of -1 means that no band or moved outline is on the screen yet. An XOR erase without
// that test would draw a stray figure instead of removing one.
int32_t ui_illus_prev_x = -1, ui_illus_prev_y = -1;
int32_t ui_illus_cur_x = -1, ui_illus_cur_y = -1;

namespace {

// The direction of a vertical line, where the slope would divide by zero, and of an arc's second
// end, which meets its point vertically.
constexpr double HALF_PI = 1.57079632679;

// Saturates instead of wrapping, so 2147483647 + 10 computed in 64 bits comes back as 2147483647
// and not as a large negative coordinate. The sum has to be made in 64 bits before the call;
// clamping an already wrapped 32-bit sum is of no use.
int32_t c32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

int sign(int64_t v) {
    return (v > 0) - (v < 0);
}

ND_POINT* s_arrow = nullptr; // three points for an arrow head, made once

// The three types share the CM_POLY record, and freeing, copying and point access all cast the
// shape on this answer. A further type that uses CM_POLY must be added here and in shape_size
// together.
bool is_poly(int32_t type) {
    return type == COMM_POLY_OPEN || type == COMM_POLY_CLOSED || type == COMM_POLY_HISTO;
}
bool is_line(int32_t type) {
    return type == COMM_LINE || type == COMM_LINE_TAIL;
}

// points_of: the point array and count of a POLY or FREE object (null and
// 0 for any other type or a missing shape).
ND_POINT* points_of(const CM_OBJ* o, int32_t* count) {
    *count = 0;
    // The result is the object's own array and not a copy. ui_illus_obj_outline moves points
    // through it, and it dies with the object.
    if (!o->shape) return nullptr;
    if (is_poly(o->type)) {
        auto* p = (CM_POLY*)o->shape;
        *count = p->points ? p->count : 0;
        return p->points;
    }
    if (o->type == COMM_FREE) {
        auto* f = (CM_FREE*)o->shape;
        *count = f->points ? f->count : 0;
        return f->points;
    }
    return nullptr;
}

// Text objects carry a font style and no line style, so they count as width 0 here.
int32_t width_code(const CM_OBJ* o) {
    return o->line_style ? o->line_style->width : 0;
}

// alloc: a zero-filled record; its name is traced when none can be had.
void* alloc(long size, const char* fn, const char* what) {
    void* p = kx_alloc_msg(size);
    if (!p) SLOG(fn, SLOG_EXIT, "%s NULL", what);
    return p;
}

// append: links object at the end of image's list and makes it current;
// false when the head record cannot be made (nothing is linked).
bool append(IH_IMAGE* image, CM_OBJ* object) {
    // The first record of a list is a bare head without a figure, made on the first append. Real
    // objects start at head->next, which is why the loops in this file begin there and why
    // removing the first object needs no special case.
    if (!image->cm_obj_list_head) {
        auto* head = (CM_OBJ*)kx_alloc_msg(sizeof(CM_OBJ));
        if (!head) return false;
        image->cm_obj_list_head = image->cm_obj_list_tail = head;
    }
    // A list that has a head but no tail is taken to end at its head.
    if (!image->cm_obj_list_tail) image->cm_obj_list_tail = image->cm_obj_list_head;
    image->cm_obj_list_tail->next = object;
    image->cm_obj_list_tail = object;
    object->next = nullptr;
    image->cm_curr_object = object;
    // Ownership passes to the list here, so a caller may free the object itself just when append
    // returned false.
    image->cm_changed = 1;
    return true;
}

// shape_size: bytes of the shape record of type, 0 for an unknown type.
long shape_size(int32_t type) {
    switch (type) {
    case COMM_TEXT:
        return sizeof(CM_TEXT);
    case COMM_BOX:
        return sizeof(CM_BOX);
    case COMM_CIRCLE:
        return sizeof(CM_CIRCLE);
    case COMM_POLY_OPEN:
    case COMM_POLY_CLOSED:
    case COMM_POLY_HISTO:
        return sizeof(CM_POLY);
    case COMM_LINE:
    case COMM_LINE_TAIL:
        return sizeof(CM_LINE);
    case COMM_ARC:
        return sizeof(CM_ARC);
    case COMM_FREE:
        return sizeof(CM_FREE);
    case COMM_GRID:
        return sizeof(CM_GRID);
    default:
        return 0;
    }
}

const char* shape_name(int32_t type) {
    // Indexed by the type number, so the order must follow the numbering of the COMM_ types, and a
    // larger COMM_T_LAST needs another name here.
    static const char* const names[] = {"lcl_text", "lcl_box",  "lcl_circle", "lcl_poly",
                                        "lcl_poly", "lcl_line", "lcl_arc",    "lcl_free",
                                        "lcl_grid", "lcl_poly", "lcl_line"};
    return type >= 0 && type <= COMM_T_LAST ? names[type] : "shape";
}

// --- the figures the painter, the outline and the rubber bands share ---

void segments(ND_WIDGET w, const ND_POINT* p, int32_t n, int64_t dx, int64_t dy, bool closed,
              const IH_IMAGE* image) {
    // The offset is subtracted, not added: dx is start minus current, so a pointer that went from
    // 100 to 130 gives -30, and a point at 50 is drawn at 80. With no points, or just one, neither
    // this loop nor the closing line draws.
    for (int32_t i = 0; i + 1 < n; i++)
        ih_draw_line(w, c32(p[i].x - dx), c32(p[i].y - dy), c32(p[i + 1].x - dx),
                     c32(p[i + 1].y - dy), image);
    if (closed && n >= 2)
        ih_draw_line(w, c32(p[n - 1].x - dx), c32(p[n - 1].y - dy), c32(p[0].x - dx),
                     c32(p[0].y - dy), image);
}

void circle(ND_WIDGET w, int64_t cx, int64_t cy, int64_t r, const IH_IMAGE* image) {
    // The ellipse call is given full width and height, hence twice the radius; the product is
    // taken in 64 bits since a stored radius may be huge.
    ih_draw_ellipse(w, c32(cx), c32(cy), c32(2 * r), c32(2 * r), image);
}

// arc: the quarter arc from (x1, y1) to (x2, y2) as painted.
void arc(ND_WIDGET w, int64_t x1, int64_t y1, int64_t x2, int64_t y2, const IH_IMAGE* image) {
    int32_t a1, a2;
    // The arc is a quarter of an ellipse centred on (x1, y2). The first point lies straight above
    // or below that centre and the second beside it, so the half axes are |x1 - x2| and |y1 - y2|,
    // doubled below for the full size.
    ui_illus_arc_angles(c32(x1), c32(y1), c32(x2), c32(y2), &a1, &a2);
    ih_draw_arc(w, c32(x1), c32(y2), c32(2 * std::abs(x1 - x2)), c32(2 * std::abs(y1 - y2)), a1, a2,
                image);
}

// rubber_of: draws the editor's rubber band of object from its anchor to
// (px, py), as the tool state draws it; false when the state draws none
// for this type.
bool rubber_of(ND_WIDGET w, const CM_OBJ* o, int32_t state, int32_t px, int32_t py,
               const IH_IMAGE* image) {
    // The caller sets the pen first. The type and the state must agree: a box that is current
    // while the state is for lines draws nothing.
    if (!o->shape) return false;
    if ((o->type == COMM_BOX && state == ILLUS_BOX_DRAG) ||
        (o->type == COMM_GRID && state == ILLUS_GRID_DRAG)) {
        auto* b = (const CM_BOX*)o->shape; // a grid starts with the same corners
        ih_draw_box(w, b->x1, b->y1, px, py, image);
        return true;
    }
    if (o->type == COMM_CIRCLE && state == ILLUS_CIRCLE_DRAG) {
        auto* c = (const CM_CIRCLE*)o->shape;
        // The circle is centred on the anchor and its radius is the distance to the pointer, so
        // the stored radius is not read during the drag.
        circle(w, c->cx, c->cy, mt_distance(c->cx, c->cy, px, py), image);
        return true;
    }
    if ((is_poly(o->type) && state == ILLUS_POLY_DRAW) ||
        (o->type == COMM_FREE && state == ILLUS_FREE_DRAW)) {
        int32_t n;
        const ND_POINT* p = points_of(o, &n);
        // A figure without points has no anchor for the band to start from.
        if (n < 1) return false;
        ih_draw_line(w, p[n - 1].x, p[n - 1].y, px, py, image);
        return true;
    }
    if (is_line(o->type) && state == ILLUS_LINE_DRAG) {
        auto* l = (const CM_LINE*)o->shape;
        ih_draw_line(w, l->x1, l->y1, px, py, image);
        return true;
    }
    if (o->type == COMM_ARC && state == ILLUS_ARC_DRAG) {
        auto* a = (const CM_ARC*)o->shape;
        arc(w, a->x1, a->y1, px, py, image);
        return true;
    }
    return false;
}

// utf8_next: the code point at *s, advancing *s; a byte that starts no
// valid sequence stands for itself.
uint32_t utf8_next(const unsigned char** s) {
    const unsigned char* p = *s;
    uint32_t c = p[0];
    // n is the number of continuation bytes that the lead byte announces, or -1 for a byte that
    // cannot lead.
    int n = c < 0x80             ? 0
            : (c & 0xE0) == 0xC0 ? 1
            : (c & 0xF0) == 0xE0 ? 2
            : (c & 0xF8) == 0xF0 ? 3
                                 : -1;
    if (n > 0) {
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3.
        // The bytes C3 A9 give 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        uint32_t v = c & (0x3F >> n);
        for (int i = 1; i <= n; i++) {
            // A terminating zero fails this test as well, so a sequence cut off at the end of a
            // string stops the loop before anything past the terminator is read.
            if ((p[i] & 0xC0) != 0x80) {
                n = -1;
                break;
            }
            v = (v << 6) | (p[i] & 0x3F);
        }
        if (n > 0) {
            *s = p + n + 1;
            return v;
        }
    }
    *s = p + 1;
    return c;
}

} // namespace

// ---------------------------------------------------------------------------
// Objects and the list

void ui_illus_obj_free(CM_OBJ* o) {
    // Nothing is unlinked here, so an object that is in a list must be taken out first. Half-built
    // objects from the creators and from copy_object also arrive here, with the blocks they did
    // not get left null.
    if (!o) return;
    if (o->shape) {
        // The text or points hang off the shape record, so they go before the shape itself. The
        // type picks the cast and must therefore match the record that shape points to.
        if (o->type == COMM_TEXT) kx_free(((CM_TEXT*)o->shape)->text);
        if (is_poly(o->type)) kx_free(((CM_POLY*)o->shape)->points);
        if (o->type == COMM_FREE) kx_free(((CM_FREE*)o->shape)->points);
    }
    kx_free(o->shape);
    kx_free(o->font_style);
    kx_free(o->line_style);
    kx_free(o);
}

// Frees the head and all that follows it, but leaves the image's pointers as they were.
// ui_illus_reset clears them right after the call.
void ui_illus_list_free(CM_OBJ* head) {
    if (!head) return;
    CM_OBJ* o = head->next;
    while (o) {
        // The link is read before the object that holds it is freed.
        CM_OBJ* next = o->next;
        ui_illus_obj_free(o);
        o = next;
    }
    kx_free(head);
}

namespace {

// copy_bytes: a new block holding size bytes of from (zero-filled past
// them up to room); true with *to null when from is null.
bool copy_bytes(void** to, const void* from, long size, long room, const char* what) {
    *to = nullptr;
    // A missing block in the original counts as success, since a text object has no line style and
    // the other types have no font style. The copy is then null in the same places.
    if (!from) return true;
    *to = alloc(room > size ? room : size, "ui_illus_list_copy", what);
    if (*to && size > 0) std::memcpy(*to, from, (size_t)size);
    return *to != nullptr;
}

// copy_object: o with its styles, shape and the shape's text or points;
// null when memory runs out (nothing is left allocated).
CM_OBJ* copy_object(const CM_OBJ* o) {
    auto* c = (CM_OBJ*)alloc(sizeof(CM_OBJ), "ui_illus_list_copy", "object");
    if (!c) return nullptr;
    *c = *o;
    // The assignment above also copied the original's pointers. They are cleared before anything
    // can fail, because the failure path frees c with ui_illus_obj_free and would otherwise free
    // blocks that still belong to o.
    c->next = nullptr;
    c->font_style = nullptr;
    c->line_style = nullptr;
    c->shape = nullptr;
    bool ok = copy_bytes((void**)&c->font_style, o->font_style, sizeof(CM_FONT_STYLE), 0, "font") &&
              copy_bytes((void**)&c->line_style, o->line_style, sizeof(CM_LINE_STYLE), 0, "line") &&
              copy_bytes(&c->shape, o->shape, shape_size(o->type), 0, "shape");
    // the shape's own blocks: its text (length + 1 bytes) or its points
    if (ok && c->shape && o->type == COMM_TEXT) {
        auto* t = (CM_TEXT*)c->shape;
        const char* text = t->text;
        const long length = t->length > 0 ? t->length : 0;
        // The copied shape record still points at the original's text. It is cleared here for the
        // same reason as the pointers of the object above.
        t->text = nullptr;
        // Reads at most length bytes, so a stored text without a terminator is not overrun, and
        // the zero-filled rest of the block ends the string. With length 10 and the text "abc", 3
        // bytes go into a block of 11.
        ok = copy_bytes((void**)&t->text, text, text ? (long)strnlen(text, (size_t)length) : 0,
                        length + 1, "text");
    } else if (ok && c->shape && (is_poly(o->type) || o->type == COMM_FREE)) {
        int32_t count = 0;
        const ND_POINT* points = points_of(o, &count);
        // Finds the pointer inside the copied record, which is cleared before the points are
        // copied so that a failure does not free the original's array.
        ND_POINT** to =
            is_poly(o->type) ? &((CM_POLY*)c->shape)->points : &((CM_FREE*)c->shape)->points;
        *to = nullptr;
        ok = copy_bytes((void**)to, points, (long)count * (long)sizeof(ND_POINT), 0, "points");
    }
    if (!ok) {
        ui_illus_obj_free(c);
        return nullptr;
    }
    return c;
}

} // namespace

// Copies the objects in order behind a fresh, empty head; the fields of the original head are not
// carried over. The caller owns the result and frees it with ui_illus_list_free.
CM_OBJ* ui_illus_list_copy(const CM_OBJ* head) {
    if (!head) return nullptr;
    auto* copy = (CM_OBJ*)alloc(sizeof(CM_OBJ), "ui_illus_list_copy", "head");
    if (!copy) return nullptr;
    CM_OBJ* tail = copy;
    for (const CM_OBJ* o = head->next; o; o = o->next) {
        tail->next = copy_object(o);
        // The partial list is still properly ended here, because each copied object starts with a
        // null link and the failed one left null in the tail. It can be freed like a whole one.
        if (!tail->next) {
            ui_illus_list_free(copy);
            return nullptr;
        }
        tail = tail->next;
    }
    return copy;
}

// Makes an object with default style and a zeroed shape, appends it and makes it current. The
// given point goes into the object's rectangle alone: the shape's own coordinates and the final
// rectangle are left to the caller, who sets them and then calls ui_illus_set_encomp_rect.
CM_OBJ* ui_illus_pub_obj_create(IH_IMAGE* image, int32_t type, int32_t width, int32_t color,
                                int32_t x, int32_t y) {
    const char* fn = "ui_illus_pub_obj_create";
    SLOG(fn, SLOG_ENTRY, "img_ptr %p type %d width %d color %d (%d, %d)", (void*)image, type, width,
         color, x, y);
    // the image first, so that a null one costs nothing
    if (!image || type < 0 || type > COMM_T_LAST) {
        SLOG(fn, SLOG_EXIT, "trouble, fall-thru, NULL");
        return nullptr;
    }
    auto* o = (CM_OBJ*)alloc(sizeof(CM_OBJ), fn, "new_obj");
    if (!o) return nullptr;
    o->type = type;
    o->color = color;
    o->x1 = x;
    o->y1 = y;
    o->shape = alloc(shape_size(type), fn, shape_name(type));
    if (type == COMM_TEXT) {
        o->font_style = (CM_FONT_STYLE*)alloc(sizeof(CM_FONT_STYLE), fn, "lcl_font_style");
        // The initialiser runs font, style, size, while ih_get_font and ih_ann_text_config take
        // font, size, style. Mind the difference when changing either.
        if (o->font_style) *o->font_style = {ANN_COURIER, ANN_PLAIN, ANN_36};
    } else {
        o->line_style = (CM_LINE_STYLE*)alloc(sizeof(CM_LINE_STYLE), fn, "lcl_line_style");
        if (o->line_style) *o->line_style = {width, 0, 0};
    }
    if (o->shape && type == COMM_GRID) ((CM_GRID*)o->shape)->spacing = 2;
    // Painting closes a figure when is_open is 0, so a COMM_POLY_HISTO is drawn closed like a
    // COMM_POLY_CLOSED.
    if (o->shape && is_poly(type)) ((CM_POLY*)o->shape)->is_open = type == COMM_POLY_OPEN ? 1 : 0;
    // An object has one of the two styles by design, so it fails just when both are null.
    // Appending comes last, so an incomplete object is not left in the list.
    if (!o->shape || (!o->font_style && !o->line_style) || !append(image, o)) {
        ui_illus_obj_free(o);
        SLOG(fn, SLOG_EXIT, "trouble, fall-thru, NULL");
        return nullptr;
    }
    SLOG(fn, SLOG_EXIT, "OK, new_obj %p", (void*)o);
    return o;
}

size_t ui_illus_das_label_fit(const char* text, int32_t length, int32_t room, int32_t reduction,
                              int32_t* width) {
    if (width) *width = 0;
    if (!text || length <= 0 || room <= 0) return 0;
    // A label on an image shown reduced takes up reduction times its width; values below 1 count
    // as 1.
    const int64_t r = std::max<int32_t>(reduction, 1);
    // Must be the font, size and style that ui_illus_pub_obj_createDAS gives its labels, or the
    // measured width would not match the painted one.
    ND_FONT font = ih_get_font(ANN_COURIER, ANN_36, ANN_BOLD);
    const unsigned char* p = (const unsigned char*)text;
    size_t kept = 0;
    int64_t used = 0;
    while (*p) {
        const unsigned char* next = p;
        int up, down, adv;
        ndvgm_font_char_size(font, utf8_next(&next), &up, &down, &adv);
        const size_t bytes = (size_t)(next - (const unsigned char*)text);
        // Whole characters are taken or left, so the result is a safe place to cut the string.
        // With advances of 20, a reduction of 2 and a room of 100, two characters use 80, the
        // third would need 120, and the result is 2 characters with a width of 80.
        if (bytes > (size_t)length || used + (int64_t)adv * r > room) break;
        used += (int64_t)adv * r;
        kept = bytes;
        p = next;
    }
    if (width) *width = c32(used);
    return kept;
}

// Lays labels out from left to right. Each one may take an equal share of what is left before
// limit, and goes to its wished place if it fits there whole. Returns the right edge of the last
// label made, or the incoming x when none was made.
int32_t ui_illus_das_label_row(IH_IMAGE* image, const char* const* texts, const int32_t* places,
                               int count, int32_t length, int32_t x, int32_t y, int32_t limit,
                               int32_t reduction, int32_t color) {
    const int32_t r = std::max<int32_t>(reduction, 1);
    const int32_t gap = 20 * r;
    int32_t end = x;
    for (int i = 0; i < count; i++) {
        const char* text = texts[i];
        if (!text || !text[0]) continue;
        // At least 1 after the loop, since the present label is not empty, so the division below
        // has a valid divisor.
        int left = 0; // this label and the ones after it
        for (int k = i; k < count; k++)
            left += texts[k] && texts[k][0];
        // The gaps between the remaining labels come off before the split. With x 0, limit 1000,
        // gap 20 and three labels left, each gets (1000 - 40) / 3 = 320. The share is worked out
        // anew each round, so room that a short label did not use goes to the later ones.
        const int32_t share =
            (int32_t)std::max<int64_t>(((int64_t)limit - x - (int64_t)gap * (left - 1)) / left, 0);
        // The number of bytes the label has when the room does not cut it, to compare with the fit
        // at the wished place.
        const size_t whole = ui_illus_das_label_fit(text, length, INT32_MAX, r, nullptr);
        int32_t at = places && places[i] > x ? places[i] : x, width = 0;
        size_t fit =
            ui_illus_das_label_fit(text, length, std::min<int32_t>(share, limit - at), r, &width);
        // Cut short at its wished place, the label gives that place up and starts at x, where its
        // full share is available.
        if (fit < whole) {
            at = x;
            fit = ui_illus_das_label_fit(text, length, share, r, &width);
        }
        // A label without room for one character is skipped, and x stays, so the next label may
        // use the space.
        if (fit == 0) continue;
        ui_illus_pub_obj_createDAS(image, (int32_t)fit, text, color, at, y);
        end = c32((int64_t)at + width);
        // The next label may start no further left than this, even when its wished place lies
        // before it.
        x = c32((int64_t)end + gap);
    }
    return end;
}

// Sets the label so that it ends at right, cut to room if needed, and returns its left edge. When
// not even one character fits, right comes back unchanged and no object is made.
int32_t ui_illus_das_label_right(IH_IMAGE* image, const char* text, int32_t length, int32_t right,
                                 int32_t y, int32_t room, int32_t reduction, int32_t color) {
    int32_t width = 0;
    const size_t fit = ui_illus_das_label_fit(text, length, room, reduction, &width);
    if (fit == 0) return right;
    const int32_t x = c32((int64_t)right - width);
    ui_illus_pub_obj_createDAS(image, (int32_t)fit, text, color, x, y);
    return x;
}

CM_OBJ* ui_illus_pub_obj_createDAS(IH_IMAGE* image, int32_t length, const char* text, int32_t color,
                                   int32_t x, int32_t y) {
    const char* fn = "ui_illus_pub_obj_createDAS";
    SLOG(fn, SLOG_ENTRY, "img_ptr %p length %d \"%s\" color %d (%d, %d)", (void*)image, length,
         text ? text : "", color, x, y);
    if (!image) {
        SLOG(fn, SLOG_EXIT, "trouble, img_ptr NULL");
        return nullptr;
    }
    // From here on ui_illus_obj_delete and the change mark in ui_illus_set_encomp_rect refer to
    // this image.
    ui_illus_image = image;
    if (length < 0) length = 0;
    auto* o = (CM_OBJ*)alloc(sizeof(CM_OBJ), fn, "new_obj");
    if (!o) return nullptr;
    o->type = COMM_TEXT;
    o->color = color;
    o->x1 = x;
    o->y1 = y;
    auto* t = (CM_TEXT*)alloc(sizeof(CM_TEXT), fn, "lcl_text");
    o->shape = t;
    if (t) {
        t->x = x;
        t->y = y;
        t->length = length;
        // One byte more than the label for the terminator. The block comes zero-filled, so a null
        // text leaves an empty string.
        t->text = (char*)kx_alloc_msg((long)length + 1);
        if (!t->text) SLOG(fn, SLOG_EXIT, "can't alloc string, NULL");
        // at most length bytes of the label, never half a character
        else if (text)
            ndcore_strlcpy(t->text, text, (size_t)length + 1);
    }
    o->font_style = (CM_FONT_STYLE*)alloc(sizeof(CM_FONT_STYLE), fn, "lcl_font_style");
    // Both styles of failure end here: a missing shape, text or font style releases whatever was
    // obtained before it.
    if (!t || !t->text || !o->font_style) {
        ui_illus_obj_free(o);
        return nullptr;
    }
    *o->font_style = {ANN_COURIER, ANN_BOLD, ANN_36};
    // The rectangle needs the text and the font style, so it is set after both exist. Text takes
    // no part in the rubber-band erasing there, whatever the editor state.
    ui_illus_set_encomp_rect(o);
    if (!append(image, o)) {
        ui_illus_obj_free(o);
        SLOG(fn, SLOG_EXIT, "trouble, can't alloc list_head, NULL");
        return nullptr;
    }
    SLOG(fn, SLOG_EXIT, "OK, new_obj %p", (void*)o);
    return o;
}

// Unlinks the object and frees it; the caller's pointer is dead afterwards. The result is 0 on
// every path, so it does not tell whether anything was deleted.
int ui_illus_pub_obj_delete(IH_IMAGE* image, CM_OBJ* object) {
    const char* fn = "ui_illus_pub_obj_delete";
    SLOG(fn, SLOG_ENTRY, "img_ptr %p object %p", (void*)image, (void*)object);
    if (!object || !image || !image->cm_obj_list_head || !image->cm_obj_list_head->next) {
        SLOG(fn, SLOG_EXIT, "nothing to delete, 0");
        return 0;
    }
    CM_OBJ* prev = image->cm_obj_list_head;
    // The search compares addresses and does not touch object itself, so a pointer that is not in
    // this list is left alone. Starting behind the head also means the head cannot be deleted this
    // way.
    while (prev->next && prev->next != object)
        prev = prev->next;
    if (prev->next != object) {
        SLOG(fn, SLOG_EXIT, "object not in the list, 0");
        return 0;
    }
    prev->next = object->next;
    // When the last object goes, the tail moves back to its predecessor, which may be the bare
    // head. Otherwise the next append would write through a freed record.
    if (image->cm_obj_list_tail == object) {
        image->cm_obj_list_tail = prev;
        prev->next = nullptr;
    }
    image->cm_changed = 1;
    ui_illus_obj_free(object);
    // The current object is dropped even if a different one was deleted.
    image->cm_curr_object = nullptr;
    SLOG(fn, SLOG_EXIT, "0");
    return 0;
}

int ui_illus_obj_delete(CM_OBJ* object) {
    // Works on the image last adopted by the editor; after ui_illus_reset that is null and nothing
    // is deleted.
    return ui_illus_pub_obj_delete(ui_illus_image, object);
}

// Drops the image's annotations and forgets the image, the view and the pointer positions. The
// state, tool, colour and the other widgets are kept. With a null image the editor's own values
// are still reset.
void ui_illus_reset(IH_IMAGE* image) {
    SLOG("ui_illus_reset", SLOG_ENTRY, "img_ptr %p", (void*)image);
    if (image) {
        ui_illus_list_free(image->cm_obj_list_head);
        image->cm_obj_list_head = image->cm_obj_list_tail = image->cm_curr_object = nullptr;
        image->cm_changed = 0;
    }
    ui_illus_image = nullptr;
    ui_illus_view = nullptr;
    ui_illus_start_x = ui_illus_start_y = -1;
    ui_illus_prev_x = ui_illus_prev_y = -1;
    ui_illus_cur_x = ui_illus_cur_y = -1;
}

// ---------------------------------------------------------------------------
// The encompassing rectangle

void ui_illus_set_encomp_rect(CM_OBJ* o) {
    // Computes the object's rectangle from its shape, and has two side effects: it erases the
    // rubber band of a figure that is just being finished, and it marks ui_illus_image as changed.
    // Call it after changing the shape, while the state and prev still describe the last band.
    const char* fn = "ui_illus_set_encomp_rect";
    SLOG(fn, SLOG_ENTRY, "obj %p", (void*)o);
    if (!o) {
        SLOG(fn, SLOG_EXIT, "trouble: bound_obj NULL");
        return;
    }
    // the editor's last rubber band of this object goes from the screen
    const int32_t state = ui_illus_curr_state;
    // Point figures leave a trail of segments, while the other types have a single band from the
    // anchor to prev, so the two are erased differently below.
    const bool traced = (is_poly(o->type) && state == ILLUS_POLY_DRAW) ||
                        (o->type == COMM_FREE && state == ILLUS_FREE_DRAW);
    const bool banded = (o->type == COMM_BOX && state == ILLUS_BOX_DRAG) ||
                        (o->type == COMM_CIRCLE && state == ILLUS_CIRCLE_DRAG) ||
                        (is_line(o->type) && state == ILLUS_LINE_DRAG) ||
                        (o->type == COMM_ARC && state == ILLUS_ARC_DRAG);
    if ((traced || banded) && ui_illus_prev_x != -1 && ui_illus_view && ui_illus_image) {
        ui_illus_rubber_pen(ui_illus_view, o);
        if (traced) {
            int32_t n;
            const ND_POINT* p = points_of(o, &n);
            // With the XOR pen, drawing the same segments a second time brings the pixels back.
            segments(ui_illus_view, p, n, 0, 0, false, ui_illus_image);
        } else {
            rubber_of(ui_illus_view, o, state, ui_illus_prev_x, ui_illus_prev_y, ui_illus_image);
        }
    }
    const int64_t w = width_code(o);
    // Sorts the corners and widens them by the line width plus 1. A box from (10, 20) to (30, 5)
    // with width 2 becomes (7, 2) to (33, 23).
    auto bound = [o, w](int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
        o->x1 = c32(std::min(xa, xb) - w - 1);
        o->y1 = c32(std::min(ya, yb) - w - 1);
        o->x2 = c32(std::max(xa, xb) + w + 1);
        o->y2 = c32(std::max(ya, yb) + w + 1);
    };
    if (o->shape) {
        switch (o->type) {
        case COMM_TEXT: {
            auto* t = (const CM_TEXT*)o->shape;
            ND_FONT font = o->font_style ? ih_get_font(o->font_style->font, o->font_style->size,
                                                       o->font_style->style)
                                         : nullptr;
            // S sums the advances, and U and D are the greatest extents up and down. For text at
            // (100, 50) with S 60, U 20 and D 6 the rectangle is (99, 50) to (161, 80).
            int64_t S = 0;
            int U = 0, D = 0;
            if (t->text) {
                const unsigned char* p = (const unsigned char*)t->text;
                while (*p) {
                    int up, down, adv;
                    ndvgm_font_char_size(font, utf8_next(&p), &up, &down, &adv);
                    S += adv;
                    U = std::max(U, up);
                    D = std::max(D, down);
                }
            }
            o->x1 = c32((int64_t)t->x - 1);
            o->y1 = t->y;
            o->x2 = c32((int64_t)t->x + 1 + S);
            o->y2 = c32((int64_t)t->y + U + D + 4);
            break;
        }
        case COMM_BOX:
        case COMM_LINE:
        case COMM_LINE_TAIL:
        case COMM_ARC:
        case COMM_GRID: {
            // The cast relies on these records beginning with x1, y1, x2, y2 in the layout of
            // CM_BOX; a field put in front of them would break it.
            auto* b = (const CM_BOX*)o->shape; // all start with the two points
            bound(b->x1, b->y1, b->x2, b->y2);
            break;
        }
        case COMM_CIRCLE: {
            auto* c = (const CM_CIRCLE*)o->shape;
            // The radius is added to each side of the centre together with the line width, without
            // the extra 1 that bound gives.
            o->x1 = c32((int64_t)c->cx - w - c->radius);
            o->y1 = c32((int64_t)c->cy - w - c->radius);
            o->x2 = c32((int64_t)c->cx + w + c->radius);
            o->y2 = c32((int64_t)c->cy + w + c->radius);
            break;
        }
        default: {
            int32_t n;
            const ND_POINT* p = points_of(o, &n);
            // The old rectangle stays in place in this case, and also for a type that is not
            // known.
            if (n < 1) break; // no points: no rectangle
            int64_t x0 = p[0].x, x9 = p[0].x, y0 = p[0].y, y9 = p[0].y;
            for (int32_t i = 1; i < n; i++) {
                x0 = std::min<int64_t>(x0, p[i].x);
                x9 = std::max<int64_t>(x9, p[i].x);
                y0 = std::min<int64_t>(y0, p[i].y);
                y9 = std::max<int64_t>(y9, p[i].y);
            }
            bound(x0, y0, x9, y9);
            break;
        }
        }
    }
    if (ui_illus_image) ui_illus_image->cm_changed = 1;
    SLOG(fn, SLOG_EXIT, "(%d, %d) (%d, %d)", o->x1, o->y1, o->x2, o->y2);
}

// ---------------------------------------------------------------------------
// Pens

void ui_illus_obj_pen(ND_WIDGET w, const CM_OBJ* o) {
    if (!o) return;
    if (o->type == COMM_TEXT) {
        // PEN_KEEP leaves the line width and style as they are, since text has none of its own.
        ih_ann_color_config(w, o->color, DRAW_NONE, PEN_KEEP, PEN_KEEP);
        if (o->font_style)
            ih_ann_text_config(w, o->font_style->font, o->font_style->size, o->font_style->style);
    } else {
        ih_ann_color_config(w, o->color, DRAW_NONE, width_code(o),
                            o->line_style ? o->line_style->style : 0);
    }
}

void ui_illus_rubber_pen(ND_WIDGET w, const CM_OBJ* o) {
    // A null widget stands for the editor's own view.
    ND_WIDGET on = w ? w : ui_illus_view;
    // XOR makes a figure vanish when it is drawn again at the same place, and the bands, outlines
    // and selection frame rely on that. The erasing call must use the same pen and the same
    // geometry as the drawing one.
    ih_ann_color_config(on, DRAW_XOR, DRAW_NONE, PEN_1, 0);
    if (o && o->font_style)
        ih_ann_text_config(on, o->font_style->font, o->font_style->size, o->font_style->style);
}

// ---------------------------------------------------------------------------
// Painting

void ui_illus_arc_angles(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* start,
                         int32_t* end) {
    // Picks the quadrant for an arc centred on (x1, y2), counted counter-clockwise from the right
    // with y growing downwards. From (0, 0) to (10, 10) the centre is (0, 10), with the first
    // point above it and the second to its right, which gives 0 to 90. The end is always start +
    // 90, whichever way the user drew.
    int32_t a;
    if (x1 < x2)
        a = y1 < y2 ? 0 : 270;
    else
        a = y1 < y2 ? 90 : 180;
    if (start) *start = a;
    if (end) *end = a + 90;
}

void ui_illus_paint_arrows(ND_WIDGET w, const CM_OBJ* o, int32_t ends, int32_t color, int32_t width,
                           const IH_IMAGE* image) {
    SLOG("ui_illus_paint_arrows", SLOG_ENTRY, "obj %p ends %d color %d width %d", (const void*)o,
         ends, color, width);
    // Only lines and arcs have ends that can carry a head.
    if (!o || !o->shape || !(is_line(o->type) || o->type == COMM_ARC)) return;
    if (!s_arrow) {
        s_arrow = (ND_POINT*)kx_alloc_msg(3 * (long)sizeof(ND_POINT));
        if (!s_arrow) return;
    }
    // Reading an arc through CM_LINE needs the two points to lie first in both records.
    auto* l = (const CM_LINE*)o->shape; // an arc has the same two points
    const int64_t x1 = l->x1, y1 = l->y1, x2 = l->x2, y2 = l->y2;
    const bool is_arc = o->type == COMM_ARC;
    // F is 1 when the first point lies right of the second, or below or on it at equal x. The arc
    // tangent gives the same angle for both directions of a line, so F supplies the side on which
    // the barbs go.
    const int F = (x1 > x2 || (x1 == x2 && y1 >= y2)) ? 1 : 0;
    const double t = x1 == x2 ? HALF_PI : std::atan((double)(y2 - y1) / (double)(x2 - x1));
    // The length of a barb, growing with the pen: width 2 gives 16.
    const double L = 4.0 * width + 8.0;
    // head: the triangle of tip and the two barbs at t +- 10 radians, on
    // the side s (+1 or -1) of the tip
    auto head = [&](int64_t tx, int64_t ty, double dir, int s) {
        // Ten radians act as about 147 degrees, so the barbs point back some 33 degrees to either
        // side of the line. For a line from (0, 0) to (100, 0) of width 2, the second head has its
        // tip at (100, 0) and barbs at (86, -8) and (86, 8). The buffer is shared, so each head is
        // drawn before the next one is built.
        s_arrow[0] = {c32(tx), c32(ty)};
        s_arrow[1] = {c32((int64_t)std::trunc(tx + s * L * std::cos(dir + 10))),
                      c32((int64_t)std::trunc(ty + s * L * std::sin(dir + 10)))};
        s_arrow[2] = {c32((int64_t)std::trunc(tx + s * L * std::cos(dir - 10))),
                      c32((int64_t)std::trunc(ty + s * L * std::sin(dir - 10)))};
        // The colour is given twice so that the head comes out filled. This replaces the pen of
        // the line, which is why callers draw the line before its heads.
        ih_ann_color_config(w, color, color, PEN_KEEP, 0);
        ih_draw_poly(w, s_arrow, 3, 1, 1, image);
    };
    if (ends & CM_END_FIRST) {
        if (is_arc)
            head(x1 < x2 ? x1 - width : x1 + width, y1, 0.0, F ? 1 : -1);
        else
            head(x1, y1, t, F ? 1 : -1);
    }
    if (ends & CM_END_SECOND) {
        if (is_arc) {
            // An arc leaves its first point horizontally and meets its second vertically, so the
            // second head depends on the order of the y values alone. Its tip is pushed out by the
            // pen width, beyond the end of the arc.
            int f = y1 >= y2 ? 1 : 0;
            head(x2, y1 < y2 ? y2 + width : y2 - width, HALF_PI, f ? -1 : 1);
        } else {
            head(x2, y2, t, F ? -1 : 1);
        }
    }
}

// Sets the object's pen and draws its figure at the stored coordinates. Nothing in the object
// changes, and a missing shape or a type out of range draws nothing.
void ui_illus_obj_paint(const CM_OBJ* o, ND_WIDGET w, const IH_IMAGE* image) {
    if (!o || !o->shape || o->type < 0 || o->type > COMM_T_LAST) return;
    ui_illus_obj_pen(w, o);
    switch (o->type) {
    case COMM_TEXT: {
        auto* t = (const CM_TEXT*)o->shape;
        if (t->text && t->text[0]) ih_draw_text(w, t->x, t->y, t->text, image, 0);
        break;
    }
    case COMM_BOX: {
        auto* b = (const CM_BOX*)o->shape;
        ih_draw_box(w, b->x1, b->y1, b->x2, b->y2, image);
        break;
    }
    case COMM_CIRCLE: {
        auto* c = (const CM_CIRCLE*)o->shape;
        circle(w, c->cx, c->cy, c->radius, image);
        break;
    }
    case COMM_POLY_OPEN:
    case COMM_POLY_CLOSED:
    case COMM_POLY_HISTO: {
        auto* p = (const CM_POLY*)o->shape;
        int32_t n;
        const ND_POINT* pts = points_of(o, &n);
        segments(w, pts, n, 0, 0, p->is_open == 0, image);
        break;
    }
    case COMM_FREE: {
        int32_t n;
        const ND_POINT* pts = points_of(o, &n);
        segments(w, pts, n, 0, 0, false, image);
        break;
    }
    case COMM_LINE:
    case COMM_LINE_TAIL: {
        auto* l = (const CM_LINE*)o->shape;
        const int32_t ends = o->line_style ? o->line_style->ends : 0;
        const int64_t wc = width_code(o);
        int64_t ax = l->x1, ay = l->y1, bx = l->x2, by = l->y2;
        // The signs give the direction of each axis, so the pull-back amounts below can stay
        // positive. They are 0 for a line of no length, which then does not move.
        const int sx = sign(bx - ax), sy = sign(by - ay);
        // the ends with a head are pulled back so the line stops inside it
        int64_t px, py;
        if (l->x1 == l->x2) {
            px = 0, py = wc;
        } else if (l->y1 == l->y2) {
            px = wc, py = 0;
        } else {
            // Slanted lines are shortened by 8 along their direction. From (0, 0) to (30, 40) the
            // cosine is 0.6 and the sine 0.8, so px is 4 and py is 6, and a head at the second end
            // stops the line at (26, 34).
            double t = std::atan((double)(by - ay) / (double)(bx - ax));
            px = (int64_t)std::trunc(8.0 * std::cos(t));
            py = (int64_t)std::trunc(8.0 * std::fabs(std::sin(t)));
        }
        if (ends & CM_END_FIRST) ax += sx * px, ay += sy * py;
        if (ends & CM_END_SECOND) bx -= sx * px, by -= sy * py;
        ih_draw_line(w, c32(ax), c32(ay), c32(bx), c32(by), image);
        // The heads read their tips from the shape and so sit at the true end points, not at the
        // shortened ones.
        if (ends) ui_illus_paint_arrows(w, o, ends, o->color, (int32_t)wc, image);
        break;
    }
    case COMM_ARC: {
        auto* a = (const CM_ARC*)o->shape;
        arc(w, a->x1, a->y1, a->x2, a->y2, image);
        const int32_t ends = o->line_style ? o->line_style->ends : 0;
        if (ends) ui_illus_paint_arrows(w, o, ends, o->color, width_code(o), image);
        break;
    }
    case COMM_GRID: {
        auto* g = (const CM_GRID*)o->shape;
        ih_draw_box(w, g->x1, g->y1, g->x2, g->y2, image);
        // Without an image there are no limits for the inner lines, so the outer box is all that
        // is drawn.
        if (!image) break;
        int64_t xmin = std::min(g->x1, g->x2), xmax = std::max(g->x1, g->x2);
        int64_t ymin = std::min(g->y1, g->y2), ymax = std::max(g->y1, g->y2);
        // the lines stay on the image, so a damaged grid cannot run long
        double r = image->res_factor > 0 ? image->res_factor : 1.0;
        xmin = std::max<int64_t>(xmin, 0);
        ymin = std::max<int64_t>(ymin, 0);
        // The image size is scaled by the resolution factor: a width of 1000 at 0.5 allows x up to
        // 499.
        xmax = std::min<int64_t>(xmax, (int64_t)(image->width * r) - 1);
        ymax = std::min<int64_t>(ymax, (int64_t)(image->height * r) - 1);
        const int64_t W = xmax - xmin, H = ymax - ymin;
        // The grid lies wholly outside the image once its clipped size is negative.
        if (W < 0 || H < 0) break;
        // At least 8, even for a stored spacing of 0 or less, so the loops below move forward.
        // Spacing 2 over a width of 100 gives verticals at 0, 16 and so on to 96, seven in all,
        // counted from the clipped left edge.
        const int64_t p = 8 * (int64_t)std::max(g->spacing, 1);
        for (int64_t k = 0; k <= H; k += p)
            ih_draw_line(w, c32(xmin), c32(ymin + k), c32(xmin + W), c32(ymin + k), image);
        for (int64_t k = 0; k <= W; k += p)
            ih_draw_line(w, c32(xmin + k), c32(ymin), c32(xmin + k), c32(ymin + H), image);
        break;
    }
    default:
        break;
    }
}

// Does one of three jobs. A zero offset draws the frame of the object's rectangle, whatever the
// mode; mode 1 moves the stored shape and draws nothing; any other mode draws the figure displaced
// with the XOR pen. The offset is start minus current and is subtracted.
void ui_illus_obj_outline(CM_OBJ* o, const IH_IMAGE* image, ND_WIDGET w, int32_t dx, int32_t dy,
                          int mode) {
    SLOG("ui_illus_obj_outline", SLOG_ENTRY, "obj %p (%d, %d) mode %d", (void*)o, dx, dy, mode);
    if (!o) return;
    if (dx == 0 && dy == 0) {
        ui_illus_rubber_pen(w, o);
        ih_draw_box(w, o->x1, o->y1, o->x2, o->y2, image);
        return;
    }
    if (!o->shape) return;
    auto mv = [dx, dy](int32_t& x, int32_t& y) {
        x = c32((int64_t)x - dx);
        y = c32((int64_t)y - dy);
    };
    // The move changes the shape but not the object's rectangle or the image's change mark, so
    // ui_illus_set_encomp_rect has to follow.
    if (mode == 1) {
        switch (o->type) {
        case COMM_TEXT: {
            auto* t = (CM_TEXT*)o->shape;
            mv(t->x, t->y);
            break;
        }
        case COMM_BOX:
        case COMM_ARC:
        case COMM_GRID:
        case COMM_LINE:
        case COMM_LINE_TAIL: {
            auto* b = (CM_BOX*)o->shape; // all start with the two points
            mv(b->x1, b->y1);
            mv(b->x2, b->y2);
            break;
        }
        case COMM_CIRCLE: {
            auto* c = (CM_CIRCLE*)o->shape;
            mv(c->cx, c->cy);
            break;
        }
        default: {
            int32_t n;
            ND_POINT* p = points_of(o, &n);
            for (int32_t i = 0; i < n; i++)
                mv(p[i].x, p[i].y);
            break;
        }
        }
        return;
    }
    ui_illus_rubber_pen(w, o);
    switch (o->type) {
    case COMM_TEXT: {
        auto* t = (const CM_TEXT*)o->shape;
        if (t->text && t->text[0])
            ih_draw_text(w, c32((int64_t)t->x - dx), c32((int64_t)t->y - dy), t->text, image, 0);
        break;
    }
    // A moved arc or grid is shown as a plain box between its two points, not as its real figure.
    case COMM_BOX:
    case COMM_ARC:
    case COMM_GRID: {
        auto* b = (const CM_BOX*)o->shape;
        ih_draw_box(w, c32((int64_t)b->x1 - dx), c32((int64_t)b->y1 - dy), c32((int64_t)b->x2 - dx),
                    c32((int64_t)b->y2 - dy), image);
        break;
    }
    case COMM_CIRCLE: {
        auto* c = (const CM_CIRCLE*)o->shape;
        circle(w, (int64_t)c->cx - dx, (int64_t)c->cy - dy, c->radius, image);
        break;
    }
    // Arrow heads are left out while a line is being moved.
    case COMM_LINE:
    case COMM_LINE_TAIL: {
        auto* l = (const CM_LINE*)o->shape;
        ih_draw_line(w, c32((int64_t)l->x1 - dx), c32((int64_t)l->y1 - dy),
                     c32((int64_t)l->x2 - dx), c32((int64_t)l->y2 - dy), image);
        break;
    }
    default: {
        int32_t n;
        const ND_POINT* p = points_of(o, &n);
        // The same closing rule as in painting, so the outline matches the figure.
        bool closed = is_poly(o->type) && ((const CM_POLY*)o->shape)->is_open == 0;
        segments(w, p, n, dx, dy, closed, image);
        break;
    }
    }
}

// Draws according to the editor state. While something is dragged or drawn, just the band of the
// current object is replaced; in the other states the whole list is painted. An empty list returns
// before the view and image are adopted.
void ui_illus_annotate(ND_WIDGET w, IH_IMAGE* image) {
    const char* fn = "ui_illus_annotate";
    SLOG(fn, SLOG_ENTRY, "wgt %p img_ptr %p state %d", (void*)w, (void*)image, ui_illus_curr_state);
    if (!image || !image->cm_obj_list_head || !image->cm_obj_list_head->next) {
        SLOG(fn, SLOG_EXIT, "something important is NULL");
        return;
    }
    if (!ui_illus_view) ui_illus_view = w;
    if (!ui_illus_image) ui_illus_image = image;
    const int32_t state = ui_illus_curr_state;
    CM_OBJ* cur = image->cm_curr_object;
    // one drawing bracket around the layer: each figure's own bracket nests
    // in it instead of opening the view again
    const int open = ndvgm_draw_begin(w, nullptr);
    switch (state) {
    case ILLUS_DRAGGING:
        if (!cur) break;
        // The old outline is drawn again with the offset it was drawn with, which erases it. prev
        // takes over the current position afterwards, so the next call erases what this one draws.
        if (ui_illus_prev_x != -1)
            ui_illus_obj_outline(cur, image, w, c32((int64_t)ui_illus_start_x - ui_illus_prev_x),
                                 c32((int64_t)ui_illus_start_y - ui_illus_prev_y), 0);
        ui_illus_prev_x = ui_illus_cur_x;
        ui_illus_prev_y = ui_illus_cur_y;
        ui_illus_obj_outline(cur, image, w, c32((int64_t)ui_illus_start_x - ui_illus_cur_x),
                             c32((int64_t)ui_illus_start_y - ui_illus_cur_y), 0);
        break;
    case ILLUS_BOX_DRAG:
    case ILLUS_GRID_DRAG:
    case ILLUS_CIRCLE_DRAG:
    case ILLUS_POLY_DRAW:
    case ILLUS_FREE_DRAW:
    case ILLUS_LINE_DRAG:
    case ILLUS_ARC_DRAG:
        if (!cur) break;
        // One pen setting serves both the erasing and the drawing band below.
        ui_illus_rubber_pen(w, cur);
        if (ui_illus_prev_x != -1)
            rubber_of(w, cur, state, ui_illus_prev_x, ui_illus_prev_y, image);
        ui_illus_prev_x = ui_illus_cur_x;
        ui_illus_prev_y = ui_illus_cur_y;
        rubber_of(w, cur, state, ui_illus_cur_x, ui_illus_cur_y, image);
        break;
    default:
        // Objects are painted in the order they were added, so later ones cover earlier ones.
        for (const CM_OBJ* o = image->cm_obj_list_head->next; o; o = o->next)
            ui_illus_obj_paint(o, w, image);
        // The frame comes after the objects, so that none of them paints over it.
        if (state == ILLUS_SELECTED && cur) ui_illus_obj_outline(cur, image, w, 0, 0, 0);
        break;
    }
    // Closed just when the begin call reported success, to keep the bracket balanced.
    if (open) ndvgm_draw_end(w);
    SLOG(fn, SLOG_EXIT, "state %d", state);
}

// ---------------------------------------------------------------------------
// Trace

void ui_illus_pub_obj_slog(const IH_IMAGE* image) {
    // Reads the list and changes nothing. Kinds are traced at SLOG_DETAIL4, and box corners and
    // the open flag of a poly at SLOG_DETAIL1.
    const char* fn = "ui_illus_pub_obj_slog";
    SLOG(fn, SLOG_ENTRY, "img_ptr %p", (const void*)image);
    if (!image) {
        SLOG(fn, SLOG_EXIT, "img_ptr NULL");
        return;
    }
    if (!image->cm_obj_list_head) {
        SLOG(fn, SLOG_EXIT, "cm_obj_list_head NULL, no objects");
        return;
    }
    for (const CM_OBJ* o = image->cm_obj_list_head->next; o; o = o->next) {
        switch (o->type) {
        case COMM_TEXT:
            SLOG(fn, SLOG_DETAIL4, "TEXT");
            break;
        case COMM_BOX:
            SLOG(fn, SLOG_DETAIL4, "BOX");
            // The shape is tested first, since a record may lack one and its kind is still worth a
            // trace line.
            if (o->shape) {
                auto* b = (const CM_BOX*)o->shape;
                SLOG(fn, SLOG_DETAIL1, "(%4d, %4d) (%4d, %4d)", b->x1, b->y1, b->x2, b->y2);
            }
            break;
        case COMM_CIRCLE:
            SLOG(fn, SLOG_DETAIL4, "CIRCLE");
            break;
        case COMM_LINE:
        case COMM_LINE_TAIL:
            SLOG(fn, SLOG_DETAIL4, "LINE or TAIL");
            break;
        case COMM_ARC:
            SLOG(fn, SLOG_DETAIL4, "ARC");
            break;
        case COMM_FREE:
            SLOG(fn, SLOG_DETAIL4, "FREE");
            break;
        case COMM_GRID:
            SLOG(fn, SLOG_DETAIL4, "GRID");
            break;
        case COMM_POLY_OPEN:
        case COMM_POLY_CLOSED:
        case COMM_POLY_HISTO:
            SLOG(fn, SLOG_DETAIL4, "POLY, %d", o->type);
            if (o->shape) SLOG(fn, SLOG_DETAIL1, "is_open %d", ((const CM_POLY*)o->shape)->is_open);
            break;
        default:
            break; // types above 10 are not named
        }
    }
    SLOG(fn, SLOG_EXIT, "done");
}
