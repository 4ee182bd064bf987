// The Mikrogen band finding and the IMMCO steps on a 2400 x 150 strip
// (with the import's pads, drawn here into a temporary native image),
// each measured beside its plain peer in the same run:
//
//   mikrogen       the dark runs of the top and bottom lines, the density
//                  and peak profiles of the strip's lines, the bands
//   mikrogen_peer  the same lines read with tdi_das_horizontal and added
//                  up once
//   immco          the horizontal profile, a fresh bin, the 15 spacers and
//                  the 14 sections with their edge columns (the grid's own
//                  cost is the grid creation's quantification, measured
//                  with the blot benchmarks)
//   immco_peer     the lines those steps read (the three profile lines and
//                  the edge columns' lines), read once and added up
//
// After the runs a summary gives both ratios of the medians (aim: at most
// 2 each).

#include "assays/info/zo_elisa_immco.h"
#include "assays/info/zo_elisa_mkg.h"
#include "assays/zo_immco.h"
#include "bench/bench_summary.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 2400, STRIP = 150, PAD = 25, ROWS = PAD + STRIP + 40;

// IMAGE: a drawn strip written as a native image, with its record and
// line cache.
struct IMAGE {
    std::string path;
    IMG_INFO head{};
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    bool ok = false;
    IMAGE(const char* name, bool bars) {
        path = (std::filesystem::temp_directory_path() / name).string();
        std::vector<uint8_t> px((size_t)WIDTH * ROWS, 0);
        for (int y = PAD; y < PAD + STRIP; y++)
            for (int x = 0; x < WIDTH; x++) {
                uint8_t v = 20;
                if (bars) { // IMMCO: a 30-column bar every 160 columns from 150
                    if (x >= 150 && x < 150 + 14 * 160 && (x - 150) % 160 < 30) v = 240;
                } else { // Mikrogen: an 11-column band every 110 columns from 160
                    if (x >= 155 && x < 2300 && (x - 155) % 110 < 11) v = 180;
                }
                px[(size_t)y * WIDTH + x] = v;
            }
        std::ofstream f(path, std::ios::binary);
        const uint8_t h[12] = {'I', 'I', 1, 0, WIDTH & 255, WIDTH >> 8, 0, 0, ROWS & 255, 0, 0, 0};
        f.write((const char*)h, 12);
        f.write((const char*)px.data(), (std::streamsize)px.size());
        f.close();
        head.width = head.original_width = WIDTH;
        head.height = ROWS;
        head.original_height = STRIP;
        head.bytes = 1;
        head.x_resolution = head.y_resolution = 1;
        head.x_scale = head.y_scale = -1;
        head.max_value = 255;
        info->img_info = &head;
        info->spot_region_hdr = sp_make_region();
        ok = tdi_init(&info->img_cache, path.c_str(), &head) == TDI_OK;
    }
    ~IMAGE() {
        spb_bin_destroy(&info->spot_bin);
        tdi_destroy(&info->img_cache);
        kx_free(info->spot_region_hdr);
        std::filesystem::remove(path);
    }
};

// peer: the lines first..last read once and added up.
int64_t peer(IMAGE& im, const std::vector<int>& lines) {
    std::vector<int32_t> v((size_t)WIDTH);
    int64_t total = 0;
    for (int line : lines) {
        tdi_das_horizontal(&im.head, im.info->img_cache, line, 0, 0, v.data());
        for (int32_t x : v)
            total += x;
    }
    return total;
}

std::vector<int> span(int first, int last) {
    std::vector<int> out;
    for (int y = first; y <= last; y++)
        out.push_back(y);
    return out;
}

void BM_Mikrogen(benchmark::State& state) {
    static IMAGE im("bench_mikrogen.tvx", false);
    if (!im.ok) return state.SkipWithError("no image");
    const int x0 = 100, x1 = WIDTH - 1, y0 = PAD, y1 = PAD + STRIP;
    for (auto _ : state) {
        int l = 0, r = 0;
        zo_elisa_MKGdark(im.info.get(), x0, x1, y0 + 2, &l, &r);
        zo_elisa_MKGdark(im.info.get(), x0, x1, y1 - 2, &l, &r);
        zo_elisa_Densitometry(im.info.get(), x0, x1, y0, y1);
        benchmark::DoNotOptimize(zo_elisa_MKGbands(x0, x1, y0, y1 - y0));
    }
}

void BM_MikrogenPeer(benchmark::State& state) {
    static IMAGE im("bench_mikrogen_peer.tvx", false);
    if (!im.ok) return state.SkipWithError("no image");
    std::vector<int> lines = span(PAD, PAD + STRIP);
    lines.push_back(PAD + 2);
    lines.push_back(PAD + STRIP - 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(peer(im, lines));
}

void BM_Immco(benchmark::State& state) {
    static IMAGE im("bench_immco.tvx", true);
    if (!im.ok) return state.SkipWithError("no image");
    ZO_INFO* info = im.info.get();
    const int middle = PAD + STRIP / 2;
    for (auto _ : state) {
        int d90 = 0;
        zo_elisa_HorizontalSlice(info, 100, WIDTH - 1, middle, 1, &d90);
        zo_elisa_IMMCOinit(info);
        zo_elisa_IMMCOspacers(info, 100, WIDTH - 1, PAD, PAD + STRIP, d90);
        benchmark::DoNotOptimize(zo_elisa_IMMCOsections(info));
    }
    if (zo_elisa_immco_num_sections() != IMMCO_SECTIONS) state.SkipWithError("no 14 sections");
}

void BM_ImmcoPeer(benchmark::State& state) {
    static IMAGE im("bench_immco_peer.tvx", true);
    if (!im.ok) return state.SkipWithError("no image");
    const int middle = PAD + STRIP / 2;
    std::vector<int> lines = {middle - 5, middle, middle + 5};
    for (int y : span(PAD + 2, PAD + 2 + IMMCO_COLUMN - 1))
        lines.push_back(y);
    for (auto _ : state)
        benchmark::DoNotOptimize(peer(im, lines));
}

BENCHMARK(BM_Mikrogen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_MikrogenPeer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Immco)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ImmcoPeer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianSummary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& m = reporter.median;
    if (m["BM_MikrogenPeer"] > 0)
        std::printf("mikrogen / peer: %.2f (aim at most 2)\n",
                    m["BM_Mikrogen"] / m["BM_MikrogenPeer"]);
    if (m["BM_ImmcoPeer"] > 0)
        std::printf("immco / peer: %.2f (aim at most 2)\n", m["BM_Immco"] / m["BM_ImmcoPeer"]);
    benchmark::Shutdown();
    return 0;
}
