// The 2-D spot hot paths on a large 16-bit gel (4000 x 5000, 2000 spots of
// sigma 2 to 5, drawn once by the fixture script into the build folder),
// each timed in the same iterations as its peer, one plain pass of the
// same filter (the same width) over the image held in memory:
//
//   detect      tdf_find_spots over the whole image through the line cache
//               (its buffers read again from the file, as every find
//               reads them): at most 2 times the peer.
//   quantify    the cell table, every spot's background and every found
//               spot quantified with its bounds copied and its result
//               freed, as the background and Quantify commands do: at most
//               4 times the peer.
//
// The counters give each path's and the peer's mean time per iteration
// (ms) and their ratio; quantify also gives the table's part (table_ms,
// the table and the backgrounds), the parts of the spots' own work over one
// pass (load_ms, bounds_ms, fill_ms, stat_ms) and the Gaussian volume's
// share:
// the time of the spots' tq_gauss_integral calls alone (their extents
// taken again from each spot's outline as the statistics take them),
// against the whole quantification.

#include "bench/bench_summary.h"
#include "calibration/ih_luval.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "lanes/qt_fill.h"
#include "spots/sp_bin.h"
#include "spots/td_bkgd.h"
#include "spots/td_find.h"
#include "spots/td_img.h"
#include "spots/tq_bnds.h"
#include "spots/tq_quant.h"
#include "spots/tq_result.h"
#include "spots/tq_win.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// setting: the whole number after "key": in the truth file, or fallback.
int setting(const std::string& json, const std::string& key, int fallback) {
    const size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? fallback : std::atoi(json.c_str() + at + key.size() + 3);
}

// Gel: the large gel, its header, lookup and line cache, its pixels in
// memory for the peer, and the spots of one detection.
struct Gel {
    std::string path, why;
    IMG_INFO info{};
    const IMGINTINFO* lookup = nullptr;
    ANALYSIS_ITEM** items = nullptr;
    int item_count = 0;
    IMG_CACHE* cache = nullptr;
    std::vector<uint16_t> pixels;
    int min_size = 6, min_intensity = 15, filter_width = 4, min_width = 6;
    SPB_BIN* bin = nullptr;
    std::vector<SPOT*> spots;   // the bin's spots
    std::vector<SPOT> as_found; // their records as the detection left them

    Gel() { why = make(); }
    ~Gel() {
        tq_release_windows(cache);
        spb_bin_destroy(&bin);
        tdi_destroy(&cache);
        if (items) io_free_item_list(items, item_count);
    }

