// The lane charts' tables against numpy (tests/lanes/chart_tables.py):
// the profile window's table for every option alone and together, 8 and 16
// bits, the value limit (ten 2000-row lanes: seven shown, three
// deselected), lanes without a profile or a baseline; the background
// table and its axis end; and what a missing lane gives.

#include "lanes/ln_table.h"
#include "tests/lanes/chart_cases.h"

#include <gtest/gtest.h>

#include <vector>

using namespace chart_cases;

namespace {

// Flattens rows x columns cells into one vector, widened to 64 bits so it compares directly with
// the numbers in the case file. The sizes are multiplied as size_t, so a large table cannot
// overflow int, and a table of 0 rows gives an empty vector.
std::vector<long long> values(const LN_TABLE& t) {
    return std::vector<long long>(t.values, t.values + (size_t)t.rows * (size_t)t.columns);
}

TEST(LnTable, ProfileTablesAgreeWithNumpy) {
    const std::vector<Case> cases = load();
    ASSERT_FALSE(cases.empty()) << "chart_tables.py did not run";
    int seen = 0;
    for (const Case& c : cases) {
        if (c.kind != "case") continue;
        seen++;
        LANE* head = make_set(c);
        // Filled by position: the order must match the fields of LN_PROFILE_OPTS.
        LN_PROFILE_OPTS opts{c.subtract, c.stack, c.log, c.invert, c.maxv};
        LN_PROFILE_TABLE t;
        EXPECT_EQ(ln_profile_table(head, &opts, &t), c.lanes_shown) << c.name;
        EXPECT_EQ(t.lanes, c.lanes_shown) << c.name;
        EXPECT_EQ(t.dropped, c.dropped) << c.name;
        EXPECT_EQ(t.skipped, c.skipped) << c.name;
        EXPECT_EQ(t.table.rows, c.rows) << c.name;
        EXPECT_EQ(t.table.columns, c.cols) << c.name;
        // Fatal on a mismatch, because the loop below indexes c.shown up to t.lanes.
        ASSERT_EQ((int)c.shown.size(), t.lanes) << c.name;
        for (int k = 0; k < t.lanes; k++)
            EXPECT_EQ(t.shown[k], lane_at(head, c.shown[(size_t)k])) << c.name << " column " << k;
        // Read after the call, since building the table can clear LANE_SELECTED on lanes of the
        // set. The walk starts past the head, which only anchors the list.
        std::vector<int> selected;
        for (LANE* l = head->next_lane; l; l = l->next_lane)
            selected.push_back((l->f & LANE_SELECTED) ? 1 : 0);
        EXPECT_EQ(selected, c.selected_after) << c.name;
        EXPECT_EQ(values(t.table), c.table) << c.name;
        ln_profile_table_free(&t);
        EXPECT_EQ(t.table.values, nullptr);
        EXPECT_EQ(t.shown, nullptr);
        ln_free_lanes(head);
    }
    // Cases of the other kind are skipped above, so without this count a case file holding none of
    // this kind would pass.
    EXPECT_GE(seen, 10);
}

TEST(LnTable, BackgroundTablesAgreeWithNumpy) {
    const std::vector<Case> cases = load();
    ASSERT_FALSE(cases.empty()) << "chart_tables.py did not run";
    int seen = 0;
    for (const Case& c : cases) {
        if (c.kind != "bkgd") continue;
        seen++;
        // A background case uses its first lane alone, outside a set, hence ln_free_lane at the
        // end; at() throws if the case lists no lane.
        LANE* lane = make_lane(c.lanes.at(0));
        LN_TABLE t;
        EXPECT_EQ(ln_bkgd_table(lane, &t), 1) << c.name;
        EXPECT_EQ(t.rows, lane->num_data_values) << c.name;
        EXPECT_EQ(t.columns, 3) << c.name;
        EXPECT_EQ(values(t), c.table) << c.name;
        EXPECT_EQ(ln_axis_end(c.axis_n), c.axis_end) << c.name;
        ln_table_free(&t);
        ln_free_lane(lane);
    }
    EXPECT_GE(seen, 4);
}

TEST(LnTable, AxisEndRoundsUpToTens) {
    // Multiples of ten stay as they are (10 gives 10), 11 goes up to 20, and a negative count
    // gives 0.
    const int cases[][2] = {{-3, 0}, {0, 0}, {1, 10}, {9, 10}, {10, 10}, {11, 20}, {2000, 2000}};
    for (const auto& c : cases)
        EXPECT_EQ(ln_axis_end(c[0]), c[1]) << c[0];
}

TEST(LnTable, NoLaneGivesNoTable) {
    // Starts with a made-up non-null pointer and a 5 x 5 size, so the checks show that the failed
    // call resets the table. The pointer must never be read or freed.
    LN_TABLE t{reinterpret_cast<int32_t*>(8), 5, 5};
    EXPECT_EQ(ln_bkgd_table(nullptr, &t), 0);
    EXPECT_EQ(t.values, nullptr);
    EXPECT_EQ(t.rows, 0);
    EXPECT_EQ(ln_bkgd_table(nullptr, nullptr), 0);
    ln_table_free(nullptr);
    ln_profile_table_free(nullptr);
    // an empty set shows nothing
    LANE* head = ln_make_lane();
    // Every option is on, so each one meets a set that has a head and no lanes.
    LN_PROFILE_OPTS opts{1, 1, 1, 1, 255};
    LN_PROFILE_TABLE p;
    EXPECT_EQ(ln_profile_table(head, &opts, &p), 0);
    EXPECT_EQ(p.table.values, nullptr);
    EXPECT_EQ(p.shown, nullptr);
    ln_free_lanes(head);
}

} // namespace
