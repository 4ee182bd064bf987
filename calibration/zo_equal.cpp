// zo_equal.cpp - flat-field equalisation (see zo_equal.h).
//
// The image and, outside strip mode, the equalising image are read whole
// (one factor, a double, per pixel is needed at once); the result goes
// through the native image writer into a temporary file beside the image,
// its ".tvi" beside that, and the pair is renamed into place only when both
// are whole. Medians use std::nth_element, which gives the element a full
// sort would put at that index.

#include "calibration/zo_equal.h"

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tvxw.h"
#include "imagefiles/io_wrinf.h"
#include "mainwin/zo_replace.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

uint32_t value_at(const uint8_t* pixels, size_t i, int bytes) {
    return bytes == 2 ? (uint32_t)pixels[2 * i] | ((uint32_t)pixels[2 * i + 1] << 8) : pixels[i];
}

// put_limited: v limited to the depth's range, truncated towards zero.
void put_limited(uint8_t* pixels, size_t i, int bytes, double v) {
    const double top = bytes == 2 ? 65535.0 : 255.0;
    uint32_t u = v <= 0 ? 0u : v >= top ? (uint32_t)top : (uint32_t)v;
    if (bytes == 2) {
        pixels[2 * i] = (uint8_t)(u & 0xFF);
        pixels[2 * i + 1] = (uint8_t)(u >> 8);
    } else {
        pixels[i] = (uint8_t)u;
    }
}

// median_at: element k of values once sorted ascending.
uint32_t median_at(std::vector<uint32_t>& values, size_t k) {
    std::nth_element(values.begin(), values.begin() + (std::ptrdiff_t)k, values.end());
    return values[k];
}

// WHOLE_IMAGE: a native image read whole; freed with the object.
struct WHOLE_IMAGE {
    ND_IMAGE image = nullptr;
    ~WHOLE_IMAGE() {
        if (!image) return;
        ndvgm_image_free_pixels(image);
        ndvgm_object_free(image);
    }
    uint8_t* read(const char* path, IO_SIZE size, int bits) {
        image = io_create_image(size, bits);
        if (!image || !io_read_tvximage(path, image, nullptr, 1.0)) return nullptr;
        return (uint8_t*)ndvgm_image_pixels(image);
    }
};

// equalized_info: writes the ".tvi" of image_path, with "Equalized" added,
// beside tmp (its root + ".tvi"). 1, or 0 when it cannot be read, holds no
// header or cannot be written.
int equalized_info(const char* image_path, const char* tmp) {
    ANALYSIS_ITEM** list = nullptr;
    int count = io_read_inf(image_path, &list);
    bool have_header = false;
    for (int i = 0; i < count; i++) {
        ANALYSIS_ITEM* item = list[i];
        if (item && item->analysis_ptr && item->analysis_type == AT_IMG_INFO && !have_header) {
            ((IMG_INFO*)item->analysis_ptr)->flags |= IMG_EQUALIZED;
            have_header = true;
        }
    }
    int ok = have_header && io_write_inf_new(tmp, list, count) == 0;
    if (count > 0) io_free_item_list(list, count);
    return ok;
}

} // namespace

double* CalcLightBoxAverage(size_t rows, size_t cols, int bytes, const uint8_t* pixels) {
    if (rows == 0 || cols == 0 || !pixels) return nullptr;
    double* factors = (double*)kx_huge_alloc_msg((long long)(rows * cols * sizeof(double)));
    if (!factors) return nullptr;
    std::vector<uint32_t> row(cols), medians(rows);
    for (size_t y = 0; y < rows; y++) {
        for (size_t x = 0; x < cols; x++)
            row[x] = value_at(pixels, y * cols + x, bytes);
        medians[y] = median_at(row, cols / 2);
    }
    const double m = median_at(medians, rows / 2);
    for (size_t i = 0; i < rows * cols; i++) {
        uint32_t e = value_at(pixels, i, bytes);
        factors[i] = e == 0 ? 0.0 : m / e;
    }
    return factors;
}

void zo_equalize_apply(size_t rows, size_t cols, int bytes, uint8_t* pixels,
                       const double* factors) {
    for (size_t i = 0; i < rows * cols; i++)
        put_limited(pixels, i, bytes, value_at(pixels, i, bytes) * factors[i]);
}

