// Names of an image's files, temporary names, byte swaps and the file
// operations, on temporary fixture folders.

#include "core/io_del.h"
#include "core/io_dir.h"
#include "core/io_file.h"
#include "core/io_lock.h"
#include "core/io_name.h"
#include "core/io_swap.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool exists(const std::string& p) {
    return fs::exists(p);
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> n;
    for (auto& e : fs::directory_iterator(folder))
        n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

// open_files: the files this process has open.
size_t open_files() {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        (void)e;
        n++;
    }
    return n;
}

} // namespace

TEST(Names, RootsAndCompanions) {
    const struct {
        const char* path;
        const char* root;
    } roots[] = {
        {"/data/img.tvx", "/data/img"},
        {"name", "name"},
        {".name", ".name"}, // its only '.' is the first character
        {"a.b.c", "a.b"},
        {"/d/run.v2/img", "/d/run.v2/img"}, // a dotted folder keeps its tail
        {"/d/run.v2/img.tvx", "/d/run.v2/img"},
        {"/d/run.v2/.hidden", "/d/run.v2/.hidden"},
        {"c:\\x.v\\img", "c:\\x.v\\img"},
        {"/d/img.", "/d/img"},
    };
    for (const auto& r : roots) {
        char out[64];
        EXPECT_EQ(io_pathname_root(out, sizeof out, r.path), 1);
        EXPECT_STREQ(out, r.root) << r.path;
    }
    char out[64];
    io_lock_name(out, sizeof out, "/d/img");
    EXPECT_STREQ(out, "/d/img.lck");
    io_image_name(out, sizeof out, "/d/img");
    EXPECT_STREQ(out, "/d/img.tvx");
    io_info_name(out, sizeof out, "/d/img");
    EXPECT_STREQ(out, "/d/img.tvi");
    io_comment_name(out, sizeof out, "/d/img");
    EXPECT_STREQ(out, "/d/img.cmt");
    io_xml_name(out, sizeof out, "/d/img");
    EXPECT_STREQ(out, "/d/img.xml");
    const struct {
        int kind;
        const char* name;
    } kinds[] = {{404, "/d/img.rq"}, {405, "/d/img"},    {406, "/d/img.pm"},
                 {407, "/d/img.hx"}, {408, "/d/img.gk"}, {409, "/d/img.zo"},
                 {410, "/d/img.jw"}, {411, "/d/img.vy"}, {412, "/d/img"}};
    for (const auto& k : kinds) {
        io_analysis_name(out, sizeof out, "/d/img", k.kind);
        EXPECT_STREQ(out, k.name) << k.kind;
    }
    // a name that does not fit is refused, not cut
    char small[8];
    EXPECT_EQ(io_lock_name(small, sizeof small, "/d/img"), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(io_pathname_root(small, sizeof small, "/data/image.tvx"), 0);
}

TEST(Names, PathPartsAndTitles) {
    char out[64];
    io_path_file("/d/run.v2/img.tvx", out, sizeof out);
    EXPECT_STREQ(out, "img.tvx");
    io_path_dir("/d/run.v2/img.tvx", out, sizeof out);
    EXPECT_STREQ(out, "/d/run.v2/");
    io_path_dir("img.tvx", out, sizeof out);
    EXPECT_STREQ(out, "");
    const struct {
        const char* path;
        const char* title;
    } titles[] = {{"/d/x/img.tvx", "img"},
                  {"/d/IMG.TVX", "IMG"},
                  {"/d/a.b.tvx", "a.b.tvx"}, // from the first '.' it is not ".tvx"
                  {"/d/img.tif", "img.tif"},
                  {"/d.v/img", "img"}};
    for (const auto& t : titles)
        EXPECT_STREQ(zo_title_imagename(t.path, out, sizeof out), t.title) << t.path;
}

TEST(Names, TemporaryNames) {
    TempDir dir;
    io_set_temp_dir(dir.path().c_str()); // no trailing '/': one is added
    EXPECT_EQ(std::string(io_temp_dir()), dir.path() + "/");
    const std::regex tmp(
        std::regex_replace(dir.path(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
        "/tvw\\d{5}\\.tmp");
    char name[512];
    std::set<std::string> seen;
    // enough names that numbers collide: each is still new and unique
    for (int i = 0; i < 3000; i++) {
        ASSERT_EQ(io_temp_name(name, sizeof name), 1);
        ASSERT_TRUE(std::regex_match(name, tmp)) << name;
        ASSERT_TRUE(seen.insert(name).second) << name;
        // held from the start, until its writer lets it go
        if (i < 3) {
            EXPECT_LT(win_hold_file(name, 0), 0);
            EXPECT_EQ(errno, WIN_ERR_HELD);
        }
        io_temp_let_go(name);
    }
    EXPECT_EQ(names_in(dir.path()).size(), 3000u);
    const int let_go = win_hold_file(name, 0);
    EXPECT_GE(let_go, 0);
    win_hold_release(let_go);
    ASSERT_EQ(io_temp_xml_name(name, sizeof name), 1);
    EXPECT_TRUE(std::regex_match(std::string(name), std::regex(".*/tvw\\d{5}\\.xml")));
    // a window that shows it takes the writer's hold over, and keeps it
    const int window = io_temp_take_hold(name);
    EXPECT_GE(window, 0);
    EXPECT_LT(win_hold_file(name, 0), 0);
    io_temp_let_go(name); // (no longer the writer's to let go)
    EXPECT_LT(win_hold_file(name, 0), 0);
    win_hold_release(window);
    // deleted by io_delete: its hold goes with it
    const size_t open_before = open_files();
    ASSERT_EQ(io_temp_name(name, sizeof name), 1);
    EXPECT_EQ(open_files(), open_before + 1);
    ASSERT_EQ(io_delete(name), 0);
    EXPECT_EQ(open_files(), open_before);
    TempDir other;
    ASSERT_EQ(io_temp_name_in(name, sizeof name, (other.path() + "/").c_str()), 1);
    EXPECT_EQ(fs::path(name).parent_path(), fs::path(other.path()));
    ASSERT_EQ(io_temp_name_in(name, sizeof name, ""), 1);
    EXPECT_EQ(fs::path(name).parent_path(), fs::path(dir.path()));
    // a folder that cannot take the file gives no name
    EXPECT_EQ(io_temp_name_in(name, sizeof name, (dir.path() + "/missing").c_str()), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(io_temp_name(name, 8), 0);
}

// age: the file was last written an hour ago (longer than any write in
// flight leaves its file unchanged).
void age(const std::string& file) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// age_link: the link at path itself (not what it points to) last written
// an hour ago.
void age_link(const std::string& path) {
    const struct timespec hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), hour_ago, AT_SYMLINK_NOFOLLOW), 0);
}

// A temporary file held while it is written is swept once nobody holds it
// and nobody has written it for longer than a write in flight leaves it
// unchanged (its writer was killed), never while it is held, nor while it
// is young: on a share whose holds are not seen from the other machines, or
// that has none, a young one may be another machine's write going on. No
// other file beside it is touched, whatever its name.
TEST(Names, HeldTemporariesAreSweptOnlyOnceLetGoAndOld) {
    const struct {
        const char* holds;
        int mode;
    } file_systems[] = {{"holds that lock", WIN_HOLDS_LOCK},
                        {"holds that succeed without locking", WIN_HOLDS_UNSHARED},
                        {"holds that fail", WIN_HOLDS_FAIL}};
    for (const auto& f : file_systems) {
        SCOPED_TRACE(f.holds);
        const int before = win_set_holds(f.mode);
        TempDir dir;
        const std::string image = dir.path() + "/plate01.tvx";
        char held[512];
        int hold = -1;
        ASSERT_EQ(io_temp_held_beside(held, sizeof held, image.c_str(), &hold), 1);
        EXPECT_EQ(hold >= 0, f.mode != WIN_HOLDS_FAIL);
        EXPECT_TRUE(std::regex_match(std::string(held), std::regex(".*/tvw\\d{5}\\.tmp"))) << held;
        age(held);
        const std::vector<std::string> cut_off = {
            dir.path() + "/tvw00042.tmp", dir.path() + "/tvw00042.tvi",
            dir.path() + "/tvw00042.tvk", dir.path() + "/tvx00042.tmp"};
        const std::vector<std::string> others = {"tvx00042.tvk",  "tvw0042.tmp",     "tvw00042.txt",
                                                 "xtvw00042.tmp", "tvw00042.tmp.zo", "plate01.tvx"};
        for (const std::string& n : others) {
            write_file(dir.path() + "/" + n, n);
            age(dir.path() + "/" + n);
        }
        // a folder and a pipe of the name are no file a write left: never
        // opened nor deleted
        const std::vector<std::string> not_files = {dir.path() + "/tvw00044.tmp",
                                                    dir.path() + "/tvw00045.tmp"};
        fs::create_directory(not_files[0]);
        ASSERT_EQ(mkfifo(not_files[1].c_str(), 0600), 0);
        for (const std::string& n : not_files)
            age(n);
        for (const std::string& c : cut_off)
            write_file(c, "cut off");
        const std::string young = dir.path() + "/tvw00043.tmp";
        write_file(young, "another machine's write going on");
        for (const std::string& c : cut_off)
            age(c);
        // a held file goes only where holds cannot tell
        const int swept = (int)cut_off.size() + (f.mode == WIN_HOLDS_LOCK ? 0 : 1);
        EXPECT_EQ(io_temp_sweep_beside(image.c_str()), swept);
        for (const std::string& c : cut_off)
            EXPECT_FALSE(exists(c)) << c;
        EXPECT_EQ(exists(held), f.mode == WIN_HOLDS_LOCK);
        EXPECT_TRUE(exists(young));
        for (const std::string& n : others)
            EXPECT_EQ(read_file(dir.path() + "/" + n), n);
        for (const std::string& n : not_files)
            EXPECT_TRUE(exists(n)) << n;
        win_hold_release(hold);
        EXPECT_EQ(io_temp_sweep_beside(image.c_str()), f.mode == WIN_HOLDS_LOCK ? 1 : 0);
        EXPECT_FALSE(exists(held));
        age(young);
        EXPECT_EQ(io_temp_sweep_beside(image.c_str()), 1);
        EXPECT_EQ(names_in(dir.path()).size(), others.size() + not_files.size());
        // a folder that cannot be listed sweeps nothing
        EXPECT_EQ(io_temp_sweep_beside((dir.path() + "/missing/plate01.tvx").c_str()), 0);
        win_set_holds(before);
    }
}

// What a replace makes under its new image's root (the old header kept
// aside, the comment and analysis files a Save As brings) and an older
// Tarvex's temporary files go too once left: their mark lost, removed as
// damaged, or settled by an older Tarvex that passes over the lines of
// what is brought. Not while a mark beside them (a ".tvr", or a ".tvr.new"
// being written) names their root, which the next opening of its image
// needs; not while held or young. Only the program's exact names, and
// only regular files: a link of such a name is not followed.
TEST(Names, EveryTemporaryNameOfOursGoesOnceLeftUnlessAMarkNamesIt) {
    TempDir dir, elsewhere;
    enum { GOES, KEPT_WHILE_NAMED, STAYS };
    const struct {
        const char* name;
        int left;
    } files[] = {
        {"tvw12345.cmt", GOES},             // the comment a Save As brought
        {"tvw12345.zo", GOES},              // and its analysis files
        {"tvw12345.rq", GOES},              //
        {"tvw12345.pm", GOES},              //
        {"tvw12345.hx", GOES},              //
        {"tvw12345.gk", GOES},              //
        {"tvw12345.jw", GOES},              //
        {"tvw12345.vy", GOES},              //
        {"tvw12345.tvk", GOES},             // the old header kept aside
        {"tvx54321.tmp", GOES},             // an older export killed at its rename
        {"tvw11111.xml", GOES},             // a report's XML
        {"tvw22222.zo", KEPT_WHILE_NAMED},  // a mark names it as brought
        {"tvw22222.tvk", KEPT_WHILE_NAMED}, // and the kept header of its replace
        {"tvx33333.tmp", KEPT_WHILE_NAMED}, // an older Tarvex's kept copy its mark names
        {"tvw44444.cmt", KEPT_WHILE_NAMED}, // a mark being written names it
        {"tvw55555.zo", KEPT_WHILE_NAMED},  // held: a replace going on
        {"tvw12345.ZO", STAYS},             // the user's files of like names
        {"tvw12345.txt", STAYS},            //
        {"tvw1234.zo", STAYS},              //
        {"tvx12345.zo", STAYS},             //
        {"tvx12345.tvk", STAYS},            //
        {"tvw12345.zo.bak", STAYS},         //
        {"mytvw12345.zo", STAYS},           //
        {"plate01.zo", STAYS},              //
    };
    int goes = 0, named = 0;
    for (const auto& f : files) {
        write_file(dir.file(f.name), f.name);
        age(dir.file(f.name));
        goes += f.left == GOES;
        named += f.left == KEPT_WHILE_NAMED;
    }
    write_file(dir.file("plate01.tvr"),
               "tarvex pair replace 1\ntarget plate01.tvx\nstate renaming\nimage 1:2 "
               "tvw22222.tmp\nheader 1:3 tvw22222.tvi\nkept 1:4 tvw22222.tvk\ndrop 1:5 plate01.zo "
               "from tvw22222\nend\n");
    write_file(dir.file("plate02.tvr"), "tarvex pair replace 1\ntarget plate02.tvx\nstate "
                                        "writing\nkept 1:2 tvx33333.tmp\nend\n");
    write_file(dir.file("plate03.tvr.new"), "tarvex pair replace 1\ndrop 0:0 plate03.cmt from "
                                            "tvw44444\n");
    const int hold = win_hold_file(dir.file("tvw55555.zo").c_str(), 0);
    ASSERT_GE(hold, 0);
    write_file(dir.file("tvw66666.tvk"), "young: perhaps another machine's replace going on");
    // a link of such a name (to a file, to nothing), a pipe: no file a
    // write left, however old
    write_file(elsewhere.file("mine.zo"), "the user's");
    fs::create_symlink(elsewhere.file("mine.zo"), dir.file("tvw77777.zo"));
    age(elsewhere.file("mine.zo"));
    age_link(dir.file("tvw77777.zo"));
    fs::create_symlink(elsewhere.file("gone.zo"), dir.file("tvw77778.zo"));
    age_link(dir.file("tvw77778.zo"));
    ASSERT_EQ(mkfifo(dir.file("tvw88888.tvk").c_str(), 0600), 0);
    age(dir.file("tvw88888.tvk"));
    const std::string image = dir.file("plate01.tvx");

    EXPECT_EQ(io_temp_sweep_beside(image.c_str()), goes);
    for (const auto& f : files)
        EXPECT_EQ(exists(dir.file(f.name)), f.left != GOES) << f.name;
    // the marks gone, and the hold: what they kept goes, nothing else
    for (const char* mark : {"plate01.tvr", "plate02.tvr", "plate03.tvr.new"})
        fs::remove(dir.file(mark));
    win_hold_release(hold);
    EXPECT_EQ(io_temp_sweep_beside(image.c_str()), named);
    for (const auto& f : files)
        EXPECT_EQ(exists(dir.file(f.name)), f.left == STAYS) << f.name;
    EXPECT_TRUE(exists(dir.file("tvw66666.tvk")));
    EXPECT_TRUE(fs::is_symlink(dir.file("tvw77777.zo")));
    EXPECT_TRUE(fs::is_symlink(dir.file("tvw77778.zo")));
    EXPECT_EQ(read_file(elsewhere.file("mine.zo")), "the user's");
    EXPECT_TRUE(fs::is_fifo(dir.file("tvw88888.tvk")));
}

// A user may name an image like a temporary ("tvw12345.tvx"): no
// temporary of the program has an image of its root beside it, so nothing
// of that root goes at the opening of another image there, whatever the
// letters of the image; a write's file of another root beside it still
// does.
TEST(Names, AnImageNamedLikeATemporaryKeepsItsFiles) {
    TempDir dir;
    const struct {
        const char* name;
        bool swept;
    } files[] = {
        {"tvw12345.tvx", false},     // the user's image
        {"tvw12345.tvi", false},     // its header
        {"tvw12345.zo", false},      // its analysis
        {"tvw12345.cmt", false},     // its comment
        {"tvw12345.tmp", false},     //
        {"TVW24680.TVX", false},     // an image in capitals (a folder blind to case)
        {"tvw24680.tvi", false},     //
        {"tvw24680.zo", false},      //
        {"tvw11111.tvx.bak", false}, // no image: its root's temporaries go
        {"tvw11111.tvi", true},      //
        {"tvw54321.tvi", true},      // a replace's new header, left by a kill
        {"tvw54321.cmt", true},      // and the comment it brought
        {"plate01.tvx", false},      // the image opened
    };
    int swept = 0;
    for (const auto& f : files) {
        write_file(dir.file(f.name), f.name);
        age(dir.file(f.name));
        swept += f.swept;
    }

    EXPECT_EQ(io_temp_sweep_beside(dir.file("plate01.tvx").c_str()), swept);
    for (const auto& f : files)
        if (f.swept)
            EXPECT_FALSE(exists(dir.file(f.name))) << f.name;
        else
            EXPECT_EQ(read_file(dir.file(f.name)), f.name);
}

TEST(Names, ANumberWhoseRootNamesAnImageIsNotMadeATemporary) {
    // a temporary name whose root a user's image has (tvw12345.tvx) would
    // have a replace write its new header and companions over that image's
    TempDir dir;
    char first[4096], again[4096];
    io_temp_set_seed(4242);
    ASSERT_EQ(io_temp_name_in(first, sizeof first, dir.path().c_str()), 1);
    io_temp_let_go(first);
    ASSERT_EQ(std::remove(first), 0);
    const std::string root = std::string(first).substr(0, std::strlen(first) - 4);
    write_file(root + ".tvx", "the user's image");
    io_temp_set_seed(4242);
    ASSERT_EQ(io_temp_name_in(again, sizeof again, dir.path().c_str()), 1);
    EXPECT_NE(std::string(again), std::string(first));
    io_temp_let_go(again);
    EXPECT_EQ(read_file(root + ".tvx"), "the user's image");
}

TEST(Bytes, SwapsAndCountedWrites) {
    int16_t s = 0x0102;
    io_swap_short(&s);
    EXPECT_EQ(s, 0x0201);
    int32_t l = 0x01020304;
    io_swap_long(&l);
    EXPECT_EQ(l, 0x04030201);
    double d = 1.5, back = d;
    unsigned char before[8], after[8];
    std::memcpy(before, &d, 8);
    io_swap_double(&d);
    std::memcpy(after, &d, 8);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(after[i], before[7 - i]);
    io_swap_double(&d);
    EXPECT_EQ(d, back);

    TempDir dir;
    ND_FILE* f = FILE_New(dir.file("w.bin").c_str());
    ASSERT_TRUE(FILE_TryOpen(f, ND_WRITE, ND_BINARY));
    EXPECT_EQ(make_backup(f), 0);
    EXPECT_EQ(io_write_count(f, "0123456789", 10), 10);
    EXPECT_EQ(io_write_count(f, "ab", 2), 2);
    delete_backup(f);
    ndcore_file_free(f);
    EXPECT_EQ(read_file(dir.file("w.bin")), "0123456789ab");
}

TEST(Files, ExistsFolderAndDelete) {
    TempDir dir;
    write_file(dir.file("a.tvx"), "x");
    write_file(dir.file(".hidden"), "x");
    fs::create_directory(dir.file("sub"));
    fs::create_directory(dir.file("ro"));
    fs::permissions(dir.file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(io_file_exists(dir.file("a.tvx").c_str()), 1);
    EXPECT_EQ(io_file_exists(dir.file("sub").c_str()), 0); // a folder is no file
    EXPECT_EQ(io_file_exists(dir.file("none").c_str()), 0);
    EXPECT_EQ(io_is_folder(dir.file("sub").c_str()), 1);
    EXPECT_EQ(io_is_folder(dir.file("ro").c_str()), 1); // read-only folders too
    EXPECT_EQ(io_is_folder(dir.file(".hidden").c_str()), 0);
    EXPECT_EQ(io_is_folder(dir.file("none").c_str()), 0);
    EXPECT_EQ(io_make_folder(dir.file("new").c_str()), 1);
    EXPECT_EQ(io_is_folder(dir.file("new").c_str()), 1);
    EXPECT_EQ(io_make_folder(dir.file("new").c_str()), 0);
    EXPECT_EQ(io_make_folder(dir.file("x/y").c_str()), 0); // one level only

    EXPECT_EQ(io_delete(dir.file("none").c_str()), -1);
    EXPECT_EQ(io_delete(dir.file("sub").c_str()), -1);
    EXPECT_TRUE(exists(dir.file("sub")));
    EXPECT_EQ(io_delete(dir.file("a.tvx").c_str()), 0);
    EXPECT_FALSE(exists(dir.file("a.tvx")));
    fs::permissions(dir.file("ro"), fs::perms::owner_all);
}

TEST(Files, TrueExtension) {
    const struct {
        const char* name;
        const char* ext;
        int is;
    } cases[] = {{"image.jpg", ".jpg", 1}, {"a.jpg.bak", ".jpg", 0}, {".jpg", ".jpg", 0},
                 {"B.JPG", ".jpg", 1},     {"x.jpg.jpg", ".jpg", 1}, {"x.jpeg", ".jpg", 0},
                 {"x.jpeg", ".jpeg", 1},   {"a.jp", ".jp", 0},       {"jpgjpg", ".jpg", 0},
                 {"image.jpg", "", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(io_true_extension(c.name, c.ext), c.is) << c.name << " " << c.ext;
}

TEST(Files, CompanionDeletionAndQuery) {
    TempDir dir;
    const std::string root = dir.file("img");
    for (const char* ext : {".tvx", ".lck", ".tvi", ".cmt", ".rq", ".pm", ".zo", ".vy", ""})
        write_file(root + ext, "x");
    write_file(dir.file("other.rq"), "x");

    char* q = io_query_analysis_files(root.c_str(), "Tarvex");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "Tarvex Colvane\n"); // the last found in the order 404..411, 410
    kx_free(q);

    io_delete_analysis_files(root.c_str());
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"img", "img.cmt", "img.tvi", "img.tvx", "other.rq"}));
    q = io_query_analysis_files(root.c_str(), "Tarvex");
    EXPECT_STREQ(q, "");
    kx_free(q);

    write_file(root + ".rq", "x");
    write_file(root + ".pm", "x");
    write_file(root + ".zo", "x");
    q = io_query_analysis_files(root.c_str(), "Tarvex");
    EXPECT_STREQ(q, "Tarvex Dravon\n"); // ".zo" is this system's own
    kx_free(q);

    io_delete_files(root.c_str());
    // the image itself and the root-named file (kind 405) stay
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"img", "img.tvx", "other.rq"}));
}

