// Acquiring a large image: a 8,268 x 4,960 16-bit grey frame (a 300 dpi
// scan of a 28 x 42 cm bed) assembled into a bitmap from 32 KB reads, as
// the TWAIN wrapper takes it from a device, then written as a native image
// pair with tik_write_DIB_to_file (inverted, with its range and its
// information file), must cost no more than 1.5 times the floor any
// acquisition pays: copying the frame once into memory of its own and
// writing the raw bytes to a file (BM_CopyAndWrite). Both allocate and free
// their buffers every time and write into the same temporary folder.

#include "acquisition/tik_kit.h"
#include "platform/twain/eztw.h"
#include "platform/twain/eztw_frame.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int32_t WIDTH = 8268, HEIGHT = 4960;
constexpr size_t LINE = (size_t)WIDTH * 2;
constexpr size_t READ = 32 * 1024;

// frame: the device's bytes, a gradient with some texture, made once.
const std::vector<uint8_t>& frame() {
    static std::vector<uint8_t> f;
    if (f.empty()) {
        f.resize(LINE * HEIGHT);
        for (int32_t y = 0; y < HEIGHT; y++)
            for (int32_t x = 0; x < WIDTH; x++) {
                const uint16_t v = (uint16_t)(x * 7 + y * 13 + (x ^ y) % 97);
                std::memcpy(&f[(size_t)y * LINE + 2 * (size_t)x], &v, 2);
            }
    }
    return f;
}

const std::string& folder() {
    static std::string dir;
    if (dir.empty()) {
        auto d = std::filesystem::temp_directory_path() / "tarvex_bench_acquire";
        std::filesystem::create_directories(d);
        dir = d.string();
    }
    return dir;
}

void BM_AssembleAndWrite(benchmark::State& state) {
    const std::vector<uint8_t>& f = frame();
    const std::string root = folder() + "/acquired";
    for (auto _ : state) {
        EZTW_ASSEMBLY a{};
        const EZTW_FRAME_PARAMS p{EZTW_FRAME_GRAY, 1, (int32_t)LINE, WIDTH, HEIGHT, 16};
        bool ok = eztw_asm_frame(&a, &p);
        for (size_t at = 0; ok && at < f.size(); at += READ)
            ok = eztw_asm_data(&a, f.data() + at, std::min(READ, f.size() - at));
        ok = ok && eztw_asm_frame_end(&a, 1);
        WIN_HGLOBAL dib = ok ? eztw_asm_finish(&a, 11811, 11811) : nullptr;
        eztw_asm_free(&a);
        if (!dib || !tik_write_DIB_to_file(root.c_str(), dib, 0, 1, 1, 0))
            state.SkipWithError("acquisition failed");
        eztw_free_native(dib);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)f.size());
}
BENCHMARK(BM_AssembleAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyAndWrite(benchmark::State& state) {
    const std::vector<uint8_t>& f = frame();
    const std::string path = folder() + "/raw.bin";
    for (auto _ : state) {
        WIN_HGLOBAL copy = win_global_alloc(f.size());
        std::memcpy(win_global_lock(copy), f.data(), f.size());
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(win_global_lock(copy), 1, f.size(), out) != f.size())
            state.SkipWithError("write failed");
        if (out) std::fclose(out);
        win_global_free(copy);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)f.size());
}
BENCHMARK(BM_CopyAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
