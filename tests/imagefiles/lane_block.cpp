// The lane and band blocks: the older lane versions and the older band
// records, older characteristics written again as version 5, the empty
// band block, and the bit-order conversions of big-endian files.

#include "core/io_name.h"
#include "imagefiles/io_lane.h"
#include "imagefiles/io_wrapp.h"
#include "tests/imagefiles/block_samples.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string DATA = TARVEX_TEST_DATA;

// The text expected in old characteristic k of the first lane. Entry 9 is exactly 20 characters
// long, so a long text is compared as well as short ones such as old3.
std::string old_text(int k) {
    return k == 9 ? "twenty characters!!!" : "old" + std::to_string(k);
}

} // namespace

TEST(LaneBlock, OlderVersionsRead) {
    SampleBlocks s;
    const LANE* want_a = s.lanes->next_lane;
    const LANE* want_b = want_a->next_lane;
    for (int v = 1; v <= 4; v++) {
        SCOPED_TRACE("version " + std::to_string(v));
        std::vector<ANALYSIS_ITEM*> got = read_zo(DATA + "/lanes_v" + std::to_string(v) + ".zo");
        // The version 3 file holds a second item, the band list checked further down as got[1]; a
        // wrong count must stop the test before that index is used.
        ASSERT_EQ(got.size(), v == 3 ? 2u : 1u);
        const LANE_HDR* h = (const LANE_HDR*)got[0]->analysis_hdr_ptr;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->version_number, v);
        EXPECT_EQ(h->repeat_length, 1); // stored 0
        EXPECT_EQ(h->num_tiers, 1);     // stored 0
        EXPECT_EQ(h->f, 0x1u | LANE_HDR_OLD_CHARS);
        EXPECT_EQ(h->dna_res_4, -9);
        const LANE* a = ((const LANE*)got[0]->analysis_ptr)->next_lane;
        ASSERT_NE(a, nullptr);
        const LANE* b = a->next_lane;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->next_lane, nullptr);
        EXPECT_STREQ(a->lane_name, "12 Sample");
        // Below version 4 the number expected for this lane is 12, as its name begins, and for the
        // second lane 0; from version 4 on they are 1 and 2.
        EXPECT_EQ(a->lane_number, v >= 4 ? 1 : 12);
        EXPECT_EQ(b->lane_number, v >= 4 ? 2 : 0);
        // the fields around the unused bytes of version 2
        EXPECT_EQ(a->num_alleles, want_a->num_alleles);
        EXPECT_EQ(a->tier_num, want_a->tier_num);
        EXPECT_EQ(a->norm_ii, want_a->norm_ii);
        EXPECT_EQ(a->int_method, want_a->int_method);
        EXPECT_EQ(a->f, 0x1u);
        EXPECT_EQ(a->num_base_ptrs, 2);
        EXPECT_EQ(a->base_ptrs->next->next->feat.y, 40);
        EXPECT_EQ(a->center_coords[1].y, 300);
        EXPECT_EQ(a->data_values[4], 5);
        EXPECT_EQ(b->max_detect, want_b->max_detect);
        EXPECT_EQ(a->lane_chars, nullptr);
        EXPECT_EQ(a->num_labeled_chars, 0);
        // With the old texts num_lane_chars is no length: from version 3 on it is 1 here while all
        // IO_OLD_LANE_CHARS slots are filled and lane_chars is null. Using it to walk lane_chars
        // would follow a null pointer.
        EXPECT_EQ(a->num_lane_chars, v >= 3 ? 1 : 0);
        for (int k = 0; k < IO_OLD_LANE_CHARS; k++) {
            if (v >= 3) {
                ASSERT_NE(a->old_lane_chars[k], nullptr);
                EXPECT_EQ(a->old_lane_chars[k], old_text(k));
            } else {
                EXPECT_EQ(a->old_lane_chars[k], nullptr);
            }
            EXPECT_EQ(b->old_lane_chars[k], nullptr); // a count of 0: none follow
        }
        if (v == 3) {
            // a band record of version 3 has no number
            const SPOT_HDR* bh = (const SPOT_HDR*)got[1]->analysis_hdr_ptr;
            ASSERT_NE(bh, nullptr);
            EXPECT_EQ(bh->version, 3);
            EXPECT_EQ(bh->res_b, 2); // stored 0
            const SPOT* band = ((const SPOT*)got[1]->analysis_ptr)->next;
            ASSERT_NE(band, nullptr);
            SPOT want = *s.bands->next;
            want.number = 0;
            expect_same_band(band, &want);
            EXPECT_EQ(band->next, nullptr);
        }
        free_items(got);
    }
}

