// td_find.cpp - the Laplacian filter and the blob detector.
//
// The filter needs 2w + 1 image rows around the filtered one (w at most
// 16), so the detector keeps a ring of row pointers into the line cache:
// each row is taken once when it enters the ring and given back when it
// leaves, and only one filtered line is held. Runs of a line are joined to
// the runs of the line above in one sweep; a blob is a chain of runs linked
// upwards, one run per line, and is measured once, when it ends. Runs of
// ended and merged blobs go back to a free list, so memory follows the
// open blobs, not the image.
//
// Where the time goes: the filter (nine pixel reads and four sums per
// pixel); runs are few per line. The filter is written once per pixel type
// so that 8- and 16-bit rows are read without a test per pixel.

#include "spots/td_find.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "spots/sp_filt.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int RING_MAX = 2 * TDF_MAX_FILTER_WIDTH + 1;
constexpr int DARK_EDGE = 160; // a 1-byte strip pixel below this is not the dark pad

TDF_STATE s_state;

// The ring of rows: rows s_first .. s_first + s_count - 1 are in use, row r
// at slot r mod (2w + 1).
struct Ring {
    const unsigned char* rows[RING_MAX];
    int w = 0;
    int d = 0; // round(w x 0.7071)
    int rack = TDF_RACK_2D;
    int first = 0;
    int count = 0;
    int start_column = 0;
    int height = 0;
    int bytes = 1;
    IMG_CACHE* cache = nullptr;

    const unsigned char* row(int r) const { return rows[r % (2 * w + 1)]; }
};
Ring s_ring;

// pixel loads of the two depths (16-bit samples little-endian, as the
// cache holds them)
struct Px8 {
    static int32_t at(const unsigned char* row, int i) { return row[i]; }
};
struct Px16 {
    static int32_t at(const unsigned char* row, int i) {
        if constexpr (std::endian::native == std::endian::little) {
            uint16_t v; // one load the compiler can widen to vectors
            std::memcpy(&v, row + 2 * i, sizeof v);
            return v;
        } else {
            return (int32_t)row[2 * i] | (int32_t)row[2 * i + 1] << 8;
        }
    }
};

// filter_row: the filter of the ring's centre row over n columns from
// offset (columns relative to the ring's start column) into values.
template <class Px> void filter_row(const Ring& g, int offset, int n, int32_t* values) {
    const int w = g.w, d = g.d, c = g.first + w;
    const unsigned char* mid = g.row(c);
    const unsigned char* up = g.row(c - w);
    const unsigned char* down = g.row(c + w);
    const unsigned char* dup = g.row(c - d);
    const unsigned char* ddown = g.row(c + d);
    const int lo = std::min(w, n), hi = std::max(n - w, lo); // values lo .. hi - 1 computed
    std::fill(values, values + lo, 0);
    std::fill(values + hi, values + n, 0);
    if (g.rack == TDF_RACK_MKG || g.rack == TDF_RACK_IMMCO) {
        for (int i = lo; i < hi; i++) {
            const int j = offset + i;
            values[i] = 2 * Px::at(mid, j) - (Px::at(mid, j - w) + Px::at(mid, j + w));
        }
        return;
    }
    for (int i = lo; i < hi; i++) {
        const int j = offset + i;
        const int32_t h = Px::at(mid, j - w) + Px::at(mid, j + w);
        const int32_t v = Px::at(up, j) + Px::at(down, j);
        const int32_t d1 = Px::at(dup, j + d) + Px::at(ddown, j - d);
        const int32_t d2 = Px::at(dup, j - d) + Px::at(ddown, j + d);
        values[i] = 2 * Px::at(mid, j) - std::max(std::max(h, v), std::max(d1, d2));
    }
}

// clamp_box: the box within the image.
TDF_BOX clamp_box(const TDF_BOX& b, const IMG_INFO* info) {
    TDF_BOX c = b;
    c.x0 = std::max(c.x0, 0);
    c.y0 = std::max(c.y0, 0);
    c.x1 = std::min(c.x1, info->width - 1);
    c.y1 = std::min(c.y1, info->height);
    return c;
}

