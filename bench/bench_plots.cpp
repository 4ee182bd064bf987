// The histogram window's binning: the box histogram of a whole 4000 x 5000
// 16-bit file (BM_BoxHistogram) must cost no more than 1.5 times reading
// the same box with io_read_tvximage and passing over its pixels once for
// their minimum and maximum (BM_ReadAndRange, the floor any histogram
// pays). Both run on a file the page cache holds and make and free their
// image every time. The run ends with the ratio (CPU time) and exits 1
// when it is above its limit.

#include "bench/bench_gradient.h"
#include "display/hist_bins.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const uint32_t WIDTH = BENCH_GRADIENT_WIDTH, HEIGHT = BENCH_GRADIENT_HEIGHT;

const std::string& image_path() {
    return bench_gradient_image("tarvex_bench_plots.tvx");
}

// The box the window bins: the corners of the whole image, as clamped.
const ND_RECT kBox{0, 0, (int32_t)WIDTH - 1, (int32_t)HEIGHT - 1};

void BM_BoxHistogram(benchmark::State& state) {
    const std::string& path = image_path();
    for (auto _ : state) {
        ND_POINT p1{0, 0}, p2{(int32_t)WIDTH, (int32_t)HEIGHT};
        UI_HIST_BOX h;
        if (ui_hist_of_box_bins(path.c_str(), &p1, &p2, &h) != 0) state.SkipWithError("failed");
        benchmark::DoNotOptimize(h.bins);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kBox.w * kBox.h * 2);
}
BENCHMARK(BM_BoxHistogram)->Unit(benchmark::kMillisecond);

void BM_ReadAndRange(benchmark::State& state) {
    const std::string& path = image_path();
    for (auto _ : state) {
        ND_IMAGE image = io_create_image(IO_SIZE{kBox.w, kBox.h}, 16);
        if (!io_read_tvximage(path.c_str(), image, &kBox, 1.0)) state.SkipWithError("failed");
        const auto* p = (const uint8_t*)ndvgm_image_pixels(image);
        unsigned lo = 65535, hi = 0;
        for (size_t k = 0; k < (size_t)kBox.w * kBox.h; k++) {
            unsigned v = p[2 * k] | (unsigned)p[2 * k + 1] << 8;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        ndvgm_image_free_pixels(image);
        ndvgm_object_free(image);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kBox.w * kBox.h * 2);
}
BENCHMARK(BM_ReadAndRange)->Unit(benchmark::kMillisecond);

// Times: the CPU time per iteration of each run, in ms, by its name.
class Times : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                ms[r.benchmark_name()] = r.GetAdjustedCPUTime() *
                                         benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                         benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Times times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    auto a = times.ms.find("BM_BoxHistogram");
    auto b = times.ms.find("BM_ReadAndRange");
    if (a == times.ms.end() || b == times.ms.end()) return 0;
    double ratio = a->second / b->second;
    bool bad = ratio > 1.5;
    std::printf("\nbox histogram %.3f ms, read and range %.3f ms: ratio %.2f%s\n", a->second,
                b->second, ratio, bad ? "  more than 1.5 times its peer" : "");
    return bad ? 1 : 0;
}
