// ln_prof.cpp - lane profiles from the native image, and baselines.
//
// Profiles are loaded for a whole lane set at once: the image is never read
// whole but in strips of LN_PROFILE_STRIP rows the full image wide, each
// strip visited once, every lane taking the rows of it that it covers. Per
// lane and row the few pixels across the lane are gathered into one small
// buffer and reduced in one pass (sum, largest value) plus a short pass
// around the speck; nothing is allocated per row. Memory for a load is one
// strip plus, per lane, the profile and its speck arrays.
//
// Baselines: the automatic baseline takes the profile's valleys, keeps those
// that do not make the baseline steeper than the lane's max_angle (the
// slope rule), then adds points wherever the profile dips below the
// baseline, and lowers the result to the profile.

#include "lanes/ln_prof.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_tvx.h"
#include "lanes/ln_feat.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace {

// rounded_mean: floor(sum / n + 0.5) of a sum of pixels (never negative),
// exactly.
int rounded_mean(int64_t sum, int64_t n) {
    return (int)((2 * sum + n) / (2 * n));
}

// LaneLoad: the state of one lane while its profile loads.
struct LaneLoad {
    LANE* lane = nullptr;
    int top = 0, bottom = -1; // image rows of the profile
    int N = 0;                // pixels averaged across
    int seg = 1;              // the lower end of the current centre segment
    int32_t* spike = nullptr; // per profile position: speck height, then spike-free value
};

// centre_x: the centre polyline's x at row on the segment whose lower end
// is the first point (from index 1) at or below the row; seg carries that
// index from row to row (it only grows as the rows do). A one-point lane
// gives its point.
int centre_x(const LANE* lane, int row, int* seg) {
    const LN_POINT* p = lane->center_coords;
    int n = lane->num_center_points;
    if (n < 2) return p[0].x;
    while (*seg < n - 1 && p[*seg].y < row)
        (*seg)++;
    const LN_POINT& a = p[*seg - 1];
    const LN_POINT& b = p[*seg];
    if (b.y == a.y) return a.x;
    double x = (double)(row - a.y) * (double)(b.x - a.x) / (double)(b.y - a.y) + a.x + 0.5;
    return (int)std::floor(x);
}

// profile_length: the profile length of a lane, 0 when it has none.
int profile_length(const LANE* lane) {
    if (!lane->center_coords || lane->num_center_points < 1) return 0;
    int64_t top = lane->center_coords[0].y;
    int64_t bottom = lane->center_coords[lane->num_center_points - 1].y;
    if (bottom < top || bottom - top + 1 > INT32_MAX) return 0;
    return (int)(bottom - top + 1);
}

// free_loads: the speck arrays of every lane.
void free_loads(std::vector<LaneLoad>& loads) {
    for (LaneLoad& l : loads) {
        kx_free(l.spike);
        l.spike = nullptr;
    }
}

// the values of a profile, 0 length when there is none
int profile_size(const LANE* lane) {
    return lane->data_values && lane->num_data_values > 0 ? lane->num_data_values : 0;
}

// clip_to_profile: no baseline value above the profile, where the profile
// holds image rows.
void clip_to_profile(LANE* lane) {
    int lo = 0, hi = -1;
    ln_profile_span(lane, &lo, &hi);
    if (lane->baseline_values) {
        for (int i = lo; i <= hi; i++)
            lane->baseline_values[i] = std::min(lane->baseline_values[i], lane->data_values[i]);
    }
}

// grey_level: the digital values of one 8-bit grey level in the lane's
// profile: 257 (65535 / 255) in a profile of a 16-bit image, known by a
// value above 255, else 1.
double grey_level(const LANE* lane) {
    const int n = profile_size(lane);
    for (int i = 0; i < n; i++)
        if (lane->data_values[i] > 255) return 257.0;
    return 1.0;
}

} // namespace

