// The strip grid of the information record on hand-built candidate
// tables: an AlphaDia grid anchored on its dots and named after its
// layout, the dot counts a grid can have, the kits that make no grid here,
// the manual grid, and candidates merged in the spot bin.

#include "assays/bl_coord.h"
#include "assays/info/zo_blot.h"
#include "assays/info/zo_elisa_grid.h"
#include "assays/zo_blotspacing.h"
#include "assays/zo_elisa.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "spots/sp_bin.h"
#include "tests/assays/blot_fixture.h"
#include "tests/assays/strip_state.h"

#include <gtest/gtest.h>

#include <memory>

using namespace blot_fixture;

namespace {

class StripGridRecord : public StripState {
  protected:
    void SetUp() override {
        StripState::SetUp();
        ASSERT_FALSE(folder().empty());
        std::snprintf(info->img_path, sizeof info->img_path, "%s", image("flat8").c_str());
        head.width = head.height = 200;
        info->img_info = &head;
        info->img_int_info = &lookup.info;
        info->blot_hdr = (BLOT_HDR*)kx_alloc_msg(sizeof(BLOT_HDR));
        info->spot_region_hdr = sp_make_region();
        info->spot_hdr = (SPOT_HDR*)kx_alloc_msg(sizeof(SPOT_HDR));
        s_iImgWid = 1400;
        s_iImgHgt = 80;
        s_iSpotWid = s_iSpotHgt = 20;
    }
    void TearDown() override {
        zo_blot_destroy(info.get());
        kx_free(info->blot_hdr);
        kx_free(info->spot_region_hdr);
        kx_free(info->spot_hdr);
        spb_bin_destroy(&info->spot_bin);
        StripState::TearDown();
    }
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    LOOKUP lookup{8};
    IMG_INFO head = pixel_header();
};

} // namespace

TEST_F(StripGridRecord, AnAlphaDiaGridIsAnchoredOnItsDotsAndNamed) {
    s_iRackType = ELISA_APD;
    strip_layout_current("apddbcrl", tens(14), 140,
                         {"PC", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "NC"});
    // the positive at 100; the layout puts blot i at 100 + round(i / 13 x
    // 1200); dots near 3, 7 and 10, one of them 6 rows low
    SPOT* p = dot(100, 60, 10, 40.0, 1.0);
    SPOT* d3 = dot(380, 60, 10, 30.0, 1.0);
    SPOT* d7 = dot(750, 66, 10, 30.0, 1.0);
    SPOT* d10 = dot(1020, 60, 10, 8.0, 1.0);
    table({p, d3, d7, d10});
    ASSERT_EQ(zo_elisa_positive(1, info.get()), 1);
    ASSERT_EQ(zo_elisa_create(info.get()), 1);
    ASSERT_NE(info->blot_grid, nullptr);
    EXPECT_EQ(info->blot_hdr->num_cols, 14);
    EXPECT_EQ(info->blot_hdr->num_rows, 1);
    EXPECT_EQ(info->blot_hdr->sel_norm_idx, 13);
    EXPECT_EQ(info->blot_hdr->f & BLOT_MANUAL_STRIP, 0u);
    EXPECT_STREQ(info->blot_grid[0].name, "PC");
    EXPECT_STREQ(info->blot_grid[13].name, "NC");
    const struct {
        int cell;
        SPOT* spot;
    } anchored[] = {{0, p}, {3, d3}, {7, d7}, {10, d10}};
    for (const auto& a : anchored) {
        EXPECT_EQ(s_sDasSpot[a.cell].spot, a.spot) << a.cell;
        const BLOT_CELL& c = info->blot_grid[a.cell];
        EXPECT_EQ(c.uleft_x, a.spot->x - 12) << a.cell;
        EXPECT_EQ(c.uleft_y, a.spot->y - 12) << a.cell;
        EXPECT_EQ(c.flags & CELL_MISSING, 0u) << a.cell;
    }
    // cell 5 between the dots of 3 and 7, at half the way
    EXPECT_EQ(s_sDasSpot[5].x, 565);
    EXPECT_EQ(s_sDasSpot[5].y, 63);
    // every cell's box lies inside the strip
    for (int i = 0; i < 14; i++) {
        const BLOT_CELL& c = info->blot_grid[i];
        EXPECT_LT(c.uleft_x, c.lright_x) << i;
        EXPECT_LT(c.uleft_y, c.lright_y) << i;
        EXPECT_LE(c.lright_x, s_iImgWid - 2) << i;
    }
}

