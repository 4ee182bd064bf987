// Standard values of bands and blot cells: each lane evaluated against the
// rows placed in its own lane, the standard-band flag following the
// markers, the Robust fallback, lanes of unknown tiers left alone, the
// molecular-weight and isoelectric-point fits with their guards, the lane
// helpers, and blot concentrations.

#include "calibration/std_int.h"
#include "calibration/std_lane.h"
#include "calibration/std_sort.h"
#include "core/kx_mem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t STD_FLAGS = MARKER_ACTIVE | MARKER_ASSIGNED;

MARKER mk(int lane, double x, double y, double value, uint32_t flags = STD_FLAGS) {
    MARKER m{};
    m.lane_num = lane;
    m.x = x;
    m.y = y;
    m.value = value;
    m.flags = flags;
    return m;
}

// Gel: lanes (straight, centre x, rows 0 to 1000, widths 10), their bands,
// one standards list in the one slot, and the image record.
struct Gel {
    LANE* lanes = ln_make_lane();
    SPOT* bands = sp_make_spot();
    STDLIST* list = std_new_list();
    IMG_INFO info{};
    Gel() {
        // 100 x 10^-1 / 10: a lane of 1000 rows is 1000 long
        info.y_resolution = 100;
        info.y_scale = -1;
    }
    ~Gel() {
        ln_free_lanes(lanes);
        sp_free_list(bands);
        std_free_list(list);
    }
    LANE* lane(int number, int x, int tier = 0, int top = 0, int bottom = 1000) {
        LANE* l = ln_make_lane();
        l->lane_number = number;
        l->tier_num = tier;
        l->left_width = l->right_width = 10;
        l->num_center_points = 2;
        l->center_coords = (LN_POINT*)kx_alloc_msg(2 * sizeof(LN_POINT));
        l->center_coords[0] = LN_POINT{x, top};
        l->center_coords[1] = LN_POINT{x, bottom};
        LANE* tail = lanes;
        while (tail->next_lane)
            tail = tail->next_lane;
        tail->next_lane = l;
        return l;
    }
    SPOT* band(int x, int y, double value = 42) {
        SPOT* s = sp_make_spot();
        s->x = x;
        s->y = y;
        s->value = value;
        SPOT* tail = bands;
        while (tail->next)
            tail = tail->next;
        tail->next = s;
        return s;
    }
    Gel& add(const MARKER& m) {
        EXPECT_EQ(std_add_marker(list, &m), 1);
        return *this;
    }
    void calc() { EXPECT_EQ(std_lane_spots_calc(&info, lanes, bands, &list, 1), 0); }
};

} // namespace

// Two lanes with the same standards running at different heights: a band at
// one row gets the value of its own lane's rows.
TEST(StandardValues, EachLaneByItsOwnRows) {
    Gel gel;
    gel.lane(1, 100);
    gel.lane(2, 200);
    gel.add(mk(1, 100, 100, 1000)).add(mk(1, 100, 200, 500));
    gel.add(mk(2, 200, 150, 1000)).add(mk(2, 200, 250, 500));
    gel.list->int_method = STD_LINEAR;
    SPOT* a = gel.band(100, 150);
    SPOT* b = gel.band(200, 150);
    SPOT* c = gel.band(200, 175);
    SPOT* d = gel.band(100, 300);
    gel.calc();
    EXPECT_DOUBLE_EQ(a->value, 750);
    EXPECT_DOUBLE_EQ(b->value, 1000);
    EXPECT_DOUBLE_EQ(c->value, 875);
    EXPECT_DOUBLE_EQ(d->value, 0); // beyond the rows: the last two extended
    EXPECT_EQ(gel.lanes->next_lane->int_method, STD_LINEAR);
    EXPECT_EQ(gel.list->int_method_used, STD_LINEAR);
    // with no extrapolation the value says it has none
    gel.list->extrap_method = STD_EXT_NONE;
    gel.calc();
    EXPECT_EQ(d->value, -STD_BIG_FLOAT);
    EXPECT_DOUBLE_EQ(a->value, 750);
}

