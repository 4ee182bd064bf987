// One AlphaDia strip gridded automatically, on the base strip of
// tests/assays/data/make_strips.py (written once into the build folder),
// measured beside its plain peer in the same run:
//
//   strip      the driver's preparation (line cache made anew, right edge,
//              spot region), the detector over the strip, every dot
//              outlined and measured, the dot test set up, the candidates
//              gathered, merged and tested, the positive, the grid made
//              and anchored, then the cells quantified as a strip's
//   find       the preparation, the detector and the outlines alone
//   grid       the filter and the grid alone, on a fresh find
//   peer       one pass of the width-12 filter (2P - max of the four
//              direction sums) over the strip's region, in memory
//
// After the runs a summary gives the ratio of the medians strip / peer
// (aim: at most 4) and the shares of find and grid.
//
// Where the time goes: about two fifths in the Gaussian volumes of the
// finder's measurements, one exponential per point of a 0.25-pixel grid
// for each spot whose extents were not among the two used last (the
// volumes are kept to the bit, so the exponentials stay); then the 36 rays
// of each outline, the cells' quantification (twice: the grid's own and
// the strip's), the detector's filter, the dot test, and the file read
// again when the line cache is made anew.

#include "assays/bl_coord.h"
#include "assays/bl_quant.h"
#include "assays/info/zo_blot.h"
#include "assays/info/zo_elisa_grid.h"
#include "assays/ui/zo_elisa_spots.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_cand.h"
#include "assays/zo_elisa_ref.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_razerir.h"
#include "bench/bench_summary.h"
#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_find.h"
#include "spots/td_img.h"
#include "spots/tq_quant.h"
#include "spots/tq_result.h"
#include "spots/tq_win.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string DATA = TARVEX_BENCH_DATA;

// STRIP: the base strip, its record and its layout.
struct STRIP {
    std::string path;
    double wedge[2] = {0.0, 2.55};
    int32_t dig[2] = {0, 255};
    IMGINTINFO lookup{};
    IMG_INFO head{};
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    bool ok = false;
    STRIP() {
        path = DATA + "/base.tvx";
        if (!fs::exists(path)) {
            fs::create_directories(DATA);
            const std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR
                                    "/tests/assays/data/make_strips.py '" +
                                    DATA + "' --native > /dev/null";
            if (std::system(cmd.c_str()) != 0) return;
        }
        std::ifstream f(path, std::ios::binary);
        uint8_t h12[12];
        f.read((char*)h12, 12);
        width = h12[4] | h12[5] << 8 | h12[6] << 16;
        height = h12[8] | h12[9] << 8 | h12[10] << 16;
        pixels.resize((size_t)width * height);
        f.read((char*)pixels.data(), (std::streamsize)pixels.size());
        lookup.interp_type = 1;
        lookup.wedge_count = 2;
        lookup.wedge_values = wedge;
        lookup.dig_values = dig;
        head.width = head.original_width = width;
        head.height = height;
        head.original_height = height - 65;
        head.bytes = 1;
        head.x_resolution = head.y_resolution = 16933;
        head.x_scale = head.y_scale = -5;
        head.max_value = 255;
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        info->img_info = &head;
        info->img_int_info = &lookup;
        info->blot_hdr = (BLOT_HDR*)kx_alloc_msg(sizeof(BLOT_HDR));
        info->spot_region_hdr = sp_make_region();
        info->spot_hdr = (SPOT_HDR*)kx_alloc_msg(sizeof(SPOT_HDR));
        ok = zo_ElisaDB_init((DATA + "/layoutDB.bdb").c_str()) > 0 &&
             zo_elisa_matchlayout("ANA-12", 1) >= 0;
        if (ok) s_iElisaDots = zo_elisa_current_layout()->iNumBlots;
    }
    ~STRIP() {
        zo_elisa_reset();
        zo_blot_destroy(info.get());
        tq_release_windows(info->img_cache);
        spb_bin_destroy(&info->spot_bin);
        tdi_destroy(&info->img_cache);
        kx_free(info->blot_hdr);
        kx_free(info->spot_region_hdr);
        kx_free(info->spot_hdr);
        zo_ElisaDB_reset();
    }
};

STRIP& strip() {
    static STRIP s;
    return s;
}

