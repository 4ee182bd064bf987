// The private-profile reader and writer under the ini configuration: the
// Windows rules that ini files made on Windows rely on.

#include "platform/win/win_profile.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string get(const std::string& path, const char* section, const char* key,
                const char* dflt = "none") {
    char out[64];
    win_profile_get(path.c_str(), section, key, dflt, out, sizeof out);
    return out;
}

} // namespace

TEST(Profile, Reading) {
    TempDir dir;
    const std::string ini = dir.file("a.ini");
    write_file(ini, "\xEF\xBB\xBF[First]\r\n"
                    "Key=first\r\n"
                    "  key = second \r\n"
                    "; Other=commented\r\n"
                    "Quoted=\"  spaced  \"\r\n"
                    "Single='x'\r\n"
                    "Unbalanced=\"x\r\n"
                    "NoEquals\r\n"
                    "[ second ]\r\n"
                    "Other=2\r\n"
                    "[FIRST]\r\n"
                    "Late=ignored\r\n");
    const struct {
        const char *section, *key, *value;
    } cases[] = {
        {"first", "KEY", "first"},         // names without case; the first duplicate wins
        {"First", "Other", "none"},        // a comment line is no key
        {"First", "Quoted", "  spaced  "}, // one pair of quotes dropped, what they hold kept
        {"First", "Single", "x"},          {"First", "Unbalanced", "\"x"},
        {"First", "NoEquals", "none"},     {"Second", "Other", "2"}, // blanks around a section name
        {"First", "Late", "none"}, // only the first section of a name is read
        {"Third", "Key", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(ini, c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(get(dir.file("missing.ini"), "First", "Key", "dflt"), "dflt");
    EXPECT_EQ(win_profile_has(ini.c_str(), "first", "quoted"), 1);
    EXPECT_EQ(win_profile_has(ini.c_str(), "first", "Other"), 0);
    // the whole length is reported, so a cut copy can be told
    char small[4];
    EXPECT_EQ(win_profile_get(ini.c_str(), "First", "Key", "", small, sizeof small), 5);
    EXPECT_STREQ(small, "fir");
}

TEST(Profile, WritingKeepsEveryOtherLine) {
    TempDir dir;
    const std::string ini = dir.file("a.ini");
    write_file(ini, "; head\n[A]\nx = 1\n\n; a remark\n[B]\ny=2\n");
    ASSERT_EQ(win_profile_put(ini.c_str(), "a", "Z", "new"), 1); // at the end of its section
    ASSERT_EQ(win_profile_put(ini.c_str(), "A", "X", "3"), 1);   // replaced where it was
    ASSERT_EQ(win_profile_put(ini.c_str(), "C", "w", ""), 1);    // a new section at the end
    EXPECT_EQ(read_file(ini), "; head\n[A]\nX=3\nZ=new\n\n; a remark\n[B]\ny=2\n[C]\nw=\n");
    // what cannot be one profile line is refused and the file kept
    const std::string before = read_file(ini);
    EXPECT_EQ(win_profile_put(ini.c_str(), "A", "k=v", "1"), 0);
    EXPECT_EQ(win_profile_put(ini.c_str(), "A", "", "1"), 0);
    EXPECT_EQ(win_profile_put(ini.c_str(), "A]", "k", "1"), 0);
    EXPECT_EQ(win_profile_put(ini.c_str(), "A", "k", "1\r\n[B]"), 0);
    EXPECT_EQ(win_profile_put(dir.file("no/dir.ini").c_str(), "A", "k", "1"), 0);
    EXPECT_EQ(read_file(ini), before);
}