// Run: a stretch of a filtered line at or above the threshold.
struct Run {
    int start, end; // indices of the filtered line, both included
    int line;       // node line
    int peak;       // largest filter value
    int up;         // run of the same blob on the line above; -1 none
};

// Nodes: the runs of one pass and the spots made.
class Nodes {
  public:
    Nodes(const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, const TDF_BOX& box, int gridded,
          bool elisa)
        : info_(info), cache_(cache), bin_(bin), box_(box), gridded_(gridded), elisa_(elisa) {}

    // line: cuts the filtered values of node line into runs and joins them
    // to the runs of the line before; false when memory ran out.
    bool line(int line, const int32_t* values, int n) {
        below_.clear();
        // the values at or above the threshold, and where a stretch of them
        // at least as long as a run starts: both in simple passes the
        // compiler makes vector code of, so that only the few stretches long
        // enough are walked one by one
        const int len = std::max(1, (int)s_state.min_cs_width);
        flags_.assign((size_t)n + len + 8, 0);
        starts_.assign((size_t)n + 8, 0);
        uint8_t* f = flags_.data();
        uint8_t* q = starts_.data();
        const int32_t t = s_state.spot_thresh;
        for (int i = 0; i < n; i++)
            f[i] = values[i] >= t;
        if (len == 2) {
            for (int i = 0; i < n; i++)
                q[i] = f[i] & f[i + 1];
        } else if (len == 3) {
            for (int i = 0; i < n; i++)
                q[i] = f[i] & f[i + 1] & f[i + 2];
        } else {
            for (int i = 0; i < n; i++) {
                uint8_t all = f[i];
                for (int k = 1; k < len; k++)
                    all &= f[i + k];
                q[i] = all;
            }
        }
        int i = 0;
        while (i < n) {
            uint64_t word;
            std::memcpy(&word, q + i, sizeof word);
            if (word == 0) {
                i += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little)
                i += std::countr_zero(word) / 8;
            else
                i += std::countl_zero(word) / 8;
            if (i >= n) break;
            // the stretch holding i, from its first value to its last
            int start = i, end = i;
            while (start > 0 && f[start - 1])
                start--;
            while (f[end + 1])
                end++;
            end = std::min(end, n - 1);
            int peak = values[start];
            for (int k = start + 1; k <= end; k++)
                peak = std::max(peak, values[k]);
            below_.push_back(make_run(start, end, line, peak));
            i = end + 1;
        }
        return join();
    }

    // end: ends every open blob (the further line without runs).
    bool end() {
        below_.clear();
        return join();
    }

    int made() const { return made_; }

  private:
    int make_run(int start, int end, int line, int peak) {
        const Run r{start, end, line, peak, -1};
        if (!free_.empty()) {
            const int k = free_.back();
            free_.pop_back();
            runs_[(size_t)k] = r;
            return k;
        }
        runs_.push_back(r);
        return (int)runs_.size() - 1;
    }
    Run& at(int k) { return runs_[(size_t)k]; }

    // join: the runs of the line above (above_) against those of this line
    // (below_), in column order; then this line becomes the line above.
    bool join() {
        size_t j = 0; // the first run below that may reach the current run above
        for (size_t a = 0; a < above_.size(); a++) {
            const int ra = above_[a];
            if (ra < 0) continue; // swallowed when this line was the line below
            while (j < below_.size() && (below_[j] < 0 || at(below_[j]).end < at(ra).start))
                j++;
            if (j < below_.size() && at(below_[j]).start <= at(ra).end) {
                Run& b = at(below_[j]);
                if (b.up < 0) {
                    // link, and swallow the further runs below that it reaches
                    b.up = ra;
                    for (size_t k = j + 1; k < below_.size(); k++) {
                        if (below_[k] < 0) continue;
                        const Run& s = at(below_[k]);
                        if (s.start > at(ra).end) break;
                        b.end = std::max(b.end, s.end);
                        b.peak = std::max(b.peak, s.peak);
                        free_.push_back(below_[k]);
                        below_[k] = -1;
                    }
                } else {
                    merge(b.up, ra);
                }
            } else if (!finish(ra)) {
                return false;
            }
        }
        above_.swap(below_);
        return true;
    }

