// The composite grid of a strip run, added to strip by strip: the bands of
// the composite image, the copied cells and info cells, the comment lines,
// redos, failed strips, the limits of a run and two runs in a row.

#include "assays/bl_coord.h"
#include "assays/info/zo_composite.h"
#include "assays/zo_composite.h"
#include "assays/zo_elisa.h"
#include "core/info/zo_init.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_zost.h"
#include "tests/assays/strip_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// STRIP: one strip image's record with a one-row grid of cols cells.
struct STRIP {
    ZO_INFO info{};
    IMG_INFO head{};
    BLOT_HDR hdr{};
    std::vector<BLOT_CELL> cells;
    STRIP(int height, int cols, uint32_t f = 0, bool grid = true) : cells((size_t)cols) {
        head.original_height = height;
        info.img_info = &head;
        hdr.num_rows = 1;
        hdr.num_cols = cols;
        hdr.f = f;
        for (int c = 0; c < cols; c++) {
            BLOT_CELL& b = cells[(size_t)c];
            b.uleft_x = b.lleft_x = 100 + 20 * c;
            b.uright_x = b.lright_x = b.uleft_x + 15;
            b.uleft_y = b.uright_y = 40;
            b.lleft_y = b.lright_y = 60;
            b.ii = 10.0 * c;
            b.flags = CELL_ABSENT * (c == 1) | (2u << CELL_RESULT_SHIFT);
        }
        if (grid) {
            info.blot_hdr = &hdr;
            info.blot_grid = cells.data();
        }
    }
};

const BLOT_CELL& at(int row, int col) {
    return zo_elisa_composite_cells()[row * ELISA_COMPOSITE_COLS + col];
}

} // namespace

