// The geometry of a strip grid drawn by hand: the first rectangle, the
// spread towards the pointer held inside the image, the undo clicks, and
// the cells made from a drawing, Mikrogen cells placed by the layout's
// locations worked out by hand.

#include "assays/bl_coord.h"
#include "assays/zo_dasgrid.h"
#include "assays/zo_elisadb.h"
#include "tests/assays/strip_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DasGrid : public StripState {
  protected:
    // first: a drawing for rack with wells, its first rectangle dragged.
    DAS_MANUAL_GRID* first(int rack, int wells, int x, int y, int w, int h) {
        zo_dasgrid_begin(rack, wells);
        EXPECT_EQ(zo_dasgrid_first(x + w, y + h, x, y), 1);
        return zo_dasgrid_state();
    }
};

} // namespace

TEST_F(DasGrid, ADragOfThreePixelsOrLessStoresNothing) {
    zo_dasgrid_begin(ELISA_APD, 10);
    EXPECT_EQ(zo_dasgrid_first(50, 50, 52, 50), 0);
    EXPECT_EQ(zo_dasgrid_first(50, 50, 52, 52), 0); // 2.83 rounds to 3
    EXPECT_EQ(zo_dasgrid_state()->S_curr_blot, 0);
    EXPECT_EQ(zo_dasgrid_first(50, 50, 53, 52), 1); // 3.6 rounds to 4
    const DAS_RECT r = zo_dasgrid_state()->rects[0];
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(zo_dasgrid_state()->anchor_x, -1);
}

TEST_F(DasGrid, TenWellsSpreadOnTheHundreds) {
    DAS_MANUAL_GRID* g = first(ELISA_APD, 10, 100, 40, 30, 20);
    int x = 1000, y = 40;
    ASSERT_EQ(zo_dasgrid_move(2000, 200, &x, &y), 1);
    ASSERT_EQ(zo_dasgrid_fix(), 1);
    ASSERT_EQ(g->S_curr_blot, 10);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(g->rects[i].x, 100 * (i + 1)) << i;
        EXPECT_EQ(g->rects[i].y, 40);
        EXPECT_EQ(g->rects[i].width, 30);
    }
    // complete: the pointer no longer moves anything
    x = 500;
    EXPECT_EQ(zo_dasgrid_move(2000, 200, &x, &y), 0);
    EXPECT_EQ(x, 500);
}

TEST_F(DasGrid, TheLastRectangleStaysInsideTheImage) {
    DAS_MANUAL_GRID* g = first(ELISA_IMC, 4, 10, 10, 30, 20);
    int x = 5000, y = 5000;
    ASSERT_EQ(zo_dasgrid_move(400, 100, &x, &y), 1);
    EXPECT_EQ(x, 400 - 30 - 1);
    EXPECT_EQ(y, 100 - 20 - 1);
    ASSERT_EQ(zo_dasgrid_fix(), 1);
    const DAS_RECT last = g->rects[3];
    EXPECT_LT(last.x + last.width, 400);
    EXPECT_LT(last.y + last.height, 100);
    // the middle ones rounded on their own: 10 + floor(i * 359/3 + 0.5)
    EXPECT_EQ(g->rects[1].x, 10 + 120);
    EXPECT_EQ(g->rects[2].x, 10 + 239);
}

TEST_F(DasGrid, AClickBeforeAnyMoveSpreadsNothing) {
    DAS_MANUAL_GRID* g = first(ELISA_APD, 5, 100, 40, 30, 20);
    EXPECT_EQ(zo_dasgrid_fix(), 0);
    EXPECT_EQ(g->S_curr_blot, 1);
    EXPECT_EQ(g->rects[1].x, 0); // never written from (-1, -1)
    // one expected well: the first rectangle is the grid
    first(ELISA_APD, 1, 100, 40, 30, 20);
    EXPECT_EQ(zo_dasgrid_fix(), 1);
    EXPECT_EQ(zo_dasgrid_complete(), 1);
}

TEST_F(DasGrid, ShiftClicksUndoStepByStep) {
    DAS_MANUAL_GRID* g = first(ELISA_APD, 3, 100, 40, 30, 20);
    int x = 300, y = 40;
    zo_dasgrid_move(1000, 200, &x, &y);
    ASSERT_EQ(zo_dasgrid_fix(), 1);
    zo_dasgrid_undo(0);
    EXPECT_EQ(g->S_curr_blot, 1);
    EXPECT_EQ(g->end_x, -1); // the next click needs a move again
    zo_dasgrid_undo(0);
    EXPECT_EQ(g->S_curr_blot, 0);
    // a Shift double click starts over from a complete drawing too
    zo_dasgrid_move(1000, 200, &x, &y); // nothing placed: ignored
    first(ELISA_APD, 3, 100, 40, 30, 20);
    x = 300;
    zo_dasgrid_move(1000, 200, &x, &y);
    zo_dasgrid_fix();
    zo_dasgrid_undo(1);
    EXPECT_EQ(g->S_curr_blot, 0);
    // rectangles survive: only the count went
    EXPECT_EQ(g->rects[2].x, 300);
}

