// The pixel size the importers derive from a file's resolution: the TIFF
// (per inch or centimetre), BMP (per metre) and JPEG (per inch) readers and
// the rule they share, over one table. The expected values are the rule
// worked in exact fractions: sizes that are whole in five digits (127 dpi
// is 0.2 mm) keep their last digit, a resolution per centimetre gives what
// the same resolution per inch gives, and a file without a usable
// resolution gets its importer's own pixel size.

#include "acquisition/tik_kit.h"
#include "imagefiles/io_bmp.h"
#include "imagefiles/io_impinf.h"
#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_tiff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

enum Reader { TIFF_INCH, TIFF_CM, TIFF_NO_UNIT, BMP, JPEG, RULE_CM };

const char* name(Reader r) {
    const char* names[] = {"TIFF per inch", "TIFF per cm",   "TIFF without unit",
                           "BMP per metre", "JPEG per inch", "per cm"};
    return names[r];
}

// pixel_size: what reader r stores for resolution v.
void pixel_size(Reader r, double v, int32_t* res, int32_t* scale) {
    switch (r) {
    case TIFF_INCH:
        io_tiff_pixel_size(v, 2, res, scale);
        break;
    case TIFF_CM:
        io_tiff_pixel_size(v, 3, res, scale);
        break;
    case TIFF_NO_UNIT:
        io_tiff_pixel_size(v, 1, res, scale);
        break;
    case BMP:
        io_bmp_convert_resolution((int)v, res, scale);
        break;
    case JPEG:
        io_jpeg_pixel_size(v, res, scale);
        break;
    case RULE_CM: // the JPEG reader's dots per centimetre
        ASSERT_EQ(io_resolution_pixel_size(v, IO_MM_PER_CM, res, scale), 1);
        break;
    }
}

} // namespace

TEST(PixelSize, OneRuleForEveryImporter) {
    tik_set_default(85, -3);
    const struct {
        Reader reader;
        double resolution;
        int32_t res, scale;
    } cases[] = {
        // 0.0847 mm, whichever unit the file counts in
        {TIFF_INCH, 300, 8466, -5},
        {JPEG, 300, 8466, -5},
        {BMP, 11811, 8466, -5},
        {TIFF_CM, 118.11, 8466, -5},
        {TIFF_CM, 118, 8474, -5},
        {RULE_CM, 118, 8474, -5},
        {TIFF_INCH, 72, 3527, -4},
        {JPEG, 600, 4233, -5},
        // whole sizes keep their last digit
        {TIFF_INCH, 127, 2000, -4},
        {JPEG, 127, 2000, -4},
        {BMP, 5000, 2000, -4},
        {TIFF_INCH, 2500, 1016, -5},
        {JPEG, 4064, 6250, -6},
        {TIFF_CM, 25, 4000, -4},
        {RULE_CM, 25, 4000, -4},
        {TIFF_INCH, 254, 10000, -5},
        {BMP, 10000, 10000, -5},
        // pixels of a millimetre and more
        {TIFF_INCH, 0.5, 50800, -3},
        {JPEG, 1, 25400, -3},
        {BMP, 1, 10000, -1},
        {JPEG, 3, 84666, -4},
        // no resolution: each importer's own pixel size
        {TIFF_INCH, 0, 10000, -5},
        {TIFF_NO_UNIT, 300, 10000, -5},
        {BMP, 0, 85, -3},
        {BMP, -11811, 85, -3},
        {JPEG, 0, 85, -3},
        {JPEG, -300, 85, -3},
    };
    for (const auto& c : cases) {
        int32_t res = -99, scale = -99;
        pixel_size(c.reader, c.resolution, &res, &scale);
        EXPECT_EQ(res, c.res) << name(c.reader) << " " << c.resolution;
        EXPECT_EQ(scale, c.scale) << name(c.reader) << " " << c.resolution;
    }
}

TEST(PixelSize, NothingStoredWithoutAResolution) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double per_unit, unit_mm;
    } cases[] = {{0, IO_MM_PER_INCH},   {-300, IO_MM_PER_INCH}, {300, 0},
                 {nan, IO_MM_PER_INCH}, {inf, IO_MM_PER_INCH},  {300, inf},
                 {1e-320, 1e300}};
    for (const auto& c : cases) {
        int32_t res = 7, scale = 8;
        EXPECT_EQ(io_resolution_pixel_size(c.per_unit, c.unit_mm, &res, &scale), 0)
            << c.per_unit << " " << c.unit_mm;
        EXPECT_EQ(res, 7);
        EXPECT_EQ(scale, 8);
    }
}
