// spot_image.h - small drawn images for the 2-D spot tests: pixels in
// memory, written as a native image ("II", little-endian samples) into a
// temporary folder and opened through the image line cache, with the
// header the detector and the quantification read.
#pragma once

#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"
#include "spots/tq_win.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// SpotImage: an image of width x height pixels of 1 or 2 bytes, all value
// at first.
struct SpotImage {
    int width, height, bytes;
    std::vector<int32_t> px;

    SpotImage(int w, int h, int b = 1, int32_t value = 0)
        : width(w), height(h), bytes(b), px((size_t)w * h, value) {}

    int32_t& at(int x, int y) { return px[(size_t)y * width + x]; }
    int32_t at(int x, int y) const { return px[(size_t)y * width + x]; }
    // fill: the rectangle x0..x1, y0..y1 (included, clipped) takes value.
    void fill(int x0, int y0, int x1, int y1, int32_t value) {
        for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); y++)
            for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); x++)
                at(x, y) = value;
    }

    // info: the header: size, depth, pixel size 0.1 x 0.2 mm, value range
    // 0 .. full scale.
    IMG_INFO info() const {
        IMG_INFO i{};
        i.width = width;
        i.height = height;
        i.bytes = bytes;
        i.x_resolution = 1;
        i.x_scale = -1;
        i.y_resolution = 2;
        i.y_scale = -1;
        i.min_value = 0;
        i.max_value = bytes == 2 ? 65535 : 255;
        i.original_width = width;
        i.original_height = height;
        return i;
    }

    // write: the native image file at path.
    void write(const std::string& path) const {
        std::string b = "II";
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; i++)
                b.push_back((char)(v >> (8 * i)));
        };
        put((uint32_t)bytes, 2);
        put((uint32_t)width, 4);
        put((uint32_t)height, 4);
        for (int32_t v : px)
            put((uint32_t)v, bytes);
        write_file(path, b);
    }
};

// CachedImage: the image written into a temporary folder with its cache
// open (info is the header the cache was made with).
struct CachedImage {
    TempDir dir;
    IMG_INFO info;
    std::string path;
    IMG_CACHE* cache = nullptr;

    explicit CachedImage(const SpotImage& img) : info(img.info()), path(dir.file("spots.tvx")) {
        img.write(path);
        EXPECT_EQ(tdi_init(&cache, path.c_str(), &info), TDI_OK);
    }
    ~CachedImage() { tdi_destroy(&cache); }
    CachedImage(const CachedImage&) = delete;
    CachedImage& operator=(const CachedImage&) = delete;
};

// lines_in_use: the lines of the cache with a use counted, in buffer and
// list order, each as often as its count.
inline std::vector<int> lines_in_use(const IMG_CACHE* cache) {
    std::vector<int> out;
    for (int b = 0; cache && b < cache->num_buffers; b++)
        for (const IMG_CACHE_LINE* n = cache->buf_info[b]->head; n; n = n->next)
            for (int k = 0; k < n->use_count; k++)
                out.push_back(n->line);
    std::sort(out.begin(), out.end());
    return out;
}

// on_ray: true when (dx, dy) from a spot's centre is the bound point of a
// distance r - 1 .. r + 1 along the ray at angle: bound points are
// distances along their rays rounded to the pixel grid, so this is what
// "within a pixel of r" means for them.
inline bool on_ray(int dx, int dy, int angle, int r) {
    int32_t c, s;
    mt_cossin(angle, &c, &s);
    for (int d = r - 1; d <= r + 1; d++)
        if ((int)std::floor((double)d * c / 65536 + 0.5) == dx &&
            (int)std::floor((double)d * s / 65536 + 0.5) == dy)
            return true;
    return false;
}

// bin_spots: every spot of the bin in chain-walk order, or ordered by
// number.
inline std::vector<SPOT*> bin_spots(SPB_BIN* bin, bool by_number = false) {
    std::vector<SPOT*> v;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            v.push_back(s);
    if (by_number)
        std::stable_sort(v.begin(), v.end(),
                         [](const SPOT* a, const SPOT* b) { return a->number < b->number; });
    return v;
}
