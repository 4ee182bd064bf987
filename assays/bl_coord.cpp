// bl_coord.cpp - the corners of a blot cell.
//
// The grid is a parallelogram spanned by the header's upper-left,
// upper-right and lower-left corners; the header's lower-right corner plays
// no part. Positions are computed in double and rounded per axis, so two
// cells that meet compute their shared corner from the same grid position.

#include "assays/bl_coord.h"

#include "core/sl_code.h"
#include "calibration/std_list.h"
#include "imagefiles/io_jpeg.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// R: floor(t + 0.5).
double R(double t) {
    return std::floor(t + 0.5);
}

// to_int: a computed coordinate held to the int range, so corners far
// outside any image (a damaged grid) cannot overflow.
int to_int(double t) {
    return t > INT_MAX ? INT_MAX : t < INT_MIN ? INT_MIN : (int)t;
}

// grid_point: the image point of grid position (u, v).
void grid_point(const BLOT_HDR* h, int u, int v, int* x, int* y) {
    *x = to_int(h->uleft_x + R(((double)h->uright_x - h->uleft_x) * u / h->num_cols) +
                R(((double)h->lleft_x - h->uleft_x) * v / h->num_rows));
    *y = to_int(h->uleft_y + R(((double)h->uright_y - h->uleft_y) * u / h->num_cols) +
                R(((double)h->lleft_y - h->uleft_y) * v / h->num_rows));
}

} // namespace

int bl_get_coords(const BLOT_HDR* hdr, const BLOT_CELL* cells, int index, int* ul_x, int* ul_y,
                  int* ur_x, int* ur_y, int* lr_x, int* lr_y, int* ll_x, int* ll_y) {
    SLOG("bl_get_coords", SLOG_ENTRY, "hdr %p, cells %p, index %d", (const void*)hdr,
         (const void*)cells, index);
    if (!ul_x || !ul_y || !ur_x || !ur_y || !lr_x || !lr_y || !ll_x || !ll_y) {
        SLOG("bl_get_coords", SLOG_EXIT, "BIG TROUBLE: NULL out, 0");
        return 0;
    }
    if (!hdr || !cells || hdr->num_rows < 1 || hdr->num_cols < 1 || index < 0 ||
        (int64_t)index >= (int64_t)hdr->num_rows * hdr->num_cols) {
        SLOG("bl_get_coords", SLOG_EXIT, "BIG TROUBLE: no grid or no cell %d, 0", index);
        return 0;
    }
    const BLOT_CELL* c = &cells[index];
    if (c->uleft_x > 0 || c->uright_x > 0 || c->lright_x > 0 || c->lleft_x > 0) {
        *ul_x = c->uleft_x;
        *ul_y = c->uleft_y;
        *ur_x = c->uright_x;
        *ur_y = c->uright_y;
        *lr_x = c->lright_x;
        *lr_y = c->lright_y;
        *ll_x = c->lleft_x;
        *ll_y = c->lleft_y;
        SLOG("bl_get_coords", SLOG_EXIT, "stored, 1");
        return 1;
    }
    int a = index % hdr->num_cols, d = index / hdr->num_cols;
    grid_point(hdr, a, d, ul_x, ul_y);
    grid_point(hdr, a + 1, d, ur_x, ur_y);
    grid_point(hdr, a + 1, d + 1, lr_x, lr_y);
    grid_point(hdr, a, d + 1, ll_x, ll_y);
    SLOG("bl_get_coords", SLOG_EXIT, "(%d, %d) (%d, %d) (%d, %d) (%d, %d), 0", *ul_x, *ul_y, *ur_x,
         *ur_y, *lr_x, *lr_y, *ll_x, *ll_y);
    return 0;
}

void zo_blot_cell_corners(const BLOT_CELL* cell, int shift, int* ul_x, int* ul_y, int* ur_x,
                          int* ur_y, int* lr_x, int* lr_y, int* ll_x, int* ll_y) {
    if (!cell || !ul_x || !ul_y || !ur_x || !ur_y || !lr_x || !lr_y || !ll_x || !ll_y) {
        SLOG("zo_blot_cell_corners", SLOG_EXIT, "NULL input ptr");
        return;
    }
    const int dy = shift ? io_jpeg_das_top_pad() : 0;
    // moved in 64 bits and held to the int range, as computed corners are
    auto down = [dy](int32_t y) { return to_int((double)y + dy); };
    *ul_x = cell->uleft_x;
    *ul_y = down(cell->uleft_y);
    *ur_x = cell->uright_x;
    *ur_y = down(cell->uright_y);
    *lr_x = cell->lright_x;
    *lr_y = down(cell->lright_y);
    *ll_x = cell->lleft_x;
    *ll_y = down(cell->lleft_y);
}

