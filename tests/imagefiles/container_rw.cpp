// The container written and read back: image-information files with image
// header blocks, their big-endian and short twins made by an independent
// writer, analysis files with their text part, and the layout of what the
// writers produce checked by an independent reader.

#include "core/io_file.h"
#include "core/io_name.h"
#include "core/mh_alert.h"
#include "imagefiles/io_ascii.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_ip.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrapp.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"
#include "platform/win/win_file.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string DATA = TARVEX_TEST_DATA;

// read_head: the only item of a ".tvi", as an IMG_INFO.
IMG_INFO read_head(const std::string& path) {
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_inf(path.c_str(), &list);
    EXPECT_EQ(n, 1) << path;
    IMG_INFO h{};
    if (n == 1) {
        EXPECT_EQ(list[0]->analysis_type, AT_IMG_INFO);
        EXPECT_NE(list[0]->analysis_ptr, nullptr);
        if (list[0]->analysis_ptr) h = *(IMG_INFO*)list[0]->analysis_ptr;
    }
    io_free_item_list(list, n);
    return h;
}

} // namespace

TEST(ContainerFiles, ImageHeaderRoundTripMatchesTheIndependentWriter) {
    TempDir dir;
    IMG_INFO head = sample_head();
    ItemList list({{AT_IMG_INFO, &head}});
    // the extension of the name given is replaced
    ASSERT_EQ(io_write_inf(dir.file("img.tvx").c_str(), list.get(), list.count()), 0);
    EXPECT_EQ(read_file(dir.file("img.tvi")), read_file(DATA + "/head_ii.tvi"));
    EXPECT_TRUE(same_head(read_head(dir.file("img.tvx")), head));
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "img.tvi")
        << "only the new file is left";
}

TEST(ContainerFiles, BigEndianTwinsReadAsTheirLittleEndianFiles) {
    const IMG_INFO want = sample_head();
    EXPECT_TRUE(same_head(read_head(DATA + "/head_ii.tvi"), want));
    EXPECT_TRUE(same_head(read_head(DATA + "/head_mm.tvi"), want));
}

TEST(ContainerFiles, HeaderBlockEndingShortReadsItsTailAsZero) {
    IMG_INFO want = sample_head();
    want.flags = want.device = want.filter_type = 0;
    want.DEV_Light = want.DEV_BoolOne = want.DEV_BoolTwo = want.DEV_Color = 0;
    want.DEV_Rotate = want.DEV_DPI = 0;
    want.original_height = want.height; // 0 in the block: the image size
    want.original_width = want.width;
    EXPECT_TRUE(same_head(read_head(DATA + "/head_short_ii.tvi"), want));
    EXPECT_TRUE(same_head(read_head(DATA + "/head_short_mm.tvi"), want));
    // the last of two blocks may end short too
    TempDir dir;
    IMG_INFO a = sample_head(), b = sample_head();
    b.width = 99;
    ItemList list({{AT_IMG_INFO, &a}, {AT_IMG_INFO, &b}});
    ASSERT_EQ(io_write_inf(dir.file("two").c_str(), list.get(), 2), 0);
    cut_file(dir.file("two.tvi"), 28 + 40 + 60 + 36);
    ANALYSIS_ITEM** got = nullptr;
    ASSERT_EQ(io_read_inf(dir.file("two").c_str(), &got), 2);
    EXPECT_TRUE(same_head(*(IMG_INFO*)got[0]->analysis_ptr, a));
    EXPECT_EQ(((IMG_INFO*)got[1]->analysis_ptr)->width, 99);
    EXPECT_EQ(((IMG_INFO*)got[1]->analysis_ptr)->flags, 0);
    io_free_item_list(got, 2);
}

