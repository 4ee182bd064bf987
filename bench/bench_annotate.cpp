// Painting over the image: the annotation layer of an image with many
// objects, and the overlay primitives a band or spot painter calls once per
// mark. Both run at every repaint of the image view.

#include "core/kx_mem.h"
#include "display/ih_drw.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

// Times two kinds of drawing into one scroll area, which the first benchmark to run builds and
// later ones reuse through this pointer. One benchmark fills an image record with a repeatable mix
// of objects and repaints the whole layer in each iteration. The other keeps no objects and calls
// the tick and value marker primitives directly. Setup stays outside the timed loops, so the
// figures cover drawing alone.
static ND_WIDGET s_view = nullptr;

static void make_view() {
    if (s_view) return;
    // The final 0 keeps a platform already set in the environment; otherwise Qt runs without a
    // display. It has to be set before ndcore_init starts the toolkit.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ndcore_init();
    const char* path = "/tmp/tarvex_bench_annotate.dat";
    if (FILE* f = std::fopen(path, "w")) {
        std::fputs("<resources><module name='b'><window name='b_win' w='1000' h='800'>"
                   "<sarea x='0' y='0' w='1000' h='800'/></window></module>"
                   "<module name='ui_font'>"
                   "<font name='ui_font_cour_12' face='DejaVu Sans Mono' size='12'/>"
                   "<font name='ui_font_cour_36' face='DejaVu Sans Mono' size='36'/>"
                   "<font name='ui_font_cour_36_bold' face='DejaVu Sans Mono' size='36' bold='1'/>"
                   "</module></resources>",
                   f);
        // Closing flushes the text to disk before ndres_open reads the same path.
        std::fclose(f);
    }
    ndres_open("zo", path);
    ND_WIDGET w = ndvgm_load_window("b", "b_win");
    ndvgm_window_show(w);
    s_view = ndres_child(w, 0);
    SAREA_SCROLL rec{};
    // Twice the 2000 x 1600 of image_record in each direction.
    rec.extent = {0, 0, 4000, 3200};
    ndtkit_sarea_set_extent(s_view, &rec);
}

static IH_IMAGE image_record(int32_t zoom) {
    IH_IMAGE image{};
    image.width = 2000;
    image.height = 1600;
    image.res_factor = 1.0;
    image.zoom = image.new_zoom = image.zoom_prev = zoom;
    return image;
}

// Fills image's list with n objects of the kinds users draw most: boxes,
// lines with arrow heads, circles, polygons, labels and now and then a grid.
static void fill_layer(IH_IMAGE* image, int n) {
    for (int i = 0; i < n; i++) {
        // The strides scatter objects without random numbers, so every run draws the same layer. x
        // stays within 20 to 1819 and y within 20 to 1419, so even the 80 x 64 shapes end inside
        // the image; object 100 lands at 120, 1120.
        int x = 20 + (i * 37) % 1800, y = 20 + (i * 53) % 1400;
        switch (i % 6) {
        case 0: {
            CM_OBJ* o = ui_illus_pub_obj_create(image, COMM_BOX, 1, DRAW_RED, x, y);
            *(CM_BOX*)o->shape = {x, y, x + 60, y + 40};
            break;
        }
        case 1: {
            CM_OBJ* o = ui_illus_pub_obj_create(image, COMM_LINE, 0, DRAW_BLUE, x, y);
            *(CM_LINE*)o->shape = {x, y, x + 80, y + 30};
            o->line_style->ends = 3;
            break;
        }
        case 2: {
            CM_OBJ* o = ui_illus_pub_obj_create(image, COMM_CIRCLE, 0, DRAW_GREEN, x, y);
            *(CM_CIRCLE*)o->shape = {x + 20, y + 20, 15};
            break;
        }
        case 3: {
            CM_OBJ* o = ui_illus_pub_obj_create(image, COMM_POLY_CLOSED, 0, DRAW_YELLOW, x, y);
            auto* p = (CM_POLY*)o->shape;
            p->count = 5;
            // The points live in a block of their own, apart from the shape, and count must match
            // its length.
            p->points = (ND_POINT*)kx_alloc_msg(5 * (long)sizeof(ND_POINT));
            for (int k = 0; k < 5; k++)
                p->points[k] = {x + (k * 17) % 50, y + (k * 29) % 40};
            break;
        }
        case 4: {
            CM_OBJ* o = ui_illus_pub_obj_createDAS(image, 12, "Lane 7 15kDa", DRAW_BLACK, x, y);
            (void)o;
            break;
        }
        default: {
            // 60 is a multiple of 6, so one in ten of the objects arriving here is a grid, the
            // first being 5 and 65, and the rest are arcs. Both kinds take their bounds through
            // the CM_BOX layout.
            CM_OBJ* o = ui_illus_pub_obj_create(image, i % 60 == 5 ? COMM_GRID : COMM_ARC, 0,
                                                DRAW_VIOLET, x, y);
            *(CM_BOX*)o->shape = {x, y, x + 80, y + 64};
            break;
        }
        }
    }
}

// Args: objects, zoom.
static void BM_AnnotationLayer(benchmark::State& state) {
    make_view();
    IH_IMAGE image = image_record((int32_t)state.range(1));
    fill_layer(&image, (int)state.range(0));
    ui_illus_curr_state = ILLUS_CLOSED;
    for (auto _ : state)
        ui_illus_annotate(s_view, &image);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The layer is built once per call and released here, after the timed loop.
    ui_illus_reset(&image);
}
// The first two pairs show how cost grows with the object count, the last two what zoom changes
// for the same 1000 objects.
BENCHMARK(BM_AnnotationLayer)
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({1000, -2})
    ->Unit(benchmark::kMillisecond);

// Arg: marks. A band painter's overlay: a tick and a value label per band.
static void BM_OverlayMarks(benchmark::State& state) {
    make_view();
    IH_IMAGE image = image_record(1);
    ih_ann_text_config(s_view, ANN_COURIER, ANN_12, ANN_PLAIN);
    ih_ann_color_config(s_view, DRAW_RED, DRAW_NONE, PEN_1, 0);
    const int n = (int)state.range(0);
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            // Marks stay within 30 to 929 across and 30 to 729 down, inside the 1000 x 800 view at
            // zoom 1.
            int32_t x = 30 + (i * 41) % 900, y = 30 + (i * 67) % 700;
            ih_draw_tick(s_view, x, y, 24, &image, 1);
            ih_draw_value_marker(s_view, x + 30, y, 8, &image, i * 0.25, 2, i & 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OverlayMarks)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
