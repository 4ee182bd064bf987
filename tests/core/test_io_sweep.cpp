// The start-up sweep of the temporary folder: it takes only what a killed
// writer left (the program's own temporary names, an ini write's among
// them, and an older Tarvex's, held by nobody, named by no mark of an
// interrupted replace, and while another program runs there not written
// for a day) and leaves everything else, on fixture folders whose files
// are aged by hand.

#include "core/io_sweep.h"
#include "core/io_temp.h"
#include "platform/win/win_file.h"
#include "platform/win/win_profile.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// aged: the file (or folder) at path last written hours ago.
void aged(const std::string& path, double hours) {
    const auto ago = std::chrono::duration_cast<fs::file_time_type::duration>(
        std::chrono::duration<double, std::ratio<3600>>(hours));
    fs::last_write_time(path, fs::file_time_type::clock::now() - ago);
}

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(folder))
        n.insert(e.path().filename().string());
    return n;
}

// While another program runs in the folder (here a shared hold this test
// takes, as every running program has), only what went a day unwritten.
TEST(TempSweep, TakesOnlyWhatAKilledWriterLeft) {
    TempDir dir;
    const int other = win_hold_shared(dir.file(IO_SWEEP_RUNNING).c_str(), 1);
    ASSERT_GE(other, 0);
    const struct {
        const char* name;
        double hours; // since it was last written
        bool swept;
    } files[] = {
        {"tvx12345.tmp", 48, true},               // a killed report window's report
        {"tvx00000.xml", 25, true},               // and its XML
        {"tvx12346.tmp", 23.5, false},            // written less than a day ago
        {"tvx12347.tmp", 0, false},               // a write going on now
        {"tvx12348.tmp", -2, false},              // written "ahead" by a share's clock
        {"tvx33333.tmp", 48, false},              // the kept header a mark names
        {"tvx44444.tmp", 48, false},              // a new image a mark being written names
        {"tvx1234.tmp", 48, false},               // names the program does not make
        {"tvx123456.tmp", 48, false},             //
        {"tvx1234a.tmp", 48, false},              //
        {"TVX12345.TMP", 48, false},              //
        {"tvx12345.txt", 48, false},              //
        {"tvx12345.tmp.new", 48, false},          //
        {"atvx12345.tmp", 48, false},             //
        {"tvw12345.tmp", 48, true},               // a report this Tarvex made
        {"tvw77777.tmp", 48, false},              // of the root a mark names
        {"plate01.tvx", 48, false},               // an image
        {"plate01.tvr", 48, false},               // the mark of its interrupted replace
        {"plate02.tvr.new", 48, false},           // a mark being written
        {"tarvexw.ini.tvwAb12Cd", 48, true},      // a settings write killed before its rename
        {"devices.ini.tvwx9Z0aQ", 23.5, false},   // and one perhaps going on
        {"tarvexw.ini.bak", 48, false},           // a user's copies, and names the writer
        {"tarvexw.ini.backup", 48, false},        // of the ini files does not make
        {"tarvexw.ini.202401", 48, false},        //
        {"tarvexw.ini.Old123", 48, false},        //
        {"tarvexw.ini.Ab12Cd", 48, false},        //
        {"x.ini.tvwAb12C", 48, false},            //
        {"x.ini.tvwAb12C!", 48, false},           //
        {"x.ini.tvwAb12Cde", 48, false},          //
        {"x.txt.tvwAb12Cd", 48, false},           //
        {"x.INI.tvwAb12Cd", 48, false},           //
        {".ini.tvwAb12Cd", 48, false},            //
        {"tarvexw.ini.tvwAb12Cd.new", 48, false}, //
    };
    for (const auto& f : files) {
        write_file(dir.file(f.name), f.name);
        if (f.hours != 0) aged(dir.file(f.name), f.hours);
    }
    write_file(dir.file("plate01.tvr"),
               "tarvex pair replace 1\ntarget plate01.tvx\nstate renaming\nkept 1:2 "
               "tvx33333.tmp\ndrop 0:0 plate01.zo from tvw77777\nend\n");
    write_file(dir.file("plate02.tvr.new"), "tarvex pair replace 1\nimage 1:3 tvx44444.tmp\n");
    // a folder of a temporary name is no file of a killed writer
    fs::create_directory(dir.file("tvx55555.tmp"));
    aged(dir.file("tvx55555.tmp"), 48);
    std::set<std::string> left;
    for (const auto& f : files)
        if (!f.swept) left.insert(f.name);
    left.insert("tvx55555.tmp");
    left.insert(IO_SWEEP_RUNNING);

    EXPECT_EQ(io_temp_sweep_left(dir.path().c_str()), 4);
    EXPECT_EQ(names_in(dir.path()), left);
    win_hold_release(other);
}

