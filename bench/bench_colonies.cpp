// The colony hot paths on a large 16-bit plate (4000 x 3000, one dish of
// about 3,000 colonies, drawn once by tests/spots/data/make_plates.py into
// the build folder), each timed in the same iterations as a plain peer:
//
//   find        zo_colony_find over the dish: a new colony index, the
//               detection over the plate's box through the line cache, the
//               colonies outside the circle dropped and numbered, the cell
//               table made anew and every colony's background. Peer: the
//               same filter over the box held in memory, thresholded at the
//               same run threshold and labelled by union-find with
//               8-connectivity, with each component's centroid: at most 4
//               times the peer.
//   too close   the too-close pass (Filt_ApplyFilter) over the colonies
//               found. Peer: the positions sorted by x and swept with a
//               window of the distance: at most 3 times the peer.
//
// The counters give each path's and its peer's mean time per iteration
// (ms), their ratio, and for the find the table's part (table_ms).

#include "bench/bench_summary.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "platform/toolkit/ndres.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_colony_find.h"
#include "spots/info/zo_filt.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/td_bkgd.h"
#include "spots/td_img.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The plate's dish and the find settings the fixture draws it for.
constexpr int CX = 2000, CY = 1500, RADIUS = 1436;
constexpr int MIN_SIZE = 6, MIN_INTENSITY = 40, FILTER_WIDTH = 4, MIN_WIDTH = 6, THRESH = 2;
constexpr int TOO_CLOSE = 30; // pixels: a few neighbours of the jittered lattice

// Plate: the large plate as the record's image, its pixels in memory for
// the peers, one plate in the record's list.
struct Plate {
    std::string why;
    ZO_INFO* info = zo_get_info_ptr();
    ANALYSIS_ITEM** items = nullptr;
    int item_count = 0;
    std::vector<uint16_t> pixels;
    SPOT_REGION* plate = nullptr;

    Plate() { why = make(); }

    std::string make() {
        const std::string dir = TARVEX_BENCH_DATA;
        const std::string path = dir + "/large16.tvx";
        const fs::path script = fs::path(TARVEX_SOURCE_DIR) / "tests/spots/data/make_plates.py";
        std::error_code ec;
        if (!fs::exists(path, ec) ||
            fs::last_write_time(path, ec) < fs::last_write_time(script, ec)) {
            fs::create_directories(dir, ec);
            const std::string cmd =
                "/usr/bin/python3 '" + script.string() + "' '" + dir + "' --large > /dev/null";
            std::fprintf(stderr, "drawing the plate: %s\n", cmd.c_str());
            if (std::system(cmd.c_str()) != 0) return "the fixture script failed";
        }
        item_count = io_read_inf(path.c_str(), &items);
        info->img_info = (IMG_INFO*)kx_alloc_msg((long)sizeof(IMG_INFO));
        for (int i = 0; i < item_count; i++) {
            if (items[i]->analysis_type == AT_IMG_INFO && items[i]->analysis_ptr)
                *info->img_info = *(const IMG_INFO*)items[i]->analysis_ptr;
            if (items[i]->analysis_type == AT_IMG_LOOKUP)
                info->img_int_info = (IMGINTINFO*)items[i]->analysis_ptr;
        }
        const IMG_INFO& h = *info->img_info;
        if (!info->img_int_info || h.bytes != 2) return "no 16-bit header or lookup for " + path;
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::ifstream raw(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), {});
        const size_t n = (size_t)h.width * h.height;
        if (bytes.size() < 12 + 2 * n) return "short image " + path;
        pixels.resize(n);
        for (size_t i = 0; i < n; i++)
            pixels[i] = (uint16_t)((uint8_t)bytes[12 + 2 * i] | (uint8_t)bytes[13 + 2 * i] << 8);
        mh_set_suppress(1, 0);
        ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"); // the status texts
        zo_colony_reinit(info);
        plate = zo_colony_add_region(info);
        plate->x_loc = CX;
        plate->y_loc = CY;
        plate->radius = RADIUS;
        plate->f |= COL_PLATE_SELECTED;
        if (!zo_image_cache(info)) return "no line cache";
        return "";
    }

    // find: our find of the plate, the cell table made anew.
    int find() {
        zo_free_background(&info->img_background);
        if (zo_colony_find(info, plate, MIN_SIZE, MIN_INTENSITY, FILTER_WIDTH, MIN_WIDTH, 0, 0) !=
            0)
            return -1;
        return plate->num_spots;
    }
};

Plate* ready(benchmark::State& state) {
    static Plate* p = new Plate;
    if (!p->why.empty()) {
        state.SkipWithError(p->why.c_str());
        return nullptr;
    }
    return p;
}

