// ln_define.cpp - the headless work of defining a lane set (see ln_define.h).
//
// The block reduction is the one pass over a block's pixels that lane
// finding makes besides reading them: each row is added into a row of
// column sums (one per reduced column), and every f rows the sums become a
// reduced row. So the cost is one read of every pixel and one division per
// reduced pixel, whatever f is.

#include "lanes/ln_define.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// name_lane: the lane's name and number from its position (from 1).
void name_lane(LANE* lane, int number) {
    lane->lane_number = number;
    ndcore_sprintf(lane->lane_name, sizeof lane->lane_name, "%d", number);
}

// last_lane: the last lane of the list of head (head itself when empty).
LANE* last_lane(LANE* head) {
    // The link is read before any test, so head must not be null. An empty list gives the head
    // itself, which lets a caller link new lanes after the result in either case.
    LANE* l = head;
    while (l->next_lane)
        l = l->next_lane;
    return l;
}

} // namespace

// Each side takes the outer of its two corners, so a tilted block is wholly enclosed. Corners
// (10,5) (110,8) (112,60) (7,58) give left 7, top 5, width 112 - 7 = 105 and height 60 - 5 = 55.
// Null corners give an all-zero rectangle.
LN_BLOCK ln_block_rect(const int32_t* c) {
    LN_BLOCK b{};
    if (!c) return b;
    b.left = std::min(c[0], c[6]);
    b.top = std::min(c[1], c[3]);
    b.width = std::max(c[4], c[2]) - b.left;
    b.height = std::max(c[5], c[7]) - b.top;
    return b;
}

int ln_reduction_factor(int width, int count) {
    if (count < 1) return 1;
    // Truncation favours keeping detail: 10 lanes in 1000 pixels give 5, but 10 in 390 give 1.95
    // and so 1. Below 20 pixels a lane this is 0, which the next line raises to 1 because
    // ln_reduce_block refuses a factor of 0.
    const int f = (int)((double)width / count / 20.0);
    return std::max(f, 1);
}

uint8_t* ln_reduce_block(const uint8_t* pixels, int width, int height, int bytes_pp, int f,
                         int* out_w, int* out_h) {
    SLOG("ln_reduce_block", SLOG_ENTRY, "%d x %d, %d bytes, f %d", width, height, bytes_pp, f);
    // Every null return leaves *out_w and *out_h unwritten, so a caller must test the result
    // before reading the sizes.
    if (!pixels || width < 1 || height < 1 || f < 1 || (bytes_pp != 1 && bytes_pp != 2)) {
        SLOG("ln_reduce_block", SLOG_EXIT, "bad arguments, NULL");
        return nullptr;
    }
    // floor(size / f + 0.5) in integers
    const int W = (2 * width + f) / (2 * f), H = (2 * height + f) / (2 * f);
    // A side shorter than half of f rounds to 0: width 3 with f 8 gives (6 + 8) / 16 = 0, while
    // width 4 gives 1.
    if (W < 1 || H < 1) {
        SLOG("ln_reduce_block", SLOG_EXIT, "reduces to nothing, NULL");
        return nullptr;
    }
    uint8_t* out = (uint8_t*)kx_huge_alloc_msg((long long)W * H * bytes_pp);
    if (!out) {
        SLOG("ln_reduce_block", SLOG_EXIT, "no memory, NULL");
        return nullptr;
    }
    // The sums need 64 bits: with f at 257, one reduced pixel covers 66049 pixels, and at 65535
    // each their sum no longer fits in 32.
    std::vector<uint64_t> sums((size_t)W);
    // the columns of each reduced column that lie in the block
    std::vector<int> cols((size_t)W);
    // Width 10 with f 4 gives W 3 and counts 4, 4, 2. Width 9 rounds down to W 2 with counts 4, 4,
    // and column 8 is not read.
    for (int c = 0; c < W; c++)
        cols[(size_t)c] = std::max(0, std::min(f, width - c * f));
    const size_t stride = (size_t)width * bytes_pp;
    for (int r = 0; r < H; r++) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = r * f, y1 = std::min(height, y0 + f);
        for (int y = y0; y < y1; y++) {
            const uint8_t* row = pixels + (size_t)y * stride;
            // the columns past the last whole reduced column fall into it
            for (int c = 0; c < W; c++) {
                const int x0 = c * f, n = cols[(size_t)c];
                uint64_t s = 0;
                if (bytes_pp == 1) {
                    for (int k = 0; k < n; k++)
                        s += row[x0 + k];
                } else {
                    // The value is put together from its bytes, low byte first, so the result
                    // depends neither on the machine's byte order nor on the row's alignment.
                    const uint8_t* p = row + 2 * (size_t)x0;
                    for (int k = 0; k < n; k++)
                        s += (uint64_t)(p[2 * k] | (p[2 * k + 1] << 8));
                }
                sums[(size_t)c] += s;
            }
        }
        const int rows = std::max(0, y1 - y0);
        uint8_t* dst = out + (size_t)r * W * bytes_pp;
        for (int c = 0; c < W; c++) {
            // The divisor is the number of pixels really summed, not f x f, so partial cells at
            // the right and bottom edges are not darkened.
            const uint64_t n = (uint64_t)rows * (uint64_t)cols[(size_t)c];
            const uint64_t mean = n ? sums[(size_t)c] / n : 0;
            if (bytes_pp == 1) {
                // A mean cannot exceed the largest pixel summed, so the narrowing loses nothing.
                dst[c] = (uint8_t)mean;
            } else {
                dst[2 * c] = (uint8_t)(mean & 0xFF);
                dst[2 * c + 1] = (uint8_t)(mean >> 8);
            }
        }
    }
    *out_w = W;
    *out_h = H;
    SLOG("ln_reduce_block", SLOG_EXIT, "%d x %d", W, H);
    return out;
}

