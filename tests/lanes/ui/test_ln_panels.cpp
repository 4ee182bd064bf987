// The four lane panels in the real main window, driven as a user drives
// them. The lane count panel: what it opens with, the counts it clamps
// (with their alerts) and keeps as typed, the choices and their results,
// Cancel and Escape changing nothing. The lane bounds panel: every way it
// ends, the close box and Escape cancelling the edit, closing all panels
// not. The background panel: nothing without a selected lane; its chart
// read back through the chart's get operations; the slider remaking the
// background and the chart; Cancel restoring the lane; OK taking a typed
// angle only when it is a number in the slider's range, for one lane or
// all. The profile window: its charts against numpy (ten 2000-row lanes,
// 16-bit inversion, stacking), the options excluding each other, every way
// it closes remembering them.

#include "lanes/ui/ln_panels.h"

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "lanes/ln_prof.h"
#include "lanes/ui/zo_lane_def.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/lanes/chart_cases.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace chart_cases;

namespace {

// The function-local static runs load() once, on the first call, and the vector is const
// afterwards, so pointers that find_case hands out stay valid for the rest of the run.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = load();
    return all;
}

// Searches in load order and returns the first case whose kind and name both match, or null when
// there is none. The result points into the shared table; a test that needs to alter a case copies
// it first.
const Case* find_case(const std::string& kind, const std::string& name) {
    for (const Case& c : cases())
        if (c.kind == kind && c.name == name) return &c;
    return nullptr;
}

std::string text_of(ND_WIDGET w) {
    // Starting with an empty string means a call that writes nothing reads back as "".
    char t[256] = "";
    ndtkit_widget_text(w, t, sizeof t);
    return t;
}

// Flattens the chart's table point by point, the series of one point side by side, with the x
// values as series 0. The cast relies on the chart holding 32-bit integers; the values are widened
// so that they compare directly with a case's table. A chart with no values gives an empty vector.
std::vector<long long> chart_values(ND_WIDGET chart) {
    const int32_t* v = (const int32_t*)ndtkit_chart_get_values(chart);
    const size_t n =
        (size_t)ndtkit_chart_get_series_count(chart) * (size_t)ndtkit_chart_get_point_count(chart);
    return v ? std::vector<long long>(v, v + n) : std::vector<long long>{};
}

std::string chart_title(ND_WIDGET chart) {
    char t[128] = "";
    ndtkit_chart_get_title(chart, t, sizeof t);
    return t;
}

std::string series_label(ND_WIDGET chart, int series) {
    char t[64] = "";
    ndtkit_chart_get_series_label(chart, series, t, sizeof t);
    return t;
}

class LanePanels : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        // Fetched once the main window has been opened; the tests set and inspect the panels'
        // state through this record.
        info = zo_get_info_ptr();
        // Drops alerts raised while opening, so that a test counts just its own.
        ndtest_clear_alerts();
    }
    // Panels go first, while the lanes they may be showing still exist. The lanes are then freed
    // and the link cleared, so that the base fixture finishes with an empty lane set instead of a
    // dangling pointer.
    void TearDown() override {
        zo_close_all_panels();
        ln_free_lanes(info->lanes->next_lane);
        info->lanes->next_lane = nullptr;
        MainWindow::TearDown();
    }
    // use: the case's lanes become the record's lane set.
    void use(const Case& c) {
        // make_set returns a head node whose next_lane starts the real lanes. They are relinked
        // under the record's own head, and whatever hung there before is overwritten without being
        // freed, so the record must hold no lanes when this is called; loops free theirs at the
        // end of each round.
        LANE* set = make_set(c);
        info->lanes->next_lane = set->next_lane;
        // The borrowed head has to be cut loose before it is freed, or ln_free_lanes would follow
        // the link and release the lanes the record has just taken over.
        set->next_lane = nullptr;
        ln_free_lanes(set);
    }
    // Counts from 0 at the first real lane, not at the head node.
    LANE* lane(int i) { return lane_at(info->lanes, i); }

    ZO_INFO* info = nullptr;
};

// ---------------------------------------------------------------------------
// The lane count panel

struct InfoRun {
    int choose;        // -1 as it opens, 0 single lanes, 1 a block
    const char* typed; // null: as it opens
    int evenly;        // -1 as it opens, else the toggle set
};

