// ih_band.cpp - the marks of bands and standards (see ih_band.h).
//
// The standards rows are read through the list's own links (next_val,
// prev_val), which are valid only while the list is clean: the row
// functions of the list clean it first, and nothing here changes it except
// the reference curve's sort, which leaves it dirty. Counts and precisions
// come from stored lists and are not trusted: a marker count beyond the
// array draws nothing, a chain of links is followed at most as many steps
// as the list has markers, and a precision is taken as 0..10.
//
// Marker positions are doubles; they are drawn at their whole pixels, and
// the extrapolated ends of a row are computed in double and kept within
// 32 bits, so a steep row never wraps.
//
// GUI thread only.

#include "display/ih_band.h"

#include "calibration/std_int.h"
#include "calibration/std_list.h"
#include "calibration/std_sort.h"
#include "core/sl_code.h"
#include "display/ih_image.h"
#include "lanes/sp_make.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t SPOT_STATE_BITS = 6; // a band's state: flag bits 6-7

// markers_of: the markers in use of a list whose count fits its array, or
// null (and 0) for any other list.
MARKER* markers_of(const STDLIST* list, int* count) {
    *count = 0;
    if (!list || !list->markers || list->num_points < 1 || list->num_points > list->capacity)
        return nullptr;
    *count = list->num_points;
    return list->markers;
}

// pixel: a coordinate of a marker as the whole pixel it lies in, within
// 32 bits.
int32_t pixel(double v) {
    if (!(v == v)) return -1; // NaN: a point the primitives refuse
    return (int32_t)std::clamp(std::trunc(v), (double)INT32_MIN, (double)INT32_MAX);
}

// precision: a list's decimals as a label can show them.
int precision(const STDLIST* list) {
    return std::clamp<int32_t>(list->precision, 0, 10);
}

void pen(ND_WIDGET w, DRAW_COLOR c) {
    ih_ann_color_config(w, c, DRAW_NONE, PEN_1, 0);
}

// own_color: a marker's colour: the selected colour for a selected marker.
DRAW_COLOR own_color(const MARKER* m, DRAW_COLOR color, DRAW_COLOR selected_color) {
    return (m->flags & MARKER_SELECTED) ? selected_color : color;
}

// end_y: the y at column x of the line through the end marker a and its
// neighbour b, level at a's y when they share a column; computed in
// double, within 32 bits.
int32_t end_y(const MARKER* a, const MARKER* b, double x) {
    double ax = std::trunc(a->x), ay = std::trunc(a->y), bx = std::trunc(b->x),
           by = std::trunc(b->y);
    if (ax == bx) return pixel(ay);
    return pixel(ay + (x - ax) * (by - ay) / (bx - ax));
}

void label(ND_WIDGET w, const MARKER* m, const char* text, const IH_IMAGE* image) {
    ih_draw_std_label(w, pixel(m->x), pixel(m->y), text, image);
}

