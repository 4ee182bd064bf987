// Replacing an image pair: a new native image and its ".tvi" put in the
// place of an existing image's, as every image operation puts its result
// (io_tvx_replace_pair: the replace that a kill at any point leaves whole,
// with its syncs, its mark, its kept copy of the old header and its
// holds), beside the plain way to do the same work (BM_PlainRename: the
// same two files written under temporary names and renamed over the
// image's two, nothing synced and nothing marked). The difference is what
// the crash safety costs.
//
// The image is 1,024 x 700 16-bit (1.4 MB) with a ".tvi" of its header.
// Each iteration, timed whole in both: a temporary name beside the image
// (io_temp_name_beside, as the callers make it), the two new files written
// plainly, then the replace or the two renames. The old pair is made once,
// untimed, and every iteration replaces the pair the previous one put in
// place (the same bytes), so no set-up runs inside the loop. The files lie
// on a disk (bench_disk.h): the syncs are the disk's. Real time, the
// median of five repetitions; the run ends with the ratio of the medians.

#include "bench/bench_disk.h"
#include "core/io_name.h"
#include "core/io_temp.h"
#include "imagefiles/io_tvxw.h"
#include "platform/toolkit/ndcore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t W = 1024, H = 700;

// PAIR: the bytes of the image and of its ".tvi", and the folder they go to.
struct PAIR {
    BENCH_FOLDER folder{"tarvex_bench_pair_replace"};
    std::string tvx, tvi;
    PAIR() {
        tvx.assign(12 + (size_t)W * H * 2, '\0');
        const uint8_t header[12] = {'I', 'I', 2, 0, W & 0xFF, W >> 8, 0, 0, H & 0xFF, H >> 8, 0, 0};
        std::memcpy(tvx.data(), header, 12);
        for (size_t k = 0; k < (size_t)W * H; k++)
            tvx[12 + 2 * k] = (char)(k * 7), tvx[13 + 2 * k] = (char)(k >> 5);
        // the ".tvi" as the program writes it, read back as bytes
        const std::string made = folder.file("made.tvx");
        bench_write_header(made, (int32_t)W, (int32_t)H, 2, 847, -4, 65535);
        tvi = bench_read_file(folder.file("made.tvi"));
        std::remove(folder.file("made.tvi").c_str());
        // the image to replace
        bench_write_file(image(), tvx);
        bench_write_file(folder.file("gel.tvi"), tvi);
    }
    std::string image() const { return folder.file("gel.tvx"); }
    // new_pair: the new image written under a temporary name beside the
    // image, its ".tvi" beside it; the temporary image's path ("" when it
    // could not be written).
    std::string new_pair() const {
        char tmp[4096], root[4096], tvi_path[4096];
        if (!io_temp_name_beside(tmp, sizeof tmp, image().c_str()) ||
            !io_pathname_root(root, sizeof root, tmp) ||
            !io_info_name(tvi_path, sizeof tvi_path, root) || !bench_write_file(tmp, tvx) ||
            !bench_write_file(tvi_path, tvi))
            return "";
        return tmp;
    }
};

PAIR& pair() {
    static PAIR p;
    return p;
}

void BM_PairReplace(benchmark::State& state) {
    PAIR& p = pair();
    if (p.tvi.empty()) state.SkipWithError("no .tvi made");
    for (auto _ : state) {
        const std::string tmp = p.new_pair();
        if (tmp.empty() || !io_tvx_replace_pair(tmp.c_str(), p.image().c_str())) {
            state.SkipWithError("replace failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)(p.tvx.size() + p.tvi.size()));
}
BENCHMARK(BM_PairReplace)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_PlainRename(benchmark::State& state) {
    PAIR& p = pair();
    if (p.tvi.empty()) state.SkipWithError("no .tvi made");
    const std::string image_tvi = p.folder.file("gel.tvi");
    for (auto _ : state) {
        const std::string tmp = p.new_pair();
        const std::string tmp_tvi = tmp.substr(0, tmp.rfind('.')) + ".tvi";
        if (tmp.empty() || std::rename(tmp_tvi.c_str(), image_tvi.c_str()) != 0 ||
            std::rename(tmp.c_str(), p.image().c_str()) != 0) {
            state.SkipWithError("rename failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)(p.tvx.size() + p.tvi.size()));
}
BENCHMARK(BM_PlainRename)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench_peer_main(argc, argv, "pair replace", "BM_PairReplace", "BM_PlainRename");
}
