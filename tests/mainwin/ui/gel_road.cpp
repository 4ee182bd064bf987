// The 1-D analysis a technician does by hand, in the main window through
// the test driver, on a gel drawn with numpy (tests/mainwin/data/
// road_gel.py: six straight lanes, Gaussian bands at drawn rows and
// volumes on a known ground): Define with the lane count panel, the block's
// corners or single lanes clicked, Find Bands; every drawn band found once
// in its lane within 2 rows and none more; a click selects the nearest
// band, Name names it, Edit adds a band by a click and deletes one by a
// second-button click; Select all and Quantify give volumes in the order of
// the drawn ones; reopening the image (Yes to saving it) brings the same
// bands, names and volumes back.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/zo_argv.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_wrinf.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_util.h"
#include "lanes/sp_make.h"
#include "lanes/ui/ln_panels.h"
#include "mainwin/ui/def_ln.h"
#include "mainwin/ui/ed_bnd.h"
#include "mainwin/ui/fd_bnd.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/mainwin/ui/resolution_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TrueBand {
    int lane, row;
    double volume;
};

struct Found {
    std::string lane, name;
    int y;
    double ii;
};

class GelRoad : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        const std::string script = TARVEX_SOURCE_DIR "/tests/mainwin/data/road_gel.py";
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.path() + "'").c_str()),
                  0);
        std::ifstream truth(dir.file("road.txt"));
        std::string word;
        while (truth >> word) {
            if (word == "lane") {
                int q = 0, x = 0;
                truth >> q >> x;
                centres.push_back(x);
            } else {
                TrueBand b{};
                truth >> b.lane >> b.row >> b.volume;
                drawn.push_back(b);
            }
        }
        ASSERT_EQ(centres.size(), 6u);
        path = dir.file("road.tvx");
        IMG_INFO ii{};
        ii.width = ii.original_width = 360;
        ii.height = ii.original_height = 300;
        ii.bytes = 1;
        ii.x_resolution = ii.y_resolution = 85;
        ii.x_scale = ii.y_scale = -3;
        ii.max_value = 255;
        ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
        ANALYSIS_ITEM* list[] = {&item};
        ASSERT_EQ(io_write_inf(path.c_str(), list, 1), 0);
        info->analysis_mode = ZO_BANDS;
        open_image();
    }
    void TearDown() override {
        zo_close_all_panels();
        unload_unsaved();
        MainWindow::TearDown();
    }
    void open_image() {
        ndtest_answer_files({path});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        ASSERT_EQ(ndtest_pending(), 0);
        // zoom 1 at the image's origin: a point of the area is an image pixel
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
        info->selection_mode = ZO_SEL_OBJECTS;
        ndtest_clear_alerts();
    }
    void press(int x, int y, int button = 1, bool twice = false) {
        ndtest_click(area, {x, y}, button, 0, twice);
    }
    // define: the Define command with the lane count panel answered.
    // analyse_block: a block of six lanes over the whole gel, its bands
    // found, all selected and quantified.
    void analyse_block() {
        define(false);
        press(15, 30);
        press(345, 30);
        press(345, 285);
        press(15, 285);
        ASSERT_NE(zo_fd_band_window(), nullptr);
        ndtest_press_child(zo_fd_band_window(), 0);
        ASSERT_EQ(info->find_bands_done, 1);
        ndtest_menu(win, ZO_CMD_SELECT_ALL);
        ndtest_menu(win, ZO_CMD_QUANTIFY);
    }
    void define(bool single) {
        ndtest_answer_modal([&](ND_WIDGET w) {
            ND_WIDGET group = ndres_child(w, LN_INFO_CHOICE);
            ndtest_press(ndres_child(group, single ? 0 : 1));
            if (!single) {
                ndtest_type(ndres_child(w, LN_INFO_COUNT), "6");
                ndtkit_toggle_set(ndres_child(w, LN_INFO_EVENLY), 0);
            }
            ndtest_press(ndres_child(w, LN_INFO_OK));
        });
        ndtest_menu(win, ZO_CMD_DEFINE);
        ASSERT_EQ(ndtest_pending(), 0);
    }
    std::vector<LANE*> lanes() const {
        std::vector<LANE*> v;
        for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l; l = l->next_lane)
            v.push_back(l);
        return v;
    }
    // found: the bands by lane (left to right) and row.
    std::vector<Found> found() const {
        std::vector<Found> v;
        for (LANE* l : lanes()) {
            SPOT** in_lane = nullptr;
            const int n = ln_fdinlane(info->bands, &in_lane, l, nullptr, nullptr);
            for (int i = 0; i < n; i++)
                v.push_back({l->lane_name, in_lane[i]->name, in_lane[i]->y, in_lane[i]->ii});
            kx_free(in_lane);
        }
        return v;
    }
    void expect_drawn_bands_found() {
        std::vector<LANE*> set = lanes();
        ASSERT_EQ(set.size(), 6u);
        size_t k = 0;
        for (size_t q = 0; q < set.size(); q++) {
            SPOT** in_lane = nullptr;
            const int n = ln_fdinlane(info->bands, &in_lane, set[q], nullptr, nullptr);
            std::vector<int> want;
            for (const TrueBand& b : drawn)
                if (b.lane == (int)q) want.push_back(b.row);
            EXPECT_EQ(n, (int)want.size()) << "lane " << q;
            for (int i = 0; i < std::min(n, (int)want.size()); i++, k++)
                EXPECT_LE(std::abs(in_lane[i]->y - want[(size_t)i]), 2)
                    << "lane " << q << ": drawn at " << want[(size_t)i] << ", found at "
                    << in_lane[i]->y;
            kx_free(in_lane);
        }
        EXPECT_EQ(k, drawn.size());
    }
    SPOT* band_at(int lane, int row) const {
        SPOT** in_lane = nullptr;
        const int n = ln_fdinlane(info->bands, &in_lane, lanes()[(size_t)lane], nullptr, nullptr);
        SPOT* hit = nullptr;
        for (int i = 0; i < n; i++)
            if (std::abs(in_lane[i]->y - row) <= 2) hit = in_lane[i];
        kx_free(in_lane);
        return hit;
    }
    // the rest of the road once the lanes and their bands exist
    void name_edit_quantify_reopen() {
        // a click selects the nearest band
        const TrueBand& t = drawn[1];
        press(centres[(size_t)t.lane] + 3, t.row + 4);
        ASSERT_EQ(info->num_sel_bands, 1);
        SPOT* picked = band_at(t.lane, t.row);
        ASSERT_NE(picked, nullptr);
        EXPECT_TRUE(picked->flags2 & SPOT2_SELECTED);
        // Name
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtest_type(ndres_child(w, 0), "50 kDa");
            ndtest_press(ndres_child(w, 1));
        });
        ndtest_menu(win, ZO_CMD_NAME);
        EXPECT_STREQ(picked->name, "50 kDa");
        // Edit: a click in a lane where there is no band adds one, a
        // second-button click on a band deletes it
        const int before = (int)found().size();
        ndtest_menu(win, ZO_CMD_EDIT);
        EXPECT_EQ(zo_get_state(), EDITING);
        const int free_row = 280;
        press(centres[2], free_row);
        EXPECT_NE(band_at(2, free_row), nullptr);
        EXPECT_EQ((int)found().size(), before + 1);
        press(centres[2], free_row, 3);
        EXPECT_EQ(band_at(2, free_row), nullptr);
        EXPECT_EQ((int)found().size(), before);
        zo_edit_band_deactivate();
        EXPECT_EQ(zo_get_state(), SELECTING);
        // Select all and Quantify
        ndtest_menu(win, ZO_CMD_SELECT_ALL);
        ndtest_menu(win, ZO_CMD_QUANTIFY);
        std::vector<Found> got = found();
        ASSERT_EQ(got.size(), drawn.size());
        // volumes in the order of the drawn ones, each within 15 percent of
        // the drawn volume scaled by the mean ratio
        double scale = 0;
        for (size_t i = 0; i < got.size(); i++) {
            ASSERT_GT(got[i].ii, 0) << i;
            scale += got[i].ii / drawn[i].volume / (double)got.size();
        }
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_NEAR(got[i].ii / (drawn[i].volume * scale), 1.0, 0.15) << "band " << i;
            for (size_t j = 0; j < got.size(); j++)
                if (drawn[i].volume > drawn[j].volume * 1.15) {
                    EXPECT_GT(got[i].ii, got[j].ii) << i << " over " << j;
                }
        }
        // reopening, with Yes to the save question, brings them back
        ASSERT_EQ(info->img_edited, 1);
        ndtest_answer_alert(2);
        open_image();
        std::vector<Found> back = found();
        ASSERT_EQ(back.size(), got.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(back[i].lane, got[i].lane);
            EXPECT_EQ(back[i].name, got[i].name);
            EXPECT_EQ(back[i].y, got[i].y);
            EXPECT_DOUBLE_EQ(back[i].ii, got[i].ii);
        }
    }

    TempDir dir;
    std::string path;
    std::vector<int> centres;
    std::vector<TrueBand> drawn;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};

