// The blot grid of the information record: making the cells from the
// header (unset corners, the 4-pixel minimum, the last rows of the image,
// stripes, no quantification, the standards holder), restarting the
// definition, a new pixel size, unmarking standards cells and the trace
// dump.

#include "assays/info/zo_blot.h"
#include "calibration/std_int.h"
#include "calibration/std_lane.h"
#include "calibration/std_sort.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "reports/info/zo_rep_blot.h"
#include "spots/info/zo_rescale.h"
#include "tests/assays/blot_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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

// DOTS: the dots16 blot (3 x 4 drawn dots of known volume) with its grid
// clicked at the truth's corners and quantified at pixel, a cell named,
// one deleted and one the normalisation, cells 1 and 2 the standards 1 and
// 2 (linear) and cell 3 a standard still being assigned; cell 11 a strip
// cell outside its image.
struct DOTS {
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    LOOKUP lookup{16};
    IMG_INFO head = pixel_header();
    explicit DOTS(const int32_t pixel[4]) {
        std::snprintf(info->img_path, sizeof info->img_path, "%s", image("dots16").c_str());
        head.width = 360;
        head.height = 300;
        head.x_resolution = pixel[0], head.x_scale = pixel[1];
        head.y_resolution = pixel[2], head.y_scale = pixel[3];
        info->img_info = &head;
        info->img_int_info = &lookup.info;
        info->analysis_mode = ZO_BLOTS;
        info->blot_hdr = (BLOT_HDR*)kx_alloc_msg(sizeof(BLOT_HDR));
        std::vector<double> k = truth("dots16", "corners");
        k.resize(6);
        int c[6];
        for (int i = 0; i < 6; i++)
            c[i] = (int)k[(size_t)i];
        BLOT_HDR* h = info->blot_hdr;
        h->num_rows = 3;
        h->num_cols = 4;
        h->uleft_x = c[0], h->uleft_y = c[1], h->uright_x = c[2], h->uright_y = c[3];
        h->lright_x = c[4], h->lright_y = c[5];
        h->lleft_x = c[4] + c[0] - c[2], h->lleft_y = c[5] + c[1] - c[3];
        h->bg_x1 = h->bg_y1 = h->bg_x2 = h->bg_y2 = -1;
        zo_blot_create_grid(info.get(), 0, "test");
        BLOT_CELL* cells = info->blot_grid;
        if (!cells) return;
        std::strcpy(cells[0].name, "Alpha");
        cells[10].flags |= CELL_DELETED;
        h->norm_ii = cells[5].ii;
        h->sel_norm_idx = 5;
        STDLIST* list = info->blot_cstdp[0];
        for (int i : {1, 2}) {
            MARKER m{};
            m.y = cells[i].ii;
            m.value = i;
            m.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
            m.ix = i;
            std_set_marker(list, &m);
            cells[i].flags |= CELL_STANDARD;
        }
        list->int_method = STD_LINEAR;
        std_blot_conc_calc(h, cells, list);
        info->assign_stds = std_new_list();
        MARKER pending{};
        pending.y = cells[3].ii;
        pending.value = 3;
        pending.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
        std_set_marker(info->assign_stds, &pending);
        cells[11].flags |= CELL_MISSING;
        cells[11].ii = 7.0;
        info->img_edited = 0;
    }
    ~DOTS() {
        std_release_list(&info->assign_stds);
        zo_blot_destroy(info.get());
        kx_free(info->blot_hdr);
    }
};

