// The container written and read back: image-information files with image
// header blocks, their big-endian and short twins made by an independent
// writer, analysis files with their text part, and the layout of what the
// writers produce checked by an independent reader.

#include "core/io_name.h"
#include "imagefiles/io_ascii.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrapp.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndtest.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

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
