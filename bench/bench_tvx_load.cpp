// Loading a native image as the working image: reading a 4000 x 5000
// 16-bit file, reducing it to 8 bits and giving it its palette must cost
// no more than twice reading the same file into memory and copying it once
// (BM_ReadAndCopy, the floor any load pays). Both run on a file the page
// cache holds, and both allocate and free their buffers every time.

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

const uint32_t WIDTH = 4000, HEIGHT = 5000;

// the benchmark's image: a gradient with some noise, 1000..60000
const std::string& image_path() {
    static std::string path;
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / "tarvex_bench_load.tvx").string();
    std::vector<uint8_t> bytes(12 + (size_t)WIDTH * HEIGHT * 2);
    const uint8_t header[12] = {'I',           'I',         2, 0, WIDTH & 0xFF, WIDTH >> 8, 0, 0,
                                HEIGHT & 0xFF, HEIGHT >> 8, 0, 0};
    std::memcpy(bytes.data(), header, 12);
    uint32_t noise = 1;
    for (size_t k = 0; k < (size_t)WIDTH * HEIGHT; k++) {
        noise = noise * 1664525u + 1013904223u;
        uint32_t v = 1000 + (uint32_t)(k % WIDTH) * 12 + (noise >> 28);
        bytes[12 + 2 * k] = (uint8_t)(v & 0xFF);
        bytes[12 + 2 * k + 1] = (uint8_t)(v >> 8);
    }
    ND_FILE* f = FILE_New(path.c_str());
    FILE_TryOpen(f, ND_WRITE, ND_BINARY);
    ndcore_file_write(f, bytes.data(), (long)bytes.size());
    ndcore_file_free(f);
    return path;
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
