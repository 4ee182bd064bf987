// hm.cpp - histology metrics (see hm.h).
//
// A measurement reads the whole native image into one toolkit image (8 or
// 16 bits, 16-bit samples little-endian as the reader leaves them), finds
// the lens bounds along the image's edges and the scale-line corner, then
// the tissue edges of every row and every column: the first place, 9
// pixels inside the searched span, where the pixel 6 further on is more
// than 15 darker, followed by a walk up the steep part of the edge. Each
// outline is cut to its longest run around the image's middle, then to the
// other outline's run, and its spikes (jumps far above the outline's
// average step) are searched again. A pixel inside both outlines is a cell
// pixel. The image is freed at the end; the histogram, the in-use map and
// the eight edge arrays stay until the next measurement.
//
// Where the time goes: one read of the file, the edge searches (a few
// pixels per row and column, down whole columns for the column pass) and
// two row-major passes over the image (the in-use map and the metrics).
// The spike sweeps stop early once a sweep changes nothing: the next one
// would find the same state and change nothing either.

#include "spots/hm.h"

#include "core/kx_mem.h"
#include "core/io_name.h"
#include "core/sl_code.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int kBlack = 220;      // a pixel this dark or darker belongs to the lens rim
constexpr int kMargin = 20;      // the edge search starts this far inside the field
constexpr int kMinSpan = 16;     // a shorter span is not searched
constexpr int kInset = 9;        // the search keeps this far inside its span
constexpr int kDiffStep = 6;     // the edge difference is taken this far apart
constexpr int kEdgeDiff = 15;    // a tissue edge is more than this much darker
constexpr int kWalkStep = 20;    // the walk climbs steps steeper than this
constexpr int kLineDiff = 30;    // the scale line is more than this much darker
constexpr int kLineOffset = 8;   // the line search keeps off the field's edge by this
constexpr int kSweeps = 100;     // spike cleaning passes per multiple
constexpr int kFirstCutoff = 90; // the cut-off before any measurement
constexpr int kHistLevels = 256;

// The arrays of one measurement.
struct BLOCKS {
    uint32_t* hist = nullptr; // 256 counts
    uint8_t* inuse = nullptr; // rows x cols
    int32_t* row[4]{};        // beg, end, first, last per row
    int32_t* col[4]{};        // beg, end, first, last per column
};

void free_blocks(BLOCKS* b) {
    kx_free(b->hist);
    kx_huge_free_msg(b->inuse);
    for (int32_t*& a : b->row)
        kx_free(a);
    for (int32_t*& a : b->col)
        kx_free(a);
    *b = BLOCKS{};
}

// The results of the last measurement, and the work of the running one.
struct STATE {
    int cutoff = kFirstCutoff;
    int bits = 0;
    int area_sqmm = 0, mm_line = 0; // kept for the record, not used
    std::string name;
    int rows = 0, cols = 0;
    BLOCKS b;
    int left_top = 0, left_bot = 0, right_top = 0, right_bot = 0;
    int top_left = 0, top_right = 0, bot_left = 0, bot_right = 0;
    int found = 0, mcol = 0, mrow = 0; // the scale-line corner
    long total = 0, white = 0;
    double total_area = 0.0, white_area = 0.0;
};
STATE s;

// The image of the running measurement; null outside hm_quant.
const uint8_t* s_pix = nullptr;
int s_wide = 0; // 16-bit samples

HM_STAGE_HOOK s_hook = nullptr;

void stage(int n) {
    if (s_hook) s_hook(n);
}

// px: the value at (c, r), which must lie in the image.
inline int px(int c, int r) {
    const size_t i = (size_t)r * (size_t)s.cols + (size_t)c;
    if (!s_wide) return s_pix[i];
    return s_pix[2 * i] | (s_pix[2 * i + 1] << 8);
}

inline bool inside(int c, int r) {
    return c >= 0 && r >= 0 && c < s.cols && r < s.rows;
}

inline bool black(int c, int r) {
    return px(c, r) >= kBlack;
}

// diff: how much darker (c2, r2) is than (c, r); 0 when not darker or when
// either lies outside the image.
inline int diff(int c, int r, int c2, int r2) {
    if (!s_pix || !inside(c, r) || !inside(c2, r2)) return 0;
    const int d = px(c2, r2) - px(c, r);
    return d > 0 ? d : 0;
}