// A blot quantified at 0.1 mm a pixel and given a pixel of 0.05 x 0.03 mm:
// every volume, the normalising volume, the standards' volumes (kept and
// being assigned), the concentrations and the normalised volumes are
// those of the same blot quantified at the new pixel, and 0.15 of the
// drawn dots'; backgrounds, names and flags stay, and so does the volume
// of a cell no quantification measures.
TEST(BlotRescale, VolumesAreThoseOfAQuantificationAtTheNewPixel) {
    ASSERT_FALSE(folder().empty());
    const int32_t was[4] = {1, -1, 1, -1}, now[4] = {50000, -6, 30000, -6};
    DOTS rec(was), fresh(now);
    ASSERT_NE(rec.info->blot_grid, nullptr);
    ASSERT_NE(fresh.info->blot_grid, nullptr);
    std::vector<BLOT_CELL> before(rec.info->blot_grid, rec.info->blot_grid + 12);
    ASSERT_EQ(zo_set_pixel_size(rec.info.get(), 50000, -6, 30000, -6), 0);
    EXPECT_EQ(rec.info->img_edited, 1);

    const std::vector<double> volumes = truth("dots16", "volumes");
    ASSERT_EQ(volumes.size(), 12u);
    const BLOT_CELL* got = rec.info->blot_grid;
    const BLOT_CELL* want = fresh.info->blot_grid;
    for (int i = 0; i < 12; i++) {
        SCOPED_TRACE(i);
        const double drawn = volumes[(size_t)i];
        EXPECT_EQ(got[i].flags, before[i].flags);
        EXPECT_EQ(got[i].back_dv, before[i].back_dv);
        EXPECT_STREQ(got[i].name, before[i].name);
        if (i == 11) {
            EXPECT_EQ(got[i].ii, 7.0);
            continue;
        }
        EXPECT_NEAR(got[i].ii, want[i].ii, 1e-12 * want[i].ii);
        EXPECT_NEAR(got[i].ii, 0.15 * drawn, 0.02 * 0.15 * drawn);
        EXPECT_NEAR(got[i].conc, want[i].conc, 1e-9 * std::fabs(want[i].conc));
        EXPECT_NEAR(zo_blot_norm_volume(rec.info.get(), i),
                    zo_blot_norm_volume(fresh.info.get(), i), 1e-12);
    }
    EXPECT_NE(got[7].conc, 0.0);
    EXPECT_NEAR(rec.info->blot_hdr->norm_ii, want[5].ii, 1e-12 * want[5].ii);
    const STDLIST* list = rec.info->blot_cstdp[0];
    ASSERT_EQ(list->num_points, 2);
    for (int k = 0; k < 2; k++)
        EXPECT_NEAR(list->markers[k].y, want[list->markers[k].ix].ii, 1e-12) << k;
    EXPECT_NEAR(rec.info->assign_stds->markers[0].y, want[3].ii, 1e-12);
}

// What carries no volume stays as it is: the normalising volume of no
// normalisation (0.0 cleared, -1.0 reset), and every volume measured under
// a pixel of no area (no size to follow, rather than NaN).
TEST(BlotRescale, WhatCarriesNoVolumeStays) {
    ASSERT_FALSE(folder().empty());
    const int32_t was[4] = {1, -1, 1, -1};
    for (double norm : {0.0, -1.0}) {
        DOTS rec(was);
        ASSERT_NE(rec.info->blot_grid, nullptr);
        rec.info->blot_hdr->norm_ii = norm;
        const double ii = rec.info->blot_grid[0].ii;
        zo_set_pixel_size(rec.info.get(), 2, -1, 1, -1);
        EXPECT_EQ(rec.info->blot_hdr->norm_ii, norm);
        EXPECT_NEAR(rec.info->blot_grid[0].ii, 2 * ii, 1e-12 * ii);
    }
    const int32_t none[4] = {0, -1, 1, -1};
    DOTS rec(none);
    ASSERT_NE(rec.info->blot_grid, nullptr);
    EXPECT_EQ(rec.info->blot_grid[0].ii, 0.0);
    zo_set_pixel_size(rec.info.get(), 1, -1, 1, -1);
    EXPECT_EQ(rec.info->blot_grid[0].ii, 0.0);
    EXPECT_EQ(rec.info->blot_hdr->norm_ii, 0.0);
    EXPECT_EQ(rec.info->blot_cstdp[0]->markers[0].y, 0.0);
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
