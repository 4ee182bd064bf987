// vy_quant.cpp - band quantification: strips, shared band windows, the
// band width estimate, and the integrated intensity and area of a band.
//
// A band is measured in a square window taken from its lane's image strip.
// The automatic window is shared by all bands and kept between them: a band
// needing the window size of the one before only moves it and reloads its
// pixels, so a lane of equal bands allocates one window. The band's own
// window borrows the shared window's rows, which is why a band's result
// must be released before the next band moves the window. The window for
// marked bounds is kept apart the same way.
//
// Where the time goes: reading the strip (one read of the rectangle, whose
// pixel buffer becomes the strip without a copy), loading each band's
// window (one conversion pass), the bound search (thirteen cross-sections of
// the window's height), and the intensity lookup of every pixel inside the
// outline. Lookups of 8-bit values are kept in a table for the band; 16-bit
// values reuse the last lookup while a run repeats one value (saturated
// bands).
//
// The state of a band is read with its failure bit masked off, so a band
// whose marked bounds failed once is still treated as marked.

#include "lanes/vy_quant.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_tvx.h"
#include "lanes/ln_feat.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_util.h"
#include "lanes/vy_bnds.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QT_WINDOW* s_auto_window = nullptr;       // the shared window of automatic quantification
int s_auto_size = VY_START_WINDOW_SIZE;   // its remembered size
QT_WINDOW* s_marked_window = nullptr;     // the shared window of marked bounds
int s_marked_size = VY_START_WINDOW_SIZE; // its remembered size

// lane_width: the lane's full width, left_width + right_width + 1.
int lane_width(const LANE* lane) {
    return lane->left_width + lane->right_width + 1;
}

// is_marked: the band's bounds were marked or copied by the user (its state
// 11, with or without the failure bit).
bool is_marked(const SPOT* band) {
    return (band->flags & SPOT_STATE_MASK & ~(uint32_t)SPOT_QT_FAILED) == SPOT_STATE_MARKED;
}

// fail: marks the band's quantification failed with the code in qt_status;
// traced as the caller's exit.
int fail(const char* caller, SPOT* band, int code, const char* why) {
    band->flags |= SPOT_QT_FAILED;
    band->qt_status = (int8_t)code;
    SLOG(caller, SLOG_EXIT, "%s, qt_status %d, 0", why, code);
    return 0;
}

// byte_extent: an extent as the band's byte keeps it, clamped to -128..127.
int8_t byte_extent(int v) {
    return (int8_t)std::clamp(v, -128, 127);
}

// stored_extent: the extent of a band whose width is not estimated: its
// stored byte, or half its width where the byte holds a failure code or
// the clamp.
int stored_extent(const SPOT* band, int8_t v) {
    return v < 0 || v == 127 ? band->width / 2 : v;
}

// run_inside: the columns first..last of run t of the window that lie in
// its extents (the image's part); false when none does.
bool run_inside(const QT_WINDOW* w, const RUN_TABLE* runs, int t, int* first, int* last) {
    const int n = w->size, r = runs->row[t];
    const int left = w->cx - n / 2, top = w->cy - n / 2;
    if (r < 0 || r >= n || top + r < w->y_top || top + r > w->y_bottom) return false;
    *first = std::max({0, runs->first[t], w->x_left - left});
    *last = std::min({n - 1, runs->last[t], w->x_right - left});
    return *first <= *last;
}

// fail_unmeasured: marks the band's quantification failed without a code,
// for a band whose own window cannot be attached.
int fail_unmeasured(const char* caller, SPOT* band, const char* why) {
    band->flags |= SPOT_QT_FAILED;
    SLOG(caller, SLOG_EXIT, "%s, 0", why);
    return 0;
}

// pixel_size: value x 10^exponent.
double pixel_size(int32_t value, int32_t exponent) {
    return value * std::pow(10.0, exponent);
}