TEST(Files, CopyAndMove) {
    TempDir dir;
    write_file(dir.file("src"), "new content");
    write_file(dir.file("dst"), "old");
    EXPECT_EQ(io_fmgr_copy_file(dir.file("src").c_str(), dir.file("dst").c_str()), 0);
    EXPECT_EQ(read_file(dir.file("dst")), "new content");
    EXPECT_EQ(io_fmgr_copy_file(dir.file("none").c_str(), dir.file("dst").c_str()), -1);
    EXPECT_EQ(read_file(dir.file("dst")), "new content");

    // a destination that cannot be replaced: the source stays, and no
    // temporary file is left behind
    fs::create_directory(dir.file("folder"));
    EXPECT_EQ(io_fmgr_move_file(dir.file("src").c_str(), dir.file("folder").c_str()), -1);
    EXPECT_EQ(io_fmgr_move_file(dir.file("src").c_str(), dir.file("no/such").c_str()), -1);
    EXPECT_TRUE(exists(dir.file("src")));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dst", "folder", "src"}));

    EXPECT_EQ(io_fmgr_move_file(dir.file("src").c_str(), dir.file("moved").c_str()), 0);
    EXPECT_FALSE(exists(dir.file("src")));
    EXPECT_EQ(read_file(dir.file("moved")), "new content");
}

