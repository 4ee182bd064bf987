// ln_track.cpp - lane tracking on the reduced image of a region.
//
// The work is done on the reduced image the lane-definition command passes
// (about 20 reduced pixels per lane across), so its cost does not grow with
// the image's resolution: a horizontal gradient averaged over nine rows (a
// running sum down each column, one addition and one subtraction per
// pixel), its histogram, four marking passes, one fill over the marked
// pixels and a walk over the fragments per step. The work tables (gradient,
// histogram, pseudo-lane image, control table, fragment table) are
// allocated checked and freed before returning; the lanes change only once
// everything has succeeded.

#include "lanes/ln_track.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The fragment table that ln_find_pseudo fills and ln_track_lanes frees.
PSEUDO_LANE* s_pseudo = nullptr;
int s_pseudo_count = 0;

enum { HIST_BINS = 65536 };

// Slot: a lane's place at one step of the track.
struct Slot {
    int x1, x2; // the slot's columns
    int cx, cy; // the lane's centre
};

// mark_pass: marks (when mark) the columns a .. b - 1 of every row where a
// run of gradients above N ends at a and the first gradient below -N after
// it lies at b, with M < b - a < G. Returns the number of pixels that pass
// marks.
long mark_pass(const int32_t* g, uint8_t* pseudo, int W, int H, int N, int M, int G, bool mark) {
    long marked = 0;
    for (int r = 0; r < H; r++) {
        const int32_t* row = g + (size_t)r * W;
        int c = 0;
        while (c < W) {
            if (row[c] <= N) {
                c++;
                continue;
            }
            while (c < W && row[c] > N)
                c++;
            int a = c; // the first column not above N
            if (a >= W) break;
            int b = a;
            while (b < W && row[b] >= -N)
                b++;
            if (b < W && b - a > M && b - a < G) {
                if (mark)
                    std::memset(pseudo + (size_t)r * W + a, LN_PSEUDO_MARKED, (size_t)(b - a));
                marked += b - a;
                c = b + 1;
            } else {
                c = a + 1;
            }
        }
    }
    return marked;
}

} // namespace

const PSEUDO_LANE* ln_pseudo_lanes() {
    return s_pseudo;
}

void ln_free_pseudo() {
    kx_free(s_pseudo);
    s_pseudo = nullptr;
    s_pseudo_count = 0;
}

