// The embryo finder on a 1024 x 768 8-bit plate of 40 embryos (a head
// with two eyes and a tail tube each, on a jittered grid at varied angles,
// drawn here once), timed in the same iterations as a plain peer:
//
//   finder   fish_initfish and fish_filter_fish over the detector's
//            candidates (found once; the bin rebuilt from a copy before each
//            iteration, outside the timing). Peer: per candidate, its
//            151 x 151 window copied from the image in memory and one
//            max-black scan of 36 plain rays of 50 nearest-pixel samples,
//            each walked until it meets background. Aim: at most 6 times
//            the peer.
//
// The counters give both mean times per iteration (ms), their ratio, the
// candidates and embryos, and the finder's window loads per iteration
// (each load copies 151 rows through the line cache: where its time goes).

#include "core/kx_mem.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/fish.h"
#include "spots/fish_shape.h"
#include "spots/sp_bin.h"
#include "spots/td_find.h"
#include "spots/td_img.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr int W = 1024, H = 768, BACK = 30, WHITE = BACK + 25;
constexpr int CX = 512, CY = 384, RADIUS = 383;

// Plate: the drawn image in memory and as a native image file with its
// cache, and the candidates the detector found on it.
struct Plate {
    std::string why;
    std::vector<uint8_t> px;
    IMG_INFO info{};
    IMG_CACHE* cache = nullptr;
    std::vector<SPOT> candidates; // copies, restored into a new bin per iteration

    Plate() { why = make(); }

    void disc(double cx, double cy, double r, uint8_t v) {
        for (int y = std::max(0, (int)(cy - r)); y <= std::min(H - 1, (int)(cy + r) + 1); y++)
            for (int x = std::max(0, (int)(cx - r)); x <= std::min(W - 1, (int)(cx + r) + 1); x++)
                if (std::hypot(x - cx, y - cy) <= r && px[(size_t)y * W + x] < v)
                    px[(size_t)y * W + x] = v;
    }

    std::string make() {
        px.assign((size_t)W * H, BACK);
        std::mt19937 rng(40);
        for (int k = 0; k < 40; k++) {
            const double hx = 150 + 100 * (k % 8) + (double)(rng() % 21) - 10;
            const double hy = 130 + 120 * (k / 8) + (double)(rng() % 21) - 10;
            const double a = (double)(rng() % 360) * M_PI / 180;
            for (double s = 0; s <= 45; s += 0.5)
                disc(hx + s * std::cos(a), hy - s * std::sin(a), 3, 190);
            disc(hx, hy, 5.5, 235);
            for (int side : {-1, 1})
                disc(hx - 2 * std::cos(a) - 3.5 * side * std::sin(a),
                     hy + 2 * std::sin(a) - 3.5 * side * std::cos(a), 3, 250);
        }
        const std::string path =
            (std::filesystem::temp_directory_path() / "bench_embryos.tvx").string();
        std::string b = "II";
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; i++)
                b.push_back((char)(v >> (8 * i)));
        };
        put(1, 2);
        put(W, 4);
        put(H, 4);
        b.append((const char*)px.data(), px.size());
        std::ofstream(path, std::ios::binary) << b;
        info.width = W;
        info.height = H;
        info.bytes = 1;
        info.max_value = 255;
        info.original_width = W;
        info.original_height = H;
        if (tdi_init(&cache, path.c_str(), &info) != TDI_OK) return "no line cache";
        SPB_BIN* bin = nullptr;
        spb_bin_create(&bin, W, H);
        SPOT_REGION* region = sp_make_region();
        region->x_loc = CX;
        region->y_loc = CY;
        region->radius = RADIUS;
        TDF_BOX box{};
        tdf_region2box(region, &box, W, H);
        tdf_find_fish(&info, cache, bin, &box, 1.0, 1.0, 6, 20, 3, 6, 1, 6, 50, BACK);
        tdf_eliminate_outside(bin, region);
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next)
                candidates.push_back(*s);
        spb_bin_destroy(&bin);
        kx_free(region);
        tdi_release_all(cache);
        return candidates.empty() ? "no candidates found" : "";
    }

    // bin: a new bin holding fresh copies of the candidates.
    SPB_BIN* bin() const {
        SPB_BIN* b = nullptr;
        spb_bin_create(&b, W, H);
        for (const SPOT& c : candidates) {
            SPOT* s = sp_make_spot();
            *s = c;
            s->next = nullptr;
            s->result = nullptr;
            s->spot_chars = nullptr;
            s->num_spot_chars = 0;
            spb_add_spot(b, s);
        }
        return b;
    }

    // peer: per candidate, its window copied and one plain max-black scan.
    long peer(std::vector<int32_t>& win) const {
        long total = 0;
        for (const SPOT& c : candidates) {
            for (int r = 0; r < 151; r++) {
                const int y = c.y - 75 + r;
                for (int q = 0; q < 151; q++) {
                    const int x = c.x - 75 + q;
                    win[(size_t)r * 151 + q] =
                        (x >= 0 && y >= 0 && x < W && y < H) ? px[(size_t)y * W + x] : 0;
                }
            }
            int best = 0;
            for (int k = 0; k < 36; k++) {
                const double ca = std::cos(k * M_PI / 18), sa = -std::sin(k * M_PI / 18);
                int n = 0;
                for (int i = 0; i < 50; i++) {
                    const int x = 75 + (int)std::lround(i * ca), y = 75 + (int)std::lround(i * sa);
                    if (win[(size_t)y * 151 + x] <= WHITE) break;
                    n++;
                }
                best = std::max(best, n);
            }
            total += best;
        }
        return total;
    }
};

void BM_EmbryoFinder(benchmark::State& state) {
    static Plate* p = new Plate;
    if (!p->why.empty()) {
        state.SkipWithError(p->why.c_str());
        return;
    }
    std::vector<int32_t> win(151 * 151);
    double ours = 0, theirs = 0;
    long loads = 0, sink = 0;
    int embryos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SPB_BIN* bin = p->bin();
        SPOT_REGION* region = sp_make_region();
        state.ResumeTiming();
        const long l0 = fish_window_loads();
        auto t0 = Clock::now();
        fish_initfish(&p->info, p->cache, CX, CY, RADIUS, 6, 50, BACK, 0, 60);
        embryos = fish_filter_fish((int)p->candidates.size(), bin, region);
        ours += ms_since(t0);
        loads += fish_window_loads() - l0;
        t0 = Clock::now();
        sink += p->peer(win);
        theirs += ms_since(t0);
        state.PauseTiming();
        spb_bin_destroy(&bin);
        kx_free(region);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sink);
    state.counters["finder_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["peer_ms"] = benchmark::Counter(theirs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["candidates"] = (double)p->candidates.size();
    state.counters["embryos"] = embryos;
    state.counters["loads"] = benchmark::Counter((double)loads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EmbryoFinder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
