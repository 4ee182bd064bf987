// The import commands and the crop destination, driven through the
// toolkit's test driver: pickers, questions and the channel dialog are
// answered ahead; the old image's files stay whole after every cancel,
// refusal and failed conversion, and go only when a new image replaced
// them. Sources: tests/imagefiles/data/import_fixtures.py.

#include "core/info/zo_init.h"
#include "core/io_name.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ih_image.h"
#include "core/io_temp.h"
#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/ui/zo_import.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "tests/imagefiles/import_util.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ImportCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        std::string cmd;
        ASSERT_TRUE(make_fixtures("import_fixtures.py", src.path(), "", &cmd)) << cmd;
        info = zo_get_info_ptr();
        ASSERT_EQ(zo_info_init(info), 1);
        info->interp_mode = 1;
        ndcore_strlcpy(info->loc_import, src.path().c_str(), sizeof info->loc_import);
        ndtest_clear_alerts();
    }
    // an old image at dest.tvx with its companions, each holding its name
    void old_image(const std::vector<std::string>& exts) {
        for (const std::string& e : exts)
            write_file(out.file("dest" + e), "old" + e);
    }
    std::set<std::string> files() const {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(out.path()))
            s.insert(e.path().filename().string());
        return s;
    }
    TempDir src, out;
    ZO_INFO* info = nullptr;
};

const std::vector<std::string> kOld = {".tvx", ".tvi", ".lck", ".zo", ".cmt", ".rq"};

TEST_F(ImportCommands, TiffIntoANewImage) {
    // the destination typed with .tif is stored as .tvx
    ndtest_answer_files({src.file("grey.tif")});
    ndtest_answer_files({out.file("gel.tif")});
    ASSERT_EQ(zo_get_tiff(0), 1);
    EXPECT_STREQ(info->img_path, out.file("gel.tvx").c_str());
    EXPECT_STREQ(info->img_name, "gel.tvx");
    EXPECT_EQ(std::string(info->loc_import), src.path() + "/");
    EXPECT_EQ(std::string(info->loc_images), out.path() + "/");
    EXPECT_EQ(files(), (std::set<std::string>{"gel.tvx", "gel.tvi"}));
    TVX t = read_tvx(out.file("gel.tvx"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.width, 20);
    EXPECT_EQ(t.pixels[21], 255u - (10 * 1 + 1)); // (1, 1) inverted
    // the pickers were opened as the command says
    const auto& p = ndtest_pickers();
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[p.size() - 2].title, "Select a source TIFF image...");
    EXPECT_EQ(p.back().title, "Destination image...");
    EXPECT_EQ(p.back().name, "grey.tvx"); // the source's root
}

