// io_cmmnt.cpp - the commentary block (see io_cmmnt.h).
//
// No block header: the token's record_count objects follow one another,
// every value a 32-bit integer in the file's byte order (written
// little-endian), the texts as bytes:
//
//   offset  width  content
//   0       4      type (COMM_T)
//   4       4      colour (DRAW_COLOR)
//   8       4      font-style slot: written 0, ignored
//   12      4      line-style slot: written 0, ignored
//   16      16     encompassing rectangle x1, y1, x2, y2
//   32      12     types 0: font, style, size; types 1..10: width, style,
//                  ends; absent for any other type
//   44      ...    the shape record by type, absent for any other type:
//                  0 TEXT       16 + n  x, y, length n, slot; n bytes of text
//                  1 BOX        16      x1, y1, x2, y2
//                  2 CIRCLE     12      cx, cy, radius
//                  3, 4, 9 POLY 12 + 8c count c, slot, is_open; c (x, y)
//                  5, 10 LINE   16      x1, y1, x2, y2
//                  6 ARC        16      x1, y1, x2, y2
//                  7 FREE       8 + 8c  count c, slot; c (x, y)
//                  8 GRID       20      x1, y1, x2, y2, spacing
//
// So a BOX takes 60 bytes and a TEXT of five characters 65. The reader
// checks every object, text length and point count against what is left
// of the block before it allocates, so a damaged file gives IO_SHORT_READ.

#include "imagefiles/io_cmmnt.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "display/ui_illus.h"
#include "imagefiles/io_ascii.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>

namespace {

constexpr long long OBJ_FIXED = 32; // type, colour, slots, rectangle
constexpr long long STYLE = 12;

bool has_style(int32_t type) {
    return type >= COMM_TEXT && type <= COMM_T_LAST;
}

// text_bytes: how many bytes of a text buffer of length bytes hold text (a
// buffer may end its text early with NUL bytes, which are written as
// zeros).
long text_bytes(const CM_TEXT* t) {
    if (!t->text || t->length <= 0) return 0;
    return (long)strnlen(t->text, (size_t)t->length);
}

void put_points(ND_MEMSTREAM* ms, const ND_POINT* p, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        ndcore_ms_put_i32(ms, p[i].x);
        ndcore_ms_put_i32(ms, p[i].y);
    }
}

void put_object(ND_MEMSTREAM* ms, const CM_OBJ* o) {
    const int32_t words[] = {o->type, o->color, 0, 0, o->x1, o->y1, o->x2, o->y2};
    for (int32_t w : words)
        ndcore_ms_put_i32(ms, w);
    if (!has_style(o->type)) return;
    if (o->type == COMM_TEXT) {
        const CM_FONT_STYLE f = o->font_style ? *o->font_style : CM_FONT_STYLE{};
        ndcore_ms_put_i32(ms, f.font);
        ndcore_ms_put_i32(ms, f.style);
        ndcore_ms_put_i32(ms, f.size);
    } else {
        const CM_LINE_STYLE l = o->line_style ? *o->line_style : CM_LINE_STYLE{};
        ndcore_ms_put_i32(ms, l.width);
        ndcore_ms_put_i32(ms, l.style);
        ndcore_ms_put_i32(ms, l.ends);
    }
    switch (o->type) {
    case COMM_TEXT: {
        const CM_TEXT t = o->shape ? *(const CM_TEXT*)o->shape : CM_TEXT{};
        const int32_t length = t.length > 0 ? t.length : 0;
        const long n = text_bytes(&t);
        ndcore_ms_put_i32(ms, t.x);
        ndcore_ms_put_i32(ms, t.y);
        ndcore_ms_put_i32(ms, length);
        ndcore_ms_put_i32(ms, 0);
        ndcore_ms_put_bytes(ms, t.text, n);
        ndcore_ms_put_zeros(ms, length - n);
        break;
    }
    case COMM_CIRCLE: {
        const CM_CIRCLE c = o->shape ? *(const CM_CIRCLE*)o->shape : CM_CIRCLE{};
        ndcore_ms_put_i32(ms, c.cx);
        ndcore_ms_put_i32(ms, c.cy);
        ndcore_ms_put_i32(ms, c.radius);
        break;
    }
    case COMM_POLY_OPEN:
    case COMM_POLY_CLOSED:
    case COMM_POLY_HISTO: {
        const CM_POLY p = o->shape ? *(const CM_POLY*)o->shape : CM_POLY{};
        const int32_t count = p.points && p.count > 0 ? p.count : 0;
        ndcore_ms_put_i32(ms, count);
        ndcore_ms_put_i32(ms, 0);
        ndcore_ms_put_i32(ms, p.is_open);
        put_points(ms, p.points, count);
        break;
    }
    case COMM_FREE: {
        const CM_FREE f = o->shape ? *(const CM_FREE*)o->shape : CM_FREE{};
        const int32_t count = f.points && f.count > 0 ? f.count : 0;
        ndcore_ms_put_i32(ms, count);
        ndcore_ms_put_i32(ms, 0);
        put_points(ms, f.points, count);
        break;
    }
    case COMM_GRID: {
        const CM_GRID g = o->shape ? *(const CM_GRID*)o->shape : CM_GRID{};
        const int32_t words5[] = {g.x1, g.y1, g.x2, g.y2, g.spacing};
        for (int32_t w : words5)
            ndcore_ms_put_i32(ms, w);
        break;
    }
    default: { // BOX, LINE, LINE_TAIL, ARC: two points
        const CM_BOX b = o->shape ? *(const CM_BOX*)o->shape : CM_BOX{};
        const int32_t words4[] = {b.x1, b.y1, b.x2, b.y2};
        for (int32_t w : words4)
            ndcore_ms_put_i32(ms, w);
        break;
    }
    }
}

