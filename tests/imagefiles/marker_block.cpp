// The marker block: six words written as the independent writer of
// make_container_fixtures.py writes them, read back in both byte orders, a
// block too short refused, and an item without a record written as nothing.

#include "core/io_name.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_wbmrk.h"
#include "imagefiles/io_wrapp.h"
#include "platform/toolkit/ndcore.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string DATA = TARVEX_TEST_DATA;

TEST(Marker, SixWordsRoundTripInBothByteOrders) {
    // Negative words and 0x12345678, whose four bytes all differ, make a missed or partial byte
    // swap show.
    WB_MARKER m{{1, -2, 3, 0x12345678, -5, 6}};
    TempDir dir;
    ItemList items({{AT_MARKER, &m}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), items.get(), 1, AP_TARVEX), 0);
    // The whole file is compared, so the bytes around the marker count too; the big-endian form is
    // only read here, not written.
    EXPECT_EQ(read_file(dir.file("img.zo")), read_file(DATA + "/marker_ii.zo"));
    for (const char* name : {"/marker_ii", "/marker_mm"}) {
        ANALYSIS_ITEM** got = nullptr;
        ASSERT_EQ(io_read_app((DATA + name).c_str(), AP_TARVEX, &got), 1) << name;
        ASSERT_EQ(got[0]->analysis_type, AT_MARKER);
        EXPECT_EQ(std::memcmp(got[0]->analysis_ptr, &m, sizeof m), 0) << name;
        io_free_item_list(got, 1);
    }
}

TEST(Marker, ShortBlockIsDamagedAndNoRecordWritesNothing) {
    TempDir dir;
    write_file(dir.file("m"), std::string(20, '\x01'));
    ND_FILE* f = FILE_New(dir.file("m").c_str());
    ASSERT_TRUE(FILE_TryOpen(f, ND_READ, ND_BINARY));
    ANALYSIS_ITEM item{AT_MARKER, nullptr, nullptr};
    // The token's 20 bytes agree with the file, so nothing is cut off; the block is refused
    // because 20 bytes make five four-byte words, not six.
    analysis_token token{AT_MARKER, 0, 20, 0, 0};
    EXPECT_EQ(io_rd_wb_marker(f, &item, &token, 0), IO_SHORT_READ);
    // A refused block leaves the item without a record, so there is none to free.
    EXPECT_EQ(item.analysis_ptr, nullptr);
    ndcore_file_free(f);

    ItemList none({{AT_MARKER, nullptr}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), none.get(), 1, AP_TARVEX), 0);
    // The item still gets its token, with type 21, offset 48 and size 0, though no data follows.
    EXPECT_EQ(python_check({dir.file("img.zo")}), "file 48 II 1\ntoken 21 48 0 0 0\nend 0\n");
}

} // namespace
