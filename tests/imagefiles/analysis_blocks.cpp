// Every analysis block the program writes, through the container: written
// byte for byte as the independent Python encoder writes them, read back
// from that file and from its big-endian twin, and the blocks whose file
// ends 24 bytes early.

#include "core/io_name.h"
#include "core/kx_mem.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_rdmsc.h"
#include "imagefiles/io_wrapp.h"
#include "imagefiles/io_wrmsc.h"
#include "tests/imagefiles/block_samples.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Folder of the reference files. Names are appended with a leading slash, so the value needs none
// at its end.
const std::string DATA = TARVEX_TEST_DATA;

} // namespace

// One SampleBlocks serves as input to the writer and, at the end, as the expectation for what is
// read back. The byte comparison finds a difference; the text made by python_blocks from the same
// file shows which block and which size it concerns.
TEST(AnalysisBlocks, EveryBlockIsWrittenAsTheIndependentEncoderWritesIt) {
    TempDir dir;
    SampleBlocks s;
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), s.items(), s.count(), AP_TARVEX), 0);
    EXPECT_EQ(read_file(dir.file("img.zo")), read_file(DATA + "/blocks_ii.zo"));
    // The sizes follow from the samples. A characteristic takes 42 bytes, so the spot with three
    // grows from 408 to 408 + 3 x 42 = 534. The first lane is 110 fixed bytes, two baseline and
    // two centre points of 8, five profile values of 4 and two characteristics: 110 + 16 + 16 + 20
    // + 84 = 246. The second has one centre point, 118. A jw region is 56 bytes plus 8 for a
    // point, so three points give 80.
    EXPECT_EQ(python_blocks(dir.file("img.zo")),
              "block 44 blot 2x3 version 1\n"
              "block 36 background 126 80\n"
              "block 34 regions 1 version 0 sizes 163\n"
              "block 40 regions 2 version 0 sizes 247,163\n"
              "block 35 spots 3 version 5 reclen 488 sizes 408,534,408\n"
              "block 41 spots 0 version 5 reclen 488 sizes \n"
              "block 33 standards 1 version 5 sizes 251\n"
              "block 38 standards 2 version 5 sizes 171,131\n"
              "block 45 standards 1 version 5 sizes 131\n"
              "block 32 lanes 2 version 5 sizes 246,118\n"
              "block 31 bands 2 version 4 reclen 488\n"
              "block 46 jw 2 sizes 80,56\n"
              "block 47 background 126 80\n"
              "block 50 vy\n");

    // the selection is cleared on disk only
    EXPECT_EQ(s.blot_cells[1].flags, 0x5u);
    EXPECT_EQ(s.std_lists[0]->markers[0].flags, 3u);
    EXPECT_EQ(s.lanes->next_lane->f, LANE_SPLIT_BANDS | LANE_SELECTED);
    EXPECT_EQ(s.bands->next->flags2, 0xCu);
    SPOT* selected = nullptr;
    ASSERT_EQ(spb_find_spot(s.spots, &selected, 40, 20, nullptr), 1);
    EXPECT_EQ(selected->flags2, 0x204u);
    // what the writers count goes into the headers they were given
    EXPECT_EQ(s.lanes->next_lane->num_base_ptrs, 2);
    // The sample header starts with a count of 0, and the first lane with 7 baseline points, so
    // the 2 in both places comes from the writer.
    EXPECT_EQ(s.lane_hdr.num_lanes, 2);
    EXPECT_EQ(s.spots_hdr.nrec, 3);
    EXPECT_EQ(s.bands_hdr.nrec, 2);

    std::vector<ANALYSIS_ITEM*> got = read_zo(dir.file("img.zo"));
    expect_sample_blocks(got.data(), (int)got.size(), s);
    free_items(got);
}

// No writer runs here, so the headers in s still hold their starting versions and counts. That
// works because the expect functions put the written values into copies before they compare.
TEST(AnalysisBlocks, BigEndianTwinReadsAsItsLittleEndianFile) {
    SampleBlocks s;
    for (const char* name : {"/blocks_ii.zo", "/blocks_mm.zo"}) {
        SCOPED_TRACE(name);
        std::vector<ANALYSIS_ITEM*> got = read_zo(DATA + name);
        expect_sample_blocks(got.data(), (int)got.size(), s);
        free_items(got);
    }
}

