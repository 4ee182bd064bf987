// Overlays and the image share one origin, through the real route: the
// program's main window opens a tall image of a light ground with a dark
// one-pixel dot at the image point of each kind of mark; the view paints it
// (the image by the display, the overlays by the overlay dispatcher) at
// zooms 2, -2 and 3 and at zoom 10 scrolled past 32,767 window pixels. The
// dot is found in the painted image pixels and the mark in the pixels the
// overlays changed, and the window pixel of the mark's point must be the
// first one the image shows the dot at: no tolerance, so one pixel off
// fails, as an object placed one image pixel off at zoom 1 shows.
//
// One row of the table per kind of mark: how one object with its mark's
// point at (x, y) is put into the record, and how that point is found in
// the mark's pixels. Each row runs in its own test.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/zo_argv.h"
#include "display/ih_cmap.h"
#include "display/ih_drw.h"
#include "display/ui/zo_dib.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/sp_bin.h"
#include "assays/bl_coord.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<ND_POINT>; // window pixels of a mark

// The tall fixture image: light, with the dots of every row. The default
// colour map shows low values light, so the ground is stored low and the
// dots high.
constexpr int32_t IMAGE_W = 400, IMAGE_H = 3600;
constexpr uint8_t GROUND = 30, DOT = 255;