// Reader: one object from the stream into o (already linked), making its
// style and shape. IO_OK, IO_SHORT_READ or IO_NO_MEMORY.
struct Reader {
    ND_MEMSTREAM* ms;
    const char* fn = "io_rd_commentary";

    bool left(long long n) const { return n >= 0 && ndcore_memstream_left(ms) >= n; }
    int32_t word() { return ndcore_ms_get_i32(ms); }

    int short_read(const char* why) const {
        SLOG(fn, SLOG_EXIT, "%s, %d", why, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    int no_memory(const char* what) const {
        SLOG(fn, SLOG_EXIT, "%s NULL, %d", what, (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }

    // points: a counted point array that must fit the rest of the block.
    int points(int32_t count, ND_POINT** out) {
        if (count < 0 || !left(8LL * count)) return short_read("point count beyond the block");
        if (count == 0) return IO_OK;
        *out = (ND_POINT*)kx_alloc_msg((long)count * (long)sizeof(ND_POINT));
        if (!*out) return no_memory("points");
        for (int32_t i = 0; i < count; i++) {
            (*out)[i].x = word();
            (*out)[i].y = word();
        }
        return IO_OK;
    }

    int object(CM_OBJ* o) {
        if (!left(OBJ_FIXED)) return short_read("object beyond the block");
        o->type = word();
        o->color = word();
        word(); // the two style slots
        word();
        o->x1 = word();
        o->y1 = word();
        o->x2 = word();
        o->y2 = word();
        if (!has_style(o->type)) return IO_OK; // kept, with neither style nor shape
        if (!left(STYLE)) return short_read("style beyond the block");
        if (o->type == COMM_TEXT) {
            o->font_style = (CM_FONT_STYLE*)kx_alloc_msg(sizeof(CM_FONT_STYLE));
            if (!o->font_style) return no_memory("font style");
            o->font_style->font = word();
            o->font_style->style = word();
            o->font_style->size = word();
        } else {
            o->line_style = (CM_LINE_STYLE*)kx_alloc_msg(sizeof(CM_LINE_STYLE));
            if (!o->line_style) return no_memory("line style");
            o->line_style->width = word();
            o->line_style->style = word();
            o->line_style->ends = word();
        }
        switch (o->type) {
        case COMM_TEXT: {
            if (!left(16)) return short_read("text beyond the block");
            auto* t = (CM_TEXT*)kx_alloc_msg(sizeof(CM_TEXT));
            if (!t) return no_memory("text record");
            o->shape = t;
            t->x = word();
            t->y = word();
            int32_t length = word();
            word();
            if (length < 0 || !left(length)) return short_read("text length beyond the block");
            const char* bytes = (const char*)ndcore_memstream_data(ms) + ndcore_memstream_tell(ms);
            long n = 0;
            t->text = io_text_utf8(bytes, length, &n);
            if (!t->text) return no_memory("text");
            t->length = (int32_t)n;
            ndcore_memstream_skip(ms, length);
            return IO_OK;
        }
        case COMM_CIRCLE: {
            if (!left(12)) return short_read("circle beyond the block");
            auto* c = (CM_CIRCLE*)kx_alloc_msg(sizeof(CM_CIRCLE));
            if (!c) return no_memory("circle");
            o->shape = c;
            c->cx = word();
            c->cy = word();
            c->radius = word();
            return IO_OK;
        }
        case COMM_POLY_OPEN:
        case COMM_POLY_CLOSED:
        case COMM_POLY_HISTO: {
            if (!left(12)) return short_read("polygon beyond the block");
            auto* p = (CM_POLY*)kx_alloc_msg(sizeof(CM_POLY));
            if (!p) return no_memory("polygon");
            o->shape = p;
            int32_t count = word();
            word();
            p->is_open = word();
            int r = points(count, &p->points);
            if (r == IO_OK) p->count = count;
            return r;
        }
        case COMM_FREE: {
            if (!left(8)) return short_read("curve beyond the block");
            auto* f = (CM_FREE*)kx_alloc_msg(sizeof(CM_FREE));
            if (!f) return no_memory("curve");
            o->shape = f;
            int32_t count = word();
            word();
            int r = points(count, &f->points);
            if (r == IO_OK) f->count = count;
            return r;
        }
        case COMM_GRID: {
            if (!left(20)) return short_read("grid beyond the block");
            auto* g = (CM_GRID*)kx_alloc_msg(sizeof(CM_GRID));
            if (!g) return no_memory("grid");
            o->shape = g;
            g->x1 = word();
            g->y1 = word();
            g->x2 = word();
            g->y2 = word();
            g->spacing = word();
            return IO_OK;
        }
        default: { // BOX, LINE, LINE_TAIL, ARC
            if (!left(16)) return short_read("shape beyond the block");
            auto* b = (CM_BOX*)kx_alloc_msg(sizeof(CM_BOX)); // the same as CM_LINE and CM_ARC
            if (!b) return no_memory("shape");
            o->shape = b;
            b->x1 = word();
            b->y1 = word();
            b->x2 = word();
            b->y2 = word();
            return IO_OK;
        }
        }
    }
};

} // namespace

int io_wr_commentary(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    const char* fn = "io_wr_commentary";
    SLOG(fn, SLOG_ENTRY, "item %p", (void*)item);
    const CM_OBJ* head = item ? (const CM_OBJ*)item->analysis_ptr : nullptr;
    if (!head || !file || !token) {
        SLOG(fn, SLOG_EXIT, "no list head, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    token->version = 1;
    uint32_t count = 0;
    for (const CM_OBJ* o = head->next; o; o = o->next)
        count++;
    token->record_count = count;
    ND_MEMSTREAM* ms = ndcore_memstream_new(ND_ORDER_LITTLE);
    if (!ms) {
        SLOG(fn, SLOG_EXIT, "no buffer, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    for (const CM_OBJ* o = head->next; o; o = o->next)
        put_object(ms, o);
    int r = io_write_memstream(file, ms);
    ndcore_memstream_close(ms);
    SLOG(fn, SLOG_EXIT, "%u objects, %d", count, r);
    return r;
}

int io_rd_commentary(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    const char* fn = "io_rd_commentary";
    SLOG(fn, SLOG_ENTRY, "count %u length %u swap %d", token ? token->record_count : 0,
         token ? token->analysis_length : 0, swap);
    if (!item || !token) {
        SLOG(fn, SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    unsigned char* block = nullptr;
    int r = io_read_block(file, token, 0, &block);
    if (r != IO_OK) {
        SLOG(fn, SLOG_EXIT, "block not read, %d", r);
        return r;
    }
    ND_MEMSTREAM* ms = nullptr;
    if (token->record_count > 0) {
        // a block of length 0 gets an empty stream, on which a count fails
        ms = ndcore_memstream_open(block, token->analysis_length, io_ms_order(swap));
        if (!ms) r = IO_NO_MEMORY;
    }
    Reader rd{ms};
    CM_OBJ* prev = nullptr;
    for (uint32_t i = 0; r == IO_OK && i < token->record_count; i++) {
        if (!prev) {
            prev = (CM_OBJ*)kx_alloc_msg(sizeof(CM_OBJ));
            if (!prev) {
                r = rd.no_memory("list head");
                break;
            }
            item->analysis_ptr = prev;
        }
        auto* o = (CM_OBJ*)kx_alloc_msg(sizeof(CM_OBJ));
        if (!o) {
            r = rd.no_memory("object");
            break;
        }
        prev->next = o;
        prev = o;
        r = rd.object(o);
    }
    ndcore_memstream_close(ms);
    kx_huge_free_msg(block);
    SLOG(fn, SLOG_EXIT, "%d", r);
    return r;
}

void io_free_commentary(ANALYSIS_ITEM* item) {
    if (!item) return;
    ui_illus_list_free((CM_OBJ*)item->analysis_ptr);
    kx_free(item->analysis_hdr_ptr);
    item->analysis_ptr = nullptr;
    item->analysis_hdr_ptr = nullptr;
}
