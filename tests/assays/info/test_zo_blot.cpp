// The blot grid of the information record: making the cells from the
// header (unset corners, the 4-pixel minimum, the last rows of the image,
// stripes, no quantification, the standards holder), restarting the
// definition, unmarking standards cells and the trace dump.

#include "assays/info/zo_blot.h"
#include "calibration/std_sort.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "tests/assays/blot_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace blot_fixture;

namespace {

// RECORD: a record holding the flat8 blot (200 x 200) with an empty grid
// header; its blocks are freed with it.
struct RECORD {
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    LOOKUP lookup{8};
    IMG_INFO head = pixel_header();
    RECORD() {
        std::snprintf(info->img_path, sizeof info->img_path, "%s", image("flat8").c_str());
        head.width = head.height = 200;
        info->img_info = &head;
        info->img_int_info = &lookup.info;
        info->blot_hdr = (BLOT_HDR*)kx_alloc_msg(sizeof(BLOT_HDR));
    }
    ~RECORD() {
        zo_blot_destroy(info.get());
        kx_free(info->blot_hdr);
    }
    BLOT_HDR* hdr() { return info->blot_hdr; }
    void corners(int rows, int cols, int ulx, int uly, int urx, int ury, int lrx, int lry, int llx,
                 int lly) {
        BLOT_HDR* h = hdr();
        h->num_rows = rows;
        h->num_cols = cols;
        h->uleft_x = ulx, h->uleft_y = uly, h->uright_x = urx, h->uright_y = ury;
        h->lright_x = lrx, h->lright_y = lry, h->lleft_x = llx, h->lleft_y = lly;
        h->bg_x1 = h->bg_y1 = h->bg_x2 = h->bg_y2 = -1;
    }
};

} // namespace