// run_info: opens the panel, looks at how it opened, makes the run's
// changes and presses OK.
int run_info(ZO_INFO* info, const InfoRun& run, std::string* opened) {
    // The answer is queued before the panel is opened, because zo_lane_info_activate returns only
    // after the modal has ended. For the same reason the lambda can capture run and opened by
    // reference.
    ndtest_answer_modal([&](ND_WIDGET w) {
        // The opening state is packed into one string of count, choice, spacing and whether the
        // count field is usable, such as "6 block even count". If both choices were on it would
        // read "singleblock", so the comparison also proves that exactly one is set.
        ND_WIDGET group = ndres_child(w, LN_INFO_CHOICE);
        *opened = text_of(ndres_child(w, LN_INFO_COUNT)) + " " +
                  (ndtkit_toggle_get(ndres_child(group, 0)) ? "single" : "") +
                  (ndtkit_toggle_get(ndres_child(group, 1)) ? "block" : "") + " " +
                  (ndtkit_toggle_get(ndres_child(w, LN_INFO_EVENLY)) ? "even" : "odd") + " " +
                  (ndvgm_is_sensitive(ndres_child(w, LN_INFO_COUNT)) ? "count" : "-");
        // The choice comes before the typing because the single choice makes the count field
        // unusable: the row that opens as single and types "3" has to switch to a block first.
        if (run.choose >= 0) ndtest_press(ndres_child(group, run.choose));
        if (run.typed) ndtest_type(ndres_child(w, LN_INFO_COUNT), run.typed);
        // Sets the toggle to a given value, since a press would depend on how it happened to open.
        if (run.evenly >= 0) ndtkit_toggle_set(ndres_child(w, LN_INFO_EVENLY), run.evenly);
        ndtest_press(ndres_child(w, LN_INFO_OK));
    });
    return zo_lane_info_activate(zo_get_main_window(), info);
}

TEST_F(LanePanels, LaneCountPanelClampsKeepsAndChooses) {
    // The first two fields are what the record remembers before the panel opens. After OK, lanes
    // is the clamped count in use, while kept_count is the number as typed: "600" gives 500 lanes
    // but keeps 600, "1" gives 2 and keeps 1, and "two" reads as 0, so it gives 2 and keeps 0.
    struct Row {
        int32_t stored_single, stored_count;
        InfoRun run;
        const char* opened;
        int result, lanes;
        const char* alert; // "" none
        int32_t kept_count;
    } rows[] = {
        // never used: 6, a block, evenly spaced
        {-1, -1, {-1, nullptr, -1}, "6 block even count", LN_INFO_EVEN_BLOCK, 6, "", 6},
        {0, 9, {-1, "1", -1}, "9 block even count", LN_INFO_EVEN_BLOCK, 2, "at least 2", 1},
        {0, 9, {-1, "600", -1}, "9 block even count", LN_INFO_EVEN_BLOCK, 500, "at most 500", 600},
        {0, 9, {-1, "500", 0}, "9 block even count", LN_INFO_FIND_BLOCK, 500, "", 500},
        {0, 9, {-1, "two", 0}, "9 block even count", LN_INFO_FIND_BLOCK, 2, "at least 2", 0},
        // the single choice leaves the count alone and unusable
        {-1, 12, {0, nullptr, -1}, "12 block even count", LN_INFO_SINGLE, 0, "", 12},
        {1, 12, {-1, nullptr, -1}, "12 single even -", LN_INFO_SINGLE, 0, "", 12},
        {1, 12, {1, "3", 0}, "12 single even -", LN_INFO_FIND_BLOCK, 3, "", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.opened);
        info->lane_info_a = r.stored_single;
        info->lane_info_b = r.stored_count;
        // From here to num_sel_lanes the record is filled with leftovers that differ from what OK
        // should leave, so a reset that did not happen shows up below.
        info->num_block_points = 4;
        info->block_points[3] = 77;
        info->rubber_x = info->rubber_y = 5;
        info->num_lane_pts = 3;
        info->num_sel_lanes = 42;
        ndtest_clear_alerts();
        std::string opened;
        // Queued ahead of the run because the alert comes up inside run_info, and just for the
        // rows that expect one.
        if (*r.alert) ndtest_answer_alert(MH_OK);
        EXPECT_EQ(run_info(info, r.run, &opened), r.result);
        EXPECT_EQ(opened, r.opened);
        EXPECT_EQ(info->num_sel_lanes, r.lanes);
        // The choice is remembered as 1 for single lanes and 0 for a block, whichever way the
        // block is spaced.
        EXPECT_EQ(info->lane_info_a, r.result == LN_INFO_SINGLE ? 1 : 0);
        EXPECT_EQ(info->lane_info_b, r.kept_count);
        // A reset block counts one point, yet every slot must hold -1, including slot 3, which was
        // given 77 above.
        EXPECT_EQ(info->num_block_points, 1);
        for (int i = 0; i < ZO_BLOCK_POINTS; i++)
            EXPECT_EQ(info->block_points[i], -1) << i;
        EXPECT_EQ(info->rubber_x, -1);
        EXPECT_EQ(info->rubber_y, -1);
        EXPECT_EQ(info->num_lane_pts, 0);
        // Single lanes are collected point by point afterwards, so the point storage must already
        // exist although the number of points is 0.
        if (r.result == LN_INFO_SINGLE) {
            EXPECT_NE(info->lane_pts, nullptr);
        }
        if (*r.alert) {
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            EXPECT_NE(ndtest_alerts()[0].text.find(r.alert), std::string::npos)
                << ndtest_alerts()[0].text;
        } else {
            EXPECT_TRUE(ndtest_alerts().empty());
        }
    }
}