// fresh_result: releases a result the band still holds and attaches a new
// one on shared; null when that cannot be done.
VY_RESULT* fresh_result(SPOT* band, QT_WINDOW* shared) {
    if (band->result) vy_free_result(&band->result);
    if (band->result) return nullptr;
    return vy_attach_result(band, shared);
}

// OdCache: the lookup of pixel values, remembered for 8-bit values and for
// the last value looked up.
class OdCache {
  public:
    explicit OdCache(const IMGINTINFO* lookup) : lookup_(lookup) {}
    double od(uint32_t v) {
        if (v < 256) {
            if (!known_[v]) {
                small_[v] = ih_lookup_val(lookup_, v);
                known_[v] = true;
            }
            return small_[v];
        }
        if (v != last_) {
            last_ = v;
            last_od_ = ih_lookup_val(lookup_, v);
        }
        return last_od_;
    }

  private:
    const IMGINTINFO* lookup_;
    double small_[256];
    bool known_[256] = {};
    uint32_t last_ = 0; // below 256: never a cached large value
    double last_od_ = 0;
};

// slog_ints: the values in lines of 16 under the caller's name.
void slog_ints(const char* caller, const char* what, const int32_t* v, int n) {
    if (!v || n <= 0) {
        SLOG(caller, SLOG_DETAIL4, "%s: none", what);
        return;
    }
    char line[16 * 12 + 1];
    for (int i = 0; i < n; i += 16) {
        int at = 0;
        for (int k = i; k < n && k < i + 16; k++)
            at += std::snprintf(line + at, sizeof line - (size_t)at, " %d", v[k]);
        SLOG(caller, SLOG_DETAIL4, "%s[%d..]:%s", what, i, line);
    }
}

} // namespace

void ln_x_extent(const LANE* lane, int* largest, int* smallest) {
    int hi = 0, lo = 0;
    if (lane && lane->center_coords && lane->num_center_points > 0) {
        int max_x = lane->center_coords[0].x, min_x = max_x;
        for (int i = 1; i < lane->num_center_points; i++) {
            max_x = std::max(max_x, lane->center_coords[i].x);
            min_x = std::min(min_x, lane->center_coords[i].x);
        }
        hi = max_x + lane->right_width;
        lo = min_x - lane->left_width;
    }
    if (largest) *largest = hi;
    if (smallest) *smallest = lo;
}

namespace {

// Rect: image columns x0..x1 and rows y0..y1, inclusive.
struct Rect {
    int64_t x0, x1, y0, y1;
};

// strip_rect: the rectangle of the lane's strip (row -1: the whole lane,
// else around the row) clipped to an image of width x height; empty (x0 >
// x1 or y0 > y1) when it lies outside. The lane has centre points.
Rect strip_rect(const LANE* lane, int width, int height, int row) {
    const int64_t w = lane_width(lane);
    int largest, smallest;
    ln_x_extent(lane, &largest, &smallest);
    Rect r{std::max<int64_t>(0, smallest - w), std::min<int64_t>(width - 1, largest + w), 0, 0};
    if (row == -1) {
        r.y0 = lane->center_coords[0].y - w;
        r.y1 = lane->center_coords[lane->num_center_points - 1].y + w;
    } else {
        r.y0 = row - 2 * w;
        r.y1 = row + 2 * w;
    }
    r.y0 = std::max<int64_t>(0, r.y0);
    r.y1 = std::min<int64_t>(height - 1, r.y1);
    return r;
}

bool has_points(const LANE* lane) {
    return lane && lane->center_coords && lane->num_center_points > 0;
}

// read_rect: the rectangle of the native image at path (bits deep) into
// strip, with the pixel size of info. 0; -1 when it cannot be read.
int read_rect(const char* caller, const char* path, int bits, const Rect& r, const IMG_INFO* info,
              LN_STRIP* strip) {
    const ND_RECT rect{(int32_t)r.x0, (int32_t)r.y0, (int32_t)(r.x1 - r.x0 + 1),
                       (int32_t)(r.y1 - r.y0 + 1)};
    ND_IMAGE image = io_create_image(IO_SIZE{rect.w, rect.h}, bits);
    if (!image) {
        SLOG(caller, SLOG_EXIT, "no image buffer, -1");
        return -1;
    }
    if (!io_read_tvximage(path, image, &rect, 1.0)) {
        ndvgm_image_free_pixels(image);
        ndvgm_object_free(image);
        SLOG(caller, SLOG_EXIT, "read failed, -1");
        return -1;
    }
    // the image's buffer becomes the strip's
    strip->pixels = (uint8_t*)ndvgm_image_pixels(image);
    ndvgm_image_set_pixels(image, nullptr);
    ndvgm_object_free(image);
    strip->x_first = (int32_t)r.x0;
    strip->x_last = (int32_t)r.x1;
    strip->y_first = (int32_t)r.y0;
    strip->y_last = (int32_t)r.y1;
    strip->bytes = bits / 8;
    strip->pw_value = info->x_resolution;
    strip->pw_exp = info->x_scale;
    strip->ph_value = info->y_resolution;
    strip->ph_exp = info->y_scale;
    SLOG(caller, SLOG_EXIT, "0: columns %d..%d, rows %d..%d", strip->x_first, strip->x_last,
         strip->y_first, strip->y_last);
    return 0;
}

} // namespace

