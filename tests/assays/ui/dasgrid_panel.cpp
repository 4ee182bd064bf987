// The manual strip grid through the test driver, over the flat8 blot (200 x
// 200) with a strip layout made current: the panel's children, the drag of
// the first rectangle, the spread boxes the pointer draws, Done, Cancel,
// the close box and the Mikrogen marker list. Outcomes are read from the
// trace of tesk_dispatch; the boxes through the drawing recorder.

#include "tests/assays/ui/blot_window.h"

#include "assays/ui/zo_dasgrid.h"
#include "assays/zo_dasgrid.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_panels.h"
#include "tests/assays/strip_state.h"
#include "tests/display/draw_record.h"

#include <string>
#include <vector>

namespace {

class DasGridPanel : public BlotWindow {
  public:
    void SetUp() override { open_blot("flat8"); }
    void TearDown() override {
        S_tesk_mode = TESK_MODE_NONE;
        BlotWindow::TearDown();
        zo_ElisaDB_reset();
        s_iElisaDots = 0;
    }
    // open: the panel for a layout of code word with n blots at the tens
    void open(const char* word, int n) {
        strip_layout_current(word, tens(n), 100);
        zo_dasgrid_activate(win, n);
        panel = zo_dasgrid_window();
        ASSERT_NE(panel, nullptr);
        ndtest_clear_alerts();
    }
    // first: the first rectangle dragged from (x0, y0) to (x1, y1)
    void first(int x0, int y0, int x1, int y1) {
        ndtest_drag(area, {{x0, y0}, {(x0 + x1) / 2, (y0 + y1) / 2}, {x1, y1}});
    }
    // boxes: the box calls recorded, as lines
    static std::vector<std::string> boxes(const DrawRecorder& r) {
        std::vector<std::string> v;
        for (const DrawnCall& c : r.of(IH_OP_BOX))
            v.push_back(describe(c));
        return v;
    }
    ND_WIDGET panel = nullptr;
};

} // namespace

TEST_F(DasGridPanel, TheOtherLayoutsDrawEveryWellAndDoneBuildsTheRow) {
    open("imcdbrct", 4);
    EXPECT_EQ(info->zo_state, DAS_GRID);
    EXPECT_TRUE(ndtest_text_shown(ndres_child(panel, 2)));
    EXPECT_FALSE(ndtest_text_shown(ndres_child(ndres_child(panel, 3), 0)));
    char text[64];
    ndtkit_widget_text(ndres_child(panel, 0), text, sizeof text);
    EXPECT_STREQ(text, "Done");

    DrawRecorder rec;
    first(20, 40, 30, 60);
    // the rubber band in the inverting colour, the kept box in red, then the
    // rectangle in blue with its label
    const std::vector<DrawnCall> b = rec.of(IH_OP_BOX);
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b.front().color, DRAW_XOR);
    EXPECT_EQ(describe(b.back()), "box 20 40 30 60 @3");
    ASSERT_EQ(zo_dasgrid_state()->S_curr_blot, 1);

    rec.clear();
    move(170, 40);
    move(170, 50);
    // the first move drew three boxes; the second erased them and drew three
    EXPECT_EQ(boxes(rec),
              (std::vector<std::string>{
                  "box 70 40 80 60 @11", "box 120 40 130 60 @11", "box 170 40 180 60 @11",
                  "box 70 40 80 60 @11", "box 120 40 130 60 @11", "box 170 40 180 60 @11",
                  "box 70 43 80 63 @11", "box 120 47 130 67 @11", "box 170 50 180 70 @11"}));
    // past the right and lower edges the last box stays inside
    move(400, 400);
    EXPECT_EQ(zo_dasgrid_state()->end_x, 200 - 10 - 1);
    EXPECT_EQ(zo_dasgrid_state()->end_y, 200 - 20 - 1);
    move(170, 50);
    click(170, 50);
    ASSERT_EQ(zo_dasgrid_state()->S_curr_blot, 4);

    s_iElisaDots = 4;
    ndtest_press_child(panel, 0);
    EXPECT_EQ(zo_dasgrid_window(), nullptr);
    EXPECT_EQ(traced("after <DAS Manual Grid>"), 1);
    EXPECT_EQ(info->zo_state, SELECTING);
    ASSERT_NE(info->blot_grid, nullptr);
    EXPECT_EQ(info->blot_hdr->num_cols, 4);
    EXPECT_EQ(info->blot_hdr->num_rows, 1);
    EXPECT_NE(info->blot_hdr->f & BLOT_MANUAL_STRIP, 0u);
    EXPECT_EQ(info->blot_grid[3].uleft_x, 170);
    EXPECT_EQ(info->blot_grid[3].lright_y, 70);
    EXPECT_STREQ(info->blot_grid[2].name, "b2");
}