// Types 17 over the stored 9 before leaving, so a count that leaked through would show in
// lane_info_b. The point and lane counts must also keep their values, unlike after OK.
TEST_F(LanePanels, LaneCountPanelCancelAndEscapeChangeNothing) {
    // Cancel also cancels the unattended run's step that opened the panel
    const std::vector<std::function<void(ND_WIDGET)>> ends = {
        [](ND_WIDGET w) { ndtest_press(ndres_child(w, LN_INFO_CANCEL)); },
        [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); },
    };
    // Matched by index with the list above: Cancel leaves "tesk_cancel" in the trace, Escape does
    // not.
    const bool cancels_step[] = {true, false};
    for (size_t k = 0; k < ends.size(); k++) {
        // Remembers where this round's trace begins. Searching from the start would let the Escape
        // round find the entry left by the Cancel round.
        const size_t traced = install->trace().size();
        info->lane_info_a = 0;
        info->lane_info_b = 9;
        info->num_block_points = 3;
        info->num_sel_lanes = 4;
        ndtest_answer_modal([&](ND_WIDGET w) {
            ndtest_type(ndres_child(w, LN_INFO_COUNT), "17");
            ends[k](w);
        });
        EXPECT_EQ(zo_lane_info_activate(zo_get_main_window(), info), LN_INFO_CANCELLED) << k;
        EXPECT_EQ(info->lane_info_b, 9) << k;
        EXPECT_EQ(info->num_block_points, 3) << k;
        EXPECT_EQ(info->num_sel_lanes, 4) << k;
        // No queued answer is left over, which shows that the panel really opened and used it.
        EXPECT_EQ(ndtest_pending(), 0) << k;
        EXPECT_EQ(install->trace().find("tesk_cancel", traced) != std::string::npos,
                  cancels_step[k])
            << k;
    }
}

// ---------------------------------------------------------------------------
// The lane bounds panel (the lane edit's OK and Cancel end the edit state)

TEST_F(LanePanels, LaneBoundsPanelEndsTheEditButClosingAllDoesNot) {
    // a lane being corrected: widths 7/5 when the correction began, 9/3 now
    struct Row {
        const char* how;
        // OK shares the present total equally, 9 + 3 = 12 giving 6 and 6. The three ways of
        // cancelling bring back the saved 7 and 5, and closing all panels leaves 9 and 3 with the
        // edit still running.
        int state_after, left, right;
    } rows[] = {
        {"ok", SELECTING, 6, 6},
        {"cancel", SELECTING, 7, 5},
        {"close box", SELECTING, 7, 5},
        {"escape", SELECTING, 7, 5},
        {"close all", MODIFYING_LANES, 9, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.how);
        LANE* l = ln_make_lane();
        std::snprintf(l->lane_name, sizeof l->lane_name, "1");
        l->num_center_points = 2;
        // The coordinates are handed over to the lane; the test does not free them separately.
        l->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
        l->center_coords[0] = {50, 10};
        l->center_coords[1] = {50, 90};
        l->left_width = 9;
        l->right_width = 3;
        info->lanes->next_lane = l;
        // The lane being edited, the widths saved at the start and the state set below together
        // make up a correction in progress, and all of them must be in place before the panel
        // opens.
        info->edit_lane = l;
        info->saved_left_width = 7;
        info->saved_right_width = 5;
        zo_set_state(MODIFYING_LANES);
        zo_lane_bounds_activate(zo_get_main_window());
        ND_WIDGET first = zo_lane_bounds_window();
        ASSERT_NE(first, nullptr);
        // a second opening leaves one panel, the new one
        zo_lane_bounds_activate(zo_get_main_window());
        ND_WIDGET w = zo_lane_bounds_window();
        ASSERT_NE(w, nullptr);
        // Accepts either a reused window or a replaced one; it fails when the first window is
        // still alive beside a different second one.
        EXPECT_FALSE(ndvgm_window_is_alive(first) && first != w);
        EXPECT_EQ(info->zo_state, MODIFYING_LANES);
        const std::string how = r.how;
        if (how == "ok") ndtest_press(ndres_child(w, LN_BD_OK));
        if (how == "cancel") ndtest_press(ndres_child(w, LN_BD_CANCEL));
        if (how == "close box") ndtest_close(w);
        if (how == "escape") ndtest_key(w, NDKEY_ESCAPE);
        if (how == "close all") zo_close_all_panels();
        EXPECT_EQ(zo_lane_bounds_window(), nullptr);
        // The handle is stale by now and is used for nothing but the question whether its window
        // lives.
        EXPECT_FALSE(ndvgm_window_is_alive(w));
        EXPECT_EQ(info->zo_state, r.state_after);
        EXPECT_EQ(l->left_width, r.left);
        EXPECT_EQ(l->right_width, r.right);
        // the correction still running ends as Cancel ends it
        zo_lane_bounds_cancel();
        // Holds for every row, including those whose edit had already ended before this extra
        // cancel. The pointer has to be cleared before the lane is freed just below, or the record
        // would keep the address of a freed lane.
        EXPECT_EQ(info->edit_lane, nullptr);
        ln_free_lanes(info->lanes->next_lane);
        info->lanes->next_lane = nullptr;
    }
}

// ---------------------------------------------------------------------------
// The background panel

