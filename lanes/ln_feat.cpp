// ln_feat.cpp - peaks, valleys and inflection points of a lane profile.
//
// A profile is filtered with integer second-derivative kernels whose length
// follows the expected band thickness; where that thickness changes from the
// top of the lane to its bottom the profile is cut into ten overlapping
// segments, each filtered with its own kernel. Positions whose filter value
// is 1 or more form peak runs, the others valley runs; each run gives one
// node, and inflection points mark where the runs change. The nodes are then
// thinned (one peak per valley gap, a height test, an inflection fit and an
// optional valley clean-up).
//
// Speed: band finding and the automatic baseline run this over every lane
// of a gel, profiles of thousands of rows with hundreds of noise features.
// The work lists are index-linked arrays walked with cursors, so every step
// is one pass over the nodes; the lane's FEATURE lists are written once at
// the end.

#include "lanes/ln_feat.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "lanes/ln_prof.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The kernels, row c holding 2c + 3 taps.
const int k_kernels[MT_2DF_KERNELS][MT_2DF_MAX_TAPS] = {
    {10, -20, 10},
    {10, -5, -10, -5, 10},
    {5, 5, -5, -10, -5, 5, 5},
    {3, 4, 3, -5, -10, -5, 3, 4, 3},
    {3, 4, 3, -2, -4, -8, -4, -2, 3, 4, 3},
    {2, 3, 3, 2, -2, -4, -8, -4, -2, 2, 3, 3, 2},
    {1, 2, 4, 2, 1, -2, -4, -8, -4, -2, 1, 2, 4, 2, 1},
    {1, 2, 4, 2, 1, -1, -3, -3, -6, -3, -3, -1, 1, 2, 4, 2, 1},
    {1, 2, 2, 2, 2, 1, -1, -3, -3, -6, -3, -3, -1, 1, 2, 2, 2, 2, 1},
};

// Thickness fractions of the ten segments, from the top of the lane down.
const double k_fractions[10] = {0, 0.03, 0.06, 0.1, 0.17, 0.24, 0.38, 0.52, 0.74, 1.0};

// PList: a sorted position list while features are worked on. Nodes are
// linked by index; node 0 is the head (position -1). Erased nodes keep
// their links so a cursor can step back from them.
struct PList {
    std::vector<int> pos{-1}, fw{0}, prv{-1}, nxt{-1};
    std::vector<char> alive{1};
    int tail = 0;
    int count = 0;

    int first() const { return nxt[0]; }
    int add_after(int at, int p, int f) {
        int i = (int)pos.size();
        pos.push_back(p);
        fw.push_back(f);
        prv.push_back(at);
        nxt.push_back(nxt[at]);
        alive.push_back(1);
        if (nxt[at] >= 0)
            prv[nxt[at]] = i;
        else
            tail = i;
        nxt[at] = i;
        count++;
        return i;
    }
    void erase(int i) {
        if (i <= 0 || !alive[i]) return;
        alive[i] = 0;
        nxt[prv[i]] = nxt[i];
        if (nxt[i] >= 0)
            prv[nxt[i]] = prv[i];
        else
            tail = prv[i];
        count--;
    }
    // before_of: the last node whose position is below key (0 when none),
    // walking on from hint when hint is a live node below key.
    int before_of(int key, int hint) const {
        int b = (hint > 0 && alive[hint] && pos[hint] < key) ? hint : 0;
        while (nxt[b] >= 0 && pos[nxt[b]] < key)
            b = nxt[b];
        return b;
    }
    // insert: a node at p in its sorted place; -1 when p is present.
    int insert(int p, int f, int hint) {
        int b = before_of(p, hint);
        int n = nxt[b];
        if (n >= 0 && pos[n] == p) return -1;
        return add_after(b, p, f);
    }
    // move: node i to position p, in place when that keeps the order, else
    // re-inserted; a position already present loses the node. Returns the
    // node's index or -1 when it was lost.
    int move(int i, int p) {
        int pr = prv[i], nx = nxt[i];
        if ((pr == 0 || pos[pr] < p) && (nx < 0 || pos[nx] > p)) {
            pos[i] = p;
            return i;
        }
        int f = fw[i];
        erase(i);
        return insert(p, f, 0);
    }
};