int ln_rd_img(const LANE* lane, LN_STRIP* strip, const IMG_INFO* info, const char* path, int row) {
    SLOG("ln_rd_img", SLOG_ENTRY, "lane %p, <%s>, row %d", (const void*)lane, path ? path : "",
         row);
    if (!strip) return -1;
    *strip = LN_STRIP{};
    if (!has_points(lane) || !info || !path) {
        SLOG("ln_rd_img", SLOG_EXIT, "no lane, image description or path, -1");
        return -1;
    }
    int bits = 0;
    IO_SIZE size{};
    if (!io_query_image(path, &bits, &size)) {
        SLOG("ln_rd_img", SLOG_EXIT, "not a native image, -1");
        return -1;
    }
    const Rect r = strip_rect(lane, size.width, size.height, row);
    if (r.x0 > r.x1 || r.y0 > r.y1) {
        SLOG("ln_rd_img", SLOG_EXIT, "lane outside the image, -1");
        return -1;
    }
    strip->image_width = size.width;
    strip->image_height = size.height;
    return read_rect("ln_rd_img", path, bits, r, info, strip);
}

int ln_rd_lanes(LANE* const* lanes, int count, LN_STRIP* all, const IMG_INFO* info,
                const char* path, long long limit) {
    SLOG("ln_rd_lanes", SLOG_ENTRY, "%d lanes, <%s>", count, path ? path : "");
    if (!all) return -1;
    *all = LN_STRIP{};
    int bits = 0;
    IO_SIZE size{};
    if (!lanes || !info || !path || !io_query_image(path, &bits, &size)) {
        SLOG("ln_rd_lanes", SLOG_EXIT, "no lanes, image description or native image, -1");
        return -1;
    }
    // the box around every lane's strip
    Rect box{INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN};
    for (int i = 0; i < count; i++) {
        if (!has_points(lanes[i])) continue;
        const Rect r = strip_rect(lanes[i], size.width, size.height, -1);
        if (r.x0 > r.x1 || r.y0 > r.y1) continue;
        box = {std::min(box.x0, r.x0), std::max(box.x1, r.x1), std::min(box.y0, r.y0),
               std::max(box.y1, r.y1)};
    }
    if (box.x0 > box.x1 || box.y0 > box.y1) {
        SLOG("ln_rd_lanes", SLOG_EXIT, "no lane in the image, -1");
        return -1;
    }
    if ((box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1) * (bits / 8) > limit) {
        SLOG("ln_rd_lanes", SLOG_EXIT, "box above %lld bytes, -1", limit);
        return -1;
    }
    all->image_width = size.width;
    all->image_height = size.height;
    return read_rect("ln_rd_lanes", path, bits, box, info, all);
}

