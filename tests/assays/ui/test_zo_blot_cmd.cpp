// The blot object commands on a record's grid: deleting (the references
// of a deleted cell go, norm_ii stays), select-all over deleted cells,
// deselecting, the normalisation references and their refusals, and the
// cell-name file through the picker (Shift blanks repeats, an unreadable
// file is said so).

#include "assays/ui/zo_blot_cmd.h"
#include "assays/ui/zo_blot_norm.h"
#include "tests/mainwin/ui/image_fixture.h"

#include "core/kx_mem.h"
#include "platform/toolkit/ndtest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The fixture puts a hand-made grid of 3 rows by 4 columns on the record, so each command runs on
// known cells with no image to quantify. Cell i has the ii value i + 1, which lets a test tell
// from norm_ii alone which cell it was taken from. The tests call the commands directly and then
// read the header, the cell flags and the record's counters.
class BlotCommands : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        BLOT_HDR* h = info->blot_hdr;
        ASSERT_NE(h, nullptr);
        h->num_rows = 3;
        h->num_cols = 4;
        h->uright_x = 40;
        h->lleft_y = 30;
        // Starts at a value no cell has, so that a norm_ii set by a command shows. In the index
        // fields -1 means no reference.
        h->norm_ii = -1.0;
        h->sel_norm_idx = h->norm_row_idx = h->norm_col_idx = -1;
        // Only ii is filled in below, yet the tests compare whole flag words and expect an unnamed
        // cell to have an empty name, so the block has to come zeroed.
        info->blot_grid = (BLOT_CELL*)kx_alloc_msg(12 * (long)sizeof(BLOT_CELL));
        for (int i = 0; i < 12; i++)
            info->blot_grid[i].ii = 1.0 + i;
        info->define_grid_done = 1;
        // The picker's suggested name is derived from this path: blot.tvx gives blot.csv.
        std::snprintf(info->img_path, sizeof info->img_path, "%s/blot.tvx", dir.path().c_str());
    }
    BLOT_CELL* cells() { return info->blot_grid; }
};

} // namespace

TEST_F(BlotCommands, DeletingTheReferenceCellClearsTheReferencesKeepsNormII) {
    // Cell 2 has ii 3.0, which becomes norm_ii. The row reference to cell 6 then replaces the cell
    // reference but not this value: cell 6 has 7.0, and 3.0 is still expected after the delete.
    zo_blot_norm_cell(info, 2);
    EXPECT_EQ(info->blot_hdr->norm_ii, 3.0);
    zo_blot_norm_row(info, 6);
    EXPECT_EQ(info->blot_hdr->sel_norm_idx, -1);
    EXPECT_EQ(info->blot_hdr->norm_row_idx, 6);
    cells()[6].flags |= CELL_SELECTED;
    cells()[7].flags |= CELL_SELECTED | CELL_ABSENT; // padding: never deleted
    info->num_sel_cells = 2;
    // Cleared after the set-up calls, so that the 1 expected below comes from the delete itself.
    info->img_edited = 0;
    zo_delecte_selected_blots(nullptr, info);
    // Compares the whole word: the delete has to drop the selected bit as well as set the deleted
    // one.
    EXPECT_EQ(cells()[6].flags, (uint32_t)CELL_DELETED);
    EXPECT_EQ(cells()[7].flags, (uint32_t)(CELL_SELECTED | CELL_ABSENT));
    EXPECT_EQ(info->blot_hdr->norm_row_idx, -1);
    EXPECT_EQ(info->blot_hdr->sel_norm_idx, -1);
    EXPECT_EQ(info->blot_hdr->norm_col_idx, -1);
    EXPECT_EQ(info->blot_hdr->norm_ii, 3.0);
    EXPECT_EQ(info->num_sel_cells, 2); // the dispatcher's to reset
    EXPECT_EQ(info->img_edited, 1);
}