// box_centre: the centre of the pixels' bounding box (a tick, a cross, a
// circle).
ND_POINT box_centre(const Pixels& p) {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (ND_POINT q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {(x0 + x1) / 2, (y0 + y1) / 2};
}

// circle_centre: the pixel holding the centre of the pixels' bounding box.
// A w x h outline covers w x h pixels, so a circle of even width has its
// centre on the corner between four pixels, the upper-left one of its
// point's block: the pixel below and right of that corner.
ND_POINT circle_centre(const Pixels& p) {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (ND_POINT q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {(x0 + x1 + 1) / 2, (y0 + y1 + 1) / 2};
}

// top_left_corner: the top of the leftmost column (an outline whose labels
// lie right of its left edge).
ND_POINT top_left_corner(const Pixels& p) {
    ND_POINT c{INT32_MAX, INT32_MAX};
    for (ND_POINT q : p)
        if (q.x < c.x || (q.x == c.x && q.y < c.y)) c = q;
    return c;
}

// OriginMark: a kind of mark. place puts one object into the record whose
// mark has its point at (x, y) and sets what the analysis needs to be
// painted; find gives the window pixel of that point from the mark's pixels.
struct OriginMark {
    const char* name;
    int32_t x, y; // the mark's image point: even, so a reduction by 2 shows its dot
    int mode;     // the analysis mode it is painted in
    void (*place)(ZO_INFO* info, int32_t x, int32_t y);
    ND_POINT (*find)(const Pixels& mark);
};

void PrintTo(const OriginMark& m, std::ostream* os) {
    *os << m.name;
}

void place_band(ZO_INFO* info, int32_t x, int32_t y) {
    SPOT* band = sp_make_spot();
    band->x = x, band->y = y;
    band->flags = SPOT_STATE_FOUND;
    band->number = 1;
    info->bands->next = band;
    info->find_bands_done = 1;
}

void place_spot(ZO_INFO* info, int32_t x, int32_t y) {
    ASSERT_EQ(spb_bin_create(&info->spot_bin, IMAGE_W, IMAGE_H), 1);
    SPOT* spot = sp_make_spot();
    spot->x = x, spot->y = y;
    spot->flags = SPOT_STATE_FOUND;
    ASSERT_EQ(spb_add_spot(info->spot_bin, spot), 1);
    info->find_spots_done = 1;
}

// a lane whose outline's upper-left corner is (x, y): its first centre
// point 16 to the right
void place_lane(ZO_INFO* info, int32_t x, int32_t y) {
    LANE* lane = ln_make_lane();
    lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * sizeof(LN_POINT));
    lane->center_coords[0] = {x + 16, y};
    lane->center_coords[1] = {x + 20, y + 120};
    lane->num_center_points = 2;
    lane->left_width = 16;
    lane->right_width = 14;
    lane->lane_number = 1;
    info->lanes->next_lane = lane;
    info->find_bands_done = 1;
}

// a colony drawn as a small circle, on a searched plate of no size (so
// the plate itself draws nothing)
void place_colony(ZO_INFO* info, int32_t x, int32_t y) {
    SPOT_REGION* plate = sp_make_region();
    plate->x_loc = x, plate->y_loc = y;
    plate->f = 0x2; // its find is done
    info->regions->next = plate;
    info->num_colony_regions = 1;
    ASSERT_EQ(spb_bin_create(&info->colonies, IMAGE_W, IMAGE_H), 1);
    SPOT* colony = sp_make_spot();
    colony->x = x, colony->y = y;
    colony->flags = 0x80000000u; // placed by hand: drawn as a circle
    ASSERT_EQ(spb_add_spot(info->colonies, colony), 1);
    info->colony_circles = 1;
    info->color_colonies = DRAW_RED;
    info->show_colony_numbers = info->show_colony_names = 0;
}

// a 2 x 2 blot grid whose upper-left corner is (x, y), its cells keeping
// no corners of their own, as the program makes them
void place_blot(ZO_INFO* info, int32_t x, int32_t y) {
    BLOT_HDR* h = info->blot_hdr;
    h->num_rows = h->num_cols = 2;
    h->uleft_x = h->lleft_x = x;
    h->uleft_y = h->uright_y = y;
    h->uright_x = h->lright_x = x + 40;
    h->lleft_y = h->lright_y = y + 40;
    info->blot_grid = (BLOT_CELL*)kx_alloc_msg(4 * sizeof(BLOT_CELL));
    info->define_grid_done = 1;
    info->color_grid = DRAW_RED;
    info->show_blot_axis_labels = info->show_blot_cell_labels = info->show_blot_cell_names = 0;
}

const OriginMark kOriginMarks[] = {
    {"BandTick", 120, 3400, ZO_BANDS, place_band, box_centre},
    {"SpotCross", 200, 3420, ZO_SPOTS, place_spot, box_centre},
    {"LaneOutlineCorner", 60, 3380, ZO_BANDS, place_lane, top_left_corner},
    {"ColonyCircle", 280, 3440, ZO_COLONIES, place_colony, circle_centre},
    {"BlotCellCorner", 320, 3360, ZO_BLOTS, place_blot, top_left_corner},
};

class SharedOrigin : public MainWindow, public ::testing::WithParamInterface<OriginMark> {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        ASSERT_NE(area, nullptr);
        ndvgm_flush();
        std::string path = write_image(dir, "dots", IMAGE_W, IMAGE_H, false, [](int x, int y) {
            for (const OriginMark& m : kOriginMarks)
                if (x == m.x && y == m.y) return DOT;
            return GROUND;
        });
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "dots.tvx");
        zo_load_image(win);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        // every mark in a colour of its own, without labels or extras
        info->color_bands = info->color_spots = info->color_lanes = DRAW_RED;
        info->band_stems = info->show_band_labels = info->show_band_bounds = 0;
        info->show_spot_numbers = info->show_spot_names = info->show_spot_stds = 0;
        info->show_spot_bounds = info->spot_circles = info->show_annot = 0;
        info->analysis_mode = GetParam().mode;
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        MainWindow::TearDown();
    }

    // show: zoom z with the image point (x, y) near the middle of the view,
    // painted through the view's own route, with or without overlays.
    void show(int32_t z, int32_t x, int32_t y, bool overlays) {
        IH_IMAGE* img = info->img_ptr;
        img->new_zoom = z;
        zo_apply_zoom();
        SAREA_SCROLL rec;
        ndtkit_sarea_get_scroll(area, &rec);
        int64_t cx = z > 0 ? (int64_t)x * z : x / -z, cy = z > 0 ? (int64_t)y * z : y / -z;
        int64_t ox = std::clamp<int64_t>(cx - rec.view.w / 2, 0, rec.extent.w - rec.view.w);
        int64_t oy = std::clamp<int64_t>(cy - rec.view.h / 2, 0, rec.extent.h - rec.view.h);
        ND_POINT o{(int32_t)ox, (int32_t)oy};
        ndtkit_sarea_set_origin(area, &o);
        info->annot_off = overlays ? 0 : 1;
        ndtkit_sarea_repaint(area, 1);
        info->annot_off = 0;
    }
    std::vector<ND_COLOR> view_pixels(int32_t w, int32_t h) const {
        std::vector<ND_COLOR> v;
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                v.push_back(ndvgm_port_pixel(area, x, y));
        return v;
    }
    static bool dark(ND_COLOR c) {
        return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 120;
    }

    // offset: where the mark's point lies from the first window pixel that
    // shows the row's dot, at zoom z (the view centred on the dot).
    ND_POINT offset(int32_t z, SAREA_SCROLL* seen = nullptr) {
        const OriginMark& m = GetParam();
        show(z, m.x, m.y, false);
        SAREA_SCROLL rec;
        ndtkit_sarea_get_scroll(area, &rec);
        if (seen) *seen = rec;
        const int32_t W = rec.view.w, H = rec.view.h;
        const std::vector<ND_COLOR> plain = view_pixels(W, H);
        show(z, m.x, m.y, true);
        const std::vector<ND_COLOR> painted = view_pixels(W, H);
        Pixels mark;
        for (int32_t wy = 0; wy < H; wy++)
            for (int32_t wx = 0; wx < W; wx++)
                if (painted[(size_t)wy * W + wx] != plain[(size_t)wy * W + wx])
                    mark.push_back({wx, wy});
        EXPECT_FALSE(mark.empty()) << m.name << " zoom " << z;
        const ND_POINT at = m.find(mark);
        // the dot nearest the mark, and the first window pixel showing it
        int64_t best = INT64_MAX;
        ND_POINT dot{-1, -1};
        for (int32_t wy = 0; wy < H; wy++)
            for (int32_t wx = 0; wx < W; wx++)
                if (dark(plain[(size_t)wy * W + wx])) {
                    int64_t d =
                        (int64_t)(wx - at.x) * (wx - at.x) + (int64_t)(wy - at.y) * (wy - at.y);
                    if (d < best) best = d, dot = {wx, wy};
                }
        EXPECT_NE(dot.x, -1) << m.name << " zoom " << z << ": no dot in view";
        if (dot.x == -1) return {INT32_MAX, INT32_MAX};
        while (dot.x > 0 && dark(plain[(size_t)dot.y * W + dot.x - 1]))
            dot.x--;
        while (dot.y > 0 && dark(plain[(size_t)(dot.y - 1) * W + dot.x]))
            dot.y--;
        return {at.x - dot.x, at.y - dot.y};
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};