int ln_strip_view(const LANE* lane, const LN_STRIP* all, LN_STRIP* strip, int row) {
    if (!strip) return -1;
    *strip = LN_STRIP{};
    if (!has_points(lane) || !all || !all->pixels) return -1;
    const Rect r = strip_rect(lane, all->image_width, all->image_height, row);
    if (r.x0 > r.x1 || r.y0 > r.y1 || r.x0 < all->x_first || r.x1 > all->x_last ||
        r.y0 < all->y_first || r.y1 > all->y_last)
        return -1;
    *strip = *all;
    strip->stride = (int32_t)ln_strip_stride(all);
    strip->pixels =
        all->pixels + (r.y0 - all->y_first) * strip->stride + (r.x0 - all->x_first) * all->bytes;
    strip->x_first = (int32_t)r.x0;
    strip->x_last = (int32_t)r.x1;
    strip->y_first = (int32_t)r.y0;
    strip->y_last = (int32_t)r.y1;
    strip->view = 1;
    return 0;
}

void ln_free_strip(LN_STRIP* strip) {
    if (!strip) return;
    if (!strip->view) kx_huge_free_msg(strip->pixels);
    strip->pixels = nullptr;
}

int vy_band_window_size(const SPOT* band) {
    if (!band) return -1;
    const int64_t wd = band->width, ht = band->height, f = band->band_fw;
    if (wd < 1 || wd / 2 >= 257) return -1;
    const int64_t e = 2 * std::clamp<int64_t>((2 * f - 3) / 2, 0, 6) + 3;
    const int64_t t = std::max({f, ht / 2, wd / 14});
    const int64_t r = vy_reach((int)std::min<int64_t>(t, 1 << 28));
    int64_t size = r < wd / 20 ? wd + 2 * e + 2 * (2 * wd / 20) + 2 : wd + 4 * r + 2 * e + 2;
    size |= 1;
    return size > (1 << 28) ? -1 : (int)size;
}

int vy_mb_windowsize(SPOT* band, int count, const LN_POINT* points, int limit) {
    if (!band) return -1;
    int64_t dx = 0, dy = 0;
    if (points && count > 0) {
        int64_t min_x = points[0].x, max_x = min_x, min_y = points[0].y, max_y = min_y;
        for (int k = 1; k < count; k++) {
            min_x = std::min<int64_t>(min_x, points[k].x);
            max_x = std::max<int64_t>(max_x, points[k].x);
            min_y = std::min<int64_t>(min_y, points[k].y);
            max_y = std::max<int64_t>(max_y, points[k].y);
        }
        dx = std::max(band->x - min_x, max_x - band->x);
        dy = std::max(band->y - min_y, max_y - band->y);
    }
    const int64_t wd = std::min<int64_t>(2 * dx + 1, INT32_MAX);
    const int64_t ht = std::min<int64_t>(2 * dy + 1, INT32_MAX);
    band->width = (int32_t)wd;
    band->height = (int32_t)ht;
    const int64_t size = std::max(wd, ht) | 1;
    if ((limit == 1 && size > 256) || size > INT32_MAX) return -1;
    return (int)size;
}

int vy_quantwin(QT_WINDOW** shared, SPOT* band, const LN_STRIP* strip, int reuse) {
    SLOG("vy_quantwin", SLOG_ENTRY, "band %p, reuse %d", (void*)band, reuse);
    if (!shared || !band) return QT_WINDOW_NOT_ALLOCATED;
    const int s = vy_band_window_size(band);
    if (s < 0) {
        SLOG("vy_quantwin", SLOG_EXIT, "no window size, -85");
        return QT_NO_WINDOW_SIZE;
    }
    if (*shared) {
        if (reuse && (*shared)->size >= s) {
            SLOG("vy_quantwin", SLOG_EXIT, "size %d kept for %d, 0", (*shared)->size, s);
            return 0;
        }
        if (s == s_auto_size && (*shared)->size == s) {
            // the same size: move the window to the band
            (*shared)->cx = band->x;
            (*shared)->cy = band->y;
            const int r = vy_load_window(*shared, strip) ? 0 : QT_WINDOW_NOT_LOADED;
            SLOG("vy_quantwin", SLOG_EXIT, "moved, %d", r);
            return r;
        }
        qt_free_window(*shared);
        *shared = nullptr;
    }
    if (s > 4) s_auto_size = s;
    *shared = qt_alloc_window(band->x, band->y, s_auto_size);
    if (!*shared) {
        SLOG("vy_quantwin", SLOG_EXIT, "size %d not allocated, -83", s_auto_size);
        return QT_WINDOW_NOT_ALLOCATED;
    }
    if (!vy_load_window(*shared, strip)) {
        SLOG("vy_quantwin", SLOG_EXIT, "not loaded, -41");
        return QT_WINDOW_NOT_LOADED;
    }
    SLOG("vy_quantwin", SLOG_EXIT, "size %d made, 0", s_auto_size);
    return 0;
}

