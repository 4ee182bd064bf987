// The standards block: list sizes on disk, and the array a reader makes
// whatever number of lists the header names.

#include "calibration/std_list.h"
#include "core/io_name.h"
#include "imagefiles/io_stnd.h"
#include "imagefiles/io_wrapp.h"
#include "tests/imagefiles/block_samples.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const long SET_COUNT = 48 + 4; // num_lists in the set of a one-block file

} // namespace

TEST(StandardsBlock, ListSizes) {
    TempDir dir;
    STDLIST* twelve = std_new_list();
    for (int i = 0; i < 12; i++) {
        MARKER m{};
        m.y = 10.0 * i;
        m.value = 100.0 - i;
        m.flags = MARKER_ACTIVE;
        std_add_marker(twelve, &m);
    }
    STDLIST* lists[2] = {twelve, std_new_list()};
    STD_LIST_SET set{0, 2, {0, 0, 0, 0}};
    ItemList list({{AT_SPOT_STANDARDS, lists}});
    list.set_hdr(0, &set);
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), list.get(), 1, AP_TARVEX), 0);
    EXPECT_EQ(python_blocks(dir.file("img.zo")), "block 38 standards 2 version 5 sizes 571,91\n");
    std_free_list(lists[0]);
    std_free_list(lists[1]);
}

TEST(StandardsBlock, ListsStoredPaddedToWhatTheTypeNeeds) {
    const struct {
        int type;
        int stored;  // lists written
        int claimed; // number the header is made to say
        int lists;   // lists read back, the first `stored` of them with their markers
    } cases[] = {
        {33, 1, 0, 1},  // 0 counts as 1
        {33, 1, 3, 1},  // more than stored: no padding beyond one
        {38, 1, 1, 2},  // the isoelectric-point list is padded
        {38, 1, 7, 2},  //
        {38, 0, 0, 2},  // header alone
        {45, 0, -4, 1}, //
        {33, 2, 1, 1},  // fewer than stored: only those named
        {53, 2, 2, 2},  //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.stored) + " " +
                     std::to_string(c.claimed));
        TempDir dir;
        SampleBlocks s;
        STDLIST* lists[2] = {s.std_lists[0], s.std_lists[1]};
        STD_LIST_SET set{0, c.stored, {0, 0, 0, 0}};
        ItemList list({{c.type, c.stored ? lists : nullptr}});
        list.set_hdr(0, &set);
        const std::string zo = dir.file("img.zo");
        ASSERT_EQ(io_write_app(zo.c_str(), list.get(), 1, AP_TARVEX), 0);
        put_u32(zo, SET_COUNT, (uint32_t)c.claimed);
        std::vector<ANALYSIS_ITEM*> got = read_zo(zo);
        ASSERT_EQ(got.size(), 1u);
        const STD_LIST_SET* gs = (const STD_LIST_SET*)got[0]->analysis_hdr_ptr;
        STDLIST* const* gl = (STDLIST* const*)got[0]->analysis_ptr;
        ASSERT_NE(gs, nullptr);
        ASSERT_NE(gl, nullptr);
        EXPECT_EQ(gs->first, 5);
        ASSERT_EQ(gs->num_lists, c.lists);
        for (int i = 0; i < c.lists; i++) {
            bool read = i < c.stored && i < (c.claimed > 0 ? c.claimed : 1);
            EXPECT_STREQ(gl[i]->name, read ? lists[i]->name : "") << i;
            EXPECT_EQ(gl[i]->num_points, read ? (i == 0 ? 3 : 2) : 0) << i;
        }
        free_items(got);
    }
}