    // merge: the blob of run x joins the blob of run y (both on one line):
    // line by line upwards each run of y spans both, until the chains meet
    // or one ends (y then takes the rest of x's chain).
    void merge(int y, int x) {
        while (true) {
            Run& ry = at(y);
            const Run& rx = at(x);
            ry.start = std::min(ry.start, rx.start);
            ry.end = std::max(ry.end, rx.end);
            ry.peak = std::max(ry.peak, rx.peak);
            const int yu = ry.up, xu = rx.up;
            free_.push_back(x);
            if (yu == xu) return;
            if (yu < 0) {
                ry.up = xu;
                return;
            }
            if (xu < 0) return;
            y = yu;
            x = xu;
        }
    }

    // finish: measures the blob whose lowest run is k, makes its spot when
    // it passes the tests, and frees its runs. false when memory ran out.
    bool finish(int k) {
        int64_t area = 0, col_sum = 0, line_sum = 0;
        int lo = at(k).start, hi = at(k).end, peak = at(k).peak, lines = 0;
        for (int r = k; r >= 0;) {
            const Run& run = at(r);
            const int64_t len = run.end - run.start + 1;
            area += len;
            col_sum += (int64_t)(run.start + run.end) * len / 2;
            line_sum += (int64_t)run.line * len;
            lo = std::min(lo, run.start);
            hi = std::max(hi, run.end);
            peak = std::max(peak, run.peak);
            lines++;
            free_.push_back(r);
            r = run.up;
        }
        const int W = hi - lo + 1, H = lines;
        bool pass = area >= s_state.min_area_pix && peak >= s_state.min_laplacian && W > 1 &&
                    H > 1 && H / W < 4 && W / H < 4;
        if (pass && gridded_) pass = W > 4 && H > 4;
        if (pass && elisa_ && !(W > 20 || H > 20)) {
            SLOG("tdf_make_elisa_nodes", SLOG_DETAIL4, "  elisa deleted");
            pass = false;
        }
        if (!pass) return true;
        const int x = box_.x0 + (int)std::floor((double)col_sum / (double)area + 0.5);
        const int y = (int)std::floor((double)line_sum / (double)area + 0.5);
        int status = TDF_SPOT_NONE;
        const SPOT* spot = tdf_make_spot(y, info_, bin_, cache_, (int)area, x, W, H, &status);
        if (status == TDF_SPOT_NO_MEMORY) {
            SLOG(elisa_ ? "tdf_make_elisa_nodes" : "tdf_make_nodes", SLOG_ERROR,
                 "error: spot_stat %d", status);
            return false;
        }
        made_ += spot != nullptr; // a blob on a spot already made adds none
        return true;
    }

    const IMG_INFO* info_;
    IMG_CACHE* cache_;
    SPB_BIN* bin_;
    TDF_BOX box_;
    int gridded_;
    bool elisa_;
    std::vector<Run> runs_;
    std::vector<int> free_;
    std::vector<int> above_, below_; // run indices by column; -1 a run swallowed
    std::vector<uint8_t> flags_, starts_;
    int made_ = 0;
};

// each_spot: fn on every spot of bin in chain-walk order; the walk takes a
// spot's successor before fn runs, so fn may remove and free the spot.
template <class F> void each_spot(SPB_BIN* bin, F fn) {
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s;) {
            SPOT* next = s->next;
            fn(s);
            s = next;
        }
}

// empty_bin: frees every spot of bin (a failed run keeps none).
void empty_bin(SPB_BIN* bin) {
    if (!bin) return;
    for (int c = 0; c < SPB_BINS; c++)
        for (int r = 0; r < SPB_BINS; r++) {
            sp_free_list(bin->bins[c][r]);
            bin->bins[c][r] = nullptr;
        }
}

