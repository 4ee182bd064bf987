// The file pickers and the directory chooser, answered by the toolkit's
// test driver.

#include "core/io_pick.h"
#include "core/kx_mem.h"
#include "core/zo_msg.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "tests/core/installation.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(Pickers, FileList) {
    TempDir f;
    for (const char* n : {"a.tif", "b.tif", "c.tif", "a.jpg"})
        write_file(f.file(n), "x");
    char** list = nullptr;
    int chosen = -1;
    ndtest_answer_files({f.file("a.tif"), f.file("b.tif"), f.file("c.tif")});
    ASSERT_EQ(io_win32_filelist(&list, "Import...", f.path().c_str(), nullptr, "TIFF Files (*.tif)",
                                1, 1, 1, 1, &chosen),
              3);
    EXPECT_EQ(list[0], f.file("a.tif"));
    EXPECT_EQ(list[2], f.file("c.tif"));
    EXPECT_EQ(chosen, 0); // several picks leave it 0
    kx_freelist_msg(list, 3);

    ndtest_answer_files({f.file("a.jpg")}, 2);
    ASSERT_EQ(io_win32_filelist(&list, "Import...", f.path().c_str(), "a.jpg",
                                "TIFF Files (*.tif);;JPEG Files (*.jpg)", 1, 1, 0, 1, &chosen),
              1);
    EXPECT_EQ(list[0], f.file("a.jpg"));
    EXPECT_EQ(chosen, 2);
    kx_freelist_msg(list, 1);
    ASSERT_EQ(ndtest_pickers().size(), 2u);
    EXPECT_EQ(ndtest_pickers()[1].name, "a.jpg");
    EXPECT_EQ(ndtest_pickers()[1].multi, 0);
    EXPECT_EQ(ndtest_pickers()[1].must_exist, 1);

    ndtest_answer_files({});
    EXPECT_EQ(io_win32_filelist(&list, "Import...", nullptr, nullptr, nullptr, 1, 0, 0, 0, &chosen),
              0);
    EXPECT_EQ(list, nullptr);
}

// What a picker takes, with and without must_exist: an existing file
// always, a new name only where the file need not exist (with the default
// extension added, and the picker saying Save), a folder never.
TEST(Pickers, NewNamesOnlyWhereTheFileNeedNotExist) {
    TempDir d;
    write_file(d.file("old.tvx"), "x");
    write_file(d.file("notes"), "x"); // an existing file without an extension
    const struct {
        const char* picked;
        int must_exist;
        const char* path; // null: refused
    } cases[] = {
        {"old.tvx", 1, "old.tvx"}, {"old.tvx", 0, "old.tvx"}, {"new.tvx", 1, nullptr},
        {"new.tvx", 0, "new.tvx"}, {"new", 1, nullptr},       {"new", 0, "new.tvx"},
        {"new.tif", 0, "new.tif"}, // an extension typed is the user's
        {"notes", 1, "notes.tvx"}, // the picker's own rule for a name without one
        {"", 0, nullptr},          // the folder itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picked) + (c.must_exist ? " must exist" : " may be new"));
        size_t opened = ndtest_pickers().size();
        char path[512];
        ndtest_answer_files({d.file(c.picked)});
        int r = 0;
        if (c.path) {
            r = io_win32_singlefile(path, sizeof path, "Destination image...", d.path().c_str(),
                                    "old.tvx", "TVX Files (*.tvx)", ".tvx", 0, c.must_exist);
        } else {
            EXPECT_NONFATAL_FAILURE(
                r = io_win32_singlefile(path, sizeof path, "Destination image...", d.path().c_str(),
                                        "old.tvx", "TVX Files (*.tvx)", ".tvx", 0, c.must_exist),
                "refuses");
        }
        ASSERT_EQ(ndtest_pickers().size(), opened + 1);
        const NdShownPicker& p = ndtest_pickers().back();
        EXPECT_EQ(p.must_exist, c.must_exist);
        EXPECT_EQ(p.save, !c.must_exist);
        EXPECT_EQ(p.default_suffix, ".tvx");
        if (c.path) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(std::string(path), d.file(c.path));
            EXPECT_EQ(p.refused, "");
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_STREQ(path, "");
            EXPECT_EQ(p.refused, d.file(c.picked));
        }
    }
}

TEST(Pickers, SingleFileDefaultExtension) {
    const struct {
        const char* picked;
        const char* path;
    } cases[] = {{"/d/notes", "/d/notes.txt"},
                 {"/d/run.v2/img", "/d/run.v2/img.txt"}, // the folder's '.' is no extension
                 {"/d/notes.md", "/d/notes.md"}};
    for (const auto& c : cases) {
        char path[64];
        ndtest_answer_files({c.picked});
        ASSERT_EQ(io_win32_singlefile(path, sizeof path, "File...", "/d", nullptr,
                                      "Text Files (*.txt)", ".txt", 1, 0),
                  1);
        EXPECT_STREQ(path, c.path);
    }
    char path[64];
    // no filter list: refused before any picker opens
    size_t opened = ndtest_pickers().size();
    EXPECT_EQ(
        io_win32_singlefile(path, sizeof path, "File...", "/d", nullptr, nullptr, ".txt", 1, 0), 0);
    EXPECT_EQ(ndtest_pickers().size(), opened);
    ndtest_answer_files({"/d/a", "/d/b"});
    EXPECT_EQ(io_win32_singlefile(path, sizeof path, "File...", "/d", nullptr, "Text Files (*.txt)",
                                  ".txt", 1, 0),
              0);
    // a path longer than the caller's buffer is refused, not cut (and said)
    ndtest_answer_files({"/d/a-rather-long-file-name.txt"});
    ndtest_answer_alert(NDGW_OK);
    char small[16];
    EXPECT_EQ(io_win32_singlefile(small, sizeof small, "File...", "/d", nullptr,
                                  "Text Files (*.txt)", ".txt", 1, 0),
              0);
    EXPECT_STREQ(small, "");
}

