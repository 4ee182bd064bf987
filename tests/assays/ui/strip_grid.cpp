// The automatic strip grid on the native strips of data/make_strips.py:
// each strip opened in a strip installation, its layout current, found,
// filtered, anchored, gridded and quantified as a strip, and the whole run
// compared with the independent oracle (strip_oracle.py), the drawn truth
// and the blot oracle's volumes on our boxes (strip_check.py). Also: a
// short strip's alert and off-right cells, Define run twice and after the
// strip was saved and reopened.

#include "tests/assays/ui/strip_native.h"

#include "core/ui_lang.h"

#include <filesystem>

using namespace strip_native;

namespace {

struct Variant {
    const char* name;
    const char* layout;
};

class StripGrid : public StripNative, public ::testing::WithParamInterface<Variant> {};

} // namespace

TEST_P(StripGrid, EqualsTheOracleAndTheDrawnStrip) {
    const Variant v = GetParam();
    open_strip(folder() + "/" + v.name + ".tvx", v.layout);
    if (std::string(v.name) == "short") ndtest_answer_alert(1);
    const Steps st = run(info, v.name);
    EXPECT_EQ(check(st), "OK\n") << v.name;
}

INSTANTIATE_TEST_SUITE_P(Strips, StripGrid,
                         ::testing::Values(Variant{"base", "ANA-12"}, Variant{"tilted", "ANA-12"},
                                           Variant{"nopc_faint", "ANA-12"},
                                           Variant{"nopc_dark", "ANA-12"},
                                           Variant{"scratch", "ANA-12"}, Variant{"split", "ANA-12"},
                                           Variant{"short", "ANA-12 end"},
                                           Variant{"black", "ANA-12"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(StripNative, AShortStripWarnsAndFlagsItsLastCellsOffRight) {
    open_strip(folder() + "/short.tvx", "ANA-12 end");
    ndtest_answer_alert(1);
    const Steps st = run(info, "short");
    ASSERT_EQ(st.created, 1);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "The image does not contain all the expected bands.");
    ASSERT_NE(info->blot_hdr, nullptr);
    EXPECT_EQ(info->blot_hdr->num_cols, 14);
    EXPECT_EQ(info->blot_hdr->sel_norm_idx, 13);
    for (int i = 0; i < 14; i++)
        EXPECT_EQ((info->blot_grid[i].flags & CELL_MISSING) != 0, i >= 12) << i;
}

TEST_F(StripNative, DefineTwiceAndAfterReopeningGivesTheSameGrid) {
    // a copy: saving writes the strip's companion file
    const std::string dir = install->file("copy");
    std::filesystem::create_directories(dir);
    for (const char* ext : {".tvx", ".tvi"})
        std::filesystem::copy_file(folder() + "/base" + ext, dir + "/base" + ext);
    open_strip(dir + "/base.tvx", "ANA-12");
    const int native_width = info->img_info->width;
    const Steps first = run(info, "base");
    ASSERT_EQ(first.created, 1);
    EXPECT_LT(info->img_info->width, native_width); // narrowed to the strip's end
    const Steps again = run(info, "base");
    EXPECT_EQ(again.json, first.json);

    ndtest_menu(win, ZO_CMD_SAVE);
    EXPECT_EQ(info->img_edited, 0);
    zo_unload_image();
    zo_elisa_reset();
    open_strip(dir + "/base.tvx", "ANA-12");
    const Steps reopened = run(info, "base");
    EXPECT_EQ(reopened.spots, first.spots);
    EXPECT_EQ(reopened.json, first.json);
}
