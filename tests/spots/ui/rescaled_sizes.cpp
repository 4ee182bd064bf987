// A resolution given in the main window to an image whose colonies or 2-D
// spots were found and edited by hand, as a lab scales a camera picture
// from a ruler: the report's sizes, volumes and averages are those of a
// new Find at that resolution for the same objects, what was added by
// hand is kept at its own pixels and what was deleted stays deleted, the
// area filter's limits stay as typed and decide again what passes; No to
// the question or Cancel in the dialog changes nothing; saved and
// reopened, the new sizes are kept.

#include "core/mh_alert.h"
#include "lanes/sp_make.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "tests/mainwin/ui/resolution_steps.h"
#include "tests/spots/spot_image.h"
#include "tests/spots/ui/colony_window.h"
#include "tests/spots/ui/gel2d_fixture.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

inline TempDir* s_plates = nullptr;

// pixel_area: the area of a pixel of the image open, mm^2.
double pixel_area(const ZO_INFO* info) {
    double x, y;
    zo_object_scale(info->img_info, &x, &y);
    return x * y;
}

class ColonyRescale : public ColonyWindow {
  protected:
    static void SetUpTestSuite() {
        s_plates = new TempDir;
        draw_plates(s_plates->path(), {"plate01"});
    }
    static void TearDownTestSuite() {
        delete s_plates;
        s_plates = nullptr;
    }
    // find: the selected plates found with the plate's settings.
    void find() {
        ndtest_answer_modal([](ND_WIDGET w) {
            for (auto [child, value] : {std::pair{3, 4}, {6, 6}, {10, 6}, {14, 40}})
                ndtkit_slider_set_value(ndres_child(w, child), value);
            ndtest_press_child(w, 0);
        });
        ndtest_menu(win, ZO_CMD_FIND);
    }
    // filter: the Filter panel's OK, with the area filter switched on at
    // min (as typed) when min is given, else with the plate's settings.
    void filter(const char* min) {
        ndtest_answer_modal([min](ND_WIDGET w) {
            if (min) {
                ndtest_press_child(w, 5);
                ndtest_type(ndres_child(ndres_child(w, 6), 4), min);
            }
            ndtest_press_child(w, 0);
        });
        ndtest_menu(win, ZO_CMD_FILTER);
    }
    SPOT* at(int x, int y) const {
        SPOT* s = nullptr;
        spb_find_spot(info->colonies, &s, x, y, nullptr);
        return s;
    }
};

TEST_F(ColonyRescale, AResolutionAfterFindingGivesTheSizesOfANewFind) {
    ASSERT_NO_FATAL_FAILURE(open_image(s_plates->file("plate01.tvx")));
    define(choice_answer(0));
    circle(130, 130, 100);
    ok_block();
    info->selection_mode = ZO_SEL_PLATES;
    click(130, 130);
    info->selection_mode = ZO_SEL_OBJECTS;
    find();
    const std::vector<SPOT*> found = bin_spots(info->colonies);
    ASSERT_GE(found.size(), 8u);

    // by hand: the first colony deleted, one added on bare agar
    const int gone_x = found[0]->x, gone_y = found[0]->y;
    ndtest_menu(win, ZO_CMD_EDIT);
    click(gone_x, gone_y, 2);
    ndtest_press_child(ndtest_find_window("ed_col", "ed_col_win"), 1);
    ASSERT_EQ(at(gone_x, gone_y), nullptr);
    ndtest_menu(win, ZO_CMD_ADD);
    click(60, 200);
    ndtest_press_child(ndtest_find_window("ad_col", "ad_col_win"), 1);
    SPOT* added = at(60, 200);
    ASSERT_NE(added, nullptr);
    const double added_area = added->area;

    // an area minimum that half of the colonies pass at 600 dpi
    const double old_pixel = pixel_area(info), new_pixel = 0.042333 * 0.042333;
    std::vector<double> areas;
    for (const SPOT* s : bin_spots(info->colonies))
        areas.push_back(s->area * new_pixel / old_pixel);
    std::sort(areas.begin(), areas.end());
    char min_text[32];
    std::snprintf(min_text, sizeof min_text, "%.3f", areas[areas.size() / 2]);
    filter(min_text);
    const std::string before = text_report(win);
    const double passing = header_number(before, "# of Colonies after Filters");
    ASSERT_GT(passing, areas.size() / 2 + 1.0);

    // No to the question, or Cancel in the dialog: nothing changes
    const int32_t x_before = info->img_info->x_resolution;
    give_resolution(win, MH_NO, nullptr);
    give_resolution(win, MH_YES, nullptr);
    EXPECT_EQ(info->img_info->x_resolution, x_before);
    EXPECT_EQ(report_from(text_report(win), "Number"), report_from(before, "Number"));

    give_resolution(win, MH_YES, "600");
    ASSERT_EQ(info->img_info->x_resolution, 42333);
    ASSERT_EQ(info->img_info->y_resolution, 42333);
    EXPECT_EQ(info->img_edited, 1);
    const std::string rescaled = text_report(win);
    const ReportRows rows = report_rows(rescaled, 1);
    const double added_now = added->area;
    EXPECT_NEAR(added_now, added_area * new_pixel / old_pixel, 1e-12);
    double all = 0, listed = 0;
    for (const SPOT* s : bin_spots(info->colonies))
        all += s->area;
    for (const auto& [at, cells] : rows)
        listed += std::atof(cells[5].c_str());
    const double plate = header_number(rescaled, "Area");
    EXPECT_NEAR(header_number(rescaled, "% Area"), 100 * all / plate, 0.005);
    EXPECT_NEAR(header_number(rescaled, "Avg. Colony Size"), listed / rows.size(), 0.005);
    EXPECT_LT(rows.size(), passing); // the limit decided again

    // saved, closed and reopened: the same report
    ndtest_menu(win, ZO_CMD_SAVE);
    ASSERT_NO_FATAL_FAILURE(open_image(s_plates->file("plate01.tvx")));
    EXPECT_EQ(info->img_info->x_resolution, 42333);
    EXPECT_EQ(report_from(text_report(win), "Number"), report_from(rescaled, "Number"));

    // a new Find at 600 dpi, filtered with the limits kept: every colony
    // of both has the same row; the new Find has the deleted colony back
    // and not the added one
    ndtest_answer_alert(MH_YES); // the added and deleted colonies are lost
    find();
    filter(nullptr);
    const std::string fresh = text_report(win);
    const ReportRows fresh_rows = report_rows(fresh, 1);
    EXPECT_EQ(header_number(fresh, "Area"), plate);
    for (const auto& [at, cells] : fresh_rows) {
        SCOPED_TRACE(testing::Message() << at.first << "," << at.second);
        if (at == std::make_pair(gone_x, gone_y)) {
            EXPECT_FALSE(rows.count(at));
            continue;
        }
        ASSERT_TRUE(rows.count(at));
        // x, y, intensity, background, area, ratio, added
        EXPECT_EQ(std::vector<std::string>(rows.at(at).begin() + 1, rows.at(at).begin() + 8),
                  std::vector<std::string>(cells.begin() + 1, cells.begin() + 8));
    }
    for (const auto& [at, cells] : rows) {
        if (!fresh_rows.count(at)) {
            EXPECT_EQ(at, std::make_pair(60, 200));
        }
    }
    // the new Find's share of the plate less the deleted colony, with the
    // added one
    SPOT* back = at(gone_x, gone_y);
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(header_number(rescaled, "% Area"),
                header_number(fresh, "% Area") + 100 * (added_now - back->area) / plate, 0.011);
}

