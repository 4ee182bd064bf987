// ui_cr.cpp - method and marker-mode names, a band's relative position,
// and the image information text.
//
// The texts here go into reports that people and programs read, so their
// wording and spacing stay fixed; everything is written through the report
// line writer (zo_rep_printf), whose numbers keep a decimal point whatever
// the user's locale.

#include "reports/ui_cr.h"

#include "calibration/ih_luval.h"
#include "imagefiles/io_head.h"
#include "lanes/ln_lane.h"
#include "reports/zo_rfmt.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

// Only method 7 reads user_name. The name is copied through a "%s" format, so percent signs in a
// user's name print as they are, and a name longer than size - 1 bytes is cut and still
// terminated. A null out or a size of 0 writes nothing.
char* std_get_interp_str(int method, char* out, size_t size, const char* user_name) {
    const char* name;
    switch (method) {
    case 0:
        name = "Reciprocal";
        break;
    case 1:
    case 6:
        name = "Logarithmic";
        break;
    case 2:
        name = "Robust";
        break;
    case 3:
    case 5:
        name = "Linear";
        break;
    case 4:
        name = "Regression";
        break;
    case 7:
        name = user_name ? user_name : "";
        break;
    case 8:
    case 9:
        name = "Exponential";
        break;
    default:
        name = "Unknown";
        break;
    }
    if (out && size > 0) std::snprintf(out, size, "%s", name);
    return out;
}

void ui_cr_marker_mode(int mode, char* out, size_t size) {
    static const char* const names[] = {"None", "Last 2 markers", "Average of markers"};
    // The range test also guards the index into names. Since a rejected mode writes nothing, a
    // caller that prints out must have filled it beforehand.
    if (!out || size == 0 || mode < 0 || mode > 2) return;
    std::snprintf(out, size, "%s", names[mode]);
}

double ui_cr_rel_pos(int y, const LANE* lane) {
    if (!lane || lane->num_center_points < 1 || !lane->center_coords) return 0.0;
    double y0 = lane->center_coords[0].y;
    double yn = lane->center_coords[lane->num_center_points - 1].y;
    // The + 1 counts both end rows, so the first centre point is already one row into the lane.
    // With y0 = 100 and yn = 299 the span is 200: y = 100 gives 0.005 and y = 299 gives 1.
    double span = yn - y0 + 1;
    // The span is 0 when yn is exactly one less than y0; a lane with a single centre point has
    // span 1.
    if (span == 0) return 0.0;
    return (y - y0 + 1) / span;
}

namespace {

// dpi of a pixel size in millimetres: floor(25.4 / mm + 0.5); 0 for 0.
long dpi_of(double mm) {
    // Written as two negated comparisons so that NaN, which fails both, gives 0 as well.
    if (!(mm > 0) && !(mm < 0)) return 0;
    // Adding 0.5 before floor rounds to the nearest whole dpi: 0.0847 mm gives 299.88, printed as
    // 300.
    return static_cast<long>(std::floor(25.4 / mm + 0.5));
}

// decimals that show a pixel size: more for finer pixels.
int mm_decimals(double mm) {
    // The tests run from finest to coarsest and the first match wins: 0.0005 mm gets 4 decimals,
    // while 0.0423 mm gets 3 and prints as 0.042.
    if (mm < 0.00001) return 6;
    if (mm < 0.0001) return 5;
    if (mm < 0.001) return 4;
    return 3;
}

} // namespace