int ln_row_value(const int32_t* px, int k, int* height, int* spike_free) {
    int value = 0, h = 0, free_value = 0;
    if (k == 1 || k == 2) {
        value = k == 1 ? px[0] : (int)(((int64_t)px[0] + px[1]) / 2);
        free_value = value;
    } else if (k >= 3) {
        int64_t sum = 0;
        int s = 1;
        for (int j = 1; j <= k - 2; j++) {
            sum += px[j];
            if (px[j] > px[s]) s = j;
        }
        value = rounded_mean(sum, k - 2);
        h = (int)(px[s] - ((int64_t)px[s - 1] + px[s + 1]) / 2);
        int w = k - 5;
        if (w % 2 == 0) w++;
        w = std::max(w, 1);
        int c = std::max((w - 1) / 2, 1);
        // the interior pixels more than c places from the speck
        int64_t near_sum = 0;
        int near_n = 0;
        for (int j = std::max(1, s - c); j <= std::min(k - 2, s + c); j++) {
            near_sum += px[j];
            near_n++;
        }
        int far_n = (k - 2) - near_n;
        free_value = far_n > 0 ? rounded_mean(sum - near_sum, far_n) : 0;
    }
    if (height) *height = h;
    if (spike_free) *spike_free = free_value;
    return value;
}