// A program alone in the folder knows that no unheld write is going on:
// whatever nobody holds goes, however fresh, but not what is held, what a
// mark names, nor a time ahead of its clock. From then on it is known to
// run there: a program that starts later is not alone.
TEST(TempSweep, AloneEveryUnheldFileGoesWhateverItsAge) {
    TempDir dir;
    const struct {
        const char* name;
        double hours;
        bool swept;
    } files[] = {
        {"tvx12346.tmp", 0, true},           // written just before a kill
        {"tvx12347.xml", 0.01, true},        //
        {"tvx12348.tmp", -2, false},         // written "ahead" by a share's clock
        {"tvx24680.tmp", 0, false},          // held: a window of this or another run
        {"tvx33333.tmp", 0, false},          // the kept header a mark names
        {"tarvexw.ini.tvwAb12Cd", 0, true},  // a settings write killed before its rename
        {"devices.ini.tvwQw3rTy", 0, false}, // held: one going on
    };
    for (const auto& f : files) {
        write_file(dir.file(f.name), f.name);
        if (f.hours != 0) aged(dir.file(f.name), f.hours);
    }
    write_file(dir.file("plate01.tvr"), "tarvex pair replace 1\ntarget plate01.tvx\nstate "
                                        "renaming\nkept 1:2 tvx33333.tmp\nend\n");
    const int hold = win_hold_file(dir.file("tvx24680.tmp").c_str(), 0);
    ASSERT_GE(hold, 0);
    const int writing = win_hold_file(dir.file("devices.ini.tvwQw3rTy").c_str(), 0);
    ASSERT_GE(writing, 0);
    std::set<std::string> left = {"plate01.tvr", IO_SWEEP_RUNNING};
    for (const auto& f : files)
        if (!f.swept) left.insert(f.name);

    EXPECT_EQ(io_temp_sweep_left(dir.path().c_str()), 3);
    EXPECT_EQ(names_in(dir.path()), left);
    win_hold_release(hold);
    win_hold_release(writing);
    // held shared from now on: no later start can hold it alone
    const int later = win_hold_file(dir.file(IO_SWEEP_RUNNING).c_str(), 0);
    EXPECT_LT(later, 0);
    win_hold_release(later);
    const int shared = win_hold_shared(dir.file(IO_SWEEP_RUNNING).c_str(), 0);
    EXPECT_GE(shared, 0);
    win_hold_release(shared);
}

// A file held (a report window of a run still alive: here a hold this
// test takes) is kept however old; once the hold is gone it is swept. The
// folder defaults to the temporary folder; none set sweeps nothing.
TEST(TempSweep, AHeldFileIsKeptAndTheTemporaryFolderIsTheDefault) {
    TempDir dir;
    const std::string shown = dir.file("tvx24680.tmp"), left = dir.file("tvx13579.xml");
    write_file(shown, "a report still shown");
    write_file(left, "<report/>");
    aged(shown, 72);
    aged(left, 72);
    const int hold = win_hold_file(shown.c_str(), 0);
    ASSERT_GE(hold, 0);
    const std::string kept_dir = io_temp_dir();
    io_set_temp_dir("");
    EXPECT_EQ(io_temp_sweep_left(), 0); // no temporary folder: nothing
    EXPECT_TRUE(fs::exists(left));
    io_set_temp_dir(dir.path().c_str());
    EXPECT_EQ(io_temp_sweep_left(), 1);
    EXPECT_TRUE(fs::exists(shown));
    EXPECT_FALSE(fs::exists(left));
    win_hold_release(hold);
    EXPECT_EQ(io_temp_sweep_left(""), 1);
    EXPECT_FALSE(fs::exists(shown));
    io_set_temp_dir(kept_dir.c_str());
    // a folder that cannot be read sweeps nothing, and says nothing
    EXPECT_EQ(io_temp_sweep_left(dir.file("none").c_str()), 0);
}

