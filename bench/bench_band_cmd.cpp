// The lane definition and band finding of the window on a large 16-bit gel
// (4000 x 5000, 40 straight lanes of 12 Gaussian bands, drawn here once
// into a temporary folder), each measured beside its plain peer:
//
//   find all    zo_band_find_all over the 40 lanes against the same
//               profile, baseline and band-finding calls made directly on
//               the same lanes: at most 1.2 times the peer.
//   find lanes  zo_find_lanes on the whole block (read, reduced, tracked)
//               against reading the block with io_read_tvximage: at most 3
//               times the peer.
//
// Every iteration starts from lanes without profiles (made outside the
// timing); one untimed run of each path comes first, so that the file's
// first reading is no benchmark's. After the runs a summary gives both ratios from the medians of
// the repetitions (5 unless --benchmark_repetitions says otherwise).

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_tvx.h"
#include "imagefiles/io_wrinf.h"
#include "lanes/info/zo_band.h"
#include "lanes/ln_band.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_lane_def.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int W = 4000, H = 5000, LANES = 40, PITCH = W / LANES, BANDS = 12;
constexpr int TOP = 40, BOTTOM = H - 41;
const int32_t kBlock[8] = {0, TOP, W - 1, TOP, W - 1, BOTTOM, 0, BOTTOM};

// Gel: the image file, written once.
struct Gel {
    std::string dir, path;
    Gel() {
        dir = (fs::temp_directory_path() /
               ("bench_band_cmd_" + std::to_string(std::random_device{}())))
                  .string();
        fs::create_directories(dir);
        path = dir + "/gel.tvx";
        // each lane a body 60 pixels wide; bands at rows spread down the
        // lane, their strengths rising along it
        std::vector<double> along((size_t)H * LANES, 0.0);
        for (int q = 0; q < LANES; q++)
            for (int k = 0; k < BANDS; k++) {
                const double row = TOP + 200 + k * 380 + (q % 7) * 9;
                const double strength = 6000 + 2500 * k;
                for (int y = std::max(0, (int)row - 40); y < std::min(H, (int)row + 40); y++) {
                    const double d = (y - row) / 6.0;
                    along[(size_t)y * LANES + q] += strength * std::exp(-0.5 * d * d);
                }
            }
        std::string b = "II";
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; i++)
                b.push_back((char)((v >> (8 * i)) & 0xFF));
        };
        put(2, 2);
        put(W, 4);
        put(H, 4);
        b.reserve(b.size() + (size_t)W * H * 2);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const int q = x / PITCH;
                const int cx = q * PITCH + PITCH / 2;
                double v = 3000 + 0.2 * y;
                if (std::abs(x - cx) <= 30) v += 9000 + along[(size_t)y * LANES + q];
                put((uint32_t)std::lround(std::min(65535.0, v)), 2);
            }
        std::ofstream(path, std::ios::binary).write(b.data(), (std::streamsize)b.size());
        IMG_INFO ii{};
        ii.width = ii.original_width = W;
        ii.height = ii.original_height = H;
        ii.bytes = 2;
        ii.x_resolution = ii.y_resolution = 85;
        ii.x_scale = ii.y_scale = -3;
        ii.max_value = 65535;
        ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
        ANALYSIS_ITEM* list[] = {&item};
        io_write_inf(path.c_str(), list, 1);
    }
    ~Gel() { fs::remove_all(dir); }
};

const Gel& gel() {
    static Gel g;
    return g;
}

// record: the information record holding the gel, alerts and status texts
// suppressed (no window).
ZO_INFO* record() {
    static ZO_INFO* info = [] {
        mh_set_suppress(1, 0);
        ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat");
        ZO_INFO* i = zo_get_info_ptr();
        zo_info_defaults(i);
        zo_info_init(i);
        std::snprintf(i->img_path, sizeof i->img_path, "%s", gel().path.c_str());
        if (i->img_info) {
            i->img_info->width = W;
            i->img_info->height = H;
            i->img_info->bytes = 2;
            i->img_info->min_value = 0;
            i->img_info->max_value = 65535;
            i->img_info->x_resolution = i->img_info->y_resolution = 85;
            i->img_info->x_scale = i->img_info->y_scale = -3;
        }
        zo_band_reinit(i);
        return i;
    }();
    return info;
}

// fresh_lanes: the record's lanes made anew as the evenly spaced block
// makes them, without profiles.
void fresh_lanes(ZO_INFO* info) {
    ln_free_lanes(info->lanes->next_lane);
    info->lanes->next_lane = nullptr;
    zo_find_lanes_nonauto(kBlock, LANES, 2, info->lanes, info);
    info->num_sel_lanes = LANES;
}