int vy_band_width(SPOT* band, const QT_WINDOW* window, int* left, int* right) {
    SLOG("vy_band_width", SLOG_ENTRY, "band %p, window %p", (void*)band, (const void*)window);
    if (!band || !window || !window->rows || window->size < 1) return 0;
    const int n_win = window->size, h = n_win / 2;
    // the extents as found; the band's bytes keep them clamped
    int le = band->width / 2, re = band->width / 2;
    auto keep = [&]() {
        if (left) *left = le;
        if (right) *right = re;
        band->left_ext = byte_extent(le);
        band->right_ext = byte_extent(re);
    };
    const int64_t b = band->height != 0 ? band->height : 2 * (int64_t)band->band_fw;
    const int n = (int)std::min<int64_t>(n_win, (int64_t)(band->width * 2.5 + 1));
    if (n < 1) {
        keep();
        SLOG("vy_band_width", SLOG_EXIT, "no columns, 1");
        return 1;
    }
    const int d = (int)std::clamp<int64_t>(std::min<int64_t>(n_win, 4 * b) / 2, 0, (n_win - 1) / 2);
    const int c0 = h - n / 2;

    LANE* tmp = ln_make_lane();
    int32_t* p = tmp ? (int32_t*)kx_alloc_msg((long)n * (long)sizeof(int32_t)) : nullptr;
    if (!p) {
        ln_free_lane(tmp);
        keep();
        SLOG("vy_band_width", SLOG_EXIT, "no memory, 0");
        return 0;
    }
    // the horizontal profile: each column's mean over the rows around the
    // middle, summed row by row
    std::vector<int64_t> sums((size_t)n, 0);
    for (int r = h - d; r <= h + d; r++) {
        const int32_t* row = window->rows[r] + c0;
        for (int j = 0; j < n; j++)
            sums[(size_t)j] += row[j];
    }
    for (int j = 0; j < n; j++)
        p[j] = (int32_t)(sums[(size_t)j] / (2 * d + 1));
    tmp->data_values = p;
    tmp->num_data_values = n;
    tmp->min_top_band_thick = tmp->min_bot_band_thick = band->width / 4;
    tmp->band_threshold = 1;
    tmp->band_threshold2 = 0;
    ln_detect_features(tmp, 0, 0);

    // the lowest valley left of the centre (the nearer on equal values) and
    // at or right of it (the first on equal values)
    const int k = n / 2, c = p[k];
    int i = -1, j = -1;
    for (const FEATURE* f = tmp->valley->next; f; f = f->next) {
        const int pos = f->feat.y;
        if (pos < 0 || pos >= n) continue;
        if (pos < k) {
            if (i < 0 || p[pos] <= p[i]) i = pos;
        } else if (j < 0 || p[pos] < p[j]) {
            j = pos;
        }
    }
    if (i >= 0 && j >= 0) {
        const int e = p[i], g = p[j];
        const int left_level = (int)(0.4 * (c - e) + e), right_level = (int)(0.4 * (c - g) + g);
        while (i < n - 1 && p[i] < left_level)
            i++;
        while (j > 0 && p[j] < right_level)
            j--;
        const int lw = k - i + 1, rw = j - k + 1;
        if (0.33 * rw <= lw && lw <= 3.0 * rw) {
            band->width = j - i + 1;
            le = k - i;
            re = j - k;
        }
    }
    ln_free_lane(tmp);
    keep();
    SLOG("vy_band_width", SLOG_EXIT, "1: width %d, left %d, right %d", band->width, le, re);
    return 1;
}

