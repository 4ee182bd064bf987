// Intensity lookup: the mapping of digital values, the record's life, and
// the lookup block read and written through the image-information file,
// checked against fixtures written by make_lookup_fixtures.py (both byte
// orders) and against hand-made corrupt blocks.

#include "calibration/ih_luval.h"

#include "core/mh_alert.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndcore.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string DATA = TARVEX_TEST_DATA;

// A lookup of the given points, made as the system makes one.
IMGINTINFO* make_lookup(int interp, std::vector<double> values, std::vector<int32_t> digs) {
    auto* l = (IMGINTINFO*)ndcore_alloc(sizeof(IMGINTINFO));
    l->interp_type = interp;
    l->version = 1;
    l->wedge_count = (int32_t)values.size();
    l->wedge_values = (double*)ndcore_alloc((long)(values.size() + 1) * sizeof(double));
    l->dig_values = (int32_t*)ndcore_alloc((long)(digs.size() + 1) * sizeof(int32_t));
    std::copy(values.begin(), values.end(), l->wedge_values);
    std::copy(digs.begin(), digs.end(), l->dig_values);
    return l;
}

int32_t* ints(std::vector<int32_t> v) {
    auto* p = (int32_t*)ndcore_alloc((long)v.size() * sizeof(int32_t));
    std::copy(v.begin(), v.end(), p);
    return p;
}

// The record of the "boxes" fixture.
IMGINTINFO* boxes_record() {
    IMGINTINFO* l = make_lookup(0, {0.05, 1.2, 2.3}, {10, 128, 250});
    l->dig_val_range = 255;
    l->bHaveCalib = 1;
    l->bIsNotStouffer = 1;
    l->wedge_length = 105000;
    l->wedge_material = 1;
    l->reserved3 = 7;
    l->ori_x = ints({5, 6, 7});
    l->ori_y = ints({8, 9, 10});
    l->ext_x = ints({20, 21, 22});
    l->ext_y = ints({30, 31, 32});
    std::strcpy(l->calib_image_path, "C:\\cal\\wedge.tvx");
    return l;
}

// The record of the "plain" fixture: version 0, no boxes, no paths.
IMGINTINFO* plain_record() {
    IMGINTINFO* l = make_lookup(1, {0.0, 3.0}, {0, 4095});
    l->dig_val_range = 4095;
    l->version = 0;
    l->bHaveEqual = 1;
    l->wedge_length = 105000;
    return l;
}

void expect_same(const IMGINTINFO* a, const IMGINTINFO* b) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->interp_type, b->interp_type);
    EXPECT_EQ(a->dig_val_range, b->dig_val_range);
    EXPECT_EQ(a->version, b->version);
    EXPECT_EQ(a->bHaveCalib, b->bHaveCalib);
    EXPECT_EQ(a->bHaveEqual, b->bHaveEqual);
    EXPECT_EQ(a->bIsNotStouffer, b->bIsNotStouffer);
    EXPECT_EQ(a->wedge_length, b->wedge_length);
    EXPECT_EQ(a->wedge_material, b->wedge_material);
    EXPECT_EQ(a->reserved3, b->reserved3);
    ASSERT_EQ(a->wedge_count, b->wedge_count);
    for (int i = 0; i < a->wedge_count; i++) {
        EXPECT_EQ(a->wedge_values[i], b->wedge_values[i]) << i;
        EXPECT_EQ(a->dig_values[i], b->dig_values[i]) << i;
        if (a->bHaveCalib) {
            EXPECT_EQ(a->ori_x[i], b->ori_x[i]);
            EXPECT_EQ(a->ori_y[i], b->ori_y[i]);
            EXPECT_EQ(a->ext_x[i], b->ext_x[i]);
            EXPECT_EQ(a->ext_y[i], b->ext_y[i]);
        }
    }
    EXPECT_EQ(a->bHaveCalib != 0, b->ori_x != nullptr);
    EXPECT_STREQ(a->calib_image_path, b->calib_image_path);
    EXPECT_STREQ(a->equal_image_path, b->equal_image_path);
}

// read_one: the single lookup of a ".tvi" file, or null (list freed).
IMGINTINFO* read_one(const std::string& path) {
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_inf(path.c_str(), &list);
    if (n != 1) {
        io_free_item_list(list, n > 0 ? n : 0);
        return nullptr;
    }
    auto* l = (IMGINTINFO*)list[0]->analysis_ptr;
    list[0]->analysis_ptr = nullptr;
    io_free_item_list(list, 1);
    return l;
}

// read_raw: the block reader on bytes stored at offset 0 of a file, with a
// token of the given length and version.
int read_raw(const std::string& bytes, uint32_t length, uint32_t version, IMGINTINFO** out) {
    TempDir dir;
    write_file(dir.file("b.bin"), bytes);
    ND_FILE* f = FILE_New(dir.file("b.bin").c_str());
    EXPECT_EQ(FILE_TryOpen(f, ND_READ, ND_BINARY), 1);
    analysis_token token{AT_IMG_LOOKUP, 0, length, version, 0};
    ANALYSIS_ITEM item{AT_IMG_LOOKUP, nullptr, nullptr};
    int r = io_rd_img_look(f, &item, &token, 0);
    ndcore_file_free(f);
    *out = (IMGINTINFO*)item.analysis_ptr;
    return r;
}

