// An acquired image put in place over an existing one, killed before each
// of its renames and syncs: the next opening of the image finds the earlier
// pair or the new one, whole, and nothing else of the move in the images
// folder, whether the work files were renamed into it or copied from
// another file system.

#include "mainwin/zo_acquired.h"

#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrinf.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// write_pair: an 8-bit image of width x 2 pixels at root + ".tvx" with its
// ".tvi".
void write_pair(const std::string& root, int32_t width) {
    std::string b("II\1\0", 4);
    for (uint32_t v : {(uint32_t)width, 2u})
        for (int i = 0; i < 4; i++)
            b.push_back((char)(v >> (8 * i) & 0xFF));
    b.append((size_t)width * 2, (char)width);
    write_file(root + ".tvx", b);
    IMG_INFO h{};
    h.width = width;
    h.height = 2;
    h.bytes = 1;
    h.max_value = 255;
    ANALYSIS_ITEM item{};
    item.analysis_type = AT_IMG_INFO;
    item.analysis_ptr = &h;
    ANALYSIS_ITEM* list[] = {&item};
    ASSERT_EQ(io_write_inf((root + ".tvx").c_str(), list, 1), 0);
}

// width_read: the width a reader of the image's ".tvi" reads (0: none).
int32_t width_read(const std::string& tvx) {
    ANALYSIS_ITEM** list = nullptr;
    int32_t w = 0;
    const int n = io_read_inf(tvx.c_str(), &list);
    for (int i = 0; i < n; i++)
        if (list[i]->analysis_type == AT_IMG_INFO) w = ((IMG_INFO*)list[i]->analysis_ptr)->width;
    if (n > 0) io_free_item_list(list, n);
    return w;
}

std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(folder))
        s.insert(e.path().filename().string());
    return s;
}

TEST(AcquiredPlace, AMoveKilledAtAnyStepLeavesNothingAfterTheNextOpening) {
    for (bool across : {false, true}) {
        SCOPED_TRACE(across ? "copied from another file system" : "renamed");
        int earlier = 0, acquired = 0;
        for (int n = 1;; n++) {
            TempDir writeable, images;
            const std::string work = writeable.file("~~kx$$$"), dest = images.file("plate01.tvx");
            write_pair(images.file("plate01"), 4);
            write_pair(work, 8);
            const std::string old_tvx = read_file(dest), new_tvx = read_file(work + ".tvx");
            std::string step;
            const Killed k = killed_at_any(
                n,
                [&] {
                    std::optional<RefusedRenames> refuse;
                    if (across)
                        refuse.emplace([&](const std::string& from, const std::string&) {
                            return from.rfind(work, 0) == 0;
                        });
                    zo_acquired_place(work.c_str(), dest.c_str());
                },
                &step);
            SCOPED_TRACE("killed at " + step);
            const int32_t width = width_read(dest);
            const std::string pixels = read_file(dest);
            if (width == 4) {
                earlier++;
                EXPECT_EQ(pixels, old_tvx);
            } else {
                acquired++;
                EXPECT_EQ(width, 8);
                EXPECT_EQ(pixels, new_tvx);
            }
            EXPECT_EQ(files_in(images.path()),
                      (std::set<std::string>{"plate01.tvx", "plate01.tvi"}));
            // what the writeable folder keeps: the work files not brought
            // yet, which the next acquisition writes anew
            for (const std::string& f : files_in(writeable.path()))
                EXPECT_EQ(f.rfind("~~kx$$$.", 0), 0u) << f;
            if (k == Killed::DONE) {
                EXPECT_TRUE(files_in(writeable.path()).empty());
                break;
            }
        }
        EXPECT_GE(earlier, 3);
        EXPECT_GE(acquired, 1);
    }
}

} // namespace
