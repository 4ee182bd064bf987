// Loading a native image as the working image: reading a 4000 x 5000
// 16-bit file, reducing it to 8 bits and giving it its palette must cost
// no more than twice reading the same file into memory and copying it once
// (BM_ReadAndCopy, the floor any load pays). Both run on a file the page
// cache holds, and both allocate and free their buffers every time.

#include "bench/bench_gradient.h"
#include "core/kx_mem.h"
#include "display/ih_cmap.h"
#include "display/ih_image.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const uint32_t WIDTH = BENCH_GRADIENT_WIDTH, HEIGHT = BENCH_GRADIENT_HEIGHT;

const std::string& image_path() {
    return bench_gradient_image("tarvex_bench_load.tvx");
}

void BM_LoadImage(benchmark::State& state) {
    const std::string& path = image_path();
    ih_cmap_set(nullptr, 0, 50, 100);
    IH_IMAGE rec{};
    ih_image_reset(&rec);
    for (auto _ : state) {
        if (io_load_image(&rec, 0, path.c_str()) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(ndvgm_image_pixels(rec.memory_image));
        ih_image_reset(&rec); // frees the working image
    }
    ndvgm_object_free(rec.zoom_image);
    state.SetBytesProcessed(state.iterations() * (int64_t)WIDTH * HEIGHT * 2);
}
BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAndCopy(benchmark::State& state) {
    const std::string& path = image_path();
    const long size = 12 + (long)WIDTH * HEIGHT * 2;
    for (auto _ : state) {
        auto* in = (uint8_t*)kx_huge_alloc_msg(size);
        ND_FILE* f = FILE_New(path.c_str());
        FILE_TryOpen(f, ND_READ, ND_BINARY);
        if (ndcore_file_read(f, in, size) != size) state.SkipWithError("read failed");
        ndcore_file_free(f);
        auto* copy = (uint8_t*)kx_huge_alloc_msg(size);
        std::memcpy(copy, in, (size_t)size);
        benchmark::DoNotOptimize(copy);
        kx_huge_free_msg(copy);
        kx_huge_free_msg(in);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ReadAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
