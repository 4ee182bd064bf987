// The full overlay painters at every repaint of a busy image, each beside
// its peer: the same primitives called directly in a loop for the same
// marks and texts, inside one drawing bracket, in the same run and at the
// same zoom. The peer is what the marks cost by themselves; the ratio is
// what a painter adds to them (walking its records, choosing colours and
// labels, setting the pen).
//
// Workloads, on a 1000 x 800 view over a 2000 x 1600 image at zooms 1 and
// 4: a gel of 20 lanes x 50 bands (labels on, one band in ten selected);
// 5,000 and 10,000 2-D spots; a colony image of 96 plates holding 5,000
// colonies (numbers on, one in ten selected); a blot grid of 16 x 24 cells
// with its axis and cell labels and names.
//
// The peer replays the painter's own calls, recorded once through the
// drawing primitives' test seam, so it draws exactly the same marks.
//
// After the runs a table gives each painter's time, its peer's and the
// ratio (CPU time, so that other work on the machine weighs little). The
// program fails (exit 1) when a painter costs more than 1.5 times its peer
// at either zoom, or 10,000 spots more than 2.5 times 5,000. The absolute
// times are reported only: a full paint should stay under a frame (16 ms)
// on a developer machine.
//
//   build/release/bench/bench_overlay [--benchmark_filter=...]

#include "assays/bl_coord.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "display/ih_drw.h"
#include "display/ih_image.h"
#include "display/ui/zo_paint.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/sp_bin.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

ND_WIDGET s_view = nullptr;

void make_view() {
    if (s_view) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ndcore_init();
    std::string path =
        (std::filesystem::temp_directory_path() / "tarvex_bench_overlay.dat").string();
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs("<resources><module name='b'><window name='b_win' w='1000' h='800'>"
                   "<sarea x='0' y='0' w='1000' h='800'/></window></module>"
                   "<module name='ui_font'>",
                   f);
        for (const char* size : {"12", "24", "36", "48"})
            for (const char* bold : {"", "_bold"})
                std::fprintf(f,
                             "<font name='ui_font_helv_%s%s' face='DejaVu Sans' size='%s' "
                             "bold='%d'/>",
                             size, bold, size, bold[0] ? 1 : 0);
        std::fputs("</module></resources>", f);
        std::fclose(f);
    }
    ndres_open("zo", path.c_str());
    ND_WIDGET w = ndvgm_load_window("b", "b_win");
    ndvgm_window_show(w);
    ndvgm_flush();
    s_view = ndres_child(w, 0);
    SAREA_SCROLL rec{};
    rec.extent = {0, 0, 8000, 6400};
    ndtkit_sarea_set_extent(s_view, &rec);
    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    zo_info_init(info);
    IH_IMAGE* img = info->img_ptr;
    img->width = img->file_width = 2000;
    img->height = img->file_height = 1600;
}

void set_zoom(int32_t zoom) {
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    img->zoom = img->new_zoom = img->zoom_prev = zoom;
}

// ---------------------------------------------------------------------------
// Workloads

// bands: 20 lanes of 50 bands, labels on, one band in ten selected.
void bands(ZO_INFO* info) {
    info->analysis_mode = ZO_BANDS;
    info->show_band_labels = 1;
    LANE* tail = info->lanes;
    SPOT* last = info->bands;
    for (int i = 0; i < 20; i++) {
        LANE* lane = ln_make_lane();
        const int32_t x = 60 + 95 * i;
        lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
        lane->center_coords[0] = {x, 50};
        lane->center_coords[1] = {x, 1550};
        lane->num_center_points = 2;
        lane->left_width = lane->right_width = 30;
        lane->lane_number = i + 1;
        tail->next_lane = lane;
        tail = lane;
        for (int k = 0; k < 50; k++) {
            SPOT* b = sp_make_spot();
            b->x = x;
            b->y = 80 + 29 * k;
            b->number = k + 1;
            b->flags = SPOT_STATE_FOUND;
            b->value = 1000.0 / (k + 1);
            if ((i * 50 + k) % 10 == 0) b->flags2 = SPOT2_SELECTED;
            last->next = b;
            last = b;
        }
    }
    info->find_bands_done = 1;
}

// spots: n 2-D spots spread over the image.
void spots(ZO_INFO* info, int n) {
    info->analysis_mode = ZO_SPOTS;
    spb_bin_create(&info->spot_bin, 2000, 1600);
    int added = 0;
    for (int i = 0; added < n; i++) {
        SPOT* s = sp_make_spot();
        s->x = 10 + (i * 37) % 1980;
        s->y = 10 + (i * 53 + i / 1980) % 1580;
        s->number = added + 1;
        s->flags = SPOT_STATE_FOUND;
        if (spb_add_spot(info->spot_bin, s) == 1)
            added++;
        else
            sp_free_spot(s);
    }
    info->num_spots = added;
    info->find_spots_done = 1;
}