// run_nodes: the pass shared by both node makers over node lines
// first .. last - 1 and the further line; the spots made, or TDF_FAILED.
int run_nodes(const char* name, const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin,
              const TDF_BOX& box, int gridded, bool elisa, int first, int last, int* right_edge) {
    const int n = box.x1 - box.x0 + 1;
    if (right_edge) *right_edge = info->width - 1;
    if (n < 1 || box.y1 <= box.y0) {
        SLOG(name, SLOG_EXIT, "empty box, 0");
        return 0;
    }
    int32_t* values = (int32_t*)kx_alloc_msg((long)n * (long)sizeof(int32_t));
    if (!values) {
        kx_dbg(name, "lap_record");
        empty_bin(bin);
        SLOG(name, SLOG_EXIT, "no filtered line, %d", TDF_FAILED);
        return TDF_FAILED;
    }
    Nodes nodes(info, cache, bin, box, gridded, elisa);
    int64_t edge_sum = 0, edges = 0;
    bool ok = true;
    int line = first;
    for (; line < last && ok && tdl_can_advance(); line++) {
        int edge = box.x1;
        if (tdl_get_laplace(cache, info, line, box.x0, box.x1, values, &edge) != TDL_OK) break;
        if (edge > info->width - 50) {
            edge_sum += edge;
            edges++;
        }
        ok = nodes.line(line, values, n);
    }
    // the further line, filtered without runs, ends every open blob
    if (ok && line > first && tdl_can_advance()) {
        int edge = box.x1;
        if (tdl_get_laplace(cache, info, line, box.x0, box.x1, values, &edge) == TDL_OK &&
            edge > info->width - 50) {
            edge_sum += edge;
            edges++;
        }
    }
    if (ok) ok = nodes.end();
    kx_free(values);
    if (!ok) {
        empty_bin(bin);
        SLOG(name, SLOG_EXIT, "no memory for a spot, bin emptied, %d", TDF_FAILED);
        return TDF_FAILED;
    }
    if (right_edge && elisa) *right_edge = edges ? (int)(edge_sum / edges) : info->width - 1;
    SLOG(name, SLOG_EXIT, "%d spots", nodes.made());
    return nodes.made();
}

// detect: the run of one entry point on the clamped box.
int detect(const char* name, const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, double mmpp_x,
           double mmpp_y, const TDF_BOX* box, int min_size, int min_intensity, int filter_width,
           int min_width, int spot_thresh, int rack_type, int gridded, int* right_edge) {
    if (!info || !cache || !bin || !box) {
        SLOG(name, SLOG_ERROR, "BIG TROUBLE, info 0p%p, cache 0p%p", (const void*)info,
             (void*)cache);
        return TDF_NO_INPUT;
    }
    tdf_settings(info, mmpp_x, mmpp_y, min_size, min_intensity, filter_width, min_width,
                 spot_thresh);
    const TDF_BOX b = clamp_box(*box, info);
    if (tdl_init(cache, info, filter_width, rack_type, b.y0, b.x0) != TDL_OK) {
        SLOG(name, SLOG_ERROR, "tdl_init failed, -1");
        return TDF_FAILED;
    }
    const int r = rack_type == TDF_RACK_2D
                      ? tdf_make_nodes(info, cache, bin, &b, gridded)
                      : tdf_make_elisa_nodes(rack_type, info, cache, bin, &b, right_edge);
    if (rack_type == TDF_RACK_2D && right_edge) *right_edge = info->width - 1;
    tdl_release(cache);
    tdi_release_all(cache);
    return r;
}

} // namespace

int tdl_init(IMG_CACHE* cache, const IMG_INFO* info, int filter_width, int rack_type,
             int start_line, int start_column) {
    SLOG("tdl_init", SLOG_ENTRY, "width %d, rack %d, line %d, column %d", filter_width, rack_type,
         start_line, start_column);
    s_ring.count = 0; // a ring left over was given back, or its cache emptied since
    s_ring.cache = nullptr;
    if (filter_width < 1 || filter_width > TDF_MAX_FILTER_WIDTH) {
        SLOG("tdl_init", SLOG_EXIT, "illegal FW %d, %d", filter_width, TDL_BAD_WIDTH);
        return TDL_BAD_WIDTH;
    }
    if (!cache || !info) {
        SLOG("tdl_init", SLOG_EXIT, "no cache or header, %d", TDF_NO_INPUT);
        return TDF_NO_INPUT;
    }
    Ring& g = s_ring;
    g.w = filter_width;
    g.d = (int)std::lround(filter_width * 0.7071067811865476);
    g.rack = rack_type;
    g.first = start_line;
    g.count = 0;
    g.start_column = start_column;
    g.height = info->height;
    g.bytes = info->bytes == 2 ? 2 : 1;
    g.cache = cache;
    // prime 2w rows, never one outside the image
    for (int r = start_line; r < start_line + 2 * filter_width && r < info->height; r++) {
        const unsigned char* p = r >= 0 ? tdi_get_line(cache, r, start_column) : nullptr;
        if (!p) break;
        g.rows[r % (2 * g.w + 1)] = p;
        g.count++;
    }
    SLOG("tdl_init", SLOG_EXIT, "%d rows primed, %d", g.count, TDL_OK);
    return TDL_OK;
}