// The lens bounds along a line of n pixels, where black(i) tells whether
// pixel i is black: the last black pixel before the first one that is not
// (0 when none) and the first black pixel after that (n - 1 when none).
template <class F> void line_bounds(int n, F black_at, int* first, int* last) {
    int i = 0;
    while (i < n && black_at(i))
        i++;
    *first = i > 0 && i < n ? i - 1 : 0;
    *last = n - 1;
    for (int j = i + 1; j < n; j++) {
        if (black_at(j)) {
            *last = j;
            break;
        }
    }
}

// nonblack: the start of an edge search along a line of n pixels from its
// near end: the first pixel that is not black, kMargin further in; 0 (the
// near end itself) when that is the first pixel and pos lies kMargin inside
// [lo, hi]; n + kMargin for a black line. black_at(i) counts from the near
// end.
template <class F> int nonblack(int n, F black_at, int pos, int lo, int hi) {
    int i = 0;
    while (i < n && black_at(i))
        i++;
    if (i == n) return n + kMargin;
    if (i == 0 && pos >= lo + kMargin && pos <= hi - kMargin) return 0;
    return i + kMargin;
}

// avg_step: the mean absolute step between neighbours that are both valid,
// a real number (a smooth outline moves less than a pixel a line: taken
// whole it would be 0, and every step of one pixel a spike); 0 without
// such pairs.
double avg_step(const int32_t* a, int n) {
    long sum = 0, pairs = 0;
    for (int k = 1; k < n; k++) {
        if (a[k - 1] != -1 && a[k] != -1) {
            sum += std::labs((long)a[k] - (long)a[k - 1]);
            pairs++;
        }
    }
    return pairs ? (double)sum / (double)pairs : 0.0;
}

int count_valid(const int32_t* a, const int32_t* b, int n) {
    int count = 0;
    for (int k = 0; k < n; k++)
        count += (a[k] != -1) + (b[k] != -1);
    return count;
}

// One direction of the edge search: along the rows (positions are
// columns, lines rows) or down the columns (positions rows, lines columns).
struct AXIS {
    bool rows;
    int (*span)(int near_end, int line); // where the search of a line starts (1) or ends (0)
    int (*walk)(int start, int line, int dir);
};

const AXIS kRows = {
    true,
    [](int near_end, int r) {
        return near_end ? hm_row_nonblack(1, r, s.left_top, s.left_bot)
                        : hm_row_nonblack(0, r, s.right_top, s.right_bot);
    },
    hm_walk_row,
};
const AXIS kCols = {
    false,
    [](int near_end, int c) {
        return near_end ? hm_col_nonblack(1, c, s.top_left, s.top_right)
                        : hm_col_nonblack(0, c, s.bot_left, s.bot_right);
    },
    hm_walk_col,
};

// sample: element i of samples of BYTES bytes (16-bit ones little-endian).
template <int BYTES> inline int sample(const uint8_t* base, ptrdiff_t i) {
    if constexpr (BYTES == 1)
        return base[i];
    else
        return base[2 * i] | (base[2 * i + 1] << 8);
}

// edge_at: whether the sample far elements (of stride) from p is more
// than 15 darker than p's.
template <int BYTES> inline bool edge_at(const uint8_t* base, ptrdiff_t stride, int p, int far) {
    return sample<BYTES>(base, (p + far) * stride) - sample<BYTES>(base, p * stride) > kEdgeDiff;
}

// scan: along a line of n positions whose samples lie stride elements
// apart from base, the first position from `from` towards `to` (inclusive;
// upwards for dir 1) whose sample 6 further on is more than 15 darker; -1
// when there is none. Positions whose far sample would lie outside the
// line are not tried: such a difference counts as 0. Most lines hold no
// edge for most of their length, so whole chunks of positions are tested
// at once (a loop the compiler can vectorise) before one is looked into.
template <int BYTES>
int scan(const uint8_t* base, ptrdiff_t stride, int n, int from, int to, int dir) {
    constexpr int kChunk = 32;
    const int step = dir ? 1 : -1, far = dir ? kDiffStep : -kDiffStep;
    if (dir) {
        from = std::max(from, 0);
        to = std::min(to, n - 1 - kDiffStep);
    } else {
        from = std::min(from, n - 1);
        to = std::max(to, kDiffStep);
    }
    int p = from;
    if (stride == 1) {
        // chunks [p, p + 31] upwards or [p - 31, p] downwards, all inside
        for (; dir ? p + kChunk - 1 <= to : p - (kChunk - 1) >= to; p += step * kChunk) {
            const int lo = dir ? p : p - (kChunk - 1);
            const uint8_t* near_s = base + (ptrdiff_t)lo * BYTES;
            const uint8_t* far_s = near_s + (ptrdiff_t)far * BYTES;
            int hits = 0;
            for (int k = 0; k < kChunk; k++)
                hits |= sample<BYTES>(far_s, k) - sample<BYTES>(near_s, k) > kEdgeDiff;
            if (hits) break;
        }
    }
    for (; dir ? p <= to : p >= to; p += step)
        if (edge_at<BYTES>(base, stride, p, far)) return p;
    return -1;
}

