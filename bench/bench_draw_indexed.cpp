// Painting the image view: the cost must follow the visible part of the
// view, not the size of the image or the zoom.

#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

static ND_WIDGET s_view = nullptr;

static void make_view() {
    if (s_view) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ndcore_init();
    const char* path = "/tmp/tarvex_bench_draw.dat";
    if (FILE* f = std::fopen(path, "w")) {
        std::fputs("<resources><module name='b'><window name='b_win' w='1000' h='1250'>"
                   "<canvas x='0' y='0' w='1000' h='1250'/></window></module></resources>",
                   f);
        std::fclose(f);
    }
    ndres_open("zo", path);
    ND_WIDGET w = ndvgm_load_window("b", "b_win");
    ndvgm_window_show(w);
    s_view = ndres_child(w, 0);
}

// Args: image width, height, zoom.
static void BM_DrawIndexed(benchmark::State& state) {
    make_view();
    int w = (int)state.range(0), h = (int)state.range(1), zoom = (int)state.range(2);
    std::vector<uint8_t> px((size_t)w * h);
    for (size_t i = 0; i < px.size(); i++)
        px[i] = (uint8_t)(i * 7);
    ND_COLOR pal[256];
    for (int i = 0; i < 256; i++)
        pal[i] = ndvgm_color_rgb(i, i, i);
    // the view (1000 x 1250) shows the middle of the zoomed image, filled
    ND_RECT dest{-(w * zoom - 1000) / 2, -(h * zoom - 1250) / 2, w * zoom, h * zoom};
    for (auto _ : state) {
        ndvgm_draw_begin(s_view, nullptr);
        ndvgm_draw_indexed(s_view, &dest, px.data(), w, h, w, 1, pal);
        ndvgm_draw_end(s_view);
    }
}
BENCHMARK(BM_DrawIndexed)
    ->Args({1000, 1250, 1})
    ->Args({4000, 5000, 4})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
