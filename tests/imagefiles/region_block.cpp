// The region blocks: the version 3.2 layout (with a first region whose
// name is empty), the token's count over the header's, the writer that
// writes the list to its end, every header word at its own offset, and
// the write-only type 13.

#include "core/io_name.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_region.h"
#include "imagefiles/io_wrapp.h"
#include "tests/imagefiles/block_samples.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string DATA = TARVEX_TEST_DATA;
const long BLOCK = 48;            // the block of a one-block file
const long TOKEN_COUNT = 28 + 16; // the record_count of its token

} // namespace

TEST(RegionBlock, Version32BlocksReadWithTheirOwnFields) {
    SampleBlocks s;
    for (const char* name : {"/regions_v32_ii.zo", "/regions_v32_mm.zo"}) {
        SCOPED_TRACE(name);
        std::vector<ANALYSIS_ITEM*> got = read_zo(DATA + name);
        ASSERT_EQ(got.size(), 2u);
        const REGION_HDR* h = (const REGION_HDR*)got[0]->analysis_hdr_ptr;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->version, 0);
        EXPECT_EQ(h->num_regions, 2);
        EXPECT_EQ(h->res_1, 0);
        const SPOT_REGION* a = ((const SPOT_REGION*)got[0]->analysis_ptr)->next;
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(a->name, "Plate A");
        EXPECT_EQ(a->width, 70000); // full words: nothing cut
        EXPECT_EQ(a->height, 5);
        EXPECT_EQ(a->region_number, 0);
        EXPECT_EQ(a->num_sel_spots, 0);
        EXPECT_EQ(a->f, 0u);
        EXPECT_EQ(a->num_spots, 17);
        ASSERT_EQ(a->num_img_chars, 1);
        EXPECT_STREQ(a->img_chars[0].value, "LB");
        EXPECT_EQ(a->next_spot_num, 18);
        ASSERT_NE(a->next, nullptr);
        EXPECT_STREQ(a->next->name, "Plate B");
        EXPECT_EQ(a->next->next, nullptr);

        // first word 0, but only the headerless layout adds up
        const SPOT_REGION* r = ((const SPOT_REGION*)got[1]->analysis_ptr)->next;
        ASSERT_NE(r, nullptr);
        SPOT_REGION* want = s.spot_regions->next;
        EXPECT_STREQ(r->name, "");
        EXPECT_EQ(r->x_loc, want->x_loc);
        EXPECT_EQ(r->width, want->width);
        EXPECT_EQ(r->height, want->height);
        EXPECT_EQ(r->num_sel_spots, 0);
        EXPECT_EQ(r->f, 0u);
        EXPECT_EQ(r->max_ii, want->max_ii);
        EXPECT_EQ(r->next_spot_num, want->next_spot_num);
        EXPECT_EQ(((const REGION_HDR*)got[1]->analysis_hdr_ptr)->num_regions, 1);
        free_items(got);
    }
}

TEST(RegionBlock, TheTokenCountsTheRegions) {
    TempDir dir;
    SampleBlocks s;
    ItemList list({{AT_COLONY_REGIONS, s.plates}});
    list.set_hdr(0, &s.plate_hdr);
    const std::string zo = dir.file("img.zo");
    ASSERT_EQ(io_write_app(zo.c_str(), list.get(), 1, AP_TARVEX), 0);
    put_u32(zo, BLOCK + 4, 5); // the header says 5
    std::vector<ANALYSIS_ITEM*> got = read_zo(zo);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(list_length((const SPOT_REGION*)got[0]->analysis_ptr), 2);
    EXPECT_EQ(((const REGION_HDR*)got[0]->analysis_hdr_ptr)->num_regions, 5);
    free_items(got);
    put_u32(zo, TOKEN_COUNT, 1); // the token says 1: the rest is not read
    got = read_zo(zo);
    EXPECT_EQ(list_length((const SPOT_REGION*)got[0]->analysis_ptr), 1);
    free_items(got);
}

