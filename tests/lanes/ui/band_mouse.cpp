// The 1-D mouse handlers through the image area: the corners of a block
// of lanes keep the block's shape, and the rubber band the painter draws
// after each press and move is the one of the corner being placed; single
// lanes drawn point by point (rows going down, at most 100 points, the
// provisional point after the last); lanes and lane points dragged to the
// image edges; the selection modes; adding and deleting bands while
// editing; and deleting lanes, after which the record points at no band
// that went.

#include "tests/lanes/ui/band_fixture.h"

#include "calibration/std_list.h"
#include "lanes/info/zo_band_del.h"
#include "lanes/ui/zo_band_mouse.h"
#include "tests/display/draw_record.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct Corner {
    int32_t x, y;
};

class BlockCorners : public BandWindow {
  protected:
    void start(int state) {
        for (int k = 0; k < ZO_BLOCK_POINTS; k++)
            info->block_points[k] = -1;
        info->num_block_points = 1;
        info->rubber_x = info->rubber_y = -1;
        zo_set_state(state);
    }
    Corner corner(int k) const {
        return {info->block_points[2 * (k - 1)], info->block_points[2 * (k - 1) + 1]};
    }
};

TEST_F(BlockCorners, EachCornerLandsWhereTheBlockStaysABlock) {
    // corner 1 at (100, 50) in a 400 x 300 image; corners 2 and 3 pressed,
    // corner 4 followed by the pointer (its press would make the lanes)
    struct {
        const char* what;
        ND_POINT p2, p3, p4;
        Corner c2, c3, c4;
    } rows[] = {
        {"2 left of 1, 3 above 1, 4 right of 3",
         {90, 80},
         {150, 20},
         {300, 10},
         {105, 50},
         {150, 80},
         {145, 80}},
        {"2 below 1, 3 below the image, 4 inside",
         {200, 10},
         {210, 500},
         {20, 0},
         {200, 50},
         {210, 299},
         {20, 299}},
        {"every corner where pressed",
         {160, 50},
         {170, 200},
         {90, 210},
         {160, 50},
         {170, 200},
         {90, 200}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        start(DEFINING_BLOCK);
        press(100, 50);
        press(r.p2.x, r.p2.y);
        if (r.p3.y < H)
            press(r.p3.x, r.p3.y);
        else
            press_pixel(r.p3.x, r.p3.y);
        move(r.p4.x, r.p4.y);
        EXPECT_EQ(info->num_block_points, 4);
        EXPECT_EQ(corner(1).x, 100);
        EXPECT_EQ(corner(1).y, 50);
        EXPECT_EQ(corner(2).x, r.c2.x);
        EXPECT_EQ(corner(2).y, r.c2.y);
        EXPECT_EQ(corner(3).x, r.c3.x);
        EXPECT_EQ(corner(3).y, r.c3.y);
        EXPECT_EQ(corner(4).x, r.c4.x);
        EXPECT_EQ(corner(4).y, r.c4.y);
    }
}

TEST_F(BlockCorners, ShiftTakesBackTheLastCornerAndAShiftDoubleClickStartsAgain) {
    start(DEFINING_BLOCK_NONAUTO);
    press(100, 50);
    press(200, 50);
    press(200, 120);
    press(10, 10, true); // corners 3 and 4 cleared, corner 3 placed next
    EXPECT_EQ(info->num_block_points, 3);
    EXPECT_EQ(corner(2).x, 200);
    EXPECT_EQ(corner(3).x, -1);
    EXPECT_EQ(corner(4).x, -1);
    press(10, 10, true);
    press(10, 10, true);
    EXPECT_EQ(info->num_block_points, 1);
    EXPECT_EQ(corner(1).x, -1);
    press(100, 50);
    press(200, 50);
    zo_band_doubleclick(area, info, 1);
    EXPECT_EQ(info->num_block_points, 1);
    for (int k = 0; k < ZO_BLOCK_POINTS; k++)
        EXPECT_EQ(info->block_points[k], -1);
    EXPECT_EQ(info->rubber_x, -1);
}

TEST_F(BlockCorners, ThePainterDrawsTheRubberBandOfTheCornerBeingPlaced) {
    start(DEFINING_BLOCK);
    DrawRecorder rec;
    // the pointer moves to each point in turn; a press fixes the corner
    struct {
        ND_POINT at;
        bool press_after;
        Lines want; // what the move draws
    } rows[] = {
        {{100, 50}, true, {"line 100 50 100 200 @11", "line 100 50 150 50 @11"}},
        {{180, 70},
         true,
         {"line 100 50 180 50 @11", "line 180 50 180 200 @11", "line 100 50 100 200 @0"}},
        {{170, 60},
         false,
         {"line 180 50 170 80 @11", "line 120 80 170 80 @11", "line 100 50 100 200 @0",
          "line 100 50 180 50 @0"}},
        // the next move erases the band at the old corner 3 first
        {{175, 200},
         true,
         {"line 180 50 170 80 @11", "line 120 80 170 80 @11", "line 180 50 175 200 @11",
          "line 125 200 175 200 @11", "line 100 50 100 200 @0", "line 100 50 180 50 @0"}},
        {{300, 10},
         false,
         {"line 175 200 170 200 @11", "line 170 200 170 50 @11", "line 100 50 100 200 @0",
          "line 100 50 180 50 @0", "line 180 50 175 200 @0"}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.at.x) + "," + std::to_string(r.at.y));
        rec.clear();
        move(r.at.x, r.at.y);
        EXPECT_EQ(rec.lines(true), r.want);
        if (r.press_after) {
            const int n = info->num_block_points;
            press(r.at.x, r.at.y);
            EXPECT_EQ(info->num_block_points, n + 1);
            EXPECT_EQ(info->rubber_x, -1);
        }
    }
}

