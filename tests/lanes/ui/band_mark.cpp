// A band shaped by hand: its axes (the refusals with their messages, the
// extents kept to what a band can hold), its bound points (at most 100, at
// least 3, thinned evenly to 36), and bounds copied from a template band
// (the outline kept in the image, the positions recorded where the outline
// is, the last one drawn in red, positions in no lane skipped).

#include "tests/lanes/ui/band_fixture.h"

#include "lanes/ui/zo_band_mark.h"
#include "lanes/ui/zo_band_mouse.h"
#include "tests/display/draw_record.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The tests share one lane, centred on x = 200 and reaching from 160 to 240, with one selected
// band at (200, 150). The marking and copying commands take the selected band as their subject, so
// the selection made here decides which band they change.
class Marking : public BandWindow {
  protected:
    void SetUp() override {
        BandWindow::SetUp();
        lane({{200, 20}, {200, 280}}, 40, 40);
        target = band(200, 150, true);
        info->find_bands_done = 1;
    }
    // Points into the band list of info, so it is good only while the band stays in that list.
    SPOT* target = nullptr;
};

// Each row holds four points as x, y pairs: the two ends of the first axis, then the two ends of
// the second. In the row crossing at the band, the axes meet at (200, 150), so 180 to 230 gives
// left 20, right 30 and width 50, and 140 to 165 gives height 25.
TEST_F(Marking, AxesAreRefusedWithTheirMessageOrSetTheBandsShape) {
    struct {
        const char* what;
        int32_t p[8];
        int message;                                        // 0: taken
        // The extents are capped at 127 but the width is not: an axis from 0 to 399 through x =
        // 200 would reach 200 left and 199 right, and both become 127 while the width stays 399.
        int32_t width = 0, left = 0, right = 0, height = 0; // when taken
    } rows[] = {
        {"not around the band", {210, 140, 230, 140, 215, 130, 225, 160}, ZO_MSG_AXES_NOT_AROUND},
        {"first axis vertical", {190, 145, 190, 155, 205, 140, 195, 160}, ZO_MSG_AXIS1_VERTICAL},
        {"second axis level", {190, 140, 210, 160, 195, 155, 205, 155}, ZO_MSG_AXIS2_LEVEL},
        {"crossing beyond the first axis",
         {190, 150, 210, 150, 230, 140, 230, 160},
         ZO_MSG_AXES_APART},
        {"parallel axes", {190, 140, 210, 160, 195, 145, 205, 155}, ZO_MSG_AXES_APART},
        {"crossing at the band", {180, 150, 230, 150, 200, 140, 200, 165}, 0, 50, 20, 30, 25},
        {"extents beyond a byte", {0, 150, 399, 150, 200, 100, 200, 200}, 0, 399, 127, 127, 100},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The band is shared by the rows and a taken row reshapes it, so shape and state are put
        // back before each one. The refused rows also rely on this width of 20 to show that
        // nothing was changed.
        target->width = 20;
        target->height = 5;
        target->left_ext = target->right_ext = 0;
        target->flags = SPOT_STATE_FOUND;
        info->axes_band = target;
        std::memcpy(info->axes_points, r.p, sizeof r.p);
        info->num_mark_points = 4;
        ndtest_clear_alerts();
        // An answer is queued only for rows that should raise an alert; the taken rows must finish
        // without one.
        if (r.message) ndtest_answer_alert(0);
        const int rc = zo_band_mark_axes_done();
        if (r.message) {
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(alerts(), texts({r.message}));
            EXPECT_EQ(target->width, 20);
            EXPECT_EQ(target->flags & SPOT_STATE_MASK, (uint32_t)SPOT_STATE_FOUND);
        } else {
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(ndtest_alerts().empty());
            EXPECT_EQ(target->width, r.width);
            EXPECT_EQ(target->left_ext, r.left);
            EXPECT_EQ(target->right_ext, r.right);
            EXPECT_EQ(target->height, r.height);
            // marked by the user; with no image to read the quantification
            // failed, and the band says so
            EXPECT_EQ(target->flags & SPOT_STATE_MASK,
                      (uint32_t)(SPOT_STATE_MARKED | SPOT_QT_FAILED));
        }
    }
}

TEST_F(Marking, TheFourthAxisPointEndsTheMarkingAndARefusalStartsItAgain) {
    zo_band_mark_axes(win, info);
    EXPECT_EQ(info->axes_band, target);
    zo_set_state(MARKING_AXES);
    press(190, 145);
    press(190, 155);
    press(205, 140);
    EXPECT_EQ(info->num_mark_points, 3);
    // With Shift the place of the press does not matter: it removes the last point instead of
    // adding one at (300, 290).
    press(300, 290, true); // the last point taken back
    EXPECT_EQ(info->num_mark_points, 2);
    press(205, 140);
    ndtest_answer_alert(0);
    // The fourth point runs the axes check by itself, with no double click. Points one and two
    // both have x = 190, so the first axis is vertical, and the refusal drops all four points.
    press(195, 160);
    EXPECT_EQ(alerts(), texts({ZO_MSG_AXIS1_VERTICAL}));
    EXPECT_EQ(info->num_mark_points, 0);
}

