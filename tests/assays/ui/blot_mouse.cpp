// The blot mode under the mouse, through the test driver on the flat8 blot
// of data/make_blots.py (200 x 200; a 3 x 4 grid of 11 x 11 cells at
// (50, 50)): one table of scripted clicks, each from a fresh window, and
// what each leaves in the record, the alerts and the trace.

#include "tests/assays/ui/blot_window.h"
#include "calibration/std_list.h"
#include "mainwin/ui/fd_grd.h"

#include <functional>

namespace {

// The parameter is an index into scripts(). SetUp runs once for each index, so no script sees the
// state another one left.
class BlotMouse : public BlotWindow, public ::testing::WithParamInterface<int> {
  public:
    void SetUp() override { open_blot("flat8"); }
    // The points are x, y pairs: 0 and 1 the upper-left, 2 and 3 the upper-right, 4 and 5 the
    // lower-right. A coordinate not yet given is -1.
    const int32_t* g() const { return info->grid_points; }
    // Null both when there is no array of lists and when its first entry is empty, so callers test
    // the pointer before counting points.
    STDLIST* blot_list() const { return info->blot_cstdp ? info->blot_cstdp[0] : nullptr; }
};

// A fatal assertion leaves only the lambda it stands in, so check still runs after steps has
// stopped early.
struct SCRIPT {
    const char* what;
    std::function<void(BlotMouse&)> steps;
    std::function<void(BlotMouse&)> check;
};

// The table is built at the first call, whether that comes from the range of the suite or from a
// test.
const std::vector<SCRIPT>& scripts() {
    static const std::vector<SCRIPT> table = {
        {"second point left of the first takes the first's x",
         [](BlotMouse& t) {
             t.define("3", "4");
             t.click(50, 50);
             t.move(30, 60);
             t.click(30, 52);
         },
         [](BlotMouse& t) {
             EXPECT_EQ(t.g()[2], 50);
             EXPECT_EQ(t.g()[3], 52);
             // The count includes the point that still follows the mouse: two are placed and the
             // third is pending.
             EXPECT_EQ(t.info->num_grid_points, 3);
         }},
        {"third point above the second takes the second's y; the grid is made",
         [](BlotMouse& t) { t.grid("3", "4", 50, 50, 90, 50, 90, 20); },
         [](BlotMouse& t) {
             EXPECT_EQ(t.g()[5], 50);
             EXPECT_EQ(t.info->zo_state, SELECTING);
             ASSERT_NE(t.info->blot_grid, nullptr);
             // The third point's y is held at 50, which would leave a grid without height; the
             // lower-left is then put at 50 + 4.
             EXPECT_EQ(t.info->blot_hdr->lleft_y, 54); // 4 pixels at least
             EXPECT_EQ(t.traced("Blot Grid Defined"), 1);
         }},
        {"third point far left: lower-right not left of upper-left, lower-left in the image",
         [](BlotMouse& t) {
             t.define("3", "4");
             t.click(20, 50);
             t.click(120, 50);
             // The lower-left follows from the other corners as 20 + x - 120. At x 5 that would be
             // -95, so x stops at 100, where it is 0. No click follows, so this is the pending
             // point's position.
             t.move(5, 90);
         },
         [](BlotMouse& t) {
             EXPECT_EQ(t.g()[4], 100); // 120 - 20: the lower-left at x 0
             EXPECT_EQ(t.g()[5], 90);
         }},
        {"Shift-click with the first point placed lets it follow again",
         [](BlotMouse& t) {
             t.define("3", "4");
             t.click(50, 50);
             // The second point is pending at this click. Shift takes the first one off its place,
             // and the next move carries it to (55, 57).
             t.click(60, 60, 1, true);
             t.move(55, 57);
         },
         [](BlotMouse& t) {
             EXPECT_EQ(t.info->num_grid_points, 1);
             EXPECT_EQ(t.g()[0], 55);
             EXPECT_EQ(t.g()[1], 57);
             EXPECT_EQ(t.g()[2], -1);
         }},
        {"Shift-double-click starts over",
         [](BlotMouse& t) {
             t.define("3", "4");
             t.click(50, 50);
             t.click(90, 50);
             // The last two arguments are Shift and the double click. Two points are placed by
             // then, and both are dropped along with the pending one.
             t.click(90, 80, 1, true, true);
         },
         [](BlotMouse& t) {
             EXPECT_EQ(t.info->num_grid_points, 1);
             for (int i = 0; i < ZO_GRID_POINTS; i++)
                 EXPECT_EQ(t.g()[i], -1);
             EXPECT_EQ(t.info->zo_state, DEFINING_GRID);
         }},
        {"rows 0 and 80 become 1 and 52", [](BlotMouse& t) { t.define("0", "80"); },
         [](BlotMouse& t) {
             EXPECT_EQ(t.info->grid_rows, 1);
             EXPECT_EQ(t.info->grid_cols, 52);
             EXPECT_EQ(t.info->grid_rows_saved, 1);
             EXPECT_EQ(t.info->grid_cols_saved, 52);
         }},
        {"a background dragged from lower right to upper left",
         [](BlotMouse& t) {
             // The third argument asks for a manual background, so the third corner leads to
             // DEFINING_GRID_BG and the grid is made only after the drag.
             t.define("3", "4", true);
             t.click(50, 50);
             t.click(90, 50);
             t.click(90, 80);
             ASSERT_EQ(t.info->zo_state, DEFINING_GRID_BG);
             ndtest_drag(t.area, {{30, 190}, {20, 170}, {10, 150}});
         },
         [](BlotMouse& t) {
             const BLOT_HDR* h = t.info->blot_hdr;
             // The drag starts at (30, 190) and ends at (10, 150); the header keeps the corners
             // sorted, with the smaller x and y first.
             EXPECT_EQ(h->bg_x1, 10);
             EXPECT_EQ(h->bg_y1, 150);
             EXPECT_EQ(h->bg_x2, 30);
             EXPECT_EQ(h->bg_y2, 190);
             EXPECT_EQ(t.info->zo_state, SELECTING);
             ASSERT_NE(t.info->blot_grid, nullptr);
             EXPECT_EQ(t.info->blot_grid[0].back_dv, 20);
             EXPECT_EQ(t.traced("Blot Manual BG done"), 1);
         }},
        {"standards: a value, a second on the same cell, cancel, not a number, Shift back",
         [](BlotMouse& t) {
             t.grid("3", "4", 50, 50, 90, 50, 90, 80);
             ndtest_menu(t.window(), ZO_CMD_SEL_STANDARDS);
             // The same Add command assigns standards here because the standards were selected
             // first; otherwise it starts adding deleted cells back.
             ndtest_menu(t.window(), ZO_CMD_ADD);
             ASSERT_EQ(t.info->zo_state, ASSIGN_STDS);
             BlotWindow::value("5");
             t.click(55, 55);
             // The answer is queued before the click that raises the alert.
             ndtest_answer_alert(1);
             t.click(56, 56); // the same cell: its centre holds a standard
             BlotWindow::value(nullptr);
             t.click(65, 55); // cancelled: -99999
             BlotWindow::value("abc");
             ndtest_answer_alert(1);
             t.click(75, 55); // -99998
             BlotWindow::value("7");
             t.click(65, 65);
             t.click(65, 65, 1, true); // takes the last back
             ndtest_answer_alert(1);
             t.click(10, 10); // in no cell
         },
         [](BlotMouse& t) {
             ASSERT_NE(t.info->assign_stds, nullptr);
             // Only the 5 is left: the repeated cell, the cancelled value and the text add no
             // point, and the 7 is taken back by the Shift-click.
             ASSERT_EQ(t.info->assign_stds->num_points, 1);
             const MARKER& m = t.info->assign_stds->markers[0];
             EXPECT_EQ(m.value, 5.0);
             // The marker sits at the cell's centre, not at the mouse: the first cell spans 50 to
             // 60, so its centre is 55.
             EXPECT_EQ(m.ix, 55);
             EXPECT_EQ(m.iy, 55);
             EXPECT_NEAR(m.y, 0.81, 1e-9);
             EXPECT_EQ(t.alerts_with(65), 1);
             EXPECT_EQ(t.alerts_with(55), 1);
             EXPECT_EQ(t.alerts_with(66), 1);
             // nothing reached the blot standards before OK
             EXPECT_TRUE(!t.blot_list() || t.blot_list()->num_points == 0);
             // Each queued answer was used, so no expected alert failed to appear.
             EXPECT_EQ(ndtest_pending(), 0);
         }},
        {"Cancel of the standards panel leaves the blot standards as they were",
         [](BlotMouse& t) {
             t.grid("3", "4", 50, 50, 90, 50, 90, 80);
             ndtest_menu(t.window(), ZO_CMD_SEL_STANDARDS);
             ndtest_menu(t.window(), ZO_CMD_ADD);
             BlotWindow::value("5");
             t.click(55, 55);
             ND_WIDGET panel = ndtest_find_window("std_blt", "std_blt_win");
             ASSERT_NE(panel, nullptr);
             // Child 5 is the panel's Cancel button.
             ndtest_press_child(panel, 5);
         },
         [](BlotMouse& t) {
             EXPECT_TRUE(!t.blot_list() || t.blot_list()->num_points == 0);
             for (int i = 0; i < 12; i++)
                 EXPECT_FALSE(t.info->blot_grid[i].flags & CELL_STANDARD) << i;
             EXPECT_EQ(t.info->zo_state, SELECTING);
         }},
        {"editing: the first button only restores, the others only delete",
         [](BlotMouse& t) {
             t.grid("3", "4", 50, 50, 90, 50, 90, 80);
             ndtest_menu(t.window(), ZO_CMD_EDIT);
             ASSERT_EQ(t.info->zo_state, EDITING);
             t.click(55, 55);    // left on a cell: nothing
             // The third argument is the mouse button. Cells are numbered along the rows, 10
             // pixels apart, so (65, 55) is cell 1 and (75, 55) is cell 2.
             t.click(65, 55, 3); // right: deleted
             t.click(65, 55, 3); // right again: stays deleted
             t.click(75, 55, 3);
             t.click(75, 55, 1); // left: restored
         },
         [](BlotMouse& t) {
             EXPECT_FALSE(t.info->blot_grid[0].flags & CELL_DELETED);
             EXPECT_TRUE(t.info->blot_grid[1].flags & CELL_DELETED);
             EXPECT_FALSE(t.info->blot_grid[2].flags & CELL_DELETED);
         }},
        {"selecting: a click, Shift adds and takes away, deleted cells refuse",
         [](BlotMouse& t) {
             t.grid("3", "4", 50, 50, 90, 50, 90, 80);
             // The flag is set directly, without going through the editing mode. Cell 6 is row 1,
             // column 2, the one under (75, 65).
             t.info->blot_grid[6].flags |= CELL_DELETED;
             t.click(55, 55);
             t.click(65, 65, 1, true);
             t.click(75, 65, 1, true); // deleted: refused
             t.click(85, 75, 1, true);
             t.click(55, 55, 1, true); // taken away
         },
         [](BlotMouse& t) {
             // Cell 0 is selected and later taken away, 5 and 11 are added and 6 is refused, which
             // leaves two.
             EXPECT_EQ(t.info->num_sel_cells, 2);
             for (int i = 0; i < 12; i++)
                 EXPECT_EQ((t.info->blot_grid[i].flags & CELL_SELECTED) != 0, i == 5 || i == 11)
                     << i;
         }},
        {"adding back: a deleted cell, and alert 56 outside every cell",
         [](BlotMouse& t) {
             t.grid("3", "4", 50, 50, 90, 50, 90, 80);
             t.info->blot_grid[4].flags |= CELL_DELETED;
             ndtest_menu(t.window(), ZO_CMD_ADD);
             ASSERT_EQ(t.info->zo_state, ADDING);
             // Row 1, column 0 is cell 1 * 4 + 0 = 4, the one just marked deleted.
             t.click(55, 65);
             ndtest_answer_alert(1);
             // The grid starts at (50, 50), so this point lies outside every cell.
             t.click(5, 5);
         },
         [](BlotMouse& t) {
             EXPECT_FALSE(t.info->blot_grid[4].flags & CELL_DELETED);
             EXPECT_EQ(t.alerts_with(56), 1);
         }},
        {"Shift-double-click restores a deleted cell in the selection colour",
         [](BlotMouse& t) {
             t.grid("3", "4", 50, 50, 90, 50, 90, 80);
             t.info->blot_grid[5].flags |= CELL_DELETED;
             t.click(65, 65, 1, true, true);
         },
         [](BlotMouse& t) {
             EXPECT_FALSE(t.info->blot_grid[5].flags & CELL_DELETED);
             // kept: painted selected, not selected
             EXPECT_FALSE(t.info->blot_grid[5].flags & CELL_SELECTED);
         }},
    };
    return table;
}

} // namespace

TEST_P(BlotMouse, ScriptedClicks) {
    const SCRIPT& s = scripts()[GetParam()];
    // The test's name carries only the index, so the trace adds the script's description to a
    // failure.
    SCOPED_TRACE(s.what);
    s.steps(*this);
    s.check(*this);
}

// The range stops before its upper end and follows the table's size, so a new row runs without a
// change here. A row put in the middle shifts the index of those after it.
INSTANTIATE_TEST_SUITE_P(Scripts, BlotMouse, ::testing::Range(0, (int)scripts().size()));