int vy_marked_bounds(SPOT* band, VY_RESULT* result, int count, const LN_POINT* points) {
    if (!band || !result || !result->own_win) return count;
    const QT_WINDOW* own = result->own_win;
    const int dx = own->size / 2 - own->cx, dy = own->size / 2 - own->cy;
    for (int k = 0; k < 36; k++) {
        if (points && k < count) {
            result->img_bnd_x[k] = points[k].x;
            result->img_bnd_y[k] = points[k].y;
            result->win_bnd_x[k] = points[k].x + dx;
            result->win_bnd_y[k] = points[k].y + dy;
        } else {
            result->img_bnd_x[k] = result->img_bnd_y[k] = -1;
            result->win_bnd_x[k] = result->win_bnd_y[k] = -1;
        }
    }
    result->xsec_col[0] = band->x + dx;
    result->xsec_row[0] = band->y + dy;
    return count;
}

long vy_spotstats(const QT_WINDOW* window, const RUN_TABLE* runs, SPOT* band, const LANE* lane,
                  const IMGINTINFO* lookup, double pw, double ph) {
    if (!window || !window->rows || !runs || !band) return 0;
    const int n = window->size;
    OdCache cache(lookup);
    double sum = 0;
    long count = 0;
    for (int t = 0; t < runs->count; t++) {
        int a = 0, b = -1;
        if (!run_inside(window, runs, t, &a, &b)) continue;
        const int r = runs->row[t];
        const double base = ih_lookup_dval(lookup, ln_baseline_dval(window->cy + r - n / 2, lane));
        const int32_t* row = window->rows[r];
        for (int x = a; x <= b; x++) {
            const double od = cache.od((uint32_t)row[x]) - base;
            if (od > 0) sum += od;
        }
        count += b - a + 1;
    }
    band->ii = sum * pw * ph;
    band->area = (double)count * pw * ph;
    return count;
}

int vy_GetII(SPOT* band, const LANE* lane, int skip_check, const IMGINTINFO* lookup, double pw,
             double ph) {
    SLOG("vy_GetII", SLOG_ENTRY, "band %p, skip check %d", (void*)band, skip_check);
    VY_RESULT* result = band ? (VY_RESULT*)band->result : nullptr;
    if (!result || !result->own_win) {
        SLOG("vy_GetII", SLOG_EXIT, "no result, 0");
        return 0;
    }
    int code = skip_check ? 1 : vy_check_bounds(band);
    RUN_TABLE runs;
    runs.count = 0;
    if (code == 1) code = vy_fdarea(band, &runs);
    if (code != 1) {
        band->left_ext = (int8_t)code;
        SLOG("vy_GetII", SLOG_EXIT, "code %d, 0", code);
        return 0;
    }
    if (!ln_xyinlane(band->x, band->y, lane)) {
        band->left_ext = VY_BAND_NOT_IN_LANE;
        SLOG("vy_GetII", SLOG_EXIT, "centre not in the lane, 0");
        return 0;
    }
    // an outline wholly outside the image measures nothing
    bool any = false;
    for (int t = 0; t < runs.count && !any; t++) {
        int a = 0, b = -1;
        any = run_inside(result->own_win, &runs, t, &a, &b);
    }
    if (!any) {
        band->left_ext = VY_INVALID_BOUNDS;
        SLOG("vy_GetII", SLOG_EXIT, "no pixel of the image inside, 0");
        return 0;
    }
    vy_spotstats(result->own_win, &runs, band, lane, lookup, pw, ph);
    SLOG("vy_GetII", SLOG_EXIT, "1: ii %g, area %g", band->ii, band->area);
    return 1;
}