// find_edge: the first position of the line from `from` towards `to`
// (inclusive, in the direction dir) where the pixel 6 further on is more
// than 15 darker, walked up its edge from that darker pixel; -1 when there
// is none.
int find_edge(const AXIS& ax, int line, int from, int to, int dir) {
    const int bytes = s_wide ? 2 : 1;
    const int n = ax.rows ? s.cols : s.rows;
    if (!s_pix || line < 0 || line >= (ax.rows ? s.rows : s.cols)) return -1;
    const uint8_t* base = s_pix + (ax.rows ? (size_t)line * s.cols : (size_t)line) * bytes;
    const ptrdiff_t stride = ax.rows ? 1 : s.cols;
    const int p =
        s_wide ? scan<2>(base, stride, n, from, to, dir) : scan<1>(base, stride, n, from, to, dir);
    return p < 0 ? -1 : ax.walk(dir ? p + kDiffStep : p - kDiffStep, line, dir);
}

// find_edges: the edges of every line of the axis whose searched span is
// wider than kMinSpan, 9 inside the span's ends. The walks start at the
// darker pixel of the pair in the columns too: from the place found itself,
// 6 pixels outside the tissue, a walk never climbs, every top and bottom
// edge would lie 6 pixels outside, and the rows' run (which ends at the
// tissue) would then cut away the columns through the tissue's middle.
void find_edges(const AXIS& ax, int lines, int32_t* const edges[4]) {
    int32_t *beg = edges[0], *end = edges[1], *first = edges[2], *last = edges[3];
    for (int line = 0; line < lines; line++) {
        const int lo = ax.span(1, line), hi = ax.span(0, line);
        if (hi - lo <= kMinSpan) continue;
        first[line] = lo;
        last[line] = hi;
        if (!ax.rows) continue; // the columns are searched all at once below
        beg[line] = find_edge(ax, line, lo + kInset, hi - kInset, 1);
        end[line] = find_edge(ax, line, hi - (kInset - 1), lo + kInset, 0);
    }
}

// find_col_edges: the column pass's searches, row by row across all the
// columns at once, so that the image is read in its own order (and the
// test of a row vectorises) rather than down its columns; each column
// keeps its first hit, the one a search down (or up) that column alone
// finds.
template <int BYTES> void find_col_edges_of() {
    const int W = s.cols, H = s.rows;
    const int32_t *first = s.b.col[2], *last = s.b.col[3];
    const size_t row_bytes = (size_t)W * BYTES;
    // rows fit 16 bits (at most 32,767), so more columns go in each vector
    std::vector<int16_t> start((size_t)W), stop((size_t)W), hit((size_t)W);
    for (int dir = 1; dir >= 0; dir--) {
        // the search runs from 9 inside one end of the span to 9 (8 up)
        // inside the other; a column without a span has an empty range
        int lo = H, hi = -1;
        for (int c = 0; c < W; c++) {
            const bool span = first[c] != -1;
            const int a = first[c] + kInset, b = dir ? last[c] - kInset : last[c] - (kInset - 1);
            start[(size_t)c] = (int16_t)(span ? std::max(a, 0) : H);
            stop[(size_t)c] = (int16_t)(span ? std::min(b, H - 1) : -1);
            hit[(size_t)c] = -1;
            if (span && a <= b) {
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            }
        }
        const int far = dir ? kDiffStep : -kDiffStep;
        // rows whose far row lies outside are never tried (a difference of 0)
        lo = std::max(lo, dir ? 0 : kDiffStep);
        hi = std::min(hi, dir ? H - 1 - kDiffStep : H - 1);
        for (int k = 0; k <= hi - lo; k++) {
            const int r = dir ? lo + k : hi - k;
            const auto row = (int16_t)r;
            const uint8_t* here = s_pix + (size_t)r * row_bytes;
            const uint8_t* there = here + (ptrdiff_t)far * (ptrdiff_t)row_bytes;
            int16_t* h = hit.data();
            const int16_t *a = start.data(), *b = stop.data();
            for (int c = 0; c < W; c++) {
                const bool take = (h[c] < 0) & (a[c] <= row) & (row <= b[c]) &
                                  (sample<BYTES>(there, c) - sample<BYTES>(here, c) > kEdgeDiff);
                h[c] = take ? row : h[c];
            }
        }
        int32_t* edge = s.b.col[dir ? 0 : 1];
        for (int c = 0; c < W; c++)
            if (hit[(size_t)c] >= 0) edge[c] = hm_walk_col(hit[(size_t)c] + far, c, dir);
    }
}