int ln_lane_count(const LANE* head) {
    int n = 0;
    for (const LANE* l = head ? head->next_lane : nullptr; l; l = l->next_lane)
        n++;
    return n;
}

int ln_append_lanes(LANE* head, int count, LANE** first) {
    SLOG("ln_append_lanes", SLOG_ENTRY, "count %d", count);
    if (first) *first = nullptr;
    if (!head || count < 0) return -1;
    // made apart first, so that a failure leaves the list as it was
    LANE* chain = nullptr;
    LANE* tail = nullptr;
    for (int k = 0; k < count; k++) {
        LANE* l = ln_make_lane();
        if (!l) {
            ln_free_lanes(chain);
            SLOG("ln_append_lanes", SLOG_EXIT, "no memory for lane %d, -1", k + 1);
            return -1;
        }
        if (tail)
            tail->next_lane = l;
        else
            chain = l;
        tail = l;
    }
    // A count of 0 succeeds with *first left null.
    if (!chain) return 0;
    // Counted before the chain is linked, otherwise the new lanes would be counted too. With 3
    // lanes present and 2 added, the new ones become 4 and 5.
    int number = ln_lane_count(head);
    LANE* end = last_lane(head);
    end->next_lane = chain;
    for (LANE* l = chain; l; l = l->next_lane)
        name_lane(l, ++number);
    if (first) *first = chain;
    SLOG("ln_append_lanes", SLOG_EXIT, "lanes %d .. %d", number - count + 1, number);
    return 0;
}

int ln_even_lanes(LANE* first, int count, const int32_t* c) {
    SLOG("ln_even_lanes", SLOG_ENTRY, "count %d", count);
    if (!first || !c || count < 1) return -1;
    // The list is measured before any lane is changed, so one that is too short is refused
    // untouched.
    int have = 0;
    for (const LANE* l = first; l && have < count; l = l->next_lane)
        have++;
    if (have < count) {
        SLOG("ln_even_lanes", SLOG_EXIT, "only %d lanes, -1", have);
        return -1;
    }
    const double pt = (double)(c[2] - c[0]) / count, pb = (double)(c[4] - c[6]) / count;
    // The narrower edge sets one half width for the whole lane: pitches of 25.0 and 15.5 give 15 /
    // 2 = 7.
    const int half = std::min((int)pt, (int)pb) / 2;
    const int top = std::min(c[1], c[3]), bottom = std::max(c[5], c[7]);
    enum { POINTS = 8 };
    LANE* lane = first;
    for (int q = 0; q < count; q++, lane = lane->next_lane) {
        // The new points are allocated before the old ones are freed, so on failure this lane
        // keeps its former centre line.
        LN_POINT* pts = (LN_POINT*)kx_alloc_msg((long)(POINTS * sizeof(LN_POINT)));
        if (!pts) {
            kx_dbg("zo_block_lanes", "curr_lane->center_coords");
            SLOG("ln_even_lanes", SLOG_EXIT, "no memory for lane %d, -1", q + 1);
            return -1;
        }
        // Each start is rounded from q times the real pitch rather than added up, so rounding
        // errors do not build up across the block. With x1 0, pitch 12.5 and half 6, lanes begin
        // at 6, 19 and 31.
        const int tx = c[0] + (int)std::floor(q * pt + 0.5) + half;
        const int bx = c[6] + (int)std::floor(q * pb + 0.5) + half;
        for (int i = 0; i < POINTS; i++) {
            // Eight points make seven steps, so i = 0 and i = 7 fall exactly on the top and bottom
            // ends.
            pts[i].x = tx + (int)std::floor(i * (double)(bx - tx) / (POINTS - 1) + 0.5);
            pts[i].y = top + (int)std::floor(i * (double)(bottom - top) / (POINTS - 1) + 0.5);
        }
        kx_free(lane->center_coords);
        lane->center_coords = pts;
        lane->num_center_points = POINTS;
        lane->lane_number = q + 1;
        lane->left_width = lane->right_width = half;
        lane->tier_num = 0;
    }
    SLOG("ln_even_lanes", SLOG_EXIT, "half width %d, 0", half);
    return 0;
}