// Union-find over pixel labels, by size with path halving.
struct Sets {
    std::vector<int32_t> parent;
    int32_t make() {
        parent.push_back((int32_t)parent.size());
        return parent.back();
    }
    int32_t find(int32_t a) {
        while (parent[a] != a)
            a = parent[a] = parent[parent[a]];
        return a;
    }
    void join(int32_t a, int32_t b) {
        a = find(a);
        b = find(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
};

// peer_find: the filter over the plate's box in memory, thresholded,
// labelled (8-connectivity, union-find over two rows of labels) and the
// components' centroids summed; returns the components.
int peer_find(const Plate& p) {
    const int W = p.info->img_info->width, H = p.info->img_info->height, w = FILTER_WIDTH;
    const int d = (int)std::lround(w * 0.7071067811865476);
    const int r = RADIUS + 2;
    const int x0 = std::max(CX - r, 0) + w, x1 = std::min(CX + r, W - 1) - w;
    const int y0 = std::max(CY - r, 0) + w, y1 = std::min(CY + r, H) - w - 1;
    const uint16_t* px = p.pixels.data();
    const int n = x1 - x0 + 1;
    std::vector<int32_t> above((size_t)n, -1), here((size_t)n, -1);
    Sets sets;
    std::vector<int64_t> sx, sy, count;
    for (int y = y0; y < y1; y++) {
        const uint16_t* m = px + (size_t)y * W;
        const uint16_t *up = m - (size_t)w * W, *dn = m + (size_t)w * W;
        const uint16_t *dup = m - (size_t)d * W, *ddn = m + (size_t)d * W;
        for (int i = 0; i < n; i++) {
            const int x = x0 + i;
            const int32_t a = m[x - w] + m[x + w], b = up[x] + dn[x];
            const int32_t c = dup[x + d] + ddn[x - d], e = dup[x - d] + ddn[x + d];
            const int32_t v = 2 * m[x] - std::max(std::max(a, b), std::max(c, e));
            if (v < THRESH) {
                here[(size_t)i] = -1;
                continue;
            }
            int32_t l = i > 0 ? here[(size_t)i - 1] : -1; // the left neighbour
            for (int k = i - 1; k <= i + 1; k++)          // the row above, 3 neighbours
                if (k >= 0 && k < n && above[(size_t)k] >= 0) {
                    if (l < 0)
                        l = above[(size_t)k];
                    else
                        sets.join(l, above[(size_t)k]);
                }
            if (l < 0) {
                l = sets.make();
                sx.push_back(0);
                sy.push_back(0);
                count.push_back(0);
            }
            here[(size_t)i] = l;
            sx[(size_t)l] += x;
            sy[(size_t)l] += y;
            count[(size_t)l]++;
        }
        std::swap(above, here);
    }
    // the components' sums gathered at their roots, then the centroids
    int components = 0;
    double cx = 0;
    for (size_t l = 0; l < sets.parent.size(); l++) {
        const size_t root = (size_t)sets.find((int32_t)l);
        if (root != l) {
            sx[root] += sx[l];
            sy[root] += sy[l];
            count[root] += count[l];
        }
    }
    for (size_t l = 0; l < sets.parent.size(); l++)
        if ((size_t)sets.parent[l] == l) {
            components++;
            cx += (double)sx[l] / (double)count[l] + (double)sy[l] / (double)count[l];
        }
    benchmark::DoNotOptimize(cx);
    return components;
}

void BM_ColonyFind(benchmark::State& state) {
    Plate* p = ready(state);
    if (!p) return;
    double ours = 0, theirs = 0, table = 0;
    int found = 0, components = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        components = peer_find(*p);
        theirs += ms_since(t0);
        t0 = Clock::now();
        found = p->find();
        ours += ms_since(t0);
        // the table's part of it, made once more on its own
        zo_free_background(&p->info->img_background);
        t0 = Clock::now();
        BKGD_TABLE* t = nullptr;
        tdb_make_background(&t, p->info->img_info, p->info->img_cache);
        p->info->img_background = t;
        table += ms_since(t0);
    }
    bench_ratio_counters(state, ours, theirs, "find_ms");
    state.counters["table_ms"] = benchmark::Counter(table, benchmark::Counter::kAvgIterations);
    state.counters["colonies"] = found;
    state.counters["components"] = components;
}
BENCHMARK(BM_ColonyFind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// peer_too_close: the positions sorted by x, each compared with those
// after it while their x is within w; the objects of a close pair.
int peer_too_close(std::vector<std::pair<int, int>> pos, int w) {
    std::sort(pos.begin(), pos.end());
    std::vector<char> close(pos.size(), 0);
    for (size_t i = 0; i < pos.size(); i++)
        for (size_t j = i + 1; j < pos.size() && pos[j].first - pos[i].first <= w; j++) {
            const double dx = pos[j].first - pos[i].first, dy = pos[j].second - pos[i].second;
            if ((dx != 0 || dy != 0) && std::floor(std::sqrt(dx * dx + dy * dy) + 0.5) <= w)
                close[i] = close[j] = 1;
        }
    return (int)std::count(close.begin(), close.end(), 1);
}

void BM_TooClose(benchmark::State& state) {
    Plate* p = ready(state);
    if (!p) return;
    if (!p->info->colonies || p->find() <= 0) {
        state.SkipWithError("no colonies");
        return;
    }
    std::vector<std::pair<int, int>> pos;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(p->info->colonies, &head, &cursor) == SPB_DONE)
        for (const SPOT* s = head; s; s = s->next)
            pos.push_back({s->x, s->y});
    double ours = 0, theirs = 0;
    int left = 0, close = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        close = peer_too_close(pos, TOO_CLOSE);
        theirs += ms_since(t0);
        Filt_InitSpotBin(p->info, 1, 0); // not timed: the statistics
        t0 = Clock::now();
        left = Filt_ApplyFilter(p->info, FILT_TOO_CLOSE, 0, 0, TOO_CLOSE, 0, 0);
        ours += ms_since(t0);
    }
    bench_ratio_counters(state, ours, theirs, "too_close_ms");
    state.counters["colonies"] = (double)pos.size();
    state.counters["left"] = left;
    state.counters["peer_close"] = close;
}
BENCHMARK(BM_TooClose)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
