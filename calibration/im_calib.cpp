// im_calib.cpp - the work behind a calibration from regions of the image
// (see im_calib.h): the region list, standard set lines, box arithmetic,
// box means and the lookup they make.
//
// What a reader must know:
// - Boxes are cut to the image when they are made, so a box the list holds
//   can always be read from the image it was drawn on; a box that still
//   cannot be read (the file changed, a read error) fails the whole
//   calibration rather than leaving one point undefined.
// - Box sums are 64-bit: a 16-bit box of 32,767 x 32,767 pixels sums to
//   about 7e13.
// - The lookup is changed only once every new array exists and the
//   direction check passed; until then it is not touched, so a failure
//   leaves the image's calibration exactly as it was.
// - Standard set values are read in the "C" notation whatever the numeric
//   locale: the files are exchanged between installations.

#include "calibration/im_calib.h"

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tvx.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr ND_POINT NO_POINT{-1, -1};
// The saturation margins of an 8-bit full scale: a digital value that
// falls from at least the top one, or rises from at most the bottom one,
// is saturated, not wrong.
constexpr uint32_t SCALE_8 = 255, TOP_MARGIN_8 = 250, BOTTOM_MARGIN_8 = 5;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// copy_array: a kx_alloc_msg copy of n elements of size bytes, or null
// (also when from is null).
void* copy_array(const void* from, long long n, long size) {
    if (!from || n <= 0) return nullptr;
    void* p = kx_alloc_msg((long)(n * size));
    if (p) std::memcpy(p, from, (size_t)(n * size));
    return p;
}

} // namespace

void cal_regions_reset(CAL_REGIONS* regions) {
    if (!regions) return;
    regions->count = 0;
    cal_regions_clear_points(regions);
}

void cal_regions_clear_points(CAL_REGIONS* regions) {
    if (!regions) return;
    regions->anchor = regions->last = regions->end = NO_POINT;
}

// ---------------------------------------------------------------------------
// Standard set files