LANE* ln_single_lane(const LANE* head, const LN_POINT* points, int count) {
    SLOG("ln_single_lane", SLOG_ENTRY, "%d points", count);
    if (!points || count < 2) return nullptr;
    LANE* lane = ln_make_lane();
    if (!lane) return nullptr;
    lane->center_coords = (LN_POINT*)kx_alloc_msg((long)count * (long)sizeof(LN_POINT));
    if (!lane->center_coords) {
        ln_free_lane(lane);
        SLOG("ln_single_lane", SLOG_EXIT, "no memory for the centre line, NULL");
        return nullptr;
    }
    // The points are copied, so the caller's array stays its own.
    std::copy(points, points + count, lane->center_coords);
    lane->num_center_points = count;
    lane->tier_num = 0;
    const LANE* model = head ? head->next_lane : nullptr;
    lane->left_width = model ? model->left_width : 10;
    lane->right_width = model ? model->right_width : 10;
    SLOG("ln_single_lane", SLOG_EXIT, "widths %d, %d", lane->left_width, lane->right_width);
    return lane;
}

int ln_insert_lane(LANE* head, LANE* lane) {
    if (!head || !lane || lane->num_center_points < 1 || !lane->center_coords) return 0;
    const LN_POINT p = lane->center_coords[0];
    LANE* before = head; // the lane before L
    LANE* L = head->next_lane;
    // The walk stops at the last lane without testing it, so L is null only for an empty list and
    // the choice of side is left to the code below.
    while (L && L->next_lane) {
        const bool placed = L->num_center_points > 0 && p.x <= L->center_coords[0].x &&
                            p.y <= L->center_coords[L->num_center_points - 1].y;
        if (placed) break;
        before = L;
        L = L->next_lane;
    }
    LANE* after = head; // the new lane follows it
    // With first points at x 10, 50 and 90, a new lane at 60 stops at 90 and goes before it as
    // lane 3, while one at 95 goes after it as lane 4. On equal x the new lane goes first.
    if (L) after = (L->num_center_points > 0 && L->center_coords[0].x < p.x) ? L : before;
    lane->next_lane = after->next_lane;
    after->next_lane = lane;
    // The number logged and returned is valid only after this pass, which also renames the lanes
    // behind the new one.
    ln_renumber(head);
    SLOG("ln_insert_lane", SLOG_DETAIL4, "lane at (%d, %d) is lane %d", p.x, p.y,
         lane->lane_number);
    return lane->lane_number;
}

void ln_renumber(LANE* head) {
    int n = 0;
    for (LANE* l = head ? head->next_lane : nullptr; l; l = l->next_lane)
        name_lane(l, ++n);
}

void ln_lane_symmetric(LANE* lane) {
    if (!lane) return;
    // The shift must be taken before the widths are overwritten below. Widths 4 and 9 give s = 3
    // and new widths of 7, so the left edge stays at 4 left of the old centre and the right edge
    // moves from 9 to 10.
    const int s = (int)((lane->right_width - lane->left_width + 1) * 0.5);
    for (int i = 0; i < lane->num_center_points; i++)
        lane->center_coords[i].x += s;
    lane->left_width = lane->right_width = (lane->left_width + lane->right_width + 1) / 2;
}
