// Texts of the resource file: escapes read as the characters they stand
// for wherever a text is written (string lists, labels, buttons, titles,
// items), and the program's own resource file shows every text of its
// windows whole.

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two tests write a small resource file into a temporary directory, open it and compare what the
// widgets, string list and title give back with what was written. The third goes through the
// program's own zo.dat: it picks the window names out of the raw text, loads and shows each
// window, and asks of each visible text whether it is shown whole. text_of reads a widget's text
// through a fixed buffer of 512 bytes, and widgets gathers a window's tree for that last check. In
// each test the resource file has to be open before a window of it is loaded.
std::string text_of(ND_WIDGET w) {
    char t[512];
    ndtkit_widget_text(w, t, sizeof t);
    return t;
}

TEST(ResourceTexts, EscapesReadAsTheirCharacters) {
    test_app();
    TempDir tmp;
    // each text as written in the file (XML, so "\\" is one backslash
    // there) and as the program gets it
    const std::pair<const char*, const char*> cases[] = {
        {R"(Two\nlines)", "Two\nlines"},
        {R"(A\tB)", "A\tB"},
        {R"(kept \\n as typed)", "kept \\n as typed"},
        {R"(C:\data\images)", "C:\\data\\images"}, // no escape: as written
        {R"(ends with \)", "ends with \\"},
        {R"(\n)", "\n"},
    };
    std::string dat = "<resources><module name='esc'><window name='esc_win' title='T\\tU'>";
    // Labels go in first and in the order of cases, so child i of the window holds case i; the
    // button and the option menu follow as children 6 and 7.
    for (const auto& c : cases)
        dat += std::string("<label text='") + c.first + "'/>";
    dat += "<push text='OK\\nnow'/><option><item>Red\\nGreen</item></option></window>";
    dat += "<strings name='StrL1'>";
    // The number in n is the index ndres_string is asked for, so one i picks the same case in the
    // string list and among the labels.
    for (size_t i = 0; i < std::size(cases); i++)
        dat += "<s n='" + std::to_string(i) + "'>" + cases[i].first + "</s>";
    dat += "</strings></module></resources>";
    write_file(tmp.file("esc.dat"), dat);
    ASSERT_TRUE(ndres_open("zo", tmp.file("esc.dat").c_str()));
    ND_WIDGET w = ndvgm_load_window("esc", "esc_win");
    ASSERT_NE(w, nullptr);
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(ndres_string("esc", "StrL1", (int)i), std::string(cases[i].second));
        EXPECT_EQ(text_of(ndres_child(w, (int)i)), cases[i].second);
    }
    const int n = (int)std::size(cases);
    EXPECT_EQ(text_of(ndres_child(w, n)), "OK\nnow");
    // The option menu has a single item, and its widget text is that item's label.
    EXPECT_EQ(text_of(ndres_child(w, n + 1)), "Red\nGreen");
    char title[16];
    ndvgm_window_get_title(w, title, sizeof title);
    EXPECT_STREQ(title, "T\tU");
    ndvgm_window_destroy(w);
}

TEST(ResourceTexts, ACutOffTextIsSeen) {
    test_app();
    TempDir tmp;
    write_file(tmp.file("cut.dat"),
               "<resources><module name='cut'><window name='cut_win' w='200' h='120'>"
               "<label text='One line\\nand another' x='5' y='5' w='150' h='40'/>"
               "<label text='One line\\nand another' x='5' y='5' w='150' h='8'/>"
               "<label text='A sentence much too long for this label' x='5' y='50' w='60' "
               "h='20'/>"
               "<label text='Wrapped into the lines it needs' x='5' y='50' w='100' h='60' "
               "wrap='1'/>"
               "<label text='Past the window' x='150' y='50' w='150' h='20'/>"
               "<push text='Combine the colors' x='5' y='90' w='40' h='24'/>"
               "<text x='5' y='90' w='60' h='24'/>"
               "</window></module></resources>");
    ASSERT_TRUE(ndres_open("zo", tmp.file("cut.dat").c_str()));
    ND_WIDGET w = ndvgm_load_window("cut", "cut_win");
    ASSERT_NE(w, nullptr);
    WIN_Init(w);
    ndvgm_window_show(w);
    // 1 is a text shown whole, 0 one cut off, and -1 the text field, which was given no text.
    // Child 1 has the text of child 0 but a height of 8 for two lines; child 4 runs from x 150 to
    // 300 in a window 200 wide.
    const int want[] = {1, 0, 0, 1, 0, 0, -1};
    for (int i = 0; i < (int)std::size(want); i++)
        EXPECT_EQ(ndtest_text_shown(ndres_child(w, i)), want[i]) << "child " << i;
    // The label that just gave 1 gives 0 once hidden, so a 0 alone does not tell a cut-off text
    // from a hidden one.
    ndvgm_hide(ndres_child(w, 0));
    EXPECT_EQ(ndtest_text_shown(ndres_child(w, 0)), 0);
    ndvgm_window_destroy(w);
}

// every widget of a window, depth first
void widgets(ND_WIDGET parent, std::vector<ND_WIDGET>* out) {
    // The parent itself is not added, and out is appended to, not cleared; a widget without
    // children ends the recursion.
    for (int i = 0; i < ndres_child_count(parent); i++) {
        ND_WIDGET c = ndres_child(parent, i);
        out->push_back(c);
        widgets(c, out);
    }
}

TEST(ResourceTexts, EveryWindowOfTheProgramShowsItsTextsWhole) {
    test_app();
    const std::string path = TARVEX_SOURCE_DIR "/resources/zo.dat";
    ASSERT_TRUE(ndres_open("zo", path.c_str()));
    // the windows, by module, as the file names them
    std::ifstream in(path);
    std::string line, module;
    std::vector<std::pair<std::string, std::string>> windows;
    // Both patterns want name as the first attribute, in double quotes; a window written otherwise
    // would not be checked.
    const std::regex mod("<module name=\"([^\"]+)\""), win("<window name=\"([^\"]+)\"");
    std::smatch m;
    while (std::getline(in, line)) {
        // module keeps its value until the next module line, so a window is paired with the last
        // module named above it.
        if (std::regex_search(line, m, mod)) module = m[1];
        if (std::regex_search(line, m, win)) windows.push_back({module, m[1]});
    }
    // Without this, a file that could not be read or matched would leave the list empty and the
    // loop below would pass having checked nothing.
    ASSERT_GT(windows.size(), 5u);
    for (const auto& [mod_name, win_name] : windows) {
        ND_WIDGET w = ndvgm_load_window(mod_name.c_str(), win_name.c_str());
        ASSERT_NE(w, nullptr) << win_name;
        ndvgm_window_show(w);
        std::vector<ND_WIDGET> all;
        widgets(w, &all);
        for (ND_WIDGET c : all) {
            std::string t = text_of(c);
            // Hidden widgets are left out because they give 0 even when their text would fit.
            if (t.empty() || !ndvgm_is_visible(c)) continue;
            // This looks for a backslash followed by the letter n; a real line break passes.
            EXPECT_EQ(t.find("\\n"), std::string::npos) << win_name << ": " << t;
            EXPECT_NE(ndtest_text_shown(c), 0) << win_name << ": \"" << t << "\" is cut off";
        }
        ndvgm_window_destroy(w);
    }
}

} // namespace
