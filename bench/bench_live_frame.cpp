// One live-view frame on the GUI thread: a 2048 x 1536 16-bit grey frame
// taken (the grey channel asked of a colour choice, which a grey frame
// skips), its 8-bit display copy made and painted into the camera
// dialog's preview; against its peer, one plain 16-to-8-bit pass over the
// frame and drawing an 8-bit image of the preview's size. The frame side
// should cost at most three peers, so that the live view keeps up with the
// camera.

#include "acquisition/acq_dib.h"
#include "acquisition/ui/ui_preview.h"
#include "imagefiles/io_dib.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_global.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kW = 2048, kH = 1536;
// The preview's scrolled area in the camera dialog.
constexpr int32_t kViewW = 400, kViewH = 500;

ND_WIDGET s_view = nullptr;

void make_view() {
    if (s_view) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ndcore_init();
    const char* path = "/tmp/tarvex_bench_live_frame.dat";
    if (FILE* f = std::fopen(path, "w")) {
        std::fprintf(f,
                     "<resources><module name='b'><window name='b_win' w='%d' h='%d'>"
                     "<sarea x='0' y='0' w='%d' h='%d'/></window></module></resources>",
                     kViewW, kViewH, kViewW, kViewH);
        std::fclose(f);
    }
    ndres_open("zo", path);
    ND_WIDGET w = ndvgm_load_window("b", "b_win");
    ndvgm_window_show(w);
    s_view = ndres_child(w, 0);
}

// frame: a 16-bit grey bottom-up bitmap as the wrapper delivers it.
WIN_HGLOBAL frame() {
    const size_t row = dib_row_bytes(kW, 16);
    WIN_HGLOBAL dib = win_global_alloc(DIB_HEADER_SIZE + row * kH);
    auto* p = (uint8_t*)win_global_lock(dib);
    BITMAPINFOHEADER h{};
    h.biSize = DIB_HEADER_SIZE;
    h.biWidth = kW;
    h.biHeight = kH;
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biSizeImage = (uint32_t)(row * kH);
    dib_put_header(p, &h);
    auto* px = (uint16_t*)(p + DIB_HEADER_SIZE);
    for (size_t i = 0; i < (size_t)kW * kH; i++)
        px[i] = (uint16_t)(i * 37);
    win_global_unlock(dib);
    return dib;
}

void BM_LiveFrame(benchmark::State& state) {
    make_view();
    WIN_HGLOBAL source = frame();
    const size_t bytes = win_global_size(source);
    ACQ_DIBS dibs;
    for (auto _ : state) {
        state.PauseTiming();
        // the wrapper's new frame
        WIN_HGLOBAL dib = win_global_alloc(bytes);
        std::memcpy(win_global_lock(dib), win_global_lock(source), bytes);
        state.ResumeTiming();
        acq_take_bitmap(&dibs, dib, 4);
        acq_make_display(&dibs, "camera display image", nullptr);
        scanner_dib_display(dibs.display, s_view, 0);
    }
    ReleaseDibAndDispDib(&dibs, 1);
    win_global_free(source);
}
BENCHMARK(BM_LiveFrame)->Unit(benchmark::kMillisecond);

void BM_PlainFrame(benchmark::State& state) {
    make_view();
    std::vector<uint16_t> grey((size_t)kW * kH);
    for (size_t i = 0; i < grey.size(); i++)
        grey[i] = (uint16_t)(i * 37);
    std::vector<uint8_t> bytes(grey.size());
    std::vector<uint8_t> preview((size_t)kViewW * kViewH);
    ND_COLOR pal[256];
    for (int i = 0; i < 256; i++)
        pal[i] = ndvgm_color_rgb(i, i, i);
    const ND_RECT dest{0, 0, kViewW, kViewH};
    for (auto _ : state) {
        for (size_t i = 0; i < grey.size(); i++)
            bytes[i] = (uint8_t)(grey[i] >> 8);
        benchmark::DoNotOptimize(bytes.data());
        ndvgm_draw_begin(s_view, nullptr);
        ndvgm_draw_indexed(s_view, &dest, preview.data(), kViewW, kViewH, kViewW, 1, pal);
        ndvgm_draw_end(s_view);
    }
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
