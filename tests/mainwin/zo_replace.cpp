// Putting a new image in the place of an old one: the old pair and its
// analysis go only once the new pair is in place; a rename that fails
// leaves the old files whole and the new ones under their temporary names.

#include "mainwin/zo_replace.h"
#include "core/io_temp.h"
#include "platform/win/win_file.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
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

// s_swept_at: what a sweep of the folder s_sweeping took at the rename of
// the new header (-1: none made); s_kept_held: whether the old header's
// kept name was held then (-1: none seen).
std::string s_sweeping;
int s_swept_at = -1, s_kept_held = -1;

// sweeping_rename: the header's rename, once every temporary file of the
// replace has gone unwritten longer than a sweep waits (a slow share) and
// another program sweeps the folder first.
int sweeping_rename(const char* from, const char* to) {
    const std::string t = to;
    if (s_swept_at < 0 && t.size() > 4 && t.compare(t.size() - 4, 4, ".tvi") == 0) {
        for (const auto& e : fs::directory_iterator(s_sweeping)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("tvw", 0) != 0) continue;
            fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tvk") == 0) {
                const int hold = win_hold_file(e.path().c_str(), 0);
                s_kept_held = hold < 0 && errno == WIN_ERR_HELD;
                win_hold_release(hold);
            }
        }
        s_swept_at = io_temp_sweep_beside((s_sweeping + "/x.tvx").c_str());
    }
    return std::rename(from, to);
}

// Save As onto an image with analyses of its own, the copy bringing its
// comment and analysis: the files it makes under its new image's root (the
// new image and header, the old header kept aside, the comment and
// analysis brought) are named by its mark, which a sweep honours, however
// long the replace takes and whether or not the holds are seen (a share
// whose locks stay on each machine).
TEST(ReplaceImage, ASweepDuringASaveAsTakesNothingOfIt) {
    for (int holds : {WIN_HOLDS_LOCK, WIN_HOLDS_UNSHARED}) {
        SCOPED_TRACE(holds);
        const int before = win_set_holds(holds);
        Folder f;
        for (const char* n : {"src.tvx", "src.tvi", "src.cmt", "src.zo", "img.tvx", "img.tvi",
                              "img.cmt", "img.zo", "img.rq"})
            f.make(n);
        s_sweeping = f.dir.path();
        s_swept_at = s_kept_held = -1;
        WIN_RENAME old = win_set_rename(sweeping_rename);
        const int r =
            zo_replace_with_copy(f.dir.file("src.tvx").c_str(), f.dir.file("img.tvx").c_str());
        win_set_rename(old);
        win_set_holds(before);
        EXPECT_EQ(s_swept_at, 0);
        // (and held while the replace has it, where holds are seen)
        EXPECT_EQ(s_kept_held, holds == WIN_HOLDS_LOCK ? 1 : 0);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(f.files(), (std::set<std::string>{"src.tvx", "src.tvi", "src.cmt", "src.zo",
                                                    "img.tvx", "img.tvi", "img.cmt", "img.zo"}));
        for (const char* ext : {".tvx", ".tvi", ".cmt", ".zo"})
            EXPECT_EQ(f.read(std::string("img") + ext), std::string("src") + ext);
    }
}

} // namespace
