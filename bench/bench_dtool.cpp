// What adding a peak in the densitometry tool redoes without its window:
// the band array one longer, the report text built in memory (volumes,
// totals and 7 cells for each of 61 bands) and the chart data refilled,
// on a 5000-position profile with 60 bands, beside the lane total computed
// plainly in one pass of ih_lookup_val over the profile and its background
// in the same run. Each timed round also deletes the added peak again, so
// every round starts from the same 60 bands. The volumes look every
// position up once, as the plain pass does, and the formatted cells cost
// about as much again: the ratio should stay at most 8. The run ends with
// the ratio and exits 1 when it is above that.

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "lanes/dtool_calc.h"
#include "lanes/ln_lane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int N = 5000;
const int BANDS = 60;
const double LIMIT = 8.0;

struct Profile {
    LANE lane{};
    std::vector<int32_t> data = std::vector<int32_t>(N), back = std::vector<int32_t>(N);
    std::vector<int32_t> chart = std::vector<int32_t>(3 * N);
    IMGINTINFO lookup{};
    int32_t dig[4] = {0, 800, 2000, 4095};
    double od[4] = {0.0, 0.3, 1.1, 3.0};
    DT_INFO info{};
    DT_TOOL tool{};

    Profile() {
        lookup.interp_type = 0; // transmittance: the dearer lookup
        lookup.wedge_count = 4;
        lookup.dig_values = dig;
        lookup.wedge_values = od;
        for (int i = 0; i < N; i++) {
            double v = 300 + i / 50.0;
            back[i] = (int32_t)v;
            for (int b = 0; b < BANDS; b++)
                v += 1500 * std::exp(-0.5 * std::pow((i - 40 - 82.0 * b) / 9.0, 2));
            data[i] = (int32_t)v;
        }
        lane.num_data_values = N;
        lane.data_values = data.data();
        lane.baseline_values = back.data();
        lane.left_width = lane.right_width = 10;
        lane.lane_number = 1;
        std::strcpy(lane.lane_name, "Lane 1");
        info.img_int_info = &lookup;
        info.y_res = 50;
        info.y_scale = -6;
        info.precision = 3;
        std::strcpy(info.img_name, "gel");
        dtool_init(&tool, &lane);
        for (int b = 0; b < BANDS; b++) {
            int p = 40 + 82 * b;
            dtool_add_peak(&tool, p, p - 30, p + 30);
        }
    }
};

Profile& profile() {
    static Profile p;
    return p;
}

const char* const HEADERS[DT_REPORT_COLUMNS] = {"Band", "Volume", "% Lane", "% Bands",
                                                "Rf",   "Width",  "Size"};

void add_peak_once() {
    Profile& p = profile();
    int at = 2001;
    int h = dtool_add_half(N);
    dtool_add_peak(&p.tool, at, at - h, at + h);
    char* text = dtool_report_text(&p.tool, &p.info, HEADERS);
    dtool_fill_chart_data(&p.lane, p.chart.data());
    benchmark::DoNotOptimize(text);
    kx_free(text);
    dtool_delete_peak(&p.tool, p.tool.selected);
}

double plain_once() {
    Profile& p = profile();
    double sum = 0;
    for (int k = 0; k < N; k++)
        sum += std::max(ih_lookup_val(&p.lookup, (uint32_t)p.data[k]) -
                            ih_lookup_val(&p.lookup, (uint32_t)p.back[k]),
                        0.0);
    return sum * 21;
}

void BM_DtoolAddPeak(benchmark::State& state) {
    profile();
    for (auto _ : state)
        add_peak_once();
    state.counters["bands"] = BANDS + 1;
}
BENCHMARK(BM_DtoolAddPeak)->Unit(benchmark::kMicrosecond);

void BM_DtoolLaneTotalPeer(benchmark::State& state) {
    profile();
    for (auto _ : state)
        benchmark::DoNotOptimize(plain_once());
}
BENCHMARK(BM_DtoolLaneTotalPeer)->Unit(benchmark::kMicrosecond);

double g_ratio = 0;

// Both in turn, so that the ratio comes from the same moments of the run.
void BM_DtoolRatio(benchmark::State& state) {
    profile();
    double add_s = 0, plain_s = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        add_peak_once();
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain_once());
        auto t2 = std::chrono::steady_clock::now();
        add_s += std::chrono::duration<double>(t1 - t0).count();
        plain_s += std::chrono::duration<double>(t2 - t1).count();
    }
    g_ratio = plain_s > 0 ? add_s / plain_s : 0;
    state.counters["ratio"] = g_ratio;
}
BENCHMARK(BM_DtoolRatio)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("adding a peak / plain lane total: %.2f (limit %.0f)\n", g_ratio, LIMIT);
    return g_ratio > LIMIT ? 1 : 0;
}
