// The TIFF reader asks its questions with the import's dialogs: the
// colour-channel dialog for an RGB file and the resolution dialog for a
// file without a resolution, once the import has installed them.

#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tiff.h"
#include "imagefiles/ui/zo_import.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "tests/imagefiles/import_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(ND_WIDGET w) {
    char t[256];
    ndtkit_widget_text(w, t, sizeof t);
    return t;
}

class TiffQuestions : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(open_resources());
        std::string cmd;
        ASSERT_TRUE(make_fixtures("tiff_fixtures.py", dir.path(), "", &cmd)) << cmd;
        zo_import_set_prompts();
    }
    void TearDown() override { io_tiff_set_prompts(IO_TIFF_PROMPTS{nullptr, nullptr}); }
    TempDir dir;
};

TEST_F(TiffQuestions, AnRgbFileAsksForItsChannel) {
    std::string tif = dir.file("rgb8.tif");
    int is_colour = -1, colour = -1;
    // cancelled: 0 with colour 0
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 5); });
    EXPECT_EQ(io_tiff_check(tif.c_str(), &is_colour, &colour, 0), 0);
    EXPECT_EQ(colour, 0);
    // the third colour chosen in the dialog
    std::string label, third;
    ndtest_answer_modal([&](ND_WIDGET w) {
        label = text(ndres_child(w, 0));
        third = text(ndres_child(w, 3));
        ndtest_press_child(w, 3);
    });
    EXPECT_EQ(io_tiff_check(tif.c_str(), &is_colour, &colour, 0), 1);
    EXPECT_EQ(is_colour, 1);
    EXPECT_EQ(colour, 3);
    EXPECT_EQ(third, "Blue"); // a TIFF's samples come red, green, blue
    EXPECT_EQ(label.rfind("This is a color TIFF image.", 0), 0u) << label;
    // a channel given by the caller asks nothing (no modal is queued)
    EXPECT_EQ(io_tiff_check(tif.c_str(), &is_colour, &colour, 2), 1);
    EXPECT_EQ(colour, 2);
}

TEST_F(TiffQuestions, AFileWithoutResolutionAsksForIt) {
    io_tiff_resolution_preset(0);
    std::string shown;
    ndtest_answer_modal([&](ND_WIDGET w) {
        shown = text(ndres_child(w, 0));
        ndtest_press_child(w, 2);
    });
    int is_colour = 0, colour = 0, res = 0;
    std::string tif = dir.file("g8_nores.tif"), out = dir.file("asked.tvx");
    ASSERT_EQ(io_tiff_check(tif.c_str(), &is_colour, &colour, 0), 1);
    ASSERT_EQ(io_tiff_convert(tif.c_str(), out.c_str(), &res, 1), 0);
    EXPECT_EQ(shown, "300");
    IMG_INFO info{};
    ASSERT_TRUE(read_info(out, &info));
    EXPECT_EQ(info.x_resolution, 84666);
    EXPECT_EQ(info.x_scale, -6);
}

} // namespace