TEST(ContainerFiles, IndependentReaderAgreesOnOffsetsLengthsVersionsAndCounts) {
    TempDir dir;
    IMG_INFO a = sample_head(), b = sample_head();
    b.device = IDEV_CAMERA16;
    b.DEV_Light = 250;
    b.original_height = b.original_width = 0;
    char comment[] = "Gel 3, lanes 1-12";
    // the text item is skipped in a ".tvi"
    ItemList inf({{AT_IMG_INFO, &a}, {ZO_IMAGE_COMMENT, comment}, {AT_IMG_INFO, &b}});
    ASSERT_EQ(io_write_inf(dir.file("img").c_str(), inf.get(), inf.count()), 0);
    ItemList app({{ZO_IMAGE_COMMENT, comment}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), app.get(), 1, AP_TARVEX), 0);

    // two blocks: the first at 28 + 2 x 20
    EXPECT_EQ(python_check({dir.file("img.tvi"), dir.file("img.zo")}),
              "file 188 II 2\n"
              "token 1 68 60 0 1\n"
              "head 480 640 2 85 -3 85 -3 12 60000 16420 30 2 668000a0 500 700\n"
              "token 1 128 60 0 1\n"
              "head 480 640 2 85 -3 85 -3 12 60000 16420 7 2 668001f4 0 0\n"
              "end 0\n"
              "file 28 II 0\n"
              "end 0\n");
    EXPECT_EQ(read_file(dir.file("img.cmt")), comment);
}

TEST(ContainerFiles, TextOnlyAnalysisFileReadsAsOneTextItem) {
    TempDir dir;
    char comment[] = "first line\nsecond line";
    ItemList list({{ZO_IMAGE_COMMENT, comment}});
    ASSERT_EQ(io_write_app(dir.file("gel.tvx").c_str(), list.get(), 1, AP_TARVEX), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("gel.zo")), 28u);
    EXPECT_EQ(read_file(dir.file("gel.cmt")), "first line\r\nsecond line"); // as Windows has it

    ANALYSIS_ITEM** got = nullptr;
    ASSERT_EQ(io_read_app(dir.file("gel.tvx").c_str(), AP_TARVEX, &got), 1);
    EXPECT_EQ(got[0]->analysis_type, ZO_IMAGE_COMMENT);
    EXPECT_STREQ((const char*)got[0]->analysis_ptr, comment);
    io_free_item_list(got, 1);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST(ContainerFiles, TextPartOfEachKindAndWindowsLineEnds) {
    const struct {
        int kind;
        const char* ext;
        int text_type;
    } cases[] = {{AP_TARVEX, ".zo", 507},
                 {AP_HALVORY, ".jw", 509},
                 {AP_COLVANE, ".vy", 508},
                 {AP_NUVELLE, ".rq", 502},
                 {AP_ROOT, "", 503}};
    for (const auto& c : cases) {
        TempDir dir;
        // a comment file from Windows, no analysis file
        write_file(dir.file("img.cmt"), "line one\r\nline two\r\n");
        ANALYSIS_ITEM** got = nullptr;
        ASSERT_EQ(io_read_app(dir.file("img.tvx").c_str(), c.kind, &got), 1) << c.kind;
        EXPECT_EQ(got[0]->analysis_type, c.text_type);
        EXPECT_STREQ((const char*)got[0]->analysis_ptr, "line one\nline two\n");
        io_free_item_list(got, 1);
    }
}