TEST_F(ImportCommands, OverwriteAndLockQuestions) {
    struct {
        const char* what;
        const char* source;
        int overwrite;
        std::vector<std::string> old;
        std::vector<int> answers; // to the questions, in order
        int result;
        std::vector<std::string> alert_starts; // the questions' texts begin so
    } cases[] = {
        {"declined", "grey.tif", 0, {".tvx", ".tvi", ".zo"}, {1}, 0, {"\""}},
        {"another program's analysis named", "grey.tif", 0, {".tvx", ".rq"}, {1}, 0, {"\""}},
        {"locked, declined", "grey.tif", 0, kOld, {2, 1}, 0, {"\"", "This image is in use"}},
        {"locked, accepted", "grey.tif", 0, kOld, {2, 2}, 1, {"\"", "This image is in use"}},
        {"overwrite without questions", "grey.tif", 1, kOld, {}, 1, {}},
        {"failed conversion",
         "bad.tif",
         0,
         kOld,
         {2, 2, 1},
         0,
         {"\"", "This image is in use", "The TIFF image could not be imported."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& f : files())
            fs::remove(out.file(f));
        old_image(c.old);
        ndtest_clear_alerts();
        ndtest_answer_files({src.file(c.source)});
        ndtest_answer_files({out.file("dest.tvx")});
        for (int a : c.answers)
            ndtest_answer_alert(a);
        EXPECT_EQ(zo_get_tiff(c.overwrite), c.result);
        ASSERT_EQ(ndtest_alerts().size(), c.alert_starts.size());
        for (size_t i = 0; i < c.alert_starts.size(); i++)
            EXPECT_EQ(ndtest_alerts()[i].text.rfind(c.alert_starts[i], 0), 0u)
                << ndtest_alerts()[i].text;
        if (c.result == 0) {
            // every old file as it was, nothing new beside them
            std::set<std::string> want;
            for (const auto& e : c.old) {
                want.insert("dest" + e);
                EXPECT_EQ(read_file(out.file("dest" + e)), "old" + e);
            }
            EXPECT_EQ(files(), want);
        } else {
            // the new image and its header; the old analysis gone with it
            EXPECT_EQ(files(), (std::set<std::string>{"dest.tvx", "dest.tvi"}));
            EXPECT_TRUE(read_tvx(out.file("dest.tvx")).ok);
            EXPECT_TRUE(read_tvi(out.file("dest.tvx")).has_lookup);
        }
    }
}

TEST_F(ImportCommands, AnImportKilledAtAnyRenameLeavesTheOldImageOrTheNewOne) {
    // over an image with its analyses, killed before each of its renames
    // and once they are all made: once the image is next read and what a
    // write cut off left is old, its files are as they were, byte for
    // byte, or the new image and its header alone
    const std::vector<std::string> old = {".tvx", ".tvi", ".zo", ".cmt", ".rq"};
    auto start = [&] {
        for (const auto& f : files())
            fs::remove(out.file(f));
        old_image(old);
    };
    auto import = [&] {
        ndtest_answer_files({src.file("grey.tif")});
        ndtest_answer_files({out.file("dest.tvx")});
        zo_get_tiff(1);
    };
    // true: the old image whole; false: the new one whole
    auto old_one = [&] {
        // (what opening the image does first)
        EXPECT_NE(io_pair_ready(out.file("dest.tvx").c_str()), IO_PAIR_STUCK);
        for (const auto& e : fs::directory_iterator(out.path()))
            fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
        io_temp_sweep_beside(out.file("dest.tvx").c_str());
        if (read_file(out.file("dest.tvx")) == "old.tvx") {
            std::set<std::string> want;
            for (const auto& e : old) {
                want.insert("dest" + e);
                EXPECT_EQ(read_file(out.file("dest" + e)), "old" + e);
            }
            EXPECT_EQ(files(), want);
            return true;
        }
        EXPECT_EQ(files(), (std::set<std::string>{"dest.tvx", "dest.tvi"}));
        EXPECT_TRUE(read_tvx(out.file("dest.tvx")).ok);
        EXPECT_TRUE(read_tvi(out.file("dest.tvx")).has_lookup);
        return false;
    };
    start();
    const std::vector<std::string> steps = steps_of(import);
    EXPECT_FALSE(old_one());
    int olds = 0, news = 0;
    for (int n : rename_points(steps)) {
        SCOPED_TRACE("killed at " + steps[(size_t)n - 1]);
        start();
        ASSERT_EQ(killed_at_any(n, import), Killed::AT_STEP);
        (old_one() ? olds : news)++;
    }
    EXPECT_GE(olds, 3);
    EXPECT_GE(news, 1);
}

TEST_F(ImportCommands, QuestionTexts) {
    old_image({".tvx", ".rq"});
    ndtest_answer_files({src.file("grey.tif")});
    ndtest_answer_files({out.file("dest.tvx")});
    ndtest_answer_alert(1);
    EXPECT_EQ(zo_get_tiff(0), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "\"" + out.file("dest.tvx") +
                                           "\" already exists and holds the analysis of\n"
                                           "Tarvex Nuvelle\nOverwrite it and delete its analysis?");
    fs::remove(out.file("dest.rq"));
    ndtest_clear_alerts();
    ndtest_answer_files({src.file("grey.tif")});
    ndtest_answer_files({out.file("dest.tvx")});
    ndtest_answer_alert(1);
    EXPECT_EQ(zo_get_tiff(0), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "\"" + out.file("dest.tvx") + "\" already exists.\nReplace it?");
}

TEST_F(ImportCommands, CancelledSteps) {
    old_image(kOld);
    // the source picker, the destination picker, the channel question
    ndtest_answer_files({});
    EXPECT_EQ(zo_get_tiff(0), 0);
    ndtest_answer_files({src.file("grey.tif")});
    ndtest_answer_files({});
    EXPECT_EQ(zo_get_tiff(0), 0);
    ndtest_answer_files({src.file("rgb.tif")});
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 5); });
    EXPECT_EQ(zo_get_tiff(0), 0);
    ndtest_answer_files({src.file("colour.bmp")});
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); });
    EXPECT_EQ(zo_get_bitmap(0), 0);
    ndtest_answer_files({src.file("colour.jpg")});
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 5); });
    EXPECT_EQ(zo_get_jpeg(0, 0, 0), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
    for (const auto& e : kOld)
        EXPECT_EQ(read_file(out.file("dest" + e)), "old" + e);
    EXPECT_STREQ(info->img_path, "");
}