// A copy killed at any of its steps leaves its destination as it was or
// whole, and beside it at most its own held temporary file, which the next
// copy into that folder deletes once nobody has written it for longer than
// a write in flight leaves its file unchanged.
TEST(Files, CopyKilledLeavesOnlyWhatTheNextCopyThereTakes) {
    TempDir dir;
    const std::string report = dir.file("report.csv");
    write_file(report, "the new report");
    int left = 0;
    for (int n = 1;; n++) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        // a folder of its own: the first copy into a folder sweeps it
        const std::string folder = dir.file("kill" + std::to_string(n));
        fs::create_directory(folder);
        const std::string dest = folder + "/plate01.csv";
        write_file(dest, "the old report");
        std::string step;
        if (killed_at_any(
                n, [&] { io_fmgr_copy_file(report.c_str(), dest.c_str()); }, &step) == Killed::DONE)
            break;
        SCOPED_TRACE(step);
        const std::string now = read_file(dest);
        EXPECT_TRUE(now == "the old report" || now == "the new report") << now;
        for (const std::string& f : names_in(folder)) {
            if (f == "plate01.csv") continue;
            EXPECT_TRUE(std::regex_match(f, std::regex("tvw\\d{5}\\.tmp"))) << f << " left";
            age(folder + "/" + f);
            left++;
        }
        ASSERT_EQ(io_fmgr_copy_file(report.c_str(), (folder + "/plate02.csv").c_str()), 0);
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"plate01.csv", "plate02.csv"}));
    }
    EXPECT_GT(left, 0) << "no kill left a temporary file";
}

