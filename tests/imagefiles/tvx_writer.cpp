// Putting a new image and its ".tvi" in the place of an old pair: both or
// neither, and nothing else beside the image is touched.

#include "imagefiles/io_tvxw.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// contents: every file of the folder with what it holds.
std::map<std::string, std::string> contents(const TempDir& dir) {
    // Keyed by bare name, so the result compares equal to a table written without the folder's
    // path.
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(dir.path()))
        m[e.path().filename().string()] = read_file(e.path().string());
    return m;
}

TEST(TvxWriter, ReplacePairMovesBothAndDeletesNoCompanion) {
    const struct {
        const char* what;
        // Files made before the call, each holding its own name, so its content later tells which
        // file it was.
        std::vector<const char*> before;
        // Final name to the name its content began under: "img.tvi" with "tvx12345.tvi" means the
        // new header took that place. A name not listed must be gone.
        std::map<std::string, std::string> after;
    } cases[] = {
        {"both replaced, companions kept",
         {"img.tvx", "img.tvi", "img.cmt", "img.zo", "img.lck", "tvx12345.tmp", "tvx12345.tvi"},
         {{"img.tvx", "tvx12345.tmp"},
          {"img.tvi", "tvx12345.tvi"},
          {"img.cmt", "img.cmt"},
          {"img.zo", "img.zo"},
          {"img.lck", "img.lck"}}},
        {"no old .tvi",
         {"img.tvx", "tvx12345.tmp", "tvx12345.tvi"},
         {{"img.tvx", "tvx12345.tmp"}, {"img.tvi", "tvx12345.tvi"}}},
        {"no new .tvi: the old one stays",
         {"img.tvx", "img.tvi", "tvx12345.tmp"},
         {{"img.tvx", "tvx12345.tmp"}, {"img.tvi", "img.tvi"}}},
        {"a name that is free",
         {"tvx12345.tmp", "tvx12345.tvi"},
         {{"img.tvx", "tvx12345.tmp"}, {"img.tvi", "tvx12345.tvi"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, since a file left by an earlier one would break the
        // whole-folder comparison.
        TempDir dir;
        for (const char* n : c.before)
            write_file(dir.file(n), n);
        // Only the image paths are passed; each .tvi is found from them, and a missing new one
        // still gives 1.
        ASSERT_EQ(
            io_tvx_replace_pair(dir.file("tvx12345.tmp").c_str(), dir.file("img.tvx").c_str()), 1);
        EXPECT_EQ(contents(dir), c.after);
    }
    // With no new image to move, the call gives 0 and the old image keeps its name and content.
    TempDir dir;
    write_file(dir.file("img.tvx"), "img.tvx");
    EXPECT_EQ(io_tvx_replace_pair(dir.file("gone.tmp").c_str(), dir.file("img.tvx").c_str()), 0);
    EXPECT_EQ(contents(dir), (std::map<std::string, std::string>{{"img.tvx", "img.tvx"}}));
}

} // namespace