TEST_F(ImportCommands, JpegAndBitmapChannels) {
    // a grey JPEG never asks; a colour bitmap asks (the third stored
    // component is red)
    ndtest_answer_files({src.file("grey.jpg")});
    ndtest_answer_files({out.file("g.tvx")});
    ASSERT_EQ(zo_get_jpeg(0, 0, 0), 1);
    ndtest_answer_files({src.file("colour.bmp")});
    // the channel buttons name their colours: the one named red takes red
    std::vector<std::string> names;
    ndtest_answer_modal([&](ND_WIDGET w) {
        int red = 0;
        for (int i = 1; i <= 3; i++) {
            char t[32] = "";
            ndtkit_widget_text(ndres_child(w, i), t, sizeof t);
            names.push_back(t);
            if (names.back() == "Red") red = i;
        }
        ndtest_press_child(w, red);
    });
    ndtest_answer_files({out.file("b.tvx")});
    ASSERT_EQ(zo_get_bitmap(0), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Green", "Red"}));
    TVX b = read_tvx(out.file("b.tvx"));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.pixels[21], 10u * 1 + 1); // red = grey, stored as it is
    // in NSF mode a colour JPEG takes green without asking, not complemented
    g_bNSF = 1;
    ndtest_answer_files({src.file("colour.jpg")});
    ndtest_answer_files({out.file("n.tvx")});
    ASSERT_EQ(zo_get_jpeg(0, 0, 0), 1);
    g_bNSF = 0;
    std::string direct = out.file("direct.tvx");
    ASSERT_EQ(
        io_jpeg_convert(src.file("colour.jpg").c_str(), direct.c_str(), 1, 2, 0, 0, JPG_NSF_ALONE),
        0);
    EXPECT_EQ(read_tvx(out.file("n.tvx")).pixels, read_tvx(direct).pixels);
    EXPECT_TRUE(ndtest_alerts().empty());
}

// A destination longer than an image path may be (256 characters) is
// refused with the pickers' message before anything is written or locked:
// written whole and then opened under a cut name, it left no image open,
// and a cut name that was another image's ("gel10" cut to "gel1") locked
// and named that one.
TEST_F(ImportCommands, ADestinationTooLongForAnImagePathIsRefusedBeforeAnythingIsWritten) {
    const std::string gel1 = long_path(out.path(), 260, "gel1.tvx");
    ASSERT_EQ(gel1.size(), 260u);
    const std::string folder = gel1.substr(0, gel1.rfind('/') + 1);
    for (const char* e : {".tvx", ".tvi", ".zo"})
        write_file(folder + "gel1" + e, std::string("gel1") + e);
    const struct {
        const char* what;
        const char* source;
        std::string dest;
    } cases[] = {
        {"TIFF, 257 characters", "grey.tif", long_path(out.path(), 257, "plata.tvx")},
        {"JPEG, 300 characters", "grey.jpg", long_path(out.path(), 300, "plata.tvx")},
        {"TIFF beside the image of its cut name", "grey.tif", folder + "gel10.tvx"},
    };
    ndcore_strlcpy(info->loc_images, out.path().c_str(), sizeof info->loc_images);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.dest.size(), 256u);
        std::map<std::string, std::string> before;
        for (const auto& e : fs::recursive_directory_iterator(out.path()))
            before[e.path().string()] = e.is_regular_file() ? read_file(e.path().string()) : "";
        ndtest_clear_alerts();
        ndtest_answer_files({src.file(c.source)});
        ndtest_answer_files({c.dest});
        ndtest_answer_alert(MH_OK);
        EXPECT_EQ(std::string(c.source) == "grey.jpg" ? zo_get_jpeg(0, 0, 0) : zo_get_tiff(0), 0);
        char said[1024];
        std::snprintf(said, sizeof said, zo_msg(ZO_MSG_NAME_TOO_LONG), c.dest.c_str(), 256);
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].text, said);
        std::map<std::string, std::string> after;
        for (const auto& e : fs::recursive_directory_iterator(out.path()))
            after[e.path().string()] = e.is_regular_file() ? read_file(e.path().string()) : "";
        EXPECT_EQ(after, before);
        EXPECT_STREQ(info->img_path, "");
        EXPECT_EQ(std::string(info->loc_images), out.path());
        EXPECT_EQ(ndtest_pending(), 0);
    }
}

