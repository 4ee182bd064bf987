// The scanner dialog end to end, in the main window, over the scanner
// library's test device configured as the devices.ini scanner: File >
// Acquire > Scanner scans at 100 dpi, shows the scan in the preview, and
// the accepted image opens holding the pixels scanimage (the oracle) gives,
// with the scan's pixel size, the scanner's device code and the dialog's
// settings; the test device has no transparency unit, so only the
// reflective light path is offered. Then the dialog's refusals and field
// checks: a source that is not installed, the size limits of each light
// path, transmissive at the first opening, OK only with a scan to keep, a
// press from inside a transfer, a setting the scanner refuses (named with
// its option and value) and a transfer that fails, each keeping what was
// there.

#include "acquisition/p11_dev.h"
#include "acquisition/tik_kit.h"
#include "acquisition/tvx_models.h"
#include "acquisition/ui/ui_acquire.h"
#include "calibration/cal_scan.h"
#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "imagefiles/io_head.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/acquisition/acq_util.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Children of "scanner_win".
enum {
    PREVIEW = 0,
    NAME = 3,
    ERROR_LABEL = 4,
    RESOLUTION = 5,
    BRIGHTNESS = 6,
    TRANSMISSIVE = 8,
    OK = 9,
    CANCEL = 10,
    SCAN = 11,
    WIDTH = 17,
    LENGTH = 18,
    COLOUR = 20,
};

std::string text_of(ND_WIDGET field) {
    char text[256];
    ndtkit_text_get(field, text, sizeof text);
    return text;
}

std::vector<ND_COLOR> preview_pixels(ND_WIDGET w) {
    std::vector<ND_COLOR> px;
    int width = 0, height = 0;
    EXPECT_EQ(ndtest_widget_pixels(ndres_child(w, PREVIEW), &px, &width, &height), 1);
    return px;
}

size_t distinct(const std::vector<ND_COLOR>& px) {
    return std::set<ND_COLOR>(px.begin(), px.end()).size();
}

// The dialog's settings as the command hands them over.
struct SETTINGS {
    int32_t brightness = 0, dpi_index = 0, transmissive = 0, rotate = 0, rotation = 1, width = 10,
            length = 10, colour = 0;
};

class ScannerDialog : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        std::snprintf(info->loc_images, sizeof info->loc_images, "%s/", images.path().c_str());
        ndtest_clear_alerts();
        scanner("TVX9100", "test:0");
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    // scanner: the devices.ini scanner; with a test image it scans that
    // image instead of the device, over either light path
    void scanner(const char* model, const char* source, const char* test_image = nullptr) {
        const std::string m = model;
        ASSERT_EQ(configure_devices(install->writeable(),
                                    "[ZO34]\nScanner=" + m + "\n" + m + "_Name=TestScan\n" + m +
                                        "_DataSource=" + source + "\n" +
                                        (test_image ? m + "_TestImage=" + test_image + "\n" : "")),
                  0);
    }
    // choose: ChooseNewScannerERecord over the window with s's settings.
    int choose(SETTINGS& s, char* name) {
        int calibrate = -1, calibrated = -1;
        char source[256] = "";
        return ChooseNewScannerERecord(win, root().c_str(), name, 0, 0, 0, &calibrate, &calibrated,
                                       source, &s.brightness, &s.dpi_index, &s.transmissive,
                                       &s.rotate, &s.rotation, &s.width, &s.length, &s.colour);
    }
    std::string root() const { return images.file("acquired"); }
    TempDir images;
    ZO_INFO* info = nullptr;
};