int tdl_can_advance() {
    const Ring& g = s_ring;
    return g.cache && g.w > 0 && g.count == 2 * g.w && g.first + g.count < g.height;
}

int tdl_get_laplace(IMG_CACHE* cache, const IMG_INFO* info, int line, int start, int end,
                    int32_t* values, int* right_edge) {
    Ring& g = s_ring;
    if (!tdl_can_advance() || cache != g.cache || !info || !values || end < start ||
        start < g.start_column)
        return 0;
    const int next = g.first + g.count;
    const unsigned char* p = tdi_get_line(cache, next, g.start_column);
    if (!p) {
        SLOG("tdl_get_laplace", SLOG_WARNING, "line %d: row %d cannot be read", line, next);
        return 0;
    }
    g.rows[next % (2 * g.w + 1)] = p;
    g.count++;
    const int n = end - start + 1, offset = start - g.start_column;
    if (g.bytes == 2)
        filter_row<Px16>(g, offset, n, values);
    else
        filter_row<Px8>(g, offset, n, values);
    if (right_edge) {
        *right_edge = end;
        if (g.bytes == 1) {
            const unsigned char* mid = g.row(g.first + g.w) + offset;
            int i = n - 1;
            while (i >= 0 && mid[i] >= DARK_EDGE)
                i--;
            if (i >= 0) *right_edge = start + i;
        }
    }
    // the top row leaves the ring
    tdi_release_line(cache, g.first);
    g.first++;
    g.count--;
    return TDL_OK;
}

void tdl_release(IMG_CACHE* cache) {
    Ring& g = s_ring;
    if (g.cache && g.cache == cache) {
        for (int i = 0; i < g.count; i++)
            tdi_release_line(cache, g.first + i);
    }
    g.count = 0;
    g.cache = nullptr;
}

void tdf_calc_size(double mmpp_x, double mmpp_y, double min_dim_mm) {
    s_state.mmpp_x = mmpp_x;
    s_state.mmpp_y = mmpp_y;
    s_state.min_area_pix = 2;
    SLOG("tdf_calc_size", SLOG_DETAIL4, "mmpp %g x %g, min dim %.3f mm, min area %d pixels", mmpp_x,
         mmpp_y, min_dim_mm, s_state.min_area_pix);
}

void tdf_settings(const IMG_INFO* info, double mmpp_x, double mmpp_y, int min_size,
                  int min_intensity, int filter_width, int min_width, int spot_thresh) {
    TDF_STATE& s = s_state;
    s.spot_thresh = spot_thresh;
    s.filter_width = filter_width;
    s.spot_num = 1;
    const int lo = info ? info->min_value : 0, hi = info ? info->max_value : 255;
    const double range = (double)hi - lo;
    s.min_intensity = lo + (int)std::floor(std::max(1.0, range / 100) * min_intensity + 0.5);
    s.min_laplacian = info && info->bytes == 2
                          ? (int)std::floor(std::max(1.0, range * 0.00048828125) * min_width + 0.5)
                          : min_width;
    const double min_dim = min_size >= 40 ? std::exp(min_size / 20.0) - 5.4 : min_size / 20.0;
    s.min_cs_width = min_size < 7 ? 2 : 3;
    tdf_calc_size(mmpp_x, mmpp_y, min_dim);
    SLOG("tdf_settings", SLOG_DETAIL4,
         "thresh %d, width %d, min intensity %d, min laplacian %d, min run %d", s.spot_thresh,
         s.filter_width, s.min_intensity, s.min_laplacian, s.min_cs_width);
}