TEST(RegionBlock, WriterWritesTheWholeListAndCountsIt) {
    TempDir dir;
    SampleBlocks s;
    s.plate_hdr.num_regions = 1; // stale: the list holds two
    s.plate_hdr.version = 3;
    s.plates->next->width = 70000;
    ItemList list({{AT_COLONY_REGIONS, s.plates}, {AT_SPOT_REGION, nullptr}});
    list.set_hdr(0, &s.plate_hdr);
    const std::string zo = dir.file("img.zo");
    ASSERT_EQ(io_write_app(zo.c_str(), list.get(), 2, AP_TARVEX), 0);
    EXPECT_EQ(python_blocks(zo), "block 40 regions 2 version 0 sizes 247,163\n"
                                 "block 34 regions 0 version 0 sizes \n");
    EXPECT_EQ(s.plate_hdr.version, 0);
    std::vector<ANALYSIS_ITEM*> got = read_zo(zo);
    ASSERT_EQ(got.size(), 2u);
    const SPOT_REGION* a = ((const SPOT_REGION*)got[0]->analysis_ptr)->next;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 70000 & 0xFFFF); // 16 bits are stored
    expect_same_region(a->next, s.plates->next->next);
    EXPECT_EQ(list_length((const SPOT_REGION*)got[1]->analysis_ptr), 0);
    free_items(got);
}

TEST(RegionBlock, EveryHeaderWordHasItsOwnPlace) {
    // each word of the header a value of its own, so that a word written or
    // read in another's place shows on disk and in the record read back
    TempDir dir;
    SampleBlocks s;
    s.plate_hdr.version = 7;     // written as 0
    s.plate_hdr.num_regions = 9; // written as the list's count
    s.plate_hdr.res_1 = 101;
    s.plate_hdr.res_2 = -102;
    s.plate_hdr.res_3 = 103;
    s.plate_hdr.res_4 = -104;
    s.plate_hdr.res_5 = 105;
    ItemList list({{AT_COLONY_REGIONS, s.plates}});
    list.set_hdr(0, &s.plate_hdr);
    const std::string zo = dir.file("img.zo");
    ASSERT_EQ(io_write_app(zo.c_str(), list.get(), 1, AP_TARVEX), 0);
    const std::string bytes = read_file(zo);
    std::vector<ANALYSIS_ITEM*> got = read_zo(zo);
    ASSERT_EQ(got.size(), 1u);
    const REGION_HDR* h = (const REGION_HDR*)got[0]->analysis_hdr_ptr;
    ASSERT_NE(h, nullptr);
    const struct {
        long at; // offset in the block
        int32_t REGION_HDR::*field;
        int32_t want;
    } words[] = {
        {0, &REGION_HDR::version, 0},  {4, &REGION_HDR::num_regions, 2},
        {8, &REGION_HDR::res_1, 101},  {12, &REGION_HDR::res_2, -102},
        {16, &REGION_HDR::res_3, 103}, {20, &REGION_HDR::res_4, -104},
        {24, &REGION_HDR::res_5, 105},
    };
    for (const auto& w : words) {
        uint32_t disk = 0;
        for (int k = 3; k >= 0; k--)
            disk = disk << 8 | (unsigned char)bytes[(size_t)(BLOCK + w.at + k)];
        EXPECT_EQ((int32_t)disk, w.want) << "offset " << w.at;
        EXPECT_EQ(h->*w.field, w.want) << "offset " << w.at;
    }
    expect_same_region(((const SPOT_REGION*)got[0]->analysis_ptr)->next, s.plates->next);
    free_items(got);
}

TEST(RegionBlock, TypeThirteenIsWrittenButNeverRead) {
    open_texts();
    TempDir dir;
    SampleBlocks s;
    ItemList list({{AT_REGION_2D, s.spot_regions}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), list.get(), 1, AP_TARVEX), 0);
    EXPECT_EQ(python_blocks(dir.file("img.zo")), "block 13 regions 1 version 0 sizes 163\n");
    ANALYSIS_ITEM** got = nullptr;
    expect_alert();
    EXPECT_EQ(io_read_app(dir.file("img").c_str(), AP_TARVEX, &got), -1);
    EXPECT_NE(alert_shown().find("is damaged"), std::string::npos);
}
