// The histogram window's binning: the box histogram of a whole 4000 x 5000
// 16-bit file (BM_BoxHistogram) must cost no more than 1.5 times reading
// the same box with io_read_tvximage and passing over its pixels once for
// their minimum and maximum (BM_ReadAndRange, the floor any histogram
// pays). Both run on a file the page cache holds and make and free their
// image every time.
//
// The surface plot's paint of a 512 x 512 box of the same file
// (BM_SurfacePlot: the canvas's paint message, which reads the box, turns
// nothing, ranges it and draws its 510 rows) must cost no more than 1.5
// times reading the box and drawing 510 polygons of the same points with
// ndvgm_draw_polygon directly (BM_ReadAndPolygons), on the same canvas.
//
// The run ends with both ratios (CPU time) and exits 1 when either is
// above its limit.

#include "bench/bench_gradient.h"
#include "display/hist_bins.h"
#include "display/plot_calc.h"
#include "display/ui/ui_plot.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const uint32_t WIDTH = BENCH_GRADIENT_WIDTH, HEIGHT = BENCH_GRADIENT_HEIGHT;

const std::string& image_path() {
    return bench_gradient_image("tarvex_bench_plots.tvx");
}

// The box the window bins: the corners of the whole image, as clamped.
const ND_RECT kBox{0, 0, (int32_t)WIDTH - 1, (int32_t)HEIGHT - 1};

void BM_BoxHistogram(benchmark::State& state) {
    const std::string& path = image_path();
    for (auto _ : state) {
        ND_POINT p1{0, 0}, p2{(int32_t)WIDTH, (int32_t)HEIGHT};
        UI_HIST_BOX h;
        if (ui_hist_of_box_bins(path.c_str(), &p1, &p2, &h) != 0) state.SkipWithError("failed");
        benchmark::DoNotOptimize(h.bins);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kBox.w * kBox.h * 2);
}
BENCHMARK(BM_BoxHistogram)->Unit(benchmark::kMillisecond);