    std::string make() {
        const std::string dir = TARVEX_BENCH_DATA;
        path = dir + "/large16.tvx";
        const std::string json = dir + "/large16.json";
        const fs::path script = fs::path(TARVEX_SOURCE_DIR) / "tests/spots/data/make_gels2d.py";
        std::error_code ec;
        if (!fs::exists(path, ec) ||
            fs::last_write_time(path, ec) < fs::last_write_time(script, ec)) {
            fs::create_directories(dir, ec);
            const std::string cmd =
                "/usr/bin/python3 '" + script.string() + "' '" + dir + "' --large > /dev/null";
            std::fprintf(stderr, "drawing the gel: %s\n", cmd.c_str());
            if (std::system(cmd.c_str()) != 0) return "the fixture script failed";
        }
        std::ifstream in(json);
        std::stringstream text;
        text << in.rdbuf();
        min_size = setting(text.str(), "min_size", min_size);
        min_intensity = setting(text.str(), "min_intensity", min_intensity);
        filter_width = setting(text.str(), "filter_width", filter_width);
        min_width = setting(text.str(), "min_width", min_width);
        item_count = io_read_inf(path.c_str(), &items);
        for (int i = 0; i < item_count; i++) {
            if (items[i]->analysis_type == AT_IMG_INFO && items[i]->analysis_ptr)
                info = *(const IMG_INFO*)items[i]->analysis_ptr;
            if (items[i]->analysis_type == AT_IMG_LOOKUP)
                lookup = (const IMGINTINFO*)items[i]->analysis_ptr;
        }
        if (!lookup || info.bytes != 2) return "no 16-bit header or lookup beside " + path;
        std::ifstream raw(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), {});
        const size_t n = (size_t)info.width * info.height;
        if (bytes.size() < 12 + 2 * n) return "short image " + path;
        pixels.resize(n);
        for (size_t i = 0; i < n; i++)
            pixels[i] = (uint16_t)((uint8_t)bytes[12 + 2 * i] | (uint8_t)bytes[13 + 2 * i] << 8);
        if (tdi_init(&cache, path.c_str(), &info) != TDI_OK) return "no line cache";
        if (detect(&bin) <= 0) return "no spots found";
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next)
                spots.push_back(s);
        // measured in the order of their rows, as the Quantify command does
        std::stable_sort(spots.begin(), spots.end(), [](const SPOT* a, const SPOT* b) {
            return a->y != b->y ? a->y < b->y : a->x < b->x;
        });
        for (const SPOT* s : spots)
            as_found.push_back(*s);
        return "";
    }

    // detect: the spots of the whole image into a new bin.
    int detect(SPB_BIN** out) {
        if (spb_bin_create(out, info.width, info.height) != SPB_DONE) return -1;
        double mx, my;
        tq_mm_per_pixel(&info, &mx, &my);
        const TDF_BOX box{0, 0, info.width, info.height};
        return tdf_find_spots(&info, cache, *out, mx, my, &box, min_size, min_intensity,
                              filter_width, min_width, 1, TDF_RACK_2D, nullptr);
    }

    // restore: every spot back as the detection left it.
    void restore() {
        for (size_t i = 0; i < spots.size(); i++) {
            SPOT* next = spots[i]->next;
            *spots[i] = as_found[i];
            spots[i]->next = next;
        }
    }
};

Gel* ready(benchmark::State& state) {
    static Gel* gel = new Gel;
    if (!gel->why.empty()) {
        state.SkipWithError(gel->why.c_str());
        return nullptr;
    }
    return gel;
}

// peer: one plain pass of the filter of width w over the image in memory,
// a row at a time; returns a sum of the values so nothing is left out.
int64_t peer(const Gel& g, int w) {
    const int W = g.info.width, H = g.info.height;
    const int d = (int)std::lround(w * 0.7071067811865476);
    const uint16_t* p = g.pixels.data();
    std::vector<int32_t> row((size_t)W, 0);
    int64_t total = 0;
    for (int y = w; y < H - w; y++) {
        const uint16_t* m = p + (size_t)y * W;
        const uint16_t* up = m - (size_t)w * W;
        const uint16_t* dn = m + (size_t)w * W;
        const uint16_t* dup = m - (size_t)d * W;
        const uint16_t* ddn = m + (size_t)d * W;
        for (int x = w; x < W - w; x++) {
            const int32_t a = m[x - w] + m[x + w], b = up[x] + dn[x];
            const int32_t c = dup[x + d] + ddn[x - d], e = dup[x - d] + ddn[x + d];
            row[(size_t)x] = 2 * m[x] - std::max(std::max(a, b), std::max(c, e));
        }
        total += row[(size_t)(W / 2)];
        benchmark::DoNotOptimize(row.data());
    }
    return total;
}