TEST(ContainerFiles, SeveralTextsAreOneFileAndLongCommentsAreCut) {
    TempDir dir;
    char a[] = "one ", b[] = "two";
    ItemList two({{ZO_IMAGE_COMMENT, a}, {ZO_IMAGE_COMMENT, b}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), two.get(), 2, AP_TARVEX), 0);
    ANALYSIS_ITEM** got = nullptr;
    ASSERT_EQ(io_read_app(dir.file("img").c_str(), AP_TARVEX, &got), 1);
    EXPECT_STREQ((const char*)got[0]->analysis_ptr, "one two");
    io_free_item_list(got, 1);

    // 40,000 characters: 32,765 of them and a NUL on disk, and in memory
    std::string text(40000, 'x');
    for (size_t i = 0; i < text.size(); i++)
        text[i] = (char)('a' + i % 26);
    std::vector<char> comment(text.begin(), text.end());
    comment.push_back(0);
    ItemList big({{ZO_IMAGE_COMMENT, comment.data()}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), big.get(), 1, AP_TARVEX), 0);
    EXPECT_EQ(std::strlen(comment.data()), 32765u);
    EXPECT_EQ(read_file(dir.file("img.cmt")), text.substr(0, 32765) + std::string(1, '\0'));
    ASSERT_EQ(io_read_app(dir.file("img").c_str(), AP_TARVEX, &got), 1);
    EXPECT_EQ(std::string((const char*)got[0]->analysis_ptr), text.substr(0, 32765));
    io_free_item_list(got, 1);

    // a longer file from elsewhere gives its first 32,766 characters
    write_file(dir.file("img.cmt"), text);
    ASSERT_EQ(io_read_app(dir.file("img").c_str(), AP_TARVEX, &got), 1);
    EXPECT_EQ(std::string((const char*)got[0]->analysis_ptr), text.substr(0, 32766));
    io_free_item_list(got, 1);

    // exactly 32,766 characters are kept whole
    std::vector<char> edge(32766, 'y');
    edge.push_back(0);
    ItemList at_cap({{ZO_IMAGE_COMMENT, edge.data()}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), at_cap.get(), 1, AP_TARVEX), 0);
    EXPECT_EQ(read_file(dir.file("img.cmt")), std::string(32766, 'y'));
}

TEST(ContainerFiles, FailedWriteKeepsTheOldFiles) {
    open_texts();
    TempDir dir;
    char comment[] = "kept";
    ItemList with_text({{ZO_IMAGE_COMMENT, comment}});
    ASSERT_EQ(io_write_app(dir.file("img").c_str(), with_text.get(), 1, AP_TARVEX), 0);
    const std::string zo = read_file(dir.file("img.zo"));

    // a text item without text fails the write after the analysis file was begun
    with_text.get()[0]->analysis_ptr = nullptr;
    expect_alert();
    EXPECT_EQ(io_write_app(dir.file("img").c_str(), with_text.get(), 1, AP_TARVEX), -6);
    EXPECT_EQ(alert_shown(), "Writing \"" + dir.file("img.zo") +
                                 "\" failed; the file was left as it was.\nCheck that the disk is "
                                 "not full.");
    EXPECT_EQ(read_file(dir.file("img.cmt")), "kept");
    EXPECT_EQ(read_file(dir.file("img.zo")), zo);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2) << "no temporary file is left";
}

// The file system's view of a replace: every sync and rename in order, the
// syncs failing with EIO for files (not folders) while s_fail_file_sync.
std::vector<std::string> s_events;
bool s_fail_file_sync = false;
int record_sync(const char* path) {
    const bool folder = std::filesystem::is_directory(path);
    s_events.push_back(std::string(folder ? "sync folder " : "sync ") + path);
    if (s_fail_file_sync && !folder) {
        errno = EIO;
        return -1;
    }
    return 0;
}
int record_rename(const char* from, const char* to) {
    s_events.push_back(std::string("rename ") + from + " > " + to);
    return std::rename(from, to);
}