int ln_find_pseudo(uint8_t* pseudo, int W, int H, int* count, int min_width, int pitch,
                   int* largest) {
    SLOG("ln_find_pseudo", SLOG_ENTRY, "%d x %d, min width %d, pitch %d", W, H, min_width, pitch);
    ln_free_pseudo();
    if (count) *count = 0;
    if (largest) *largest = 0;
    if (!pseudo || W < 1 || H < 1) return 0;
    int capacity = 100;
    s_pseudo = (PSEUDO_LANE*)kx_alloc_msg((long)capacity * (long)sizeof(PSEUDO_LANE));
    // the fill's stack: a pixel index and the next neighbour to try, one
    // frame per pixel at most
    size_t pixels = (size_t)W * H;
    auto* stack_at = (int32_t*)kx_huge_alloc_msg((long long)pixels * 4);
    auto* stack_dir = (uint8_t*)kx_huge_alloc_msg((long long)pixels);
    if (!s_pseudo || !stack_at || !stack_dir) {
        kx_dbg("ln_find_pseudo", "S_bands_buf");
        ln_free_pseudo();
        kx_huge_free_msg(stack_at);
        kx_huge_free_msg(stack_dir);
        SLOG("ln_find_pseudo", SLOG_EXIT, "no table, -1");
        return -1;
    }
    int n = 0, widest = 0;
    for (int r = 1; r <= H - 2; r++) {
        for (int c = 1; c <= W - 2; c++) {
            if (pseudo[(size_t)r * W + c] != LN_PSEUDO_MARKED) continue;
            int x1 = c, x2 = c, y1 = r, y2 = r;
            size_t top = 0;
            // enter: takes (x, y) into the fragment when it is marked and
            // not more than 5 rows below the box's top
            auto enter = [&](int x, int y) {
                if (x < 0 || x >= W || y < 0 || y >= H) return;
                size_t i = (size_t)y * W + x;
                if (pseudo[i] != LN_PSEUDO_MARKED || y > y1 + 5) return;
                pseudo[i] = LN_PSEUDO_VISITED;
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
                stack_at[top] = (int32_t)i;
                stack_dir[top] = 0;
                top++;
            };
            enter(c, r);
            while (top > 0) {
                size_t f = top - 1;
                int x = stack_at[f] % W, y = stack_at[f] / W;
                switch (stack_dir[f]++) {
                case 0:
                    enter(x - 1, y);
                    break;
                case 1:
                    enter(x + 1, y);
                    break;
                case 2:
                    enter(x, y - 1);
                    break;
                case 3:
                    enter(x, y + 1);
                    break;
                default:
                    top--;
                    break;
                }
            }
            widest = std::max(widest, x2 - x1);
            if (y2 - y1 > 0 && x2 - x1 > min_width && x2 - x1 < min_width + pitch) {
                if (n == capacity) {
                    auto* bigger =
                        (PSEUDO_LANE*)kx_alloc_msg((long)capacity * 4 * (long)sizeof(PSEUDO_LANE));
                    if (!bigger) {
                        kx_dbg("ln_find_pseudo", "S_bands_buf");
                        ln_free_pseudo();
                        kx_huge_free_msg(stack_at);
                        kx_huge_free_msg(stack_dir);
                        SLOG("ln_find_pseudo", SLOG_EXIT, "table can't grow past %d, -1", n);
                        return -1;
                    }
                    std::memcpy(bigger, s_pseudo, (size_t)n * sizeof(PSEUDO_LANE));
                    kx_free(s_pseudo);
                    s_pseudo = bigger;
                    capacity *= 4;
                }
                s_pseudo[n++] = {x1, x2, y1, y2, (x1 + x2) / 2, (y1 + y2) / 2, -1};
                c += x2 - x1; // the scan goes on after the fragment's width
            }
        }
    }
    kx_huge_free_msg(stack_at);
    kx_huge_free_msg(stack_dir);
    std::stable_sort(s_pseudo, s_pseudo + n,
                     [](const PSEUDO_LANE& a, const PSEUDO_LANE& b) { return a.y1 < b.y1; });
    s_pseudo_count = n;
    if (count) *count = n;
    if (largest) *largest = widest;
    SLOG("ln_find_pseudo", SLOG_EXIT, "%d fragments, widest %d", n, widest);
    return 0;
}

