// The camera dialog end to end, in the main window, over the scanner
// library's test device configured as the devices.ini camera: File >
// Acquire > Camera acquires a grey image of the camera's depth and the
// accepted image opens in the dialog's folder holding the pixels
// scanimage (the oracle) gives. Then the dialog's fields: the exposure
// shown and returned, names refused or already used, changed settings
// asked about on OK, Browse, the folder shown the folder written (the
// images folder while none is known, a long one shortened in the middle),
// and a test camera reading its bitmap.

#include "acquisition/p11_dev.h"
#include "acquisition/tik_kit.h"
#include "acquisition/ui/ui_acquire.h"
#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "core/mh_alert.h"
#include "core/zo_msg.h"
#include "imagefiles/io_dib.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/acquisition/acq_util.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Children of "sensys_win", and of its settings group.
enum {
    NAME = 1,
    OK = 6,
    CANCEL = 7,
    ACQUIRE = 8,
    LIVE = 9,
    RESOLUTION = 5,
    ERROR_LABEL = 10,
    FOLDER = 11,
    BROWSE = 12,
    SETTINGS = 13,
    EXISTS = 14,
};

std::string text_of(ND_WIDGET w) {
    char text[512];
    ndtkit_widget_text(w, text, sizeof text);
    return text;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> v;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        v.push_back(w);
    return v;
}

// The resolution label before anything is acquired.
const char* const kBeforeAcquire = "Image Resolution will be\nthe camera's, shown after Acquire";

// shown_resolution: the label's text for an image of the pixel size the
// header words res and scale (millimetres x 10^scale) give.
std::string shown_resolution(const std::string& res, const std::string& scale) {
    const double mm = std::stod(res) * std::pow(10.0, std::stod(scale));
    char text[64];
    std::snprintf(text, sizeof text, "Image Resolution will be\n     %4ld  dpi",
                  std::lround(25.4 / mm));
    return text;
}

ND_WIDGET exposure_field(ND_WIDGET w) {
    return ndres_child(ndres_child(ndres_child(w, SETTINGS), 0), 0);
}
ND_WIDGET exposure_slider(ND_WIDGET w) {
    return ndres_child(ndres_child(ndres_child(w, SETTINGS), 0), 1);
}

class CameraDialog : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        std::snprintf(info->loc_images, sizeof info->loc_images, "%s", images.path().c_str());
        ndtest_clear_alerts();
        camera("TVX910", "test:0");
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    void camera(const char* model, const char* source, const std::string& extra = "") {
        const std::string m = model;
        ASSERT_EQ(configure_devices(install->writeable(),
                                    "[ZO34]\nCamera=" + m + "\n" + m + "_Name=TestCam\n" + m +
                                        "_DataSource=" + source + "\n" + extra),
                  0);
    }
    // choose: ChooseNewCameraERecord over the window.
    int choose(char* name, int32_t* exposure, int32_t* colour) {
        int32_t accepted = 0;
        int equalise = -1, calibrate = -1;
        char source[256] = "";
        char folder[256];
        std::snprintf(folder, sizeof folder, "%s", images.path().c_str());
        return ChooseNewCameraERecord(win, root().c_str(), name, folder, 0, 300, &accepted,
                                      exposure, colour, &equalise, &calibrate, source);
    }
    std::string root() const { return images.file("acquired"); }
    TempDir images;
    ZO_INFO* info = nullptr;
};

struct CAMERA_CASE {
    const char* model;
    const char* oracle;
    int bytes;
};

TEST_F(CameraDialog, AnAcquiredImageOpensInTheDialogsFolder) {
    const CAMERA_CASE cases[] = {{"TVX910", "--mode Gray --depth 8", 1},
                                 {"SENSYS", "--mode Gray --depth 16", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        camera(c.model, "test:0");
        const std::string name = std::string("plate_") + c.model;
        std::string resolution;
        ndtest_answer_modal([&](ND_WIDGET w) {
            EXPECT_STREQ(ndvgm_widget_name(w), "sensys_win");
            EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, LIVE)));
            EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, OK)));
            EXPECT_EQ(text_of(ndres_child(w, FOLDER)).rfind("Image Folder:    " + images.path(), 0),
                      0u);
            EXPECT_EQ(text_of(ndres_child(w, RESOLUTION)), kBeforeAcquire);
            ndtest_type(ndres_child(w, NAME), name.c_str());
            ndtest_press_child(w, ACQUIRE);
            resolution = text_of(ndres_child(w, RESOLUTION));
            EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, LIVE)));
            ndtest_press_child(w, OK);
        });
        mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_CAMERA);
        EXPECT_TRUE(ndtest_alerts().empty());
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon) << "the image is open";
        EXPECT_EQ(std::string(info->img_path), images.file(name + ".tvx"));
        const std::string pnm = images.file("oracle.pnm");
        ASSERT_TRUE(scanimage_to(pnm, c.oracle));
        const auto lines = readback(images.file(name), pnm, 4);
        EXPECT_EQ(line_of(lines, "tvx"), "tvx " + std::to_string(c.bytes) + " 236 295");
        EXPECT_EQ(line_of(lines, "oracle"), "oracle equal");
        // the device's 75 dpi: 338 micrometres, said so before OK
        const auto head = words(line_of(lines, "head"));
        ASSERT_EQ(head.size(), 16u);
        EXPECT_EQ(head[4] + " " + head[5], "338 -3");
        EXPECT_EQ(resolution, shown_resolution(head[4], head[5]));
        EXPECT_EQ(resolution, "Image Resolution will be\n       75  dpi");
        zo_unload_image();
    }
}