// A band on an assigned standard (rounded x and y) is a standard band; when
// the marker moves the flag follows it at the next computation.
TEST(StandardValues, StandardBandFollowsTheMarker) {
    Gel gel;
    gel.lane(1, 100);
    gel.add(mk(1, 100, 100.4, 1000)).add(mk(1, 100, 200, 500));
    gel.list->int_method = STD_LINEAR;
    SPOT* on = gel.band(100, 100);
    SPOT* below = gel.band(100, 110);
    below->flags2 = SPOT2_STANDARD | SPOT2_SELECTED; // stale flag, and one not ours
    gel.calc();
    EXPECT_NE(on->flags2 & SPOT2_STANDARD, 0u);
    EXPECT_EQ(below->flags2, (uint32_t)SPOT2_SELECTED);
    EXPECT_NEAR(on->value, 1000 + 500 * 0.4 / 99.6, 1e-9); // rows at 100.4 and 200

    MARKER moved = mk(1, 100, 110, 1000);
    ASSERT_EQ(std_set_marker(gel.list, &moved), 1);
    gel.calc();
    EXPECT_EQ(on->flags2 & SPOT2_STANDARD, 0u);
    EXPECT_NE(below->flags2 & SPOT2_STANDARD, 0u);
    EXPECT_DOUBLE_EQ(below->value, 1000);
}

// Robust cannot value a band above the top row (its relative position lies
// before the first point): the band takes the Reciprocal value, and the
// lane says Reciprocal ran.
TEST(StandardValues, RobustFallsBackToReciprocal) {
    Gel gel;
    gel.lane(1, 100);
    double ys[] = {100, 200, 300, 400}, vs[] = {1000, 500, 250, 125};
    for (int i = 0; i < 4; i++)
        gel.add(mk(1, 100, ys[i], vs[i]));
    gel.list->int_method = STD_ROBUST;
    SPOT* above = gel.band(100, 50);
    gel.calc();
    EXPECT_DOUBLE_EQ(above->value, 1250); // Reciprocal outside the rows: Linear
    EXPECT_EQ(gel.lanes->next_lane->int_method, STD_RECIPROCAL);
    EXPECT_EQ(gel.list->int_method_used, STD_RECIPROCAL);
    EXPECT_EQ(gel.list->int_method, STD_ROBUST);
}

TEST(StandardValues, UnknownTiersKeepTheirValues) {
    Gel gel;
    gel.lane(1, 100);
    LANE* two = gel.lane(2, 200, 1);
    LANE* neg = gel.lane(3, 300, -1);
    LANE* flat = gel.lane(4, 400);
    flat->num_center_points = 0; // no centre line
    two->int_method = neg->int_method = flat->int_method = 99;
    gel.add(mk(1, 100, 100, 1000)).add(mk(1, 100, 200, 500));
    gel.list->int_method = STD_LINEAR;
    SPOT* inside = gel.band(100, 150);
    SPOT* b2 = gel.band(200, 100);
    SPOT* b3 = gel.band(300, 100);
    b2->flags2 = b3->flags2 = SPOT2_STANDARD;
    gel.calc();
    EXPECT_DOUBLE_EQ(inside->value, 750);
    for (SPOT* s : {b2, b3}) {
        EXPECT_EQ(s->value, 42);
        EXPECT_EQ(s->flags2, (uint32_t)SPOT2_STANDARD);
    }
    EXPECT_EQ(two->int_method, 99);
    EXPECT_EQ(neg->int_method, 99);
    // a second slot that is empty is no tier either
    STDLIST* slots[2] = {gel.list, nullptr};
    EXPECT_EQ(std_lane_spots_calc(&gel.info, gel.lanes, gel.bands, slots, 2), 0);
    EXPECT_EQ(b2->value, 42);
    // nothing at all without two standards in slot 0
    STDLIST* lone = std_new_list();
    MARKER m = mk(1, 100, 100, 1);
    std_add_marker(lone, &m);
    inside->value = 7;
    EXPECT_EQ(std_lane_spots_calc(&gel.info, gel.lanes, gel.bands, &lone, 1), 0);
    EXPECT_EQ(std_lane_spots_calc(&gel.info, gel.lanes, gel.bands, nullptr, 1), 0);
    EXPECT_EQ(inside->value, 7);
    std_free_list(lone);
}