TEST_F(ScannerDialog, AOneHundredDpiScanOpensAsTheScannerGaveIt) {
    info->SCAN_Trans = 0;
    info->SCAN_DPI = 2;
    info->SCAN_Bright = 7;
    size_t before = 0, after = 0;
    ndtest_answer_modal([&](ND_WIDGET w) {
        EXPECT_STREQ(ndvgm_widget_name(w), "scanner_win");
        char title[128];
        ndvgm_window_get_title(w, title, sizeof title);
        EXPECT_STREQ(title, "Acquire Image from TestScan Scanner");
        // a flatbed without a transparency unit: reflective, and nothing else offered
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, TRANSMISSIVE)), 0);
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, TRANSMISSIVE)));
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, OK)));
        EXPECT_EQ(text_of(ndres_child(w, BRIGHTNESS)), "7");
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(ndres_child(w, RESOLUTION), 2)), 1);
        // nothing shown lies over a button: a click anywhere on it reaches it
        for (int b : {OK, CANCEL, SCAN}) {
            ND_RECT rb, rc;
            ndvgm_window_get_geometry(ndres_child(w, b), &rb);
            for (int c = b + 1; c < ndres_child_count(w); c++) {
                if (!ndvgm_is_visible(ndres_child(w, c))) continue;
                ndvgm_window_get_geometry(ndres_child(w, c), &rc);
                EXPECT_FALSE(rb.x < rc.x + rc.w && rc.x < rb.x + rb.w && rb.y < rc.y + rc.h &&
                             rc.y < rb.y + rb.h)
                    << "child " << c << " over button " << b;
            }
        }
        ndtest_press(ndres_child(ndres_child(w, RESOLUTION), 0));
        ndtest_type(ndres_child(w, NAME), "gel");
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, OK))) << "nothing scanned yet";
        before = distinct(preview_pixels(w));
        ndtest_press_child(w, SCAN);
        after = distinct(preview_pixels(w));
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, OK)));
        ndtest_press_child(w, OK);
    });
    ndtest_answer_files({images.file("gel.tvx")});
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_SCANNER);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_LE(before, 2u) << "an empty preview";
    EXPECT_GT(after, 20u) << "the scan in the preview";
    ASSERT_TRUE(info->img_ptr && info->img_ptr->icon) << "the image is open";
    EXPECT_EQ(std::string(info->img_path), images.file("gel.tvx"));
    EXPECT_EQ(ndtest_pickers().back().name, "gel") << "the name suggested";
    const std::string pnm = images.file("oracle.pnm");
    ASSERT_TRUE(scanimage_to(pnm, "--mode Gray --depth 16 --resolution 100 -l 0 -t 0 -x 200 "
                                  "-y 200"));
    const auto lines = readback(images.file("gel"), pnm, 4);
    EXPECT_EQ(line_of(lines, "tvx"), "tvx 2 787 787");
    EXPECT_EQ(line_of(lines, "oracle"), "oracle equal");
    // 100 dpi: 0.254 mm; a reflective scan of the scanner at brightness 7
    const IMG_INFO* head = info->img_info;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(
        std::vector<int>({head->x_resolution, head->x_scale, head->y_resolution, head->y_scale}),
        std::vector<int>({254, -3, 254, -3}));
    EXPECT_EQ(head->device, 30);
    EXPECT_EQ(head->DEV_Light, 7);
    EXPECT_EQ(head->DEV_BoolOne, 1) << "reflective";
    EXPECT_EQ(head->DEV_DPI, 0);
    EXPECT_EQ(head->DEV_Color, 0);
    // the settings kept for the next time
    EXPECT_EQ(info->SCAN_Trans, 0);
    EXPECT_EQ(info->SCAN_DPI, 0);
    EXPECT_EQ(info->SCAN_Bright, 7);
    EXPECT_FALSE(fs::exists(TikMakeFileName() + std::string(".tvx")));
}

TEST_F(ScannerDialog, ASourceThatIsNotInstalledIsRefused) {
    scanner("TVX9100", "test:9");
    SETTINGS s;
    char name[256] = "old";
    ndtest_answer_alert(1);
    EXPECT_EQ(choose(s, name), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "TestScan is not installed");
    EXPECT_STREQ(name, "");
    EXPECT_EQ(ndtest_count_windows("acquire0905", "scanner_win"), 0);
}

