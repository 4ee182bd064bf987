// Putting a new image in the place of an old one: the old pair and its
// analysis go only once the new pair is in place; a rename that fails
// leaves the old files whole and the new ones under their temporary names.

#include "mainwin/zo_replace.h"
#include "platform/win/win_file.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Folder {
    TempDir dir;
    std::set<std::string> files() const {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(dir.path()))
            s.insert(e.path().filename().string());
        return s;
    }
    void make(const std::string& name) { write_file(dir.file(name), name); }
    std::string read(const std::string& name) const { return read_file(dir.file(name)); }
};

// A rename that fails when it would put a ".tvx" in place.
int failing_rename(const char* from, const char* to) {
    std::string t = to;
    if (t.size() > 4 && t.compare(t.size() - 4, 4, ".tvx") == 0) {
        errno = EACCES;
        return -1;
    }
    return std::rename(from, to);
}

TEST(ReplaceImage, NewPairInPlaceOldAnalysisGone) {
    Folder f;
    for (const char* n : {"img.tvx", "img.tvi", "img.lck", "img.zo", "img.cmt", "img.rq",
                          "tvx00001.tmp", "tvx00001.tvi", "other.tvx"})
        f.make(n);
    ASSERT_EQ(zo_replace_image(f.dir.file("tvx00001.tmp").c_str(), f.dir.file("img.tvx").c_str()),
              1);
    EXPECT_EQ(f.files(), (std::set<std::string>{"img.tvx", "img.tvi", "other.tvx"}));
    EXPECT_EQ(f.read("img.tvx"), "tvx00001.tmp");
    EXPECT_EQ(f.read("img.tvi"), "tvx00001.tvi");
}

TEST(ReplaceImage, NoOldHeaderBesideANewImageWithoutOne) {
    Folder f;
    for (const char* n : {"img.tvx", "img.tvi", "tvx00002.tmp"})
        f.make(n);
    ASSERT_EQ(zo_replace_image(f.dir.file("tvx00002.tmp").c_str(), f.dir.file("img.tvx").c_str()),
              1);
    EXPECT_EQ(f.files(), (std::set<std::string>{"img.tvx"}));
    // and into a name that is free
    f.make("tvx00003.tmp");
    f.make("tvx00003.tvi");
    ASSERT_EQ(zo_replace_image(f.dir.file("tvx00003.tmp").c_str(), f.dir.file("fresh.tvx").c_str()),
              1);
    EXPECT_EQ(f.files(), (std::set<std::string>{"img.tvx", "fresh.tvx", "fresh.tvi"}));
}

TEST(ReplaceImage, FailedRenameKeepsTheOldImage) {
    Folder f;
    for (const char* n : {"img.tvx", "img.tvi", "img.zo", "tvx00002.tmp", "tvx00002.tvi"})
        f.make(n);
    WIN_RENAME old = win_set_rename(failing_rename);
    std::string not_written;
    int r = zo_replace_image(f.dir.file("tvx00002.tmp").c_str(), f.dir.file("img.tvx").c_str(),
                             &not_written);
    win_set_rename(old);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(not_written, f.dir.file("img.tvx"));
    EXPECT_EQ(f.files(), (std::set<std::string>{"img.tvx", "img.tvi", "img.zo", "tvx00002.tmp",
                                                "tvx00002.tvi"}));
    EXPECT_EQ(f.read("img.tvx"), "img.tvx");
    EXPECT_EQ(f.read("img.tvi"), "img.tvi");
    EXPECT_EQ(f.read("tvx00002.tvi"), "tvx00002.tvi");
    zo_replace_discard(f.dir.file("tvx00002.tmp").c_str());
    EXPECT_EQ(f.files(), (std::set<std::string>{"img.tvx", "img.tvi", "img.zo"}));
    EXPECT_EQ(zo_replace_image(f.dir.file("gone.tmp").c_str(), f.dir.file("img.tvx").c_str()), 0);
}

} // namespace