TEST_F(BlotCommands, SelectAllCountsEveryCellSelectsTheOthers) {
    cells()[3].flags |= CELL_DELETED;
    zo_blot_select_all(nullptr, info);
    // The count is the grid's 3 * 4 = 12, although only 11 cells get the selected bit.
    EXPECT_EQ(info->num_sel_cells, 12);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ((cells()[i].flags & CELL_SELECTED) != 0, i != 3) << i;
    zo_blot_clear_all(nullptr, info);
    EXPECT_EQ(info->num_sel_cells, 0);
    for (int i = 0; i < 12; i++)
        EXPECT_FALSE(cells()[i].flags & CELL_SELECTED) << i;
}

TEST_F(BlotCommands, ReferencesAndTheirRefusals) {
    const struct {
        const char* what;
        void (*set)(ZO_INFO*, int);
        int cell;
        int want[3]; // cell, row, column reference afterwards
    } rows[] = {
        {"cell", zo_blot_norm_cell, 5, {5, -1, -1}},
        {"row", zo_blot_norm_row, 9, {-1, 9, -1}},
        {"column", zo_blot_norm_col, 11, {-1, -1, 11}},
        {"outside the grid", zo_blot_norm_row, 12, {-1, -1, 11}},
        {"negative", zo_blot_norm_cell, -1, {-1, -1, 11}},
    };
    // The rows run in order on the same header without a reset. Setting one kind of reference
    // clears the other two, and the two refused rows therefore expect what the column row left.
    // Index 12 is the first one past the grid's last cell, 11.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        r.set(info, r.cell);
        const BLOT_HDR* h = info->blot_hdr;
        EXPECT_EQ(h->sel_norm_idx, r.want[0]);
        EXPECT_EQ(h->norm_row_idx, r.want[1]);
        EXPECT_EQ(h->norm_col_idx, r.want[2]);
    }
    zo_blot_norm_clear(info);
    EXPECT_EQ(info->blot_hdr->norm_ii, 0.0);
    EXPECT_EQ(info->blot_hdr->norm_col_idx, -1);
    // no cells: nothing changes and nothing breaks
    BLOT_CELL* keep = info->blot_grid;
    // The header still says 3 by 4 here, so the commands have to look at the cell pointer itself.
    // Meanwhile keep holds the only pointer to the block, which is why it is put back at the end.
    info->blot_grid = nullptr;
    zo_blot_norm_cell(info, 1);
    zo_blot_select_all(nullptr, info);
    zo_delecte_selected_blots(nullptr, info);
    zo_load_cell_names(info);
    EXPECT_EQ(info->blot_hdr->sel_norm_idx, -1);
    info->blot_grid = keep;
}

TEST_F(BlotCommands, CellNamesFromTheChosenFile) {
    const std::string names = dir.file("names.csv");
    // One line names one cell, in index order. The comma does not split a name, the line ends are
    // not part of it, and with three lines cell 3 stays unnamed.
    write_file(names, "A1\r\nA1\r\nB, with comma\r\n");
    ndtest_answer_files({names});
    zo_load_cell_names(info);
    EXPECT_STREQ(cells()[0].name, "A1");
    EXPECT_STREQ(cells()[1].name, "A1");
    EXPECT_STREQ(cells()[2].name, "B, with comma");
    EXPECT_EQ(cells()[3].name[0], 0);
    EXPECT_EQ(info->img_edited, 1);
    ASSERT_FALSE(ndtest_pickers().empty());
    EXPECT_EQ(ndtest_pickers().back().title, "Select a Cell Names file...");
    EXPECT_EQ(ndtest_pickers().back().name, "blot.csv");
    // a file that cannot be read (far too large for a cell-name file):
    // ui_msg 57 with its path, the names stay
    const std::string huge = dir.file("huge.csv");
    write_file(huge, "x\n");
    // Grows the file to 64 MiB, 67108864 bytes, without writing them out from the test.
    std::filesystem::resize_file(huge, 64LL << 20);
    ndtest_answer_files({huge});
    ndtest_answer_alert(1);
    zo_load_cell_names(info);
    ASSERT_FALSE(alert_texts().empty());
    EXPECT_EQ(alert_texts().back(), text_of("ui_msg", 57, huge.c_str()));
    EXPECT_STREQ(cells()[2].name, "B, with comma");
}
