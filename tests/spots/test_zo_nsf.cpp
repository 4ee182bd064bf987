// The NSF folder list: a folder's JPEG files in their sorted order with
// their native images, the paths by index, a failed allocation part-way,
// and today's date as the series' name through the clock seam.

#include "spots/zo_nsf.h"

#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_time.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// folder_of: a folder holding the files named (empty files).
std::string folder_of(const TempDir& dir, const std::vector<std::string>& files) {
    for (const std::string& f : files)
        write_file(dir.file(f), "");
    return dir.path();
}

std::vector<std::string> listed(int field) {
    std::vector<std::string> names;
    for (int i = 0; i < zo_nsf_num_images(); i++) {
        const NSF_IMAGE* e = zo_nsf_image(i);
        names.push_back(field == 0 ? e->jpg_name : field == 1 ? e->image_name : e->native_path);
    }
    return names;
}

TEST(ZoNsf, AFolderListsItsJpegsSortedWithTheirNativeImages) {
    test_app();
    EXPECT_EQ(zo_nsf_num_images(), 0);
    TempDir dir;
    const std::string folder = folder_of(dir, {"b.jpg", "a.jpg", "c.txt", "B2.JPG"});
    ASSERT_EQ(zo_nsf_list_folder(folder.c_str(), "/data/nsf/"), NSF_OK);
    EXPECT_EQ(listed(0), (std::vector<std::string>{"a.jpg", "b.jpg", "B2.JPG"}));
    EXPECT_EQ(listed(1), (std::vector<std::string>{"a.tvx", "b.tvx", "B2.tvx"}));
    EXPECT_EQ(listed(2),
              (std::vector<std::string>{"/data/nsf/a.tvx", "/data/nsf/b.tvx", "/data/nsf/B2.tvx"}));
    char path[512], image[512];
    zo_nsf_imagepath("test", 2, path, sizeof path, image, sizeof image);
    EXPECT_EQ(std::string(path), folder + "/B2.JPG");
    EXPECT_STREQ(image, "/data/nsf/B2.tvx");
    // a bad index, or a buffer too small for either path, gives both empty
    const struct {
        int index;
        size_t path_size, image_size;
    } blank[] = {{3, sizeof path, sizeof image},
                 {-1, sizeof path, sizeof image},
                 {0, folder.size() + 6, sizeof image}, // one short of "/a.jpg" and its end
                 {0, sizeof path, 15}};
    for (const auto& c : blank) {
        std::strcpy(path, "x");
        std::strcpy(image, "x");
        zo_nsf_imagepath("test", c.index, path, c.path_size, image, c.image_size);
        EXPECT_STREQ(path, "") << c.index << " " << c.path_size << " " << c.image_size;
        EXPECT_STREQ(image, "");
    }
    zo_nsf_imagepath("test", 0, path, folder.size() + 7, image, 16);
    EXPECT_EQ(std::string(path), folder + "/a.jpg");
    EXPECT_STREQ(image, "/data/nsf/a.tvx");

    // a folder without JPEGs, or none at all, leaves an empty list
    TempDir empty;
    for (const std::string& f : {folder_of(empty, {"notes.txt"}), dir.file("missing")}) {
        EXPECT_EQ(zo_nsf_list_folder(f.c_str(), "/data/nsf/"), NSF_NO_JPEGS) << f;
        EXPECT_EQ(zo_nsf_num_images(), 0);
        zo_nsf_imagepath("test", 0, path, sizeof path, image, sizeof image);
        EXPECT_STREQ(path, "");
    }
}

// Memory running out part-way keeps the entries made: the list (1 block),
// then 4 blocks per entry.
TEST(ZoNsf, AFailedAllocationKeepsTheEntriesMade) {
    test_app();
    TempDir dir;
    const std::string folder = folder_of(dir, {"1.jpg", "2.jpg", "3.jpg"});
    mh_set_suppress(1, 0); // the out-of-memory box
    const struct {
        int after, result, count;
    } cases[] = {{0, NSF_NO_MEMORY, 0},
                 {2, NSF_NO_MEMORY, 0},
                 {5, NSF_NO_MEMORY, 1},
                 {12, NSF_NO_MEMORY, 2},
                 {13, NSF_OK, 3}};
    for (const auto& c : cases) {
        ndcore_fail_alloc_after(c.after);
        EXPECT_EQ(zo_nsf_list_folder(folder.c_str(), "/b/"), c.result) << c.after;
        ndcore_fail_alloc_after(-1);
        EXPECT_EQ(zo_nsf_num_images(), c.count) << c.after;
        for (int i = 0; i < c.count; i++)
            EXPECT_EQ(std::string(zo_nsf_image(i)->jpg_name), std::to_string(i + 1) + ".jpg");
    }
    mh_set_suppress(0, 0);
}

WIN_SYSTEMTIME s_now{};
void fixed_clock(WIN_SYSTEMTIME* out) {
    *out = s_now;
}

TEST(ZoNsf, TheDateNamesTheSeries) {
    const struct {
        int year, month, day;
        size_t size;
        const char* text;
    } cases[] = {{2024, 3, 5, 16, "20240305"},
                 {2031, 12, 31, 16, "20311231"},
                 {2024, 3, 5, 5, "2024"}}; // cut to the buffer
    WIN_CLOCK old = win_set_clock(fixed_clock);
    for (const auto& c : cases) {
        s_now = WIN_SYSTEMTIME{};
        s_now.year = c.year;
        s_now.month = c.month;
        s_now.day = c.day;
        char out[16] = "xxxxxxxxxxxxxxx";
        zo_nsf_date(out, c.size);
        EXPECT_STREQ(out, c.text);
    }
    win_set_clock(old);
}

} // namespace
