// The state painters on a striped background, where the inverting colour
// shows everywhere: a pair of calls of a painter that changes nothing
// erases what the first call drew inverting (the pixels as they were when
// it draws nothing else) and, once its picture is drawn, leaves it as it
// is; a lane moved through three drag points leaves the inverted lane at
// its start and at its end, moved by the whole drag; an end point of a lane
// dragged past its neighbour, on a lane of three points and of two; the
// region of state 1 following the drag. The expected pictures are drawn
// with the primitives alone.

#include "core/kx_mem.h"
#include "spots/sp_bin.h"
#include "tests/display/ui/paint_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture that compares copies of the whole view's pixels. Inverting a pixel twice restores it, so
// what a run of painter calls leaves depends on which inverting marks were drawn an odd number of
// times. The drag tests rebuild that remainder on fresh stripes, with xor_lane or ih_draw_box, and
// compare it with the copy taken after painting.
class Inverting : public Painters {
  protected:
    void SetUp() override {
        // Overriding SetUp replaces the base one, so it has to be called by hand, and before the
        // stripes are drawn into the view. The copy taken afterwards is what stripes() alone
        // gives, and tests compare with it after calling stripes() again.
        Painters::SetUp();
        stripes();
        background = pixels();
    }
    // xor_lane: the lane's picture as the state painters draw it moving
    // (no outline) or modified (outline), inverting.
    void xor_lane(const LANE* lane, int outline) {
        ih_ann_text_config(view, ANN_HELVETICA, ANN_24, ANN_PLAIN);
        // The colour must be inverting before the lane is drawn. A second call with the same
        // points would take the lane off again, so one helper serves for the erased lane and for
        // the drawn one.
        ih_ann_color_config(view, DRAW_XOR, DRAW_NONE, PEN_1, 0);
        ih_draw_lane(view, lane, info->img_ptr, outline, 1, 1);
    }
    // lane_copy: a lane of the points given, as the others of the record.
    static LANE lane_of(std::vector<LN_POINT>& points, const LANE* like) {
        // Starting from a copy keeps every setting of the lane except its points, so a difference
        // in the pixels comes from the points. The copy borrows the vector's storage: the vector
        // must outlive it and must not be resized while the copy is in use.
        LANE l = *like;
        l.center_coords = points.data();
        l.num_center_points = (int32_t)points.size();
        // Cuts the copy off from the record's chain, so it stands for one lane.
        l.next_lane = nullptr;
        return l;
    }
    std::vector<LN_POINT> points_of(const LANE* lane) {
        // Copies the points out, so the result keeps the old positions when a painter later
        // changes the lane in place.
        return {lane->center_coords, lane->center_coords + lane->num_center_points};
    }

    std::vector<ND_COLOR> background;
};

// What a pair of calls of a painter that changes nothing leaves.
enum Leaves {
    SAME,    // no inverting marks: a second call draws the same picture
    NOTHING, // inverting marks only: the pixels as they were
    MIXED,   // both: the second call erases the inverting marks, and once
             // the picture is drawn, a pair leaves it as it is
};