// Segments: how the profile is cut for filtering and which segment a
// position reads its filter value from.
struct Segments {
    int nf = 1;         // number of segments
    int w = 0;          // overlap
    double step = 0;    // Z - w, the distance between segment starts
    int start[10] = {}; // first position of each segment
    int len[10] = {};   // positions of each segment, cut at the profile's end
    double E[10] = {};  // expected thickness
    int K[10] = {};     // expected thickness, rounded

    // of: the segment position i belongs to. With one segment every
    // position belongs to it (Z - w is then n - w, which may be 0).
    int of(int i) const {
        if (nf == 1) return 0;
        double k = std::floor(((double)i - w / 2) / step);
        if (k < 0) return 0;
        if (k > nf - 1) return nf - 1;
        return (int)k;
    }
};

// make_segments: the segments of an n-value profile for the lane's
// thickness settings.
Segments make_segments(const LANE* lane, int n) {
    Segments s;
    // thicknesses from a file may be anything: their difference on 64 bits
    int64_t t = lane->min_top_band_thick;
    int64_t u = lane->min_bot_band_thick;
    if (u < 1) u = t;
    int64_t D = u > t ? u - t : t - u;
    s.nf = D > 0 ? 10 : 1;
    s.w = (int)std::max<int64_t>(2 * std::min<int64_t>(std::max(t, u), 8) + 6, INT32_MIN);
    if ((int64_t)n < (int64_t)(s.nf + 1) * s.w) {
        s.nf = 1;
        u = t;
        D = 0;
    }
    // Z and its difference to w are formed as written, Z first, so the
    // starts round the same way wherever they are computed.
    double Z = s.w + ((double)n - s.w) / s.nf;
    s.step = Z - s.w;
    int length = (int)std::floor(Z + 0.5);
    for (int k = 0; k < s.nf; k++) {
        s.start[k] = (int)std::floor(k * s.step + 0.5);
        if (s.nf == 1) s.start[k] = 0;
        // the last segment can round to one past the profile: cut it there
        s.len[k] = std::max(0, std::min(length, n - s.start[k]));
        s.E[k] = u >= t ? t + k_fractions[k] * D : t - k_fractions[k] * D;
        s.K[k] = (int)std::clamp(std::floor(s.E[k] + 0.5), (double)INT32_MIN, (double)INT32_MAX);
    }
    return s;
}

// build_list: appends a node for every live entry of src after head (which
// must be empty), its position moved by offset. 0, or -1 when memory ran
// out (what was made stays).
int build_list(FEATURE* head, const PList& src, int offset) {
    FEATURE* tail = head;
    for (int i = src.first(); i >= 0; i = src.nxt[i]) {
        FEATURE* node = ln_make_node();
        if (!node) return -1;
        node->feat.y = src.pos[i] + offset;
        node->band_fw = src.fw[i];
        tail->next = node;
        tail = node;
    }
    return 0;
}

int list_count(const FEATURE* head) {
    int n = 0;
    for (const FEATURE* f = head ? head->next : nullptr; f; f = f->next)
        n++;
    return n;
}

} // namespace

int ln_find_node(FEATURE* head, int key, FEATURE** before, FEATURE** at) {
    if (before) *before = nullptr;
    if (at) *at = nullptr;
    if (!head) return 0;
    FEATURE* b = head;
    while (b->next && b->next->feat.y < key)
        b = b->next;
    if (before) *before = b;
    if (at) *at = b->next;
    return b->next && b->next->feat.y == key;
}