void ui_cr_rlook(ND_FILE* file, const IMG_INFO* h, const IMGINTINFO* lookup) {
    if (!file || !h) return;
    // The header keeps a pixel size as a number and a power of ten: 4.23 with scale -2 is 0.0423
    // mm.
    double mm_x = h->x_resolution * std::pow(10.0, h->x_scale);
    double mm_y = h->y_resolution * std::pow(10.0, h->y_scale);
    zo_rep_printf(file, "Image width:     %6ld pixels, %7.3lf cm,  %7.3lf in\n", (long)h->width,
                  h->width * mm_x / 10, h->width * mm_x / 25.4);
    zo_rep_printf(file, "Image height:    %6ld pixels, %7.3lf cm,  %7.3lf in\n", (long)h->height,
                  h->height * mm_y / 10, h->height * mm_y / 25.4);
    zo_rep_printf(file, "Bytes per pixel: %ld\n", (long)h->bytes);
    // in floating point: a large 16-bit image overflows 32 bits
    double bytes = static_cast<double>(h->height) * h->width * h->bytes;
    // Mb here means 1024 * 1024 bytes: 1000 x 1000 pixels of 2 bytes print as 1.907.
    zo_rep_printf(file, "File size:       %2.3lf Mb\n", (bytes + 12) / 1024 / 1024);

    // Names are printed in the order of this table, which says nothing about the order in which
    // the steps were applied.
    static const struct {
        int32_t bit;
        const char* name;
    } steps[] = {
        {IMG_MEDIAN_FILTERED, "Median Filtered"},
        {IMG_HIST_EQUALIZED, "Histogram-Equalized"},
        {IMG_DECIMATED, "Decimated"},
        {IMG_BORDERED, "Bordered"},
        {IMG_INVERTED, "Inverted"},
        {IMG_ROTATED, "Rotated"},
        {IMG_FLIPPED, "Flipped"},
        {IMG_BINARY_FILTERED, "Binary Filtered"},
        {IMG_AVERAGED_2X2, "2x2 Pixels Averaged"},
        {IMG_AVERAGED_4X4, "4x4 Pixels Averaged"},
        {IMG_SUMMED_2X2, "2x2 Pixels Summed"},
        {IMG_SUMMED_4X4, "4x4 Pixels Summed"},
        {IMG_EQUALIZED, "Equalized"},
        {IMG_CROPPED, "Cropped"},
    };
    std::string done;
    for (const auto& s : steps) {
        if (!(h->flags & s.bit)) continue;
        if (!done.empty()) done += ", ";
        done += s.name;
    }
    // An image with none of these flags gets no Processing line at all.
    if (!done.empty()) zo_rep_printf(file, "Processing:      %s\n", done.c_str());
    zo_rep_write(file, "\n");

    // The device decides what DEV_Light means: a brightness for the two scanner types, an exposure
    // time in milliseconds for any other device.
    if (h->device == IDEV_SCANNER || h->device == IDEV_SCANNER_B) {
        static const char* const colors[] = {"Gray", "Red", "Green", "Blue"};
        zo_rep_printf(file, "Brightness:      %5d\n", (int)h->DEV_Light);
        zo_rep_printf(file, "Lightpath:       %s\n",
                      h->DEV_BoolOne ? "Reflective" : "Transmissive");
        zo_rep_printf(file, "Color:           %s\n",
                      h->DEV_Color >= 0 && h->DEV_Color <= 3 ? colors[h->DEV_Color] : "Unknown");
    } else if (h->DEV_Light < 1) {
        zo_rep_write(file, "Exposure Time:   Unknown\n");
    } else {
        // 2500 prints as 2.500 seconds.
        zo_rep_printf(file, "Exposure Time:   %7.3f seconds\n", h->DEV_Light / 1000.0);
    }
    zo_rep_printf(file, "Min data value:  %ld\n", (long)h->min_value);
    zo_rep_printf(file, "Max data value:  %ld\n", (long)h->max_value);
    // Both ends count, so 0 to 65535 gives 65536; the 64-bit arithmetic keeps a wide range from
    // overflowing.
    zo_rep_printf(file, "Dynamic range:   %lld\n",
                  (long long)h->max_value - (long long)h->min_value + 1);
    zo_rep_write(file, "\n");
    zo_rep_printf(file, "X resolution:    %.*lf millimeters per pixel (%ld dpi)\n",
                  mm_decimals(mm_x), mm_x, dpi_of(mm_x));
    zo_rep_printf(file, "Y resolution:    %.*lf millimeters per pixel (%ld dpi)\n",
                  mm_decimals(mm_y), mm_y, dpi_of(mm_y));
    zo_rep_write(file, "\n");
    if (h->flags & IMG_AUTO_CALIBRATED) zo_rep_write(file, "Auto-calibrated\n");

    // The table loop reads both arrays, so the count is trusted only when both are present;
    // otherwise it is 0 and the table is left out.
    long n = lookup && lookup->wedge_values && lookup->dig_values ? lookup->wedge_count : 0;
    if (n < 0) n = 0;
    zo_rep_printf(file, "Number of lookup values: %ld\n", n);
    if (n > 0) {
        zo_rep_printf(file, "OD/Intensity Interp.:    %s\n",
                      lookup->interp_type ? "Linear" : "Logarithmic");
        zo_rep_printf(file, "Wedge Material:          %s\n",
                      lookup->wedge_material ? "Reflective" : "Transmissive");
        zo_rep_write(file, "\n");
        zo_rep_write(file, "Intensity  Digital   Intensity\n");
        zo_rep_write(file, "  Step      Value      Value\n");
        zo_rep_write(file, "=========  =======  ===========\n");
        // Steps are numbered from 1 in the report, while the arrays start at 0.
        for (long i = 0; i < n; i++)
            zo_rep_printf(file, "%6ld %10ld  %12.3lf\n", i + 1, (long)lookup->dig_values[i],
                          lookup->wedge_values[i]);
    }
    zo_rep_write(file, "\n");
}
