// Blot quantification against blot_oracle.py on the dot blots of
// data/make_blots.py, and against what the drawn blots are known to hold:
// the cells' volumes and backgrounds, the manual rectangle, strips, grids
// past the image, sheared cells beside bright neighbours, and the ways the
// quantification refuses or fails.

#include "assays/bl_quant.h"
#include "tests/assays/blot_fixture.h"
#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

using namespace blot_fixture;

namespace {

struct RUN {
    int result;
    BLOT_HDR hdr;
    std::vector<BLOT_CELL> cells;
};

RUN quant(const GRID& g, bool with_header = true) {
    RUN r{0, header_of(g), std::vector<BLOT_CELL>((size_t)g.rows * g.cols)};
    LOOKUP lookup(g.bits);
    IMG_INFO pixel = pixel_header();
    r.result = bl_quant_blots(image(g.image).c_str(), &r.hdr, r.cells.data(), &lookup.info,
                              with_header ? &pixel : nullptr, g.strip);
    return r;
}

constexpr int NO_BG[4] = {-1, -1, -1, -1};

GRID grid(const char* image, int bits, int rows, int cols, int ulx, int uly, int urx, int ury,
          int llx, int lly, const int* bg = NO_BG, int strip = 0) {
    return {image, bits, rows, cols, ulx, uly, urx, ury, llx, lly, {bg[0], bg[1], bg[2], bg[3]},
            strip};
}

const int REVERSED_SQUARE[4] = {349, 349, 50, 50}; // the 300 x 300 square of 65000
const int PAST_IMAGE[4] = {340, 280, 300, 240};    // from past the lower right of rot16

} // namespace

class BlotQuant : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder().empty()) << "make_blots.py failed"; }
};