// A call that changes nothing puts its inverting marks at the same places each time, so odd calls
// show them and even calls remove them, while opaque marks are simply drawn over. The table says
// which sort of marks a state draws, and the loop reads it from the pixels after one and two
// calls, and for MIXED after three and five.
TEST_F(Inverting, APairOfCallsOfAPainterThatChangesNothing) {
    struct Case {
        const char* what;
        int mode; // ZO_BANDS or ZO_SPOTS
        int32_t state;
        // Adjusts the record for the case and is given the band the loop has just added. Null
        // means the common record is enough.
        std::function<void(ZO_INFO*, SPOT*)> set;
        Leaves leaves;
    } cases[] = {
        {"selecting", ZO_BANDS, SELECTING, nullptr, SAME},
        {"selecting standards", ZO_BANDS, SELECTING,
         [](ZO_INFO* i, SPOT*) { i->selection_mode = ZO_SEL_STANDARDS; }, SAME},
        {"block, first corner", ZO_BANDS, DEFINING_BLOCK,
         [](ZO_INFO* i, SPOT*) { i->num_block_points = 1; }, NOTHING},
        {"block, third corner", ZO_BANDS, DEFINING_BLOCK,
         [](ZO_INFO* i, SPOT*) { i->num_block_points = 3; }, MIXED},
        {"block, fourth corner", ZO_BANDS, DEFINING_BLOCK_NONAUTO,
         [](ZO_INFO* i, SPOT*) { i->num_block_points = 4; }, MIXED},
        {"moving lanes", ZO_BANDS, MOVING_LANES, nullptr, SAME},
        {"entering a lane", ZO_BANDS, DEFINING_SINGLE_LANE,
         [](ZO_INFO* i, SPOT*) { i->num_lane_pts = 2; }, MIXED},
        {"entering a lane's second point", ZO_BANDS, DEFINING_SINGLE_LANE,
         [](ZO_INFO* i, SPOT*) { i->num_lane_pts = 1; }, NOTHING},
        {"entering a lane's first point", ZO_BANDS, DEFINING_SINGLE_LANE, nullptr, NOTHING},
        {"entering a lane's first point beside others", ZO_BANDS, DEFINING_SINGLE_LANE,
         [](ZO_INFO* i, SPOT*) { i->num_sel_lanes = 1; }, MIXED},
        {"modifying lanes", ZO_BANDS, MODIFYING_LANES, nullptr, SAME},
        {"modifying standards", ZO_BANDS, MODIFYING_STDS, nullptr, SAME},
        {"assigning", ZO_BANDS, ASSIGN_STDS, nullptr, SAME},
        {"marking bounds", ZO_BANDS, MARKING_BOUNDS,
         [](ZO_INFO* i, SPOT* b) { i->num_mark_points = 3, i->mark_band = b; }, MIXED},
        {"marking the first bound", ZO_BANDS, MARKING_BOUNDS,
         [](ZO_INFO* i, SPOT*) { i->num_mark_points = 1; }, NOTHING},
        {"marking axes", ZO_BANDS, MARKING_AXES,
         [](ZO_INFO* i, SPOT* b) { i->num_mark_points = 3, i->axes_band = b; }, MIXED},
        {"marking the first axis", ZO_BANDS, MARKING_AXES,
         [](ZO_INFO* i, SPOT*) { i->num_mark_points = 1; }, NOTHING},
        {"calibrating", ZO_BANDS, CAL, nullptr, SAME},
        {"2-D selecting", ZO_SPOTS, SELECTING, nullptr, SAME},
        {"2-D region defined", ZO_SPOTS, REGION_DEFINED, nullptr, SAME},
        {"2-D assigning", ZO_SPOTS, ASSIGN_STDS, nullptr, SAME},
        {"2-D marking bounds", ZO_SPOTS, MARKING_BOUNDS,
         [](ZO_INFO* i, SPOT*) { i->num_mark_points = 2; }, MIXED},
        {"2-D marking the first bound", ZO_SPOTS, MARKING_BOUNDS,
         [](ZO_INFO* i, SPOT*) { i->num_mark_points = 1; }, NOTHING},
        {"2-D marking the first axis", ZO_SPOTS, MARKING_AXES,
         [](ZO_INFO* i, SPOT*) { i->num_mark_points = 1; }, NOTHING},
    };
    for (const Case& c : cases) {
        // Each case starts from a new record, since the cases set counters, modes and band
        // pointers that would otherwise carry over into the next one.
        fresh_record();
        add_lane({{100, 50}, {110, 150}, {105, 250}}, 15, 12);
        SPOT* band = add_band(105, 120);
        band->flags2 = SPOT2_SELECTED;
        marker(info->assign_stds, 200, 100, 2.5);
        // Both searches count as done, so the same record serves the band cases and the spot
        // cases.
        info->find_bands_done = info->find_spots_done = 1;
        info->show_band_labels = 1;
        ASSERT_EQ(spb_bin_create(&info->spot_bin, 400, 300), 1);
        ASSERT_EQ(spb_add_spot(info->spot_bin, make_spot(150, 180)), 1);
        info->spot_region_done = 1;
        SPOT_REGION* r = info->spot_region_hdr;
        // The rectangle runs from (10,20) to (310,270): the far corner is the location plus the
        // size.
        r->x_loc = 10, r->y_loc = 20, r->width = 300, r->height = 250;
        info->mw = std_new_list();
        marker(info->mw, 250, 60, 45.0);
        const int32_t corners[8] = {20, 30, 180, 40, 170, 200, 25, 190};
        std::memcpy(info->block_points, corners, sizeof corners);
        // The point being entered sits at index num_lane_pts, one past those already entered. With
        // two entered, lane_pts[2] is therefore read, which is why three points are filled in.
        info->lane_pts = (LN_POINT*)kx_alloc_msg(101 * sizeof(LN_POINT));
        info->lane_pts[0] = {300, 40};
        info->lane_pts[1] = {320, 140};
        info->lane_pts[2] = {330, 260};
        const int32_t marks[4][2] = {{40, 200}, {90, 230}, {60, 280}, {20, 250}};
        std::memcpy(info->mark_points, marks, sizeof marks);
        const int32_t axes[8] = {30, 30, 90, 40, 60, 10, 55, 90};
        std::memcpy(info->axes_points, axes, sizeof axes);
        // In the states with a moving point, one call inverts the marks at the rubber position and
        // at the record's current point. The two must differ: if they coincided, the marks would
        // cancel within a single call and the first picture would equal the background.
        info->rubber_x = 210, info->rubber_y = 170;
        info->analysis_mode = c.mode;
        info->zo_state = c.state;
        // Runs last, so a case can override anything set above.
        if (c.set) c.set(info, band);
        auto paint = [&] { c.mode == ZO_BANDS ? zo_band_paint(view) : zo_spot_paint(view); };

        stripes();
        paint();
        const std::vector<ND_COLOR> once = pixels();
        // Guards the comparisons below: a painter that drew nothing would otherwise pass as SAME
        // and as NOTHING.
        ASSERT_NE(once, background) << c.what;
        paint();
        const std::vector<ND_COLOR> twice = pixels();
        switch (c.leaves) {
        case SAME:
            EXPECT_TRUE(twice == once) << c.what;
            break;
        case NOTHING:
            EXPECT_TRUE(twice == background) << c.what;
            break;
        case MIXED:
            EXPECT_FALSE(twice == once) << c.what;
            EXPECT_FALSE(twice == background) << c.what;
            // The third call brings the inverting marks back, so it must match the first. The two
            // calls after it form a further pair, and the fifth call must match as well.
            paint();
            EXPECT_TRUE(pixels() == once) << c.what;
            paint();
            paint();
            EXPECT_TRUE(pixels() == once) << c.what;
            break;
        }
    }
}