void bl_hdr_reset(BLOT_HDR* hdr) {
    if (!hdr) return;
    hdr->num_rows = hdr->num_cols = 0;
    hdr->bg_x1 = hdr->bg_y1 = hdr->bg_x2 = hdr->bg_y2 = -1;
    hdr->norm_ii = -1.0;
    hdr->sel_norm_idx = hdr->norm_row_idx = hdr->norm_col_idx = -1;
    hdr->f &= ~BLOT_COMPOSITE;
}

int zo_blot_cell_at(int x, int y, const BLOT_HDR* hdr, const BLOT_CELL* cells, int* index, int* row,
                    int* col) {
    if (index) *index = -1;
    if (row) *row = -1;
    if (col) *col = -1;
    if (!hdr || !cells || hdr->num_rows < 1 || hdr->num_cols < 1) {
        SLOG("zo_blot_cell_at", SLOG_DETAIL4, "BIG TROUBLE: hdr %p, cells %p, -1", (const void*)hdr,
             (const void*)cells);
        return -1;
    }
    const int64_t n = (int64_t)hdr->num_rows * hdr->num_cols;
    for (int64_t i = 0; i < n && i <= INT_MAX; i++) {
        int ulx, uly, urx, ury, lrx, lry, llx, lly;
        bl_get_coords(hdr, cells, (int)i, &ulx, &uly, &urx, &ury, &lrx, &lry, &llx, &lly);
        // the box of the upper-left corner, the upper-right x and the
        // lower-left y: a point on a shared border belongs to the cell right
        // of it or below it
        if (ulx <= x && x < urx && uly <= y && y < lly) {
            if (index) *index = (int)i;
            if (row) *row = (int)(i / hdr->num_cols);
            if (col) *col = (int)(i % hdr->num_cols);
            return (int)i;
        }
    }
    return -1;
}

int zo_blot_point_is_standard(int x, int y, const STDLIST* first, const STDLIST* second) {
    for (const STDLIST* list : {first, second}) {
        if (!list || !list->markers) continue;
        for (int i = 0; i < list->num_points && i < list->capacity; i++)
            if (list->markers[i].ix == x && list->markers[i].iy == y) return 1;
    }
    return 0;
}

namespace {

// NAME_BYTES: the bytes of a cell name taken from a line.
constexpr size_t NAME_BYTES = 19;

// utf8_cut: the length, at most limit, of the first bytes of s (len bytes)
// that end on a character boundary.
size_t utf8_cut(const unsigned char* s, size_t len, size_t limit) {
    if (len <= limit) return len;
    size_t n = limit;
    // a continuation byte right after the cut: the character it belongs
    // to starts before the cut and goes whole
    while (n > 0 && (s[n] & 0xC0) == 0x80)
        n--;
    return n;
}

} // namespace

int bl_read_cell_names(const char* text, size_t size, const BLOT_HDR* hdr, BLOT_CELL* cells,
                       int blank) {
    if (!hdr || !cells || hdr->num_rows < 1 || hdr->num_cols < 1 || (!text && size)) return 0;
    const int64_t n = (int64_t)hdr->num_rows * hdr->num_cols;
    char prev[NAME_BYTES + 1] = "";
    size_t at = 0;
    int64_t named = 0;
    for (; named < n && at < size; named++) {
        const auto* line = (const unsigned char*)text + at;
        const void* nl = std::memchr(line, '\n', size - at);
        size_t len = nl ? (size_t)((const unsigned char*)nl - line) : size - at;
        at += len + (nl ? 1 : 0);
        if (len > 0 && line[len - 1] == '\r') len--;
        while (len > 0 && line[0] < 0x20) {
            line++;
            len--;
        }
        char name[NAME_BYTES + 1];
        const size_t keep = utf8_cut(line, len, NAME_BYTES);
        std::memcpy(name, line, keep);
        name[keep] = 0;
        if (blank && std::strcmp(name, prev) == 0) {
            name[0] = 0;
        } else {
            std::memcpy(prev, name, sizeof prev);
        }
        BLOT_CELL& cell = cells[named];
        std::memset(cell.name, 0, sizeof cell.name);
        std::memcpy(cell.name, name, std::strlen(name));
    }
    return (int)named;
}