TEST_F(Marking, BoundPointsAtMostOneHundredAtLeastThree) {
    zo_band_mark_bounds(win, info);
    ASSERT_EQ(info->mark_band, target);
    zo_set_state(MARKING_BOUNDS);
    // The slots are filled directly, up to the limit. Slot 99 holds x = 150 + 99 = 249, which
    // shows below that the refused press overwrote nothing.
    for (int i = 0; i < 100; i++) {
        info->mark_points[i][0] = 150 + i;
        info->mark_points[i][1] = 100;
    }
    info->num_mark_points = 100;
    ndtest_answer_alert(0);
    press(10, 10);
    EXPECT_EQ(alerts(), texts({ZO_MSG_TOO_MANY_POINTS}));
    EXPECT_EQ(info->num_mark_points, 100);
    EXPECT_EQ(info->mark_points[99][0], 249);

    info->num_mark_points = 0;
    press(180, 130);
    press(220, 130);
    EXPECT_EQ(info->num_mark_points, 2);
    ndtest_answer_alert(0);
    // A double click without Shift ends the marking. With only two points it is refused, and the
    // marking is given up altogether: band and points are let go and the shape stays as it was.
    zo_band_doubleclick(area, info, 0);
    EXPECT_EQ(ndtest_alerts().back().text, zo_msg(ZO_MSG_FEW_BOUND_POINTS));
    EXPECT_EQ(info->mark_band, nullptr);
    EXPECT_EQ(info->num_mark_points, 0);
    EXPECT_EQ(target->width, 20);
}

