// The short report texts: method and marker-mode names, a band's relative
// position, and the image information text against hand-written golden
// texts (size, file size, processing history in its fixed order, scanner
// and camera settings, resolutions with their decimals and dpi, the lookup
// table).

#include "reports/ui_cr.h"

#include "../support/test_util.h"
#include "calibration/ih_luval.h"
#include "imagefiles/io_head.h"
#include "lanes/ln_lane.h"
#include "platform/toolkit/ndcore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares the small text helpers and the image information text with strings written out by hand.
// The name and lane position tests call their function directly. The image tests start from
// camera_header and go through rlook, which writes the text to a temporary file and returns what
// was read back. One test compares that text whole; the other changes the header case by case and
// looks for the line concerned.
TEST(ReportTexts, MethodAndMarkerNames) {
    // Methods 5 and 6 repeat the names of 3 and 1, and 7 returns the text passed in as the last
    // argument. 10, 11 and -1 lie outside the named methods.
    const struct {
        int method;
        const char* name;
    } methods[] = {{0, "Reciprocal"},  {1, "Logarithmic"}, {2, "Robust"},      {3, "Linear"},
                   {4, "Regression"},  {5, "Linear"},      {6, "Logarithmic"}, {7, "My fit"},
                   {8, "Exponential"}, {9, "Exponential"}, {10, "Unknown"},    {11, "Unknown"},
                   {-1, "Unknown"}};
    char out[32];
    for (const auto& m : methods)
        EXPECT_STREQ(std_get_interp_str(m.method, out, sizeof out, "My fit"), m.name) << m.method;

    const struct {
        int mode;
        const char* name;
    } modes[] = {
        {0, "None"}, {1, "Last 2 markers"}, {2, "Average of markers"}, {3, "kept"}, {-1, "kept"}};
    for (const auto& m : modes) {
        // An unlisted mode must leave the buffer alone. Refilling it on each pass makes that
        // visible; otherwise the name from the pass before would still be there.
        std::snprintf(out, sizeof out, "kept");
        ui_cr_marker_mode(m.mode, out, sizeof out);
        EXPECT_STREQ(out, m.name) << m.mode;
    }
}

TEST(ReportTexts, RelativePositionInLane) {
    // The position uses the second coordinate and counts both end rows: 299 - 100 + 1 = 200 rows.
    // Row 100 gives 1 / 200, row 199 gives 100 / 200 and row 299 gives 200 / 200, so a band on the
    // first row is not at 0.
    LN_POINT pts[3] = {{10, 100}, {11, 150}, {12, 299}};
    LANE lane{};
    lane.center_coords = pts;
    lane.num_center_points = 3;
    EXPECT_DOUBLE_EQ(ui_cr_rel_pos(100, &lane), 1.0 / 200);
    EXPECT_DOUBLE_EQ(ui_cr_rel_pos(299, &lane), 1.0);
    EXPECT_DOUBLE_EQ(ui_cr_rel_pos(199, &lane), 0.5);
    // nothing to divide by: 0
    EXPECT_EQ(ui_cr_rel_pos(5, nullptr), 0.0);
    // The points are still attached, so the count alone has to stop the division.
    lane.num_center_points = 0;
    EXPECT_EQ(ui_cr_rel_pos(5, &lane), 0.0);
    // The height is 49 - 50 + 1 = 0, a zero divisor although the lane has points.
    LN_POINT empty[2] = {{0, 50}, {0, 49}}; // last row one above the first
    lane.center_coords = empty;
    lane.num_center_points = 2;
    EXPECT_EQ(ui_cr_rel_pos(50, &lane), 0.0);
}

// A null lookup means an image without a lookup table. The folder lasts until the function
// returns, so the text is read into the result before it goes.
std::string rlook(const IMG_INFO& h, const IMGINTINFO* lookup) {
    TempDir dir;
    ND_FILE* f = FILE_New(dir.file("info.txt").c_str());
    EXPECT_EQ(FILE_TryOpen(f, ND_WRITE, ND_TEXT), 1);
    ui_cr_rlook(f, &h, lookup);
    // Freed before the read, so that the whole text is in the file by then.
    ndcore_file_free(f);
    return read_file(dir.file("info.txt"));
}

IMG_INFO camera_header() {
    IMG_INFO h{};
    h.width = 1000;
    h.height = 800;
    h.bytes = 2;
    // Value times ten to the scale gives millimeters: 423 with -4 is 0.0423 mm per pixel, and 25.4
    // / 0.0423 is about 600 dpi.
    h.x_resolution = h.y_resolution = 423;
    h.x_scale = h.y_scale = -4;
    h.max_value = 65535;
    h.device = IDEV_CAMERA16;
    // Read by device: for this camera it is an exposure of 1.500 seconds, while the scanner case
    // below shows the same 1500 as brightness.
    h.DEV_Light = 1500;
    // The flags are named here in another order than the text lists them, and the calibration flag
    // gets a line of its own instead of a place under Processing.
    h.flags = IMG_CROPPED | IMG_INVERTED | IMG_MEDIAN_FILTERED | IMG_AUTO_CALIBRATED;
    return h;
}