// A user may name an image like a temporary ("tvw12345.tvx"): no
// temporary of the program has an image of its root beside it, so nothing
// of that root goes, whatever the letters of the image; a killed writer's
// file of another root beside it still does.
TEST(TempSweep, AnImageNamedLikeATemporaryKeepsItsFiles) {
    TempDir dir;
    const struct {
        const char* name;
        bool swept;
    } files[] = {
        {"tvw12345.tvx", false},     // the user's image
        {"tvw12345.tvi", false},     // and its files
        {"tvw12345.zo", false},      //
        {"tvw12345.cmt", false},     //
        {"tvw12345.tmp", false},     //
        {"tvw12345.xml", false},     //
        {"TVW24680.TVX", false},     // an image in capitals (a folder blind to case)
        {"tvw24680.tmp", false},     //
        {"tvx13579.tvx", false},     // of an older Tarvex's prefix
        {"tvx13579.tmp", false},     //
        {"tvw11111.tvx.bak", false}, // no image: its root's temporary goes
        {"tvw11111.tmp", true},      //
        {"tvw54321.tmp", true},      // a killed report window's
    };
    std::set<std::string> left = {IO_SWEEP_RUNNING};
    for (const auto& f : files) {
        write_file(dir.file(f.name), f.name);
        aged(dir.file(f.name), 48);
        if (!f.swept) left.insert(f.name);
    }

    EXPECT_EQ(io_temp_sweep_left(dir.path().c_str()), 2);
    EXPECT_EQ(names_in(dir.path()), left);
    for (const auto& f : files) {
        if (!f.swept) {
            EXPECT_EQ(read_file(dir.file(f.name)), f.name);
        }
    }
}

// Only a regular file of a temporary name can be a killed writer's: a
// link (whatever it points to), a folder and a pipe of such a name are
// left as they are, and so is what a link points to.
TEST(TempSweep, LeavesLinksFoldersAndPipes) {
    enum { LINK_TO_FILE, LINK_TO_FOLDER, DANGLING_LINK, FOLDER, PIPE };
    const struct {
        const char* what;
        int kind;
    } cases[] = {{"a link to a file", LINK_TO_FILE},
                 {"a link to a folder", LINK_TO_FOLDER},
                 {"a link to nothing", DANGLING_LINK},
                 {"a folder", FOLDER},
                 {"a pipe", PIPE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir, elsewhere;
        const std::string name = dir.file("tvw24680.tmp"), target = elsewhere.file("mine.tmp");
        switch (c.kind) {
        case LINK_TO_FILE:
            write_file(target, "the user's");
            fs::create_symlink(target, name);
            break;
        case LINK_TO_FOLDER:
            fs::create_directory(target);
            fs::create_directory_symlink(target, name);
            break;
        case DANGLING_LINK:
            fs::create_symlink(target, name);
            break;
        case FOLDER:
            fs::create_directory(name);
            break;
        case PIPE:
            ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
            break;
        }
        // a file a killed writer left beside it still goes
        write_file(dir.file("tvw13579.tmp"), "left");

        EXPECT_EQ(io_temp_sweep_left(dir.path().c_str()), 1);
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"tvw24680.tmp", IO_SWEEP_RUNNING}));
        const fs::file_status st = fs::symlink_status(name);
        EXPECT_EQ(fs::is_symlink(st), c.kind <= DANGLING_LINK);
        if (c.kind == LINK_TO_FILE) {
            EXPECT_EQ(read_file(target), "the user's");
        }
        if (c.kind == LINK_TO_FOLDER) {
            EXPECT_TRUE(fs::is_directory(target));
        }
        if (c.kind == FOLDER) {
            EXPECT_TRUE(fs::is_directory(st));
        }
        if (c.kind == PIPE) {
            EXPECT_TRUE(fs::is_fifo(st));
        }
    }
}

// s_sweep_folder, s_swept_during: the folder that sweeping_rename sweeps,
// and what it took (-1: no sweep).
std::string s_sweep_folder;
int s_swept_during = -1;

// sweeping_rename: a start alone in the folder sweeps it between a
// write's end and its rename (a program of the folder that has not swept
// yet, or another one using the ini files).
int sweeping_rename(const char* from, const char* to) {
    s_swept_during = io_temp_sweep_left(s_sweep_folder.c_str());
    return std::rename(from, to);
}

// The temporary file of an ini write, fresh and unheld, would go with a
// start alone in the folder: its writer holds it until it is renamed.
TEST(TempSweep, AnIniWriteGoingOnIsNeverTaken) {
    TempDir dir;
    const std::string ini = dir.file("tarvexw.ini");
    write_file(ini, "[ZO34]\nZoom=1\n");
    s_sweep_folder = dir.path();
    s_swept_during = -1;
    const WIN_RENAME old = win_set_rename(sweeping_rename);
    const int put = win_profile_put(ini.c_str(), "ZO34", "Zoom", "2");
    win_set_rename(old);
    EXPECT_EQ(s_swept_during, 0);
    EXPECT_EQ(put, 1);
    EXPECT_EQ(read_file(ini), "[ZO34]\nZoom=2\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"tarvexw.ini", IO_SWEEP_RUNNING}));
}

} // namespace
