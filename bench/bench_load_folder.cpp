// Loading an image that lies among many: io_load_image of a 640 x 480
// 8-bit image in a folder that also holds 10,000 other images (their
// ".tvx" and ".tvi": 20,002 files) beside the load of the same image alone
// in its folder (BM_LoadAlone). What a load does besides reading its image
// (settling an interrupted replace of it, sweeping what cut-off writes
// left beside it) shows as the difference: a batch run over a folder of
// 10,000 images pays it 10,000 times.
//
// Both folders are made once, untimed, on a disk (bench_disk.h); the
// listing is then the file system's work on a folder it caches, as at
// every load of a run. Each iteration loads the image and frees it, as an
// image opened and closed does. Real time, the median of five
// repetitions; the run ends with the ratio of the medians.

#include "bench/bench_disk.h"
#include "display/ih_cmap.h"
#include "display/ih_image.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t W = 640, H = 480;
constexpr int OTHERS = 10000;

// native: the bytes of a w x h 8-bit native image.
std::string native(uint32_t w, uint32_t h) {
    std::string b(12 + (size_t)w * h, '\0');
    const uint8_t header[12] = {'I',
                                'I',
                                1,
                                0,
                                (uint8_t)(w & 0xFF),
                                (uint8_t)(w >> 8),
                                0,
                                0,
                                (uint8_t)(h & 0xFF),
                                (uint8_t)(h >> 8),
                                0,
                                0};
    std::memcpy(b.data(), header, 12);
    for (size_t k = 0; k < (size_t)w * h; k++)
        b[12 + k] = (char)(k % 251);
    return b;
}

// IMAGES: the image alone in its folder, and the same image among OTHERS
// others, each with its ".tvi".
struct IMAGES {
    BENCH_FOLDER alone{"tarvex_bench_load_alone"}, crowd{"tarvex_bench_load_crowd"};
    bool ok = true;
    IMAGES() {
        const std::string gel = native(W, H);
        // the ".tvi" as the program writes it, then copied as bytes
        ok = bench_write_file(alone.file("gel.tvx"), gel) &&
             bench_write_header(alone.file("gel.tvx"), (int32_t)W, (int32_t)H, 1, 85, -3, 250) == 0;
        const std::string tvi = bench_read_file(alone.file("gel.tvi"));
        ok = ok && !tvi.empty() && bench_write_file(crowd.file("gel.tvx"), gel) &&
             bench_write_file(crowd.file("gel.tvi"), tvi);
        const std::string small = native(8, 8);
        char name[32];
        for (int i = 0; i < OTHERS && ok; i++) {
            std::snprintf(name, sizeof name, "plate%05d", i);
            ok = bench_write_file(crowd.file(std::string(name) + ".tvx"), small) &&
                 bench_write_file(crowd.file(std::string(name) + ".tvi"), tvi);
        }
    }
};

IMAGES& images() {
    static IMAGES i;
    return i;
}

void load(benchmark::State& state, const std::string& path) {
    if (!images().ok) state.SkipWithError("the images could not be written");
    ih_cmap_set(nullptr, 0, 50, 100);
    IH_IMAGE rec{};
    ih_image_reset(&rec);
    for (auto _ : state) {
        if (io_load_image(&rec, 0, path.c_str()) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(ndvgm_image_pixels(rec.memory_image));
        ih_image_reset(&rec); // frees the working image
    }
    ndvgm_object_free(rec.zoom_image);
}

void BM_LoadAmong10000(benchmark::State& state) {
    load(state, images().crowd.file("gel.tvx"));
}
BENCHMARK(BM_LoadAmong10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_LoadAlone(benchmark::State& state) {
    load(state, images().alone.file("gel.tvx"));
}
BENCHMARK(BM_LoadAlone)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench_peer_main(argc, argv, "load among 10,000 images", "BM_LoadAmong10000",
                           "BM_LoadAlone");
}
