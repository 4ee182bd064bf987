// Damaged analysis blocks: counts that are negative, huge or more than the
// block holds, and blocks cut short. Each is refused with -5 by its reader,
// which leaves nothing attached to the item, and the file with the
// container's damaged-file alert.

#include "core/io_name.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_wrapp.h"
#include "platform/toolkit/ndcore.h"
#include "tests/imagefiles/block_samples.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The token spans 20 bytes, up to BLOCK. Its length field is at byte 8 and its record count at
// byte 16, which is where the cases below change them.
const long TOKEN = 28; // the token of a one-block file
const long BLOCK = 48; // its block

// shorten: the block becomes length bytes long, and the file with it.
void shorten(const std::string& path, uint32_t length) {
    // Token and file have to shrink together. With the file alone cut, the reader would meet a
    // file that ends early, which some kinds accept, instead of a block that is too short for its
    // records.
    put_u32(path, TOKEN + 8, length);
    cut_file(path, BLOCK + (long)length);
}

// read_block_directly: the block reader of the file's only block, as the
// container calls it; the item must stay empty when it fails.
int read_block_directly(const std::string& path) {
    ND_FILE* f = FILE_New(path.c_str());
    EXPECT_TRUE(FILE_TryOpen(f, ND_READ, ND_BINARY));
    analysis_hdr hdr{};
    int swap = 0;
    analysis_token t{};
    // The header comes first because it sets swap, which the token reader needs, and because both
    // read on from the current file position.
    EXPECT_EQ(read_analysis_hdr(f, &hdr, &swap), 1);
    EXPECT_EQ(read_analysis_token(swap, &t, f), 1);
    ANALYSIS_ITEM item{};
    item.analysis_type = t.analysis_type;
    int r = io_block_read(IO_IN_APP, swap, &t, f, &item, "test");
    if (r != IO_OK) {
        EXPECT_EQ(item.analysis_ptr, nullptr);
        EXPECT_EQ(item.analysis_hdr_ptr, nullptr);
    }
    // The item is on the stack, so just its contents are released here; free_items also frees the
    // item.
    io_free_item(&item);
    ndcore_file_free(f);
    return r;
}

} // namespace