ND_WIDGET control(ND_WIDGET w, int child) {
    // The controls sit in a group of their own inside the panel, so the child numbers count within
    // that group; the chart is a direct child of the window.
    return ndres_child(ndres_child(w, LN_BG_CONTROLS), child);
}

// background_at: the baseline values a lane like the case's lane gets at
// angle.
std::vector<long long> background_at(const Lane& l, int angle) {
    // Works on a separate lane built from the case, so the expected values owe nothing to the lane
    // the panel has changed. The angle is set before the baseline is made from it, and the values
    // are filled in last.
    LANE* twin = make_lane(l);
    twin->max_angle = angle;
    ln_auto_baselines(&twin, 1);
    ln_baseline_values(twin);
    // The values belong to the twin, so they are copied out before it is freed.
    std::vector<long long> b(twin->baseline_values, twin->baseline_values + twin->num_data_values);
    ln_free_lane(twin);
    return b;
}

// Picks one series out of a table stored point by point. With 3 columns and k = 2 it takes the
// elements 2, 5, 8 and so on.
std::vector<long long> column(const std::vector<long long>& table, int columns, int k) {
    std::vector<long long> c;
    for (size_t i = (size_t)k; i < table.size(); i += (size_t)columns)
        c.push_back(table[i]);
    return c;
}

TEST_F(LanePanels, BackgroundPanelNeedsASelectedLane) {
    const Case* c = find_case("case", "none_selected");
    ASSERT_NE(c, nullptr) << "chart_tables.py did not run";
    // no lanes, then lanes of which none is selected: no modal opens (one
    // without a queued answer would fail the test)
    zo_lane_bkgd_activate(zo_get_main_window());
    use(*c);
    zo_lane_bkgd_activate(zo_get_main_window());
    // 30 is the angle the case's lanes start with, so it stands for an untouched lane here and in
    // the tests below.
    EXPECT_EQ(lane(0)->max_angle, 30);
    EXPECT_EQ(info->img_edited, 0);
}