void BM_ReadAndRange(benchmark::State& state) {
    const std::string& path = image_path();
    for (auto _ : state) {
        ND_IMAGE image = io_create_image(IO_SIZE{kBox.w, kBox.h}, 16);
        if (!io_read_tvximage(path.c_str(), image, &kBox, 1.0)) state.SkipWithError("failed");
        const auto* p = (const uint8_t*)ndvgm_image_pixels(image);
        unsigned lo = 65535, hi = 0;
        for (size_t k = 0; k < (size_t)kBox.w * kBox.h; k++) {
            unsigned v = p[2 * k] | (unsigned)p[2 * k + 1] << 8;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        ndvgm_image_free_pixels(image);
        ndvgm_object_free(image);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kBox.w * kBox.h * 2);
}
BENCHMARK(BM_ReadAndRange)->Unit(benchmark::kMillisecond);

// The surface plot's box: 512 x 512 pixels from (1000, 2000).
const ND_POINT kPlotA{1000, 2000}, kPlotB{1511, 2511};

// plot_canvas: the canvas of a surface-plot window of the box, 800 x 600,
// shown offscreen (made on the first call, from a resource file of its own).
ND_WIDGET plot_canvas() {
    static ND_WIDGET canvas = nullptr;
    if (canvas) return canvas;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ndcore_init();
    const std::string res = (std::filesystem::temp_directory_path() / "tarvex_bench_plots.dat");
    if (FILE* f = std::fopen(res.c_str(), "w")) {
        std::fputs("<resources><module name='ui_plot'>"
                   "<window name='ui_plot_win' title='Surface Plot' w='800' h='600' layout='grid'>"
                   "<push text='Print' row='1' col='0'/><option row='1' col='1'>"
                   "<item>0</item><item>1</item><item>2</item><item>3</item></option>"
                   "<canvas row='0' col='0' colspan='4'/><push text='Close' row='1' col='3'/>"
                   "</window></module>"
                   "<module name='ui_msg'><strings name='StrL1'><s n='251'>Front view</s>"
                   "<s n='255'>%ld rows, %ld columns, highest value %ld (%s)</s></strings></module>"
                   "<module name='ui_font'><font name='ui_font_helv_12' face='DejaVu Sans' "
                   "size='12'/></module></resources>",
                   f);
        std::fclose(f);
    }
    ndres_open("zo", res.c_str());
    ui_plot_activate(nullptr, image_path().c_str(), kPlotA, kPlotB, nullptr);
    ND_WIDGET window = ndtest_find_window("ui_plot", "ui_plot_win");
    ND_POINT pos{0, 0}, size{800, 600};
    ndvgm_window_set_geometry(window, &pos, &size);
    canvas = ndres_child(window, 2);
    return canvas;
}

void BM_SurfacePlot(benchmark::State& state) {
    ND_WIDGET canvas = plot_canvas();
    if (!canvas) state.SkipWithError("no window");
    for (auto _ : state)
        ndvgm_send_message(canvas, NDMSG_PAINT, 0);
}
BENCHMARK(BM_SurfacePlot)->Unit(benchmark::kMillisecond);

// The peer: the box read and its rows drawn as the plot draws them, with
// the placement written out plainly.
void BM_ReadAndPolygons(benchmark::State& state) {
    ND_WIDGET canvas = plot_canvas();
    if (!canvas) state.SkipWithError("no window");
    const int32_t nx = kPlotB.x - kPlotA.x + 1, ny = kPlotB.y - kPlotA.y + 1;
    const ND_RECT box{kPlotA.x, kPlotA.y, nx, ny};
    ND_RECT g{};
    ndvgm_window_get_geometry(ndvgm_window_of(canvas), &g);
    const int32_t B = g.h - 32;
    std::vector<ND_POINT> pts((size_t)nx + 2);
    for (auto _ : state) {
        ND_IMAGE image = io_create_image(IO_SIZE{nx, ny}, 16);
        if (!io_read_tvximage(image_path().c_str(), image, &box, 1.0))
            state.SkipWithError("failed");
        const auto* p = (const uint16_t*)ndvgm_image_pixels(image);
        long vmin = 65535, vmax = 0;
        for (int32_t r = 0; r < ny - 1; r++)
            for (int32_t c = 0; c < nx - 1; c++) {
                vmin = std::min(vmin, (long)p[(size_t)r * nx + c]);
                vmax = std::max(vmax, (long)p[(size_t)r * nx + c]);
            }
        const double sx = (double)(nx + ny - 2) / (g.w - 80);
        const double sy = (double)(vmax - vmin + ny) / (B - 80);
        ndvgm_draw_begin(canvas, nullptr);
        for (int32_t r = 0; r <= ny - 3; r++) {
            for (int32_t c = 0; c < nx; c++) {
                const long h = p[(size_t)(r + 1) * nx + c] - vmin;
                pts[c] = {40 + (int32_t)((c + r + 1) / sx),
                          B - 60 - (int32_t)((h - (r + 1) + ny) / sy)};
            }
            pts[nx] = {pts[nx - 1].x, B - 60};
            pts[nx + 1] = {pts[0].x, B - 60};
            ndvgm_draw_polygon(canvas, nx + 2, pts.data(), 5);
        }
        ndvgm_draw_end(canvas);
        ndvgm_image_free_pixels(image);
        ndvgm_object_free(image);
    }
}
BENCHMARK(BM_ReadAndPolygons)->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Times times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    // each measured path beside its peer of the same run
    const struct {
        const char *path, *peer, *what, *peer_what;
    } pairs[] = {{"BM_BoxHistogram", "BM_ReadAndRange", "box histogram", "read and range"},
                 {"BM_SurfacePlot", "BM_ReadAndPolygons", "surface plot", "read and polygons"}};
    bool bad = false;
    for (const auto& pr : pairs) {
        auto a = times.ms.find(pr.path);
        auto b = times.ms.find(pr.peer);
        if (a == times.ms.end() || b == times.ms.end()) continue;
        const double ratio = a->second / b->second;
        const bool over = ratio > 1.5;
        bad = bad || over;
        std::printf("\n%s %.3f ms, %s %.3f ms: ratio %.2f%s", pr.what, a->second, pr.peer_what,
                    b->second, ratio, over ? "  more than 1.5 times its peer" : "");
    }
    std::printf("\n");
    return bad ? 1 : 0;
}
