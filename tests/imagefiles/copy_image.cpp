// Copying an image with its companion files: the whole family (but the
// lock file and the root-named file of kind 405), the two required files,
// and copies onto the image itself, however the destination is spelled or
// linked, which are refused with the source untouched.

#include "imagefiles/io_copy.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// family: the files of image root "a" in dir, each holding its own name.
void family(const TempDir& dir, std::initializer_list<const char*> exts) {
    for (const char* ext : exts)
        write_file(dir.file(std::string("a") + ext), std::string("bytes of a") + ext);
}

TEST(CopyImage, CopiesTheFamilyButNotTheLock) {
    TempDir dir;
    family(dir,
           {".tvx", ".tvi", ".cmt", ".zo", ".jw", ".vy", ".hx", ".rq", ".gk", ".pm", ".lck", ""});
    write_file(dir.file("b.jw"), "an old analysis of b");
    ASSERT_EQ(io_copy_image(dir.file("a.tvx").c_str(), dir.file("b.tvx").c_str()), 0);
    for (const char* ext :
         {".tvx", ".tvi", ".cmt", ".zo", ".jw", ".vy", ".hx", ".rq", ".gk", ".pm"})
        EXPECT_EQ(read_file(dir.file(std::string("b") + ext)), std::string("bytes of a") + ext)
            << ext;
    EXPECT_FALSE(exists(dir.file("b.lck")));
    EXPECT_FALSE(exists(dir.file("b"))); // kind 405 has no extension: not copied
    // the source is as it was
    EXPECT_EQ(read_file(dir.file("a.tvx")), "bytes of a.tvx");
}

TEST(CopyImage, TheImageAndItsInformationFileAreEnough) {
    TempDir dir;
    family(dir, {".tvx", ".tvi"});
    // any extension names the image by its root
    EXPECT_EQ(io_copy_image(dir.file("a.tif").c_str(), dir.file("c.jpg").c_str()), 0);
    EXPECT_EQ(read_file(dir.file("c.tvx")), "bytes of a.tvx");
    EXPECT_EQ(read_file(dir.file("c.tvi")), "bytes of a.tvi");
    EXPECT_FALSE(exists(dir.file("c.cmt")));
}

TEST(CopyImage, AMissingRequiredFileFails) {
    TempDir dir;
    family(dir, {".tvx", ".zo"});
    EXPECT_EQ(io_copy_image(dir.file("a.tvx").c_str(), dir.file("b.tvx").c_str()), -1);
    EXPECT_TRUE(exists(dir.file("b.tvx"))); // copied before the ".tvi" was missed; kept
    EXPECT_FALSE(exists(dir.file("b.zo")));
    EXPECT_EQ(io_copy_image(dir.file("none.tvx").c_str(), dir.file("d.tvx").c_str()), -1);
    EXPECT_FALSE(exists(dir.file("d.tvx")));
    EXPECT_EQ(io_copy_image_file(dir.file("none.tvi").c_str(), dir.file("d.tvi").c_str()), -1);
}

TEST(CopyImage, OntoItselfIsRefused) {
    TempDir dir;
    family(dir, {".tvx", ".tvi", ".zo"});
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(dir.file("a.tvx"), dir.file("sub/link.tvx"));
    std::filesystem::create_hard_link(dir.file("a.tvx"), dir.file("hard.tvx"));
    const std::string same[] = {
        dir.file("a.tvx"),        dir.file("sub/../a.tvx"),
        dir.file("./a.tif"),      // the same root
        dir.file("sub/link.tvx"), // a symbolic link to the image
        dir.file("hard.tvx"),     // a second name of the same file
    };
    for (const std::string& to : same) {
        EXPECT_EQ(io_copy_image(dir.file("a.tvx").c_str(), to.c_str()), -1) << to;
        EXPECT_EQ(read_file(dir.file("a.tvx")), "bytes of a.tvx") << to;
        EXPECT_EQ(read_file(dir.file("a.tvi")), "bytes of a.tvi") << to;
    }
    EXPECT_EQ(io_copy_image_file(dir.file("a.zo").c_str(), dir.file("sub/../a.zo").c_str()), -1);
    // a destination that does not exist is never the same file
    EXPECT_EQ(io_same_file(dir.file("a.tvx").c_str(), dir.file("new.tvx").c_str()), 0);
}

TEST(CopyImage, ReplacesAnExistingDestination) {
    TempDir dir;
    family(dir, {".tvx", ".tvi"});
    write_file(dir.file("b.tvx"), "an older, longer image file than the new one");
    write_file(dir.file("b.tvi"), "old");
    ASSERT_EQ(io_copy_image(dir.file("a.tvx").c_str(), dir.file("b.tvx").c_str()), 0);
    EXPECT_EQ(read_file(dir.file("b.tvx")), "bytes of a.tvx");
    EXPECT_EQ(read_file(dir.file("b.tvi")), "bytes of a.tvi");
}

} // namespace