TEST_F(GelRoad, ABlockOfLanesFromCornerClicks) {
    define(false);
    EXPECT_EQ(zo_get_state(), DEFINING_BLOCK);
    press(15, 30);
    press(345, 30);
    press(345, 285);
    press(15, 285);
    ASSERT_NE(zo_fd_band_window(), nullptr);
    EXPECT_EQ(zo_get_state(), MOVING_LANES);
    ndtest_press_child(zo_fd_band_window(), 0);
    EXPECT_EQ(zo_get_state(), SELECTING);
    ASSERT_EQ(info->find_bands_done, 1);
    EXPECT_TRUE(ndtest_alerts().empty());
    expect_drawn_bands_found();
    name_edit_quantify_reopen();
}

TEST_F(GelRoad, SingleLanesDrawnPointByPointAndOneDragged) {
    define(true);
    EXPECT_EQ(zo_get_state(), DEFINING_SINGLE_LANE);
    // each lane by three points, the last a double click; the third lane is
    // drawn 6 pixels off and dragged onto its place while bands wait
    for (size_t q = 0; q < centres.size(); q++) {
        const int x = centres[q] + (q == 2 ? 6 : 0);
        press(x, 30);
        press(x, 150);
        press(x, 285);
        press(x, 285, 1, true);
    }
    ASSERT_EQ(lanes().size(), 6u);
    EXPECT_EQ(info->num_sel_lanes, 6);
    ndtest_press_child(zo_def_lane_window(), 1);
    ASSERT_NE(zo_fd_band_window(), nullptr);
    EXPECT_EQ(zo_get_state(), MOVING_LANES);
    ndtest_drag(area, {{centres[2] + 6, 200}, {centres[2] + 3, 200}, {centres[2], 200}});
    EXPECT_NEAR(lanes()[2]->center_coords[0].x, centres[2], 1);
    ndtest_press_child(zo_fd_band_window(), 0);
    ASSERT_EQ(info->find_bands_done, 1);
    std::vector<LANE*> set = lanes();
    for (size_t q = 0; q < set.size(); q++) {
        EXPECT_EQ(std::string(set[q]->lane_name), std::to_string(q + 1));
        EXPECT_EQ(set[q]->lane_number, (int)q + 1);
    }
    expect_drawn_bands_found();
    name_edit_quantify_reopen();
}