// The molecular-weight fit: rows 1000 at row 100 and 100 at row 200 of a
// lane 1000 long give migration = 400 - 100 log10(value), so a band at row
// y has 10^((400 - y) / 100).
TEST(StandardValues, MolecularWeightFit) {
    struct Case {
        int y;
        double ief, mw;
    } cases[] = {
        {150, std::pow(10.0, 2.5), 300},
        {183, std::pow(10.0, 2.17), 100}, // 147.9
        {182, std::pow(10.0, 2.18), 200}, // 151.4
        {250, std::pow(10.0, 1.5), 0},
    };
    for (int method : {STD_IEF, STD_MOLE_WGT}) {
        Gel gel;
        LANE* lane = gel.lane(1, 100);
        gel.add(mk(1, 100, 100, 1000)).add(mk(1, 100, 200, 100));
        gel.list->int_method = method;
        std::vector<SPOT*> bands;
        for (const Case& c : cases)
            bands.push_back(gel.band(100, c.y));
        SPOT* top = gel.band(100, 100); // standards take the rows from the top
        SPOT* low = gel.band(100, 200);
        gel.calc();
        for (size_t i = 0; i < bands.size(); i++) {
            double want = method == STD_IEF ? cases[i].ief : cases[i].mw;
            EXPECT_NEAR(bands[i]->value, want, 1e-9 * want) << cases[i].y;
        }
        EXPECT_EQ(top->value, 1000);
        EXPECT_EQ(low->value, 100);
        EXPECT_NE(top->flags2 & SPOT2_STANDARD, 0u);
        EXPECT_EQ(lane->int_method, method);
        EXPECT_EQ(gel.list->int_method_used, method);
    }
}

// A computed 149.9 is stored as 100 by the molecular-weight method and as
// it is by the isoelectric-point one (the band lies on the row of 149.9 but
// not on its marker, so it is no standard band).
TEST(StandardValues, MolecularWeightRounding) {
    for (int method : {STD_IEF, STD_MOLE_WGT}) {
        Gel gel;
        gel.lane(1, 100);
        gel.add(mk(1, 100, 100, 1499)).add(mk(1, 100, 200, 149.9));
        gel.list->int_method = method;
        SPOT* band = gel.band(105, 200);
        gel.calc();
        EXPECT_EQ(band->flags2 & SPOT2_STANDARD, 0u);
        if (method == STD_IEF) {
            EXPECT_NEAR(band->value, 149.9, 1e-9);
        } else {
            EXPECT_EQ(band->value, 100);
        }
    }
}