TEST(LaneBlock, OlderCharacteristicsSurviveARewrite) {
    TempDir dir;
    std::vector<ANALYSIS_ITEM*> old = read_zo(DATA + "/lanes_v4.zo");
    ASSERT_EQ(old.size(), 1u);
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), old.data(), 1, AP_TARVEX), 0);
    EXPECT_EQ(python_blocks(dir.file("img.zo")), "block 32 lanes 2 version 5 sizes 582,118\n");
    // The items read first are gone before the new file is read, so what is checked below can only
    // come from that file.
    free_items(old);
    std::vector<ANALYSIS_ITEM*> got = read_zo(dir.file("img.zo"));
    ASSERT_EQ(got.size(), 1u);
    const LANE* a = ((const LANE*)got[0]->analysis_ptr)->next_lane;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->lane_number, 1);
    // Reading version 4 gave a count of 1 for the old texts; after the rewrite it is the true
    // number of entries, each old text now a label with an empty value.
    ASSERT_EQ(a->num_lane_chars, IO_OLD_LANE_CHARS);
    EXPECT_EQ(a->num_labeled_chars, 0);
    for (int k = 0; k < IO_OLD_LANE_CHARS; k++) {
        EXPECT_EQ(a->lane_chars[k]->label, old_text(k));
        EXPECT_STREQ(a->lane_chars[k]->value, "");
        EXPECT_EQ(a->old_lane_chars[k], nullptr);
    }
    EXPECT_EQ(a->next_lane->num_lane_chars, 0);
    EXPECT_EQ(((const LANE_HDR*)got[0]->analysis_hdr_ptr)->f, 0x1u); // old_chars off
    free_items(got);
}

TEST(LaneBlock, BandListWithoutBandsIsAnEmptyBlockAndAnEmptyList) {
    TempDir dir;
    SPOT head{};
    SPOT_HDR hdr{};
    // A nonzero field makes the loss of the header visible: no block is stored for a list without
    // bands, so nadds goes in as 4 and is expected back as 0.
    hdr.nadds = 4;
    ItemList list({{AT_BANDS, &head}, {AT_BANDS, nullptr}});
    list.set_hdr(0, &hdr);
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), list.get(), 2, AP_TARVEX), 0);
    // Both tokens give offset 68 and size 0, since neither item takes any room; a header written
    // for the first would show here.
    EXPECT_EQ(python_check({dir.file("img.zo")}),
              "file 68 II 2\ntoken 31 68 0 4 0\nblock 31 empty\ntoken 31 68 0 4 0\n"
              "block 31 empty\nend 0\n");
    std::vector<ANALYSIS_ITEM*> got = read_zo(dir.file("img.zo"));
    ASSERT_EQ(got.size(), 2u);
    for (ANALYSIS_ITEM* it : got) {
        SPOT_HDR zero{};
        ASSERT_NE(it->analysis_hdr_ptr, nullptr);
        EXPECT_EQ(std::memcmp(it->analysis_hdr_ptr, &zero, sizeof zero), 0);
        // Even the item written from a null pointer comes back with a list head, so next can be
        // followed for both.
        ASSERT_NE(it->analysis_ptr, nullptr);
        EXPECT_EQ(((const SPOT*)it->analysis_ptr)->next, nullptr);
    }
    free_items(got);
}

TEST(LaneBlock, BitFieldsOfBigEndianFiles) {
    // stored bytes -> the bytes read, from the layouts' conversion tables
    const struct {
        // Kind 0 reverses the bits inside each byte, 0x02 to 0x40, and leaves the bytes in place.
        // Kinds 1 and 2 move whole fields, and a field wider than one bit keeps its value: in kind
        // 1, 0x03 becomes 0x30, not 0xC0; in kind 2, 0x28 becomes 0x12, its high four bits (2)
        // going low and bit 3 going to bit 4.
        int kind; // 0 lane flags, 1 band flag words, 2 band list bits
        std::vector<uint8_t> stored, read;
    } cases[] = {
        {0, {0x80, 0, 0, 0}, {0x01, 0, 0, 0}},
        {0, {0x01, 0x02, 0x40, 0x00}, {0x80, 0x40, 0x02, 0x00}},
        {1, {0x01, 0, 0, 0, 0, 0, 0, 0}, {0x10, 0, 0, 0, 0, 0, 0, 0}}, // 4-bit field of 1
        {1, {0x03, 0, 0, 0, 0, 0, 0, 0}, {0x30, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0x10, 0, 0, 0, 0, 0, 0, 0}, {0x04, 0, 0, 0, 0, 0, 0, 0}}, // 2-bit field
        {1, {0x00, 0x02, 0, 0, 0x80, 0, 0, 0x01}, {0x00, 0x20, 0, 0, 0x01, 0, 0, 0x80}},
        {2, {0x01, 0, 0, 0}, {0x40, 0, 0, 0}},
        {2, {0x28, 0, 0, 0}, {0x12, 0, 0, 0}},
        {2, {0x10, 0x21, 0x00, 0x80}, {0x01, 0x12, 0x00, 0x08}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = c.stored;
        if (c.kind == 0) io_swap_lane_flags(b.data());
        if (c.kind == 1) io_swap_band_bits(b.data());
        if (c.kind == 2) io_swap_band_flags(b.data());
        EXPECT_EQ(b, c.read) << "kind " << c.kind << " first byte " << (int)c.stored[0];
    }
    for (int v = 0; v < 256; v++) {
        uint8_t b = (uint8_t)v;
        io_reverse_bits(&b);
        io_reverse_bits(&b);
        EXPECT_EQ(b, v);
    }
    // Reversing twice would also give the value back if the function did nothing, so one result is
    // pinned: 00000110 must become 01100000.
    uint8_t b = 0x06;
    io_reverse_bits(&b);
    EXPECT_EQ(b, 0x60);
}