// Bands found and quantified, then 600 dpi: the band report (areas,
// volumes, lane volumes, shares) is that of the same gel with 600 dpi in
// its header, found and quantified alike.
TEST_F(GelRoad, AResolutionAfterQuantifyingGivesTheVolumesOfANewFind) {
    ASSERT_NO_FATAL_FAILURE(analyse_block());
    give_resolution(win, MH_YES, "600");
    ASSERT_EQ(info->img_info->x_resolution, 42333);
    const std::string rescaled = text_report(win);

    const std::string other = dir.file("road600.tvx");
    std::filesystem::copy_file(path, other);
    IMG_INFO ii = *info->img_info;
    ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
    ANALYSIS_ITEM* list[] = {&item};
    ASSERT_EQ(io_write_inf(other.c_str(), list, 1), 0);
    unload_unsaved();
    path = other;
    ASSERT_NO_FATAL_FAILURE(open_image());
    ASSERT_NO_FATAL_FAILURE(analyse_block());
    const std::string fresh = text_report(win);
    EXPECT_GT(header_number(fresh, "Number of bands"), 10.0) << fresh;
    EXPECT_EQ(report_from(rescaled, "Size Interp."), report_from(fresh, "Size Interp."));
}

// Normalised to a band, then 600 dpi: a quantity typed as the band's name
// ("50 ng") stays 50 and "% Norm. Vol." follows the volumes; a band's
// volume (the band unnamed) follows the pixel. Each reference and band
// report is that of the same gel with 600 dpi in its header, analysed and
// normalised alike. The typed 50 is what Save keeps and what the image
// brings back, and it stays 50 through a later resolution, also from a
// file saved before the quantity was marked as typed.
TEST_F(GelRoad, ANormalisationReadFromABandsNameStaysAsTypedThroughAResolution) {
    // normalise: the band of drawn[1] clicked, named (empty: left unnamed)
    // and made the reference
    const auto normalise = [&](const std::string& name) {
        const TrueBand& t = drawn[1];
        press(centres[(size_t)t.lane] + 3, t.row + 4);
        ASSERT_EQ(info->num_sel_bands, 1);
        if (!name.empty()) {
            ndtest_answer_modal([name](ND_WIDGET w) {
                ndtest_type(ndres_child(w, 0), name.c_str());
                ndtest_press(ndres_child(w, 1));
            });
            ndtest_menu(win, ZO_CMD_NAME);
        }
        ndtest_menu(win, ZO_CMD_NORM_SELECTION);
        ASSERT_GT(info->band_hdr->norm_band_ii, 0.0);
    };
    const std::string at_085 = path, at_600 = dir.file("road600.tvx");
    std::filesystem::copy_file(path, at_600);
    IMG_INFO ii = *info->img_info;
    ii.x_resolution = ii.y_resolution = 42333;
    ii.x_scale = ii.y_scale = -6;
    ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
    ANALYSIS_ITEM* list[] = {&item};
    ASSERT_EQ(io_write_inf(at_600.c_str(), list, 1), 0);

    for (const std::string name : {"", "50 ng"}) {
        SCOPED_TRACE("named \"" + name + "\"");
        // the same gel analysed anew at 600 dpi
        unload_unsaved();
        path = at_600;
        ASSERT_NO_FATAL_FAILURE(open_image());
        ASSERT_NO_FATAL_FAILURE(analyse_block());
        ASSERT_NO_FATAL_FAILURE(normalise(name));
        const double fresh_reference = info->band_hdr->norm_band_ii;
        const std::string fresh = text_report(win);
        ASSERT_NE(fresh.find("% Norm. Vol."), std::string::npos) << fresh;
        // at 0.085 mm, then 600 dpi
        unload_unsaved();
        path = at_085;
        ASSERT_NO_FATAL_FAILURE(open_image());
        ASSERT_NO_FATAL_FAILURE(analyse_block());
        ASSERT_NO_FATAL_FAILURE(normalise(name));
        if (!name.empty()) {
            EXPECT_EQ(fresh_reference, 50.0);
            EXPECT_EQ(info->band_hdr->norm_band_ii, 50.0);
        }
        give_resolution(win, MH_YES, "600");
        ASSERT_EQ(info->img_info->x_resolution, 42333);
        EXPECT_NEAR(info->band_hdr->norm_band_ii / fresh_reference, 1.0, 1e-9);
        EXPECT_EQ(report_from(text_report(win), "Size Interp."),
                  report_from(fresh, "Size Interp."));
    }

    // saved (Yes to the question) and opened again: the band still reads
    // "50 ng" and the reference is 50, through another resolution too, also
    // once the band is named otherwise; so is a reference saved unmarked,
    // as earlier versions saved it, while a band's name gives its number
    const TrueBand& t = drawn[1];
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "saved unmarked");
        SPOT* named = band_at(t.lane, t.row);
        ASSERT_NE(named, nullptr);
        std::snprintf(named->name, sizeof named->name, "50 ng");
        if (!marked) info->band_hdr->hdr_bits &= ~SPOT_HDR_NORM_TYPED;
        info->img_edited = 1;
        ndtest_answer_alert(MH_YES);
        ASSERT_NO_FATAL_FAILURE(open_image());
        named = band_at(t.lane, t.row);
        ASSERT_NE(named, nullptr);
        EXPECT_STREQ(named->name, "50 ng");
        EXPECT_EQ(info->band_hdr->norm_band_ii, 50.0);
        EXPECT_EQ((info->band_hdr->hdr_bits & SPOT_HDR_NORM_TYPED) != 0, marked);
        if (marked) std::snprintf(named->name, sizeof named->name, "control");
        const double volume = named->ii;
        give_resolution(win, MH_YES, marked ? "300" : "150");
        EXPECT_EQ(info->band_hdr->norm_band_ii, 50.0);
        EXPECT_NE(info->band_hdr->hdr_bits & SPOT_HDR_NORM_TYPED, 0u);
        EXPECT_GT(named->ii, volume);
    }
}

} // namespace