// Each call inverts the lane at its old place and at its new one, so the places in between are
// drawn twice and vanish. The start was not on the view beforehand, so its first "erasing" leaves
// it visible, and the expected picture holds the start as well as the end.
TEST_F(Inverting, ALaneMovedThroughThreeDragPoints) {
    LANE* lane = add_lane({{100, 50}, {110, 150}, {105, 250}}, 15, 12);
    add_lane({{250, 60}, {250, 240}}, 10, 10, 2);
    std::vector<LN_POINT> start = points_of(lane);
    info->zo_state = MOVING_LANES;
    info->lane_drag_all = 1;
    // Lanes are counted from 1 here, so this is the first lane added; lane_point below counts from
    // 0.
    info->drag_lane = 1;
    info->drag_prev_x = 100, info->drag_prev_y = 100; // the press
    for (LN_POINT p : {LN_POINT{103, 95}, LN_POINT{110, 90}, LN_POINT{120, 105}}) {
        info->drag_x = p.x, info->drag_y = p.y;
        zo_band_paint(view);
        // The painter must store the drag point as the previous one, because the next step is
        // measured from it. The steps (3,-5), (7,-5) and (10,15) add up to (20,5), the whole way
        // from the press.
        EXPECT_EQ(info->drag_prev_x, p.x);
        EXPECT_EQ(info->drag_prev_y, p.y);
    }
    const std::vector<ND_COLOR> moved = pixels();
    std::vector<LN_POINT> end = start;
    for (LN_POINT& p : end)
        p.x += 20, p.y += 5;
    EXPECT_EQ(points_of(lane).size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(lane->center_coords[i].x, end[i].x) << i;
        EXPECT_EQ(lane->center_coords[i].y, end[i].y) << i;
    }
    stripes();
    LANE a = lane_of(start, lane), b = lane_of(end, lane);
    xor_lane(&a, 0);
    xor_lane(&b, 0);
    EXPECT_TRUE(moved == pixels());
    EXPECT_NE(moved, background);

    // one point of it, through two drag points
    stripes();
    info->lane_drag_all = 0;
    info->lane_drag_point = 1;
    info->lane_point = 2;
    // The lane has already moved by (20,5), so the start is taken anew. Its last point is now
    // (125,255), which is where the second press is placed; the steps (15,5) and (10,10) then
    // bring it to (150,270).
    start = points_of(lane);
    info->drag_prev_x = 125, info->drag_prev_y = 255;
    for (LN_POINT p : {LN_POINT{140, 260}, LN_POINT{150, 270}}) {
        info->drag_x = p.x, info->drag_y = p.y;
        zo_band_paint(view);
    }
    const std::vector<ND_COLOR> point_moved = pixels();
    end = start;
    end[2].x += 25, end[2].y += 15;
    EXPECT_EQ(lane->center_coords[2].x, end[2].x);
    EXPECT_EQ(lane->center_coords[2].y, end[2].y);
    EXPECT_EQ(lane->center_coords[1].x, start[1].x);
    stripes();
    // Built again because start and end have been assigned new contents, and the older copies
    // point into the vectors' former storage.
    a = lane_of(start, lane), b = lane_of(end, lane);
    xor_lane(&a, 0);
    xor_lane(&b, 0);
    EXPECT_TRUE(point_moved == pixels());
}