TEST(AnalysisBlocks, OneDimensionalStateInMiscFiles) {
    TempDir dir;
    SampleBlocks s;
    ItemList state({{56, &s.vy}});
    ASSERT_EQ(io_write_misc(dir.file("state.msc").c_str(), state.get()), 0);
    EXPECT_EQ(read_file(dir.file("state.msc")), read_file(DATA + "/vy_ii.msc"));
    for (const std::string& f : {DATA + "/vy_ii.msc", DATA + "/vy_mm.msc"}) {
        ANALYSIS_ITEM** list = nullptr;
        ASSERT_EQ(io_read_misc(f.c_str(), &list), 1) << f;
        expect_vy(list[0], s.vy);
        io_free_item_list(list, 1);
    }

    // no record: an empty block, version 2, which reads as no record
    ItemList none({{56, nullptr}});
    ASSERT_EQ(io_write_misc(dir.file("none.msc").c_str(), none.get()), 0);
    // The token gives type 56, offset 48, length 0, version 2 and count 0. The offset is where a
    // block would start, after the 28-byte header and one 20-byte token.
    EXPECT_EQ(python_check({dir.file("none.msc")}),
              "file 48 II 1\ntoken 56 48 0 2 0\nblock 56 empty\nend 0\n");
    ANALYSIS_ITEM** list = nullptr;
    ASSERT_EQ(io_read_misc(dir.file("none.msc").c_str(), &list), 1);
    EXPECT_EQ(list[0]->analysis_ptr, nullptr);
    io_free_item_list(list, 1);
}