// BM_Detect: the detection and the peer, each once per iteration.
void BM_Detect(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    double ours = 0, theirs = 0;
    int found = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(peer(*g, g->filter_width));
        theirs += ms_since(t0);
        SPB_BIN* bin = nullptr;
        t0 = Clock::now();
        found = g->detect(&bin);
        ours += ms_since(t0);
        spb_bin_destroy(&bin);
    }
    bench_ratio_counters(state, ours, theirs, "detect_ms");
    state.counters["spots"] = found;
}
BENCHMARK(BM_Detect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// BM_CacheRead: where the reading goes: every line of the image taken from
// the line cache and given back, then every buffer but the first freed, as
// a find leaves the cache (the buffers are read from the file each time).
void BM_CacheRead(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    for (auto _ : state) {
        for (int y = 0; y < g->info.height; y++) {
            benchmark::DoNotOptimize(tdi_get_line(g->cache, y, 0));
            tdi_release_line(g->cache, y);
        }
        tdi_release_all(g->cache);
    }
}
BENCHMARK(BM_CacheRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// BM_FilterOnly: where the detection's time goes: the filter alone slid
// down the image through the line cache (tdl_init, tdl_get_laplace), as a
// find slides it, without runs or blobs.
void BM_FilterOnly(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    const int w = g->filter_width, W = g->info.width;
    std::vector<int32_t> values((size_t)W);
    for (auto _ : state) {
        tdl_init(g->cache, &g->info, w, TDF_RACK_2D, 0, 0);
        for (int line = w; tdl_can_advance(); line++)
            tdl_get_laplace(g->cache, &g->info, line, 0, W - 1, values.data(), nullptr);
        tdl_release(g->cache);
        tdi_release_all(g->cache);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_FilterOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// extents: the Gaussian extents and peak of a quantified spot, from its
// outline's runs as the statistics take them (for the share only).
bool extents(const Gel& g, SPOT* s, double* down, double* across, double* peak) {
    const TQ_RESULT* r = (const TQ_RESULT*)s->result;
    RUN_TABLE runs;
    if (!r || tq_area(s, r->spot_win, &runs, &g.info, g.cache) != 1) return false;
    const QT_WINDOW* w = r->spot_win;
    const int b = s->back_dv, n = w->size, mid = n / 2;
    const double ob = ih_lookup_val(g.lookup, (uint32_t)b);
    int h = 0, lo = n, hi = -1, top = n, bottom = -1, all_top = n, all_bottom = -1;
    *peak = 0;
    for (int k = 0; k < runs.count; k++) {
        lo = std::min(lo, (int)runs.first[k]);
        hi = std::max(hi, (int)runs.last[k]);
        all_top = std::min(all_top, (int)runs.row[k]);
        all_bottom = std::max(all_bottom, (int)runs.row[k]);
        if (runs.first[k] < mid && mid < runs.last[k]) {
            top = std::min(top, (int)runs.row[k]);
            bottom = std::max(bottom, (int)runs.row[k]);
        }
        for (int c = runs.first[k]; c <= runs.last[k]; c++) {
            const int v = w->rows[runs.row[k]][c];
            const double d = ih_lookup_val(g.lookup, (uint32_t)v) - ob;
            if (d > *peak) {
                *peak = d;
                h = v - b;
            }
        }
    }
    if (top > bottom) {
        top = all_top;
        bottom = all_bottom;
    }
    const int G = tq_run_end_value(w, &runs, (top + bottom) / 2, 0, 0) - b;
    const int O = std::min(tq_run_end_value(w, &runs, top, (lo + hi) / 2, 1),
                           tq_run_end_value(w, &runs, bottom, (lo + hi) / 2, 1)) -
                  b;
    auto ext = [&](double side, int e, bool flat) {
        return flat || e <= 0 || h <= 0 ? 2.5 * side
                                        : 2.5 * side / std::sqrt(-2 * std::log((double)e / h));
    };
    *across = std::min(ext(hi - lo + 1, G, h <= G), 2.5 * n);
    *down = std::min(ext(bottom - top + 1, O, O >= h), 2.5 * n);
    return true;
}

// BM_Quantify: the table, the backgrounds and every spot quantified, and
// the peer, each once per iteration.
void BM_Quantify(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    double ours = 0, theirs = 0, table_ms = 0;
    long measured = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(peer(*g, g->filter_width));
        theirs += ms_since(t0);
        g->restore();
        t0 = Clock::now();
        BKGD_TABLE* table = nullptr;
        if (tdb_make_background(&table, &g->info, g->cache) != TDB_OK) {
            state.SkipWithError("no table");
            break;
        }
        tdb_bin_background(table, g->bin);
        table_ms += ms_since(t0);
        measured = 0;
        for (SPOT* s : g->spots) {
            s->flags = (s->flags & ~(uint32_t)SPOT_STATE_MASK) | 1u;
            if (tq_quantify_spot(s, &g->info, g->cache, g->lookup, 0)) {
                const TQ_RESULT* r = (const TQ_RESULT*)s->result;
                std::memcpy(s->bnd_x, r->img_bnd_x, sizeof s->bnd_x);
                std::memcpy(s->bnd_y, r->img_bnd_y, sizeof s->bnd_y);
                measured++;
            }
            tq_free_result(&s->result, &g->info, g->cache);
        }
        ours += ms_since(t0);
        tdb_free_background(&table);
    }
    bench_ratio_counters(state, ours, theirs, "quantify_ms");
    state.counters["table_ms"] = benchmark::Counter(table_ms, benchmark::Counter::kAvgIterations);
    state.counters["measured"] = (double)measured;
    state.counters["spots"] = (double)g->spots.size();
    // the Gaussian volume's share: its calls alone, for the same spots
    std::vector<double> e;
    double mx, my;
    tq_mm_per_pixel(&g->info, &mx, &my);
    int unlike = 0; // spots whose volume the extents taken again do not give
    for (SPOT* s : g->spots) {
        double down, across, peak;
        if (tq_quantify_spot(s, &g->info, g->cache, g->lookup, 0) &&
            extents(*g, s, &down, &across, &peak)) {
            e.insert(e.end(), {down, across, peak});
            unlike += mx * my * tq_gauss_integral(down, across, peak, 3) != s->ii2;
        }
        tq_free_result(&s->result, &g->info, g->cache);
    }
    state.counters["gauss_unlike"] = unlike;
    // the parts of one spot's quantification, over every spot once: the
    // window loaded, the 36 bounds, the outline filled, the statistics
    double part[4] = {0, 0, 0, 0};
    g->restore();
    for (SPOT* s : g->spots) {
        QT_WINDOW* shared = nullptr;
        auto t = Clock::now();
        const int loaded = tq_spot_load(g->cache, &shared, s, &g->info);
        part[0] += ms_since(t);
        TQ_RESULT* r = loaded == 0 ? tq_attach_result(s, shared) : nullptr;
        if (!r) continue;
        t = Clock::now();
        tq_FdBnds(s, 0);
        part[1] += ms_since(t);
        RUN_TABLE runs;
        t = Clock::now();
        const int filled = tq_area(s, r->spot_win, &runs, &g->info, g->cache);
        part[2] += ms_since(t);
        t = Clock::now();
        if (filled == 1) tq_stat(r->spot_win, &runs, s, g->lookup, mx, my);
        part[3] += ms_since(t);
        tq_free_result(&s->result, &g->info, g->cache);
    }
    state.counters["load_ms"] = part[0];
    state.counters["bounds_ms"] = part[1];
    state.counters["fill_ms"] = part[2];
    state.counters["stat_ms"] = part[3];
    const auto t0 = Clock::now();
    double sum = 0;
    for (size_t i = 0; i + 2 < e.size(); i += 3)
        sum += tq_gauss_integral(e[i], e[i + 1], e[i + 2], 3);
    benchmark::DoNotOptimize(sum);
    const double gauss = ms_since(t0);
    const double per = state.iterations() ? ours / (double)state.iterations() : 0;
    state.counters["gauss_ms"] = gauss;
    state.counters["gauss_share"] = per > 0 ? gauss / per : 0;
}
BENCHMARK(BM_Quantify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