// A little-endian block header with n points and the flags word.
std::string header(uint32_t flags, int32_t n) {
    std::string b;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            b.push_back((char)(v >> (8 * i)));
    };
    for (uint32_t v : {0u, 255u, flags, 105000u, 0u, 0u, (uint32_t)n})
        put(v);
    return b;
}

} // namespace

TEST(IntensityLookup, MappingTable) {
    IMGINTINFO* bmp = make_lookup(0, {0.0, 2.3}, {0, 255});
    IMGINTINFO* lin = make_lookup(1, {0.2, 1.0, 3.0}, {10, 100, 200});
    IMGINTINFO* tra = make_lookup(0, {0.2, 1.0, 3.0}, {10, 100, 200});
    IMGINTINFO* desc = make_lookup(1, {3.0, 1.0, 0.0}, {250, 100, 20});
    IMGINTINFO* one = make_lookup(1, {5.0}, {7});
    // transmittance between 1.0 and 3.0 at t = 0.5
    const double mid = -std::log10(0.5 * (0.1 + 0.001));
    struct Case {
        const IMGINTINFO* lookup;
        uint32_t x;
        double want;
    } cases[] = {
        {nullptr, 77, 77.0},         // no lookup: the value itself
        {one, 77, 77.0},             // fewer than two points
        {bmp, 255, 2.3},             // the last point
        {bmp, 300, 300 * 2.3 / 255}, // beyond it, through the origin
        {bmp, 0, 0.0},               // the first point with D = 0 gives V
        {lin, 5, 5 * 0.2 / 10},      // below the first point
        {lin, 100, 1.0},             // on a point, both types
        {tra, 100, 1.0},             //
        {lin, 150, 2.0},             // linear inside
        {tra, 150, mid},             // transmittance inside
        {tra, 55, -std::log10(std::pow(10, -0.2) + 0.5 * (0.1 - std::pow(10, -0.2)))},
        {desc, 300, 300 * 3.0 / 250},                 // descending: at or before the first point
        {desc, 10, 10 * 0.0 / 20},                    // beyond the last
        {desc, 175, 2.0},                             // inside, bracketed the other way
        {bmp, 0xFFFFFFFFu, 4294967295.0 * 2.3 / 255}, // digital values compare unsigned
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ih_lookup_val(c.lookup, c.x), c.want, 1e-9) << c.x;
    EXPECT_EQ(ih_get_ODcompatability(), 0);
    for (IMGINTINFO* l : {bmp, lin, tra, desc, one})
        lookup_free(l);
}

TEST(IntensityLookup, InitAndFree) {
    auto* l = (IMGINTINFO*)ndcore_alloc(sizeof(IMGINTINFO));
    ASSERT_EQ(lookup_init(l), 1);
    EXPECT_EQ(l->version, 1);
    EXPECT_EQ(l->wedge_length, 105000);
    EXPECT_EQ(l->wedge_count, 2);
    ASSERT_NE(l->wedge_values, nullptr);
    ASSERT_NE(l->dig_values, nullptr);
    EXPECT_EQ(l->ori_x, nullptr);
    EXPECT_EQ(lookup_init(nullptr), 0);
    // a failed array: both gone and no points
    mh_set_suppress(1, 0);
    ndcore_fail_alloc_after(1);
    EXPECT_EQ(lookup_init(l), 0);
    ndcore_fail_alloc_after(-1);
    EXPECT_EQ(l->wedge_count, 0);
    EXPECT_EQ(l->wedge_values, nullptr);
    EXPECT_EQ(l->dig_values, nullptr);
    l->ori_x = ints({1});
    lookup_free(l); // every array with the record (LeakSanitizer checks)
    lookup_free(nullptr);
}

TEST(IntensityLookup, FixturesOfBothByteOrders) {
    IMGINTINFO* boxes = boxes_record();
    IMGINTINFO* plain = plain_record();
    for (const char* order : {"II", "MM"}) {
        SCOPED_TRACE(order);
        IMGINTINFO* a = read_one(DATA + "/lookup_boxes_" + order + ".tvi");
        expect_same(boxes, a);
        lookup_free(a);
        IMGINTINFO* b = read_one(DATA + "/lookup_plain_" + order + ".tvi");
        expect_same(plain, b);
        lookup_free(b);
    }
    // 24 bytes short: accepted, the missing tail reads as zeros
    IMGINTINFO* s = read_one(DATA + "/lookup_short_II.tvi");
    expect_same(boxes, s);
    lookup_free(s);
    // a two-point table whose token has no version reads as linear
    IMGINTINFO* old = read_one(DATA + "/lookup_old_MM.tvi");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->interp_type, 1);
    EXPECT_DOUBLE_EQ(old->wedge_values[1], 2.3);
    lookup_free(old);
    // no points: length, material, boxes and paths cleared
    IMGINTINFO* empty = read_one(DATA + "/lookup_empty_MM.tvi");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->wedge_count, 0);
    EXPECT_EQ(empty->wedge_length, 0);
    EXPECT_EQ(empty->wedge_material, 0);
    EXPECT_EQ(empty->bHaveCalib, 0);
    EXPECT_STREQ(empty->calib_image_path, "");
    EXPECT_STREQ(empty->equal_image_path, "");
    EXPECT_EQ(ih_lookup_val(empty, 9), 9.0);
    lookup_free(empty);
    lookup_free(boxes);
    lookup_free(plain);
}