int ln_add_node(FEATURE* head, FEATURE* node, const char* label) {
    if (!head || !node) {
        SLOG("ln_add_node", SLOG_WARNING, "%s: NULL head or node", label ? label : "");
        return 0;
    }
    FEATURE* before = nullptr;
    if (ln_find_node(head, node->feat.y, &before, nullptr)) {
        SLOG("ln_add_node", SLOG_DETAIL4, "%s at %d present, refused", label ? label : "",
             node->feat.y);
        return 0;
    }
    node->next = before->next;
    before->next = node;
    return 1;
}

FEATURE* ln_del_node(FEATURE* head, int key) {
    FEATURE* before = nullptr;
    if (!ln_find_node(head, key, &before, nullptr)) return nullptr;
    FEATURE* node = before->next;
    before->next = node->next;
    node->next = nullptr;
    return node;
}

const int* mt_2df_kernel(int c) {
    return k_kernels[std::clamp(c, 0, MT_2DF_KERNELS - 1)];
}

int mt_2df_filter(int expected, int count, const int32_t* profile, int32_t* out) {
    // (2 x expected - 3) / 2 truncates towards zero, as C division does
    int64_t c64 = (2 * (int64_t)expected - 3) / 2;
    int c = (int)std::clamp<int64_t>(c64, 0, MT_2DF_KERNELS - 1);
    int taps = 2 * c + 3;
    if (count < taps || !profile || !out) return -2;
    const int* kernel = k_kernels[c];
    int h = taps / 2;
    for (int i = 0; i < h; i++)
        out[i] = out[count - 1 - i] = 0;
    for (int i = h; i < count - h; i++) {
        const int32_t* p = profile + i - h;
        int64_t sum = 0;
        for (int j = 0; j < taps; j++)
            sum += (int64_t)kernel[j] * p[j];
        sum = -sum;
        out[i] = (int32_t)std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
    }
    return 0;
}

