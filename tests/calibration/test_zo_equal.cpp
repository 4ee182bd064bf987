// Flat-field equalisation of native image files: the rewritten pixels
// against an independent numpy computation (equal_check.py) for 8- and
// 16-bit images of odd sizes over 256 rows, values above 32,767 and zero
// equalising pixels, and for the strip ramp on images wider and narrower
// than its last column; the ".tvi" gains the "Equalized" flag and nothing
// else; every refusal leaves the image and its ".tvi" byte for byte as
// they were, with no temporary file left beside them.

#include "calibration/zo_equal.h"

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/win/win_file.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>

namespace {

// tvx: the bytes of a native image of w x h pixels of bytes, pixel(x, y).
std::string tvx(int w, int h, int bytes, const std::function<uint32_t(int, int)>& pixel) {
    std::string b = "II";
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            b.push_back((char)((v >> (8 * i)) & 0xFF));
    };
    put((uint32_t)bytes, 2);
    put((uint32_t)w, 4);
    put((uint32_t)h, 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            put(pixel(x, y), bytes);
    return b;
}

// write_pair: dir/name.tvx and its ".tvi" (a header with a flag already
// set); the image's path.
std::string write_pair(const TempDir& dir, const std::string& name, int w, int h, int bytes,
                       const std::function<uint32_t(int, int)>& pixel) {
    std::string path = dir.file(name + ".tvx");
    write_file(path, tvx(w, h, bytes, pixel));
    IMG_INFO ii{};
    ii.width = ii.original_width = w;
    ii.height = ii.original_height = h;
    ii.bytes = bytes;
    ii.x_resolution = 85;
    ii.y_resolution = 120;
    ii.x_scale = ii.y_scale = -3;
    ii.max_value = bytes == 1 ? 255 : 65535;
    ii.flags = IMG_ROTATED;
    ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
    ANALYSIS_ITEM* list[] = {&item};
    EXPECT_EQ(io_write_inf(path.c_str(), list, 1), 0);
    return path;
}

std::string tvi_of(const std::string& tvx_path) {
    return tvx_path.substr(0, tvx_path.size() - 4) + ".tvi";
}

// header: the ".tvi" header of path (zeroes when there is none).
IMG_INFO header(const std::string& path) {
    IMG_INFO got{};
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_inf(path.c_str(), &list);
    for (int i = 0; i < n; i++)
        if (list[i] && list[i]->analysis_type == AT_IMG_INFO && list[i]->analysis_ptr)
            got = *(IMG_INFO*)list[i]->analysis_ptr;
    if (n > 0) io_free_item_list(list, n);
    return got;
}

std::set<std::string> files(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.insert(e.path().filename().string());
    return names;
}

std::string numpy_check(const std::string& before, const std::string& after,
                        const std::string& equal) {
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/calibration/equal_check.py '" +
                      before + "' '" + after + "' '" + equal + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "python3 did not start";
    std::string out;
    char chunk[512];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    pclose(p);
    return out;
}

// failing_rename: the image itself cannot be renamed into place, after its
// new ".tvi" was (so that one has to be undone); other renames work.
int failing_rename(const char* from, const char* to) {
    std::string target = to;
    if (target.size() >= 7 && target.compare(target.size() - 7, 7, "gel.tvx") == 0) {
        errno = EXDEV;
        return -1;
    }
    return std::rename(from, to);
}

class Equalize : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        ndtest_clear_alerts();
    }
    void TearDown() override { EXPECT_EQ(ndtest_pending(), 0); }
};

