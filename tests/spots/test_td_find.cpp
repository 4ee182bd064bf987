// The Laplacian detector on drawn blobs: how runs join into blobs, which
// blobs become spots, the settings of a run, the box kept inside the
// image, a failed allocation, the strip variant's row offset and right
// edge, and the colony bin's tidying.
//
// The blobs are flat shapes of value 100 on 0, drawn with a filter width
// of 8: every pair of pixels the filter compares lies 12 or more apart, so
// on a shape narrower than that the filter is positive exactly on the
// shape's pixels, and the runs are the drawn rows.

#include "spots/td_find.h"

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "spots/sp_filt.h"
#include "tests/spots/spot_image.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Rect {
    int x0, y0, x1, y1, value;
};
struct XY {
    int x, y;
    bool operator==(const XY& o) const { return x == o.x && y == o.y; }
};

SpotImage drawn(const std::vector<Rect>& rects, int w = 60, int h = 50) {
    SpotImage img(w, h);
    for (const Rect& r : rects)
        img.fill(r.x0, r.y0, r.x1, r.y1, r.value);
    return img;
}

// Found: a detection on an image into a fresh bin.
struct Found {
    CachedImage img;
    SPB_BIN* bin = nullptr;
    int result = 0;
    int right_edge = -1;

    Found(const SpotImage& image, TDF_BOX box, int width, int gridded = -1, int min_intensity = 0,
          int min_size = 6, int rack = TDF_RACK_2D)
        : img(image) {
        spb_bin_create(&bin, image.width, image.height);
        if (gridded >= 0)
            result = tdf_find_colonies(&img.info, img.cache, bin, &box, 0.1, 0.2, min_size,
                                       min_intensity, width, 1, 1, gridded);
        else
            result = tdf_find_spots(&img.info, img.cache, bin, 0.1, 0.2, &box, min_size,
                                    min_intensity, width, 1, 1, rack, &right_edge);
    }
    ~Found() { spb_bin_destroy(&bin); }
    std::vector<XY> centres() {
        std::vector<XY> v;
        for (SPOT* s : bin_spots(bin, true))
            v.push_back({s->x, s->y});
        return v;
    }
};

const TDF_BOX WHOLE{0, 0, 60, 50};

} // namespace