TEST_F(DasGridPanel, DrawingMistakesAreRefusedOrUndone) {
    open("apddbcrl", 10);
    EXPECT_EQ(info->zo_state, DAS_GRID);
    ndtest_answer_alert(1);
    first(50, 50, 52, 50); // 2 pixels
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "The defined region is too small");
    EXPECT_EQ(zo_dasgrid_state()->S_curr_blot, 0);

    first(20, 40, 30, 60);
    click(25, 45); // no move yet: nothing to spread to
    EXPECT_EQ(zo_dasgrid_state()->S_curr_blot, 1);
    // Done with one of ten: text 35, the panel and the drawing stay
    ndtest_clear_alerts();
    ndtest_answer_alert(1);
    ndtest_press_child(panel, 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "You did not draw any rectangles.\nPlease try again.");
    EXPECT_EQ(zo_dasgrid_window(), panel);
    EXPECT_EQ(zo_dasgrid_state()->S_curr_blot, 1);
    EXPECT_EQ(traced("DAS Manual Grid"), 0);

    move(110, 40);
    click(110, 40);
    EXPECT_EQ(zo_dasgrid_state()->S_curr_blot, 10);
    click(0, 0, 1, true); // Shift: back to the first
    EXPECT_EQ(zo_dasgrid_state()->S_curr_blot, 1);
    click(0, 0, 1, true); // again: none
    EXPECT_EQ(zo_dasgrid_state()->S_curr_blot, 0);

    // the close box cancels and restarts the run at its grid step
    ndtest_close(panel);
    EXPECT_EQ(zo_dasgrid_window(), nullptr);
    EXPECT_EQ(info->zo_state, SELECTING);
    EXPECT_EQ(traced("after <DAS Cancel Manual Grid>"), 1);
}

TEST_F(DasGridPanel, TheMikrogenMarkerComesFromTheList) {
    open("mkgdbrct", 5);
    EXPECT_EQ(info->zo_state, MKR_GRID);
    ND_WIDGET group = ndres_child(panel, 3);
    EXPECT_TRUE(ndtest_text_shown(ndres_child(group, 0)));
    ND_WIDGET list = ndres_child(group, 1);
    EXPECT_EQ(ndtkit_option_count(list), 4);
    EXPECT_EQ(ndtkit_option_get_index(list), 1);
    int marker = 0;
    EXPECT_EQ(zo_dasgrid_count(&marker), 2);
    EXPECT_EQ(marker, 2);
    EXPECT_NE(std::string(zo_dasgrid_instruction()).find("over the b2 blot."), std::string::npos);
    ndtest_choose(list, 2);
    zo_dasgrid_count(&marker);
    EXPECT_EQ(marker, 3);
    EXPECT_NE(std::string(zo_dasgrid_instruction()).find("over the b3 blot."), std::string::npos);

    // Cancel ends the drawing without a grid
    ndtest_press_child(panel, 1);
    EXPECT_EQ(zo_dasgrid_window(), nullptr);
    EXPECT_EQ(traced("after <DAS Cancel Manual Grid>"), 1);
    EXPECT_EQ(info->zo_state, SELECTING);
}