TEST_F(CameraDialog, TheFolderShownIsTheFolderWritten) {
    // no folder known yet: the images folder of the writeable folder; a
    // folder too long for the dialog's label: shown by its start and end
    const std::string writeable_images = install->writeable() + "images";
    const std::string deep = images.path() + "/a_folder_with_a_rather_long_name/and_another_" +
                             "one_as_long/plates_of_the_week";
    fs::create_directories(writeable_images);
    fs::create_directories(deep);
    const struct {
        const char* name;
        std::string loc_images, folder;
    } rows[] = {{"unknown", "", writeable_images}, {"deep", deep, deep}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::snprintf(info->loc_images, sizeof info->loc_images, "%s", r.loc_images.c_str());
        ndtest_answer_modal([&](ND_WIDGET w) {
            EXPECT_EQ(text_of(ndres_child(w, FOLDER)), "Image Folder:    " + r.folder);
            EXPECT_EQ(ndtest_text_shown(ndres_child(w, FOLDER)), 1) << "nothing cut off";
            ndtest_type(ndres_child(w, NAME), r.name);
            ndtest_press_child(w, ACQUIRE);
            ndtest_press_child(w, OK);
        });
        mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_CAMERA);
        EXPECT_TRUE(ndtest_alerts().empty());
        EXPECT_EQ(std::string(info->img_path), r.folder + "/" + r.name + ".tvx");
        EXPECT_TRUE(fs::exists(r.folder + "/" + r.name + ".tvx"));
        zo_unload_image();
    }
}

TEST_F(CameraDialog, TheExposureIsShownInSecondsAndReturnedInMilliseconds) {
    struct {
        int32_t given;
        const char* shown;
        const char* typed; // null: left as shown
        int32_t returned;
    } rows[] = {
        {100, "0.100", nullptr, 100},
        {1500, " 1.500", nullptr, 1500},
        {100, "0.100", "0.25", 250},
        {100, "0.100", "0,2s5", 25000}, // what is not a digit or '.' goes: 25 s
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shown + std::string(" ") + (r.typed ? r.typed : ""));
        int32_t exposure = r.given, colour = 4;
        char name[256];
        ndtest_answer_modal([&](ND_WIDGET w) {
            EXPECT_EQ(text_of(exposure_field(w)), r.shown);
            EXPECT_EQ(ndtkit_slider_get_value(exposure_slider(w)), r.given);
            if (r.typed) ndtest_type(exposure_field(w), r.typed);
            ndtest_type(ndres_child(w, NAME), "p");
            // a changed setting is asked about: yes
            if (r.typed) ndtest_answer_alert(MH_YES);
            ndtest_press_child(w, OK);
        });
        EXPECT_EQ(choose(name, &exposure, &colour), 0) << "nothing acquired";
        EXPECT_EQ(exposure, r.returned);
        EXPECT_STREQ(name, "p");
    }
    // the slider writes its milliseconds as seconds
    int32_t exposure = 100, colour = 4;
    char name[256];
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_slide(exposure_slider(w), 2500);
        // the field keeps digits and points only
        EXPECT_EQ(text_of(exposure_field(w)), "2.500");
        ndtest_press_child(w, CANCEL);
    });
    EXPECT_EQ(choose(name, &exposure, &colour), 0);
}