int ln_load_data_values(const char* path, LANE** lanes, int count, int percent) {
    SLOG("ln_load_data_values", SLOG_ENTRY, "%s, %d lanes, %d%%", path ? path : "(null)", count,
         percent);
    int bits = 0;
    IO_SIZE size{};
    if (!path || !io_query_image(path, &bits, &size)) {
        SLOG("ln_load_data_values", SLOG_EXIT, "header can't be read, 0");
        return 0;
    }
    if (!lanes || count < 0) count = 0;

    // 1. each lane's new, empty profile
    std::vector<LaneLoad> loads;
    int first_row = INT32_MAX, last_row = INT32_MIN;
    for (int i = 0; i < count; i++) {
        LANE* lane = lanes[i];
        if (!lane) continue;
        int n = profile_length(lane);
        int old_n = profile_size(lane);
        ln_free_data_values(lane);
        if (lane->baseline_values && old_n != n) {
            kx_free(lane->baseline_values);
            lane->baseline_values = nullptr;
        }
        if (n == 0) continue; // no centre line, or upside down: an empty profile
        lane->data_values = (int32_t*)kx_alloc_msg((long)n * (long)sizeof(int32_t));
        if (!lane->data_values) {
            kx_dbg("ln_load_data_values", "in_lanes[lane_i]");
            free_loads(loads);
            SLOG("ln_load_data_values", SLOG_EXIT, "no profile for lane %d, 0", i);
            return 0;
        }
        lane->num_data_values = n;
        LaneLoad l;
        l.lane = lane;
        l.top = lane->center_coords[0].y;
        l.bottom = l.top + n - 1;
        double widths = (double)lane->left_width + lane->right_width + 1;
        l.N = (int)std::clamp(std::floor(percent * widths / 100 + 0.5), 0.0, (double)INT32_MAX - 2);
        l.spike = (int32_t*)kx_alloc_msg(2L * n * (long)sizeof(int32_t));
        if (!l.spike) {
            free_loads(loads);
            SLOG("ln_load_data_values", SLOG_EXIT, "no speck arrays, 0");
            return 0;
        }
        ln_profile_clip(lane, size.height);
        loads.push_back(l);
        first_row = std::min(first_row, l.top);
        last_row = std::max(last_row, l.bottom);
    }

    // 2, 3. the rows the lanes cover, clipped to the image, strip by strip
    first_row = std::max(first_row, 0);
    last_row = std::min(last_row, size.height - 1);
    int ok = 1;
    if (first_row <= last_row) {
        int strip_rows = std::min(LN_PROFILE_STRIP, last_row - first_row + 1);
        ND_IMAGE strip = io_create_image({size.width, strip_rows}, bits);
        // a row gathers at most the image's width, whatever width a lane
        // read from a file claims
        int widest = 0;
        for (const LaneLoad& l : loads)
            widest =
                (int)std::max<int64_t>(widest, std::min<int64_t>((int64_t)l.N + 2, size.width));
        std::vector<int32_t> gathered(widest);
        if (!strip) ok = 0;
        int bpp = bits / 8;
        for (int y0 = first_row; ok && y0 <= last_row; y0 += LN_PROFILE_STRIP) {
            int h = std::min(LN_PROFILE_STRIP, last_row - y0 + 1);
            ND_RECT rect{0, y0, size.width, h};
            if (!io_read_tvximage(path, strip, &rect, 1.0)) {
                ok = 0;
                SLOG("ln_load_data_values", SLOG_ERROR, "strip at row %d can't be read", y0);
                break;
            }
            const uint8_t* pixels = (const uint8_t*)ndvgm_image_pixels(strip);
            for (LaneLoad& l : loads) {
                int r0 = std::max(l.top, y0), r1 = std::min(l.bottom, y0 + h - 1);
                int n = l.lane->num_data_values;
                for (int row = r0; row <= r1; row++) {
                    int x = centre_x(l.lane, row, &l.seg);
                    // N + 2 columns from x - N/2 - 1, those inside the image
                    int64_t c0 = (int64_t)x - l.N / 2 - 1, c1 = c0 + (int64_t)l.N + 1;
                    c0 = std::max<int64_t>(c0, 0);
                    c1 = std::min<int64_t>(c1, size.width - 1);
                    int k = c1 >= c0 ? (int)(c1 - c0 + 1) : 0;
                    if (k == 0) continue;
                    const uint8_t* src = pixels + ((size_t)(row - y0) * size.width + c0) * bpp;
                    if (bpp == 1) {
                        for (int j = 0; j < k; j++)
                            gathered[j] = src[j];
                    } else {
                        for (int j = 0; j < k; j++)
                            gathered[j] = src[2 * j] | (src[2 * j + 1] << 8);
                    }
                    int i = row - l.top, height = 0, free_value = 0;
                    l.lane->data_values[i] = ln_row_value(gathered.data(), k, &height, &free_value);
                    l.spike[i] = height;
                    l.spike[n + i] = free_value;
                }
            }
        }
        if (strip) {
            ndvgm_image_free_pixels(strip);
            ndvgm_object_free(strip);
        }
    }

    // 5. specks: a spike above its neighbours replaces the rows around it
    // by their spike-free values
    if (ok) {
        for (LaneLoad& l : loads) {
            int n = l.lane->num_data_values;
            const int32_t* sh = l.spike;
            const int32_t* sf = l.spike + n;
            int32_t* d = l.lane->data_values;
            // only rows of the image: the ends of the image are the ends here
            int lo = 0, hi = -1;
            ln_profile_span(l.lane, &lo, &hi);
            for (int i = lo + 1; i <= hi - 1; i++) {
                if (sh[i] > LN_SPIKE_HEIGHT && sh[i] >= sh[i - 1] && sh[i] > sh[i + 1]) {
                    int a = std::max(lo, i - LN_SPIKE_REACH), b = std::min(hi, i + LN_SPIKE_REACH);
                    for (int j = a; j <= b; j++)
                        d[j] = sf[j];
                }
            }
        }
    }
    free_loads(loads);
    SLOG("ln_load_data_values", SLOG_EXIT, "%d lanes, rows %d..%d, %d", (int)loads.size(),
         first_row, last_row, ok);
    return ok;
}

void ln_free_data_values(LANE* lane) {
    if (!lane) return;
    kx_free(lane->data_values);
    lane->data_values = nullptr;
    lane->num_data_values = 0;
    lane->rows_above = lane->rows_below = 0;
}