TEST(ReportTexts, ImageInformationGolden) {
    int32_t dig[3] = {0, 1000, 4095};
    double val[3] = {0.0, 1.25, 3.5};
    IMGINTINFO lookup{};
    lookup.interp_type = 1;
    // Must match the length of both arrays, which are read in pairs by index.
    lookup.wedge_count = 3;
    lookup.dig_values = dig;
    lookup.wedge_values = val;
    // The width is 1000 x 0.0423 mm = 4.230 cm, or 1.665 in, so sizes use the full resolution and
    // not the 0.042 shown. The file size is 1000 x 800 x 2 = 1600000 bytes, divided by 1048576.
    // The range counts both ends: 65535 - 0 + 1.
    EXPECT_EQ(rlook(camera_header(), &lookup),
              "Image width:       1000 pixels,   4.230 cm,    1.665 in\n"
              "Image height:       800 pixels,   3.384 cm,    1.332 in\n"
              "Bytes per pixel: 2\n"
              "File size:       1.526 Mb\n"
              "Processing:      Median Filtered, Inverted, Cropped\n"
              "\n"
              "Exposure Time:     1.500 seconds\n"
              "Min data value:  0\n"
              "Max data value:  65535\n"
              "Dynamic range:   65536\n"
              "\n"
              "X resolution:    0.042 millimeters per pixel (600 dpi)\n"
              "Y resolution:    0.042 millimeters per pixel (600 dpi)\n"
              "\n"
              "Auto-calibrated\n"
              "Number of lookup values: 3\n"
              "OD/Intensity Interp.:    Linear\n"
              "Wedge Material:          Transmissive\n"
              "\n"
              "Intensity  Digital   Intensity\n"
              "  Step      Value      Value\n"
              "=========  =======  ===========\n"
              "     1          0         0.000\n"
              "     2       1000         1.250\n"
              "     3       4095         3.500\n"
              "\n");
}

// The lines that change with the header, one case each.
TEST(ReportTexts, ImageInformationLines) {
    // The decimals grow until a small pixel size shows its digit, as 0.0005 would be lost at
    // three. The large image has 40000 x 40000 x 2 = 3200000000 bytes, more than a signed 32-bit
    // integer holds, which gives 3051.758 Mb.
    const struct {
        const char* what;
        void (*set)(IMG_INFO&);
        const char* line;
    } cases[] = {
        {"0.0005 mm: four decimals", [](IMG_INFO& h) { h.x_resolution = 5, h.x_scale = -4; },
         "X resolution:    0.0005 millimeters per pixel (50800 dpi)\n"},
        {"0.00005 mm: five decimals", [](IMG_INFO& h) { h.x_resolution = 5, h.x_scale = -5; },
         "X resolution:    0.00005 millimeters per pixel (508000 dpi)\n"},
        {"0.000005 mm: six decimals", [](IMG_INFO& h) { h.y_resolution = 5, h.y_scale = -6; },
         "Y resolution:    0.000005 millimeters per pixel (5080000 dpi)\n"},
        {"no pixel size: 0 dpi", [](IMG_INFO& h) { h.x_resolution = 0; },
         "X resolution:    0.000000 millimeters per pixel (0 dpi)\n"},
        {"every flag in its order", [](IMG_INFO& h) { h.flags = 0x000FC1FF | IMG_AUTO_CALIBRATED; },
         "Processing:      Median Filtered, Histogram-Equalized, Decimated, Bordered, "
         "Inverted, Rotated, Flipped, Binary Filtered, 2x2 Pixels Averaged, 4x4 Pixels "
         "Averaged, 2x2 Pixels Summed, 4x4 Pixels Summed, Equalized, Cropped\n"},
        {"scanner",
         [](IMG_INFO& h) { h.device = IDEV_SCANNER_B, h.DEV_BoolOne = 1, h.DEV_Color = 2; },
         "\nBrightness:       1500\nLightpath:       Reflective\nColor:           Green\n"},
        {"unknown exposure", [](IMG_INFO& h) { h.DEV_Light = 0; }, "\nExposure Time:   Unknown\n"},
        {"file size past 32 bits",
         [](IMG_INFO& h) { h.width = 40000, h.height = 40000, h.bytes = 2; },
         "File size:       3051.758 Mb\n"},
    };
    for (const auto& c : cases) {
        // A fresh header for each case, so that changes do not pile up.
        IMG_INFO h = camera_header();
        c.set(h);
        std::string text = rlook(h, nullptr);
        EXPECT_NE(text.find(c.line), std::string::npos) << c.what << "\n" << text;
        // The empty line straight after the count shows that the table and its headings are left
        // out without a lookup.
        EXPECT_NE(text.find("Number of lookup values: 0\n\n"), std::string::npos) << c.what;
    }
    IMG_INFO plain = camera_header();
    // With no flags set, both lines must be missing altogether rather than printed empty.
    plain.flags = 0;
    std::string text = rlook(plain, nullptr);
    EXPECT_EQ(text.find("Processing"), std::string::npos);
    EXPECT_EQ(text.find("Auto-calibrated"), std::string::npos);
}

} // namespace