// colonies: 96 plates (8 x 12) over the image, 5,000 colonies spread over
// them, every plate searched.
void colonies(ZO_INFO* info) {
    info->analysis_mode = ZO_COLONIES;
    info->show_colony_numbers = 1;
    SPOT_REGION* last = info->regions;
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 12; c++) {
            SPOT_REGION* p = sp_make_region();
            p->x_loc = 100 + 150 * c;
            p->y_loc = 100 + 180 * r;
            p->radius = 70;
            p->f = 0x2;
            std::snprintf(p->name, sizeof p->name, "%c%d", 'A' + r, c + 1);
            last->next = p;
            last = p;
            info->num_colony_regions++;
        }
    spb_bin_create(&info->colonies, 2000, 1600);
    int n = 0;
    for (SPOT_REGION* p = info->regions->next; p; p = p->next)
        for (int k = 0; n < 5000 && k < 53; k++, n++) {
            SPOT* s = sp_make_spot();
            s->x = p->x_loc - 60 + (k * 37) % 120;
            s->y = p->y_loc - 60 + (k * 53 + k / 7) % 120;
            s->number = k + 1;
            s->height = s->width = 4;
            if (n % 10 == 0) s->flags2 = 0x4;
            if (spb_add_spot(info->colonies, s) != 1) sp_free_spot(s);
        }
}

// blot: a 16 x 24 grid with its axis and cell labels and names.
void blot(ZO_INFO* info) {
    info->analysis_mode = ZO_BLOTS;
    info->show_blot_axis_labels = info->show_blot_cell_labels = info->show_blot_cell_names = 1;
    BLOT_HDR* h = info->blot_hdr;
    h->num_rows = 16;
    h->num_cols = 24;
    h->uleft_x = h->lleft_x = 100;
    h->uleft_y = h->uright_y = 100;
    h->uright_x = h->lright_x = 1900;
    h->lleft_y = h->lright_y = 1300;
    h->norm_row_idx = 24;
    info->blot_grid = (BLOT_CELL*)kx_alloc_msg(16L * 24 * (long)sizeof(BLOT_CELL));
    for (int i = 0; i < 16 * 24; i++) {
        std::snprintf(info->blot_grid[i].name, sizeof info->blot_grid[i].name, "S%d", i);
        if (i % 10 == 0) info->blot_grid[i].flags = CELL_SELECTED;
    }
    info->define_grid_done = 1;
}

struct Painter {
    const char* name;
    std::function<void(ZO_INFO*)> make;
    std::function<void(ND_WIDGET, ZO_INFO*)> paint;
};

const std::vector<Painter>& painters() {
    static const std::vector<Painter> list = {
        {"bands 20 x 50", bands, zo_band_annotate},
        {"spots 5000", [](ZO_INFO* info) { spots(info, 5000); }, zo_spot_annotate},
        {"spots 10000", [](ZO_INFO* info) { spots(info, 10000); }, zo_spot_annotate},
        {"colonies 96 plates 5000", colonies, zo_colony_annotate},
        {"blot 16 x 24", blot,
         [](ND_WIDGET w, ZO_INFO* info) { zo_blot_annotate("bench", w, info); }},
    };
    return list;
}

// prepare: a fresh record holding one painter's workload.
void prepare(const Painter& p) {
    make_view();
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE keep = *info->img_ptr;
    zo_info_init(info);
    IH_IMAGE* img = info->img_ptr;
    img->width = keep.width;
    img->height = keep.height;
    img->file_width = keep.file_width;
    img->file_height = keep.file_height;
    p.make(info);
}

// ---------------------------------------------------------------------------
// The peer: the painter's calls, recorded once, replayed

struct Call {
    IH_DRAW_OP op;
    std::vector<int32_t> v;
    double value = 0;
    std::string text;
    bool has_text = false;
    std::vector<ND_POINT> points;
    const void* record = nullptr;
    const void* cells = nullptr;
};

void take(const IH_DRAW_CALL* c, void* context) {
    if (c->depth > 0 || c->op == IH_OP_HOLD || c->op == IH_OP_RELEASE) return;
    Call k;
    k.op = c->op;
    k.v.assign(c->v, c->v + c->nv);
    k.value = c->value;
    k.has_text = c->text != nullptr;
    if (c->text) k.text = c->text;
    if (c->op == IH_OP_POLY && c->points && c->v[0] > 0)
        k.points.assign(c->points, c->points + c->v[0]);
    k.record = c->record;
    k.cells = c->cells;
    static_cast<std::vector<Call>*>(context)->push_back(std::move(k));
}

std::vector<Call> record_calls(const Painter& p) {
    std::vector<Call> calls;
    ZO_INFO* info = zo_get_info_ptr();
    IH_DRAW_RECORDER old = ih_draw_set_recorder(take, &calls);
    p.paint(s_view, info);
    ih_draw_set_recorder(old, nullptr);
    return calls;
}

