// Blot quantification on a 16 x 24 grid over a 4000 x 3000 16-bit image
// (written once into the build folder's temporary area at start), measured
// beside its plain peer in the same run:
//
//   quantify   bl_quant_blots of the 384 cells (masks, border lines with
//              their running medians, one lookup per pixel)
//   peer       reading the same 384 cell boxes with io_read_tvximage and
//              one pass of ih_lookup_val over their pixels
//
// After the runs a summary gives the ratio of the medians (aim: at most
// 1.5).

#include "assays/bl_coord.h"
#include "assays/bl_quant.h"
#include "calibration/ih_luval.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_tvx.h"
#include "bench/bench_summary.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int W = 4000, H = 3000, ROWS = 16, COLS = 24;

struct IMAGE {
    std::string path;
    double wedge[2] = {0.0, 3.2767};
    int32_t dig[2] = {0, 65535};
    IMGINTINFO lookup{};
    IMG_INFO head{};
    BLOT_HDR hdr{};
    IMAGE() {
        path = (fs::temp_directory_path() /
                ("bench_blot_" + std::to_string(std::random_device{}()) + ".tvx"))
                   .string();
        std::ofstream f(path, std::ios::binary);
        const uint8_t header[12] = {'I', 'I', 2, 0, W & 0xFF, W >> 8, 0, 0, H & 0xFF, H >> 8, 0, 0};
        f.write((const char*)header, 12);
        std::vector<uint8_t> row(2 * W);
        unsigned seed = 12345;
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                seed = seed * 1103515245u + 12345u;
                // a slope, dots on a 160-pixel pitch, some noise
                const int dx = (x % 160) - 80, dy = (y % 180) - 90;
                int v = 5000 + x * 2 + y + (int)((seed >> 16) & 255);
                if (dx * dx + dy * dy < 900) v += 20000;
                row[2 * x] = (uint8_t)(v & 0xFF);
                row[2 * x + 1] = (uint8_t)(v >> 8);
            }
            f.write((const char*)row.data(), (std::streamsize)row.size());
        }
        lookup.interp_type = 1;
        lookup.wedge_count = 2;
        lookup.wedge_values = wedge;
        lookup.dig_values = dig;
        head.x_resolution = head.y_resolution = 1;
        head.x_scale = head.y_scale = -1;
        hdr.num_rows = ROWS;
        hdr.num_cols = COLS;
        hdr.uleft_x = 80, hdr.uleft_y = 50;
        hdr.uright_x = 80 + 160 * COLS - 1, hdr.uright_y = 60; // slightly turned
        hdr.lleft_x = 70, hdr.lleft_y = 50 + 180 * ROWS - 120;
        hdr.bg_x1 = -1;
    }
    ~IMAGE() { std::remove(path.c_str()); }
};

IMAGE& image() {
    static IMAGE img;
    return img;
}

void BM_Quantify(benchmark::State& state) {
    IMAGE& img = image();
    std::vector<BLOT_CELL> cells(ROWS * COLS);
    for (auto _ : state) {
        BLOT_HDR h = img.hdr;
        std::fill(cells.begin(), cells.end(), BLOT_CELL{});
        if (bl_quant_blots(img.path.c_str(), &h, cells.data(), &img.lookup, &img.head, 0) != 0)
            state.SkipWithError("quantification failed");
        benchmark::DoNotOptimize(cells.data());
    }
}

void BM_Peer(benchmark::State& state) {
    IMAGE& img = image();
    std::vector<BLOT_CELL> cells(ROWS * COLS);
    for (auto _ : state) {
        double total = 0.0;
        for (int i = 0; i < ROWS * COLS; i++) {
            int c[8];
            bl_get_coords(&img.hdr, cells.data(), i, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5],
                          &c[6], &c[7]);
            const int x0 = std::min(c[0], c[6]), y0 = std::min(c[1], c[3]);
            const int x1 = std::max(c[2], c[4]), y1 = std::max(c[5], c[7]);
            const ND_RECT r{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
            ND_IMAGE box = io_create_image(IO_SIZE{r.w, r.h}, 16);
            io_read_tvximage(img.path.c_str(), box, &r, 1.0);
            const auto* p = (const uint8_t*)ndvgm_image_pixels(box);
            for (long k = 0; k < (long)r.w * r.h; k++)
                total +=
                    ih_lookup_val(&img.lookup, (uint32_t)p[2 * k] | ((uint32_t)p[2 * k + 1] << 8));
            ndvgm_image_free_pixels(box);
            ndvgm_object_free(box);
        }
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_Quantify)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Peer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench_ratio_main(argc, argv, "quantify", "BM_Quantify", "BM_Peer", 1.5);
}
