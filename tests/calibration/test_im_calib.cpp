// The work behind a calibration from image regions, headless: standard set
// values and lines; boxes from drags (too small, 0 wide or high, cut to the
// image on both sides), fitted to the image and laid out in an automatic
// row; box means of 8- and 16-bit native images (64-bit sums, either byte
// order); the direction check; regions turned into the lookup on small
// images whose box means are known (a lookup that is refused or cannot be
// measured stays exactly as it was; a scanner lookup's step boxes go and
// the table saves and reads back whole); and the lookup of another image.

#include "calibration/im_calib.h"

#include "calibration/ih_luval.h"
#include "core/mh_alert.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndcore.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// write_tvx: a native image of W x H pixels of bits, pixel(x, y), in the
// byte order "II" or "MM".
std::string write_tvx(const TempDir& dir, const std::string& name, int W, int H, int bits,
                      const std::function<uint32_t(int, int)>& pixel, const char* order = "II") {
    const bool big = order[0] == 'M';
    std::string b = order;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            b.push_back((char)((v >> (8 * (big ? n - 1 - i : i))) & 0xFF));
    };
    put(bits / 8, 2);
    put((uint32_t)W, 4);
    put((uint32_t)H, 4);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            put(pixel(x, y), bits / 8);
    std::string path = dir.file(name + ".tvx");
    write_file(path, b);
    return path;
}

// A lookup of the given points, made as the system makes one.
IMGINTINFO* make_lookup(std::vector<double> values, std::vector<int32_t> digs) {
    auto* l = (IMGINTINFO*)ndcore_alloc(sizeof(IMGINTINFO));
    l->interp_type = 1;
    l->version = 1;
    l->dig_val_range = 255;
    l->wedge_length = 105000;
    l->wedge_count = (int32_t)values.size();
    l->wedge_values = (double*)ndcore_alloc((long)values.size() * sizeof(double));
    l->dig_values = (int32_t*)ndcore_alloc((long)digs.size() * sizeof(int32_t));
    std::copy(values.begin(), values.end(), l->wedge_values);
    std::copy(digs.begin(), digs.end(), l->dig_values);
    return l;
}

int32_t* ints(int n, int32_t v) {
    auto* p = (int32_t*)ndcore_alloc((long)n * sizeof(int32_t));
    for (int i = 0; i < n; i++)
        p[i] = v + i;
    return p;
}

std::vector<double> values_of(const IMGINTINFO* l) {
    return std::vector<double>(l->wedge_values, l->wedge_values + l->wedge_count);
}
std::vector<int32_t> digs_of(const IMGINTINFO* l) {
    return std::vector<int32_t>(l->dig_values, l->dig_values + l->wedge_count);
}

CAL_REGIONS regions(std::vector<CAL_REGION_BOX> boxes, std::vector<double> values) {
    CAL_REGIONS r{};
    cal_regions_reset(&r);
    r.count = (int16_t)boxes.size();
    for (size_t i = 0; i < boxes.size(); i++) {
        r.boxes[i] = boxes[i];
        r.values[i] = values[i];
    }
    return r;
}