int vy_segment(SPOT* band, const LANE* lane, const IMGINTINFO* lookup, double pw, double ph,
               int find) {
    if (!vy_FdBnds(lane, band, find)) return 0;
    return vy_GetII(band, lane, !find, lookup, pw, ph);
}

int vy_doquant(SPOT* band, const LANE* lane, const LN_STRIP* strip, const IMGINTINFO* lookup,
               int find) {
    SLOG("vy_doquant", SLOG_ENTRY, "band %p, lane %p, find %d", (void*)band, (const void*)lane,
         find);
    if (!band || !lane || !strip) {
        SLOG("vy_doquant", SLOG_EXIT, "no band, lane or strip, 0");
        return 0;
    }
    // the lookup is used as stored: no compatibility conversion is set
    ih_get_ODcompatability();
    const bool marked = is_marked(band);
    const int w = lane_width(lane);
    if (!marked) band->width = w;
    // a result still held borrows from the window about to move
    if (band->result) vy_free_result(&band->result);
    int r = vy_quantwin(&s_auto_window, band, strip, 0);
    if (r != 0) return fail("vy_doquant", band, r, "no window");
    int left = 0, right = 0;
    if (!marked) {
        if (!vy_band_width(band, s_auto_window, &left, &right))
            return fail("vy_doquant", band, QT_NO_BAND_WIDTH, "no width");
        r = vy_quantwin(&s_auto_window, band, strip, 1);
        if (r != 0) {
            band->width = w;
            r = vy_quantwin(&s_auto_window, band, strip, 0);
            if (r != 0) return fail("vy_doquant", band, r, "no window for the band's width");
        }
    }
    VY_RESULT* result = fresh_result(band, s_auto_window);
    if (!result) return fail_unmeasured("vy_doquant", band, "own window does not fit");
    if (marked) {
        left = stored_extent(band, band->left_ext);
        right = stored_extent(band, band->right_ext);
    }
    result->left_ext = left;
    result->right_ext = right;
    const double pw = pixel_size(strip->pw_value, strip->pw_exp);
    const double ph = pixel_size(strip->ph_value, strip->ph_exp);
    const int ok = vy_segment(band, lane, lookup, pw, ph, find);
    if (!ok) band->flags |= SPOT_QT_FAILED;
    SLOG("vy_doquant", SLOG_EXIT, "%d (left_ext %d)", ok, band->left_ext);
    return ok;
}

int vy_mb_doquant(SPOT* band, const LANE* lane, int count, const LN_POINT* points,
                  const LN_STRIP* strip, const IMGINTINFO* lookup) {
    SLOG("vy_mb_doquant", SLOG_ENTRY, "band %p, %d points", (void*)band, count);
    if (!band || !lane || !strip) {
        SLOG("vy_mb_doquant", SLOG_EXIT, "no band, lane or strip, 0");
        return 0;
    }
    if (band->width == 0) band->width = lane_width(lane);
    const int s = vy_mb_windowsize(band, count, points, 1);
    if (s < 0)
        return fail("vy_mb_doquant", band, QT_MARKED_WINDOW_TOO_LARGE, "marked window too large");
    if (band->result) vy_free_result(&band->result);
    if (!s_marked_window || s_marked_window->size != s) {
        qt_free_window(s_marked_window);
        if (s > 4) s_marked_size = s;
        s_marked_window = qt_alloc_window(band->x, band->y, s_marked_size);
        if (!s_marked_window)
            return fail("vy_mb_doquant", band, QT_WINDOW_NOT_ALLOCATED, "no marked window");
    }
    s_marked_window->cx = band->x;
    s_marked_window->cy = band->y;
    if (!vy_load_window(s_marked_window, strip))
        return fail("vy_mb_doquant", band, QT_WINDOW_NOT_LOADED, "marked window not loaded");
    VY_RESULT* result = fresh_result(band, s_marked_window);
    if (!result) return fail_unmeasured("vy_mb_doquant", band, "own window does not fit");
    vy_marked_bounds(band, result, count, points);
    if (count >= 1) {
        const double pw = pixel_size(strip->pw_value, strip->pw_exp);
        const double ph = pixel_size(strip->ph_value, strip->ph_exp);
        if (vy_GetII(band, lane, 1, lookup, pw, ph)) {
            SLOG("vy_mb_doquant", SLOG_EXIT, "1");
            return 1;
        }
    }
    band->flags |= SPOT_QT_FAILED;
    SLOG("vy_mb_doquant", SLOG_EXIT, "not measured (left_ext %d), 0", band->left_ext);
    return 0;
}