TEST(StripComposite, BandsCellsAndComment) {
    s_iRackType = 0;
    ASSERT_EQ(zo_elisa_compositeini(10), 1);
    const BLOT_HDR* h = zo_elisa_composite_hdr();
    EXPECT_EQ(h->num_rows, 10);
    EXPECT_EQ(h->num_cols, 31);
    EXPECT_EQ(h->sel_norm_idx, -1);
    EXPECT_EQ(h->f & BLOT_COMPOSITE, BLOT_COMPOSITE);
    EXPECT_EQ(at(9, 30).flags, CELL_NO_QUANT | CELL_ABSENT);

    STRIP first(300, 6), second(200, 4);
    zo_elisa_compositeadd(&first.info, 0);
    const COMPOSITE_ROW* r0 = zo_elisa_composite_row(0);
    ASSERT_NE(r0, nullptr);
    EXPECT_EQ(r0->start_row, 0);
    EXPECT_EQ(r0->strip_row, 25);
    EXPECT_EQ(r0->end_row, 325);
    EXPECT_EQ(zo_elisa_composite_next_row(), 365);
    const BLOT_CELL* ic = zo_elisa_infoblot("test", zo_elisa_composite_cells(), 0, 31);
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic->lleft_x, 325);
    EXPECT_EQ(ic->lleft_y, 365);
    EXPECT_EQ(ic->uleft_x, 5); // AlphaDia: the last column
    // cells: y moved by the band, result kept, absent cleared
    EXPECT_EQ(at(0, 1).uleft_y, 40);
    EXPECT_EQ(at(0, 3).lleft_x, first.cells[3].lleft_x);
    EXPECT_EQ(at(0, 1).flags, 2u << CELL_RESULT_SHIFT);
    EXPECT_DOUBLE_EQ(at(0, 4).ii, 40.0);
    EXPECT_EQ(at(0, 6).flags, CELL_NO_QUANT | CELL_ABSENT); // past the strip's cells

    s_iRackType = 2;
    zo_elisa_compositeadd(&second.info, 1);
    EXPECT_EQ(zo_elisa_composite_row(1)->start_row, 365);
    EXPECT_EQ(at(1, 0).uleft_y, 365 + 40);
    EXPECT_EQ(zo_elisa_infoblot("test", zo_elisa_composite_cells(), 1, 31)->uleft_x, 2);

    // the ninth and tenth images
    STRIP s8(100, 3), s9(100, 3);
    zo_elisa_compositeadd(&s8.info, 8);
    zo_elisa_compositeadd(&s9.info, 9);
    const std::string comment = zo_elisa_composite_comment();
    EXPECT_EQ(comment.find("IMAGE01\nLAY:"), 0u) << comment;
    EXPECT_NE(comment.find("IMAGE09\n"), std::string::npos);
    EXPECT_NE(comment.find("IMAGE10\n"), std::string::npos);
    EXPECT_NE(zo_elisa_composite_row(9)->patient[0], '\0');

    // re-adding a loaded automatic strip: new band and cells, results
    // cleared, labels and comment kept
    const int next = zo_elisa_composite_next_row();
    first.cells[4].ii = 99.0;
    zo_elisa_compositeadd(&first.info, 0);
    EXPECT_EQ(zo_elisa_composite_row(0)->start_row, next);
    EXPECT_DOUBLE_EQ(at(0, 4).ii, 99.0);
    EXPECT_EQ(at(0, 4).flags & CELL_RESULT, 0u);
    EXPECT_EQ(zo_elisa_composite_comment(), comment);

    // a manual redo keeps its band and adds no comment line
    STRIP manual(300, 5, BLOT_MANUAL_STRIP);
    const COMPOSITE_ROW before = *zo_elisa_composite_row(1);
    zo_elisa_compositeadd(&manual.info, 1);
    EXPECT_EQ(zo_elisa_composite_row(1)->start_row, before.start_row);
    EXPECT_EQ(zo_elisa_composite_row(1)->end_row, before.end_row);
    EXPECT_EQ(at(1, 3).flags & CELL_RESULT, 2u << CELL_RESULT_SHIFT);
    EXPECT_EQ(zo_elisa_composite_comment(), comment);

    // a failed strip takes its band only
    STRIP failed(120, 0, 0, false);
    const int before_failed = zo_elisa_composite_next_row();
    zo_elisa_compositeadd(&failed.info, 2);
    EXPECT_EQ(zo_elisa_composite_row(2)->start_row, before_failed);
    EXPECT_EQ(zo_elisa_composite_next_row(), before_failed + 25 + 120 + 40);
    EXPECT_EQ(zo_elisa_composite_row(2)->loaded, 0);
    EXPECT_EQ(at(2, 0).flags, CELL_NO_QUANT | CELL_ABSENT);

    // a row past the grid, and a strip of more than 30 cells
    const int kept = zo_elisa_composite_next_row();
    zo_elisa_compositeadd(&failed.info, 10);
    zo_elisa_compositeadd(&failed.info, -1);
    EXPECT_EQ(zo_elisa_composite_next_row(), kept);
    STRIP wide(100, 40);
    zo_elisa_compositeadd(&wide.info, 3);
    EXPECT_DOUBLE_EQ(at(3, 29).ii, 290.0);
    const BLOT_CELL* wide_info = zo_elisa_infoblot("test", zo_elisa_composite_cells(), 3, 31);
    EXPECT_EQ(wide_info->lleft_x, zo_elisa_composite_row(3)->end_row);
    EXPECT_EQ(zo_elisa_composite_hdr()->sel_norm_idx, -1);
}

class StripCompositeRun : public StripState {};

TEST_F(StripCompositeRun, LimitsLongNamesAndRunsInARow) {
    s_iRackType = 0;
    // a layout name of the full 30 bytes, ending in a two-byte character:
    // the comment keeps it whole
    strip_layout_current("APD", tens(3), 100);
    CURR_LAYOUT* current = const_cast<CURR_LAYOUT*>(zo_elisa_current_layout());
    ASSERT_NE(current, nullptr);
    const std::string name = std::string(28, 'L') + "\xc3\x84";
    ndcore_strlcpy(current->cLayout, name.c_str(), sizeof current->cLayout);
    EXPECT_EQ(zo_elisa_compositeini(0), 0);
    EXPECT_EQ(zo_elisa_composite_cells(), nullptr);
    EXPECT_EQ(zo_elisa_compositeini(51), 0);
    STRIP s(100, 3);
    zo_elisa_compositeadd(&s.info, 0); // no composite: nothing
    EXPECT_EQ(zo_elisa_composite_next_row(), 0);

    // fifty strips: every row and every comment line
    ASSERT_EQ(zo_elisa_compositeini(50), 1);
    for (int n = 0; n < 50; n++)
        zo_elisa_compositeadd(&s.info, n);
    EXPECT_EQ(zo_elisa_composite_row(49)->loaded, 1);
    const std::string comment = zo_elisa_composite_comment();
    EXPECT_NE(comment.find("IMAGE50\nLAY:" + name + "\nPAT:"), std::string::npos);
    EXPECT_STREQ(zo_elisa_composite_row(49)->layout, name.c_str());
    EXPECT_EQ(comment.substr(comment.size() - 1), "\n");
    int lines = 0;
    for (char c : comment)
        lines += c == '\n';
    EXPECT_EQ(lines, 150);
    // a run stopped before its finish: the next start frees its grid
    ASSERT_EQ(zo_elisa_compositeini(2), 1);
    EXPECT_EQ(zo_elisa_composite_row(0)->loaded, 0);
    EXPECT_EQ(zo_elisa_composite_comment()[0], '\0');
    EXPECT_EQ(zo_elisa_composite_row(2), nullptr);
}

