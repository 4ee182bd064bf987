// image_fixture.h - a fresh information record with the program's texts,
// and native images with their image-information files written into a
// temporary folder (the images folder of the record).
#pragma once

#include "core/info/zo_init.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

// write_image_in: folder/name.tvx, an 8-bit W x H image whose pixel (x, y)
// is pixel(x, y), or (x + 3 y) mod 256 without one, and, unless
// without_info, folder/name.tvi holding its header. Returns the image's
// path.
inline std::string write_image_in(const std::string& folder, const std::string& name, int W, int H,
                                  bool without_info = false,
                                  const std::function<uint8_t(int, int)>& pixel = nullptr) {
    std::string b = "II";
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            b.push_back((char)((v >> (8 * i)) & 0xFF));
    };
    put(1, 2);
    put((uint32_t)W, 4);
    put((uint32_t)H, 4);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            b.push_back((char)(pixel ? pixel(x, y) : (x + 3 * y) % 256));
    std::string path = folder + "/" + name + ".tvx";
    write_file(path, b);
    if (!without_info) {
        IMG_INFO ii{};
        ii.width = ii.original_width = W;
        ii.height = ii.original_height = H;
        ii.bytes = 1;
        ii.x_resolution = ii.y_resolution = 85;
        ii.x_scale = ii.y_scale = -3;
        ii.max_value = 255;
        ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
        ANALYSIS_ITEM* list[] = {&item};
        EXPECT_EQ(io_write_inf(path.c_str(), list, 1), 0);
    }
    return path;
}

// write_image: the same in dir.
inline std::string write_image(const TempDir& dir, const std::string& name, int W, int H,
                               bool without_info = false,
                               const std::function<uint8_t(int, int)>& pixel = nullptr) {
    return write_image_in(dir.path(), name, W, H, without_info, pixel);
}

class RecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        info = zo_get_info_ptr();
        zo_info_defaults(info);
        ASSERT_EQ(zo_info_init(info), 1);
        std::snprintf(info->loc_images, sizeof info->loc_images, "%s/", dir.path().c_str());
        ndtest_clear_alerts();
    }
    // alert_texts: the texts of the alerts shown so far, in order.
    static std::vector<std::string> alert_texts() {
        std::vector<std::string> v;
        for (const NdShownAlert& a : ndtest_alerts())
            v.push_back(a.text);
        return v;
    }
    static std::string text_of(const char* module, int n, const char* arg = nullptr,
                               const char* arg2 = nullptr) {
        char buf[2048];
        std::snprintf(buf, sizeof buf, ndres_string(module, "StrL1", n), arg, arg2);
        return buf;
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
};