TEST_F(DasGrid, ExpectedCountsByLayout) {
    int marker = 0;
    zo_dasgrid_begin(ELISA_MKG, 12);
    EXPECT_EQ(zo_dasgrid_count(&marker), 2);
    EXPECT_EQ(marker, 2);
    zo_dasgrid_select_marker(3);
    EXPECT_EQ(zo_dasgrid_count(&marker), 2);
    EXPECT_EQ(marker, 3);
    zo_dasgrid_begin(ELISA_APDA, 12);
    EXPECT_EQ(zo_dasgrid_count(&marker), 12);
    EXPECT_EQ(marker, -1);
    zo_dasgrid_begin(ELISA_APD, 80);
    EXPECT_EQ(zo_dasgrid_count(nullptr), 50);
}

TEST_F(DasGrid, CellsTakeTheRectanglesAndTheLayoutNames) {
    strip_layout_current("apddbcrl", tens(3), 100, {"PC", "Antigen with a long name", "NC"});
    first(ELISA_APD, 3, 100, 40, 30, 20);
    std::vector<BLOT_CELL> cells(3);
    EXPECT_EQ(zo_dasgrid_fill(cells.data(), 3), DASGRID_TOO_FEW);
    EXPECT_EQ(cells[0].uleft_x, 0);
    int x = 300, y = 60;
    zo_dasgrid_move(1000, 200, &x, &y);
    zo_dasgrid_fix();
    ASSERT_EQ(zo_dasgrid_fill(cells.data(), 3), DASGRID_BUILT);
    const BLOT_CELL& c = cells[1];
    EXPECT_EQ(c.uleft_x, 200);
    EXPECT_EQ(c.uleft_y, 50);
    EXPECT_EQ(c.uright_x, 230);
    EXPECT_EQ(c.lright_y, 70);
    EXPECT_EQ(c.lleft_x, 200);
    EXPECT_STREQ(cells[0].name, "PC");
    EXPECT_EQ(std::string(c.name).size(), 20u);
    EXPECT_EQ(zo_dasgrid_fill(cells.data(), 0), DASGRID_BAD_COUNT);
}

TEST_F(DasGrid, MikrogenCellsFollowTheLayoutsLocations) {
    // reaction at 0, marker (cell 2) at 50: 100 drawn pixels are 50 units
    strip_layout_current("mkgdbrct", {0, 20, 50, 100, 130}, 200);
    s_iRackType = ELISA_MKG;
    s_iImgWid = 1000;
    s_iImgHgt = 60;
    zo_dasgrid_begin(ELISA_MKG, 5);
    ASSERT_EQ(zo_dasgrid_first(100, 30, 110, 80), 1);
    zo_dasgrid_state()->rects[1] = {200, 30, 10, 50};
    zo_dasgrid_state()->S_curr_blot = 2;
    std::vector<BLOT_CELL> cells(5);
    ASSERT_EQ(zo_dasgrid_fill(cells.data(), 5), DASGRID_BUILT);
    // x = (int)(L / 100 * 200 + 100 + 0.5), boxed around x + 5 over the strip
    const int want[] = {100, 140, 200, 300, 360};
    for (int i = 0; i < 5; i++) {
        const BLOT_CELL& c = cells[(size_t)i];
        EXPECT_EQ((c.uleft_x + c.uright_x) / 2, want[i] + 5) << i;
        EXPECT_EQ(c.uleft_y, 25 + 2) << i;
        EXPECT_EQ(c.lleft_y, 25 + 60 - 2) << i;
        EXPECT_GT(c.uright_x, c.uleft_x) << i;
    }
    EXPECT_STREQ(cells[3].name, "b3");
}

TEST_F(DasGrid, AMikrogenMarkerAtLocationZeroFails) {
    strip_layout_current("mkgdbrct", {0, 0, 50}, 200);
    zo_dasgrid_begin(ELISA_MKG, 3);
    ASSERT_EQ(zo_dasgrid_first(100, 30, 110, 80), 1);
    zo_dasgrid_select_marker(1);
    zo_dasgrid_state()->S_curr_blot = 2;
    std::vector<BLOT_CELL> cells(3);
    EXPECT_EQ(zo_dasgrid_fill(cells.data(), 3), DASGRID_BAD_MARKER);
    EXPECT_EQ(cells[1].uleft_x, 0);
    // one rectangle drawn: too few, never a stale marker rectangle
    zo_dasgrid_select_marker(2);
    zo_dasgrid_state()->S_curr_blot = 1;
    EXPECT_EQ(zo_dasgrid_fill(cells.data(), 3), DASGRID_TOO_FEW);
}