// 2-D spots found and quantified, one added and one deleted by hand, then
// 508 dpi: each spot's area and volume in the report are those of a new
// Find at 508 dpi; the added spot's follow the pixel's area.
class SpotRescale : public Gel2dWindow {};

TEST_P(SpotRescale, AResolutionAfterFindingGivesTheSizesOfANewFind) {
    region({4, 6}, {W - 5, H - 6});
    auto find = [&] {
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtkit_toggle_set(ndres_child(w, VIS_QUANTIFY), 1);
            ndtest_press_child(w, VIS_OK);
        });
        ndtest_menu(win, ZO_CMD_FIND);
    };
    find_in_region();
    find();
    std::map<int, SPOT*> m = spots();
    ASSERT_GT(m.size(), 4u);
    const int gone_x = m.begin()->second->x, gone_y = m.begin()->second->y;
    ndtest_menu(win, ZO_CMD_EDIT);
    press(gone_x, gone_y, 2);
    zo_close_all_panels();
    zo_set_state(SELECTING);
    ndtest_menu(win, ZO_CMD_ADD);
    const int add_x = W / 2, add_y = 2;
    press(add_x, add_y);
    zo_close_all_panels();
    zo_set_state(SELECTING);
    SPOT* added = nullptr;
    ASSERT_EQ(spb_find_spot(info->spot_bin, &added, add_x, add_y, nullptr), SPB_DONE);
    const double added_area = added->area, added_ii = added->ii;
    const double old_pixel = pixel_area(info);

    give_resolution(win, MH_YES, "508");
    ASSERT_EQ(info->img_info->x_resolution, 50000);
    const double k = pixel_area(info) / old_pixel;
    EXPECT_NEAR(added->area, added_area * k, 1e-12);
    EXPECT_NEAR(added->ii, added_ii * k, 1e-12);
    const ReportRows rows = report_rows(text_report(win), 1);

    ndtest_answer_alert(MH_YES); // the quantified spots are found anew
    find();
    const ReportRows fresh = report_rows(text_report(win), 1);
    ASSERT_EQ(fresh.size(), rows.size()); // one deleted, one added
    for (const auto& [at, cells] : fresh) {
        SCOPED_TRACE(testing::Message() << at.first << "," << at.second);
        if (at == std::make_pair(gone_x, gone_y)) continue;
        ASSERT_TRUE(rows.count(at));
        // x, y, intensity, background, area, volume
        EXPECT_EQ(std::vector<std::string>(rows.at(at).begin() + 1, rows.at(at).begin() + 7),
                  std::vector<std::string>(cells.begin() + 1, cells.begin() + 7));
    }
    EXPECT_TRUE(rows.count({add_x, add_y}));
    EXPECT_FALSE(rows.count({gone_x, gone_y}));
}

INSTANTIATE_TEST_SUITE_P(Gels, SpotRescale, ::testing::Values("plane8_lin"));

} // namespace