TEST(BlockFaults, DamagedBlocksAreRefused) {
    open_texts();
    const uint32_t NEG = 0xFFFFFFFF; // -1
    const long LANE = BLOCK + 32;    // the first lane record
    // Offsets add up from fixed parts. A region's characteristic count is at byte 95 of its
    // record, after a 28-byte header; a spot's is at 108, after 192. The lane block is 32 + 246 +
    // 118 = 396 bytes, so 30 less cuts into the second lane. A blot grid of 2 x 4 would need 8
    // cells where 6 are stored.
    const struct {
        int type;
        const char* what;
        // The large counts also test for 32-bit overflow. 0x7FFFFFFF squared is 1 in its low 32
        // bits, and 0x40000000 profile values of 4 bytes come to 0, so a size check has to use
        // wider arithmetic or limit the count first.
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {44, "negative rows", [&](auto& p) { put_u32(p, BLOCK + 20, NEG); }},
        {44, "rows x columns beyond 32 bits",
         [&](auto& p) { put_u32(p, BLOCK + 20, 0x7FFFFFFF), put_u32(p, BLOCK + 24, 0x7FFFFFFF); }},
        {44, "more cells than the block holds", [&](auto& p) { put_u32(p, BLOCK + 24, 4); }},
        {44, "cells cut off", [&](auto& p) { shorten(p, 605 - 80); }},
        {44, "under the fixed fields", [&](auto& p) { shorten(p, 20); }},
        {36, "background under 264 bytes", [&](auto& p) { shorten(p, 200); }},
        {34, "token count beyond the block", [&](auto& p) { put_u32(p, TOKEN + 16, 1000); }},
        {34, "negative characteristics", [&](auto& p) { put_u32(p, BLOCK + 28 + 95, NEG); }},
        {34, "huge characteristics", [&](auto& p) { put_u32(p, BLOCK + 28 + 95, 1000000); }},
        {34, "header cut", [&](auto& p) { shorten(p, 20); }},
        {35, "huge spot count", [&](auto& p) { put_u32(p, BLOCK + 172, 0x7FFFFFFF); }},
        {35, "negative spot count", [&](auto& p) { put_u32(p, BLOCK + 172, (uint32_t)-2); }},
        {35, "huge characteristics", [&](auto& p) { put_u32(p, BLOCK + 192 + 108, 1u << 30); }},
        {35, "header cut", [&](auto& p) { shorten(p, 100); }},
        {33, "huge marker count", [&](auto& p) { put_u32(p, BLOCK + 24 + 87, 1u << 28); }},
        {33, "negative marker count", [&](auto& p) { put_u32(p, BLOCK + 24 + 87, (uint32_t)-3); }},
        {33, "list cut", [&](auto& p) { shorten(p, 200); }},
        {33, "set cut", [&](auto& p) { shorten(p, 10); }},
        {32, "huge lane count", [&](auto& p) { put_u32(p, BLOCK + 8, 1u << 29); }},
        {32, "negative lane count", [&](auto& p) { put_u32(p, BLOCK + 8, NEG); }},
        {32, "huge baseline", [&](auto& p) { put_u32(p, LANE + 26, 1u << 30); }},
        {32, "negative centre line", [&](auto& p) { put_u32(p, LANE + 58, (uint32_t)-5); }},
        {32, "huge profile", [&](auto& p) { put_u32(p, LANE + 130, 0x40000000); }},
        {32, "huge characteristics", [&](auto& p) { put_u32(p, LANE + 154, 1u << 25); }},
        {32, "header cut", [&](auto& p) { shorten(p, 20); }},
        {32, "second lane cut", [&](auto& p) { shorten(p, 396 - 30); }},
        {31, "more bands than the block holds", [&](auto& p) { put_u32(p, BLOCK + 172, 3); }},
        {31, "negative band count", [&](auto& p) { put_u32(p, BLOCK + 172, NEG); }},
        {46, "37 points", [&](auto& p) { put_u32(p, BLOCK + 52, 37); }},
        {46, "negative points", [&](auto& p) { put_u32(p, BLOCK + 52, NEG); }},
        {46, "more regions than stored", [&](auto& p) { put_u32(p, TOKEN + 16, 3); }},
        {50, "state under 1,420 bytes", [&](auto& p) { shorten(p, 1000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ": " + c.what);
        TempDir dir;
        SampleBlocks s;
        // One item per file keeps its block at the fixed offset BLOCK. The samples are built anew
        // for each case, so headers changed by the writer do not carry over.
        ANALYSIS_ITEM* one[1] = {s.item(c.type)};
        const std::string zo = dir.file("img.zo");
        ASSERT_EQ(io_write_app(zo.c_str(), one, 1, AP_TARVEX), 0);
        c.damage(zo);
        EXPECT_EQ(read_block_directly(zo), IO_SHORT_READ);
        ANALYSIS_ITEM** list = nullptr;
        expect_alert();
        // The same file then goes through the container, which turns the reader's error into -1
        // and hands out no list.
        EXPECT_EQ(io_read_app(zo.c_str(), AP_TARVEX, &list), -1);
        EXPECT_EQ(list, nullptr);
        EXPECT_NE(alert_shown().find("is damaged"), std::string::npos);
    }
}

TEST(BlockFaults, EmptyBlocksAreNoRecord) {
    // what the writers leave for an item without records
    for (int type : BLOCK_ORDER) {
        if (type == 31) continue; // an empty band block is an empty list
        SCOPED_TRACE(type);
        TempDir dir;
        SampleBlocks s;
        ANALYSIS_ITEM* one[1] = {s.item(type)};
        const std::string zo = dir.file("img.zo");
        ASSERT_EQ(io_write_app(zo.c_str(), one, 1, AP_TARVEX), 0);
        // Just the length becomes 0; the count in the token stays, 2 for block 46. A reader must
        // go by the length first, or it would look for records that are not there.
        shorten(zo, 0);
        EXPECT_EQ(read_block_directly(zo), IO_OK);
        std::vector<ANALYSIS_ITEM*> got = read_zo(zo);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->analysis_ptr, nullptr);
        EXPECT_EQ(got[0]->analysis_hdr_ptr, nullptr);
        free_items(got);
    }
}