void replay(ND_WIDGET w, const IH_IMAGE* img, std::vector<Call>& calls,
            std::vector<ND_POINT>& scratch) {
    ih_draw_hold(w);
    for (Call& c : calls) {
        const int32_t* v = c.v.data();
        switch (c.op) {
        case IH_OP_COLOR:
            ih_ann_color_config(w, v[0], v[1], v[2], v[3]);
            break;
        case IH_OP_FONT:
            ih_ann_text_config(w, v[0], v[1], v[2]);
            break;
        case IH_OP_LINE:
            ih_draw_line(w, v[0], v[1], v[2], v[3], img);
            break;
        case IH_OP_BOX:
            ih_draw_box(w, v[0], v[1], v[2], v[3], img);
            break;
        case IH_OP_CENTRED_BOX:
            ih_draw_centred_box(w, v[0], v[1], v[2], v[3], img);
            break;
        case IH_OP_ELLIPSE:
            ih_draw_ellipse(w, v[0], v[1], v[2], v[3], img);
            break;
        case IH_OP_ARC:
            ih_draw_arc(w, v[0], v[1], v[2], v[3], v[4], v[5], img);
            break;
        case IH_OP_CROSS:
            ih_draw_cross(w, v[0], v[1], v[2], img, v[3]);
            break;
        case IH_OP_TICK:
            ih_draw_tick(w, v[0], v[1], v[2], img, v[3]);
            break;
        case IH_OP_XMARK:
            ih_draw_xmark(w, v[0], v[1], v[2], img);
            break;
        case IH_OP_POLY:
            scratch = c.points; // the primitive converts its points in place
            ih_draw_poly(w, scratch.data(), (int)scratch.size(), v[1], v[2], img);
            break;
        case IH_OP_TEXT:
            ih_draw_text(w, v[0], v[1], c.has_text ? c.text.c_str() : nullptr, img, v[2]);
            break;
        case IH_OP_VALUE_MARKER:
            ih_draw_value_marker(w, v[0], v[1], v[2], img, c.value, v[3], v[4]);
            break;
        case IH_OP_GRID:
            ih_draw_grid(c.text.c_str(), w, (const BLOT_HDR*)c.record, (const BLOT_CELL*)c.cells,
                         v[0], img, v[1], v[2], v[3]);
            break;
        case IH_OP_LANE:
            ih_draw_lane(w, (const LANE*)c.record, img, v[0], v[1], v[2]);
            break;
        default:
            break;
        }
    }
    ih_draw_release(w);
}

// ---------------------------------------------------------------------------
// The runs

void BM_Painter(benchmark::State& state, size_t which, int32_t zoom) {
    const Painter& p = painters()[which];
    prepare(p);
    set_zoom(zoom);
    ZO_INFO* info = zo_get_info_ptr();
    for (auto _ : state)
        p.paint(s_view, info);
}

void BM_Peer(benchmark::State& state, size_t which, int32_t zoom) {
    const Painter& p = painters()[which];
    prepare(p);
    set_zoom(zoom);
    std::vector<Call> calls = record_calls(p);
    std::vector<ND_POINT> scratch;
    const IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    for (auto _ : state)
        replay(s_view, img, calls, scratch);
    state.counters["calls"] = (double)calls.size();
}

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

std::string run_name(const char* role, size_t which, int32_t zoom) {
    return std::string(role) + "/" + painters()[which].name + "/zoom " + std::to_string(zoom);
}

} // namespace

int main(int argc, char** argv) {
    const int32_t zooms[] = {1, 4};
    for (size_t i = 0; i < painters().size(); i++)
        for (int32_t z : zooms) {
            benchmark::RegisterBenchmark(run_name("painter", i, z).c_str(), BM_Painter, i, z)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(run_name("peer", i, z).c_str(), BM_Peer, i, z)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    Times times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();

    int failed = 0;
    std::printf("\n%-28s %5s %12s %12s %7s\n", "painter", "zoom", "painter ms", "peer ms", "ratio");
    for (size_t i = 0; i < painters().size(); i++)
        for (int32_t z : zooms) {
            auto a = times.ms.find(run_name("painter", i, z));
            auto b = times.ms.find(run_name("peer", i, z));
            if (a == times.ms.end() || b == times.ms.end()) continue;
            double ratio = a->second / b->second;
            bool bad = ratio > 1.5;
            failed |= bad;
            std::printf("%-28s %5d %12.3f %12.3f %7.2f%s%s\n", painters()[i].name, z, a->second,
                        b->second, ratio, bad ? "  more than 1.5 times its peer" : "",
                        a->second > 16.0 ? "  (over a frame)" : "");
        }
    for (int32_t z : zooms) {
        auto a = times.ms.find(run_name("painter", 2, z));
        auto b = times.ms.find(run_name("painter", 1, z));
        if (a == times.ms.end() || b == times.ms.end()) continue;
        double ratio = a->second / b->second;
        bool bad = ratio > 2.5;
        failed |= bad;
        std::printf("10000 spots / 5000 spots, zoom %d: %.2f%s\n", z, ratio,
                    bad ? "  more than 2.5" : "");
    }
    return failed ? 1 : 0;
}