TEST(BlotCreateGrid, CornersAreFilledWidenedAndKeptInTheImage) {
    ASSERT_FALSE(folder().empty());
    const struct {
        const char* what;
        int in[8];   // ul, ur, lr, ll as x, y
        int want[8]; // the header afterwards
    } rows[] = {
        {"as clicked", {50, 50, 90, 50, 90, 80, 50, 80}, {50, 50, 90, 50, 90, 80, 50, 80}},
        {"unset lower corners", {50, 50, 90, 50, -1, -1, -1, -1}, {50, 50, 90, 50, 90, 54, 50, 54}},
        {"less than 4 pixels across and down",
         {50, 50, 52, 50, 52, 52, 50, 52},
         {50, 50, 56, 50, 56, 56, 50, 56}},
        {"lower-left on the last row",
         {50, 50, 90, 50, 90, 199, 50, 199},
         {50, 50, 90, 50, 90, 199, 50, 198}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        RECORD rec;
        const int* c = r.in;
        rec.corners(1, 1, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
        zo_blot_create_grid(rec.info.get(), 0, "test");
        const BLOT_HDR* h = rec.hdr();
        const int got[8] = {h->uleft_x,  h->uleft_y,  h->uright_x, h->uright_y,
                            h->lright_x, h->lright_y, h->lleft_x,  h->lleft_y};
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(got[i], r.want[i]) << i;
        ASSERT_NE(rec.info->blot_grid, nullptr);
    }
}

TEST(BlotCreateGrid, CellsStripesStandardsAndNoQuantification) {
    ASSERT_FALSE(folder().empty());
    RECORD rec;
    ZO_INFO* info = rec.info.get();
    rec.corners(3, 4, 50, 50, 90, 50, 90, 80, 50, 80);
    rec.hdr()->sel_norm_idx = 3;
    rec.hdr()->norm_row_idx = 4;
    rec.hdr()->f = BLOT_COMPOSITE | BLOT_MANUAL_STRIP;
    // the standards holder was dropped: the grid makes it anew, with a list
    ASSERT_EQ(info->blot_cstdp, nullptr);
    zo_blot_create_grid(info, 0, "test");
    ASSERT_NE(info->blot_cstdp, nullptr);
    ASSERT_NE(info->blot_cstdp[0], nullptr);
    EXPECT_EQ(info->blot_cstdp[0]->num_points, 0);
    EXPECT_EQ(rec.hdr()->sel_norm_idx, -1);
    EXPECT_EQ(rec.hdr()->norm_row_idx, -1);
    EXPECT_EQ(rec.hdr()->f, (uint32_t)BLOT_MANUAL_STRIP);
    EXPECT_EQ(info->img_edited, 1);
    for (int i = 0; i < 12; i++) {
        const BLOT_CELL& c = info->blot_grid[i];
        EXPECT_EQ(c.flags, i % 2 ? (uint32_t)CELL_STRIPE : 0u) << i;
        EXPECT_NEAR(c.ii, 0.81, 1e-12) << i; // quantified at once
        EXPECT_EQ(c.name[0], 0);
    }
    // a new grid replaces the list of the old one
    MARKER m{};
    m.flags = MARKER_ACTIVE;
    std_set_marker(info->blot_cstdp[0], &m);
    info->noquant_cells = 1;
    zo_blot_create_grid(info, 0, "again");
    EXPECT_EQ(info->blot_cstdp[0]->num_points, 0);
    for (int i = 0; i < 12; i++) {
        EXPECT_TRUE(info->blot_grid[i].flags & CELL_NO_QUANT) << i;
        EXPECT_EQ(info->blot_grid[i].ii, 0.0) << i; // not quantified
        EXPECT_EQ(info->blot_grid[i].uleft_x, 0) << i;
    }
}

TEST(BlotGridReset, RestartsTheDefinition) {
    auto info = std::make_unique<ZO_INFO>();
    info->rubber_x = info->rubber_y = 7;
    info->grid_bg_box[2] = 9;
    zo_blot_grid_reset(info.get(), 1);
    ASSERT_NE(info->blot_hdr, nullptr); // made when there was none
    ASSERT_NE(info->grid_points, nullptr);
    EXPECT_EQ(info->num_grid_points, 1);
    for (int i = 0; i < ZO_GRID_POINTS; i++)
        EXPECT_EQ(info->grid_points[i], -1);
    EXPECT_EQ(info->rubber_x, -1);
    EXPECT_EQ(info->grid_bg_box[2], -1);
    EXPECT_EQ(info->blot_hdr->bg_x1, -1);
    zo_blot_destroy(info.get());
    kx_free(info->blot_hdr);
}

TEST(BlotStandardsCells, SelectedMarkersUnmarkTheirCells) {
    BLOT_HDR h{};
    h.num_rows = 2;
    h.num_cols = 2;
    h.uright_x = 20;
    h.lleft_y = 20;
    h.lright_x = 20;
    h.lright_y = 20;
    BLOT_CELL cells[4]{};
    for (BLOT_CELL& c : cells)
        c.flags = CELL_STANDARD;
    STDLIST* list = std_new_list();
    const struct {
        int x, y;
        uint32_t flags;
    } markers[] = {{5, 5, MARKER_ACTIVE | MARKER_SELECTED},
                   {15, 5, MARKER_ACTIVE},
                   {15, 15, MARKER_ACTIVE | MARKER_SELECTED},
                   {99, 99, MARKER_ACTIVE | MARKER_SELECTED}}; // in no cell
    for (const auto& k : markers) {
        MARKER m{};
        m.ix = k.x;
        m.iy = k.y;
        m.y = k.x + k.y;
        m.flags = k.flags;
        std_add_marker(list, &m);
    }
    zo_blot_std_cells_unmark(&h, cells, list);
    EXPECT_EQ(cells[0].flags, 0u);
    EXPECT_EQ(cells[1].flags, (uint32_t)CELL_STANDARD);
    EXPECT_EQ(cells[2].flags, (uint32_t)CELL_STANDARD);
    EXPECT_EQ(cells[3].flags, 0u);
    std_release_list(&list);
}

TEST(BlotSlog, MissingGridIsTraced) {
    // no header or cells: a trace line, no crash
    auto info = std::make_unique<ZO_INFO>();
    zo_blot_slog("test", info.get());
    zo_blot_slog("test", nullptr);
}