TEST_P(SharedOrigin, TheMarkSitsOnItsDotAtEveryZoom) {
    const OriginMark& m = GetParam();
    m.place(info, m.x, m.y);
    for (int32_t z : {2, -2, 3}) {
        ND_POINT d = offset(z);
        EXPECT_EQ(d.x, 0) << m.name << " zoom " << z;
        EXPECT_EQ(d.y, 0) << m.name << " zoom " << z;
    }
    // a tall image at zoom 10, seen beyond 16-bit window coordinates
    SAREA_SCROLL seen{};
    ND_POINT d = offset(10, &seen);
    EXPECT_GT(seen.view.y, 32767);
    EXPECT_EQ(d.x, 0) << m.name << " zoom 10";
    EXPECT_EQ(d.y, 0) << m.name << " zoom 10";
}

TEST_P(SharedOrigin, AnObjectOnePixelOffIsSeenOnePixelOff) {
    const OriginMark& m = GetParam();
    m.place(info, m.x + 1, m.y);
    ND_POINT d = offset(1);
    EXPECT_EQ(d.x, 1) << m.name;
    EXPECT_EQ(d.y, 0) << m.name;
}

INSTANTIATE_TEST_SUITE_P(Marks, SharedOrigin, ::testing::ValuesIn(kOriginMarks),
                         [](const ::testing::TestParamInfo<OriginMark>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