void ln_profile_clip(LANE* lane, int height) {
    if (!lane) return;
    lane->rows_above = lane->rows_below = 0;
    const int n = profile_size(lane);
    if (n == 0 || !lane->center_coords || lane->num_center_points < 1) return;
    // rows top .. top + n - 1 against 0 .. height - 1
    const int64_t top = lane->center_coords[0].y, bottom = top + n - 1;
    lane->rows_above = (int32_t)std::clamp<int64_t>(-top, 0, n);
    lane->rows_below = (int32_t)std::clamp<int64_t>(bottom - ((int64_t)height - 1), 0, n);
}

void ln_profile_span(const LANE* lane, int* first, int* last) {
    int lo = 0, hi = -1;
    const int n = lane ? profile_size(lane) : 0;
    if (n > 0) {
        lo = std::clamp(lane->rows_above, 0, n);
        hi = n - 1 - std::clamp(lane->rows_below, 0, n);
    }
    if (first) *first = lo;
    if (last) *last = hi;
}

void ln_baseline_values(LANE* lane) {
    SLOG("ln_baseline_values", SLOG_ENTRY, "lane %p", (void*)lane);
    if (!lane) return;
    kx_free(lane->baseline_values);
    lane->baseline_values = nullptr;
    int n = profile_size(lane);
    if (n == 0) {
        SLOG("ln_baseline_values", SLOG_EXIT, "no profile, none");
        return;
    }
    int32_t* bv = (int32_t*)kx_alloc_msg((long)n * (long)sizeof(int32_t));
    if (!bv) {
        SLOG("ln_baseline_values", SLOG_EXIT, "can't alloc %d values, none", n);
        return;
    }
    const FEATURE* first = lane->base_ptrs ? lane->base_ptrs->next : nullptr;
    if (first) {
        // up to the first point its value
        for (int i = 0; i <= std::min(first->feat.y, n - 1); i++)
            bv[i] = first->feat.x;
        const FEATURE* a = first;
        for (; a->next; a = a->next) {
            const FEATURE* b = a->next;
            int64_t p1 = a->feat.y, p2 = b->feat.y, v1 = a->feat.x, v2 = b->feat.x;
            for (int64_t i = std::max<int64_t>(p1, 0); i <= std::min<int64_t>(p2, n - 1); i++) {
                double v = p2 == p1 ? (double)v1
                                    : v1 + (double)(i - p1) * (double)(v2 - v1) / (double)(p2 - p1);
                bv[i] = (int32_t)std::floor(v + 0.5);
            }
        }
        // after the last point its value
        for (int64_t i = std::max<int64_t>(a->feat.y, 0); i < n; i++)
            bv[i] = a->feat.x;
    }
    lane->baseline_values = bv;
    SLOG("ln_baseline_values", SLOG_EXIT, "%d values", n);
}

namespace {

// baseline_at: the baseline at row from the list, between two points by
// between(v1, v2, p1, p2, p); 0 as ln_baseline_at says.
template <class T, class F> T baseline_at(int row, const LANE* lane, F between) {
    if (!lane || !lane->bckgrnd_type || !lane->base_ptrs || !lane->base_ptrs->next ||
        !lane->center_coords || lane->num_center_points < 1)
        return 0;
    int64_t p = (int64_t)row - lane->center_coords[0].y;
    const FEATURE* a = lane->base_ptrs->next;
    T v;
    if (p <= a->feat.y) {
        v = a->feat.x;
    } else {
        while (a->next && a->next->feat.y < p)
            a = a->next;
        const FEATURE* b = a->next;
        if (!b) {
            v = a->feat.x; // after the last point
        } else if (b->feat.y == p) {
            v = b->feat.x;
        } else {
            v = between(a->feat.x, b->feat.x, a->feat.y, b->feat.y, p);
        }
    }
    return v < 0 ? 0 : v;
}

} // namespace

int ln_baseline_at(int row, const LANE* lane) {
    return (int)baseline_at<int64_t>(row, lane,
                                     [](int64_t v1, int64_t v2, int64_t p1, int64_t p2, int64_t p) {
                                         return v1 + (v2 - v1) * (p - p1) / (p2 - p1);
                                     });
}