TEST_F(BlotQuant, CellsEqualTheOracle) {
    const struct {
        const char* what;
        GRID g;
    } cases[] = {
        {"axis-aligned 3 x 4, 121-pixel cells", grid("flat8", 8, 3, 4, 50, 50, 90, 50, 50, 80)},
        {"all below background", grid("flat8", 8, 3, 4, 120, 120, 160, 120, 120, 150)},
        {"rotated, sheared 5 x 7", grid("rot16", 16, 5, 7, 40, 30, 290, 55, 25, 240)},
        {"steep top edges", grid("rot16", 16, 2, 2, 100, 40, 102, 140, 40, 60)},
        {"flat side edges", grid("rot16", 16, 2, 2, 20, 100, 220, 104, 22, 101)},
        {"past the image's right and bottom",
         grid("rot16", 16, 3, 4, 250, 200, 340, 205, 245, 275)},
        {"past the image's left and top", grid("rot16", 16, 2, 3, -10, -8, 50, -5, -12, 40)},
        {"sheared cell beside a bright block", grid("neighbour8", 8, 1, 1, 5, 10, 15, 10, 45, 60)},
        {"manual 300 x 300 of 65000, reversed",
         grid("manual16", 16, 6, 2, 355, 30, 395, 30, 355, 330, REVERSED_SQUARE)},
        {"manual rectangle past the image",
         grid("rot16", 16, 5, 7, 40, 30, 290, 55, 25, 240, PAST_IMAGE)},
        {"strip: left and right borders only",
         grid("rot16", 16, 1, 7, 20, 100, 300, 100, 20, 150, NO_BG, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RUN r = quant(c.g);
        ASSERT_EQ(r.result, 0);
        const std::vector<ORACLE_CELL> want = oracle(c.g);
        ASSERT_EQ(want.size(), r.cells.size());
        for (size_t i = 0; i < want.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(r.cells[i].back_dv, want[i].back_dv);
            EXPECT_NEAR(r.cells[i].ii, want[i].ii, 1e-9 * std::max(1.0, std::fabs(want[i].ii)));
        }
    }
}

TEST_F(BlotQuant, DrawnBlotsGiveWhatWasDrawn) {
    // 11 x 11 cells with borders of 20 and 81 inner pixels of 120: the
    // background is the border and the volume 81 x (OD(120) - OD(20)) x area
    RUN r = quant(grid("flat8", 8, 3, 4, 50, 50, 90, 50, 50, 80));
    ASSERT_EQ(r.result, 0);
    for (const BLOT_CELL& c : r.cells) {
        EXPECT_EQ(c.back_dv, 20);
        EXPECT_NEAR(c.ii, 81 * (1.20 - 0.20) * PIXEL_MM2, 1e-12);
    }
    // the corners quantified with are stored: cell 5 is row 1, column 1
    EXPECT_EQ(r.cells[5].uleft_x, 60);
    EXPECT_EQ(r.cells[5].uleft_y, 60);
    EXPECT_EQ(r.cells[5].lright_x, 70);
    EXPECT_EQ(r.cells[5].lright_y, 70);
    // insides darker than the borders: no negative volume
    r = quant(grid("flat8", 8, 3, 4, 120, 120, 160, 120, 120, 150));
    for (const BLOT_CELL& c : r.cells) {
        EXPECT_EQ(c.back_dv, 120);
        EXPECT_EQ(c.ii, 0.0);
    }
    // a sheared cell whose box reaches into a bright block takes none of it
    r = quant(grid("neighbour8", 8, 1, 1, 5, 10, 15, 10, 45, 60));
    EXPECT_EQ(r.cells[0].back_dv, 30);
    EXPECT_EQ(r.cells[0].ii, 0.0);
    // 90,000 pixels of 65000 sum past 32 bits; their mean is 65000
    r = quant(grid("manual16", 16, 6, 2, 355, 30, 395, 30, 355, 330, REVERSED_SQUARE));
    EXPECT_EQ(r.hdr.bg_x1, 50); // normalised in the header
    EXPECT_EQ(r.hdr.bg_y1, 50);
    EXPECT_EQ(r.hdr.bg_x2, 349);
    EXPECT_EQ(r.hdr.bg_y2, 349);
    for (const BLOT_CELL& c : r.cells)
        EXPECT_EQ(c.back_dv, 65000);
}

TEST_F(BlotQuant, RefusalsAndFailures) {
    const GRID flat = grid("flat8", 8, 3, 4, 50, 50, 90, 50, 50, 80);
    // no image header: no pixel area, every volume 0, backgrounds still found
    RUN r = quant(flat, false);
    EXPECT_EQ(r.result, 0);
    for (const BLOT_CELL& c : r.cells) {
        EXPECT_EQ(c.ii, 0.0);
        EXPECT_EQ(c.back_dv, 20);
    }
    // quantification switched off on the first cell: nothing is touched
    {
        BLOT_HDR h = header_of(flat);
        std::vector<BLOT_CELL> cells(12);
        cells[0].flags = CELL_NO_QUANT;
        cells[3].ii = 7.5;
        LOOKUP lookup(8);
        IMG_INFO pixel = pixel_header();
        EXPECT_EQ(bl_quant_blots(image("flat8").c_str(), &h, cells.data(), &lookup.info, &pixel, 0),
                  0);
        EXPECT_EQ(cells[3].ii, 7.5);
        EXPECT_EQ(cells[3].uleft_x, 0);
    }
    // a cell with no pixel in the image, a missing file, a manual
    // rectangle outside the image
    const int outside[4] = {500, 500, 600, 600};
    EXPECT_EQ(quant(grid("flat8", 8, 1, 2, 150, 150, 250, 150, 150, 170)).result, -1);
    GRID missing = flat;
    missing.image = "no_such_blot";
    EXPECT_EQ(quant(missing).result, -1);
    EXPECT_EQ(quant(grid("flat8", 8, 3, 4, 50, 50, 90, 50, 50, 80, outside)).result, -1);
    EXPECT_EQ(bl_quant_blots(image("flat8").c_str(), nullptr, nullptr, nullptr, nullptr, 0), -1);
}

TEST_F(BlotQuant, EveryBufferThatCannotBeHadFails) {
    // the n-th request of a one-cell quantification fails, for every n up
    // to the first run that needs no more: a failure is -1, never a
    // background of 0, and nothing leaks
    const GRID g = grid("rot16", 16, 1, 1, 40, 30, 80, 36, 35, 70);
    const double want = quant(g).cells[0].ii;
    // the out-of-memory alerts are suppressed as in an unattended run
    const int suppress = mh_get_suppress(), log = mh_get_logmh();
    mh_set_suppress(1, 0);
    bool succeeded = false;
    for (int n = 0; n < 200 && !succeeded; n++) {
        ndcore_fail_alloc_after(n);
        RUN r = quant(g);
        ndcore_fail_alloc_after(-1);
        if (r.result == 0) {
            succeeded = true;
            EXPECT_EQ(r.cells[0].ii, want);
        } else {
            EXPECT_EQ(r.result, -1) << n;
        }
    }
    mh_set_suppress(suppress, log);
    EXPECT_TRUE(succeeded);
}

TEST(BlotQuantTruth, DotVolumesOnAMembraneBetweenGreyLevels) {
    // data/make_dot_volumes.py: 4 x 6 dots of known volumes on a membrane
    // of level 40.5; each cell's volume is the numpy sum over its pixels of
    // the drawn image less the membrane. A background truncated to 40 adds
    // half a grey level on each of a cell's 625 pixels: +40 % to the
    // faintest dots.
    TempDir dir;
    std::string words;
    ASSERT_EQ(run(PYTHON + TESTS + "data/make_dot_volumes.py '" + dir.path() + "'", &words), 0);
    ASSERT_EQ(run(PYTHON +
                      "-c 'import json, sys; t = json.load(open(sys.argv[1])); "
                      "print(*(repr(c[\"sum\"]) for c in t[\"cells\"]))' '" +
                      dir.file("dotvol8.json") + "'",
                  &words),
              0);
    std::istringstream in(words);
    std::vector<double> truth;
    for (double v; in >> v;)
        truth.push_back(v * 0.01 * PIXEL_MM2); // grey levels x pixels to OD x mm^2
    ASSERT_EQ(truth.size(), 24u);
    const GRID g = grid("dotvol8", 8, 4, 6, 20, 20, 164, 20, 20, 116);
    BLOT_HDR h = header_of(g);
    std::vector<BLOT_CELL> cells(24);
    LOOKUP lookup(8);
    IMG_INFO pixel = pixel_header();
    ASSERT_EQ(
        bl_quant_blots(dir.file("dotvol8.tvx").c_str(), &h, cells.data(), &lookup.info, &pixel, 0),
        0);
    double worst = 0;
    for (size_t i = 0; i < truth.size(); i++) {
        EXPECT_NEAR(cells[i].ii, truth[i], 0.02 * truth[i]) << "cell " << i;
        worst = std::max(worst, std::fabs(cells[i].ii / truth[i] - 1));
        // the background shown is the membrane's level rounded, not cut
        EXPECT_EQ(cells[i].back_dv, 41) << "cell " << i;
    }
    std::printf("dot volumes: worst %.2f %% off the drawn sums\n", 100 * worst);
}

TEST(BlotLines, PointsOfALine) {
    // a line gives max(|dx|, |dy|) + 1 points and steep lines are not broken
    EXPECT_EQ(bl_line_count(0, 0, 1, 60), 61);
    EXPECT_EQ(bl_line_count(5, 5, 5, 5), 1);
    std::vector<uint8_t> mask(4 * 61, 0);
    bl_mask_line(4, 61, 0, 0, 1, 60, mask.data());
    for (int y = 0; y < 61; y++)
        EXPECT_EQ(mask[y * 4] | mask[y * 4 + 1], 255) << y;
    // points outside the mask are skipped, not written
    std::vector<uint8_t> small(3 * 3 + 8, 0);
    bl_mask_line(3, 3, -5, 1, 20, 1, small.data());
    EXPECT_EQ(small[3] & small[4] & small[5], 255);
    for (size_t i = 9; i < small.size(); i++)
        EXPECT_EQ(small[i], 0);
    // a filled outline covers each row between its leftmost and rightmost
    // edge points
    std::vector<uint8_t> cell(6 * 3, 0);
    cell[1] = cell[4] = 255;
    cell[6 + 0] = cell[6 + 5] = 255;
    cell[12 + 2] = 255;
    bl_mask_fill(6, 3, cell.data());
    const uint8_t want[18] = {0,   255, 255, 255, 255, 0,   255, 255, 255,
                              255, 255, 255, 0,   0,   255, 0,   0,   0};
    for (int i = 0; i < 18; i++)
        EXPECT_EQ(cell[i], want[i]) << i;
}