// The copy's sweep keeps a left temporary file written lately (perhaps
// another machine's copy going on, on a share whose holds are not seen
// here) and one held (a write going on); a copy there later takes the young
// one once it is stale, and the held one once it is let go.
TEST(Files, CopyKeepsYoungAndHeldTemporaries) {
    TempDir dir;
    const std::string report = dir.file("report.csv"), out = dir.file("out");
    write_file(report, "report");
    fs::create_directory(out);
    const std::string old = out + "/tvw00041.tmp", young = out + "/tvw00042.tmp",
                      held = out + "/tvw00043.tmp";
    for (const std::string& f : {old, young, held})
        write_file(f, "left");
    age(old);
    age(held);
    const int hold = win_hold_file(held.c_str(), 0);
    ASSERT_GE(hold, 0);
    const std::string dest = out + "/plate01.csv";
    ASSERT_EQ(io_fmgr_copy_file(report.c_str(), dest.c_str()), 0);
    EXPECT_EQ(names_in(out),
              (std::vector<std::string>{"plate01.csv", "tvw00042.tmp", "tvw00043.tmp"}));
    // later: whatever was left is stale
    const long long stale = io_temp_set_stale_seconds(0);
    ASSERT_EQ(io_fmgr_copy_file(report.c_str(), dest.c_str()), 0);
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"plate01.csv", "tvw00043.tmp"}));
    win_hold_release(hold);
    ASSERT_EQ(io_fmgr_copy_file(report.c_str(), dest.c_str()), 0);
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"plate01.csv"}));
    io_temp_set_stale_seconds(stale);
}