TEST(IntensityLookup, WrittenAsTheFixturesAndReadBack) {
    TempDir dir;
    for (const char* name : {"boxes", "plain"}) {
        SCOPED_TRACE(name);
        IMGINTINFO* l = std::string(name) == "boxes" ? boxes_record() : plain_record();
        ANALYSIS_ITEM item{AT_IMG_LOOKUP, l, nullptr};
        ANALYSIS_ITEM* list[] = {&item};
        const std::string path = dir.file(std::string(name) + ".tvi");
        ASSERT_EQ(io_write_inf(path.c_str(), list, 1), 0);
        EXPECT_EQ(read_file(path), read_file(DATA + "/lookup_" + name + "_II.tvi"));
        IMGINTINFO* back = read_one(path);
        expect_same(l, back);
        lookup_free(back);
        lookup_free(l);
    }
    // boxes claimed without their arrays are not written as boxes
    IMGINTINFO* l = make_lookup(1, {0.0, 1.0}, {0, 9});
    l->bHaveCalib = 1;
    ANALYSIS_ITEM item{AT_IMG_LOOKUP, l, nullptr};
    ANALYSIS_ITEM* list[] = {&item};
    const std::string path = dir.file("claimed.tvi");
    ASSERT_EQ(io_write_inf(path.c_str(), list, 1), 0);
    IMGINTINFO* back = read_one(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->bHaveCalib, 0);
    EXPECT_EQ(read_file(path).size(), 28u + 20 + 28 + 24 + 512);
    lookup_free(back);
    lookup_free(l);
}

TEST(IntensityLookup, CorruptCountsAreRefused) {
    const std::string two = header(1, 2) + std::string(24, '\0') + std::string(512, 'x');
    struct Case {
        std::string bytes;
        uint32_t length;
        int want;
    } cases[] = {
        {header(1, -1) + std::string(600, 'x'), 628, IO_SHORT_READ},         // negative count
        {header(1, 0x7FFFFFFF) + std::string(600, 'x'), 628, IO_SHORT_READ}, // huge count
        {header(1, 2) + std::string(24, '\0'), 52, IO_SHORT_READ},           // no room for paths
        {header(0 | 8, 2) + std::string(24 + 16, '\0'), 28 + 24 + 31, IO_SHORT_READ}, // boxes
        {header(1, 0).substr(0, 20), 20, IO_SHORT_READ},                       // below the header
        {two.substr(0, two.size() - 10), (uint32_t)two.size(), IO_SHORT_READ}, // 10 bytes short
        {two, (uint32_t)two.size(), IO_OK},
    };
    for (const Case& c : cases) {
        IMGINTINFO* l = nullptr;
        EXPECT_EQ(read_raw(c.bytes, c.length, 1, &l), c.want) << c.length;
        if (c.want == IO_OK) {
            ASSERT_NE(l, nullptr);
            // the paths are terminated whatever the file held
            EXPECT_EQ(std::strlen(l->calib_image_path), 255u);
            EXPECT_EQ(std::strlen(l->equal_image_path), 255u);
        } else {
            EXPECT_EQ(l, nullptr);
        }
        lookup_free(l);
    }
}

TEST(IntensityLookup, ReaderOutOfMemoryLeavesNothing) {
    mh_set_suppress(1, 0);
    const std::string bytes = read_file(DATA + "/lookup_boxes_II.tvi").substr(48);
    int failures = 0;
    for (int n = 0; n < 20; n++) {
        IMGINTINFO* l = nullptr;
        TempDir dir;
        write_file(dir.file("b.bin"), bytes);
        ND_FILE* f = FILE_New(dir.file("b.bin").c_str());
        ASSERT_EQ(FILE_TryOpen(f, ND_READ, ND_BINARY), 1);
        analysis_token token{AT_IMG_LOOKUP, 0, (uint32_t)bytes.size(), 1, 3};
        ANALYSIS_ITEM item{AT_IMG_LOOKUP, nullptr, nullptr};
        ndcore_fail_alloc_after(n);
        int r = io_rd_img_look(f, &item, &token, 0);
        ndcore_fail_alloc_after(-1);
        ndcore_file_free(f);
        l = (IMGINTINFO*)item.analysis_ptr;
        if (r == IO_OK) {
            ASSERT_NE(l, nullptr);
            lookup_free(l);
            break;
        }
        EXPECT_EQ(r, IO_NO_MEMORY) << n;
        EXPECT_EQ(l, nullptr);
        failures++;
    }
    EXPECT_GE(failures, 6); // the buffer, the record and its six arrays
}