TEST_F(Equalize, PixelsAreAsNumpyComputesThem) {
    struct Case {
        const char* what;
        int w, h, bytes;
        bool elisa;
        std::function<uint32_t(int, int)> equal; // the light box (not for strips)
    } cases[] = {
        // zero pixels in the light box, rows beyond one band
        {"8-bit", 37, 263, 1, false,
         [](int x, int y) { return (uint32_t)((x * 7 + y * 3) % 200); }},
        // light box values above 32,767 beside small ones: a signed order
        // would put them first and pick another median
        {"16-bit", 41, 301, 2, false,
         [](int x, int y) { return (uint32_t)((x * 2654435761u + y * 40503u) % 65536); }},
        {"uniform light box", 9, 5, 2, false, [](int, int) { return 4000u; }},
        {"strip, 8-bit", 951, 3, 1, true, nullptr},
        {"strip narrower than the ramp, 16-bit", 700, 5, 2, true, nullptr},
    };
    std::mt19937 rng(23);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const uint32_t top = c.bytes == 1 ? 255 : 65535;
        std::uniform_int_distribution<uint32_t> any(0, top);
        std::vector<uint32_t> values((size_t)c.w * c.h);
        for (uint32_t& v : values)
            v = any(rng);
        if (c.elisa) { // the ramp's ends limited at both sides
            values[330] = 10;
            values[c.w - 1 < 900 ? c.w - 2 : 900] = top - 15;
        }
        std::string path = write_pair(dir, "gel", c.w, c.h, c.bytes,
                                      [&](int x, int y) { return values[(size_t)y * c.w + x]; });
        std::string before = read_file(path);
        write_file(dir.file("before.tvx"), before);
        std::string equal = "elisa";
        if (!c.elisa) equal = write_pair(dir, "light", c.w, c.h, c.bytes, c.equal);
        IMG_INFO old = header(path);

        ASSERT_EQ(zo_equalize(path.c_str(), c.elisa ? "" : equal.c_str(), c.elisa), 1);
        EXPECT_EQ(numpy_check(dir.file("before.tvx"), path, equal), "ok\n");
        if (c.equal && c.equal(0, 0) == 4000u) {
            EXPECT_EQ(read_file(path), before);
        }
        IMG_INFO now = header(path);
        EXPECT_EQ(now.flags, old.flags | IMG_EQUALIZED);
        now.flags = old.flags;
        EXPECT_EQ(std::memcmp(&now, &old, sizeof now), 0) << "only the flag changes";
        std::set<std::string> want{"gel.tvx", "gel.tvi", "before.tvx"};
        if (!c.elisa) want.insert({"light.tvx", "light.tvi"});
        EXPECT_EQ(files(dir), want);
    }
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(Equalize, ARefusalLeavesTheImageAndItsInformationFileAsTheyWere) {
    auto ramp = [](int x, int y) { return (uint32_t)(x + 10 * y); };
    struct Case {
        const char* what;
        int ew, eh, ebytes; // the light box (0: none written)
        std::string image;  // replaces the image's bytes when not empty
        bool without_tvi;
        bool rename_fails;
        std::string alert; // the one alert shown, or ""
    } cases[] = {
        {"light box of another width", 13, 10, 1, "", false, false, zo_msg(ZO_MSG_EQ_MISMATCH)},
        {"light box of another depth", 12, 10, 2, "", false, false, zo_msg(ZO_MSG_EQ_MISMATCH)},
        {"no light box", 0, 0, 0, "", false, false, ""},
        {"image header unreadable", 12, 10, 1, "not an image", false, false, ""},
        {"image short of its pixels", 12, 10, 1, std::string("II\x01\0\x0c\0\0\0\x0a\0\0\0abc", 15),
         false, false, ""},
        {"no .tvi", 12, 10, 1, "", true, false, ""},
        {"rename fails", 12, 10, 1, "", false, true, ui_msg(UI_MSG_IMAGE_WRITE_FAILED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = write_pair(dir, "gel", 12, 10, 1, ramp);
        if (!c.image.empty()) write_file(path, c.image);
        if (c.without_tvi) std::filesystem::remove(tvi_of(path));
        std::string equal = dir.file("light.tvx");
        if (c.ew) write_pair(dir, "light", c.ew, c.eh, c.ebytes, ramp);
        const std::set<std::string> names = files(dir);
        const std::string image = read_file(path);
        const std::string info = c.without_tvi ? "" : read_file(tvi_of(path));
        ndtest_clear_alerts();
        if (!c.alert.empty()) ndtest_answer_alert(MH_OK);
        WIN_RENAME old = c.rename_fails ? win_set_rename(failing_rename) : nullptr;
        int r = zo_equalize(path.c_str(), equal.c_str(), 0);
        if (c.rename_fails) win_set_rename(old);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(files(dir), names) << "a file made or lost";
        EXPECT_EQ(read_file(path), image);
        if (!c.without_tvi) {
            EXPECT_EQ(read_file(tvi_of(path)), info);
        }
        if (c.alert.empty()) {
            EXPECT_TRUE(ndtest_alerts().empty());
        } else {
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            // the image not put in place is named
            EXPECT_EQ(ndtest_alerts()[0].text, c.rename_fails ? path + ":\n" + c.alert : c.alert);
        }
    }
}

} // namespace