const TDF_STATE* tdf_state() {
    return &s_state;
}

int tdf_find_spots(const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, double mmpp_x,
                   double mmpp_y, const TDF_BOX* box, int min_size, int min_intensity,
                   int filter_width, int min_width, int spot_thresh, int rack_type,
                   int* right_edge) {
    SLOG("tdf_find_spots", SLOG_ENTRY, "size %d, intensity %d, width %d, min width %d, rack %d",
         min_size, min_intensity, filter_width, min_width, rack_type);
    const int r =
        detect("tdf_find_spots", info, cache, bin, mmpp_x, mmpp_y, box, min_size, min_intensity,
               filter_width, min_width, spot_thresh, rack_type, 0, right_edge);
    SLOG("tdf_find_spots", SLOG_EXIT, "%d", r);
    return r;
}

int tdf_find_colonies(const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, const TDF_BOX* box,
                      double mmpp_x, double mmpp_y, int min_size, int min_intensity,
                      int filter_width, int min_width, int spot_thresh, int gridded) {
    SLOG("tdf_find_colonies", SLOG_ENTRY, "size %d, intensity %d, width %d, gridded %d", min_size,
         min_intensity, filter_width, gridded);
    const int r =
        detect("tdf_find_colonies", info, cache, bin, mmpp_x, mmpp_y, box, min_size, min_intensity,
               filter_width, min_width, spot_thresh, TDF_RACK_2D, gridded, nullptr);
    SLOG("tdf_find_colonies", SLOG_EXIT, "%d", r);
    return r;
}

int tdf_find_fish(const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, const TDF_BOX* box,
                  double mmpp_x, double mmpp_y, int min_size, int min_intensity, int filter_width,
                  int min_width, int spot_thresh, int min_length, int max_length, int background) {
    SLOG("tdf_find_fish", SLOG_ENTRY, "size %d, intensity %d, width %d, length %d..%d, bg %d",
         min_size, min_intensity, filter_width, min_length, max_length, background);
    const int r =
        detect("tdf_find_fish", info, cache, bin, mmpp_x, mmpp_y, box, min_size, min_intensity,
               filter_width, min_width, spot_thresh, TDF_RACK_2D, 0, nullptr);
    SLOG("tdf_find_fish", SLOG_EXIT, "%d", r);
    return r;
}

int tdf_make_nodes(const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin, const TDF_BOX* box,
                   int gridded) {
    SLOG("tdf_make_nodes", SLOG_ENTRY, "box %d %d %d %d, gridded %d", box ? box->x0 : 0,
         box ? box->y0 : 0, box ? box->x1 : 0, box ? box->y1 : 0, gridded);
    if (!info || !cache || !bin || !box) {
        SLOG("tdf_make_nodes", SLOG_EXIT, "missing input, %d", TDF_NO_INPUT);
        return TDF_NO_INPUT;
    }
    const int w = s_state.filter_width;
    return run_nodes("tdf_make_nodes", info, cache, bin, *box, gridded, false, box->y0 + w,
                     box->y1 - w - 1, nullptr);
}

int tdf_make_elisa_nodes(int rack_type, const IMG_INFO* info, IMG_CACHE* cache, SPB_BIN* bin,
                         const TDF_BOX* box, int* right_edge) {
    SLOG("tdf_make_elisa_nodes", SLOG_ENTRY, "rack %d", rack_type);
    if (!info || !cache || !bin || !box) {
        SLOG("tdf_make_elisa_nodes", SLOG_EXIT, "missing input, %d", TDF_NO_INPUT);
        return TDF_NO_INPUT;
    }
    const int w = s_state.filter_width;
    const bool across = rack_type == TDF_RACK_MKG || rack_type == TDF_RACK_IMMCO;
    const int first = across ? box->y0 + 3 : box->y0 + w;
    const int last = across ? box->y1 - 3 : box->y1 - w - 1;
    return run_nodes("tdf_make_elisa_nodes", info, cache, bin, *box, 0, true, first, last,
                     right_edge);
}