// Every file a writer replaces through a temporary file reaches the disk
// before it takes the name, and the name's folder after: the temporary
// file is synced before its rename and the folder after it, so a power cut
// never leaves an empty or cut file under the real name. A temporary file
// whose data cannot be written out is never renamed: the old file stays
// and the writer fails.
TEST(ContainerFiles, EveryReplaceSyncsItsFileBeforeTheRenameAndItsFolderAfter) {
    open_texts();
    TempDir dir;
    char comment[] = "comment";
    IMG_INFO head = sample_head();
    head.width = 4;
    head.height = 2;
    head.bytes = 1;
    auto native = [&] {
        write_file(dir.file("img.tvx"),
                   std::string("II\x01\x00\x04\x00\x00\x00\x02\x00\x00\x00", 12) + "abcdefgh");
        ItemList inf({{AT_IMG_INFO, &head}});
        ASSERT_EQ(io_write_inf(dir.file("img").c_str(), inf.get(), 1), 0);
        write_file(dir.file("img.zo"), "old analysis");
        write_file(dir.file("img.cmt"), "old comment");
        write_file(dir.file("copy.csv"), "old copy");
        write_file(dir.file("report.csv"), "the report");
    };
    struct Case {
        const char* what;
        std::function<int()> write; // 0 when it succeeded
        std::vector<std::string> replaced;
    } cases[] = {
        {"analysis file and comment",
         [&] {
             ItemList list({{ZO_IMAGE_COMMENT, comment}});
             return io_write_app(dir.file("img").c_str(), list.get(), 1, AP_TARVEX);
         },
         {"img.zo", "img.cmt"}},
        {"image information",
         [&] {
             ItemList list({{AT_IMG_INFO, &head}});
             return io_write_inf(dir.file("img").c_str(), list.get(), 1);
         },
         {"img.tvi"}},
        {"a copy",
         [&] {
             return io_fmgr_copy_file(dir.file("report.csv").c_str(), dir.file("copy.csv").c_str());
         },
         {"copy.csv"}},
        {"an image processed in place",
         [&] { return io_imgproc_invert(dir.file("img.tvx").c_str()); },
         {"img.tvi", "img.tvx"}},
    };
    ND_SYNC old_sync = ndcore_set_sync(record_sync);
    WIN_RENAME old_rename = win_set_rename(record_rename);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        native();
        std::vector<std::string> before;
        for (const std::string& f : c.replaced)
            before.push_back(read_file(dir.file(f)));
        s_events.clear();
        s_fail_file_sync = false;
        ASSERT_EQ(c.write(), 0);
        for (const std::string& f : c.replaced) {
            const std::string target = dir.file(f);
            // the rename that put the new file under the name
            size_t at = s_events.size();
            std::string from;
            for (size_t i = 0; i < s_events.size(); i++) {
                const std::string tail = " > " + target;
                if (s_events[i].rfind("rename ", 0) == 0 && s_events[i].size() > tail.size() &&
                    s_events[i].compare(s_events[i].size() - tail.size(), tail.size(), tail) == 0) {
                    at = i;
                    from = s_events[i].substr(7, s_events[i].size() - 7 - tail.size());
                }
            }
            ASSERT_LT(at, s_events.size()) << f << " was not replaced by a rename";
            bool synced_before = false, folder_after = false;
            for (size_t i = 0; i < at; i++)
                synced_before |= s_events[i] == "sync " + from;
            for (size_t i = at + 1; i < s_events.size(); i++)
                folder_after |= s_events[i] == "sync folder " + dir.path();
            EXPECT_TRUE(synced_before) << f << ": " << from << " not synced before its rename";
            EXPECT_TRUE(folder_after) << f << ": the folder not synced after the rename";
        }
        // the data cannot be written out: nothing is renamed over the old files
        native();
        for (size_t k = 0; k < c.replaced.size(); k++)
            before[k] = read_file(dir.file(c.replaced[k]));
        s_events.clear();
        s_fail_file_sync = true;
        mh_set_suppress(1, 0); // the writers' own alerts are not looked at here
        EXPECT_NE(c.write(), 0);
        mh_set_suppress(0, 0);
        s_fail_file_sync = false;
        for (size_t k = 0; k < c.replaced.size(); k++)
            EXPECT_EQ(read_file(dir.file(c.replaced[k])), before[k]) << c.replaced[k];
        // (a replace's own mark beside them may come and go)
        for (const std::string& e : s_events)
            for (const std::string& f : c.replaced)
                EXPECT_FALSE(e.rfind("rename ", 0) == 0 && e.size() > dir.file(f).size() + 3 &&
                             e.compare(e.size() - dir.file(f).size() - 3, std::string::npos,
                                       " > " + dir.file(f)) == 0)
                    << e;
    }
    ndcore_set_sync(old_sync);
    win_set_rename(old_rename);
    // every temporary file went
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"copy.csv", "img.cmt", "img.tvi", "img.tvx",
                                               "img.zo", "report.csv"}));
}
