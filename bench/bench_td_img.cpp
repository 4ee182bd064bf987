// The image line cache, as the 2-D finders use it: BM_WindowRows gets and
// gives back the 33 rows of a moving window over an image held in its
// buffers (the per-call cost of counting uses), BM_SweepImage walks every
// row of a 6000 x 8000 one-byte image top to bottom, loading each of its
// twelve buffers from the file and freeing the idle ones behind it.

#include "platform/toolkit/ndcore.h"
#include "spots/td_img.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int WIDTH = 6000, HEIGHT = 8000, WINDOW = 33;

const std::string& image_path() {
    static std::string path;
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / "tarvex_bench_lines.tvx").string();
    std::vector<uint8_t> bytes(12 + (size_t)WIDTH * HEIGHT);
    const uint8_t header[12] = {'I',           'I',         1, 0, WIDTH & 0xFF, WIDTH >> 8, 0, 0,
                                HEIGHT & 0xFF, HEIGHT >> 8, 0, 0};
    std::memcpy(bytes.data(), header, 12);
    for (size_t k = 0; k < (size_t)WIDTH * HEIGHT; k++)
        bytes[12 + k] = (uint8_t)(k * 2654435761u >> 24);
    ND_FILE* f = FILE_New(path.c_str());
    FILE_TryOpen(f, ND_WRITE, ND_BINARY);
    ndcore_file_write(f, bytes.data(), (long)bytes.size());
    ndcore_file_free(f);
    return path;
}

IMG_INFO image_info() {
    IMG_INFO info{};
    info.width = WIDTH;
    info.height = HEIGHT;
    info.bytes = 1;
    return info;
}

void BM_WindowRows(benchmark::State& state) {
    IMG_INFO info = image_info();
    IMG_CACHE* cache = nullptr;
    if (tdi_init(&cache, image_path().c_str(), &info) != TDI_OK) {
        state.SkipWithError("no cache");
        return;
    }
    const int rows = cache->lines_per_buffer - WINDOW; // inside buffer 0
    int top = 0;
    long sum = 0;
    for (auto _ : state) {
        for (int r = 0; r < WINDOW; r++)
            sum += *tdi_get_line(cache, top + r, 100);
        for (int r = 0; r < WINDOW; r++)
            tdi_release_line(cache, top + r);
        top = (top + 1) % rows;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * WINDOW);
    tdi_destroy(&cache);
}
BENCHMARK(BM_WindowRows);

void BM_SweepImage(benchmark::State& state) {
    IMG_INFO info = image_info();
    const std::string& path = image_path();
    long sum = 0;
    for (auto _ : state) {
        IMG_CACHE* cache = nullptr;
        if (tdi_init(&cache, path.c_str(), &info) != TDI_OK) {
            state.SkipWithError("no cache");
            return;
        }
        for (int y = 0; y < HEIGHT; y++) {
            const unsigned char* p = tdi_get_line(cache, y, 0);
            sum += p[WIDTH - 1];
            tdi_release_line(cache, y);
        }
        tdi_destroy(&cache);
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * (int64_t)WIDTH * HEIGHT);
}
BENCHMARK(BM_SweepImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
