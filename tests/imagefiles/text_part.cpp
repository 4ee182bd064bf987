// The ".cmt" text part's characters and line ends: comments from Windows
// (Windows-1252, CR LF) read as the program's UTF-8 text, comments written
// with CR LF line ends, and long comments cut between characters.

#include "core/io_name.h"
#include "core/kx_mem.h"
#include "imagefiles/io_ascii.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_wrapp.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string DATA = TARVEX_TEST_DATA;

// comment_of: the text item read beside root ("(none)" when there is none).
std::string comment_of(const std::string& root) {
    ANALYSIS_ITEM** got = nullptr;
    int n = io_read_app(root.c_str(), AP_TARVEX, &got);
    std::string s = "(none)";
    for (int i = 0; i < n; i++)
        if (got[i]->analysis_type == ZO_IMAGE_COMMENT) s = (const char*)got[i]->analysis_ptr;
    io_free_item_list(got, n);
    return s;
}

// save: writes comment as the only item of an analysis file at root.
void save(const std::string& root, char* comment) {
    ItemList list({{ZO_IMAGE_COMMENT, comment}});
    ASSERT_EQ(io_write_app(root.c_str(), list.get(), 1, AP_TARVEX), 0);
}

TEST(TextPart, WindowsCommentReadsAsUnicode) {
    EXPECT_EQ(comment_of(DATA + "/comment_1252"), "Exposure 20 \xC2\xB5s at 37 \xC2\xB0"
                                                  "C\nlane 3: 5 \xC2\xB5g\n");
    // UTF-8 stays as it is
    TempDir dir;
    write_file(dir.file("img.cmt"), "20 \xC2\xB5s \xE2\x80\x94 ok\r\n");
    EXPECT_EQ(comment_of(dir.file("img")), "20 \xC2\xB5s \xE2\x80\x94 ok\n");
}

TEST(TextPart, WrittenInUtf8WithWindowsLineEnds) {
    TempDir dir;
    char comment[] = "line 1\nline 2 \xC2\xB5g\r\nend\n";
    save(dir.file("img"), comment);
    EXPECT_EQ(read_file(dir.file("img.cmt")), "line 1\r\nline 2 \xC2\xB5g\r\nend\r\n");
    EXPECT_EQ(comment_of(dir.file("img")), "line 1\nline 2 \xC2\xB5g\nend\n");
}

TEST(TextPart, LongCommentsAreCutBetweenCharacters) {
    TempDir dir;
    // 32,764 letters and two 2-byte characters: the first would be split at
    // 32,765 bytes, so both go
    std::string text(32764, 'a');
    text += "\xC2\xB5\xC2\xB5";
    std::vector<char> comment(text.begin(), text.end());
    comment.push_back(0);
    save(dir.file("img"), comment.data());
    EXPECT_EQ(std::strlen(comment.data()), 32764u);
    EXPECT_EQ(read_file(dir.file("img.cmt")), std::string(32764, 'a') + std::string(1, '\0'));

    // a longer file from elsewhere, cut inside a character on reading
    write_file(dir.file("img.cmt"), std::string(32765, 'b') + "\xC2\xB5 and more");
    EXPECT_EQ(comment_of(dir.file("img")), std::string(32765, 'b'));
}

TEST(TextPart, Windows1252Conversion) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"\x80 \x9F \x81", "\xE2\x82\xAC \xC5\xB8 \xC2\x81"}, // euro, Y diaeresis, undefined
        {"\xB0\xB5\xE9", "\xC2\xB0\xC2\xB5\xC3\xA9"},         // Latin-1 range
        {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},                 // an overlong form is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},     // nor a surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},     // NUL bytes are kept
        {"\xF0\x9F\x94\xAC", "\xF0\x9F\x94\xAC"},             // four-byte UTF-8 stays
    };
    for (const auto& c : cases) {
        long n = -1;
        char* t = io_text_utf8(c.in.data(), (long)c.in.size(), &n);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::string(t, (size_t)n), c.out) << c.in;
        EXPECT_EQ(t[n], 0);
        kx_free(t);
    }
    EXPECT_EQ(io_utf8_length("ab\xC2", 3), 2);
    EXPECT_EQ(io_utf8_cut("ab\xC2\xB5", 3), 2);
    EXPECT_EQ(io_utf8_cut("ab\xC2\xB5", 2), 2);
}

} // namespace