QT_WINDOW* vy_shared_window(int marked) {
    return marked ? s_marked_window : s_auto_window;
}

void vy_release_windows() {
    qt_free_window(s_auto_window);
    qt_free_window(s_marked_window);
    s_auto_window = s_marked_window = nullptr;
    s_auto_size = s_marked_size = VY_START_WINDOW_SIZE;
}

void ln_slog_feat_list(const char* caller, const char* label, const FEATURE* head) {
    if (!slog_wanted()) return;
    const char* name = caller ? caller : "ln_slog_feat_list";
    int n = 0;
    for (const FEATURE* f = head ? head->next : nullptr; f; f = f->next)
        SLOG(name, SLOG_DETAIL4, "%s %d: y %d, x %d, band_fw %d", label ? label : "", n++,
             f->feat.y, f->feat.x, f->band_fw);
    SLOG(name, SLOG_DETAIL4, "%s: %d nodes", label ? label : "", n);
}

void ln_slog_lane(const char* caller, const LANE* lane) {
    if (!slog_wanted()) return;
    const char* name = caller ? caller : "ln_slog_lane";
    if (!lane) {
        SLOG(name, SLOG_DETAIL4, "lane NULL");
        return;
    }
    SLOG(name, SLOG_DETAIL4, "lane %p <%.21s> number %d, tier %d, symbol %d, flags 0x%x",
         (const void*)lane, lane->lane_name, lane->lane_number, lane->tier_num, lane->lane_symbol,
         lane->f);
    SLOG(name, SLOG_DETAIL4, "widths %d %d, max_angle %d, background %d, thick %d %d",
         lane->left_width, lane->right_width, lane->max_angle, lane->bckgrnd_type,
         lane->min_top_band_thick, lane->min_bot_band_thick);
    SLOG(name, SLOG_DETAIL4, "thresholds %d %d, max_detect %d, pct %d, base points %d",
         lane->band_threshold, lane->band_threshold2, lane->max_detect, lane->pct_threshold,
         lane->num_base_ptrs);
    SLOG(name, SLOG_DETAIL4,
         "chars %d (%d labelled), alleles %d, not reported %d, norm_ii %g, "
         "method %d",
         lane->num_lane_chars, lane->num_labeled_chars, lane->num_alleles, lane->not_reported,
         lane->norm_ii, lane->int_method);
    for (int i = 0; lane->center_coords && i < lane->num_center_points; i++)
        SLOG(name, SLOG_DETAIL4, "centre %d: %d %d", i, lane->center_coords[i].x,
             lane->center_coords[i].y);
    slog_ints(name, "profile", lane->data_values, lane->num_data_values);
    slog_ints(name, "baseline", lane->baseline_values, lane->num_data_values);
    ln_slog_feat_list(name, "Baseline", lane->base_ptrs);
    ln_slog_feat_list(name, "Peak", lane->peak);
    ln_slog_feat_list(name, "Valley", lane->valley);
    ln_slog_feat_list(name, "Infl Pt", lane->infl_pt);
}

void ln_slog_lane_list(const char* caller, const LANE* head) {
    if (!slog_wanted()) return;
    const char* name = caller ? caller : "ln_slog_lane_list";
    int n = 0;
    for (const LANE* lane = head ? head->next_lane : nullptr; lane; lane = lane->next_lane, n++)
        ln_slog_lane(name, lane);
    SLOG(name, SLOG_DETAIL4, "%d lanes", n);
}
