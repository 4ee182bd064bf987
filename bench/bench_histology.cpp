// Histology metrics on a 2592 x 1944 8-bit section (data/make_sections.py's
// large8: the lens rim, a tissue disc of radius 700 with holes and a scale
// line, drawn once into the build folder), measured beside its plain peer
// in the same run:
//
//   measure   hm_quant of the section (read, lens bounds, scale line, row
//             and column edges, cleaning, in-use map, histogram); no
//             display record, so no outlines are drawn
//   peer      reading the same image with io_read_tvximage and one plain
//             pass building its 256-bin histogram
//
// After the runs a summary gives the ratio of the medians (aim: at most 3).

#include "bench/bench_summary.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/hm.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// section: the large section's path, drawn on first use; empty when the
// script failed.
const std::string& section() {
    static std::string path;
    if (!path.empty()) return path;
    std::error_code ec;
    fs::create_directories(TARVEX_BENCH_DATA, ec);
    const std::string p = std::string(TARVEX_BENCH_DATA) + "/large8.tvx";
    if (!fs::exists(p)) {
        const std::string cmd =
            "/usr/bin/python3 '" TARVEX_SOURCE_DIR
            "/tests/spots/data/make_sections.py' '" TARVEX_BENCH_DATA "' large8 > /dev/null";
        if (std::system(cmd.c_str()) != 0) return path;
    }
    path = p;
    return path;
}

void BM_Measure(benchmark::State& state) {
    const std::string& path = section();
    if (path.empty()) {
        state.SkipWithError("make_sections.py failed");
        return;
    }
    long total = 0, white = 0;
    for (auto _ : state) {
        IMG_INFO h{};
        if (hm_quant(path.c_str(), &h, nullptr, 0, 1, 100, &total, &white) != HM_DONE) {
            state.SkipWithError("hm_quant failed");
            return;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["cell_pixels"] = (double)total;
}

void BM_Peer(benchmark::State& state) {
    const std::string& path = section();
    if (path.empty()) {
        state.SkipWithError("make_sections.py failed");
        return;
    }
    for (auto _ : state) {
        int bits = 0;
        IO_SIZE size{};
        io_query_image(path.c_str(), &bits, &size);
        ND_IMAGE img = io_create_image(size, bits);
        io_read_tvximage(path.c_str(), img, nullptr, 1.0);
        const auto* p = (const uint8_t*)ndvgm_image_pixels(img);
        uint32_t hist[256] = {};
        const long n = (long)size.width * size.height;
        for (long i = 0; i < n; i++)
            hist[p[i]]++;
        benchmark::DoNotOptimize(hist);
        ndvgm_image_free_pixels(img);
        ndvgm_object_free(img);
    }
}

BENCHMARK(BM_Measure)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Peer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench_ratio_main(argc, argv, "measure", "BM_Measure", "BM_Peer", 3);
}