TEST(StandardValues, MolecularWeightGuards) {
    struct Case {
        const char* what;
        std::vector<MARKER> markers;
        int y_resolution;
        bool set;
    } cases[] = {
        {"fit", {mk(1, 100, 100, 1000), mk(1, 100, 200, 100)}, 100, true},
        {"no lane length", {mk(1, 100, 100, 1000), mk(1, 100, 200, 100)}, 0, false},
        {"values <= 0 are no points",
         {mk(1, 100, 100, 1000), mk(1, 100, 300, -5), mk(1, 100, 310, 0), mk(1, 100, 200, 100)},
         100,
         true},
        {"one point", {mk(1, 100, 100, 1000), mk(1, 100, 200, -50)}, 100, false},
        {"one position", {mk(1, 100, 100, 1000), mk(1, 100, 100, 100)}, 100, false},
    };
    for (const Case& c : cases) {
        Gel gel;
        gel.lane(1, 100);
        gel.info.y_resolution = c.y_resolution;
        for (const MARKER& m : c.markers)
            gel.add(m);
        gel.list->int_method = STD_IEF;
        SPOT* band = gel.band(100, 150);
        gel.calc();
        if (c.set) {
            EXPECT_NEAR(band->value, std::pow(10.0, 2.5), 1e-9) << c.what;
        } else {
            EXPECT_EQ(band->value, 42) << c.what;
        }
    }
    // more than 20 usable rows: the lane keeps its values
    for (int rows : {20, 21}) {
        Gel gel;
        gel.lane(1, 100);
        for (int r = 0; r < rows; r++)
            gel.add(mk(1, 100, 100 + 10 * r, 1000 - 10 * r));
        gel.list->int_method = STD_IEF;
        SPOT* band = gel.band(100, 155);
        gel.calc();
        if (rows == 20) {
            EXPECT_NE(band->value, 42);
        } else {
            EXPECT_EQ(band->value, 42);
        }
    }
}

TEST(StandardValues, LaneHelpers) {
    Gel gel;
    LANE* lane = gel.lane(1, 100, 0, 50, 450);
    gel.info.y_resolution = 25;
    gel.info.y_scale = -2;
    EXPECT_DOUBLE_EQ(std_lane_length(&gel.info, lane), 400 * 0.25 / 10);
    EXPECT_DOUBLE_EQ(std_lane_rf(lane, 150), 0.25);
    EXPECT_DOUBLE_EQ(std_lane_rf(lane, 50), 0);
    LANE* flat = gel.lane(2, 200, 0, 70, 70);
    EXPECT_EQ(std_lane_rf(flat, 80), 0); // no length
    EXPECT_EQ(std_lane_length(&gel.info, flat), 0);
    EXPECT_EQ(std_lane_length(nullptr, lane), 0);

    gel.add(mk(1, 10, 20, 5)).add(mk(2, 30, 40, 5)).add(mk(2, 50, 60, 6));
    MARKER out{};
    EXPECT_EQ(std_value_marker_xy(5, gel.list, &out), 1);
    EXPECT_EQ(out.x, 30); // the last one
    EXPECT_EQ(out.y, 40);
    EXPECT_EQ(std_value_marker_xy(5.0001, gel.list, &out), 0);
    EXPECT_EQ(out.x, 30);
}

TEST(StandardValues, BlotConcentrations) {
    // blot standards: x 0, y the measured value of the cell, value its
    // concentration
    STDLIST* list = std_new_list();
    for (auto [ii, conc] : {std::pair{1.0, 10.0}, {2.0, 20.0}, {4.0, 30.0}}) {
        MARKER m = mk(0, 0, ii, conc);
        std_add_marker(list, &m);
    }
    list->int_method = STD_LINEAR;
    BLOT_HDR hdr{};
    hdr.num_rows = 2;
    hdr.num_cols = 3;
    BLOT_CELL cells[7]{};
    double ii[] = {1.5, 0.0004, 0.0005, 3.0, NAN, 5.0, 9.0};
    for (int i = 0; i < 7; i++) {
        cells[i].ii = ii[i];
        cells[i].conc = -1;
    }
    EXPECT_EQ(std_blot_conc_calc(&hdr, cells, list), 0);
    double want[] = {15, 0, 10 - 10 * 0.9995, 25, 0, 35, -1};
    for (int i = 0; i < 7; i++)
        EXPECT_NEAR(cells[i].conc, want[i], 1e-9) << i;
    // no grid: nothing
    hdr.num_rows = 0;
    cells[0].conc = -1;
    EXPECT_EQ(std_blot_conc_calc(&hdr, cells, list), 0);
    EXPECT_EQ(cells[0].conc, -1);
    std_free_list(list);
}