double ln_baseline_dval(int row, const LANE* lane) {
    return baseline_at<double>(row, lane, [](double v1, double v2, double p1, double p2, double p) {
        return v1 + (v2 - v1) * (p - p1) / (p2 - p1);
    });
}

int ln_slope_baseline(LANE* lane, FEATURE* head) {
    SLOG("ln_slope_baseline", SLOG_ENTRY, "lane %p", (void*)lane);
    if (!lane || !lane->base_ptrs) return -1;
    ln_free_features(lane->base_ptrs);
    const int32_t* d = lane->data_values;
    // candidates in increasing value; the list runs in increasing position,
    // so a stable sort ranks equal values by position
    struct Candidate {
        int64_t value;
        int pos;
    };
    std::vector<Candidate> cand;
    int lo = 0, hi = -1;
    ln_profile_span(lane, &lo, &hi);
    for (const FEATURE* f = head ? head->next : nullptr; f; f = f->next)
        if (f->feat.y >= lo && f->feat.y <= hi) cand.push_back({d[f->feat.y], f->feat.y});
    std::stable_sort(cand.begin(), cand.end(),
                     [](const Candidate& a, const Candidate& b) { return a.value < b.value; });
    // The angle is one of grey levels a row: a rise is measured in 8-bit
    // grey levels on every depth, or on a 16-bit image every valley but the
    // lowest would be too steep and the background would stay on it.
    const double limit = std::tan(lane->max_angle * std::numbers::pi / 180.0);
    const double level = grey_level(lane);
    std::map<int, int64_t> points;
    for (size_t i = 0; i < cand.size(); i++) {
        const Candidate& c = cand[i];
        if (points.count(c.pos)) continue;
        if (i > 0) {
            auto after = points.upper_bound(c.pos);
            double before_slope = 0, after_slope = 0;
            if (after != points.begin()) {
                auto before = std::prev(after);
                before_slope = std::fabs((double)(c.value - before->second)) / level /
                               std::fabs((double)(c.pos - before->first));
            }
            if (after != points.end())
                after_slope = std::fabs((double)(c.value - after->second)) / level /
                              std::fabs((double)(c.pos - after->first));
            if (!(before_slope < limit && after_slope < limit)) continue;
        }
        points[c.pos] = c.value;
    }
    FEATURE* tail = lane->base_ptrs;
    for (const auto& [pos, value] : points) {
        FEATURE* node = ln_make_node();
        if (!node) {
            ln_free_features(lane->base_ptrs);
            SLOG("ln_slope_baseline", SLOG_EXIT, "no memory, -1");
            return -1;
        }
        node->feat.y = pos;
        node->feat.x = (int32_t)value;
        tail->next = node;
        tail = node;
    }
    SLOG("ln_slope_baseline", SLOG_EXIT, "%zu of %zu valleys", points.size(), cand.size());
    return (int)points.size();
}