SPOT* tdf_make_spot(int line, const IMG_INFO* info, SPB_BIN* bin, IMG_CACHE* cache, int area_pixels,
                    int column, int width, int height, int* status) {
    int dummy;
    if (!status) status = &dummy;
    *status = TDF_SPOT_NONE;
    if (!info || !bin || !cache) return nullptr;
    const unsigned char* p = tdi_get_line(cache, line, column);
    if (!p) {
        SLOG("tdf_make_spot", SLOG_WARNING, "pixel %d %d cannot be read", column, line);
        return nullptr;
    }
    const int value = info->bytes == 2 ? (int)p[0] | (int)p[1] << 8 : (int)p[0];
    tdi_release_line(cache, line);
    if (value < s_state.min_intensity) {
        SLOG("tdf_make_spot", SLOG_DETAIL4,
             "No create, too faint: dig_value %d, "
             "tdf_min_intensity %d",
             value, s_state.min_intensity);
        return nullptr;
    }
    SPOT* spot = sp_make_spot();
    if (!spot) {
        SLOG("tdf_make_spot", SLOG_ERROR, "sp_make_spot fails, -1");
        *status = TDF_SPOT_NO_MEMORY;
        return nullptr;
    }
    spot->x = column;
    spot->y = line;
    spot->height = height;
    spot->width = width;
    spot->number = s_state.spot_num;
    spot->area = area_pixels * s_state.mmpp_x * s_state.mmpp_y;
    spot->sig_dv = value;
    const int r = spb_add_spot(bin, spot);
    if (r == SPB_DONE) {
        s_state.spot_num++;
        *status = TDF_SPOT_DONE;
        SLOG("tdf_make_spot", SLOG_DETAIL5, "spot %d at %d %d, %d x %d, %d pixels", spot->number,
             column, line, width, height, area_pixels);
        return spot;
    }
    sp_free_spot(spot);
    if (r == SPB_TAKEN) {
        SLOG("tdf_make_spot", SLOG_DETAIL4, "%d %d already exists", column, line);
        *status = TDF_SPOT_DONE;
    } else {
        SLOG("tdf_make_spot", SLOG_WARNING, "fall out bottom, %d", r);
    }
    return nullptr;
}

void tdf_region2box(const SPOT_REGION* region, TDF_BOX* box, int width, int height) {
    if (!region || !box) return;
    const int reach = region->radius + 2;
    box->x0 = std::max(region->x_loc - reach, 0);
    box->y0 = std::max(region->y_loc - reach, 0);
    box->x1 = std::min(region->x_loc + reach, width - 1);
    box->y1 = std::min(region->y_loc + reach, height);
}

int tdf_eliminate_outside(SPB_BIN* bin, SPOT_REGION* region) {
    SLOG("tdf_eliminate_outside", SLOG_ENTRY, "bin %p, region %p", (void*)bin, (void*)region);
    if (!bin || !region) {
        SLOG("tdf_eliminate_outside", SLOG_EXIT, "input ptr NULL, big trouble, 0");
        return 0;
    }
    int kept = 0;
    each_spot(bin, [&](SPOT* s) {
        if (mt_distance(s->x, s->y, region->x_loc, region->y_loc) > region->radius) {
            if (spb_remove_spot(bin, s) == SPB_DONE) sp_free_spot(s);
        } else {
            s->number = ++kept;
        }
    });
    region->num_spots = kept;
    SLOG("tdf_eliminate_outside", SLOG_EXIT, "%d", kept);
    return kept;
}

int tdf_renumber_colonies(SPB_BIN* bin) {
    SLOG("tdf_renumber_colonies", SLOG_ENTRY, "bin %p", (void*)bin);
    if (!bin) {
        SLOG("tdf_renumber_colonies", SLOG_EXIT, "no bin, 0");
        return 0;
    }
    int count = 0;
    each_spot(bin, [&](SPOT* s) {
        if ((s->flags & FILT_ADD_DEL) != FILT_DELETED) s->number = ++count;
    });
    SLOG("tdf_renumber_colonies", SLOG_EXIT, "%d", count);
    return count;
}