TEST_F(StripCompositeRun, FinishHandsTheGridToTheRecord) {
    s_iRackType = 0;
    s_iImgWid = 800;
    strip_layout_current("APD", tens(3), 100);
    ndcore_strlcpy(g_cXMLDateTime, "1/2/2026 10:00", sizeof g_cXMLDateTime);
    STRIP s(100, 3);
    s.info.analysis_mode = 3;
    s.info.elisa_algor = 1;

    // a finish without a start does nothing
    EXPECT_EQ(zo_elisa_compositeini(0), 0);
    EXPECT_EQ(zo_elisa_composite_info(), nullptr);
    EXPECT_EQ(zo_elisa_composite_state(), nullptr);
    ZO_INFO other{};
    ZO_IMG_STATE other_state{};
    zo_elisa_compositefini("test", &s.info, &other, &other_state);
    EXPECT_EQ(other.blot_grid, nullptr);
    EXPECT_EQ(other.img_comments, nullptr);

    ASSERT_EQ(zo_elisa_compositeini(3), 1);
    for (int n = 0; n < 3; n++)
        zo_elisa_compositeadd(&s.info, n);
    ZO_INFO* composite = zo_elisa_composite_info();
    ZO_IMG_STATE* state = zo_elisa_composite_state();
    ASSERT_NE(composite, nullptr);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(composite->blot_grid, nullptr);
    BLOT_CELL* cells = zo_elisa_composite_cells();
    const std::string comment = zo_elisa_composite_comment();
    const int start2 = zo_elisa_composite_row(2)->start_row;

    // the same record on both sides: refused, the grid stays the module's
    zo_elisa_compositefini("test", &s.info, &s.info, state);
    EXPECT_EQ(zo_elisa_composite_cells(), cells);

    zo_elisa_compositefini("test", &s.info, composite, state);
    EXPECT_EQ(zo_elisa_composite_cells(), nullptr);
    EXPECT_EQ(composite->blot_grid, cells);
    ASSERT_NE(composite->blot_hdr, nullptr);
    EXPECT_EQ(composite->blot_hdr->num_rows, 3);
    EXPECT_EQ(composite->blot_hdr->num_cols, 31);
    EXPECT_EQ(composite->blot_hdr->sel_norm_idx, -1);
    EXPECT_EQ(composite->define_grid_done, 1);
    EXPECT_EQ(composite->analysis_mode, 3);
    EXPECT_EQ(composite->elisa_algor, 1);
    EXPECT_EQ(composite->img_info, nullptr);
    ASSERT_NE(composite->img_comments, nullptr);
    EXPECT_EQ(composite->img_comments, comment);
    EXPECT_EQ(composite->blot_grid[2 * 31 + 1].uleft_y, start2 + 40);

    // a second finish and a late add change nothing of the handed grid
    zo_elisa_compositefini("test", &s.info, composite, state);
    zo_elisa_compositeadd(&s.info, 0);
    EXPECT_EQ(composite->blot_grid, cells);

    // the next run releases the finished record once (the sanitizers
    // catch a double free or a leak) and starts a fresh one
    ASSERT_EQ(zo_elisa_compositeini(2), 1);
    EXPECT_EQ(zo_elisa_composite_info()->blot_grid, nullptr);
    EXPECT_EQ(zo_elisa_composite_info()->img_comments, nullptr);
    EXPECT_EQ(zo_elisa_compositeini(0), 0);
}
