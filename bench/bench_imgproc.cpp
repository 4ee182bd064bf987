// Image processing in place on a 4000 x 5000 16-bit image, each operation
// beside the plain peer that does the same work with the whole image in
// memory:
//   - the 3 x 3 median filter (BM_MedianFilter) must cost no more than 1.2
//     times reading the file, taking each pixel's median of nine with
//     std::nth_element and writing the result (BM_MedianPeer);
//   - the quarter turn (BM_Rotate), which holds one band of 256 output
//     rows and so reads the whole image once per band, must cost no more
//     than 3 times one read, an in-memory transpose and one write
//     (BM_RotatePeer).
// Every iteration starts from a fresh copy of the image and its ".tvi"
// (not timed); the files are in the page cache. The run ends with both
// ratios (CPU time) and exits 1 when either is above its limit.

#include "bench/bench_disk.h"
#include "bench/bench_gradient.h"
#include "core/kx_mem.h"
#include "imagefiles/io_ip.h"
#include "platform/toolkit/ndcore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const uint32_t W = BENCH_GRADIENT_WIDTH, H = BENCH_GRADIENT_HEIGHT;
const size_t PIXEL_BYTES = (size_t)W * H * 2;

const std::string& source() {
    return bench_gradient_image("tarvex_bench_imgproc.tvx");
}

std::string work_path(const char* name) {
    return (fs::temp_directory_path() / name).string();
}

// fresh_copy: the gradient image at path with a ".tvi" of its own.
void fresh_copy(const std::string& path) {
    fs::copy_file(source(), path, fs::copy_options::overwrite_existing);
    bench_write_header(path, (int32_t)W, (int32_t)H, 2, 847, -4, 65535);
}

// read_whole, write_whole: the peers' plain file transfers.
bool read_whole(const std::string& path, uint8_t* bytes, long n) {
    ND_FILE* f = FILE_New(path.c_str());
    bool ok = f && FILE_TryOpen(f, ND_READ, ND_BINARY) && ndcore_file_read(f, bytes, n) == n;
    ndcore_file_free(f);
    return ok;
}

bool write_whole(const std::string& path, const uint8_t* bytes, long n) {
    ND_FILE* f = FILE_New(path.c_str());
    bool ok = f && FILE_TryOpen(f, ND_WRITE, ND_BINARY) && ndcore_file_write(f, bytes, n) == n;
    ok = ndcore_file_close(f) == 0 && ok;
    ndcore_file_free(f);
    return ok;
}

template <class OP> void run_in_place(benchmark::State& state, const char* name, OP op) {
    const std::string path = work_path(name);
    for (auto _ : state) {
        state.PauseTiming();
        fresh_copy(path);
        state.ResumeTiming();
        if (op(path.c_str()) != 0) state.SkipWithError("operation failed");
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)PIXEL_BYTES);
}

void BM_MedianFilter(benchmark::State& state) {
    run_in_place(state, "tarvex_bench_median.tvx", io_imgproc_filter);
}
BENCHMARK(BM_MedianFilter)->Unit(benchmark::kMillisecond);

void BM_MedianPeer(benchmark::State& state) {
    const std::string out = work_path("tarvex_bench_median_peer.tvx");
    const long size = 12 + (long)PIXEL_BYTES;
    for (auto _ : state) {
        auto* in = (uint8_t*)kx_huge_alloc_msg(size);
        auto* res = (uint8_t*)kx_huge_alloc_msg(size);
        if (!read_whole(source(), in, size)) state.SkipWithError("read failed");
        std::memcpy(res, in, (size_t)size);
        const uint16_t* p = (const uint16_t*)(in + 12);
        uint16_t* q = (uint16_t*)(res + 12);
        uint16_t nine[9];
        for (size_t y = 1; y + 1 < H; y++)
            for (size_t x = 1; x + 1 < W; x++) {
                for (size_t i = 0; i < 3; i++)
                    for (size_t j = 0; j < 3; j++)
                        nine[i * 3 + j] = p[(y + i - 1) * W + x + j - 1];
                std::nth_element(nine, nine + 4, nine + 9);
                q[y * W + x] = nine[4];
            }
        if (!write_whole(out, res, size)) state.SkipWithError("write failed");
        kx_huge_free_msg(res);
        kx_huge_free_msg(in);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)PIXEL_BYTES);
}
BENCHMARK(BM_MedianPeer)->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& state) {
    run_in_place(state, "tarvex_bench_rotate.tvx", io_imgproc_rotate_right);
}
BENCHMARK(BM_Rotate)->Unit(benchmark::kMillisecond);

void BM_RotatePeer(benchmark::State& state) {
    const std::string out = work_path("tarvex_bench_rotate_peer.tvx");
    const long size = 12 + (long)PIXEL_BYTES;
    for (auto _ : state) {
        auto* in = (uint8_t*)kx_huge_alloc_msg(size);
        auto* res = (uint8_t*)kx_huge_alloc_msg(size);
        if (!read_whole(source(), in, size)) state.SkipWithError("read failed");
        std::memcpy(res, in, 12);
        const uint16_t* p = (const uint16_t*)(in + 12);
        uint16_t* q = (uint16_t*)(res + 12);
        // output row x, column H - 1 - y is input (x, y)
        for (size_t y = 0; y < H; y++)
            for (size_t x = 0; x < W; x++)
                q[x * H + (H - 1 - y)] = p[y * W + x];
        if (!write_whole(out, res, size)) state.SkipWithError("write failed");
        kx_huge_free_msg(res);
        kx_huge_free_msg(in);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)PIXEL_BYTES);
}
BENCHMARK(BM_RotatePeer)->Unit(benchmark::kMillisecond);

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

// ratio_ok: prints the ratio of a run to its peer; false when it is above
// limit or either run is missing.
bool ratio_ok(const Times& t, const char* what, const char* run, const char* peer, double limit) {
    auto a = t.ms.find(run), b = t.ms.find(peer);
    if (a == t.ms.end() || b == t.ms.end() || b->second <= 0) {
        std::printf("%s: not measured\n", what);
        return false;
    }
    double ratio = a->second / b->second;
    std::printf("%s %.1f ms, peer %.1f ms: ratio %.2f (limit %.1f)%s\n", what, a->second, b->second,
                ratio, limit, ratio > limit ? "  ABOVE THE LIMIT" : "");
    return ratio <= limit;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Times times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    std::printf("\n");
    bool ok = ratio_ok(times, "median filter", "BM_MedianFilter", "BM_MedianPeer", 1.2);
    ok = ratio_ok(times, "rotation", "BM_Rotate", "BM_RotatePeer", 3.0) && ok;
    for (const char* n : {"tarvex_bench_median", "tarvex_bench_rotate", "tarvex_bench_median_peer",
                          "tarvex_bench_rotate_peer"}) {
        std::error_code ec;
        fs::remove(work_path(n) + ".tvx", ec);
        fs::remove(work_path(n) + ".tvi", ec);
    }
    return ok ? 0 : 1;
}