TEST(Pickers, NativeImages) {
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    char folder[64] = "";
    char path[128];
    ndtest_answer_files({"/d/new"});
    ASSERT_EQ(io_win32_singletvx(path, sizeof path, "Destination image...", folder, sizeof folder,
                                 nullptr, 0),
              1);
    EXPECT_STREQ(path, "/d/new.tvx");
    EXPECT_STREQ(folder, "writeable/images"); // the empty folder was given its default
    ASSERT_EQ(ndtest_pickers().size(), 1u);
    EXPECT_EQ(ndtest_pickers()[0].folder, "writeable/images");
    EXPECT_EQ(ndtest_pickers()[0].filter, "TVX Files (*.tvx);;All Files (*.*)");
    EXPECT_EQ(ndtest_pickers()[0].filter_index, 1);

    // without a picker: a name or a full path
    fs::create_directories(inst.writeable() + "images");
    write_file(inst.writeable() + "images/gel1.tvx", "x");
    EXPECT_EQ(io_win32_singletvxNG(path, sizeof path, "", "gel1"), 1);
    EXPECT_STREQ(path, "writeable/images/gel1.tvx");
    EXPECT_EQ(io_win32_singletvxNG(path, sizeof path, "writeable/images/", "gel1"), 1);
    EXPECT_STREQ(path, "writeable/images/gel1.tvx");
    EXPECT_EQ(io_win32_singletvxNG(path, sizeof path, "", "writeable/images/gel1.tvx"), 1);
    EXPECT_EQ(io_win32_singletvxNG(path, sizeof path, "", "gel2"), 0);
}

// A path typed in a picker that is longer than a path may be: every
// picker refuses it whole and says so with the path and the limit, as the
// report export does, rather than doing nothing.
TEST(Pickers, APathTooLongIsRefusedWithItsMessage) {
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    const std::string folder = inst.file(std::string(150, 'f'));
    const std::string path = folder + "/" + std::string(150, 'n') + ".tvx";
    fs::create_directories(folder);
    write_file(path, "x"); // it exists: the picker that opens a file takes it
    const struct {
        const char* what;
        bool tvx;
        int must_exist;
    } cases[] = {{"open", true, 1}, {"destination", true, 0}, {"any file", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ndtest_clear_alerts();
        ndtest_answer_files({path});
        ndtest_answer_alert(NDGW_OK);
        char out[257], start[257] = "";
        const int r = c.tvx ? io_win32_singletvx(out, sizeof out, "Image...", start, sizeof start,
                                                 nullptr, c.must_exist)
                            : io_win32_singlefile(out, sizeof out, "File...", "/d", nullptr,
                                                  "All Files (*.*)", ".txt", 1, c.must_exist);
        EXPECT_EQ(r, 0);
        EXPECT_STREQ(out, "");
        char text[1024];
        std::snprintf(text, sizeof text, zo_msg(ZO_MSG_NAME_TOO_LONG), path.c_str(), 256);
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].kind, NDGW_ALERT_ERROR);
        EXPECT_EQ(ndtest_alerts()[0].text, text);
        EXPECT_EQ(ndtest_pending(), 0);
    }
}

TEST(Pickers, DirectoryChooser) {
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    TempDir dir;
    write_file(dir.file("plain"), "x");
    ndtest_answer_dir(dir.path().c_str());
    const char* got = io_dirname("/");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), dir.path());

    // a missing folder is made
    ndtest_answer_dir(dir.file("made").c_str());
    got = io_dirname(dir.path().c_str());
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(fs::is_directory(dir.file("made")));

    // a file is no folder: an error alert naming it
    ndtest_answer_dir(dir.file("plain").c_str());
    ndtest_answer_alert(NDGW_OK);
    EXPECT_EQ(io_dirname(dir.path().c_str()), nullptr);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, NDGW_ALERT_ERROR);
    EXPECT_NE(ndtest_alerts()[0].text.find(dir.file("plain")), std::string::npos);

    // a folder that cannot be made
    ndtest_answer_dir(dir.file("plain/sub").c_str());
    ndtest_answer_alert(NDGW_OK);
    EXPECT_EQ(io_dirname(dir.path().c_str()), nullptr);
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[1].text, "Failed to create \"" + dir.file("plain/sub") + "\"");

    ndtest_answer_dir(nullptr);
    EXPECT_EQ(io_dirname(dir.path().c_str()), nullptr);
}