TEST_F(Marking, EightyBoundPointsAreThinnedEvenlyToThirtySix) {
    // 80 points on an ellipse around the band
    int32_t marked[80][2];
    for (int k = 0; k < 80; k++) {
        const double a = 2 * M_PI * k / 80;
        marked[k][0] = 200 + (int32_t)std::lround(30 * std::cos(a));
        marked[k][1] = 150 + (int32_t)std::lround(12 * std::sin(a));
    }
    std::memcpy(info->mark_points, marked, sizeof marked);
    info->num_mark_points = 80;
    info->mark_band = target;
    EXPECT_EQ(zo_bands_mark_bounds_done(), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
    ASSERT_EQ(info->num_mark_points, 36);
    // Written out by hand so that the rounding rule in the loop below is not its own proof: 3 * 80
    // / 36 = 6.67 rounds to 7, and 4 * 80 / 36 = 8.89 rounds to 9.
    const int first[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(info->mark_points[i][0], marked[first[i]][0]) << i;
    for (int i = 0; i < 36; i++) {
        const int k = (int)std::floor(i * 80.0 / 36 + 0.5);
        EXPECT_EQ(info->mark_points[i][0], marked[k][0]) << i;
        EXPECT_EQ(info->mark_points[i][1], marked[k][1]) << i;
    }
    // Both ends count: x runs from 170 to 230, which is 61 columns, and y from 138 to 162, which
    // is 25 rows. The thinning keeps points 0, 20, 40 and 60, where these extremes lie.
    EXPECT_EQ(target->width, 61);
    EXPECT_EQ(target->height, 25);
    EXPECT_EQ(target->flags & SPOT_STATE_MASK, (uint32_t)(SPOT_STATE_MARKED | SPOT_QT_FAILED));
    EXPECT_EQ(info->mark_band, nullptr);
}

TEST_F(Marking, BoundPointsBesideTheBandAreRefused) {
    const int32_t beside[4][2] = {{210, 140}, {230, 140}, {230, 160}, {210, 160}};
    std::memcpy(info->mark_points, beside, sizeof beside);
    info->num_mark_points = 4;
    info->mark_band = target;
    ndtest_answer_alert(0);
    // A refusal returns 0 here, as success does, unlike the -1 of the axes; only the alert, the
    // emptied point count and the unchanged band tell the two apart.
    EXPECT_EQ(zo_bands_mark_bounds_done(), 0);
    EXPECT_EQ(alerts(), texts({ZO_MSG_BOUNDS_NOT_AROUND}));
    EXPECT_EQ(info->num_mark_points, 0);
    EXPECT_EQ(target->width, 20);
    EXPECT_EQ(target->flags & SPOT_STATE_MASK, (uint32_t)SPOT_STATE_FOUND);
}

// ---------------------------------------------------------------------------

class Copying : public Marking {
  protected:
    void SetUp() override {
        Marking::SetUp();
        // a quantified template whose bounds reach 10 pixels left of its
        // centre, 15 right, 5 up and 10 down
        const int32_t outline[4][2] = {{190, 145}, {215, 145}, {215, 160}, {190, 160}};
        // A coordinate of -1 marks an unused outline slot, so the outline ends after its four
        // points.
        for (int i = 0; i < 36; i++)
            target->bnd_x[i] = target->bnd_y[i] = -1;
        for (int i = 0; i < 4; i++) {
            target->bnd_x[i] = outline[i][0];
            target->bnd_y[i] = outline[i][1];
        }
        // A volume other than 0 makes the band count as quantified; with 0 it is refused as a
        // template.
        target->ii = 5.0;
    }
    // The template is taken from the selection first, then the state is set so that moves and
    // presses in the image go to the copying.
    void start() {
        zo_band_copy_bounds(win, info);
        zo_set_state(COPYING_BOUNDS);
    }
};

TEST_F(Copying, TheOutlineStaysInTheImage) {
    start();
    ASSERT_EQ(info->copy_band, target);
    EXPECT_EQ(info->copy_min_x, 10);
    // The limits apply to the band's centre, not to the outline. In a 400 x 300 image, 15 columns
    // to the right leave 384 as the last centre column, and 10 rows below leave 289 as the last
    // row.
    EXPECT_EQ(info->copy_max_x, W + 200 - 215 - 1);
    EXPECT_EQ(info->copy_min_y, 5);
    EXPECT_EQ(info->copy_max_y, H + 150 - 160 - 1);
    struct {
        ND_POINT at;
        int32_t x, y;
    } rows[] = {{{3, 150}, 10, 150}, {{399, 2}, 384, 5}, {{120, 299}, 120, 289}};
    for (auto& r : rows) {
        move(r.at.x, r.at.y);
        EXPECT_EQ(info->drag_x, r.x);
        EXPECT_EQ(info->drag_y, r.y);
    }
}

TEST_F(Copying, AnUnquantifiedTemplateIsRefused) {
    target->ii = 0;
    ndtest_answer_alert(0);
    zo_band_copy_bounds(win, info);
    EXPECT_EQ(alerts(), texts({ZO_MSG_TEMPLATE_UNQUANTIFIED}));
    EXPECT_EQ(info->copy_band, nullptr);
}

TEST_F(Copying, PositionsAreRecordedInLanesAndTheLastIsDrawnInRed) {
    start();
    move(200, 60);
    press(200, 60);
    move(200, 100);
    press(200, 100);
    ndtest_answer_alert(0);
    press(50, 100); // in no lane
    EXPECT_EQ(alerts(), texts({ZO_MSG_COPY_NOT_IN_LANE}));
    ASSERT_EQ(info->copy_index, 2);
    EXPECT_EQ(info->copy_anchors[1][0], 200);
    EXPECT_EQ(info->copy_anchors[1][1], 100);
    DrawRecorder rec;
    move(150, 250);
    // The template outline moved by the last anchor, (200, 100), which is 50 rows above the
    // template's centre: rows 145 and 160 become 95 and 110.
    const std::string red = "[190,95 215,95 215,110 190,110] @0";
    int found = 0;
    for (const std::string& line : rec.lines(true))
        found += line.size() >= red.size() &&
                 line.compare(line.size() - red.size(), red.size(), red) == 0;
    EXPECT_EQ(found, 1);

    press(0, 0, true); // the last position taken back
    EXPECT_EQ(info->copy_index, 1);
    // The count is set without filling the anchors, as only the limit matters: at 499 recorded
    // positions the next press is refused.
    info->copy_index = 499;
    ndtest_answer_alert(0);
    press(200, 200);
    EXPECT_EQ(info->copy_index, 499);
    EXPECT_EQ(ndtest_alerts().back().text, zo_msg(ZO_MSG_TOO_MANY_POINTS));
}

TEST_F(Copying, CopiesMakeOrReshapeBandsAndSkipPositionsInNoLane) {
    start();
    // The second anchor is the template's own centre, so a band is already there and is reshaped,
    // giving two bands in all rather than three. The third, at x = 20, lies outside the lane's 160
    // to 240.
    const int32_t at[3][2] = {{200, 60}, {200, 150}, {20, 150}};
    std::memcpy(info->copy_anchors, at, sizeof at);
    info->copy_index = 3;
    zo_band_copy_bounds_done();
    // a new band at the first, the template itself reshaped at the second,
    // nothing for the third
    ASSERT_EQ(count_bands(), 2);
    SPOT* made = info->bands->next;
    EXPECT_EQ(made->x, 200);
    EXPECT_EQ(made->y, 60);
    EXPECT_TRUE(made->flags & SPOT_ADDED);
    const uint32_t marked = SPOT_STATE_MARKED | SPOT_QT_FAILED; // no image to read
    EXPECT_EQ(made->flags & SPOT_STATE_MASK, marked);
    EXPECT_EQ(target->flags & SPOT_STATE_MASK, marked);
    // The outline spans 26 columns and 16 rows, yet the template's height and width are not
    // recomputed from it.
    EXPECT_EQ(target->height, 5); // the template's own shape kept
    EXPECT_EQ(target->width, 20);
    EXPECT_EQ(info->copy_band, nullptr);
    EXPECT_EQ(info->zo_state, SELECTING);
    EXPECT_EQ(info->img_edited, 1);
}

} // namespace