// An end point that reaches its neighbour's row counts as past it. With three points one is
// dropped: the dragged point at the upper end, the neighbour at the lower end. With two, none can
// go, so the row stops one short: dragging to 160 past 150 gives 149, and to 20 past 50 gives 51,
// while x follows the drag.
TEST_F(Inverting, AnEndPointDraggedPastItsNeighbour) {
    struct Case {
        const char* what;
        std::vector<LN_POINT> points;
        int32_t point;
        LN_POINT drag;
        std::vector<LN_POINT> after;
        int32_t point_after;
    } cases[] = {
        {"the first of three below the second",
         {{100, 50}, {110, 150}, {105, 250}},
         0,
         {120, 160},
         {{110, 150}, {105, 250}},
         0},
        {"the first of three onto the second's row",
         {{100, 50}, {110, 150}, {105, 250}},
         0,
         {120, 150},
         {{110, 150}, {105, 250}},
         0},
        {"the first of two below the second",
         {{100, 50}, {110, 150}},
         0,
         {120, 160},
         {{120, 149}, {110, 150}},
         0},
        {"the last of three above the one before",
         {{100, 50}, {110, 150}, {105, 250}},
         2,
         {90, 140},
         {{100, 50}, {90, 140}},
         1},
        {"the last of two above the first",
         {{100, 50}, {110, 150}},
         1,
         {90, 20},
         {{100, 50}, {90, 51}},
         1},
        {"the first of three, still above the second",
         {{100, 50}, {110, 150}, {105, 250}},
         0,
         {95, 149},
         {{95, 149}, {110, 150}, {105, 250}},
         0},
        {"a middle point moves sideways only",
         {{100, 50}, {110, 150}, {105, 250}},
         1,
         {130, 260},
         {{100, 50}, {130, 150}, {105, 250}},
         1},
    };
    for (const Case& c : cases) {
        fresh_record();
        stripes();
        LANE* lane = add_lane({{0, 0}}, 15, 12);
        kx_free(lane->center_coords);
        // The one-point array is replaced by one with room for three, the longest case; a
        // two-point case leaves the last slot unused.
        lane->center_coords = (LN_POINT*)kx_alloc_msg(3 * sizeof(LN_POINT));
        std::memcpy(lane->center_coords, c.points.data(), c.points.size() * sizeof(LN_POINT));
        lane->num_center_points = (int32_t)c.points.size();
        // A copy, because lane_of needs a vector it can point into and the case is const; the
        // expected points are copied below for the same reason.
        std::vector<LN_POINT> before = c.points;
        info->zo_state = MODIFYING_LANES;
        info->lane_drag_all = 1;
        info->edit_lane = lane;
        info->lane_handle = 2;
        info->lane_point = c.point;
        info->drag_x = c.drag.x, info->drag_y = c.drag.y;
        zo_band_paint(view);
        const std::vector<ND_COLOR> painted = pixels();
        std::vector<LN_POINT> got = points_of(lane);
        // The sizes are compared first and end the test if they differ, so the loop cannot index
        // past the expected points.
        ASSERT_EQ(got.size(), c.after.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].x, c.after[i].x) << c.what << " point " << i;
            EXPECT_EQ(got[i].y, c.after[i].y) << c.what << " point " << i;
        }
        EXPECT_EQ(info->lane_point, c.point_after) << c.what;
        // the lane erased as it was and drawn as it is
        stripes();
        std::vector<LN_POINT> after = c.after;
        LANE a = lane_of(before, lane), b = lane_of(after, lane);
        // Drawn with the outline, as a lane being modified is; the moving test above draws without
        // it.
        xor_lane(&a, 1);
        xor_lane(&b, 1);
        EXPECT_TRUE(painted == pixels()) << c.what;
    }
}