int ln_detect_features(LANE* lane, int valley_cleanup, int split) {
    SLOG("ln_detect_features", SLOG_ENTRY, "lane %p, cleanup %d, split %d", (void*)lane,
         valley_cleanup, split);
    if (!lane || !lane->peak || !lane->valley || !lane->infl_pt) {
        SLOG("ln_detect_features", SLOG_EXIT, "NULL lane or list head, -1");
        return -1;
    }
    // 1. thresholds; the lists are made again from nothing
    int lo = std::max(0, std::min(lane->band_threshold, lane->band_threshold2));
    int hi = std::max(lane->band_threshold, lane->band_threshold2);
    ln_free_features(lane->peak);
    ln_free_features(lane->valley);
    ln_free_features(lane->infl_pt);
    // only the positions that hold image rows are read; the lists keep the
    // profile's positions
    int first = 0, last = -1;
    ln_profile_span(lane, &first, &last);
    const int n = last - first + 1;
    const int32_t* d = lane->data_values + (n > 0 ? first : 0);
    if (n <= 0) {
        SLOG("ln_detect_features", SLOG_EXIT, "empty profile, -1");
        return -1;
    }

    // 2-4. segments, their filter outputs, and each position's filter value
    Segments seg = make_segments(lane, n);
    std::vector<int32_t> fv(n, 0), out(n);
    for (int k = 0; k < seg.nf; k++) {
        if (mt_2df_filter(seg.K[k], seg.len[k], d + seg.start[k], out.data()) != 0) {
            SLOG("ln_detect_features", SLOG_EXIT, "segment %d of %d values too short, -1", k,
                 seg.len[k]);
            return -1;
        }
        // the positions that read this segment lie after the earlier ones'
        for (int i = seg.start[k]; i < seg.start[k] + seg.len[k]; i++) {
            if (seg.of(i) == k) fv[i] = out[i - seg.start[k]];
        }
    }

    // 5. runs: below 1 a valley run, 1 or more a peak run
    PList peaks, valleys, infl;
    for (int i = 0; i < n;) {
        int j = i, m = i;
        if (fv[i] < 1) {
            infl.insert(i, 0, infl.tail);
            for (; j < n && fv[j] < 1; j++)
                if (d[j] < d[m]) m = j;
            int e = m;
            while (e < j && d[e] == d[m])
                e++;
            valleys.insert((m + e - 1) / 2, 0, valleys.tail);
            if (i < j - 1) infl.insert(j - 1, 0, infl.tail);
        } else {
            for (; j < n && fv[j] >= 1; j++)
                if (d[j] > d[m]) m = j;
            int e = m + 1;
            while (e < j && d[e] == d[m])
                e++;
            int p = (m + e - 1) / 2;
            peaks.insert(p, seg.K[seg.of(p)], peaks.tail);
        }
        i = j;
    }

    // 6. one peak per valley gap: the lower of two peaks with no valley
    // between them goes (the later one on equal values). A peak with no
    // valley after it competes with every later peak.
    int vh = 0;
    for (int cur = peaks.first(); cur >= 0;) {
        for (;;) {
            int nx = peaks.nxt[cur];
            if (nx < 0) break;
            vh = valleys.before_of(peaks.pos[cur] + 1, vh);
            int V = valleys.nxt[vh];
            if (V >= 0 && peaks.pos[nx] > valleys.pos[V]) break;
            if (d[peaks.pos[nx]] > d[peaks.pos[cur]]) {
                peaks.erase(cur);
                cur = nx;
            } else {
                peaks.erase(nx);
            }
        }
        cur = peaks.nxt[cur];
    }

    // 7. height test against the valleys on either side
    vh = 0;
    for (int pi = peaks.first(); pi >= 0;) {
        int next = peaks.nxt[pi];
        int p = peaks.pos[pi];
        int vb = valleys.before_of(p, vh);
        vh = vb;
        int va = valleys.nxt[vb];
        if (va >= 0 && valleys.pos[va] == p) va = valleys.nxt[va];
        int64_t vl = vb > 0 ? d[valleys.pos[vb]] : d[0];
        int64_t vr = va >= 0 ? d[valleys.pos[va]] : d[n - 1];
        int64_t h1 = d[p] - std::max(vl, vr);
        int64_t h2 = d[p] - std::min(vl, vr);
        if (!((lo < 1 || h1 >= lo) && h2 >= hi)) {
            peaks.erase(pi);
            if (h1 < 1 || h2 > 10) {
                if (vl < vr) {
                    if (va >= 0) valleys.erase(va);
                } else if (vb > 0) {
                    valleys.erase(vb);
                    vh = valleys.prv[vb];
                }
            }
        }
        pi = next;
    }

    // 8. inflection fit: each peak between its inflection points
    int ih = 0;
    vh = 0;
    for (int pi = peaks.first(); pi >= 0;) {
        int p = peaks.pos[pi];
        int Lb = infl.before_of(p, ih);
        ih = Lb;
        int L = Lb > 0 ? infl.pos[Lb] : 0;
        int Rn = infl.nxt[Lb];
        int R = Rn >= 0 ? infl.pos[Rn] : n - 1;
        int W = R - L + 1;
        int next = peaks.nxt[pi];
        if (split) {
            if (2.5 * seg.E[seg.of(R)] + 0.5 <= W) {
                int fw = peaks.fw[pi];
                int moved = peaks.move(pi, L + W / 3);
                int q = L + W / 2;
                int ni = infl.insert(q, 0, ih);
                if (ni >= 0) ih = infl.prv[ni];
                int nv = valleys.insert(q, 0, vh);
                if (nv >= 0) vh = valleys.prv[nv];
                int at = moved >= 0 ? moved : 0;
                int added = -1;
                if (moved >= 0) added = peaks.insert(peaks.pos[moved] + W / 3, fw, at);
                // the walk goes on after the new peak
                if (added >= 0)
                    next = peaks.nxt[added];
                else if (moved >= 0)
                    next = peaks.nxt[moved];
            }
        } else if (seg.K[seg.of(p)] <= W) {
            int moved = peaks.move(pi, L + W / 2);
            if (moved >= 0) next = peaks.nxt[moved];
        } else {
            peaks.erase(pi);
        }
        pi = next;
    }

    // 9. valley clean-up: around each peak only the nearest valleys stay
    if (valley_cleanup) {
        int V = 0, ph = 0;
        for (;;) {
            int vpos = valleys.pos[V];
            ph = peaks.before_of(vpos, ph);
            int P = peaks.nxt[ph];
            if (P < 0) {
                while (valleys.nxt[V] >= 0)
                    valleys.erase(valleys.nxt[V]);
                break;
            }
            int S = valleys.nxt[V];
            if (S < 0) break;
            while (valleys.nxt[S] >= 0 && valleys.pos[valleys.nxt[S]] < peaks.pos[P]) {
                valleys.erase(S);
                S = valleys.nxt[V];
            }
            V = S;
        }
    }

    // 10. the profile's ends are valleys
    valleys.insert(0, 0, 0);
    valleys.insert(n - 1, 0, valleys.tail);

    if (build_list(lane->peak, peaks, first) || build_list(lane->valley, valleys, first) ||
        build_list(lane->infl_pt, infl, first)) {
        ln_free_features(lane->peak);
        ln_free_features(lane->valley);
        ln_free_features(lane->infl_pt);
        SLOG("ln_detect_features", SLOG_EXIT, "no memory for the lists, -1");
        return -1;
    }
    ln_slog_features(lane, "ln_detect_features");
    SLOG("ln_detect_features", SLOG_EXIT, "%d segments, 0", seg.nf);
    return 0;
}

