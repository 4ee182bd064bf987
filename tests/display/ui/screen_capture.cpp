// The screen capture of a window showing an image in a spectrum of
// colours: a 3 x 2 rectangle, given with its corners in any order, is a
// 78-byte top-down BMP whose pixels Pillow and ImageMagick read as the
// colours the window shows; the whole window comes back as a pixmap of the
// same pixels; a failed write keeps the file it was to replace.

#include "display/ui/ih_shot.h"
#include "platform/toolkit/ndtest.h"
#include "platform/win/win_file.h"
#include "tests/display/ui/dib_view.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

uint32_t u32(const std::string& b, size_t at) {
    return (uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 |
           (uint32_t)(uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}
uint16_t u16(const std::string& b, size_t at) {
    return (uint16_t)((uint8_t)b[at] | (uint8_t)b[at + 1] << 8);
}

// readers: what Pillow and ImageMagick read in the BMP file: for each,
// "W H" then the pixels as RRGGBB words, or empty when the script failed.
std::vector<std::vector<std::string>> readers(const std::string& bmp) {
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/display/bmp_readback.py '" +
                      bmp + "' '" + bmp + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::vector<std::vector<std::string>> out;
    for (const char* ext : {".pillow", ".magick"}) {
        std::ifstream f(bmp + ext);
        std::vector<std::string> lines;
        for (std::string line; std::getline(f, line);)
            lines.push_back(line);
        out.push_back(lines);
    }
    return out;
}

class ScreenCapture : public DibView {
  protected:
    void SetUp() override {
        DibView::SetUp();
        // every pixel another colour, red and blue apart
        ih_cmap_set(nullptr, CMAP_SPECTRUM, 50, 100);
        load(64, 48, [](int32_t x, int32_t y) { return (uint8_t)((x * 29 + y * 71) % 256); });
        show_at(1, 0, 0);
        ASSERT_TRUE(ndtest_widget_pixels(win, &shown, &shown_w, &shown_h));
    }
    // expected: the window's pixels in w x h from (x, y), as the readers
    // write them
    std::vector<std::string> expected(int x, int y, int w, int h) const {
        std::vector<std::string> v = {std::to_string(w) + " " + std::to_string(h)};
        char hex[8];
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                std::snprintf(hex, sizeof hex, "%06x", shown[(size_t)(y + j) * shown_w + x + i]);
                v.push_back(hex);
            }
        return v;
    }
    TempDir dir;
    std::vector<ND_COLOR> shown;
    int shown_w = 0, shown_h = 0;
};

TEST_F(ScreenCapture, ARectangleIsATopDownBmp) {
    struct {
        const char* what;
        SHOT_RECT r;
    } cases[] = {
        {"ordered", {10, 20, 13, 22}},
        {"reversed", {13, 22, 10, 20}},
        {"right before left", {13, 20, 10, 22}},
    };
    std::vector<std::string> want = expected(10, 20, 3, 2);
    std::set<std::string> colours(want.begin() + 1, want.end());
    ASSERT_EQ(colours.size(), 6u) << "the fixture shows six colours";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bmp = dir.file(std::string(c.what) + ".bmp");
        EXPECT_EQ(GetScreenshot(bmp.c_str(), 1, win, &c.r), nullptr);
        std::string b = read_file(bmp);
        ASSERT_EQ(b.size(), 78u);
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(u32(b, 2), 78u);
        EXPECT_EQ(u32(b, 10), 54u);
        EXPECT_EQ(u32(b, 14), 40u);
        EXPECT_EQ((int32_t)u32(b, 18), 3);
        EXPECT_EQ((int32_t)u32(b, 22), -2);
        EXPECT_EQ(u16(b, 26), 1);
        EXPECT_EQ(u16(b, 28), 32);
        EXPECT_EQ(u32(b, 30), 0u);
        EXPECT_EQ(u32(b, 34), 24u);
        auto read = readers(bmp);
        ASSERT_EQ(read.size(), 2u) << "bmp_readback.py failed";
        EXPECT_EQ(read[0], want) << "Pillow";
        EXPECT_EQ(read[1], want) << "ImageMagick";
    }
}

TEST_F(ScreenCapture, TheWholeWindowComesBack) {
    // without a path the default file goes to the current folder
    std::string cwd = fs::current_path();
    fs::current_path(dir.path());
    ND_PIXMAP p = GetScreenshot(nullptr, 0, win, nullptr);
    fs::current_path(cwd);
    ASSERT_NE(p, nullptr);
    int32_t w = 0, h = 0;
    ndvgm_pixmap_size(p, &w, &h);
    EXPECT_EQ(w, shown_w);
    EXPECT_EQ(h, shown_h);
    std::vector<uint32_t> px((size_t)w * h);
    ASSERT_TRUE(ndvgm_pixmap_pixels(p, px.data(), px.size()));
    EXPECT_EQ(px, std::vector<uint32_t>(shown.begin(), shown.end()));
    ndres_pixmap_free(p);
    std::string b = read_file(dir.file(SHOT_DEFAULT_FILE));
    EXPECT_EQ(b.size(), 54u + 4u * w * h);
    EXPECT_EQ((int32_t)u32(b, 22), -h);
    // a rectangle reaching past the window is cut to it
    SHOT_RECT past{w - 2, h - 1, w + 5, h + 5};
    p = GetScreenshot(dir.file("edge.bmp").c_str(), 0, win, &past);
    ASSERT_NE(p, nullptr);
    ndvgm_pixmap_size(p, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    ndres_pixmap_free(p);
}

int refused_rename(const char*, const char*) {
    errno = EACCES;
    return -1;
}

TEST_F(ScreenCapture, NothingCapturedOrWrittenKeepsTheOldFile) {
    std::string bmp = dir.file("old.bmp");
    write_file(bmp, "the old picture");
    SHOT_RECT empty{10, 20, 10, 25}, r{0, 0, 3, 2};
    EXPECT_EQ(GetScreenshot(bmp.c_str(), 0, win, &empty), nullptr);
    WIN_RENAME before = win_set_rename(refused_rename);
    ND_PIXMAP p = GetScreenshot(bmp.c_str(), 0, win, &r);
    win_set_rename(before);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(GetScreenshot(dir.file("no/such/folder.bmp").c_str(), 0, win, &r), nullptr);
    EXPECT_EQ(read_file(bmp), "the old picture");
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"old.bmp"});
    // the screen itself: captured where the platform reads it back, else
    // nothing is written
    std::string screen = dir.file("screen.bmp");
    p = GetScreenshot(screen.c_str(), 0, nullptr, &r);
    if (p) {
        EXPECT_EQ(read_file(screen).size(), 78u);
        ndres_pixmap_free(p);
    } else {
        EXPECT_FALSE(fs::exists(screen));
    }
}

} // namespace