void EqualizeElisaImage(size_t rows, size_t cols, int bytes, uint8_t* pixels) {
    if (cols <= 330) return;
    const size_t last = std::min<size_t>(900, cols - 1);
    for (size_t y = 0; y < rows; y++)
        for (size_t x = 330; x <= last; x++) {
            size_t i = y * cols + x;
            double v = value_at(pixels, i, bytes);
            double xd = (double)x;
            v = x < 600 ? v - 30.0 * (1.0 - (xd - 330.0) / 270.0)
                        : v + 30.0 * (1.0 - (900.0 - xd) / 300.0);
            put_limited(pixels, i, bytes, v);
        }
}

int zo_equalize(const char* image_path, const char* equal_path, int bElisa) {
    SLOG("zo_equalize", SLOG_ENTRY, "<%s> with <%s>, elisa %d", image_path ? image_path : "",
         equal_path ? equal_path : "", bElisa);
    int bits = 0;
    IO_SIZE size{};
    if (!image_path || !io_query_image(image_path, &bits, &size)) {
        SLOG("zo_equalize", SLOG_EXIT, "image header unreadable, 0");
        return 0;
    }
    if (!bElisa) {
        int ebits = 0;
        IO_SIZE esize{};
        if (!equal_path || !io_query_image(equal_path, &ebits, &esize)) {
            SLOG("zo_equalize", SLOG_EXIT, "equalizing image header unreadable, 0");
            return 0;
        }
        if (ebits != bits || esize.width != size.width || esize.height != size.height) {
            mh_alert(MH_ALERT_INFO, "%s", zo_msg(ZO_MSG_EQ_MISMATCH));
            SLOG("zo_equalize", SLOG_EXIT, "sizes differ, 0");
            return 0;
        }
    }
    const int bytes = bits / 8;
    const size_t rows = (size_t)size.height, cols = (size_t)size.width;
    IO_TVX_OUT out;
    if (io_tvx_out_open(&out, image_path, size, bytes) != IO_TVX_OK) {
        io_tvx_out_end(&out);
        mh_alert(MH_ALERT_INFO, ui_msg(UI_MSG_NOT_CHANGED), image_path);
        SLOG("zo_equalize", SLOG_EXIT, "no temporary file, 0");
        return 0;
    }
    // a kill while the new image is written leaves nothing for good
    IO_PAIR_MARK mark;
    io_pair_mark_writing(&mark, out.file.temp, image_path);
    auto fail = [&](const char* why) {
        io_tvx_out_end(&out);
        io_pair_mark_end(&mark);
        SLOG("zo_equalize", SLOG_EXIT, "%s, 0", why);
        return 0;
    };
    double* factors = nullptr;
    if (!bElisa) {
        WHOLE_IMAGE light_box;
        const uint8_t* e = light_box.read(equal_path, size, bits);
        if (!e) return fail("equalizing image unreadable");
        factors = CalcLightBoxAverage(rows, cols, bytes, e);
        if (!factors) return fail("no memory for the factors");
    }
    WHOLE_IMAGE image;
    uint8_t* pixels = image.read(image_path, size, bits);
    if (!pixels) {
        kx_huge_free_msg(factors);
        return fail("image unreadable");
    }
    if (bElisa)
        EqualizeElisaImage(rows, cols, bytes, pixels);
    else
        zo_equalize_apply(rows, cols, bytes, pixels, factors);
    kx_huge_free_msg(factors);
    if (io_tvx_out_write(&out, pixels, rows * cols * (size_t)bytes) != IO_TVX_OK ||
        io_tvx_out_close(&out) != IO_TVX_OK) {
        mh_alert(MH_ALERT_INFO, ui_msg(UI_MSG_NOT_CHANGED), image_path);
        return fail("short write");
    }
    int have_info = 0;
    {
        // a failed write is said of the image's own ".tvi"
        IO_ALERT_AS as(out.file.temp, image_path);
        have_info = equalized_info(image_path, out.file.temp);
    }
    if (!have_info) {
        zo_replace_discard(out.file.temp);
        return fail("no .tvi");
    }
    std::string not_written;
    if (!io_tvx_replace_pair(out.file.temp, image_path, &not_written)) {
        mh_alert_not_written(not_written.c_str());
        zo_replace_discard(out.file.temp);
        return fail("not replaced");
    }
    out.file.committed = 1; // renamed into place: nothing left to delete
    io_tvx_out_end(&out);
    io_pair_mark_end(&mark);
    SLOG("zo_equalize", SLOG_EXIT, "1");
    return 1;
}
