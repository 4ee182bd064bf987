// Images with their analyses, opened as a user opens them (File Open and
// the picker), show their overlays on the points they mark: a gel's lanes
// and bands, a dot blot's grid. The fixture images (made by
// tests/imagefiles/data/make_block_fixtures.py) are a light ground with a
// one-pixel dark dot at every marked point; the dots are found in the
// painted image with the overlays switched off, then each must be covered
// by its overlay, at zoom 2 and again after a zoom out.

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "display/ih_cmap.h"
#include "display/ih_drw.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/display/draw_record.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int DOT = 240; // the dots' pixel value in the fixtures

ND_COLOR display_colour(int value) {
    RGB16 c;
    ih_cmap_rgb(&c, value);
    return ndvgm_color_rgb(c.red >> 8, c.green >> 8, c.blue >> 8);
}

class ImageOverlays : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        ndtest_clear_alerts();
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        ASSERT_NE(area, nullptr);
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        MainWindow::TearDown();
    }
    // open_fixture: copies name's three files into the folder and opens
    // the image with File Open in the analysis mode.
    void open_fixture(const std::string& name, int mode) {
        for (const char* ext : {".tvx", ".tvi", ".zo"})
            std::filesystem::copy_file(TARVEX_SOURCE_DIR "/tests/imagefiles/data/" + name + ext,
                                       dir.file(name + ext));
        info->analysis_mode = mode;
        ndtest_answer_files({dir.file(name + ".tvx")});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    // dots: the window pixels where the painted image shows a dot, each
    // dot by the top-left pixel of its block, with the overlays off.
    std::vector<ND_POINT> dots() {
        info->annot_off = 1;
        ndtkit_sarea_repaint(area, 1);
        info->annot_off = 0;
        SAREA_SCROLL rec;
        ndtkit_sarea_get_scroll(area, &rec);
        const ND_COLOR dot = display_colour(DOT);
        std::vector<ND_POINT> found;
        for (int32_t y = 0; y < rec.view.h; y++)
            for (int32_t x = 0; x < rec.view.w; x++)
                if (ndvgm_port_pixel(area, x, y) == dot &&
                    (x == 0 || ndvgm_port_pixel(area, x - 1, y) != dot) &&
                    (y == 0 || ndvgm_port_pixel(area, x, y - 1) != dot))
                    found.push_back({x, y});
        return found;
    }
    // zoom_to: a zoom command, the view back at the image's origin.
    void zoom_to(int command) {
        mainNfySelMenuBar(win, command);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
    }
    // check: at the current zoom every dot lies under an overlay of one of
    // the colours, or under a text written in text_colour (a standard's
    // value written over a lane's corner); n dots expected.
    void check(size_t n, const std::set<ND_COLOR>& colours, ND_COLOR text_colour = 0) {
        std::vector<ND_POINT> found = dots();
        const int32_t zoom = info->img_ptr->new_zoom;
        ASSERT_EQ(found.size(), n) << "zoom " << zoom;
        std::vector<ND_RECT> texts;
        {
            DrawRecorder rec;
            ndtkit_sarea_repaint(area, 1);
            // each text's extent in window pixels, as large as the largest
            // font the painters use at this zoom
            ih_ann_text_config(area, ANN_HELVETICA, ANN_24, ANN_PLAIN);
            for (const DrawnCall& c : rec.of(IH_OP_TEXT)) {
                int32_t w = 0, h = 0;
                ih_text_size(area, c.text.c_str(), info->img_ptr, &w, &h);
                texts.push_back({c.v[0] * zoom, c.v[1] * zoom, w * zoom, h * zoom});
            }
        }
        auto in_text = [&](ND_POINT p) {
            for (const ND_RECT& r : texts)
                if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h) return true;
            return false;
        };
        for (const ND_POINT& p : found) {
            const ND_COLOR shown = ndvgm_port_pixel(area, p.x, p.y);
            EXPECT_TRUE(colours.count(shown) || (text_colour && shown == text_colour && in_text(p)))
                << "zoom " << zoom << ": the dot at (" << p.x << ", " << p.y << ") shows "
                << std::hex << shown;
        }
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};

TEST_F(ImageOverlays, AGelShowsItsLanesAndBands) {
    open_fixture("overlay_gel", ZO_BANDS);
    ASSERT_EQ(info->find_bands_done, 1);
    info->color_bands = DRAW_RED;
    info->color_lanes = DRAW_BLUE;
    info->color_stds = DRAW_GREEN;
    // 30 bands (the standards' lines run through them, their ticks are drawn
    // last), 4 outline corners of each of 3 lanes; a standard's value
    // written over a lane's top may cover its corner
    const std::set<ND_COLOR> marks = {ndvgm_color_red(), ndvgm_color_blue()};
    zoom_to(ZO_CMD_ZOOM_TO_FIRST + 8); // zoom 2
    ASSERT_EQ(info->img_ptr->new_zoom, 2);
    check(42, marks, ndvgm_color_green());
    zoom_to(ZO_CMD_ZOOM_OUT);
    ASSERT_EQ(info->img_ptr->new_zoom, 1);
    check(42, marks, ndvgm_color_green());
}

TEST_F(ImageOverlays, ADotBlotShowsItsGrid) {
    open_fixture("overlay_blot", ZO_BLOTS);
    ASSERT_EQ(info->define_grid_done, 1);
    info->color_grid = DRAW_GREEN;
    info->color_norm = DRAW_VIOLET;
    // every corner of the 4 x 6 cells, the second row's in the
    // normalisation colour
    const std::set<ND_COLOR> marks = {ndvgm_color_green(), ndvgm_color_violet()};
    zoom_to(ZO_CMD_ZOOM_TO_FIRST + 8);
    ASSERT_EQ(info->img_ptr->new_zoom, 2);
    check(35, marks);
    zoom_to(ZO_CMD_ZOOM_OUT);
    ASSERT_EQ(info->img_ptr->new_zoom, 1);
    check(35, marks);
}

} // namespace
