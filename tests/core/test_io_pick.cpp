// The file pickers and the directory chooser, answered by the toolkit's
// test driver.

#include "core/io_pick.h"
#include "core/kx_mem.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "tests/core/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(Pickers, FileList) {
    char** list = nullptr;
    int chosen = -1;
    ndtest_answer_files({"/f/a.tif", "/f/b.tif", "/f/c.tif"});
    ASSERT_EQ(io_win32_filelist(&list, "Import...", "/f", nullptr, "TIFF Files (*.tif)", 1, 1, 1, 1,
                                &chosen),
              3);
    EXPECT_STREQ(list[0], "/f/a.tif");
    EXPECT_STREQ(list[2], "/f/c.tif");
    EXPECT_EQ(chosen, 0); // several picks leave it 0
    kx_freelist_msg(list, 3);

    ndtest_answer_files({"/f/a.jpg"}, 2);
    ASSERT_EQ(io_win32_filelist(&list, "Import...", "/f", "a.jpg",
                                "TIFF Files (*.tif);;JPEG Files (*.jpg)", 1, 1, 0, 1, &chosen),
              1);
    EXPECT_STREQ(list[0], "/f/a.jpg");
    EXPECT_EQ(chosen, 2);
    kx_freelist_msg(list, 1);
    ASSERT_EQ(ndtest_pickers().size(), 2u);
    EXPECT_EQ(ndtest_pickers()[1].name, "a.jpg");
    EXPECT_EQ(ndtest_pickers()[1].multi, 0);

    ndtest_answer_files({});
    EXPECT_EQ(io_win32_filelist(&list, "Import...", nullptr, nullptr, nullptr, 1, 0, 0, 0, &chosen),
              0);
    EXPECT_EQ(list, nullptr);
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
    // a path longer than the caller's buffer is refused, not cut
    ndtest_answer_files({"/d/a-rather-long-file-name.txt"});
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