double cal_std_value(const char* line) {
    if (!line) return 0.0;
    const char* p = line;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f')
        p++;
    // the longest number at the start: sign, digits and one point, exponent
    std::string number;
    if (*p == '+' || *p == '-') {
        if (*p == '-') number.push_back('-');
        p++;
    }
    int digits = 0;
    for (; is_digit(*p); p++, digits++)
        number.push_back(*p);
    if (*p == '.') {
        number.push_back(*p++);
        for (; is_digit(*p); p++, digits++)
            number.push_back(*p);
    }
    if (digits == 0) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-') exponent.push_back(*q++);
        if (is_digit(*q)) {
            for (; is_digit(*q); q++)
                exponent.push_back(*q);
            number += exponent;
        }
    }
    double v = 0.0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v,
                                     std::chars_format::general);
    (void)end;
    if (ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

int cal_std_next_line(ND_FILE* file, char* buffer, long size) {
    if (!file || !buffer || size < 1) return 0;
    // read aside, so that the end of the file leaves the caller's text
    std::vector<char> line((size_t)size, 0);
    long n = ndcore_file_read_line(file, line.data(), size);
    if (n < 0) return 0;
    std::memcpy(buffer, line.data(), (size_t)n);
    buffer[n] = 0;
    return 1;
}

int cal_std_line_count(ND_FILE* file) {
    if (!file) return 0;
    ndcore_file_rewind(file);
    char line[CAL_LINE_SIZE];
    int n = 0;
    while (ndcore_file_read_line(file, line, sizeof line) >= 0)
        n++;
    ndcore_file_rewind(file);
    return n;
}

// ---------------------------------------------------------------------------
// Boxes

int cal_box_from_drag(ND_POINT a, ND_POINT b, int32_t width, int32_t height, CAL_REGION_BOX* out) {
    if (!out || width < 1 || height < 1) return 0;
    if (mt_distance(a.x, a.y, b.x, b.y) < CAL_MIN_DRAG) return 0;
    // normalised, then cut to the image on every side
    int64_t x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    int64_t y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    x0 = std::clamp<int64_t>(x0, 0, width);
    x1 = std::clamp<int64_t>(x1, 0, width);
    y0 = std::clamp<int64_t>(y0, 0, height);
    y1 = std::clamp<int64_t>(y1, 0, height);
    if (x1 - x0 < 1 || y1 - y0 < 1) return 0;
    *out = CAL_REGION_BOX{(int32_t)x0, (int32_t)y0, (int32_t)(x1 - x0), (int32_t)(y1 - y0)};
    return 1;
}

ND_POINT cal_box_fit(ND_POINT point, int32_t w, int32_t h, int32_t width, int32_t height) {
    int64_t x = std::min<int64_t>(point.x, (int64_t)width - w - 1);
    int64_t y = std::min<int64_t>(point.y, (int64_t)height - h - 1);
    return ND_POINT{(int32_t)std::max<int64_t>(x, 0), (int32_t)std::max<int64_t>(y, 0)};
}

int cal_layout_steps(const CAL_REGION_BOX* first, ND_POINT to, int n, CAL_REGION_BOX* out) {
    if (!first || !out || n < CAL_MIN_STEPS || n > CAL_MAX_REGIONS) return 0;
    const double dx = (double)to.x - first->x, dy = (double)to.y - first->y;
    for (int i = 0; i < n; i++) {
        out[i] = *first;
        out[i].x = first->x + (int32_t)std::floor(i * dx / (n - 1) + 0.5);
        out[i].y = first->y + (int32_t)std::floor(i * dy / (n - 1) + 0.5);
    }
    return 1;
}

int cal_box_mean(const char* path, const CAL_REGION_BOX* box, uint32_t* mean) {
    if (!path || !box || !mean || box->w < 1 || box->h < 1 || box->x < 0 || box->y < 0) return 0;
    int bits = 0;
    if (!io_query_image(path, &bits, nullptr)) return 0;
    ND_IMAGE image = io_create_image(IO_SIZE{box->w, box->h}, bits);
    if (!image) return 0;
    const ND_RECT rect{box->x, box->y, box->w, box->h};
    int ok = io_read_tvximage(path, image, &rect, 1.0);
    if (ok) {
        const uint8_t* px = (const uint8_t*)ndvgm_image_pixels(image);
        const uint64_t n = (uint64_t)box->w * (uint64_t)box->h;
        uint64_t sum = 0;
        if (bits == 16)
            for (uint64_t i = 0; i < n; i++)
                sum += (uint64_t)px[2 * i] | (uint64_t)px[2 * i + 1] << 8;
        else
            for (uint64_t i = 0; i < n; i++)
                sum += px[i];
        // floor(sum / n + 0.5) in integers: no double rounding of large sums
        *mean = (uint32_t)((2 * sum + n) / (2 * n));
    }
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The lookup

int cal_check_direction(const double* values, int32_t* dig, int n, uint32_t full_scale) {
    if (!values || !dig || n < 2) return 1;
    // the margins are the same fractions of a 16-bit scale: 250 and 5 of
    // 255 would call nearly every 16-bit value saturated
    const uint32_t top = (uint32_t)((uint64_t)full_scale * TOP_MARGIN_8 / SCALE_8);
    const uint32_t bottom = (uint32_t)((uint64_t)full_scale * BOTTOM_MARGIN_8 / SCALE_8);
    const bool rising = values[1] > values[0];
    for (int k = 0; k + 1 < n; k++) {
        // digital values compared unsigned, as the lookup compares them
        const uint32_t a = (uint32_t)dig[k], b = (uint32_t)dig[k + 1];
        if (rising && a > b) {
            if (a < top) return 0;
            dig[k + 1] = dig[k];
        } else if (!rising && a < b) {
            if (a > bottom) return 0;
            dig[k + 1] = dig[k];
        }
    }
    return 1;
}

int cal_regions_apply(const CAL_REGIONS* regions, const char* path, int interp, IMGINTINFO* lookup,
                      int* unreadable) {
    SLOG("cal_regions_apply", SLOG_ENTRY, "<%s> interp %d lookup %p", path ? path : "", interp,
         (void*)lookup);
    if (unreadable) *unreadable = -1;
    if (!regions || !lookup) {
        SLOG("cal_regions_apply", SLOG_EXIT, "no regions or lookup, %d", CAL_NO_LOOKUP);
        return CAL_NO_LOOKUP;
    }
    const int n = std::clamp<int>(regions->count, 0, CAL_MAX_REGIONS);
    if (n < 2) {
        lookup->interp_type = interp != 0 ? 1 : 0;
        SLOG("cal_regions_apply", SLOG_EXIT, "%d region(s): type %d only", n, lookup->interp_type);
        return CAL_TYPE_ONLY;
    }
    double* values = (double*)kx_alloc_msg(n * (long)sizeof(double));
    int32_t* dig = (int32_t*)kx_alloc_msg(n * (long)sizeof(int32_t));
    auto give_up = [&](int status, const char* why) {
        kx_free(values);
        kx_free(dig);
        SLOG("cal_regions_apply", SLOG_EXIT, "%s, %d", why, status);
        return status;
    };
    if (!values || !dig) return give_up(CAL_APPLY_NO_MEMORY, "no memory for the arrays");
    int bits = 0;
    if (!io_query_image(path, &bits, nullptr)) {
        if (unreadable) *unreadable = 0;
        return give_up(CAL_UNREADABLE, "the image cannot be read");
    }
    uint32_t largest = 0, smallest = UINT32_MAX;
    for (int i = 0; i < n; i++) {
        uint32_t mean = 0;
        if (!cal_box_mean(path, &regions->boxes[i], &mean)) {
            if (unreadable) *unreadable = i;
            SLOG("cal_regions_apply", SLOG_WARNING, "box %d (%d,%d %dx%d) cannot be read", i,
                 regions->boxes[i].x, regions->boxes[i].y, regions->boxes[i].w,
                 regions->boxes[i].h);
            return give_up(CAL_UNREADABLE, "a region cannot be read");
        }
        values[i] = regions->values[i];
        dig[i] = (int32_t)mean;
        largest = std::max(largest, mean);
        smallest = std::min(smallest, mean);
        SLOG("cal_regions_apply", SLOG_DETAIL4, "box %d: value %g, digital %u", i, values[i], mean);
    }
    if (!cal_check_direction(values, dig, n, bits == 16 ? 65535u : 255u))
        return give_up(CAL_WRONG_DIRECTION, "digital values run against the values");
    // the step boxes of an earlier table do not fit this one
    kx_free(lookup->wedge_values);
    kx_free(lookup->dig_values);
    kx_free(lookup->ori_x);
    kx_free(lookup->ori_y);
    kx_free(lookup->ext_x);
    kx_free(lookup->ext_y);
    lookup->ori_x = lookup->ori_y = lookup->ext_x = lookup->ext_y = nullptr;
    lookup->bHaveCalib = 0;
    lookup->interp_type = interp;
    lookup->wedge_count = n;
    lookup->wedge_values = values;
    lookup->dig_values = dig;
    lookup->dig_val_range = (int32_t)(largest - smallest);
    SLOG("cal_regions_apply", SLOG_EXIT, "%d points, range %d, %d", n, lookup->dig_val_range,
         CAL_APPLIED);
    return CAL_APPLIED;
}

IMGINTINFO* cal_copy_lookup(const IMGINTINFO* from) {
    if (!from) return nullptr;
    IMGINTINFO* to = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
    if (!to) return nullptr;
    *to = *from;
    to->wedge_values = nullptr;
    to->dig_values = nullptr;
    to->ori_x = to->ori_y = to->ext_x = to->ext_y = nullptr;
    const long long n = from->wedge_count > 0 ? from->wedge_count : 0;
    bool ok = true;
    auto copy = [&](const void* a, long size, void** out) {
        if (!a || n == 0) return;
        *out = copy_array(a, n, size);
        if (!*out) ok = false;
    };
    copy(from->wedge_values, (long)sizeof(double), (void**)&to->wedge_values);
    copy(from->dig_values, (long)sizeof(int32_t), (void**)&to->dig_values);
    copy(from->ori_x, (long)sizeof(int32_t), (void**)&to->ori_x);
    copy(from->ori_y, (long)sizeof(int32_t), (void**)&to->ori_y);
    copy(from->ext_x, (long)sizeof(int32_t), (void**)&to->ext_x);
    copy(from->ext_y, (long)sizeof(int32_t), (void**)&to->ext_y);
    if (!ok) {
        lookup_free(to);
        return nullptr;
    }
    // the paths are always terminated in the copy
    to->equal_image_path[LOOKUP_PATH_SIZE - 1] = 0;
    to->calib_image_path[LOOKUP_PATH_SIZE - 1] = 0;
    return to;
}

IMGINTINFO* cal_image_lookup(const char* path) {
    SLOG("cal_image_lookup", SLOG_ENTRY, "<%s>", path ? path : "");
    if (!path) return nullptr;
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_inf(path, &list);
    IMGINTINFO* copy = nullptr;
    for (int i = 0; i < n && !copy; i++)
        if (list[i] && list[i]->analysis_type == AT_IMG_LOOKUP && list[i]->analysis_ptr)
            copy = cal_copy_lookup((const IMGINTINFO*)list[i]->analysis_ptr);
    if (n > 0) io_free_item_list(list, n);
    SLOG("cal_image_lookup", SLOG_EXIT, "%d blocks, lookup %p", n, (void*)copy);
    return copy;
}