TEST_F(ScannerDialog, TheSizeFieldsKeepToTheLightPathsLimits) {
    struct {
        const char* model;
        int transmissive;     // the box when the width is typed
        const char* typed;    // into the width field
        const char* shown;    // what it shows then
        const char* switched; // after the box is pressed
    } rows[] = {
        {"TVX9100", 0, "30", "21", "20"},
        {"TVX9100", 1, "25", "20", "20"},
        {"TVX9100", 0, "1", "1", "1"},
        {"TVX9100", 0, "1x5", "15", "15"},
        // its limit and its text differ
        {"TVX9200", 0, "22", "29", "29"},
    };
    bool first = true;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.model) + " " + r.typed);
        // a test scanner offers both light paths
        scanner(r.model, "test:0", "/nowhere/bed.bmp");
        SETTINGS s;
        s.transmissive = r.transmissive;
        char name[256];
        ndtest_answer_modal([&](ND_WIDGET w) {
            // the first dialog of the run scans transmissive whatever was kept
            if (first) {
                EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, TRANSMISSIVE)), 1);
            }
            first = false;
            EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, TRANSMISSIVE)));
            if (ndtkit_toggle_get(ndres_child(w, TRANSMISSIVE)) != r.transmissive)
                ndtest_press_child(w, TRANSMISSIVE);
            ndtest_type(ndres_child(w, WIDTH), r.typed);
            EXPECT_EQ(text_of(ndres_child(w, WIDTH)), r.shown);
            ndtest_press_child(w, TRANSMISSIVE);
            EXPECT_EQ(text_of(ndres_child(w, WIDTH)), r.switched);
            // an emptied field gets its last valid text back with the focus
            ndtest_type(ndres_child(w, LENGTH), "");
            ndvgm_send_message(ndres_child(w, LENGTH), NDMSG_FOCUS_LOST, 0);
            EXPECT_EQ(text_of(ndres_child(w, LENGTH)), "10");
            ndtest_press_child(w, CANCEL);
        });
        EXPECT_EQ(choose(s, name), 0);
    }
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(ScannerDialog, OkTakesAScanToKeepUnderAUsableName) {
    SETTINGS s;
    s.brightness = 250; // kept as given; the scanner's range applies to scans
    char name[256] = "";
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press(ndres_child(ndres_child(w, RESOLUTION), 0));
        ndtest_type(ndres_child(w, NAME), "plate");
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, OK))) << "no scan yet";
        // a scan that fails leaves nothing to keep
        ndtest_answer_alert(1);
        {
            const SANE_SEAM read_fails{"", 20000, 0, {}};
            SaneSeam failing(read_fails);
            ndtest_press_child(w, SCAN);
        }
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, OK))) << "after a failed scan";
        ndtest_press_child(w, SCAN);
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, OK)));
        // names with characters a file name may not hold are refused
        for (const char* bad : {"a/b", "x.y", "p@q", "c:d"}) {
            ndtest_type(ndres_child(w, NAME), bad);
            EXPECT_TRUE(ndvgm_is_visible(ndres_child(w, ERROR_LABEL))) << bad;
            EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, OK))) << bad;
        }
        ndtest_type(ndres_child(w, NAME), "   ");
        EXPECT_FALSE(ndvgm_is_visible(ndres_child(w, ERROR_LABEL)));
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, OK)));
        ndtest_type(ndres_child(w, NAME), "plate");
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, OK)));
        ndtest_press(ndres_child(ndres_child(w, COLOUR), 3));
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(choose(s, name), 1);
    EXPECT_STREQ(name, "plate");
    EXPECT_EQ(s.colour, 3);
    EXPECT_EQ(s.transmissive, 0) << "the device scans reflective only";
    EXPECT_TRUE(fs::exists(root() + ".tvx"));
    EXPECT_TRUE(fs::exists(root() + ".tvi"));
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "Cannot properly set TestScan scanner.\ntest:0: Error during device I/O");
}