bool operator==(const CAL_REGION_BOX& a, const CAL_REGION_BOX& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(ImCalibStdSet, ValueIsTheNumberAtTheStartOfTheLine) {
    struct Case {
        const char* line;
        double want;
    } cases[] = {
        {"0.5", 0.5},  {"  -1.25e2 rest", -125},
        {"\t+3", 3},   {".5x", 0.5},
        {"7.", 7},     {"2.20  step 5", 2.2},
        {"1e", 1},     {"1e+", 1},
        {"3E-1", 0.3}, {"1,5", 1}, // a comma ends the number
        {"abc 4", 0},  {"", 0},
        {"-", 0},      {".", 0},
        {"- 1", 0},    {"1e999", 0}, // not finite as a double
        {"inf", 0},    {"nan", 0},
        {"0x10", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(cal_std_value(c.line), c.want) << "<" << c.line << ">";
    EXPECT_EQ(cal_std_value(nullptr), 0.0);
}

TEST(ImCalibStdSet, LinesAreReadOneByOneAndCountedToTheEnd) {
    TempDir dir;
    struct Case {
        const char* text;
        int count;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 0, {}},
        {"1\n2\n", 2, {"1", "2"}},
        {"1\r\n\n3", 3, {"1", "", "3"}}, // a blank line counts; no end on the last
        {"0.5 first\n", 1, {"0.5 first"}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("set.std");
        write_file(path, c.text);
        ND_FILE* f = FILE_New(path.c_str());
        ASSERT_TRUE(FILE_TryOpen(f, ND_READ, ND_TEXT));
        char buf[CAL_LINE_SIZE] = "kept";
        ASSERT_EQ(cal_std_next_line(f, buf, sizeof buf), c.lines.empty() ? 0 : 1) << c.text;
        // the count rewinds before and after
        EXPECT_EQ(cal_std_line_count(f), c.count) << c.text;
        for (const std::string& want : c.lines) {
            ASSERT_EQ(cal_std_next_line(f, buf, sizeof buf), 1) << c.text;
            EXPECT_EQ(std::string(buf), want) << c.text;
        }
        // the end leaves the buffer as it was
        std::strcpy(buf, "kept");
        EXPECT_EQ(cal_std_next_line(f, buf, sizeof buf), 0) << c.text;
        EXPECT_STREQ(buf, "kept") << c.text;
        ndcore_file_free(f);
    }
    // a long line is cut to the buffer and its rest skipped
    write_file(dir.file("long.std"), std::string(600, '7') + "\n2\n");
    ND_FILE* f = FILE_New(dir.file("long.std").c_str());
    ASSERT_TRUE(FILE_TryOpen(f, ND_READ, ND_TEXT));
    EXPECT_EQ(cal_std_line_count(f), 2);
    char small[8];
    ASSERT_EQ(cal_std_next_line(f, small, sizeof small), 1);
    EXPECT_STREQ(small, "7777777");
    ASSERT_EQ(cal_std_next_line(f, small, sizeof small), 1);
    EXPECT_STREQ(small, "2");
    ndcore_file_free(f);
    // no file
    EXPECT_EQ(cal_std_line_count(nullptr), 0);
    EXPECT_EQ(cal_std_next_line(nullptr, small, sizeof small), 0);
}

TEST(ImCalibBoxes, ADragMakesANormalisedBoxCutToTheImage) {
    // a 100 x 80 image
    struct Case {
        ND_POINT a, b;
        int ok;
        CAL_REGION_BOX want;
    } cases[] = {
        {{10, 20}, {30, 50}, 1, {10, 20, 20, 30}},
        {{30, 50}, {10, 20}, 1, {10, 20, 20, 30}}, // dragged up and left
        {{30, 20}, {10, 50}, 1, {10, 20, 20, 30}},
        {{10, 10}, {12, 12}, 0, {}}, // 3 from corner to corner
        {{10, 10}, {13, 10}, 0, {}},
        {{10, 10}, {13, 13}, 1, {10, 10, 3, 3}},     // 4.24 rounds to 4
        {{10, 10}, {10, 40}, 0, {}},                 // 30 long, 0 wide
        {{10, 10}, {60, 10}, 0, {}},                 // 50 long, 0 high
        {{90, 70}, {140, 120}, 1, {90, 70, 10, 10}}, // past the right and bottom edges
        {{-20, -5}, {10, 10}, 1, {0, 0, 10, 10}},    // past the left and top edges
        {{-20, 10}, {-2, 30}, 0, {}},                // wholly left of the image
        {{100, 10}, {130, 30}, 0, {}},               // wholly right of it
    };
    for (const Case& c : cases) {
        CAL_REGION_BOX got{-7, -7, -7, -7};
        EXPECT_EQ(cal_box_from_drag(c.a, c.b, 100, 80, &got), c.ok)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
        if (c.ok)
            EXPECT_TRUE(got == c.want)
                << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y << ": " << got.x << ","
                << got.y << " " << got.w << "x" << got.h;
        else
            EXPECT_EQ(got.x, -7);
    }
}

TEST(ImCalibBoxes, APointIsFittedSoThatTheBoxLiesInside) {
    struct Case {
        ND_POINT p;
        int32_t w, h;
        ND_POINT want;
    } cases[] = {
        {{10, 10}, 20, 10, {10, 10}},
        {{95, 75}, 20, 10, {79, 69}}, // at most 100 - 20 - 1, 80 - 10 - 1
        {{-5, -9}, 20, 10, {0, 0}},   // never below 0
        {{50, 50}, 100, 80, {0, 0}},  // a box as large as the image
    };
    for (const Case& c : cases) {
        ND_POINT got = cal_box_fit(c.p, c.w, c.h, 100, 80);
        EXPECT_EQ(got.x, c.want.x) << c.p.x << "," << c.p.y;
        EXPECT_EQ(got.y, c.want.y) << c.p.x << "," << c.p.y;
    }
}

TEST(ImCalibBoxes, AnAutomaticRowIsEvenlySpacedAndNeedsTwoToFiftySteps) {
    const CAL_REGION_BOX first{28, 16, 40, 32};
    CAL_REGION_BOX row[CAL_MAX_REGIONS + 1];
    ASSERT_EQ(cal_layout_steps(&first, {285, 16}, 5, row), 1);
    // floor(i 257 / 4 + 0.5)
    const int want_x[] = {28, 92, 157, 221, 285};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(row[i].x, want_x[i]) << i;
        EXPECT_EQ(row[i].y, 16) << i;
        EXPECT_EQ(row[i].w, 40) << i;
        EXPECT_EQ(row[i].h, 32) << i;
    }
    // downwards and back: floor(i (-7) / 2 + 0.5) gives 0, -3, -7
    ASSERT_EQ(cal_layout_steps(&first, {28, 9}, 3, row), 1);
    EXPECT_EQ(row[1].y, 13);
    EXPECT_EQ(row[2].y, 9);
    ASSERT_EQ(cal_layout_steps(&first, {128, 16}, 2, row), 1);
    EXPECT_EQ(row[1].x, 128);
    ASSERT_EQ(cal_layout_steps(&first, {128, 16}, 50, row), 1);
    EXPECT_EQ(row[49].x, 128);
    // one step divides by nothing, 51 do not fit the list
    row[0].x = -1;
    for (int n : {-1, 0, 1, 51}) {
        EXPECT_EQ(cal_layout_steps(&first, {128, 16}, n, row), 0) << n;
        EXPECT_EQ(row[0].x, -1) << n;
    }
}

TEST(ImCalibMeans, BoxMeansOfEightAndSixteenBitImages) {
    TempDir dir;
    // 8 bits: the mean rounds half up
    std::string p8 = write_tvx(dir, "eight", 10, 6, 8, [](int x, int) { return x < 5 ? 10 : 11; });
    uint32_t m = 0;
    const CAL_REGION_BOX half{4, 0, 2, 3}, third{3, 0, 3, 3};
    ASSERT_EQ(cal_box_mean(p8.c_str(), &half, &m), 1);
    EXPECT_EQ(m, 11u); // 10.5
    ASSERT_EQ(cal_box_mean(p8.c_str(), &third, &m), 1);
    EXPECT_EQ(m, 10u); // 10.33
    // 16 bits, a box whose sum needs more than 32 bits: 300 x 300 x 65535
    std::string p16 = write_tvx(dir, "full", 300, 300, 16, [](int, int) { return 65535u; });
    const CAL_REGION_BOX whole{0, 0, 300, 300};
    ASSERT_EQ(cal_box_mean(p16.c_str(), &whole, &m), 1);
    EXPECT_EQ(m, 65535u);
    // 16 bits stored big-endian are read as the values they are
    for (const char* order : {"II", "MM"}) {
        std::string p = write_tvx(
            dir, std::string("o") + order, 4, 4, 16,
            [](int x, int y) { return 1000u + x + 4u * y; }, order);
        const CAL_REGION_BOX b{1, 1, 2, 2}; // 1005, 1006, 1009, 1010
        ASSERT_EQ(cal_box_mean(p.c_str(), &b, &m), 1) << order;
        EXPECT_EQ(m, 1008u) << order; // 1007.5
    }
    // what cannot be read
    const CAL_REGION_BOX outside{8, 0, 5, 3}, empty{1, 1, 0, 3}, negative{-1, 0, 2, 2};
    m = 7;
    EXPECT_EQ(cal_box_mean(p8.c_str(), &outside, &m), 0);
    EXPECT_EQ(cal_box_mean(p8.c_str(), &empty, &m), 0);
    EXPECT_EQ(cal_box_mean(p8.c_str(), &negative, &m), 0);
    EXPECT_EQ(cal_box_mean(dir.file("none.tvx").c_str(), &whole, &m), 0);
    EXPECT_EQ(m, 7u);
}

TEST(ImCalibLookup, DirectionCheckRepairsSaturationAndRefusesTheRest) {
    struct Case {
        std::vector<double> values;
        std::vector<int32_t> dig;
        int ok;
        std::vector<int32_t> want;
    } cases[] = {
        {{0.1, 0.5, 1.0}, {40, 120, 252}, 1, {40, 120, 252}},
        {{0.1, 0.5, 1.0}, {40, 253, 251}, 1, {40, 253, 253}},
        {{0.1, 0.5, 1.0, 1.5}, {40, 253, 251, 252}, 1, {40, 253, 253, 253}}, // carried on
        {{0.1, 0.5, 1.0}, {40, 200, 120}, 0, {}},
        {{0.1, 0.5, 1.0}, {40, 249, 248}, 0, {}}, // below the top margin
        {{1.0, 0.5, 0.1}, {200, 120, 40}, 1, {200, 120, 40}},
        {{1.0, 0.5, 0.1}, {9, 5, 30}, 1, {9, 5, 5}}, // a saturated bottom
        {{1.0, 0.5, 0.1}, {200, 120, 180}, 0, {}},
        {{0.5, 0.5, 0.1}, {10, 20, 30}, 0, {}}, // equal first values: falling
        {{0.1, 0.5}, {40, 40}, 1, {40, 40}},    // flat is allowed
    };
    for (const Case& c : cases) {
        std::vector<int32_t> d = c.dig;
        EXPECT_EQ(cal_check_direction(c.values.data(), d.data(), (int)d.size(), 255), c.ok)
            << ::testing::PrintToString(c.dig);
        if (c.ok) {
            EXPECT_EQ(d, c.want) << ::testing::PrintToString(c.dig);
        }
    }
}

class ImCalibApply : public ::testing::Test {
  public:
    void SetUp() override {
        mh_set_suppress(1, 0);
        // three 10 x 10 blocks of the given levels side by side, on 0
        path = write_tvx(dir, "three", 40, 12, 8, [this](int x, int y) -> uint32_t {
            if (y < 1 || y > 10 || x % 13 == 0 || x > 38) return 0;
            return (uint32_t)levels[x / 13];
        });
    }
    void TearDown() override { mh_set_suppress(0, 0); }
    void levels_are(int a, int b, int c) {
        levels[0] = a;
        levels[1] = b;
        levels[2] = c;
        SetUp();
    }
    // the regions over the three blocks, values 0.1, 0.5, 1.0
    CAL_REGIONS three() const {
        return regions({{1, 1, 12, 10}, {14, 1, 12, 10}, {27, 1, 12, 10}}, {0.1, 0.5, 1.0});
    }

    TempDir dir;
    int levels[3] = {40, 120, 252};
    std::string path;
};

// On a 16-bit scale the margins are 64250 and 1285: a step wedge boxed the
// wrong way round is refused, not flattened into a table of one value.
TEST(ImCalibLookup, SixteenBitValuesHaveTheirOwnMargins) {
    struct Case {
        std::vector<double> values;
        std::vector<int32_t> dig;
        int ok;
        std::vector<int32_t> want;
    } cases[] = {
        {{0.2, 0.7, 1.2}, {59621, 48028, 22141}, 0, {}},
        {{0.2, 0.7, 1.2}, {22141, 64300, 64100}, 1, {22141, 64300, 64300}},
        {{0.2, 0.7, 1.2}, {22141, 64200, 64100}, 0, {}},
        {{1.2, 0.7, 0.2}, {3000, 1285, 1500}, 1, {3000, 1285, 1285}},
        {{1.2, 0.7, 0.2}, {3000, 1286, 1500}, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> d = c.dig;
        EXPECT_EQ(cal_check_direction(c.values.data(), d.data(), (int)d.size(), 65535), c.ok)
            << ::testing::PrintToString(c.dig);
        if (c.ok) {
            EXPECT_EQ(d, c.want) << ::testing::PrintToString(c.dig);
        }
    }
}

TEST_F(ImCalibApply, RegionsBecomeTheTable) {
    struct Case {
        int a, b, c;
        std::vector<int32_t> dig;
        int32_t range;
    } cases[] = {
        {40, 120, 252, {40, 120, 252}, 212},
        {40, 253, 251, {40, 253, 253}, 213},
    };
    for (const Case& c : cases) {
        levels_are(c.a, c.b, c.c);
        IMGINTINFO* l = make_lookup({0.0, 2.3}, {0, 255});
        l->wedge_material = 1;
        std::strcpy(l->calib_image_path, "kept");
        CAL_REGIONS r = three();
        int bad = 99;
        ASSERT_EQ(cal_regions_apply(&r, path.c_str(), 0, l, &bad), CAL_APPLIED) << c.b;
        EXPECT_EQ(bad, -1);
        EXPECT_EQ(l->interp_type, 0);
        EXPECT_EQ(l->wedge_count, 3);
        EXPECT_EQ(values_of(l), (std::vector<double>{0.1, 0.5, 1.0}));
        EXPECT_EQ(digs_of(l), c.dig);
        EXPECT_EQ(l->dig_val_range, c.range);
        // the rest of the record as it was
        EXPECT_EQ(l->version, 1);
        EXPECT_EQ(l->wedge_material, 1);
        EXPECT_EQ(l->wedge_length, 105000);
        EXPECT_STREQ(l->calib_image_path, "kept");
        lookup_free(l);
    }
}

TEST_F(ImCalibApply, ARefusedOrUnreadableCalibrationLeavesTheLookupAsItWas) {
    struct Case {
        const char* what;
        std::function<void(ImCalibApply*, CAL_REGIONS*)> set;
        int status, bad;
    } cases[] = {
        {"running against the values",
         [](ImCalibApply* t, CAL_REGIONS*) { t->levels_are(40, 200, 120); }, CAL_WRONG_DIRECTION,
         -1},
        {"a box past the image",
         [](ImCalibApply*, CAL_REGIONS* r) {
             r->boxes[1] = {30, 1, 12, 10};
         },
         CAL_UNREADABLE, 1},
        {"an empty box", [](ImCalibApply*, CAL_REGIONS* r) { r->boxes[2].w = 0; }, CAL_UNREADABLE,
         2},
        {"the image gone", [](ImCalibApply* t, CAL_REGIONS*) { t->path = t->dir.file("gone.tvx"); },
         CAL_UNREADABLE, 0},
    };
    for (const Case& c : cases) {
        levels_are(40, 120, 252);
        CAL_REGIONS r = three();
        c.set(this, &r);
        IMGINTINFO* l = make_lookup({0.0, 2.3}, {0, 255});
        const IMGINTINFO before = *l;
        int bad = 99;
        EXPECT_EQ(cal_regions_apply(&r, path.c_str(), 0, l, &bad), c.status) << c.what;
        EXPECT_EQ(bad, c.bad) << c.what;
        EXPECT_EQ(std::memcmp(&before, l, sizeof before), 0) << c.what;
        EXPECT_EQ(values_of(l), (std::vector<double>{0.0, 2.3})) << c.what;
        EXPECT_EQ(digs_of(l), (std::vector<int32_t>{0, 255})) << c.what;
        lookup_free(l);
    }
}

TEST_F(ImCalibApply, OneRegionChangesOnlyTheInterpolation) {
    for (int interp : {0, 1, 7}) {
        IMGINTINFO* l = make_lookup({0.0, 2.3}, {0, 255});
        l->interp_type = interp == 0 ? 1 : 0;
        const IMGINTINFO before = *l;
        CAL_REGIONS r = regions({{1, 1, 12, 10}}, {0.1});
        EXPECT_EQ(cal_regions_apply(&r, path.c_str(), interp, l, nullptr), CAL_TYPE_ONLY);
        EXPECT_EQ(l->interp_type, interp != 0 ? 1 : 0);
        IMGINTINFO after = *l;
        after.interp_type = before.interp_type;
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        lookup_free(l);
    }
    EXPECT_EQ(cal_regions_apply(nullptr, path.c_str(), 0, nullptr, nullptr), CAL_NO_LOOKUP);
}

// A scanner calibration's lookup (21 points with their step boxes)
// replaced by three regions: the boxes belong to the old table and go, so
// the block written has no box part and reads back as the new table.
TEST_F(ImCalibApply, AReplacedScannerLookupSavesAndReadsBackClean) {
    std::vector<double> v(21);
    std::vector<int32_t> d(21);
    for (int i = 0; i < 21; i++) {
        v[i] = 0.05 + 0.15 * i;
        d[i] = 10 * i;
    }
    IMGINTINFO* l = make_lookup(v, d);
    l->bHaveCalib = 1;
    l->ori_x = ints(21, 100);
    l->ori_y = ints(21, 5);
    l->ext_x = ints(21, 12);
    l->ext_y = ints(21, 40);
    CAL_REGIONS r = three();
    ASSERT_EQ(cal_regions_apply(&r, path.c_str(), 0, l, nullptr), CAL_APPLIED);
    EXPECT_EQ(l->bHaveCalib, 0);
    EXPECT_EQ(l->ori_x, nullptr);
    EXPECT_EQ(l->ext_y, nullptr);

    const std::string tvi = dir.file("saved.tvx");
    ANALYSIS_ITEM item{AT_IMG_LOOKUP, l, nullptr};
    ANALYSIS_ITEM* list[] = {&item};
    ASSERT_EQ(io_write_inf(tvi.c_str(), list, 1), 0);
    ANALYSIS_ITEM** back = nullptr;
    ASSERT_EQ(io_read_inf(tvi.c_str(), &back), 1);
    const auto* got = (const IMGINTINFO*)back[0]->analysis_ptr;
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->wedge_count, 3);
    EXPECT_EQ(got->bHaveCalib, 0);
    EXPECT_EQ(got->ori_x, nullptr);
    EXPECT_EQ(values_of(got), (std::vector<double>{0.1, 0.5, 1.0}));
    EXPECT_EQ(digs_of(got), (std::vector<int32_t>{40, 120, 252}));
    EXPECT_EQ(got->dig_val_range, 212);
    io_free_item_list(back, 1);
    lookup_free(l);
}

TEST(ImCalibOtherImage, TheFirstLookupOfAnImageIsCopiedWhole) {
    TempDir dir;
    mh_set_suppress(1, 0);
    IMGINTINFO* first = make_lookup({0.05, 1.2, 2.3}, {10, 128, 250});
    first->bHaveCalib = 1;
    first->ori_x = ints(3, 5);
    first->ori_y = ints(3, 8);
    first->ext_x = ints(3, 20);
    first->ext_y = ints(3, 30);
    std::strcpy(first->calib_image_path, "wedge.tvx");
    IMGINTINFO* second = make_lookup({0.0, 2.3}, {0, 255});
    IMG_INFO header{};
    header.width = header.height = 4;
    header.bytes = 1;
    ANALYSIS_ITEM items[] = {{AT_IMG_INFO, &header, nullptr},
                             {AT_IMG_LOOKUP, first, nullptr},
                             {AT_IMG_LOOKUP, second, nullptr}};
    ANALYSIS_ITEM* list[] = {&items[0], &items[1], &items[2]};
    const std::string with = dir.file("with.tvx");
    ASSERT_EQ(io_write_inf(with.c_str(), list, 3), 0);

    IMGINTINFO* copy = cal_image_lookup(with.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(values_of(copy), values_of(first));
    EXPECT_EQ(digs_of(copy), digs_of(first));
    EXPECT_EQ(copy->bHaveCalib, 1);
    ASSERT_NE(copy->ext_y, nullptr);
    EXPECT_EQ(copy->ext_y[2], 32);
    EXPECT_STREQ(copy->calib_image_path, "wedge.tvx");
    lookup_free(copy);

    // a copy in memory shares nothing with its source
    copy = cal_copy_lookup(first);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->wedge_values, first->wedge_values);
    EXPECT_NE(copy->ori_x, first->ori_x);
    copy->wedge_values[0] = 9;
    EXPECT_EQ(first->wedge_values[0], 0.05);
    lookup_free(copy);
    EXPECT_EQ(cal_copy_lookup(nullptr), nullptr);

    // an image without a lookup, and one without its information file
    const std::string without = dir.file("without.tvx");
    ASSERT_EQ(io_write_inf(without.c_str(), list, 1), 0);
    EXPECT_EQ(cal_image_lookup(without.c_str()), nullptr);
    EXPECT_EQ(cal_image_lookup(dir.file("none.tvx").c_str()), nullptr);
    lookup_free(first);
    lookup_free(second);
    mh_set_suppress(0, 0);
}

} // namespace