TEST(AnalysisBlocks, BlocksWhoseFileEnds24BytesEarly) {
    open_texts();
    SampleBlocks s;
    // the kinds that accept it read the missing tail as 0
    const struct {
        int type;
        // A failed ASSERT inside a check leaves just that lambda, so the loop still frees the
        // items and tries the next kind.
        std::function<void(const ANALYSIS_ITEM*)> check;
    } cases[] = {
        {34,
         [](const ANALYSIS_ITEM* it) {
             // The lists begin with a head node that holds no record, hence the extra next. The
             // missing 24 bytes are max_area (8) and four 4-byte integers; the sample has -1.0 and
             // 4 where 0.0 and 0 are read here.
             const SPOT_REGION* r = ((const SPOT_REGION*)it->analysis_ptr)->next;
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->max_ii, 100.5);
             EXPECT_EQ(r->max_area, 0.0);
             EXPECT_EQ(r->next_spot_num, 0);
         }},
        {35,
         [](const ANALYSIS_ITEM* it) {
             // The last spot in bin order is the one at y = 20. bnd_y[31] = -11 still lies before
             // the cut, while bnd_y[35], -15 in the sample, and embryo_b lie behind it.
             const SPOT* head = (const SPOT*)it->analysis_ptr;
             ASSERT_EQ(list_length(head), 3);
             const SPOT* last = head->next->next->next;
             EXPECT_EQ(last->bnd_y[31], 20 - 31);
             EXPECT_EQ(last->bnd_y[35], 0);
             EXPECT_EQ(last->embryo_b, 0u);
         }},
        {32,
         [](const ANALYSIS_ITEM* it) {
             const LANE* second = ((const LANE*)it->analysis_ptr)->next_lane->next_lane;
             ASSERT_NE(second, nullptr);
             EXPECT_EQ(second->tier_num, 2);
             ASSERT_EQ(second->num_center_points, 1);
             EXPECT_EQ(second->center_coords[0].x, 0);
             EXPECT_EQ(second->num_data_values, 0);
         }},
        {31,
         [](const ANALYSIS_ITEM* it) {
             // Six 4-byte values make up the 24 bytes, bnd_y[30] to bnd_y[35], so the entry before
             // them keeps its -1.
             const SPOT* second = ((const SPOT*)it->analysis_ptr)->next->next;
             ASSERT_NE(second, nullptr);
             EXPECT_EQ(second->bnd_y[29], -1);
             EXPECT_EQ(second->bnd_y[30], 0);
         }},
        {46,
         [](const ANALYSIS_ITEM* it) {
             // Without points the record ends in flags, four ints and the point count, 4 + 16 + 4
             // = 24 bytes. int2 stands just before them, and ints[3] is 9 in the sample.
             const JW_REGION* second = ((const JW_REGION*)it->analysis_ptr)->next->next;
             ASSERT_NE(second, nullptr);
             EXPECT_EQ(second->int2, -1);
             EXPECT_EQ(second->ints[3], 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<ANALYSIS_ITEM*> got =
            read_zo(DATA + "/short_" + std::to_string(c.type) + ".zo");
        ASSERT_EQ(got.size(), 1u);
        c.check(got[0]);
        free_items(got);
    }
    // a blot grid must be whole
    ANALYSIS_ITEM** list = nullptr;
    expect_alert();
    EXPECT_EQ(io_read_app((DATA + "/short_44.zo").c_str(), AP_TARVEX, &list), -1);
    EXPECT_NE(alert_shown().find("is damaged"), std::string::npos);
}

TEST(AnalysisBlocks, WritersNeverFollowAbsentArrays) {
    TempDir dir;
    SPB_BIN* bin = nullptr;
    ASSERT_EQ(spb_bin_create(&bin, 64, 64), 1);
    SPOT* spot = sp_make_spot();
    spot->x = spot->y = 10;
    // The count claims three characteristics although no array is set. The writer has to store 0
    // for it, which keeps the record at 408 bytes; the regions and the lane below do the same with
    // their counts.
    spot->num_spot_chars = 3;
    ASSERT_EQ(spb_add_spot(bin, spot), 1);
    SPOT_REGION* regions = sp_make_region();
    regions->next = sp_make_region();
    regions->next->num_img_chars = 2;
    LANE* lanes = ln_make_lane();
    lanes->next_lane = ln_make_lane();
    LANE* lane = lanes->next_lane;
    lane->num_center_points = 4;
    lane->num_data_values = 5;
    lane->num_lane_chars = 2;
    lane->num_labeled_chars = 2;
    JW_REGION jw[2]{};
    jw[0].next = &jw[1];
    // The points are an array inside the region, so here the count exceeds the room: 50 is stored
    // as 36, and 56 + 36 x 8 = 344 bytes.
    jw[1].num_points = 50;
    BLOT_HDR blot{};
    // Two negative sizes multiply to +6, so a test of the product alone would let the writer read
    // six cells where one exists.
    blot.num_rows = -2;
    blot.num_cols = -3;
    BLOT_CELL cells[1]{};
    ItemList list({{AT_SPOTS, bin},
                   {AT_SPOT_REGION, regions},
                   {AT_LANES, lanes},
                   {46, jw},
                   {AT_BLOT_GRID, cells}});
    list.set_hdr(4, &blot);
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), list.get(), list.count(), AP_TARVEX), 0);
    EXPECT_EQ(python_blocks(dir.file("img.zo")), "block 35 spots 1 version 5 reclen 488 sizes 408\n"
                                                 "block 34 regions 1 version 0 sizes 163\n"
                                                 "block 32 lanes 1 version 5 sizes 110\n"
                                                 "block 46 jw 1 sizes 344\n"
                                                 "block 44 empty\n");
    EXPECT_EQ(lane->num_data_values, 0);
    // The records go before the file is read back, so the checks below rest on the file alone.
    spb_bin_destroy(&bin);
    kx_free(regions->next);
    kx_free(regions);
    ln_free_lanes(lanes);

    std::vector<ANALYSIS_ITEM*> got = read_zo(dir.file("img.zo"));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(((const SPOT*)got[0]->analysis_ptr)->next->num_spot_chars, 0);
    EXPECT_EQ(((const SPOT_REGION*)got[1]->analysis_ptr)->next->num_img_chars, 0);
    const LANE* l = ((const LANE*)got[2]->analysis_ptr)->next_lane;
    EXPECT_EQ(l->num_center_points, 0);
    EXPECT_EQ(l->num_data_values, 0);
    EXPECT_EQ(l->num_lane_chars, 0);
    EXPECT_EQ(l->num_labeled_chars, 0);
    EXPECT_EQ(((const JW_REGION*)got[3]->analysis_ptr)->next->num_points, 36);
    free_items(got);
}