TEST_F(ScannerDialog, APressFromInsideATransferDoesNothing) {
    SETTINGS s;
    char name[256];
    int presses = 0;
    SANE_SEAM seam;
    seam.on_read = [&] {
        // the transfer keeps windows repainting: the button can be pressed
        ND_WIDGET w = ndtest_find_window("acquire0905", "scanner_win");
        ASSERT_NE(w, nullptr);
        presses++;
        SCAN_PBut3Nfy(ndres_child(w, SCAN), NDMSG_ACTIVATE);
    };
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press(ndres_child(ndres_child(w, RESOLUTION), 0));
        SaneSeam installed(seam);
        ndtest_press_child(w, SCAN);
        ndtest_press_child(w, CANCEL);
    });
    EXPECT_EQ(choose(s, name), 0);
    EXPECT_EQ(presses, 1) << "one transfer";
    const std::string trace = install->trace();
    EXPECT_NE(trace.find("a scan runs: pressed again, ignored"), std::string::npos);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(ScannerDialog, ARefusedSettingOrAFailedTransferKeepsThePreviewAndWritesNothing) {
    struct {
        const char* name;
        SANE_SEAM seam;
        const char* alert;
        int depth; // the record's depth while the row runs
    } rows[] = {
        // the scanner keeps its own resolution: the image would be stamped wrong
        {"resolution",
         {"resolution", -1, 0, {}},
         "Cannot properly set TestScan scanner.\n"
         "SANE option \"resolution\" = 150: refused (Invalid argument)",
         16},
        // a scanner asked for 8 bits that keeps its 16
        {"depth",
         {"depth", -1, 0, {}},
         "Cannot properly set TestScan scanner.\n"
         "SANE option \"depth\" = 8: refused (Invalid argument)",
         8},
        {"read",
         {"", 20000, 0, {}},
         "Cannot properly set TestScan scanner.\ntest:0: Error during device I/O",
         16},
    };
    SETTINGS s;
    char name[256];
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press(ndres_child(ndres_child(w, RESOLUTION), 0));
        ndtest_press_child(w, SCAN);
        const std::vector<ND_COLOR> shown = preview_pixels(w);
        EXPECT_GT(distinct(shown), 20u);
        // another channel at another resolution would show another picture
        ndtest_press(ndres_child(ndres_child(w, COLOUR), 1));
        ndtest_press(ndres_child(ndres_child(w, RESOLUTION), 1));
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            ndtest_clear_alerts();
            ndtest_answer_alert(1);
            SCAN_EREC* rec = FindScannerERecord("TVX9100");
            rec->bit_depth = r.depth;
            {
                SaneSeam installed(r.seam);
                ndtest_press_child(w, SCAN);
            }
            rec->bit_depth = 16;
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            EXPECT_EQ(ndtest_alerts()[0].text, r.alert);
            EXPECT_EQ(preview_pixels(w), shown);
        }
        ndtest_type(ndres_child(w, NAME), "kept");
        ndtest_press_child(w, OK);
    });
    // the first scan is the one accepted
    EXPECT_EQ(choose(s, name), 1);
    EXPECT_EQ(s.colour, 1);
    const auto lines = readback(root());
    EXPECT_EQ(line_of(lines, "tvx"), "tvx 2 787 787");
}

// ---------------------------------------------------------------------------
// The calibration strip: a test scanner whose test image is a whole
// transmissive bed at 300 dpi (drawn by the wedge fixtures' script) with
// the step wedge lying upright in its calibration strip, the program
// calibrating itself from the script's values file.

class CalibrationStrip : public ScannerDialog {
  protected:
    void SetUp() override {
        ScannerDialog::SetUp();
        const std::string script =
            TARVEX_SOURCE_DIR "/tests/calibration/data/make_wedge_fixtures.py";
        ASSERT_EQ(
            std::system(("/usr/bin/python3 '" + script + "' '" + fixtures.path() +
                         "' > /dev/null && /usr/bin/python3 '" + script + "' --bed '" + bed() + "'")
                            .c_str()),
            0);
        ASSERT_EQ(configure_devices(install->writeable(),
                                    "[ZO34]\nScanner=TVX9100\nTVX9100_Name=TestScan\n"
                                    "TVX9100_DataSource=test:0\nTVX9100_AutoCalibrate=yes\n"
                                    "TVX9100_CalStripArea=0,0,2,20\n"
                                    "TVX9100_ImageArea=3,0,20,25\n"
                                    "TVX9100_TestImage=" +
                                        bed() + "\nTVX9100_AutoCalTestImage=" + bed() + "\n"),
                  0);
        // as start-up leaves it with both calibration sets read
        cal_sets_forget();
        CalData* set = CurrentCalScanSet(1);
        set->bValid = cal_readValues(fixtures.file("transmissive.std").c_str(), set);
        ASSERT_EQ(set->bValid, 1);
        SetAutoCalibrate(1);
        s_bAutoCalibrate = 1;
    }
    void TearDown() override {
        ScannerDialog::TearDown();
        cal_sets_forget();
    }
    std::string bed() const { return fixtures.file("bed.bmp"); }
    std::string copy(const char* name) const { return install->writeable() + name; }
    TempDir fixtures;
};