// find: the driver's preparation and the finder's work on the strip.
bool find(STRIP& s) {
    ZO_INFO* info = s.info.get();
    SPOT_FIND_SETTINGS settings{};
    int search = 0;
    if (zo_elisa_spots_prepare("bench", info, &settings, &search) < 0) return false;
    spb_bin_destroy(&info->spot_bin);
    if (spb_bin_create(&info->spot_bin, s.width, s.height) != SPB_DONE) return false;
    double mx, my;
    tq_mm_per_pixel(info->img_info, &mx, &my);
    const SPOT_REGION* r = info->spot_region_hdr;
    const TDF_BOX box{r->x_loc, r->y_loc, r->x_loc + r->width, r->y_loc + r->height};
    int right = 0;
    info->spot_region_hdr->num_spots =
        tdf_find_spots(info->img_info, info->img_cache, info->spot_bin, mx, my, &box,
                       settings.min_size, settings.min_intensity, settings.filter_width,
                       settings.min_width, 1, settings.rack_type, &right);
    s_iImgWid = right;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->spot_bin, &head, &cursor) == SPB_DONE)
        for (SPOT* sp = head; sp; sp = sp->next) {
            if (tq_quantify_spot(sp, info->img_info, info->img_cache, info->img_int_info, 0)) {
                const TQ_RESULT* q = (const TQ_RESULT*)sp->result;
                std::memcpy(sp->bnd_x, q->img_bnd_x, sizeof sp->bnd_x);
                std::memcpy(sp->bnd_y, q->img_bnd_y, sizeof sp->bnd_y);
            }
            tq_free_result(&sp->result, info->img_info, info->img_cache);
        }
    return zo_elisa_spots_finish(info, 0) > 0;
}

// grid: the filter, the positive and the grid.
bool grid(STRIP& s) {
    ZO_INFO* info = s.info.get();
    zo_elisa_filter(info);
    if (!zo_elisa_positive(1, info)) return false;
    zo_elisa_delete_left();
    return zo_elisa_create(info) == 1;
}

bool quantify(STRIP& s) {
    ZO_INFO* info = s.info.get();
    return bl_quant_blots(info->img_path, info->blot_hdr, info->blot_grid, info->img_int_info,
                          info->img_info, 1) == 0;
}

void BM_Strip(benchmark::State& state) {
    STRIP& s = strip();
    if (!s.ok) return state.SkipWithError("no strip");
    for (auto _ : state)
        if (!find(s) || !grid(s) || !quantify(s)) state.SkipWithError("strip failed");
}

void BM_Find(benchmark::State& state) {
    STRIP& s = strip();
    if (!s.ok) return state.SkipWithError("no strip");
    for (auto _ : state)
        if (!find(s)) state.SkipWithError("find failed");
}

void BM_Grid(benchmark::State& state) {
    STRIP& s = strip();
    if (!s.ok) return state.SkipWithError("no strip");
    for (auto _ : state) {
        state.PauseTiming();
        const bool found = find(s);
        state.ResumeTiming();
        if (!found || !grid(s)) state.SkipWithError("grid failed");
    }
}

void BM_Peer(benchmark::State& state) {
    STRIP& s = strip();
    if (!s.ok) return state.SkipWithError("no strip");
    const int w = 12, d = (int)std::lround(0.7071 * w);
    const int x0 = 100 + w, x1 = s.width - 1 - w, y0 = 25, y1 = s.height - 40;
    std::vector<int32_t> out((size_t)s.width * s.height);
    const uint8_t* p = s.pixels.data();
    const int W = s.width;
    for (auto _ : state) {
        for (int y = y0; y < y1; y++) {
            const int ya = std::max(y - w, 0), yb = std::min(y + w, s.height - 1);
            const int da = std::max(y - d, 0), db = std::min(y + d, s.height - 1);
            for (int x = x0; x < x1; x++) {
                const int h = p[y * W + x - w] + p[y * W + x + w];
                const int v = p[ya * W + x] + p[yb * W + x];
                const int d1 = p[da * W + x - d] + p[db * W + x + d];
                const int d2 = p[da * W + x + d] + p[db * W + x - d];
                out[(size_t)y * W + x] = 2 * p[y * W + x] - std::max({h, v, d1, d2});
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_Strip)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Grid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Peer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianSummary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double>& s_median = reporter.median;
    const double strip_ms = s_median["BM_Strip"], peer = s_median["BM_Peer"];
    if (strip_ms > 0 && peer > 0)
        std::printf("strip / peer: %.2f (aim at most 4); find %.0f %%, grid %.0f %%, the rest "
                    "(quantification) %.0f %% of the strip\n",
                    strip_ms / peer, 100 * s_median["BM_Find"] / strip_ms,
                    100 * s_median["BM_Grid"] / strip_ms,
                    100 * (strip_ms - s_median["BM_Find"] - s_median["BM_Grid"]) / strip_ms);
    benchmark::Shutdown();
    return 0;
}