void BM_FindAll(benchmark::State& state) {
    ZO_INFO* info = record();
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_lanes(info);
        state.ResumeTiming();
        found = zo_band_find_all();
    }
    state.counters["bands"] = found;
    if (found < LANES * BANDS / 2) state.SkipWithError("too few bands found");
}
BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindAllPeer(benchmark::State& state) {
    ZO_INFO* info = record();
    int found = 0;
    SPOT* head = sp_make_spot();
    for (auto _ : state) {
        state.PauseTiming();
        fresh_lanes(info);
        std::vector<LANE*> lanes;
        for (LANE* l = info->lanes->next_lane; l; l = l->next_lane) {
            l->band_threshold = info->band_dark * 655;
            l->min_top_band_thick = l->min_bot_band_thick = info->band_thick;
            l->max_angle = 30;
            l->bckgrnd_type = 1;
            lanes.push_back(l);
        }
        state.ResumeTiming();
        ln_load_data_values(info->img_path, lanes.data(), LANES, 50);
        ln_auto_baselines(lanes.data(), LANES);
        for (LANE* l : lanes)
            if (!l->baseline_values) ln_baseline_values(l);
        found = ln_find_bands(lanes.data(), LANES, -1, -1, head, 1);
        state.PauseTiming();
        sp_free_list(head);
        head = sp_make_spot();
        state.ResumeTiming();
    }
    sp_free_list(head);
    state.counters["bands"] = found;
}
BENCHMARK(BM_FindAllPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindLanes(benchmark::State& state) {
    ZO_INFO* info = record();
    for (auto _ : state) {
        state.PauseTiming();
        ln_free_lanes(info->lanes->next_lane);
        info->lanes->next_lane = nullptr;
        state.ResumeTiming();
        if (zo_find_lanes(kBlock, LANES, 2, info->lanes, info->img_path) != 0) {
            state.SkipWithError("zo_find_lanes failed");
            break;
        }
    }
}
BENCHMARK(BM_FindLanes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBlockPeer(benchmark::State& state) {
    const std::string& path = gel().path;
    for (auto _ : state) {
        int bits = 0;
        IO_SIZE size{};
        io_query_image(path.c_str(), &bits, &size);
        ND_IMAGE image = io_create_image({W - 1, BOTTOM - TOP}, bits);
        const ND_RECT rect{0, TOP, W - 1, BOTTOM - TOP};
        if (!image || !io_read_tvximage(path.c_str(), image, &rect, 1.0)) {
            state.SkipWithError("the block cannot be read");
            break;
        }
        benchmark::DoNotOptimize(ndvgm_image_pixels(image));
        ndvgm_image_free_pixels(image);
        ndvgm_object_free(image);
    }
}
BENCHMARK(BM_ReadBlockPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// RatioReporter: the console report, keeping each benchmark's real time
// per repetition for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) const {
        auto it = times_.find(name + "/real_time");
        if (it == times_.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }

  private:
    std::map<std::string, std::vector<double>> times_;
};

void print_ratios(const RatioReporter& rep) {
    const struct {
        const char* what;
        const char* path;
        const char* peer;
        double limit;
    } ratios[] = {
        {"zo_band_find_all, 40 lanes", "BM_FindAll", "BM_FindAllPeer", 1.2},
        {"zo_find_lanes, the block", "BM_FindLanes", "BM_ReadBlockPeer", 3},
    };
    std::printf("\nRatios (medians of the repetitions, real time):\n");
    std::printf("  %-30s %10s %10s %7s %6s\n", "path", "ms", "peer ms", "ratio", "limit");
    for (const auto& r : ratios) {
        const double t = rep.median(r.path), peer = rep.median(r.peer);
        if (t < 0 || peer <= 0) continue; // filtered out or failed
        const double ratio = t / peer;
        std::printf("  %-30s %10.3f %10.3f %7.2f %6.1f  %s\n", r.what, t, peer, ratio, r.limit,
                    ratio <= r.limit ? "met" : "MISSED");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool reps = false;
    for (int i = 1; i < argc; i++)
        reps = reps || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char five[] = "--benchmark_repetitions=5";
    if (!reps) args.push_back(five);
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    // one run of each path first, so that neither pays alone for the file
    // coming into the cache and the first use of the shared work areas
    ZO_INFO* info = record();
    fresh_lanes(info);
    zo_band_find_all();
    ln_free_lanes(info->lanes->next_lane);
    info->lanes->next_lane = nullptr;
    zo_find_lanes(kBlock, LANES, 2, info->lanes, info->img_path);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(reporter);
    benchmark::Shutdown();
    return 0;
}