TEST_F(CalibrationStrip, AScanCalibratesItselfFromItsStrip) {
    int rescans = 0;
    ndtest_answer_modal([&](ND_WIDGET w) {
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, TRANSMISSIVE)), 1);
        ndtest_press(ndres_child(ndres_child(w, RESOLUTION), 2)); // 300 dpi
        ndtest_press_child(w, SCAN);
        EXPECT_GT(distinct(preview_pixels(w)), 20u);
        ndtest_type(ndres_child(w, NAME), "wedge");
        ndtest_press_child(w, OK);
        rescans++;
    });
    ndtest_answer_files({images.file("wedge.tvx")});
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_SCANNER);
    EXPECT_TRUE(ndtest_alerts().empty());
    ASSERT_EQ(rescans, 1);
    // the strip, 20 x 2 cm at 300 dpi, turned to lie along its length; the
    // image area 17 x 25 cm
    EXPECT_EQ(identify(copy("cal_strip.bmp")), "2362x236");
    EXPECT_EQ(identify(copy("clipped.bmp")), "2008x2953");
    ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
    ASSERT_NE(info->img_info, nullptr);
    EXPECT_EQ(info->img_info->width, 2008);
    EXPECT_EQ(info->img_info->height, 2953);
    EXPECT_NE(info->img_info->flags & IMG_AUTO_CALIBRATED, 0);
    EXPECT_EQ(info->img_edited, 1);
    // the image's own lookup is the calibrated one: the wedge's 21 steps
    const auto lookup = line_of(readback(images.file("wedge")), "lookup");
    EXPECT_EQ(lookup.rfind("lookup ", 0), 0u) << lookup;
    std::vector<std::string> words;
    for (size_t at = 0, end; at < lookup.size(); at = end + 1) {
        end = lookup.find(' ', at);
        if (end == std::string::npos) end = lookup.size();
        words.push_back(lookup.substr(at, end - at));
    }
    ASSERT_GT(words.size(), 4u);
    EXPECT_EQ(words[3], "21");
    EXPECT_EQ(s_bAutoCalibrate, 1) << "a transmissive scan keeps calibrating";
    info->img_edited = 0;
}

TEST_F(CalibrationStrip, AReflectiveScanEndsTheCalibrationUntilRestart) {
    SETTINGS s;
    char name[256];
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press(ndres_child(ndres_child(w, RESOLUTION), 0));
        ndtest_press_child(w, TRANSMISSIVE);
        ndtest_press_child(w, SCAN);
        EXPECT_EQ(s_bAutoCalibrate, 0);
        ndtest_press_child(w, TRANSMISSIVE);
        ndtest_press_child(w, SCAN);
        ndtest_type(ndres_child(w, NAME), "plain");
        ndtest_press_child(w, OK);
    });
    int calibrate = -1, calibrated = -1;
    char source[256];
    EXPECT_EQ(ChooseNewScannerERecord(win, root().c_str(), name, 0, 0, 0, &calibrate, &calibrated,
                                      source, &s.brightness, &s.dpi_index, &s.transmissive,
                                      &s.rotate, &s.rotation, &s.width, &s.length, &s.colour),
              1);
    EXPECT_EQ(calibrated, 0);
    EXPECT_FALSE(fs::exists(copy("cal_strip.bmp")));
    EXPECT_EQ(s_bAutoCalibrate, 0);
    // the whole bed of the test image: nothing was cut
    EXPECT_EQ(line_of(readback(root()), "tvx"), "tvx 2 2400 3000");
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(CalibrationStrip, AMissingCalibrationSetIsSaidAtEveryScan) {
    CurrentCalScanSet(1)->bValid = 0;
    SETTINGS s;
    char name[256];
    ndtest_answer_modal([&](ND_WIDGET w) {
        for (int i = 0; i < 2; i++) {
            ndtest_answer_alert(1);
            ndtest_press_child(w, SCAN);
        }
        EXPECT_LE(distinct(preview_pixels(w)), 2u);
        // a reflective scan needs no set
        ndtest_press_child(w, TRANSMISSIVE);
        ndtest_press_child(w, SCAN);
        EXPECT_GT(distinct(preview_pixels(w)), 20u);
        ndtest_press_child(w, CANCEL);
    });
    EXPECT_EQ(choose(s, name), 0);
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    for (const auto& a : ndtest_alerts())
        EXPECT_EQ(a.text, "Cannot load Transmissive O.D. calibration set for TestScan scanner.");
}

} // namespace