TEST_F(ImportCommands, BatchRoadsWithoutAJob) {
    // no strip or NSF job gives an image: nothing is imported, nothing shown
    TESK_PLAN plan{};
    S_tesk_ptr = &plan;
    plan.iCurrImage = (uint32_t)-1;
    EXPECT_EQ(zo_get_jpeg(1, 1, 0), 0); // backed up before the first strip
    plan.iCurrImage = 1;
    EXPECT_EQ(zo_get_jpeg(1, 1, 0), 0);
    EXPECT_EQ(zo_get_jpeg(1, 0, 1), 0);
    S_tesk_ptr = nullptr;
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_TRUE(files().empty());
}

// A JPEG of the user's own, imported while a run's composites wait for
// the run's Stop (a strip run, an NSF series, over or stopped short),
// joins none of them and ends none: Stop still writes each composite of
// the run's one picture, pixel for pixel that picture.
TEST_F(ImportCommands, AJpegOfTheUsersOwnLeavesARunsCompositesToItsStop) {
    const std::string grey = src.file("grey.jpg");
    for (int nsf : {0, 1}) {
        SCOPED_TRACE(nsf ? "NSF" : "strip");
        g_bElisa = !nsf;
        g_bNSF = nsf;
        TempDir run;
        const std::string picture = run.file("picture.tvx");
        if (nsf) {
            ASSERT_EQ(io_jpeg_nsfinit(20, 15, "day", run.path().c_str()), 1);
            ASSERT_EQ(io_jpeg_convert(grey.c_str(), picture.c_str(), 0, 4, 0, 0, JPG_NSF_RUN), 0);
        } else {
            ASSERT_EQ(io_jpeg_dasinit(2, run.file("strips").c_str()), 1);
            ASSERT_EQ(io_jpeg_convert(grey.c_str(), picture.c_str(), 0, 4, 0, 0, JPG_STRIP), 0);
        }
        // the user's own (in colour: green in NSF mode, unlike the picture)
        ndtest_answer_files({src.file(nsf ? "colour.jpg" : "grey.jpg")});
        ndtest_answer_files({out.file(nsf ? "nsf.tvx" : "strip.tvx")});
        ASSERT_EQ(zo_get_jpeg(0, 0, 0), 1);
        const TVX want = read_tvx(picture);
        ASSERT_TRUE(want.ok);
        std::vector<std::string> composites;
        if (nsf) {
            EXPECT_EQ(io_jpeg_nsffini(1), 1);
            EXPECT_EQ(io_jpeg_nsffini(0), 1);
            composites = {run.file("dayAvg.tvx"), run.file("dayMax.tvx")};
        } else {
            EXPECT_EQ(io_jpeg_dasfini(), 1);
            composites = {run.file("strips.tvx")};
        }
        for (const std::string& c : composites) {
            const TVX got = read_tvx(c);
            EXPECT_TRUE(got.ok) << c;
            EXPECT_EQ(got.height, want.height) << c;
            EXPECT_TRUE(got.pixels == want.pixels) << c;
        }
    }
    g_bElisa = g_bNSF = 0;
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_EQ(ndtest_pending(), 0);
}