void find_col_edges() {
    if (s_wide)
        find_col_edges_of<2>();
    else
        find_col_edges_of<1>();
}

// clean_spikes: where the edges e jump by more than the average step times
// m from line i - 1 to line i (and pix, the span of line i, is valid), the
// edge that jumped out is searched again from the midpoint of the two:
// for near (left, top) edges that of line i - 1, towards the far end of
// line i's span; for far edges that of line i, back towards its near end.
// Like the near edges (find_edge), a far edge's walk starts at the darker
// pixel of the pair that showed it: from the lighter one, 6 pixels
// outside, it could never climb the edge and would leave the field
// between counted as tissue.
void clean_spikes(const AXIS& ax, int n, int32_t* e, const int32_t* pix, bool near_edges,
                  std::initializer_list<int> multiples) {
    const double avg = avg_step(e, n);
    for (int m : multiples) {
        for (int sweep = 0; sweep < kSweeps; sweep++) {
            bool changed = false;
            for (int i = 1; i < n; i++) {
                if (e[i - 1] == -1 || e[i] == -1 || pix[i] == -1) continue;
                if (e[i] - e[i - 1] <= avg * m) continue;
                const int line = near_edges ? i - 1 : i;
                const int limit = near_edges ? pix[i] - kInset : pix[i] + kInset;
                const int found = find_edge(ax, line, (e[i - 1] + e[i]) / 2, limit, near_edges);
                if (found != -1 && found != e[line]) {
                    e[line] = found;
                    changed = true;
                }
            }
            if (!changed) break; // the next sweep would change nothing either
        }
    }
}

// replace_polygons: the image's type-9 annotations give way to the red row
// outline and the blue column outline.
void replace_polygons(IH_IMAGE* image, int row_count, int col_count) {
    if (!image) return;
    if (CM_OBJ* head = image->cm_obj_list_head) {
        for (CM_OBJ* o = head->next; o;) {
            CM_OBJ* next = o->next;
            if (o->type == COMM_POLY_HISTO) ui_illus_pub_obj_delete(image, o);
            o = next;
        }
    }
    struct OUTLINE {
        int color, count, is_row, n;
        const int32_t *near_edges, *far_edges;
    };
    const OUTLINE outlines[2] = {
        {0, row_count, 1, s.rows, s.b.row[0], s.b.row[1]}, // red
        {3, col_count, 0, s.cols, s.b.col[0], s.b.col[1]}, // blue
    };
    for (const OUTLINE& o : outlines) {
        CM_OBJ* obj = ui_illus_pub_obj_create(image, COMM_POLY_HISTO, 0, o.color, 0, 0);
        if (!obj) {
            SLOG("hm_quant", SLOG_ERROR, "can't make the outline of colour %d", o.color);
            continue;
        }
        hm_create_poly(obj, o.count, o.is_row, o.n, o.near_edges, o.far_edges);
        ui_illus_set_encomp_rect(obj);
    }
    image->cm_changed = 1;
}

} // namespace

// ---------------------------------------------------------------------------
// Pixel operations

int hm_pixel(int col, int row) {
    if (!s_pix || !inside(col, row)) return 0;
    return px(col, row);
}

int hm_horzdiff(int dir, int row, int col) {
    return diff(col, row, dir ? col + kDiffStep : col - kDiffStep, row);
}

int hm_vertdiff(int dir, int row, int col) {
    return diff(col, row, col, dir ? row + kDiffStep : row - kDiffStep);
}