int ln_track_lanes(LANE* head, int num_lanes, const void* image, int region_h, int region_w,
                   int bytes_pp, const LN_POINT corners[4], int f, int edge_cutoff, int x_off,
                   int y_off) {
    SLOG("ln_track_lanes", SLOG_ENTRY, "%d lanes, region %d x %d, f %d, cut-off %d%%", num_lanes,
         region_w, region_h, f, edge_cutoff);
    if (!head || num_lanes < 1 || !image || !corners || f < 1 || (bytes_pp != 1 && bytes_pp != 2)) {
        SLOG("ln_track_lanes", SLOG_EXIT, "no lanes, image or factor, -1");
        return -1;
    }
    // 1. sizes in reduced pixels
    int W = (int)std::floor(region_w / (double)f + 0.5);
    int H = (int)std::floor(region_h / (double)f + 0.5);
    if (W < 1 || H < 1) {
        SLOG("ln_track_lanes", SLOG_EXIT, "empty reduced image, -1");
        return -1;
    }
    int n = num_lanes;
    int G = std::max(((corners[1].x - corners[0].x) / f) / n, 1);
    int left = (corners[0].x - x_off) / f, right = (corners[1].x - x_off) / f;
    int top = (corners[0].y - y_off) / f, bottom = (corners[3].y - y_off) / f;
    int M = 2 * G / 4;
    int S = std::max(H / (3 * G), 4);

    const uint8_t* px = (const uint8_t*)image;
    auto p = [&](int r, int c) -> int {
        size_t i = (size_t)r * W + c;
        return bytes_pp == 1 ? px[i] : px[2 * i] | (px[2 * i + 1] << 8);
    };

    size_t pixels = (size_t)W * H;
    auto* g = (int32_t*)kx_huge_alloc_msg((long long)pixels * 4);
    auto* hist = (int32_t*)kx_alloc_msg((long)HIST_BINS * 4);
    if (!g || !hist) {
        kx_dbg("ln_track_lanes", "hist");
        kx_huge_free_msg(g);
        kx_free(hist);
        SLOG("ln_track_lanes", SLOG_EXIT, "no gradient or histogram, -1");
        return -1;
    }
    // 2. gradient over nine rows, a running sum down each column
    for (int c = 1; c <= W - 3; c++) {
        if (H < 10) break;
        int64_t sum = 0;
        for (int row = 0; row <= 8; row++)
            sum += p(row, c + 1) - p(row, c - 1);
        for (int r = 4; r <= H - 6; r++) {
            if (r > 4)
                sum += (p(r + 4, c + 1) - p(r + 4, c - 1)) - (p(r - 5, c + 1) - p(r - 5, c - 1));
            int v = (int)(sum / 9);
            g[(size_t)r * W + c] = v;
            hist[std::min(std::abs(v), HIST_BINS - 2)]++;
        }
    }
    // 3. the edge threshold: from the top bin down until edge_cutoff percent
    // of the pixels are counted, never past bin 0
    int64_t target = (int64_t)W * H * edge_cutoff / 100;
    int b = bytes_pp == 1 ? 255 : HIST_BINS - 1;
    int64_t counted = 0;
    while (counted < target && b >= 0)
        counted += hist[b--];
    int T = std::max(b, 0);
    kx_free(hist);

    auto* pseudo = (uint8_t*)kx_huge_alloc_msg((long long)pixels);
    if (!pseudo) {
        kx_dbg("ln_track_lanes", "pseudo");
        kx_huge_free_msg(g);
        SLOG("ln_track_lanes", SLOG_EXIT, "no pseudo-lane image, -1");
        return -1;
    }
    // 4. marking at T/2, T and 3T/2, then once more at the best of them
    int thresholds[3] = {T / 2, T, 3 * T / 2};
    long best_count = -1;
    int best = thresholds[0];
    for (int N : thresholds) {
        long marked = mark_pass(g, pseudo, W, H, N, M, G, true);
        if (marked > best_count) {
            best_count = marked;
            best = N;
        }
    }
    mark_pass(g, pseudo, W, H, best, M, G, true);
    kx_huge_free_msg(g);

    // 5, 6. fragments, and the fragment width used for the lanes
    int count = 0, largest = 0;
    if (ln_find_pseudo(pseudo, W, H, &count, M, G, &largest) != 0) {
        kx_huge_free_msg(pseudo);
        SLOG("ln_track_lanes", SLOG_EXIT, "no fragment table, -1");
        return -1;
    }
    kx_huge_free_msg(pseudo);
    int fw = std::min(largest, G);
    PSEUDO_LANE* pl = s_pseudo;

    // the control table: S steps of n slots; and the lanes' new points
    auto* ctrl = (Slot*)kx_alloc_msg((long)((int64_t)S * n * (int64_t)sizeof(Slot)));
    std::vector<LN_POINT*> points(n, nullptr);
    bool ok = ctrl != nullptr;
    if (!ok) kx_dbg("ln_track_lanes", "ctrl");
    for (int k = 0; ok && k < n; k++) {
        points[k] = (LN_POINT*)kx_alloc_msg((long)S * (long)sizeof(LN_POINT));
        if (!points[k]) {
            kx_dbg("ln_track_lanes", "curr_lane->center_coords");
            ok = false;
        }
    }
    if (!ok) {
        for (LN_POINT* pts : points)
            kx_free(pts);
        kx_free(ctrl);
        ln_free_pseudo();
        SLOG("ln_track_lanes", SLOG_EXIT, "no control table or points, -1");
        return -1;
    }
    auto at = [&](int w, int k) -> Slot& { return ctrl[(size_t)w * n + k]; };

    // 7. step 0: evenly spaced slots across the region
    int R = H / (S - 1);
    for (int k = 0; k < n; k++) {
        Slot& s = at(0, k);
        s.x1 = left + k * (right - left) / n;
        s.x2 = left + (k + 1) * (right - left) / n;
        s.cx = (s.x1 + s.x2) / 2;
        s.cy = top;
    }
    std::vector<char> known(n);
    for (int w = 1; w < S; w++) {
        // 8. the candidates of this step: from the first fragment whose
        // centre lies below the step's upper edge, up to (not including) the
        // first that reaches its lower edge
        int lo = (w - 1) * R - R / 2, hi = w * R - R / 2;
        int i0 = 0;
        while (i0 < count && pl[i0].cy <= lo)
            i0++;
        int i1 = i0;
        while (i1 < count && pl[i1].cy < hi)
            i1++;
        int y = w == S - 1 ? bottom : hi;
        std::fill(known.begin(), known.end(), 0);
        for (int k = 0; k < n; k++) {
            const Slot& prev = at(w - 1, k);
            int64_t sum = 0;
            int taken = 0;
            for (int i = i0; i < i1; i++) {
                if (!(pl[i].cx > prev.x1 && pl[i].cx < prev.x2)) continue;
                if (pl[i].lane == -1) {
                    pl[i].lane = k;
                    sum += pl[i].cx;
                    taken++;
                } else if (pl[i].lane != k) {
                    // claimed twice: that lane is unknown here. It is a lane
                    // taken before this one at this step (the candidate
                    // ranges of two steps never share a fragment), so no
                    // later pass over it makes it known again
                    known[pl[i].lane] = 0;
                }
            }
            Slot& s = at(w, k);
            s.cy = y;
            if (taken > 0) {
                s.cx = (int)(sum / taken);
                known[k] = 1;
                if (w == 1) {
                    // the first step corrects the start of this lane and of
                    // every lane to its right
                    int diff = s.cx - at(0, k).cx;
                    for (int j = k; j < n; j++) {
                        at(0, j).cx += diff;
                        at(0, j).x1 += diff;
                        at(0, j).x2 += diff;
                    }
                }
            }
        }
        // 9. unknown lanes from the nearest known lanes of this step
        std::vector<int> cx(n);
        for (int k = 0; k < n; k++) {
            if (known[k]) {
                cx[k] = at(w, k).cx;
                continue;
            }
            int kl = k - 1, kr = k + 1;
            while (kl >= 0 && !known[kl])
                kl--;
            while (kr < n && !known[kr])
                kr++;
            int prev = at(w - 1, k).cx;
            if (kl >= 0 && kr < n) {
                int xl = at(w, kl).cx, xr = at(w, kr).cx;
                cx[k] = xl + (xr - xl) * (k - kl) / (kr - kl);
            } else if (kr < n) {
                cx[k] = at(w, kr).cx + (prev - at(w - 1, kr).cx);
            } else if (kl >= 0) {
                cx[k] = at(w, kl).cx + (prev - at(w - 1, kl).cx);
            } else {
                cx[k] = prev;
            }
        }
        // 10. the slots for the next step
        for (int k = 0; k < n; k++) {
            Slot& s = at(w, k);
            s.cx = cx[k];
            if (k == 0 || k == n - 1) {
                s.x1 = cx[k] - G / 2;
                s.x2 = cx[k] + G / 2;
            } else {
                s.x1 = (cx[k - 1] + cx[k]) / 2;
                s.x2 = (cx[k] + cx[k + 1]) / 2;
            }
        }
    }

    // 11. the lanes' points and widths. The half-width is in image pixels:
    // the fallback width G / 2 and the floor G / 2 are reduced widths, so
    // they are scaled by f as the fragment width is
    const int64_t half_pitch = (int64_t)(G / 2) * f;
    int64_t h = fw >= 1 ? ((int64_t)fw * f) / 2 + 1 : half_pitch / 2 + 1;
    if (2 * h < half_pitch) h = half_pitch;
    int64_t x_limit = (int64_t)x_off + (int64_t)f * W + f / 2;
    LANE* lane = head->next_lane;
    for (int k = 0; k < n; k++) {
        for (int w = 0; w < S; w++) {
            int64_t x = std::min<int64_t>(x_limit, (int64_t)x_off + (int64_t)f * at(w, k).cx);
            points[k][w] = {(int32_t)x, (int32_t)((int64_t)y_off + (int64_t)f * at(w, k).cy)};
        }
        if (lane) {
            kx_free(lane->center_coords);
            lane->center_coords = points[k];
            points[k] = nullptr;
            lane->num_center_points = S;
            lane->left_width = lane->right_width = (int32_t)std::min<int64_t>(h, INT32_MAX);
            lane = lane->next_lane;
        }
    }
    // 12. the work tables
    for (LN_POINT* pts : points)
        kx_free(pts);
    kx_free(ctrl);
    ln_free_pseudo();
    SLOG("ln_track_lanes", SLOG_EXIT, "T %d, N %d, %d fragments, width %d, %d steps, 0", T, best,
         count, fw, S);
    return 0;
}
