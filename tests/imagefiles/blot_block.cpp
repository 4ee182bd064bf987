// The blot grid block: the older layout recognised by its length, with
// corners from the grid, and a grid without cells.

#include "core/io_name.h"
#include "imagefiles/io_blot.h"
#include "imagefiles/io_wrapp.h"
#include "tests/imagefiles/block_samples.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads blot grid blocks back through the general analysis reader and checks what reaches the
// caller. One test takes files of the older layout, whose cell corners are worked out from the
// grid's own corners, and checks the length test that tells the two layouts apart. The other
// writes grids that have no cells and reads them back as null pointers. Items from read_zo belong
// to the test and are released with free_items.
const std::string DATA = TARVEX_TEST_DATA;

} // namespace

TEST(BlotBlock, OlderLayoutTakesItsCornersFromTheGrid) {
    // a 2 x 2 grid from (10, 20) to (110, 220): cells of 50 x 100 pixels
    const int corners[4][8] = {{10, 20, 60, 20, 60, 120, 10, 120},
                               {60, 20, 110, 20, 110, 120, 60, 120},
                               {10, 120, 60, 120, 60, 220, 10, 220},
                               {60, 120, 110, 120, 110, 220, 60, 220}};
    // Both files must give the same values, so the expectations are written once.
    for (const char* name : {"/legacy_blot_ii.zo", "/legacy_blot_mm.zo"}) {
        SCOPED_TRACE(name);
        std::vector<ANALYSIS_ITEM*> got = read_zo(DATA + name);
        ASSERT_EQ(got.size(), 1u);
        const BLOT_HDR* h = (const BLOT_HDR*)got[0]->analysis_hdr_ptr;
        const BLOT_CELL* c = (const BLOT_CELL*)got[0]->analysis_ptr;
        ASSERT_NE(h, nullptr);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(h->norm_ii, 3.0);
        EXPECT_EQ(h->sel_norm_idx, -1);
        EXPECT_EQ(h->norm_row_idx, 0);
        EXPECT_EQ(h->num_rows, 2);
        EXPECT_EQ(h->num_cols, 2);
        EXPECT_EQ(h->version, 0);
        EXPECT_STREQ(h->name, "");
        EXPECT_EQ(h->shape, 0);
        EXPECT_EQ(h->lleft_y, 220);
        EXPECT_EQ(h->bg_x1, -1);
        // Cells run row by row: cell i lies in row i / 2 and column i % 2, so cell 1 starts at
        // (60, 20) and cell 2 at (10, 120).
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(c[i].ii, i + 0.5);
            EXPECT_EQ(c[i].conc, 2.0 * i);
            EXPECT_EQ(c[i].flags, i == 0 ? (uint32_t)CELL_STANDARD : 0u);
            EXPECT_EQ(c[i].back_dv, 3);
            EXPECT_EQ(c[i].name, "L" + std::to_string(i));
            const int32_t got_corners[8] = {c[i].uleft_x,  c[i].uleft_y,  c[i].uright_x,
                                            c[i].uright_y, c[i].lright_x, c[i].lright_y,
                                            c[i].lleft_x,  c[i].lleft_y};
            for (int k = 0; k < 8; k++)
                EXPECT_EQ(got_corners[k], corners[i][k]) << "cell " << i << " word " << k;
        }
        free_items(got);
    }
    // the current layout can never have the older length
    for (long long n : {0LL, 1LL, 6LL, 1000000LL}) {
        // With n = 0 only the two header sizes are compared, so they have to differ by themselves.
        // A change to either record size must keep the totals apart for larger counts too.
        EXPECT_FALSE(IsLegacyBlot(n, IO_BLOT_HDR_SIZE + IO_BLOT_CELL_SIZE * n));
        EXPECT_TRUE(IsLegacyBlot(n, IO_LEGACY_HDR_SIZE + IO_LEGACY_CELL_SIZE * n));
    }
}

TEST(BlotBlock, GridWithoutCellsIsAnEmptyBlockThatReadsAsNoGrid) {
    TempDir dir;
    BLOT_HDR hdr{};
    hdr.num_rows = 3;
    hdr.num_cols = 4;
    // The first item gets a header but no cells, the second has neither. Both must come out as the
    // same empty block.
    ItemList list({{AT_BLOT_GRID, nullptr}, {AT_BLOT_GRID, nullptr}});
    list.set_hdr(0, &hdr);
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), list.get(), 2, AP_TARVEX), 0);
    EXPECT_EQ(python_blocks(dir.file("img.zo")), "block 44 empty\nblock 44 empty\n");
    // The caller's header holds version 1 after the write although none of it reaches the reader;
    // the older layout reads as version 0.
    EXPECT_EQ(hdr.version, 1);
    std::vector<ANALYSIS_ITEM*> got = read_zo(dir.file("img.zo"));
    ASSERT_EQ(got.size(), 2u);
    for (ANALYSIS_ITEM* it : got) {
        EXPECT_EQ(it->analysis_hdr_ptr, nullptr);
        EXPECT_EQ(it->analysis_ptr, nullptr);
    }
    free_items(got);
}