int ln_select_peaks(LANE* lane) {
    SLOG("ln_select_peaks", SLOG_ENTRY, "lane %p", (void*)lane);
    if (!lane || !lane->peak) {
        SLOG("ln_select_peaks", SLOG_EXIT, "NULL lane, -1");
        return -1;
    }
    if (!lane->baseline_values) ln_baseline_values(lane);
    int n = lane->data_values ? lane->num_data_values : 0;
    // heights in list order, which is increasing position
    struct Peak {
        FEATURE* node;
        int64_t height;
    };
    std::vector<Peak> all;
    for (FEATURE* f = lane->peak->next; f; f = f->next) {
        int p = f->feat.y;
        if (p < 0 || p >= n) {
            all.push_back({f, std::numeric_limits<int64_t>::min()});
            continue;
        }
        int64_t b = lane->baseline_values ? lane->baseline_values[p] : 0;
        all.push_back({f, (int64_t)lane->data_values[p] - b});
    }
    std::vector<Peak> order = all;
    std::stable_sort(order.begin(), order.end(),
                     [](const Peak& a, const Peak& b) { return a.height > b.height; });
    // a peak outside the profile (a list read from elsewhere) cannot be
    // measured: it sorts last and goes
    const int64_t outside = std::numeric_limits<int64_t>::min();
    int64_t T = order.empty() || order[0].height == outside
                    ? 0
                    : (int64_t)lane->pct_threshold * order[0].height / 100;
    std::vector<FEATURE*> doomed;
    for (size_t r = 0; r < order.size(); r++) {
        if (order[r].height == outside || order[r].height < T ||
            (lane->max_detect > 0 && (int64_t)r >= lane->max_detect))
            doomed.push_back(order[r].node);
    }
    std::sort(doomed.begin(), doomed.end());
    // one pass over the list unlinks the doomed nodes
    int kept = 0;
    for (FEATURE* b = lane->peak; b->next;) {
        FEATURE* f = b->next;
        if (std::binary_search(doomed.begin(), doomed.end(), f)) {
            b->next = f->next;
            kx_free(f);
        } else {
            b = f;
            kept++;
        }
    }
    SLOG("ln_select_peaks", SLOG_EXIT, "T %lld, %d kept", (long long)T, kept);
    return kept;
}

void ln_slog_features(const LANE* lane, const char* label) {
    if (!lane) return;
    SLOG(label ? label : "ln_slog_features", SLOG_DETAIL4,
         "lane %d: %d peaks, %d valleys, %d inflection points", lane->lane_number,
         list_count(lane->peak), list_count(lane->valley), list_count(lane->infl_pt));
}
