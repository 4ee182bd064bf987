// One scan of the calibrating scanner without its dialog, on the scanner
// library's test device: the bed's rectangles in pixels; the grey scan and
// each colour channel hold the pixels scanimage (the oracle) gives for the
// same settings, read back from the image pair they make by kit_readback.py;
// a reflective scan ends the calibration; a scanner that cannot be opened
// or set says so and keeps the bitmaps it had.

#include "acquisition/p11_dev.h"
#include "acquisition/scanner_scan.h"
#include "acquisition/tik_kit.h"
#include "platform/toolkit/ndtest.h"
#include "tests/acquisition/acq_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(ScannerScan, TheBedsRectanglesInPixels) {
    SCANNER_SCAN job{};
    const int strip[4] = {0, 0, 2, 20}, area[4] = {3, 1, 20, 25};
    std::memcpy(job.strip_cm, strip, sizeof strip);
    std::memcpy(job.area_cm, area, sizeof area);
    struct {
        int dpi;
        double shift;
        SCAN_RECT strip, area; // rows first, then columns
    } rows[] = {
        {300, 0.0, {0, 0, 2362, 236}, {118, 354, 2953, 2362}},
        {100, 0.0, {0, 0, 787, 79}, {39, 118, 984, 787}},
        // a reflective scan's shift moves the rows only
        {300, 0.5, {59, 0, 2421, 236}, {177, 354, 3012, 2362}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.dpi) + " dpi, shift " + std::to_string(r.shift));
        const SCAN_RECT s = ODStripCoords(&job, r.dpi, r.shift);
        const SCAN_RECT a = ImageAreaCoords(&job, r.dpi, r.shift);
        EXPECT_EQ(std::vector<int>({s.first_row, s.first_col, s.last_row, s.last_col}),
                  std::vector<int>(
                      {r.strip.first_row, r.strip.first_col, r.strip.last_row, r.strip.last_col}));
        EXPECT_EQ(std::vector<int>({a.first_row, a.first_col, a.last_row, a.last_col}),
                  std::vector<int>(
                      {r.area.first_row, r.area.first_col, r.area.last_row, r.area.last_col}));
    }
}

class Scan : public ::testing::Test {
  protected:
    void SetUp() override {
        open_texts();
        ndtest_clear_alerts();
        ASSERT_EQ(configure_devices(inst.writeable(), "[ZO34]\nScanner=TVX9100\n"
                                                      "TVX9100_Name=TestScan\n"
                                                      "TVX9100_DataSource=test:0\n"),
                  0);
        rec = FindScannerERecord("TVX9100");
        ASSERT_NE(rec, nullptr);
        std::strcpy(rec->short_name, "TestScan");
        std::strcpy(rec->data_source, "test:0");
        job.rec = rec;
        job.actual = 1;
        job.dpi = 100;
    }
    void TearDown() override {
        ReleaseDibAndDispDib(&dibs, 1);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    KitInstall inst;
    SCAN_EREC* rec = nullptr;
    SCANNER_SCAN job{};
    ACQ_DIBS dibs;
};

TEST_F(Scan, GreyAndEveryColourChannelAreTheScannersPixels) {
    struct {
        int colour;         // the dialog's choice
        const char* oracle; // scanimage's mode
        int channel;        // kit_readback.py's stored component (0 grey)
    } rows[] = {{0, "Gray", 0}, {1, "Color", 3}, {2, "Color", 2}, {3, "Color", 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE("colour " + std::to_string(r.colour));
        job.colour = r.colour;
        job.auto_calibrate = 1;
        ASSERT_EQ(scanner_scan(&job, &dibs), SCAN_DONE);
        EXPECT_EQ(job.auto_calibrate, 0) << "a reflective scan ends the calibration";
        EXPECT_EQ(job.auto_calibrated, 0);
        ASSERT_NE(dibs.display, nullptr);
        const std::string root = inst.path() + "/scan" + std::to_string(r.colour);
        ASSERT_EQ(tik_write_DIB_to_file(root.c_str(), dibs.dib, 0, 1, 1, 0), 1);
        const std::string pnm = root + ".pnm";
        ASSERT_TRUE(scanimage_to(pnm, std::string("--mode ") + r.oracle +
                                          " --depth 16 --resolution 100 -l 0 -t 0 -x 200 -y 200"));
        const auto lines = readback(root, pnm, r.channel ? r.channel : 4);
        // the whole bed of 200 x 200 mm at 100 dpi
        EXPECT_EQ(line_of(lines, "tvx"), "tvx 2 787 787");
        EXPECT_EQ(line_of(lines, "oracle"), "oracle equal");
        for (const char* copy : {"acquire.bmp", "display.bmp"})
            EXPECT_TRUE(fs::exists(inst.writeable() + copy)) << copy;
        EXPECT_EQ(fs::exists(inst.writeable() + "grayscale.bmp"), r.colour != 0);
    }
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(Scan, AScannerThatCannotBeOpenedOrSetSaysWhyAndKeepsItsBitmaps) {
    ASSERT_EQ(scanner_scan(&job, &dibs), SCAN_DONE);
    const ACQ_DIBS before = dibs;
    struct {
        const char* source;
        int transmissive;
        int result;
        const char* alert;  // its first line
        const char* reason; // how its second line starts: the wrapper's reason
    } rows[] = {
        {"test:9", 0, SCAN_NOT_OPENED, "Cannot properly set TestScan scanner.", "test:9: "},
        // the test device has no transparency unit: the setting is named
        {"test:0", 1, SCAN_NO_IMAGE, "Cannot properly set TestScan scanner.",
         "SANE option \"source\" = a transparency unit: the source offers only \"Flatbed\""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.source);
        std::strcpy(rec->data_source, r.source);
        job.transmissive = r.transmissive;
        ndtest_clear_alerts();
        ndtest_answer_alert(1);
        EXPECT_EQ(scanner_scan(&job, &dibs), r.result);
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        const std::string text = ndtest_alerts()[0].text;
        EXPECT_EQ(text.substr(0, text.find('\n')), r.alert);
        ASSERT_NE(text.find('\n'), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.find('\n') + 1, std::strlen(r.reason)), r.reason) << text;
        EXPECT_EQ(dibs.dib, before.dib);
        EXPECT_EQ(dibs.display, before.display);
    }
}

} // namespace