// A copy that cannot be written (a full disk, a folder that cannot be
// changed) fails, leaving the destination as it was and nothing beside it.
TEST(Files, FailedCopyLeavesTheDestinationAsItWas) {
    TempDir dir;
    const std::string report = dir.file("report.csv");
    write_file(report, std::string(4096, 'r'));
    for (Disk d : {Disk::SEAM, Disk::MOUNTED}) {
        SCOPED_TRACE(disk_name(d));
        FullDisk disk(d, 100);
        if (!disk.ok()) continue;
        write_file(disk.file("plate01.csv"), "the old report");
        disk.fill();
        EXPECT_EQ(io_fmgr_copy_file(report.c_str(), disk.file("plate01.csv").c_str()), -1);
        EXPECT_EQ(read_file(disk.file("plate01.csv")), "the old report");
        std::vector<std::string> kept = {"plate01.csv"};
        if (d == Disk::MOUNTED) kept.insert(kept.begin(), FullDisk::filler());
        EXPECT_EQ(names_in(disk.path()), kept);
    }
    ReadOnlyFolder sealed;
    if (!sealed.ok()) return;
    write_file(sealed.file("plate01.csv"), "the old report");
    ASSERT_TRUE(sealed.seal());
    EXPECT_EQ(io_fmgr_copy_file(report.c_str(), sealed.file("plate01.csv").c_str()), -1);
    EXPECT_EQ(read_file(sealed.file("plate01.csv")), "the old report");
    EXPECT_EQ(names_in(sealed.path()), (std::vector<std::string>{"plate01.csv"}));
    EXPECT_TRUE(sealed.unseal());
}