TEST_F(CameraDialog, NamesAreCheckedAgainstTheFolder) {
    write_file(images.file("used.tvx"), "x");
    TempDir other;
    int32_t exposure = 100, colour = 4;
    char name[256];
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_type(ndres_child(w, NAME), "a/b");
        EXPECT_TRUE(ndvgm_is_visible(ndres_child(w, ERROR_LABEL)));
        EXPECT_EQ(text_of(ndres_child(w, ERROR_LABEL)), "INVALID CHARACTER IN NAME !!");
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, OK)));
        ndtest_type(ndres_child(w, NAME), " used ");
        EXPECT_FALSE(ndvgm_is_visible(ndres_child(w, ERROR_LABEL)));
        EXPECT_TRUE(ndvgm_is_visible(ndres_child(w, EXISTS)));
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, OK)));
        ndtest_type(ndres_child(w, NAME), "new");
        EXPECT_FALSE(ndvgm_is_visible(ndres_child(w, EXISTS)));
        // Browse: another folder and name
        ndtest_answer_files({other.file("picked.tvx")});
        ndtest_press_child(w, BROWSE);
        EXPECT_EQ(text_of(ndres_child(w, NAME)), "picked");
        EXPECT_EQ(text_of(ndres_child(w, FOLDER)).rfind("Image Folder:    " + other.path(), 0), 0u);
        // changed settings are asked about; No keeps the dialog
        ndtest_type(exposure_field(w), "0.5");
        ndtest_answer_alert(MH_NO);
        ndtest_press_child(w, OK);
        EXPECT_TRUE(ndvgm_window_is_alive(w));
        ndtest_press_child(w, CANCEL);
    });
    EXPECT_EQ(choose(name, &exposure, &colour), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "Camera settings have changed since the last scan.\nDo "
                                       "you wish to accept data without re-scanning?");
    EXPECT_EQ(ndtest_pickers().back().title, "Destination image...");
    EXPECT_EQ(ndtest_pickers().back().name, "new");
}

TEST_F(CameraDialog, ANameTooLongForItsFolderKeepsTheDialogWithItsFrame) {
    // a folder 248 characters deep: "plate01" makes a path of 260
    // characters, which OK refuses aloud; the dialog stays with the frame
    // acquired, and a shorter name typed then is written with that frame
    const std::string deep = long_path(images.path(), 260, "plate01.tvx");
    ASSERT_FALSE(deep.empty());
    const std::string folder = deep.substr(0, deep.size() - 12);
    std::snprintf(info->loc_images, sizeof info->loc_images, "%s", folder.c_str());
    std::string acquired, kept;
    bool ok_kept = false, running = false;
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_type(ndres_child(w, NAME), "plate01");
        ndtest_press_child(w, ACQUIRE);
        acquired = text_of(ndres_child(w, RESOLUTION));
        ndtest_answer_alert(MH_OK);
        ndtest_press_child(w, OK);
        running = ndtest_modal_running(w) && ndtest_alerts().size() == 1;
        kept = text_of(ndres_child(w, RESOLUTION));
        ok_kept = ndvgm_is_sensitive(ndres_child(w, OK));
        ndtest_type(ndres_child(w, NAME), "p1");
        ndtest_press_child(w, OK);
    });
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_CAMERA);
    char said[1024];
    std::snprintf(said, sizeof said, zo_msg(ZO_MSG_NAME_TOO_LONG), deep.c_str(), 256);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, said);
    EXPECT_TRUE(running) << "said by the dialog, which stays";
    EXPECT_EQ(kept, acquired);
    EXPECT_TRUE(ok_kept);
    ASSERT_TRUE(info->img_ptr && info->img_ptr->icon) << "the image is open";
    EXPECT_EQ(std::string(info->img_path), folder + "/p1.tvx");
    // the one frame acquired, as the device gave it
    const std::string pnm = images.file("oracle.pnm");
    ASSERT_TRUE(scanimage_to(pnm, "--mode Gray --depth 8"));
    EXPECT_EQ(line_of(readback(folder + "/p1", pnm, 4), "oracle"), "oracle equal");
    EXPECT_FALSE(fs::exists(deep));
}

// write_test_bitmap: a 6 x 4 grey bitmap file of ppm pixels per metre,
// written byte by byte.
void write_test_bitmap(const std::string& bmp, uint32_t ppm) {
    std::string b = "BM";
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            b += (char)((v >> (8 * i)) & 0xFF);
    };
    const uint32_t rows = 8 * 4, offset = 14 + 40 + 1024;
    put(offset + rows, 4), put(0, 4), put(offset, 4);
    put(40, 4), put(6, 4), put(4, 4), put(1, 2), put(8, 2), put(0, 4), put(rows, 4);
    put(ppm, 4), put(ppm, 4), put(256, 4), put(0, 4);
    for (uint32_t i = 0; i < 256; i++)
        put(i * 0x010101u, 4);
    for (int y = 3; y >= 0; y--) {
        for (int x = 0; x < 6; x++)
            b += (char)(10 * y + x);
        b += std::string(2, '\0');
    }
    write_file(bmp, b);
}