TEST_F(BlockCorners, TheFourthCornerMakesTheLanesInTheBlock) {
    start(DEFINING_BLOCK_NONAUTO);
    info->num_sel_lanes = 3;
    press(100, 50);
    press(220, 50);
    press(220, 200);
    press(100, 200);
    EXPECT_EQ(info->num_block_points, 5);
    EXPECT_EQ(info->rubber_x, -1);
    int n = 0;
    for (LANE* l = info->lanes->next_lane; l; l = l->next_lane)
        n++;
    EXPECT_EQ(n, 3);
    // the band finder makes the band list of the new lanes
    EXPECT_EQ(info->bands, nullptr);
    EXPECT_EQ(info->num_sel_bands, 0);
}

// ---------------------------------------------------------------------------

class SingleLane : public BandWindow {
  protected:
    void SetUp() override {
        BandWindow::SetUp();
        info->lane_pts = (LN_POINT*)kx_alloc_msg(sizeof(LN_POINT));
        info->lane_pts[0] = {-1, -1};
        info->num_lane_pts = 0;
        info->rubber_x = info->rubber_y = -1;
        zo_set_state(DEFINING_SINGLE_LANE);
    }
};

TEST_F(SingleLane, PointsGoDownTheImageAndTheProvisionalOneFollowsThePointer) {
    press(50, 20);
    press(60, 40);
    press(55, 30); // above the point before: one row below it
    ASSERT_EQ(info->num_lane_pts, 3);
    EXPECT_EQ(info->lane_pts[2].x, 55);
    EXPECT_EQ(info->lane_pts[2].y, 41);
    DrawRecorder rec;
    move(70, 10);
    // the provisional point is slot 3, kept below the last point
    EXPECT_EQ(info->lane_pts[3].x, 70);
    EXPECT_EQ(info->lane_pts[3].y, 42);
    const std::string c = "@" + std::to_string(info->color_lanes);
    const Lines want = {"xmark 50 20 20 " + c,   "line 50 20 60 40 " + c, "xmark 60 40 20 " + c,
                        "line 60 40 55 41 " + c, "line 55 41 55 41 @11",  "xmark 55 41 20 @11",
                        "line 55 41 70 42 @11",  "xmark 70 42 20 @11"};
    EXPECT_EQ(rec.lines(true), want);
    // Shift takes the last point back
    press(0, 0, true);
    EXPECT_EQ(info->num_lane_pts, 2);
    // a shifted double click drops them all
    zo_band_doubleclick(area, info, 1);
    EXPECT_EQ(info->num_lane_pts, 0);
    ASSERT_NE(info->lane_pts, nullptr);
}