TEST(Files, Locks) {
    TempDir dir;
    const std::string img = dir.file("run.v2/img.tvx");
    fs::create_directory(dir.file("run.v2"));
    EXPECT_EQ(io_is_locked(img.c_str()), 0);
    EXPECT_EQ(io_lock_files(img.c_str()), 0);
    EXPECT_TRUE(exists(dir.file("run.v2/img.lck")));
    EXPECT_EQ(io_is_locked(img.c_str()), 1);
    io_ignore_locks(1);
    EXPECT_EQ(io_is_locked(img.c_str()), 0);
    io_ignore_locks(0);
    EXPECT_EQ(io_unlock_files(img.c_str()), 0);
    EXPECT_FALSE(exists(dir.file("run.v2/img.lck")));
    EXPECT_EQ(io_is_locked(img.c_str()), 0);
    EXPECT_EQ(io_unlock_files(img.c_str()), 0);
    EXPECT_EQ(io_lock_files(dir.file("none/img.tvx").c_str()), -1);
}

TEST(Files, Listing) {
    TempDir dir;
    for (const char* n : {"b.JPG", "a.jpg", "x.jpeg", "c.txt", ".jpg", "C.jpg.bak", "D.Jpg"})
        write_file(dir.file(n), "x");
    int count = -1;
    char** list = io_get_dirext(dir.path().c_str(), &count, "jpg");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(list[0], "a.jpg");
    EXPECT_STREQ(list[1], "b.JPG");
    EXPECT_STREQ(list[2], "D.Jpg");
    for (int i = 0; i < count; i++)
        std::free(list[i]);
    std::free(list);

    EXPECT_EQ(io_get_dirext(dir.path().c_str(), &count, "tif"), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(io_get_dirext(dir.file("none").c_str(), &count, "jpg"), nullptr);

    const char* names[] = {"b", "A", "c"};
    std::qsort(names, 3, sizeof names[0], io_name_compare);
    EXPECT_STREQ(names[0], "A");
    EXPECT_STREQ(names[2], "c");
}