TEST_F(StripGridRecord, OnlyOneToThirtyDotsMakeAGrid) {
    s_iRackType = ELISA_APD;
    strip_layout_current("apddbcrl", tens(14), 140);
    SPOT* p = dot(100, 60, 10, 40.0, 1.0);
    table({p});
    ASSERT_EQ(zo_elisa_positive(1, info.get()), 1);
    for (int dots : {0, 31, -1}) {
        s_iElisaDots = dots;
        EXPECT_EQ(zo_elisa_create(info.get()), 0) << dots;
        EXPECT_EQ(zo_elisa_create_manual(info.get()), 0) << dots;
        EXPECT_EQ(info->blot_grid, nullptr) << dots;
    }
    // the manual grid: empty cells, marked manual
    s_iElisaDots = 14;
    ASSERT_EQ(zo_elisa_create_manual(info.get()), 1);
    ASSERT_NE(info->blot_grid, nullptr);
    EXPECT_EQ(info->blot_hdr->f & BLOT_MANUAL_STRIP, (uint32_t)BLOT_MANUAL_STRIP);
    EXPECT_EQ(info->blot_hdr->sel_norm_idx, 13);
    EXPECT_EQ(zo_elisa_MKG_manual(info.get()), 1);
}

TEST_F(StripGridRecord, ImmcoNeedsNoGridHereAndMikrogenCellsFollowTheSpacing) {
    strip_layout_current("imcdbrct", tens(5), 50);
    s_iRackType = ELISA_IMC;
    EXPECT_EQ(zo_elisa_create(info.get()), 1);
    EXPECT_EQ(info->blot_grid, nullptr);
    EXPECT_EQ(info->blot_hdr->num_cols, 5);
    // Mikrogen: the bands' cells on their bands; with no band near them the
    // antigen cells at the layout's spacing from the positive
    strip_layout_current("mkgdbrct", {0, 60, 150, 200, 250}, 300);
    s_iRackType = ELISA_MKG;
    SPOT* p = dot(100, 60, 10, 40.0, 1.0);
    SPOT* igg = dot(150, 60, 10, 30.0, 1.0);
    SPOT* cut = dot(225, 60, 10, 30.0, 1.0);
    table({p, igg, cut});
    s_pPositive = p;
    s_pMKGIgG = igg;
    s_pMKGCutoff = cut;
    s_iMKGCutoffDist = 125;
    EXPECT_EQ(zo_elisa_create(info.get()), 1);
    EXPECT_EQ(s_sDasSpot[1].spot, igg);
    EXPECT_EQ(s_sDasSpot[2].spot, cut);
    EXPECT_EQ(s_sDasSpot[3].x, 100 + 167); // 200 x 125 / 150
    EXPECT_EQ(s_sDasSpot[4].x, 100 + 208);
    EXPECT_EQ(s_sDasSpot[3].spot, nullptr);
    ASSERT_NE(info->blot_grid, nullptr);
    EXPECT_EQ((info->blot_grid[3].uleft_x + info->blot_grid[3].uright_x) / 2, 267);
    // without a positive nothing is made
    s_iRackType = ELISA_APD;
    s_pPositive = nullptr;
    zo_blot_destroy(info.get());
    EXPECT_EQ(zo_elisa_create(info.get()), 0);
    EXPECT_EQ(info->blot_grid, nullptr);
}

TEST_F(StripGridRecord, NeighboursWithinThreeColumnsMergeInTheBin) {
    ASSERT_EQ(spb_bin_create(&info->spot_bin, 1400, 200), SPB_DONE);
    SPOT* a = dot(200, 60, 10, 10.0);
    SPOT* b = dot(203, 62, 10, 5.0); // 3 right: merged into a
    SPOT* c = dot(300, 60, 10, 10.0);
    SPOT* d = dot(304, 60, 10, 10.0); // 4 right: apart
    for (SPOT* s : {a, b, c, d}) {
        ASSERT_EQ(spb_add_spot(info->spot_bin, s), SPB_DONE);
        give_away(s);
    }
    info->spot_region_hdr->num_spots = 4;
    table({a, b, c, d});
    EXPECT_EQ(zo_elisa_combine(info.get()), 1);
    EXPECT_EQ(info->spot_region_hdr->num_spots, 3);
    EXPECT_EQ(info->spot_hdr->nrec, 1);
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(s_pElisaSpots[0], a);
    EXPECT_EQ(s_pElisaSpots[1], c);
    EXPECT_EQ(s_pElisaSpots[2], d);
    EXPECT_EQ(s_pElisaSpots[3], nullptr);
    EXPECT_DOUBLE_EQ(a->ii, 15.0);
    EXPECT_EQ(a->x, 202); // (200 + 203) / 2 + 0.5, truncated
    EXPECT_EQ(a->y, 61);
    // the bin holds the merged spot where it now lies, and not the other
    int n = 0;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->spot_bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next) {
            EXPECT_NE(s, b);
            n++;
        }
    EXPECT_EQ(n, 3);
}
