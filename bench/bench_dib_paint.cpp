// Painting the image area through the display bitmap (zo_dib_paint): the
// cost must follow the view, not the image. A view of about 1000 x 1250
// pixels painted over a 4000 x 5000 image at zoom 4 (its middle shown) and
// at zoom -4 (all of it shown) should cost about what painting a 1000 x
// 1250 image at zoom 1 costs.

#include "core/info/zo_init.h"
#include "display/ih_cmap.h"
#include "display/ui/zo_dib.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

ND_WIDGET s_view = nullptr;

void make_view() {
    if (s_view) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ndcore_init();
    std::string path =
        (std::filesystem::temp_directory_path() / "tarvex_bench_dib_paint.dat").string();
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs("<resources><module name='b'><window name='b_win' w='1040' h='1290'>"
                   "<sarea x='0' y='0' w='1040' h='1290'/></window></module></resources>",
                   f);
        std::fclose(f);
    }
    ndres_open("zo", path.c_str());
    ND_WIDGET w = ndvgm_load_window("b", "b_win");
    zo_dib_attach(w, 0, ndtkit_sarea_default);
    WIN_Init(w);
    ndvgm_window_show(w);
    ndvgm_flush();
    s_view = ndres_child(w, 0);
    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    zo_info_init(info);
}

// load: a W x H working image with its display bitmap, as the loader leaves
// it.
void load(int32_t W, int32_t H) {
    ZO_INFO* info = zo_get_info_ptr();
    zo_dib_free(info);
    IH_IMAGE* img = info->img_ptr;
    if (img->memory_image) {
        ndvgm_image_free_pixels(img->memory_image);
        ndvgm_object_free(img->memory_image);
    }
    ND_IMAGE mem = io_create_image(IO_SIZE{W, H}, 8);
    auto* px = (uint8_t*)ndvgm_image_pixels(mem);
    for (int64_t k = 0; k < (int64_t)W * H; k++)
        px[k] = (uint8_t)(k * 7 + k / W);
    ih_cmap_load(mem);
    img->memory_image = mem;
    img->width = W;
    img->height = H;
    zo_dib_create(info);
}

// Args: image width, height, zoom.
void BM_PaintView(benchmark::State& state) {
    make_view();
    int32_t W = (int32_t)state.range(0), H = (int32_t)state.range(1), z = (int32_t)state.range(2);
    load(W, H);
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    img->zoom = img->new_zoom = img->zoom_prev = z;
    zo_dib_zoom(s_view, z);
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(s_view, &rec);
    // the middle of the zoomed image
    ND_POINT middle{(rec.extent.w - rec.view.w) / 2, (rec.extent.h - rec.view.h) / 2};
    ndtkit_sarea_set_origin(s_view, &middle);
    for (auto _ : state)
        zo_dib_paint(s_view);
    ndtkit_sarea_get_scroll(s_view, &rec);
    state.counters["view_px"] = (double)rec.view.w * rec.view.h;
    state.counters["image_px"] = (double)W * H;
}
BENCHMARK(BM_PaintView)
    ->Args({1000, 1250, 1})
    ->Args({4000, 5000, 4})
    ->Args({4000, 5000, -4})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