// Which drawn shapes make one blob, two, or none, and where their spots
// lie (numbered in the order the blobs end).
TEST(Detector, BlobsFromRuns) {
    struct Case {
        const char* what;
        std::vector<Rect> rects;
        int gridded; // -1: 2-D spots
        std::vector<XY> spots;
    } cases[] = {
        {"runs sharing one column join",
         {{10, 20, 12, 20, 100}, {12, 21, 14, 21, 100}},
         -1,
         {{12, 21}}},
        {"runs touching only diagonally stay apart",
         {{10, 19, 12, 20, 100}, {13, 21, 15, 22, 100}},
         -1,
         {{11, 20}, {14, 22}}},
        {"a run over two runs joins them with the gap",
         {{10, 20, 16, 20, 100}, {10, 21, 11, 21, 100}, {15, 21, 16, 21, 100}},
         -1,
         {{13, 21}}},
        {"2 wide and 8 high is too slender", {{10, 20, 11, 27, 100}}, -1, {}},
        {"2 wide and 7 high is a spot", {{10, 20, 11, 26, 100}}, -1, {{11, 23}}},
        {"4 x 4 is a spot", {{10, 20, 13, 23, 100}}, -1, {{12, 22}}},
        {"4 x 4 is no gridded colony", {{10, 20, 13, 23, 100}}, 1, {}},
        {"5 x 5 is a gridded colony", {{10, 20, 14, 24, 100}}, 1, {{12, 22}}},
        {"one run of one column is dropped", {{10, 20, 10, 20, 100}}, -1, {}},
        // arms meeting below merge line by line upwards; the blob inside
        // ends first and takes the centre both share
        {"a blob and the blob around it share a centre",
         {{10, 20, 11, 27, 100},
          {18, 20, 19, 27, 100},
          {10, 28, 19, 29, 100},
          {14, 24, 15, 25, 100}},
         -1,
         {{15, 25}}},
        // the shorter chain takes the rest of the taller one
        {"a left arm shorter than the right adopts its top",
         {{10, 22, 11, 27, 100}, {18, 20, 19, 27, 100}, {10, 28, 19, 29, 100}},
         -1,
         {{15, 25}}},
        {"a right arm shorter than the left ends the merge",
         {{10, 20, 11, 27, 100}, {18, 22, 19, 27, 100}, {10, 28, 19, 29, 100}},
         -1,
         {{14, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Found f(drawn(c.rects), WHOLE, 8, c.gridded);
        EXPECT_EQ(f.result, (int)c.spots.size());
        EXPECT_EQ(f.centres(), c.spots);
        EXPECT_TRUE(lines_in_use(f.img.cache).empty()); // every row given back
    }
}

// A spot carries its blob's size, area, centre pixel and number; a faint
// blob uses no number.
TEST(Detector, SpotRecord) {
    Found f(drawn({{10, 20, 16, 20, 100},
                   {10, 21, 11, 21, 100},
                   {15, 21, 16, 21, 100},
                   {30, 30, 33, 31, 200}}),
            WHOLE, 8, -1, 50); // 50 %: a centre must reach 127
    ASSERT_EQ(f.result, 1);
    std::vector<SPOT*> s = bin_spots(f.bin, true);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->number, 1); // the faint blob above took none
    EXPECT_EQ(s[0]->x, 32);
    EXPECT_EQ(s[0]->y, 31);
    EXPECT_EQ(s[0]->width, 4);
    EXPECT_EQ(s[0]->height, 2);
    EXPECT_EQ(s[0]->sig_dv, 200);
    EXPECT_DOUBLE_EQ(s[0]->area, 8 * 0.1 * 0.2);
    EXPECT_EQ(tdf_state()->min_intensity, 127); // floor(2.55 x 50 + 0.5) in doubles
}

// The settings of a run: the least centre value and peak from the value
// range, the least run length, the least dimension in the trace, and the
// filter widths allowed.
TEST(Detector, Settings) {
    IMG_INFO i16 = SpotImage(10, 10, 2).info();
    for (int min_width : {1, 6, 100}) {
        tdf_settings(&i16, 1, 1, 6, 20, 3, min_width, 1);
        EXPECT_EQ(tdf_state()->min_laplacian, 32 * min_width);
    }
    EXPECT_EQ(tdf_state()->min_intensity, 13107); // 655.35 x 20
    IMG_INFO i8 = SpotImage(10, 10, 1).info();
    i8.min_value = 10;
    i8.max_value = 60; // a range below 100 counts as 100
    tdf_settings(&i8, 1, 1, 7, 20, 3, 6, 1);
    EXPECT_EQ(tdf_state()->min_intensity, 30);
    EXPECT_EQ(tdf_state()->min_laplacian, 6);
    EXPECT_EQ(tdf_state()->min_cs_width, 3);
    EXPECT_EQ(tdf_state()->min_area_pix, 2);

    TempDir trace;
    write_file(trace.file("slgmtch.txt"), "0-7 tdf_calc_size\n");
    SlogIni(trace.path().c_str());
    tdf_settings(&i8, 1, 1, 39, 20, 3, 6, 1);
    tdf_settings(&i8, 1, 1, 40, 20, 3, 6, 1);
    SlogReset();
    const std::string log = read_file(trace.file("slglog.txt"));
    EXPECT_NE(log.find("min dim 1.950 mm"), std::string::npos) << log;
    EXPECT_NE(log.find("min dim 1.989 mm"), std::string::npos) << log;

    CachedImage img(SpotImage(40, 40));
    SPB_BIN* bin = nullptr;
    spb_bin_create(&bin, 40, 40);
    const TDF_BOX box{0, 0, 40, 40};
    for (int width : {0, 17, -3})
        EXPECT_EQ(tdf_find_spots(&img.info, img.cache, bin, 1, 1, &box, 6, 20, width, 6, 1,
                                 TDF_RACK_2D, nullptr),
                  TDF_FAILED)
            << width;
    EXPECT_EQ(tdl_init(img.cache, &img.info, 17, TDF_RACK_2D, 0, 0), TDL_BAD_WIDTH);
    EXPECT_EQ(
        tdf_find_spots(nullptr, img.cache, bin, 1, 1, &box, 6, 20, 3, 6, 1, TDF_RACK_2D, nullptr),
        TDF_NO_INPUT);
    EXPECT_EQ(
        tdf_find_spots(&img.info, nullptr, bin, 1, 1, &box, 6, 20, 3, 6, 1, TDF_RACK_2D, nullptr),
        TDF_NO_INPUT);
    spb_bin_destroy(&bin);
}

// A box reaching past the image finds what the box clamped to the image
// finds (a blob in the last columns and node lines), reads nothing outside
// it, and a box too small for the filter finds nothing.
TEST(Detector, BoxKeptInsideTheImage) {
    const SpotImage img = drawn({{52, 42, 55, 44, 100}});
    const std::vector<XY> corner{{54, 43}};
    for (TDF_BOX box : {TDF_BOX{0, 0, 59, 50}, TDF_BOX{0, 0, 60, 50}, TDF_BOX{-5, -7, 90, 80},
                        TDF_BOX{30, 30, 1000, 1000}}) {
        Found f(img, box, 4);
        EXPECT_EQ(f.centres(), corner) << box.x0 << " " << box.x1;
        EXPECT_EQ(f.right_edge, 59);
    }
    for (TDF_BOX box : {TDF_BOX{50, 38, 58, 50}, TDF_BOX{45, 44, 59, 50}, TDF_BOX{40, 40, 30, 30},
                        TDF_BOX{70, 60, 80, 70}}) {
        Found f(img, box, 4);
        EXPECT_EQ(f.result, 0) << box.x0 << " " << box.y0;
        EXPECT_TRUE(lines_in_use(f.img.cache).empty());
    }
}

// Memory running out at any allocation of a run fails the whole run with
// TDF_FAILED and an empty bin, never a short count that would read as
// fewer spots.
TEST(Detector, FailedAllocationFailsTheRun) {
    mh_set_suppress(1, 0);
    const SpotImage img =
        drawn({{10, 10, 13, 12, 100}, {30, 20, 33, 22, 100}, {10, 35, 12, 37, 100}});
    {
        Found f(img, WHOLE, 4);
        ASSERT_EQ(f.result, 3);
    }
    int failed = 0;
    for (int n = 0; n < 150; n++) {
        CachedImage again(img);
        SPB_BIN* bin = nullptr;
        spb_bin_create(&bin, img.width, img.height);
        ndcore_fail_alloc_after(n);
        const int r = tdf_find_spots(&again.info, again.cache, bin, 0.1, 0.2, &WHOLE, 6, 0, 4, 1, 1,
                                     TDF_RACK_2D, nullptr);
        ndcore_fail_alloc_after(-1);
        int count = 0;
        spb_get_stats(bin, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        spb_bin_destroy(&bin);
        if (r == TDF_FAILED) {
            EXPECT_EQ(count, 0) << n;
            failed++;
        } else {
            EXPECT_EQ(r, 3) << n;
            EXPECT_EQ(count, 3) << n;
        }
    }
    EXPECT_GE(failed, 4); // the filtered line and each of the three spots
}

// The strip racks filter across only; node line L filters row L + w - 3
// and the spots keep the node lines; a blob must be more than 20 pixels
// wide or high; the right edge is the mean of the lines' edges beyond
// width - 50; rows past the image are never taken.
TEST(Detector, StripRacks) {
    SpotImage img(200, 80);
    // the dark pad right of the strip; its left edge filters to a blob 12
    // columns wide over all 56 lines, too slender to be a dot
    img.fill(170, 0, 199, 79, 200);
    img.fill(20, 40, 41, 45, 100);   // a bar 22 x 6: rows 40..45
    img.fill(80, 40, 95, 45, 100);   // 16 x 6: too small for a strip dot
    img.fill(120, 70, 141, 75, 100); // rows 70..75: node lines past the ring's reach
    for (int rack : {TDF_RACK_MKG, TDF_RACK_IMMCO}) {
        Found f(img, TDF_BOX{0, 0, 200, 80}, 12, -1, 0, 6, rack);
        ASSERT_EQ(f.result, 1) << rack;
        EXPECT_EQ(f.centres(), (std::vector<XY>{{31, 34}})) << "rows 40..45 are node lines 31..36";
        EXPECT_EQ(f.right_edge, 169);
        EXPECT_TRUE(lines_in_use(f.img.cache).empty());
    }
}

// The box of a plate: its centre plus and minus radius + 2, in the image.
TEST(Detector, RegionBox) {
    struct Case {
        int x, y, r;
        TDF_BOX box;
    } cases[] = {
        {50, 40, 10, {38, 28, 62, 52}},
        {5, 3, 10, {0, 0, 17, 15}},
        {95, 75, 10, {83, 63, 99, 80}},
    };
    for (const Case& c : cases) {
        SPOT_REGION* region = sp_make_region();
        region->x_loc = c.x;
        region->y_loc = c.y;
        region->radius = c.r;
        TDF_BOX b{-1, -1, -1, -1};
        tdf_region2box(region, &b, 100, 80);
        EXPECT_EQ(b.x0, c.box.x0);
        EXPECT_EQ(b.y0, c.box.y0);
        EXPECT_EQ(b.x1, c.box.x1);
        EXPECT_EQ(b.y1, c.box.y1);
        tdf_region2box(nullptr, &b, 100, 80);
        EXPECT_EQ(b.x0, c.box.x0);
        kx_free(region);
    }
}

// Colonies outside the plate go, the walk passing on over each removal;
// the kept ones are numbered in walk order; deleted colonies keep their
// numbers when the others are renumbered.
TEST(Detector, ColonyBinTidying) {
    SPB_BIN* bin = nullptr;
    spb_bin_create(&bin, 100, 100);
    // four in one chain (bin 0, 0): out, in, out, in; one far out; one in
    // the next bin row
    const XY at[] = {{15, 0}, {3, 3}, {15, 15}, {10, 8}, {90, 90}, {5, 18}};
    for (const XY& p : at) {
        SPOT* s = sp_make_spot();
        s->x = p.x;
        s->y = p.y;
        s->number = 99;
        spb_add_spot(bin, s);
    }
    SPOT_REGION* plate = sp_make_region();
    plate->x_loc = 0;
    plate->y_loc = 10;
    plate->radius = 10; // (10, 8) lies at 10.2, rounded 10
    EXPECT_EQ(tdf_eliminate_outside(bin, plate), 3);
    EXPECT_EQ(plate->num_spots, 3);
    std::vector<SPOT*> kept = bin_spots(bin, true);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ((std::vector<XY>{
                  {kept[0]->x, kept[0]->y}, {kept[1]->x, kept[1]->y}, {kept[2]->x, kept[2]->y}}),
              (std::vector<XY>{{3, 3}, {10, 8}, {5, 18}}));
    EXPECT_EQ(tdf_eliminate_outside(nullptr, plate), 0);
    EXPECT_EQ(tdf_eliminate_outside(bin, nullptr), 0);

    kept[1]->flags |= FILT_DELETED; // (10, 8) deleted by hand
    kept[2]->flags |= 0x80;         // add_del 2: not deleted
    EXPECT_EQ(tdf_renumber_colonies(bin), 2);
    EXPECT_EQ(kept[0]->number, 1);
    EXPECT_EQ(kept[1]->number, 2); // kept its number
    EXPECT_EQ(kept[2]->number, 2);
    EXPECT_EQ(tdf_renumber_colonies(nullptr), 0);
    kx_free(plate);
    spb_bin_destroy(&bin);
}