TEST_F(SingleLane, ADoubleClickMakesTheLaneOfThePoints) {
    press(100, 20);
    press(104, 150);
    double_press(108, 280); // its press is the last point
    ASSERT_NE(info->lanes->next_lane, nullptr);
    EXPECT_EQ(info->num_sel_lanes, 1);
    EXPECT_EQ(info->lanes->next_lane->center_coords[0].y, 20);
}

TEST_F(SingleLane, TheHundredAndFirstPointIsRefused) {
    for (int i = 0; i < 100; i++)
        press(100 + i % 7, i);
    ASSERT_EQ(info->num_lane_pts, 100);
    const LN_POINT last = info->lane_pts[99];
    press(10, 250);
    EXPECT_EQ(info->num_lane_pts, 100);
    EXPECT_EQ(info->lane_pts[99].x, last.x);
    EXPECT_EQ(info->lane_pts[99].y, last.y);
}

// ---------------------------------------------------------------------------

class MovingLanes : public BandWindow {};

TEST_F(MovingLanes, DragsStopAtTheImageEdges) {
    // a lane from (100, 50) to (100, 250), 20 pixels either side, in a
    // 400 x 300 image
    struct {
        const char* what;
        int32_t L, R;
        std::vector<ND_POINT> drag; // the press, then the pointer's way
        LN_POINT p0, p1;            // the centre points afterwards
    } rows[] = {
        {"a point, sideways only, to the left edge",
         20,
         20,
         {{100, 50}, {60, 90}, {-40, 10}},
         {20, 50},
         {100, 250}},
        {"a point to the right edge", 20, 20, {{100, 250}, {500, 100}}, {100, 50}, {378, 250}},
        {"the lane to the top left corner", 20, 20, {{100, 150}, {0, 0}}, {20, 0}, {20, 200}},
        {"the lane to the bottom right corner",
         20,
         20,
         {{100, 150}, {250, 160}, {999, 999}},
         {379, 99},
         {379, 299}},
        {"a lane wider than the image moves only up and down",
         250,
         250,
         {{100, 150}, {300, 120}, {0, 140}},
         {100, 40},
         {100, 240}},
        {"a press beside every lane drags nothing",
         20,
         20,
         {{300, 150}, {0, 0}},
         {100, 50},
         {100, 250}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        for (LANE* old = info->lanes->next_lane; old; old = old->next_lane)
            old->f |= LANE_SELECTED;
        zo_do_delete(info, ZO_SEL_LANES);
        LANE* l = lane({{100, 50}, {100, 250}}, r.L, r.R);
        zo_set_state(MOVING_LANES);
        drag(r.drag);
        EXPECT_EQ(l->center_coords[0].x, r.p0.x);
        EXPECT_EQ(l->center_coords[0].y, r.p0.y);
        EXPECT_EQ(l->center_coords[1].x, r.p1.x);
        EXPECT_EQ(l->center_coords[1].y, r.p1.y);
        EXPECT_EQ(info->lane_drag_all, 0);
        EXPECT_EQ(info->lane_drag_point, 0);
    }
}

TEST_F(MovingLanes, ALanesHandlesDragWithinTheImage) {
    // the lane being corrected runs from (100, 50) to (100, 250) with
    // widths 20 and 30; a handle is pressed and dragged far off
    struct {
        const char* what;
        std::vector<ND_POINT> drag;
        int32_t left, right;
        LN_POINT p0, p1;
    } rows[] = {
        {"the left edge to the image's left edge",
         {{80, 150}, {-50, 150}},
         100,
         30,
         {100, 50},
         {100, 250}},
        {"the left edge past the centre", {{80, 50}, {300, 50}}, 1, 30, {100, 50}, {100, 250}},
        {"the right edge to the image's right edge",
         {{130, 250}, {999, 250}},
         20,
         299,
         {100, 50},
         {100, 250}},
        {"the first point up and left", {{100, 50}, {-20, -40}}, 20, 30, {20, 0}, {100, 250}},
        {"the first point below the second: dropped",
         {{100, 50}, {-20, 299}},
         20,
         30,
         {100, 150},
         {100, 250}},
        {"the last point up and right", {{100, 250}, {399, 0}}, 20, 30, {100, 50}, {369, 51}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        for (LANE* old = info->lanes->next_lane; old; old = old->next_lane)
            old->f |= LANE_SELECTED;
        zo_do_delete(info, ZO_SEL_LANES);
        LANE* l = lane({{100, 50}, {100, 150}, {100, 250}}, 20, 30);
        info->edit_lane = l;
        zo_set_state(MODIFYING_LANES);
        drag(r.drag);
        EXPECT_EQ(l->left_width, r.left);
        EXPECT_EQ(l->right_width, r.right);
        EXPECT_EQ(l->center_coords[0].x, r.p0.x);
        EXPECT_EQ(l->center_coords[0].y, r.p0.y);
        EXPECT_EQ(l->center_coords[l->num_center_points - 1].x, r.p1.x);
        EXPECT_EQ(l->center_coords[l->num_center_points - 1].y, r.p1.y);
        EXPECT_EQ(info->lane_drag_all, 0);
        info->edit_lane = nullptr;
    }
}

// ---------------------------------------------------------------------------

class Selecting : public BandWindow {
  protected:
    void SetUp() override {
        BandWindow::SetUp();
        left = lane({{100, 20}, {100, 280}}, 20, 20, 1);
        right = lane({{250, 20}, {250, 280}}, 20, 20, 2);
        top = band(100, 100);
        low = band(250, 200);
        info->find_bands_done = 1;
        zo_set_state(SELECTING);
    }
    LANE *left = nullptr, *right = nullptr;
    SPOT *top = nullptr, *low = nullptr;
};

TEST_F(Selecting, BandsByNearnessLanesByWhatHoldsThePress) {
    auto sel = [](const SPOT* s) { return (s->flags2 & SPOT2_SELECTED) != 0; };
    // a press far from every band still takes the nearest
    press(5, 5);
    EXPECT_TRUE(sel(top));
    EXPECT_FALSE(sel(low));
    EXPECT_EQ(info->num_sel_bands, 1);
    EXPECT_EQ(info->curr_band, top);
    press(240, 210, true);
    EXPECT_TRUE(sel(low));
    EXPECT_EQ(info->num_sel_bands, 2);
    EXPECT_EQ(info->curr_band, low);
    press(240, 210, true); // out again: the first selected is current
    EXPECT_FALSE(sel(low));
    EXPECT_EQ(info->num_sel_bands, 1);
    EXPECT_EQ(info->curr_band, top);
    press(250, 190); // a plain press selects one alone
    EXPECT_FALSE(sel(top));
    EXPECT_EQ(info->num_sel_bands, 1);

    info->selection_mode = ZO_SEL_LANES;
    press(250, 100);
    EXPECT_TRUE(right->f & LANE_SELECTED);
    EXPECT_EQ(info->num_sel_lanes, 1);
    press(100, 100, true);
    EXPECT_TRUE(left->f & LANE_SELECTED);
    EXPECT_EQ(info->num_sel_lanes, 2);
    press(175, 100); // between the lanes: none is left selected
    EXPECT_FALSE(left->f & LANE_SELECTED);
    EXPECT_FALSE(right->f & LANE_SELECTED);
    EXPECT_EQ(info->num_sel_lanes, 0);
}

TEST_F(Selecting, NothingBeforeBandsAreFoundOrWithoutBands) {
    info->find_bands_done = 0;
    press(100, 100);
    EXPECT_EQ(info->num_sel_bands, 0);
    EXPECT_FALSE(top->flags2 & SPOT2_SELECTED);
    info->find_bands_done = 1;
    ASSERT_EQ(zo_band_delete(info, top), 1);
    ASSERT_EQ(zo_band_delete(info, low), 1);
    press(100, 100);
    EXPECT_EQ(info->num_sel_bands, 0);
    EXPECT_EQ(info->curr_band, nullptr);
}

// ---------------------------------------------------------------------------

class Editing : public Selecting {};

TEST_F(Editing, ASecondButtonDeletesOnlyWithABandWithinFourPixels) {
    struct {
        const char* what;
        ND_POINT at;
        int left; // bands left
    } rows[] = {
        {"no band within 4 pixels", {100, 106}, 2},
        {"a band 3 pixels away, and the one selected", {252, 202}, 0},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        zo_set_state(EDITING);
        top->flags2 |= SPOT2_SELECTED;
        info->num_sel_bands = 1;
        info->curr_band = top;
        press(r.at.x, r.at.y, false, 2);
        EXPECT_EQ(count_bands(), r.left);
        EXPECT_EQ(info->num_sel_bands, r.left ? 1 : 0);
        EXPECT_EQ(info->curr_band, r.left ? top : nullptr);
    }
}

TEST_F(Editing, TheFirstButtonAddsABandInTheLaneOrSaysWhyNot) {
    zo_set_state(EDITING_FILTERED);
    ndtest_answer_alert(0);
    press(175, 150); // between the lanes
    EXPECT_EQ(alerts(), texts({ZO_MSG_NOT_IN_LANE}));
    EXPECT_EQ(count_bands(), 2);
    info->img_edited = 0;
    press(108, 150);
    ASSERT_EQ(count_bands(), 3);
    SPOT* added = info->bands->next; // first in the list
    EXPECT_EQ(added->x, 100);        // on the lane's centre line
    EXPECT_EQ(added->y, 150);
    EXPECT_EQ(added->width, 41);
    EXPECT_EQ(added->height, info->band_thick);
    EXPECT_TRUE(added->flags & SPOT_ADDED);
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(info->recalc_stds, 1);
    // one row off: the band there is kept, with an alert
    ndtest_answer_alert(0);
    EXPECT_EQ(zo_band_add(info, 151, left), added);
    EXPECT_EQ(count_bands(), 3);
    EXPECT_EQ(ndtest_alerts().size(), 2u);
    // no lane: nothing
    EXPECT_EQ(zo_band_add(info, 151, nullptr), nullptr);
}

// ---------------------------------------------------------------------------

TEST_F(Selecting, DeletingLanesTakesTheirBandsAndTheRecordForgetsThem) {
    SPOT* other = band(100, 250, true); // also in the left lane
    top->flags2 |= SPOT2_SELECTED;
    low->flags2 |= SPOT2_SELECTED;
    info->num_sel_bands = 3;
    info->curr_band = top;
    info->axes_band = other;
    left->f |= LANE_SELECTED;
    info->num_sel_lanes = 1;
    EXPECT_EQ(zo_do_delete(info, ZO_SEL_LANES), 0);
    EXPECT_EQ(count_bands(), 1);
    EXPECT_TRUE(has_band(low));
    EXPECT_EQ(info->curr_band, nullptr);
    EXPECT_EQ(info->axes_band, nullptr);
    EXPECT_EQ(info->num_sel_bands, 1); // recounted
    EXPECT_EQ(info->num_sel_lanes, 0);
    EXPECT_EQ(info->lanes->next_lane, right);
    EXPECT_EQ(info->find_bands_done, 1);
    right->f |= LANE_SELECTED;
    EXPECT_EQ(zo_do_delete(info, ZO_SEL_LANES), 0);
    EXPECT_EQ(info->lanes->next_lane, nullptr);
    EXPECT_EQ(count_bands(), 0);
    EXPECT_EQ(info->num_sel_bands, 0);
    EXPECT_EQ(info->find_bands_done, 0);
}

} // namespace

// ---------------------------------------------------------------------------

class Standards : public Selecting {
  protected:
    void SetUp() override {
        Selecting::SetUp();
        info->band_stdp[0] = std_new_list();
        ASSERT_NE(list(), nullptr);
        add(100, 80, 10, 1);
        add(100, 160, 20, 1);
        add(250, 82, 10, 2);
        add(250, 162, 20, 2);
        info->selection_mode = ZO_SEL_STANDARDS;
    }
    STDLIST* list() { return info->band_stdp[0]; }
    void add(double x, double y, double v, int32_t lane) {
        MARKER m{};
        m.x = x;
        m.y = y;
        m.value = v;
        m.lane_num = lane;
        m.flags = MARKER_ACTIVE;
        ASSERT_EQ(std_add_marker(list(), &m), 1);
    }
    int selected() {
        int n = 0;
        for (int i = 0; i < list()->num_points; i++)
            n += (list()->markers[i].flags & MARKER_SELECTED) != 0;
        return n;
    }
};

TEST_F(Standards, AMarkerAloneOrAWholeValueLine) {
    struct {
        const char* what;
        ND_POINT at;
        bool shift;
        int stds, lines;
        double value;
    } rows[] = {
        {"a marker within reach, alone", {102, 82}, false, 1, 0, -1.0},
        {"the value line of the nearest marker", {175, 85}, false, 2, 1, 10.0},
        {"a second value line added", {175, 165}, true, 4, 2, 20.0},
        {"that line taken out again", {175, 165}, true, 2, 1, 20.0},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        press(r.at.x, r.at.y, r.shift);
        EXPECT_EQ(selected(), r.stds);
        EXPECT_EQ(info->num_sel_band_stds, r.stds);
        EXPECT_EQ(info->num_sel_band_lines, r.lines);
        EXPECT_DOUBLE_EQ(info->ref_std_value, r.value);
        EXPECT_EQ(info->ref_markers != nullptr, r.lines > 0);
    }
    // the selected value line is placed in a lane on the band within 2
    // pixels, else on the lane's centre line
    zo_set_state(MODIFYING_STDS);
    SPOT* near = band(101, 121);
    press(102, 120);
    EXPECT_EQ(info->mod_marker.x, near->x);
    EXPECT_EQ(info->mod_marker.y, near->y);
    EXPECT_EQ(info->mod_marker.lane_num, 1);
    EXPECT_DOUBLE_EQ(info->mod_marker.value, 20.0);
    press(240, 40);
    EXPECT_EQ(info->mod_marker.x, 250);
    EXPECT_EQ(info->mod_marker.y, 40);
    EXPECT_EQ(info->mod_marker.lane_num, 2);

    zo_set_state(SELECTING);
    EXPECT_EQ(zo_do_delete(info, ZO_SEL_STANDARDS), 0);
    EXPECT_EQ(list()->num_points, 2);
    EXPECT_EQ(info->num_sel_band_stds, 0);
    EXPECT_EQ(info->num_sel_band_lines, 0);
    EXPECT_DOUBLE_EQ(info->ref_std_value, -1.0);
    EXPECT_EQ(info->recalc_stds, 1);
}

TEST_F(Standards, AssigningNeedsABandWithoutAValue) {
    zo_set_state(ASSIGN_STDS);
    SPOT* marked = band(100, 160); // a marker lies on it
    ASSERT_NE(marked, nullptr);
    ASSERT_EQ(zo_band_delete(info, top), 1);
    ndtest_answer_alert(0);
    press(105, 165); // the band with a value
    ndtest_answer_alert(0);
    ASSERT_EQ(zo_band_delete(info, marked), 1);
    press(105, 165); // the lane without a band now
    EXPECT_EQ(alerts(), texts({ZO_MSG_HAS_STANDARD, ZO_MSG_LANE_HAS_NO_BAND}));
    press(175, 165); // in no lane: nothing
    EXPECT_EQ(ndtest_alerts().size(), 2u);
}

TEST_F(Editing, ABandNearbyKeepsItsRowFromANewOne) {
    // the left lane's band lies at row 100; a quantified band keeps two rows
    // clear, a plain one one row
    struct {
        bool quantify;
        int row;
        bool made;
    } rows[] = {{false, 101, false}, {false, 102, true}, {true, 98, false}, {true, 97, true}};
    for (auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.row) + (r.quantify ? " quantified" : ""));
        const int before = count_bands();
        // refused with a message; or quantified with no image to read, and
        // the message that it was not measured
        if (!r.made || r.quantify) ndtest_answer_alert(0);
        ndtest_clear_alerts();
        SPOT* got =
            r.quantify ? zo_band_add_quant(info, r.row, left) : zo_band_add(info, r.row, left);
        ASSERT_NE(got, nullptr);
        if (r.made && r.quantify) {
            EXPECT_EQ(alerts(), std::vector<std::string>{not_measured(1)});
        }
        EXPECT_EQ(count_bands(), before + (r.made ? 1 : 0));
        EXPECT_EQ(got == top, !r.made);
        if (r.made) {
            ASSERT_EQ(zo_band_delete(info, got), 1);
        }
    }
}