int cmp_x(const void* a, const void* b) {
    double x = ((const MARKER*)a)->x, y = ((const MARKER*)b)->x;
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

DRAW_COLOR ih_band_color(const SPOT* band, int selected, DRAW_COLOR a, DRAW_COLOR b, DRAW_COLOR c,
                         DRAW_COLOR d) {
    const uint32_t s = (band->flags >> SPOT_STATE_BITS) & 3, w = band->flags2;
    const bool bit0 = w & (1u << 0), bit1 = w & (1u << 1), bit2 = w & (1u << 2),
               bit5_or_7 = w & ((1u << 5) | (1u << 7));
    switch (s) {
    case 1:
        return bit5_or_7 ? c : d;
    case 2:
        return bit0 && selected ? b : a;
    default:
        if (bit1) return a;
        return bit5_or_7 || !bit2 ? c : d;
    }
}

void ih_draw_band(ND_WIDGET w, const SPOT* band, const IH_IMAGE* image, int selected, int show_stem,
                  DRAW_COLOR a, DRAW_COLOR b, DRAW_COLOR c, DRAW_COLOR d) {
    if (!band) return;
    pen(w, ih_band_color(band, selected, a, b, c, d));
    ih_draw_tick(w, band->x, band->y, 10, image, show_stem && (band->flags & SPOT_ADDED));
}

MARKER* ih_find_marker(STDLIST* list, double value) {
    int n = 0;
    MARKER* m = markers_of(list, &n);
    for (int i = 0; i < n; i++)
        if (std::fabs(m[i].value - value) < 0.0001) {
            MARKER* first = &m[i];
            // back along the row; a chain longer than the list is broken
            for (int k = 0; first->prev_val && k < n; k++)
                first = first->prev_val;
            return first;
        }
    return nullptr;
}

void ih_draw_std_label(ND_WIDGET w, int32_t x, int32_t y, const char* text, const IH_IMAGE* image) {
    int32_t tw = 0, th = 0;
    ih_text_size(w, text, image, &tw, &th);
    const int64_t left = (int64_t)x - tw / 2, top = (int64_t)y - 6 - th;
    ih_draw_text(w, (int32_t)std::clamp<int64_t>(left, 0, INT32_MAX),
                 (int32_t)std::clamp<int64_t>(top, 0, INT32_MAX), text, image, 0);
}

void ih_draw_stds(ND_WIDGET w, STDLIST* list, const IH_IMAGE* image, int lines, int marks,
                  double ref, DRAW_COLOR color, DRAW_COLOR selected_color) {
    SLOG("ih_draw_stds", SLOG_ENTRY, "list %p lines %d marks %d ref %g", (void*)list, lines, marks,
         ref);
    if (!list || !image) return;
    pen(w, color);
    const int rows = std_num_rows(list); // cleans a dirty list
    int count = 0;
    if (!markers_of(list, &count)) return;
    const double right = (double)image->file_width * image->res_factor;
    std::vector<const MARKER*> row;
    char text[64];
    for (int r = 0; r < rows; r++) {
        const double value = std_row_value(list, r);
        std::snprintf(text, sizeof text, "%.*f", precision(list), value);
        if (std::fabs(value - ref) < 0.0001) continue;
        const MARKER* first = ih_find_marker(list, value);
        if (!first) continue;
        row.clear();
        for (const MARKER* m = first; m && (int)row.size() < count; m = m->next_val)
            row.push_back(m);

        if (row.size() > 1) {
            // the row's line is selected when all of its active markers are
            bool all_selected = true;
            for (const MARKER* m : row)
                if ((m->flags & MARKER_ACTIVE) && !(m->flags & MARKER_SELECTED))
                    all_selected = false;
            const DRAW_COLOR line_color = all_selected ? selected_color : color;
            for (size_t i = 1; i < row.size(); i++) {
                const MARKER *p = row[i - 1], *m = row[i];
                if (lines) {
                    pen(w, line_color);
                    ih_draw_line(w, pixel(p->x), pixel(p->y), pixel(m->x), pixel(m->y), image);
                }
                if (marks && (m->flags & MARKER_ACTIVE)) {
                    pen(w, own_color(m, color, selected_color));
                    ih_draw_xmark(w, pixel(m->x), pixel(m->y), 10, image);
                }
            }
            if (lines) {
                const MARKER *a = row[0], *last = row.back();
                pen(w, own_color(a, color, selected_color));
                label(w, a, text, image);
                if (marks && (a->flags & MARKER_ACTIVE))
                    ih_draw_xmark(w, pixel(a->x), pixel(a->y), 10, image);
                // the last marker has its mark from the row already
                pen(w, own_color(last, color, selected_color));
                label(w, last, text, image);
                // the row runs on to both sides of the image
                const MARKER* b = row[1];
                const MARKER* before = row[row.size() - 2];
                pen(w, line_color);
                ih_draw_line(w, pixel(a->x), pixel(a->y), 0, end_y(a, b, 0.0), image);
                ih_draw_line(w, pixel(last->x), pixel(last->y), pixel(right),
                             end_y(last, before, std::trunc(right)), image);
            }
        } else {
            const MARKER* a = row[0];
            pen(w, own_color(a, color, selected_color));
            ih_draw_xmark(w, pixel(a->x), pixel(a->y), 10, image);
            label(w, a, text, image);
            if (lines) ih_draw_line(w, 0, pixel(a->y), pixel(right), pixel(a->y), image);
        }
    }
    SLOG("ih_draw_stds", SLOG_EXIT, "%d rows", rows);
}

void ih_draw_marker_curve(ND_WIDGET w, const IH_IMAGE* image, STDLIST* list) {
    int n = 0;
    if (!markers_of(list, &n) || n < 2) return;
    // sorting moves the markers the row links point at: the list is left
    // dirty, and its next reader cleans it again
    std_sort_list(list, cmp_x);
    const MARKER* m = list->markers;
    for (int i = 0; i + 1 < n; i++) {
        if (m[i].flags & MARKER_ACTIVE) ih_draw_xmark(w, pixel(m[i].x), pixel(m[i].y), 10, image);
        ih_draw_line(w, pixel(m[i].x), pixel(m[i].y), pixel(m[i + 1].x), pixel(m[i + 1].y), image);
    }
}