class CropCommand : public ImportCommands {
  protected:
    void SetUp() override {
        ImportCommands::SetUp();
        // the loaded image: grey.tif imported, 20 x 15
        ndtest_answer_files({src.file("grey.tif")});
        ndtest_answer_files({out.file("loaded.tvx")});
        ASSERT_EQ(zo_get_tiff(0), 1);
        info->img_ptr->file_width = 20;
        info->img_ptr->file_height = 15;
        loaded = read_tvx(out.file("loaded.tvx"));
        ndtest_clear_alerts();
    }
    TVX loaded;
};

TEST_F(CropCommand, BoxClampedToTheImage) {
    ND_POINT a{25, 3}, b{12, -4}; // beyond the right and the top
    ndtest_answer_files({out.file("crop.tif")});
    zo_crop_image(&a, &b);
    EXPECT_EQ(a.x, 20);
    EXPECT_EQ(b.y, 0);
    TVX c = read_tvx(out.file("crop.tvx"));
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.width, 8);
    EXPECT_EQ(c.height, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(c.pixels[(size_t)y * 8 + x], loaded.pixels[(size_t)y * 20 + 12 + x]);
    TVI t = read_tvi(out.file("crop.tvx"));
    EXPECT_EQ(t.info.width, 8);
    EXPECT_EQ(t.info.height, 3);
    EXPECT_EQ(t.info.flags & IMG_CROPPED, IMG_CROPPED);
    EXPECT_EQ(t.dig_values, read_tvi(out.file("loaded.tvx")).dig_values);
    EXPECT_TRUE(ndtest_alerts().empty());
    // the loaded image is as it was
    EXPECT_EQ(read_tvx(out.file("loaded.tvx")).pixels, loaded.pixels);
}

TEST_F(CropCommand, BoxesThatDoNothing) {
    // no picker opens for any of these (a picker without an answer would
    // fail the test too)
    const size_t pickers = ndtest_pickers().size();
    ND_POINT a{3, 3}, b{3, 9};
    zo_crop_image(&a, &b); // no width
    zo_crop_image(&a, nullptr);
    ND_POINT c{30, 2}, d{40, 9}; // wholly right of the image: clamps to no width
    zo_crop_image(&c, &d);
    ND_POINT e{-1, -1}, f{-1, -1}; // the tools panel's reset box
    zo_crop_image(&e, &f);
    EXPECT_EQ(ndtest_pickers().size(), pickers);
}

TEST_F(CropCommand, NeverOverTheLoadedImage) {
    ND_POINT a{1, 1}, b{5, 5};
    // another spelling of the loaded image's file
    ndtest_answer_files({out.path() + "/./loaded.tvx"});
    ndtest_answer_alert(1);
    zo_crop_image(&a, &b);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "You can't overwrite the loaded image");
    EXPECT_EQ(read_tvx(out.file("loaded.tvx")).pixels, loaded.pixels);
    // an existing destination: asked, and replaced when the user agrees
    old_image({".tvx", ".tvi", ".zo"});
    ndtest_clear_alerts();
    ndtest_answer_files({out.file("dest.tvx")});
    ndtest_answer_alert(2);
    zo_crop_image(&a, &b);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(read_tvx(out.file("dest.tvx")).width, 4);
    EXPECT_FALSE(fs::exists(out.file("dest.zo")));
}

// The crop's destination, as the imports': one longer than an image path
// may be is refused aloud, nothing written.
TEST_F(CropCommand, ADestinationTooLongIsRefusedBeforeAnythingIsWritten) {
    ND_POINT a{1, 1}, b{5, 5};
    const std::string dest = long_path(out.path(), 257, "crop.tvx");
    ASSERT_EQ(dest.size(), 257u);
    ndtest_answer_files({dest});
    ndtest_answer_alert(MH_OK);
    zo_crop_image(&a, &b);
    char said[1024];
    std::snprintf(said, sizeof said, zo_msg(ZO_MSG_NAME_TOO_LONG), dest.c_str(), 256);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, said);
    EXPECT_TRUE(fs::is_empty(dest.substr(0, dest.rfind('/'))));
    EXPECT_EQ(ndtest_pending(), 0);
}

} // namespace