TEST_F(LanePanels, BackgroundPanelChartsTheLaneAndFollowsTheSlider) {
    const Case* c = find_case("bkgd", "eight");
    ASSERT_NE(c, nullptr) << "chart_tables.py did not run";
    // A copy, because the loaded cases are shared by the tests. The pushed duplicate keeps its
    // selection and its name '1'; the lane in front of it is deselected and renamed '0', so a
    // panel that simply took the first lane would show the wrong title.
    Case two = *c;
    two.lanes.push_back(c->lanes[0]);
    two.lanes[0].selected = 0; // the panel takes the first selected lane
    two.lanes[0].name = "0";
    use(two);
    LANE* l = lane(1);
    const int n = l->num_data_values;
    ndtest_answer_modal([&](ND_WIDGET w) {
        ND_WIDGET chart = ndres_child(w, LN_BG_CHART);
        // as it opens: the lane's profile and baseline as numpy tabled them
        EXPECT_EQ(chart_title(chart), "Lane '1'");
        EXPECT_EQ(ndtkit_chart_get_series_count(chart), 3);
        EXPECT_EQ(ndtkit_chart_get_point_count(chart), n);
        EXPECT_EQ(ndtkit_chart_get_label(chart), ND_CHART_S32);
        EXPECT_EQ(ndtkit_chart_get_kind(chart), ND_CHART_LINES);
        // Masking both flags and expecting one checks two things at once: the first series
        // supplies the x values, and the readout is off.
        EXPECT_EQ(ndtkit_chart_get_flags(chart) & (ND_CHART_X_SERIES | ND_CHART_READOUT_ON),
                  ND_CHART_X_SERIES);
        // Compares the whole table in one go; its three columns are x, profile and baseline.
        EXPECT_EQ(chart_values(chart), c->table);
        ND_CHART_AXIS x{};
        ASSERT_EQ(ndtkit_chart_get_axis(chart, 0, &x), 1);
        EXPECT_EQ(x.min, 0);
        EXPECT_EQ(x.max, c->axis_end);
        EXPECT_EQ(x.major, 10);
        EXPECT_EQ(x.minor, 0);
        ND_CHART_AXIS_REC xr{}, yr{};
        ndtkit_chart_get_x_axis(chart, &xr);
        ndtkit_chart_get_y_axis(chart, &yr);
        EXPECT_EQ(xr.decimals, 0);
        EXPECT_EQ(xr.first, 0);
        EXPECT_EQ(xr.width, 100);
        EXPECT_EQ(xr.count, n);
        EXPECT_EQ(yr.divisions, 5);
        EXPECT_EQ(ndtkit_slider_get_value(control(w, LN_BG_ANGLE)), 30);
        EXPECT_EQ(text_of(control(w, LN_BG_FIELD)), "30");
        // the slider remakes the lane's background and the chart shows it
        ndtest_slide(control(w, LN_BG_ANGLE), 10);
        EXPECT_EQ(l->max_angle, 10);
        EXPECT_EQ(text_of(control(w, LN_BG_FIELD)), "10");
        const std::vector<long long> at10 = background_at(c->lanes[0], 10);
        // Column 2, the baseline, must follow the new angle, while column 1, the profile, must
        // stay as it was at the opening.
        EXPECT_EQ(column(chart_values(chart), 3, 2), at10);
        EXPECT_EQ(column(chart_values(chart), 3, 1), column(c->table, 3, 1));
        ndtest_press(control(w, LN_BG_CANCEL));
    });
    zo_lane_bkgd_activate(zo_get_main_window());
    // Cancel: the angle and background of the opening come back
    EXPECT_EQ(l->max_angle, 30);
    // Checks the baseline values as well as the angle, since putting back the angle alone would
    // leave the lane with the background made for 10.
    EXPECT_EQ(std::vector<long long>(l->baseline_values, l->baseline_values + n),
              background_at(c->lanes[0], 30));
    EXPECT_EQ(lane(0)->max_angle, 30);
    EXPECT_EQ(info->img_edited, 0);
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(LanePanels, BackgroundPanelOkTakesOnlyATypedAngleInRange) {
    const Case* c = find_case("case", "plain");
    ASSERT_NE(c, nullptr) << "chart_tables.py did not run";
    // The slider is moved to 20 before the typing, so an expected angle of 20 means the text was
    // refused and the slider's value was used. Accepted are whole numbers from 1 to 89, with
    // spaces around them allowed; "12.5", "0", "90", "-5", an empty field and a number too large
    // for 32 bits are refused.
    struct Row {
        const char* typed;
        int all, requant, angle;
    } rows[] = {
        {"12", 0, 0, 12},   {" 45 ", 1, 1, 45}, {"abc", 0, 1, 20},         {"", 1, 0, 20},
        {"12.5", 0, 0, 20}, {"90", 0, 0, 20},   {"0", 0, 0, 20},           {"89", 0, 0, 89},
        {"1", 0, 0, 1},     {"-5", 0, 0, 20},   {"99999999999", 0, 0, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("typed '") + r.typed + "'");
        use(*c);
        info->img_edited = 0;
        // With -1 in both fields the toggles open off, which the first two checks in the panel
        // confirm.
        info->lane_bkgd_a = info->lane_bkgd_b = -1;
        // lane 0 is the first selected
        ndtest_answer_modal([&](ND_WIDGET w) {
            EXPECT_EQ(ndtkit_toggle_get(control(w, LN_BG_ALL)), 0);
            EXPECT_EQ(ndtkit_toggle_get(control(w, LN_BG_REQUANT)), 0);
            // Moving the slider rewrites the field's text, so it has to come before the typing or
            // it would overwrite what was typed.
            ndtest_slide(control(w, LN_BG_ANGLE), 20);
            ndtest_type(control(w, LN_BG_FIELD), r.typed);
            // A press flips the toggle, so this relies on its having opened off.
            if (r.all) ndtest_press(control(w, LN_BG_ALL));
            if (r.requant) ndtest_press(control(w, LN_BG_REQUANT));
            ndtest_press(control(w, LN_BG_OK));
        });
        zo_lane_bkgd_activate(zo_get_main_window());
        EXPECT_EQ(lane(0)->max_angle, r.angle);
        for (int i = 1; i < (int)c->lanes.size(); i++)
            EXPECT_EQ(lane(i)->max_angle, r.all ? r.angle : 30) << i;
        // The last lane is not the one the panel opened on, so its baseline shows whether the
        // change spread. Without the all toggle it must still equal the baseline stored in the
        // case.
        const int last = (int)c->lanes.size() - 1;
        const std::vector<long long> b(lane(last)->baseline_values,
                                       lane(last)->baseline_values + lane(last)->num_data_values);
        EXPECT_EQ(b, r.all ? background_at(c->lanes[(size_t)last], r.angle)
                           : std::vector<long long>(c->lanes[(size_t)last].base.begin(),
                                                    c->lanes[(size_t)last].base.end()));
        // Both toggles are remembered on OK, even in rows where the typed angle was refused.
        EXPECT_EQ(info->lane_bkgd_a, r.all);
        EXPECT_EQ(info->lane_bkgd_b, r.requant);
        // A refused text does not cancel the change: OK still applies the slider's 20 and marks
        // the image as edited.
        EXPECT_EQ(info->img_edited, 1);
        // Freed every round, because use() would otherwise overwrite the link to these lanes.
        ln_free_lanes(info->lanes->next_lane);
        info->lanes->next_lane = nullptr;
    }
    // the toggles open as they were left
    use(*c);
    info->lane_bkgd_a = info->lane_bkgd_b = 1;
    ndtest_answer_modal([&](ND_WIDGET w) {
        EXPECT_EQ(ndtkit_toggle_get(control(w, LN_BG_ALL)), 1);
        EXPECT_EQ(ndtkit_toggle_get(control(w, LN_BG_REQUANT)), 1);
        ndtest_key(w, NDKEY_ESCAPE);
    });
    zo_lane_bkgd_activate(zo_get_main_window());
    EXPECT_EQ(ndtest_pending(), 0);
}

// With no data values there is nothing to draw, yet the slider and OK must still work: the new
// angle 40 is stored while the chart and the lane both stay at 0 points.
TEST_F(LanePanels, BackgroundPanelOfALaneWithoutAProfileShowsAnEmptyChart) {
    const Case* c = find_case("bkgd", "empty");
    ASSERT_NE(c, nullptr) << "chart_tables.py did not run";
    use(*c);
    ndtest_answer_modal([&](ND_WIDGET w) {
        ND_WIDGET chart = ndres_child(w, LN_BG_CHART);
        EXPECT_EQ(chart_title(chart), "Lane '9'");
        EXPECT_EQ(ndtkit_chart_get_point_count(chart), 0);
        ndtest_slide(control(w, LN_BG_ANGLE), 40);
        EXPECT_EQ(ndtkit_chart_get_point_count(chart), 0);
        ndtest_press(control(w, LN_BG_OK));
    });
    zo_lane_bkgd_activate(zo_get_main_window());
    EXPECT_EQ(lane(0)->max_angle, 40);
    EXPECT_EQ(lane(0)->num_data_values, 0);
    EXPECT_EQ(ndtest_pending(), 0);
}

// ---------------------------------------------------------------------------
// The profile window

ND_WIDGET prf_option(ND_WIDGET w, int k) {
    // The option toggles lie two groups down, in the options group inside the controls group, so k
    // counts within the innermost one.
    return ndres_child(ndres_child(ndres_child(w, LN_PRF_CONTROLS), LN_PRF_OPTIONS), k);
}

TEST_F(LanePanels, ProfileWindowChartsAgreeWithNumpy) {
    struct Row {
        const char* name;
        // Handed to the window apart from the lanes and the options, so it has to match the depth
        // the case's table was made for: 2 for the two rows whose names end in 16.
        int bytes_per_pixel;
    } rows[] = {{"ten_2000", 1},       {"invert16", 2},       {"stack_subtract", 1},
                {"subtract_log16", 2}, {"one_lane_stack", 1}, {"no_profile", 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Case* c = find_case("case", r.name);
        ASSERT_NE(c, nullptr) << "chart_tables.py did not run";
        use(*c);
        // use() links the lanes but leaves this count alone, so it is added up here. The window is
        // expected to correct it when it drops lanes.
        info->num_sel_lanes = 0;
        for (const Lane& l : c->lanes)
            info->num_sel_lanes += l.selected;
        // The options go into the record before the window opens, because it takes its toggles
        // from there: subtract, stack and log in the first three fields, inversion in the fourth.
        info->lane_profile_a = c->subtract;
        info->lane_profile_b = c->stack;
        info->lane_profile_c = c->log;
        info->ln_prf_invlog = c->invert;
        zo_lane_profile_activate(zo_get_main_window(), info->lanes, r.bytes_per_pixel);
        ND_WIDGET w = zo_lane_profile_window();
        ASSERT_NE(w, nullptr);
        ND_WIDGET chart = ndres_child(w, LN_PRF_CHART);
        EXPECT_EQ(ndtkit_chart_get_series_count(chart), c->cols);
        EXPECT_EQ(ndtkit_chart_get_point_count(chart), c->rows);
        EXPECT_EQ(chart_values(chart), c->table);
        EXPECT_EQ(chart_title(chart), "Lane profiles");
        const int flags = ndtkit_chart_get_flags(chart);
        EXPECT_EQ(flags & (ND_CHART_X_SERIES | ND_CHART_READOUT_ON), ND_CHART_X_SERIES);
        // Inversion brings the logarithmic axis with it, even when the log option itself is off.
        EXPECT_EQ((flags & ND_CHART_LOG_Y) != 0, c->log || c->invert);
        ND_CHART_AXIS x{};
        ASSERT_EQ(ndtkit_chart_get_axis(chart, 0, &x), 1);
        EXPECT_EQ(x.max, ln_axis_end(c->rows));
        EXPECT_EQ(x.major, 20);
        EXPECT_EQ(x.minor, 5);
        // each lane's series: its name and its colour
        const int colors[7] = {3, 4, 5, 6, 7, 10, 9};
        for (int k = 0; k < c->lanes_shown; k++) {
            const int series = k + 2;
            // shown holds the case's lane numbers in display order, so a label is compared with
            // the right lane even when others were left out.
            EXPECT_EQ(series_label(chart, series), c->lanes[(size_t)c->shown[(size_t)k]].name);
            EXPECT_EQ(ndtkit_chart_get_series_color(chart, series),
                      ndvgm_color_by_index(colors[series % 7]));
        }
        // the lanes left out are deselected and no longer counted
        int selected = 0;
        for (size_t i = 0; i < c->lanes.size(); i++) {
            EXPECT_EQ((lane((int)i)->f & LANE_SELECTED) != 0, c->selected_after[i] != 0) << i;
            selected += c->selected_after[i];
        }
        // The count is compared just for cases that drop lanes.
        if (c->dropped) {
            EXPECT_EQ(info->num_sel_lanes, selected);
        }
        // Stacking needs at least two lanes, so its toggle must be unusable when one or none is
        // shown.
        EXPECT_EQ(ndvgm_is_sensitive(prf_option(w, LN_PRF_STACK)), c->lanes_shown > 1);
        // and the chart draws them so: every lane's line, the log axis
        // where the options ask for it, the title and each lane's label
        NdChartShown drawn;
        ASSERT_EQ(ndtest_chart_shown(chart, &drawn), 1);
        EXPECT_EQ(drawn.series_drawn, c->lanes_shown);
        EXPECT_EQ(drawn.log_y, c->log || c->invert ? 1 : 0);
        // Stops here when nothing was drawn, as the next check reads the first text.
        ASSERT_FALSE(drawn.texts.empty());
        EXPECT_EQ(drawn.texts[0], "Lane profiles");
        // One text for the title and one for each lane shown.
        EXPECT_EQ((int)drawn.texts.size(), 1 + c->lanes_shown);
        // The window is closed before the lanes it charts are freed.
        zo_lane_profile_deactivate();
        EXPECT_EQ(zo_lane_profile_window(), nullptr);
        ln_free_lanes(info->lanes->next_lane);
        info->lanes->next_lane = nullptr;
    }
}

TEST_F(LanePanels, ProfileWindowOptionsExcludeEachOtherAndAreRemembered) {
    const Case* c = find_case("case", "plain");
    ASSERT_NE(c, nullptr) << "chart_tables.py did not run";
    use(*c);
    // nothing for no lane set or an empty one
    zo_lane_profile_activate(zo_get_main_window(), nullptr, 1);
    LANE* empty = ln_make_lane();
    zo_lane_profile_activate(zo_get_main_window(), empty, 1);
    ln_free_lanes(empty);
    EXPECT_EQ(zo_lane_profile_window(), nullptr);

    struct Row {
        const char* how;
    } rows[] = {{"close box"}, {"escape"}, {"close"}, {"close all"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.how);
        // With -1 in the first three fields, as though never set, the window must open with all
        // toggles off.
        info->lane_profile_a = info->lane_profile_b = info->lane_profile_c = -1;
        info->ln_prf_invlog = 0;
        zo_lane_profile_activate(zo_get_main_window(), info->lanes, 1);
        ND_WIDGET w = zo_lane_profile_window();
        ASSERT_NE(w, nullptr);
        ND_WIDGET chart = ndres_child(w, LN_PRF_CHART);
        // a second command refreshes the same window
        zo_lane_profile_activate(zo_get_main_window(), info->lanes, 1);
        EXPECT_EQ(zo_lane_profile_window(), w);
        // Captures w by reference, so after w is reassigned further down the same lambda reads the
        // new window. The digits stand for subtract, stack, log and invert, in that order.
        auto opts = [&] {
            std::string s;
            for (int k = 0; k < 4; k++)
                s += ndtkit_toggle_get(prf_option(w, k)) ? '1' : '0';
            return s;
        };
        EXPECT_EQ(opts(), "0000");
        ndtest_press(prf_option(w, LN_PRF_STACK));
        ndtest_press(prf_option(w, LN_PRF_SUBTRACT));
        // Both options act together and the chart follows each press at once, without any
        // confirming button.
        EXPECT_EQ(chart_values(chart), find_case("case", "stack_subtract")->table);
        // the log axis switches inversion and stacking off, and the other way
        ndtest_press(prf_option(w, LN_PRF_INVERT));
        // Inversion has switched stacking off, while subtraction, which excludes neither, stays
        // on.
        EXPECT_EQ(opts(), "1001");
        EXPECT_EQ(chart_values(chart), [&] {
            // invert alone with subtraction is no numpy case: check the
            // inversion of the plain subtracted values instead
            std::vector<long long> t = find_case("case", "subtract")->table;
            // Skips column 0, the x values, and inverts the rest within 0 to 255. A result of 0
            // becomes 1, since zero has no logarithm: 200 turns into 55, and 255 into 1. Using
            // this case's column count assumes that the subtracted table is just as wide.
            for (size_t i = 0; i < t.size(); i++)
                if (i % (size_t)c->cols) t[i] = 255 - t[i] == 0 ? 1 : 255 - t[i];
            return t;
        }());
        ndtest_press(prf_option(w, LN_PRF_STACK));
        ndtest_press(prf_option(w, LN_PRF_LOG));
        // After these two presses inversion and stacking are both off again, and subtraction and
        // log remain.
        EXPECT_EQ(opts(), "1010");
        EXPECT_NE(ndtkit_chart_get_flags(chart) & ND_CHART_LOG_Y, 0);
        const std::string how = r.how;
        if (how == "close box") ndtest_close(w);
        if (how == "escape") ndtest_key(w, NDKEY_ESCAPE);
        if (how == "close")
            ndtest_press(ndres_child(ndres_child(w, LN_PRF_CONTROLS), LN_PRF_CLOSE));
        if (how == "close all") zo_close_all_panels();
        EXPECT_EQ(zo_lane_profile_window(), nullptr);
        EXPECT_FALSE(ndvgm_window_is_alive(w));
        // The fields spell out the last toggles, 1010. They must be stored on every way of
        // closing, since none of the four counts as a cancel.
        EXPECT_EQ(info->lane_profile_a, 1);
        EXPECT_EQ(info->lane_profile_b, 0);
        EXPECT_EQ(info->lane_profile_c, 1);
        EXPECT_EQ(info->ln_prf_invlog, 0);
        // and the next window opens with them
        zo_lane_profile_activate(zo_get_main_window(), info->lanes, 1);
        w = zo_lane_profile_window();
        EXPECT_EQ(opts(), "1010");
        zo_lane_profile_deactivate();
    }
}

// Both panels are opened and the main window is destroyed under them, without either being closed
// by its own command.
TEST_F(LanePanels, PanelsThatWentWithTheMainWindowCountAsClosed) {
    const Case* c = find_case("case", "plain");
    ASSERT_NE(c, nullptr) << "chart_tables.py did not run";
    use(*c);
    zo_lane_profile_activate(zo_get_main_window(), info->lanes, 1);
    zo_lane_bounds_activate(zo_get_main_window());
    ASSERT_NE(zo_lane_profile_window(), nullptr);
    ASSERT_NE(zo_lane_bounds_window(), nullptr);
    ndvgm_window_destroy(win);
    // The lookups must answer null here, not hand back the handle of a window that no longer
    // exists.
    EXPECT_EQ(zo_lane_profile_window(), nullptr);
    EXPECT_EQ(zo_lane_bounds_window(), nullptr);
    // Closing all panels must also work when they are already gone; TearDown does it once more.
    zo_close_all_panels();
}

TEST_F(LanePanels, ProfileWindowPrintsAndExportsItsChart) {
    const Case* c = find_case("case", "plain");
    ASSERT_NE(c, nullptr) << "chart_tables.py did not run";
    use(*c);
    zo_lane_profile_activate(zo_get_main_window(), info->lanes, 1);
    ND_WIDGET w = zo_lane_profile_window();
    ASSERT_NE(w, nullptr);
    ND_WIDGET controls = ndres_child(w, LN_PRF_CONTROLS);
    // the print dialog opens (and is cancelled): nothing more happens
    ndtest_answer_print(0, ND_DEST_PRINTER);
    ndtest_press(ndres_child(controls, LN_PRF_PRINT));
    // Shows that the press really opened the print dialog and used up the queued reply.
    EXPECT_EQ(ndtest_pending(), 0);
    // the export writes the chart's table where the picker says
    const std::string csv = install->file("profiles.csv");
    // The picker's reply is queued before the press, because the export asks for the file while
    // the press is being handled.
    ndtest_answer_files({csv});
    ndtest_press(ndres_child(controls, LN_PRF_EXPORT));
    EXPECT_EQ(ndtest_pending(), 0);
    std::FILE* f = std::fopen(csv.c_str(), "r");
    ASSERT_NE(f, nullptr);
    int lines = 0;
    // ch is an int so that EOF stays distinct from every byte value. The loop counts line ends,
    // and more than one is required, so a file with a single line would fail.
    for (int ch; (ch = std::fgetc(f)) != EOF;)
        lines += ch == '\n';
    std::fclose(f);
    EXPECT_GT(lines, 1);
    // Neither printing nor exporting may close or replace the window.
    EXPECT_EQ(zo_lane_profile_window(), w);
}

// every_text_shows: each label, caption and button text of the window and
// its groups shows whole.
void every_text_shows(ND_WIDGET parent, const std::string& where) {
    // Goes down through the nested groups and stops at widgets without children. The path it
    // builds, such as "ln_bg/1/0", tells a failing check's reader which child to look at.
    for (int i = 0; i < ndres_child_count(parent); i++) {
        ND_WIDGET w = ndres_child(parent, i);
        const std::string at = where + "/" + std::to_string(i);
        EXPECT_NE(ndtest_text_shown(w), 0) << at;
        every_text_shows(w, at);
    }
}

// The two modal panels can be examined only from inside their answers, while they are open, and
// are then cancelled. The bounds and profile windows stay open after activation, so they are
// walked directly and left for TearDown to close.
TEST_F(LanePanels, EveryPanelShowsItsTextsWhole) {
    const Case* c = find_case("case", "plain");
    ASSERT_NE(c, nullptr) << "chart_tables.py did not run";
    use(*c);
    ndtest_answer_modal([](ND_WIDGET w) {
        every_text_shows(w, "ln_info");
        ndtest_press(ndres_child(w, LN_INFO_CANCEL));
    });
    zo_lane_info_activate(zo_get_main_window(), info);
    ndtest_answer_modal([](ND_WIDGET w) {
        every_text_shows(w, "ln_bg");
        ndtest_press(control(w, LN_BG_CANCEL));
    });
    zo_lane_bkgd_activate(zo_get_main_window());
    zo_lane_bounds_activate(zo_get_main_window());
    every_text_shows(zo_lane_bounds_window(), "ln_bd");
    zo_lane_profile_activate(zo_get_main_window(), info->lanes, 1);
    every_text_shows(zo_lane_profile_window(), "ln_prf");
    EXPECT_EQ(ndtest_pending(), 0);
}

} // namespace