TEST_F(CameraDialog, ABitmapWithoutAResolutionShowsTheOneTheImageGets) {
    // a test camera whose bitmap carries no resolution: the image gets the
    // default pixel size, and the label says what the written header
    // holds, as the independent reader finds it
    const std::string bmp = images.file("plain.bmp");
    write_test_bitmap(bmp, 0);
    camera("TVX910", "test:0", "TVX910_TestImage=" + bmp + "\n");
    int32_t exposure = 100, colour = 4;
    char name[256];
    std::string before, after;
    ndtest_answer_modal([&](ND_WIDGET w) {
        before = text_of(ndres_child(w, RESOLUTION));
        ndtest_press_child(w, ACQUIRE);
        after = text_of(ndres_child(w, RESOLUTION));
        ndtest_type(ndres_child(w, NAME), "r");
        ndtest_press_child(w, OK);
    });
    ASSERT_EQ(choose(name, &exposure, &colour), 1);
    EXPECT_EQ(before, kBeforeAcquire);
    const auto head = words(line_of(readback(root()), "head"));
    ASSERT_EQ(head.size(), 16u);
    EXPECT_EQ(head[4] + " " + head[5], std::to_string(tik_get_default_res()) + " " +
                                           std::to_string(tik_get_default_scale()));
    EXPECT_EQ(after, shown_resolution(head[4], head[5]));
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(CameraDialog, ATestCameraReadsItsBitmapAndHasNoLiveView) {
    const std::string bmp = images.file("test.bmp");
    write_test_bitmap(bmp, 2953);
    camera("TVX910", "test:0", "TVX910_TestImage=" + bmp + "\n");
    int32_t exposure = 100, colour = 4;
    char name[256];
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press_child(w, ACQUIRE);
        ndtest_press_child(w, LIVE);
        EXPECT_EQ(text_of(ndres_child(w, LIVE)), "Live") << "no live view";
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, CANCEL)));
        ndtest_type(ndres_child(w, NAME), "t");
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(choose(name, &exposure, &colour), 1);
    const auto lines = readback(root());
    EXPECT_EQ(line_of(lines, "tvx"), "tvx 1 6 4");
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(CameraDialog, ASourceThatIsNotInstalledIsRefused) {
    camera("TVX910", "test:9");
    int32_t exposure = 100, colour = 4;
    char name[256] = "old";
    ndtest_answer_alert(1);
    EXPECT_EQ(choose(name, &exposure, &colour), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "TestCam is not installed");
    EXPECT_STREQ(name, "");
}

// The automatic camera road of a colony run: the camera photographs the
// plate without a dialog, and the image opens as the plan's current name in
// the image folder.
TEST_F(CameraDialog, AnAutomaticRunPhotographsThePlateWithoutADialog) {
    S_tesk_mode = TESK_MODE_COLONY;
    S_tesk_ptr = &info->tesk_plans[3];
    S_tesk_ptr->bAutoAcquire = 1;
    S_curr_op = 0;
    S_max_op = 1;
    std::snprintf(S_tesk_ptr->curr_name, sizeof S_tesk_ptr->curr_name, "%s", "plate01");
    const size_t pickers = ndtest_pickers().size();
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_CAMERA);
    EXPECT_EQ(ndtest_pickers().size(), pickers) << "no destination asked for";
    EXPECT_EQ(ndtest_count_windows("acquire0905", "sensys_win"), 0);
    ASSERT_TRUE(info->img_ptr && info->img_ptr->icon) << "the image is open";
    EXPECT_EQ(std::string(info->img_path), images.file("plate01.tvx"));
    ASSERT_NE(info->img_info, nullptr);
    EXPECT_EQ(info->img_info->device, 26);
    const std::string pnm = images.file("oracle.pnm");
    ASSERT_TRUE(scanimage_to(pnm, "--mode Color --depth 8"));
    const auto lines = readback(images.file("plate01"), pnm, 4);
    EXPECT_EQ(line_of(lines, "tvx"), "tvx 1 236 295");
    EXPECT_EQ(line_of(lines, "oracle"), "oracle equal");
    EXPECT_FALSE(fs::exists(TikMakeFileName() + std::string(".tvx")));
    EXPECT_EQ(S_tesk_mode, TESK_MODE_COLONY) << "the run goes on";
    EXPECT_EQ(install->trace().find("tesk_cancel"), std::string::npos);
}

} // namespace