int hm_walk_row(int start, int row, int dir) {
    if (!s_pix || !inside(start, row)) return start;
    int c = start;
    if (dir) {
        while (c < s.cols - 2 && px(c + 1, row) - px(c, row) > kWalkStep)
            c++;
    } else {
        while (c > 0 && px(c - 1, row) - px(c, row) > kWalkStep)
            c--;
    }
    return c;
}

int hm_walk_col(int start, int col, int dir) {
    if (!s_pix || !inside(col, start)) return start;
    int r = start;
    if (dir) {
        while (r < s.rows - 2 && px(col, r + 1) - px(col, r) > kWalkStep)
            r++;
    } else {
        while (r > 0 && px(col, r - 1) - px(col, r) > kWalkStep)
            r--;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Lens bounds and scale line

void hm_find_lr_bounds() {
    if (!s_pix) return;
    const int last = s.cols - 1;
    line_bounds(
        s.rows, [](int r) { return black(0, r); }, &s.left_top, &s.left_bot);
    line_bounds(
        s.rows, [last](int r) { return black(last, r); }, &s.right_top, &s.right_bot);
    SLOG("hm_find_lr_bounds", SLOG_DETAIL4, "LeftTop %d, LeftBot %d, RightTop %d, RightBot %d",
         s.left_top, s.left_bot, s.right_top, s.right_bot);
}

void hm_find_tb_bounds() {
    if (!s_pix) return;
    const int last = s.rows - 1;
    line_bounds(
        s.cols, [](int c) { return black(c, 0); }, &s.top_left, &s.top_right);
    line_bounds(
        s.cols, [last](int c) { return black(c, last); }, &s.bot_left, &s.bot_right);
    SLOG("hm_find_tb_bounds", SLOG_DETAIL4, "TopLeft %d, TopRight %d, BotLeft %d, BotRight %d",
         s.top_left, s.top_right, s.bot_left, s.bot_right);
}

void hm_find_microscope() {
    s.found = 0;
    s.mcol = s.mrow = 0;
    if (!s_pix) return;
    // a column outside the image has no scale line to cross
    const int col = s.bot_right - kLineOffset;
    if (col < 0 || col >= s.cols) {
        SLOG("hm_find_microscope", SLOG_EXIT,
             "column %d outside, can't find microscope line, FALSE", col);
        return;
    }
    int line = -1, below = -1;
    for (int i = s.rows - 1; i >= s.rows * 3 / 4; i--) {
        if (hm_vertdiff(0, i, col) > kLineDiff) {
            line = i - kLineOffset;
            below = i;
            break;
        }
    }
    if (line < 0) {
        SLOG("hm_find_microscope", SLOG_EXIT, "can't find microscope line, FALSE");
        return;
    }
    for (int j = s.cols / 4; j < s.cols * 3 / 4; j++) {
        if (hm_horzdiff(1, line, j) > kLineDiff) {
            s.found = 1;
            s.mcol = hm_walk_row(j + kDiffStep, below, 1);
            s.mrow = line - (s.rows - line);
            SLOG("hm_find_microscope", SLOG_EXIT, "col %d, row %d, TRUE", s.mcol, s.mrow);
            return;
        }
    }
    SLOG("hm_find_microscope", SLOG_EXIT, "Trouble, can find row, but not col, FALSE");
}

int hm_row_nonblack(int from_left, int row, int top, int bot) {
    if (!s_pix || row < 0 || row >= s.rows) return from_left ? s.cols + kMargin : -1 - kMargin;
    const int n = s.cols;
    if (from_left)
        return nonblack(
            n, [row](int i) { return black(i, row); }, row, top, bot);
    int r = n - 1 -
            nonblack(
                n, [row, n](int i) { return black(n - 1 - i, row); }, row, top, bot);
    if (s.found && row >= s.mrow) r = s.mcol;
    return r;
}

int hm_col_nonblack(int from_top, int col, int first, int last) {
    if (!s_pix || col < 0 || col >= s.cols) return from_top ? s.rows + kMargin : -1 - kMargin;
    const int n = s.rows;
    if (from_top)
        return nonblack(
            n, [col](int i) { return black(col, i); }, col, first, last);
    int r = n - 1 -
            nonblack(
                n, [col, n](int i) { return black(col, n - 1 - i); }, col, first, last);
    if (s.found && col >= s.mcol) r = s.mrow;
    return r;
}

// ---------------------------------------------------------------------------
// Cleaning

int hm_clean_poly(int32_t* far_edges, int32_t* near_edges, int n, int* before, int* after) {
    *before = *after = -1;
    if (n <= 0 || !far_edges || !near_edges) return 0;
    auto valid = [&](int k) { return far_edges[k] != -1 && near_edges[k] != -1; };
    const int mid = n / 2;
    int j = mid;
    while (j >= 0 && valid(j))
        j--;
    if (j >= 0) {
        *before = j;
        for (int k = 0; k < j; k++)
            far_edges[k] = near_edges[k] = -1;
    }
    int i = mid;
    while (i < n && valid(i))
        i++;
    if (i < n) {
        *after = i;
        for (int k = i; k < n; k++)
            far_edges[k] = near_edges[k] = -1;
    }
    return count_valid(far_edges, near_edges, n);
}

int hm_clean_otherpoly(int n, int32_t* far_edges, int32_t* near_edges, int lower, int upper) {
    if (n <= 0 || !far_edges || !near_edges) return 0;
    for (int k = 0; k < n; k++) {
        if (far_edges[k] == -1 || near_edges[k] == -1) continue;
        // -1: the other run reached the image's edge, so nothing lies beyond it
        if (lower != -1 && near_edges[k] <= lower) near_edges[k] = -1;
        if (upper != -1 && far_edges[k] >= upper) far_edges[k] = -1;
    }
    return count_valid(far_edges, near_edges, n);
}

int hm_clean_lrspikes(int rows, int count, int32_t* beg, int32_t* end, const int32_t* first_pix,
                      const int32_t* last_pix) {
    if (count <= 0) {
        SLOG("hm_clean_lrspikes", SLOG_ERROR, "big trouble cleaning spikes !!");
        return 0;
    }
    clean_spikes(kRows, rows, beg, last_pix, true, {50, 20});
    clean_spikes(kRows, rows, end, first_pix, false, {50, 20});
    return count;
}

int hm_clean_tbspikes(int cols, int count, int32_t* beg, int32_t* end, const int32_t* first_pix,
                      const int32_t* last_pix) {
    if (count <= 0) {
        SLOG("hm_clean_tbspikes", SLOG_ERROR, "big trouble cleaning spikes !!");
        return 0;
    }
    clean_spikes(kCols, cols, beg, last_pix, true, {50});
    clean_spikes(kCols, cols, end, first_pix, false, {50, 20});
    return count;
}

// ---------------------------------------------------------------------------
// The map, the metrics and the outlines

void hm_load_inuse() {
    if (!s.b.inuse) return;
    const int W = s.cols, H = s.rows;
    // a column's span as [top, bottom] (rows fit 16 bits); an empty one
    // never holds a row
    std::vector<int16_t> top((size_t)W, INT16_MAX), bottom((size_t)W, -1);
    for (int c = 0; c < W; c++) {
        if (s.b.col[0][c] != -1 && s.b.col[1][c] != -1) {
            top[(size_t)c] = (int16_t)std::clamp(s.b.col[0][c], 0, H - 1);
            bottom[(size_t)c] = (int16_t)std::clamp(s.b.col[1][c], -1, H - 1);
        }
    }
    const int16_t *t = top.data(), *b = bottom.data();
    for (int r = 0; r < H; r++) {
        uint8_t* line = s.b.inuse + (size_t)r * (size_t)W;
        const auto row = (int16_t)r;
        for (int c = 0; c < W; c++)
            line[c] = (uint8_t)((t[c] <= row) & (row <= b[c]));
        const int32_t beg = s.b.row[0][r], end = s.b.row[1][r];
        if (beg == -1 || end == -1) continue;
        for (int c = std::max(beg, 0); c <= std::min(end, W - 1); c++)
            line[c]++;
    }
}

void hm_metrics(int cutoff) {
    if (!s.b.inuse || !s.b.hist || !s_pix) return;
    long total = 0, white = 0;
    // a cell pixel lies in its row's span, so only the spans are read
    for (int r = 0; r < s.rows; r++) {
        const int32_t beg = s.b.row[0][r], end = s.b.row[1][r];
        if (beg == -1 || end == -1) continue;
        const size_t at = (size_t)r * (size_t)s.cols;
        for (size_t i = at + (size_t)std::max(beg, 0); i <= at + (size_t)std::min(end, s.cols - 1);
             i++) {
            if (s.b.inuse[i] != 2) continue;
            const int v = s_wide ? s_pix[2 * i] | (s_pix[2 * i + 1] << 8) : s_pix[i];
            s.b.hist[std::min(v, kHistLevels - 1)]++;
            total++;
            white += v < cutoff;
        }
    }
    s.total = total;
    s.white = white;
}

int hm_create_poly(CM_OBJ* object, int count, int is_row, int n, const int32_t* near_edges,
                   const int32_t* far_edges) {
    if (!object || !object->shape) return -1;
    auto* poly = (CM_POLY*)object->shape;
    kx_free(poly->points);
    poly->points = nullptr;
    poly->count = 0;
    if (count <= 0 || n <= 0) return 0;
    auto* p = (ND_POINT*)kx_alloc_msg((long)count * (long)sizeof(ND_POINT));
    if (!p) return -1;
    int k = 0;
    auto add = [&](int j, int32_t e) {
        if (e == -1 || k >= count) return;
        p[k++] = is_row ? ND_POINT{e, j} : ND_POINT{j, e};
    };
    for (int j = 0; j < n; j++)
        add(j, near_edges[j]);
    for (int j = n - 1; j >= 0; j--)
        add(j, far_edges[j]);
    if (k != count) SLOG("hm_create_poly", SLOG_ERROR, "BIG TROUBLE: %d points of %d", k, count);
    poly->points = p;
    poly->count = k;
    return k;
}

// ---------------------------------------------------------------------------
// The measurement

int hm_quant(const char* path, IMG_INFO* img_info, IH_IMAGE* image, int bAreaInSqMM, int iMMLine,
             int iRedCutoff, long* total, long* white) {
    SLOG("hm_quant", SLOG_ENTRY, "<%s>, sq mm %d, mm line %d, cutoff %d", path ? path : "",
         bAreaInSqMM, iMMLine, iRedCutoff);
    // 1. the fixed pixel
    if (img_info) {
        img_info->x_resolution = img_info->y_resolution = HM_PIXEL_RESOLUTION;
        img_info->x_scale = img_info->y_scale = HM_PIXEL_SCALE;
    }
    // 2. the image, whole
    int bits = 0;
    IO_SIZE size{};
    if (!path || !io_query_image(path, &bits, &size)) {
        SLOG("hm_quant", SLOG_EXIT, "can't read image (%d), -1", 0);
        return HM_NO_IMAGE;
    }
    ND_IMAGE img = io_create_image(size, bits);
    if (!img) {
        SLOG("hm_quant", SLOG_EXIT, "NULL img_ptr, -1");
        return HM_NO_IMAGE;
    }
    auto free_image = [img] {
        ndvgm_image_free_pixels(img);
        ndvgm_object_free(img);
    };
    if (const int r = io_read_tvximage(path, img, nullptr, 1.0); r != 1) {
        free_image();
        SLOG("hm_quant", SLOG_EXIT, "can't read image (%d), -1", r);
        return HM_NO_IMAGE;
    }
    // 3. the new blocks, all of them before the old ones go, so that a
    // failure leaves the last results to the histogram window
    const int W = size.width, H = size.height;
    BLOCKS nb;
    int fail = HM_DONE;
    nb.hist = (uint32_t*)kx_alloc_msg(kHistLevels * (long)sizeof(uint32_t));
    if (nb.hist) nb.inuse = (uint8_t*)kx_huge_alloc_msg((long long)W * H);
    if (!nb.hist || !nb.inuse) fail = HM_NO_IMAGE;
    for (int32_t*& a : nb.row)
        if (!fail && !(a = (int32_t*)kx_alloc_msg((long)H * (long)sizeof(int32_t))))
            fail = HM_NO_EDGES;
    for (int32_t*& a : nb.col)
        if (!fail && !(a = (int32_t*)kx_alloc_msg((long)W * (long)sizeof(int32_t))))
            fail = HM_NO_EDGES;
    if (fail) {
        free_blocks(&nb);
        free_image();
        SLOG("hm_quant", SLOG_EXIT, "can't allocate, %d", fail);
        return fail;
    }
    free_blocks(&s.b);
    s.b = nb;
    s.rows = H;
    s.cols = W;
    s.bits = bits;
    s.cutoff = iRedCutoff;
    s.area_sqmm = bAreaInSqMM;
    s.mm_line = iMMLine;
    char name[4096] = "";
    io_path_file(path, name, sizeof name);
    s.name = name;
    s.found = s.mcol = s.mrow = 0;
    s_pix = (const uint8_t*)ndvgm_image_pixels(img);
    s_wide = bits == 16;
    // 4. every edge unknown
    for (int32_t* a : s.b.row)
        std::fill(a, a + H, -1);
    for (int32_t* a : s.b.col)
        std::fill(a, a + W, -1);
    // 5. lens bounds, scale line
    hm_find_lr_bounds();
    hm_find_tb_bounds();
    hm_find_microscope();
    stage(HM_STAGE_BOUNDS);
    // 6-7. the rows and their run
    find_edges(kRows, H, s.b.row);
    stage(HM_STAGE_ROWS);
    int left_clean, right_clean;
    hm_clean_poly(s.b.row[1], s.b.row[0], H, &left_clean, &right_clean);
    stage(HM_STAGE_ROWS_CLEAN);
    // 8-9. the columns and their run
    find_edges(kCols, W, s.b.col);
    find_col_edges();
    stage(HM_STAGE_COLS);
    int top_clean, bot_clean;
    hm_clean_poly(s.b.col[1], s.b.col[0], W, &top_clean, &bot_clean);
    stage(HM_STAGE_COLS_CLEAN);
    // 10. each outline inside the other's run
    int row_count = hm_clean_otherpoly(H, s.b.row[1], s.b.row[0], top_clean, bot_clean);
    int col_count = hm_clean_otherpoly(W, s.b.col[1], s.b.col[0], left_clean, right_clean);
    stage(HM_STAGE_OTHER_CLEAN);
    // 11. spikes, twice
    for (int pass = 0; pass < 2; pass++) {
        row_count = hm_clean_lrspikes(H, row_count, s.b.row[0], s.b.row[1], s.b.row[2], s.b.row[3]);
        stage(pass ? HM_STAGE_SPIKES_LR2 : HM_STAGE_SPIKES_LR1);
        col_count = hm_clean_tbspikes(W, col_count, s.b.col[0], s.b.col[1], s.b.col[2], s.b.col[3]);
        stage(pass ? HM_STAGE_SPIKES_TB2 : HM_STAGE_SPIKES_TB1);
    }
    // 12. the map, the counts, the areas
    hm_load_inuse();
    stage(HM_STAGE_INUSE);
    hm_metrics(iRedCutoff);
    const double pixel = (double)HM_PIXEL_RESOLUTION * std::pow(10.0, (int)HM_PIXEL_SCALE);
    s.total_area = (double)s.total * pixel * pixel;
    s.white_area = (double)s.white * pixel * pixel;
    stage(HM_STAGE_METRICS);
    // 13. the outlines on the image
    replace_polygons(image, row_count, col_count);
    // 14.
    s_pix = nullptr;
    free_image();
    if (total) *total = s.total;
    if (white) *white = s.white;
    SLOG("hm_quant", SLOG_EXIT, "total %ld, white %ld, area %f, white area %f, 0", s.total, s.white,
         s.total_area, s.white_area);
    return HM_DONE;
}

// ---------------------------------------------------------------------------
// Getters

int hm_bits() {
    return s.bits;
}

int hm_cutoff() {
    return s.cutoff;
}

void hm_histarray(uint32_t out[256]) {
    for (int i = 0; i < kHistLevels; i++)
        out[i] = s.b.hist ? s.b.hist[i] : 0;
}

void hm_histmetrics(long* total, long* white, double* total_area, double* white_area) {
    if (total) *total = s.total;
    if (white) *white = s.white;
    if (total_area) *total_area = s.total_area;
    if (white_area) *white_area = s.white_area;
}

void hm_imagename(char* out, size_t size) {
    if (!out || size == 0) return;
    const size_t n = std::min(size - 1, s.name.size());
    std::memcpy(out, s.name.data(), n);
    out[n] = 0;
}

void hm_view(HM_VIEW* out) {
    if (!out) return;
    *out = HM_VIEW{s.rows,      s.cols,     s.bits,      s.left_top, s.left_bot,  s.right_top,
                   s.right_bot, s.top_left, s.top_right, s.bot_left, s.bot_right, s.found,
                   s.mcol,      s.mrow,     s.b.row[0],  s.b.row[1], s.b.row[2],  s.b.row[3],
                   s.b.col[0],  s.b.col[1], s.b.col[2],  s.b.col[3], s.b.inuse,   s.b.hist};
}

HM_STAGE_HOOK hm_set_stage_hook(HM_STAGE_HOOK hook) {
    HM_STAGE_HOOK old = s_hook;
    s_hook = hook;
    return old;
}