int ln_adjust_baseline(LANE* lane, FEATURE* out_head) {
    SLOG("ln_adjust_baseline", SLOG_ENTRY, "lane %p", (void*)lane);
    if (out_head) ln_free_features(out_head);
    if (!lane || !lane->base_ptrs) return -1;
    int n = profile_size(lane);
    const int32_t* d = lane->data_values;
    int lo = 0, hi = -1; // the positions that hold image rows
    ln_profile_span(lane, &lo, &hi);
    int added = 0, passes = 0;
    std::vector<int> found;
    for (;;) {
        passes++;
        ln_baseline_values(lane);
        if (n > 0 && !lane->baseline_values) return -1;
        const int32_t* bv = lane->baseline_values;
        // the most negative dip of every span between points
        found.clear();
        auto span = [&](int64_t a, int64_t b) {
            a = std::max<int64_t>(a, lo);
            b = std::min<int64_t>(b, hi);
            int64_t best = 0;
            int at = -1;
            for (int64_t i = a; i <= b; i++) {
                int64_t diff = (int64_t)d[i] - bv[i];
                if (diff < best) {
                    best = diff;
                    at = (int)i;
                }
            }
            if (at >= 0) found.push_back(at);
        };
        int64_t prev = lo - 1;
        for (const FEATURE* f = lane->base_ptrs->next; f; f = f->next) {
            span(prev + 1, (int64_t)f->feat.y - 1);
            prev = std::max<int64_t>(prev, f->feat.y);
        }
        span(prev + 1, hi);
        if (found.empty()) break;
        // merge the new points (in increasing position) into the list
        FEATURE* at = lane->base_ptrs;
        for (int pos : found) {
            while (at->next && at->next->feat.y < pos)
                at = at->next;
            if (at->next && at->next->feat.y == pos) continue;
            FEATURE* node = ln_make_node();
            if (!node) return -1;
            node->feat.y = pos;
            node->feat.x = d[pos];
            node->next = at->next;
            at->next = node;
        }
        added = 1;
    }
    if (out_head) {
        FEATURE* tail = out_head;
        for (const FEATURE* f = lane->base_ptrs->next; f; f = f->next) {
            FEATURE* node = ln_make_node();
            if (!node) return -1;
            node->feat.y = f->feat.y;
            node->feat.x = f->feat.x;
            tail->next = node;
            tail = node;
        }
    }
    SLOG("ln_adjust_baseline", SLOG_EXIT, "%d passes, %d", passes, added);
    return added;
}

void ln_correct_baseline(LANE* lane) {
    SLOG("ln_correct_baseline", SLOG_ENTRY, "lane %p", (void*)lane);
    // an empty profile has no baseline to make: the lane is left as it is
    if (!lane || !lane->base_ptrs || profile_size(lane) == 0) return;
    ln_slope_baseline(lane, lane->valley);
    FEATURE* adjusted = ln_make_node();
    if (!adjusted) return;
    if (ln_adjust_baseline(lane, adjusted) > 0) {
        // the list once more from the adjusted positions; the values stay
        // those of the adjusted points
        ln_slope_baseline(lane, adjusted);
    }
    ln_free_features(adjusted);
    kx_free(adjusted);
    clip_to_profile(lane);
    SLOG("ln_correct_baseline", SLOG_EXIT, "OK");
}

void ln_auto_baselines(LANE** lanes, int count) {
    SLOG("ln_auto_baselines", SLOG_ENTRY, "%d lanes", count);
    std::vector<int32_t> levels;
    for (int i = 0; lanes && i < count; i++) {
        LANE* lane = lanes[i];
        if (!lane || profile_size(lane) == 0) continue;
        if (!lane->baseline_values) ln_baseline_values(lane);
        // The background is found on the profile in 8-bit grey levels, the
        // scale of its thresholds, its angle and its rounding; a 16-bit
        // profile's points then take their values from the profile itself.
        // On the 16-bit values the valleys would be every ripple of a few
        // values, and a rise of a grey level a row would be 257.
        const double level = grey_level(lane);
        int32_t* own = lane->data_values;
        if (level > 1) {
            levels.resize((size_t)lane->num_data_values);
            for (size_t k = 0; k < levels.size(); k++)
                levels[k] = (int32_t)std::floor(own[k] / level + 0.5);
            lane->data_values = levels.data();
        }
        int thr = lane->band_threshold, thr2 = lane->band_threshold2;
        lane->band_threshold = 3;
        lane->band_threshold2 = 0;
        ln_detect_features(lane, 0, 0);
        lane->band_threshold = thr;
        lane->band_threshold2 = thr2;
        ln_correct_baseline(lane);
        if (level > 1) {
            lane->data_values = own;
            for (FEATURE* f = lane->base_ptrs ? lane->base_ptrs->next : nullptr; f; f = f->next)
                f->feat.x = own[f->feat.y];
            ln_baseline_values(lane);
            clip_to_profile(lane);
        }
    }
    SLOG("ln_auto_baselines", SLOG_EXIT, "OK");
}
