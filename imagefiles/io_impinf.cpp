// io_impinf.cpp - the image-information file of a newly imported image
// (see io_impinf.h).

#include "imagefiles/io_impinf.h"

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_wrinf.h"

#include <algorithm>
#include <cmath>

namespace {

// whole: v, or the whole number it lies within rounding noise of. The
// division, the logarithm and the power of ten each round; truncating
// 1999.9999999999998 would store 0.2 mm as 0.1999 mm.
double whole(double v) {
    double n = std::nearbyint(v);
    return std::fabs(v - n) <= 1e-12 * std::max(1.0, std::fabs(v)) ? n : v;
}

} // namespace

int io_resolution_pixel_size(double per_unit, double unit_mm, int32_t* res, int32_t* scale) {
    if (!res || !scale || !(per_unit > 0) || !(unit_mm > 0)) return 0;
    double p = unit_mm / per_unit;
    if (!std::isfinite(p) || !(p > 0)) return 0;
    int c = (int)std::trunc(whole(std::log10(p)));
    // five digits at most: p x 10^(4 - c) lies in [1000, 100000)
    double m = whole(p * std::pow(10.0, 4 - c));
    if (!std::isfinite(m) || m < 1.0) return 0;
    if (m >= 100000.0) {
        m /= 10.0;
        c++;
    }
    *res = (int32_t)std::trunc(m);
    *scale = c - 4;
    return 1;
}

IO_NEW_LOOKUP io_default_lookup() {
    IO_NEW_LOOKUP l{};
    l.interp_type = 0;
    l.dig_val_range = 255;
    l.dig_values[0] = 0;
    l.dig_values[1] = 255;
    l.wedge_values[0] = 0.0;
    l.wedge_values[1] = 2.3;
    return l;
}

int io_write_new_inf(const char* path, const IMG_INFO* info, const IO_NEW_LOOKUP* lookup) {
    SLOG("io_write_new_inf", SLOG_ENTRY, "<%s>", path ? path : "");
    auto* look = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
    if (!look || !lookup_init(look)) {
        lookup_free(look);
        SLOG("io_write_new_inf", SLOG_EXIT, "lookup_init failed, 5");
        return 5;
    }
    look->interp_type = lookup->interp_type;
    look->dig_val_range = lookup->dig_val_range;
    for (int i = 0; i < 2; i++) {
        look->dig_values[i] = lookup->dig_values[i];
        look->wedge_values[i] = lookup->wedge_values[i];
    }
    IMG_INFO copy = *info;
    ANALYSIS_ITEM head{AT_IMG_INFO, &copy, nullptr};
    ANALYSIS_ITEM table{AT_IMG_LOOKUP, look, nullptr};
    ANALYSIS_ITEM* list[2] = {&head, &table};
    int r = io_write_inf(path, list, 2);
    lookup_free(look);
    if (r != IO_OK) {
        // the container's alert has named the file
        SLOG("io_write_new_inf", SLOG_EXIT, "write_inf failed, SC_IMG_WRT_FAIL");
        return 20;
    }
    SLOG("io_write_new_inf", SLOG_EXIT, "OK");
    return 0;
}