// The region's size is the drag point less its location: (100,80) from (20,30) gives 80 by 50, and
// (200,90) gives 180 by 60. The old rectangle is erased from the size still stored, before the new
// size replaces it.
TEST_F(Inverting, TheRegionBeingDrawnFollowsTheDrag) {
    SPOT_REGION* r = info->spot_region_hdr;
    r->x_loc = 20, r->y_loc = 30;
    info->zo_state = DEFINING_REGION;
    info->analysis_mode = ZO_SPOTS;
    // the first drag point: nothing to erase yet
    info->drag_x = 100, info->drag_y = 80;
    zo_spot_paint(view);
    EXPECT_EQ(r->width, 80);
    EXPECT_EQ(r->height, 50);
    // Tells the painter that a rectangle is already on the view. It need not follow the drag in
    // the loop, because the rectangle to erase comes from the region.
    info->rubber_x = 100, info->rubber_y = 80;
    for (LN_POINT p : {LN_POINT{150, 120}, LN_POINT{200, 90}}) {
        info->drag_x = p.x, info->drag_y = p.y;
        zo_spot_paint(view);
    }
    EXPECT_EQ(r->width, 180);
    EXPECT_EQ(r->height, 60);
    const std::vector<ND_COLOR> painted = pixels();
    stripes();
    ih_ann_color_config(view, DRAW_XOR, DRAW_NONE, PEN_1, 0);
    ih_draw_box(view, 20, 30, 200, 90, info->img_ptr);
    EXPECT_TRUE(painted == pixels());
    // the drag over: the last rectangle erased, the region keeps its size
    stripes();
    ih_draw_box(view, 20, 30, 200, 90, info->img_ptr);
    // A negative drag_x means there is no drag point: the call erases the rectangle put back just
    // above and leaves the size alone, although drag_y still holds 90.
    info->drag_x = -1;
    zo_spot_paint(view);
    EXPECT_TRUE(background == pixels());
    EXPECT_EQ(r->width, 180);
    EXPECT_EQ(r->height, 60);
}

} // namespace
