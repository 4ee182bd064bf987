// Windows, callbacks, modal runs and the test driver, on the tests' own
// resource file.

#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every message a callback saw, as "index:message" for children and
// "w:message" for the window.
std::vector<std::string> s_seen;
// While true, WinNfy answers NDMSG_CLOSE with 0 before the default handler sees it, so neither a
// close nor a destroy takes the window down.
bool s_keep_close = false;
ND_WIDGET s_win = nullptr;
std::vector<ND_WIDGET> s_children; // kept: a destroyed window answers no queries

// Compares pointers only, so it also works for a widget that is being destroyed. Only the window's
// direct children are listed; a nested widget gives "?".
std::string tag(ND_WIDGET w) {
    for (size_t i = 0; i < s_children.size(); i++)
        if (s_children[i] == w) return std::to_string(i);
    return w == s_win ? "w" : "?";
}

// The message is recorded before anything is decided, so a close that is kept back still counts in
// s_seen. Escape ends a modal run with 0, where OkNfy ends it with 1.
int WinNfy(ND_WIDGET w, int msg) {
    s_seen.push_back(tag(w) + ":" + std::to_string(msg));
    if (msg == NDMSG_CLOSE && s_keep_close) return 0; // kept back
    int r = ndvgm_window_default(w, msg);
    if (msg == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_end_modal(w, 0);
    return r;
}

// Set on each direct child whatever its kind. Tests that drive the option menu replace it with a
// callback ending in ndtkit_option_default.
int ChildNfy(ND_WIDGET w, int msg) {
    s_seen.push_back(tag(w) + ":" + std::to_string(msg));
    return ndtkit_button_default(w, msg);
}

// Ends the run without passing the activation on to the button default. The window stays alive, so
// the same dialog can run again.
int OkNfy(ND_WIDGET w, int msg) {
    if (msg == NDMSG_ACTIVATE) {
        ndvgm_window_end_modal(w, 1);
        return 0;
    }
    return ndtkit_button_default(w, msg);
}

bool contains(const std::string& s) {
    for (const auto& x : s_seen)
        if (x == s) return true;
    return false;
}

// The callbacks must be in place before WIN_Init and ndvgm_window_show. Loading happens before any
// callback is set, so a message 0 found in s_seen can only have been sent after the load.
class Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
        // These globals outlive a test, so the previous test's messages and close setting are
        // dropped before the new window can send anything.
        s_seen.clear();
        s_keep_close = false;
        s_win = ndvgm_load_window("tst", "tst_win");
        ASSERT_NE(s_win, nullptr);
        ndres_set_callback(s_win, WinNfy);
        s_children.clear();
        for (int i = 0; i < ndres_child_count(s_win); i++) {
            s_children.push_back(ndres_child(s_win, i));
            ndres_set_callback(s_children.back(), ChildNfy);
        }
        WIN_Init(s_win);
        ndvgm_window_show(s_win);
    }
    void TearDown() override {
        if (ndvgm_window_is_alive(s_win)) {
            // With the flag still set by a test, WinNfy would refuse this destroy too and the
            // window would live on into the next test.
            s_keep_close = false;
            ndvgm_window_destroy(s_win);
        }
        // Nothing may be left pending, or a later test's dialog could take an answer that was
        // queued for this one.
        EXPECT_EQ(ndtest_pending(), 0);
    }
};

TEST_F(Windows, ChildrenByIndexAlsoNested) {
    EXPECT_EQ(ndres_child_count(s_win), 8);
    // The group counts as one of the window's 8 children; its own three are reached only through
    // it.
    ND_WIDGET group = ndres_child(s_win, 2);
    ASSERT_EQ(ndres_child_count(group), 3);
    ND_WIDGET field = ndres_child(group, 2);
    EXPECT_STREQ(ndvgm_widget_name(field), "field");
    char text[32];
    ndtkit_widget_text(ndres_child(s_win, 1), text, sizeof text);
    EXPECT_STREQ(text, "Cancel");
    EXPECT_EQ(ndtkit_toggle_get(ndres_child(group, 0)), 1);
    // Valid indexes run from 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(ndres_child(s_win, 8), nullptr); // out of range: null, with a message
    EXPECT_NE(std::string(ndres_last_error()).find("no child 8"), std::string::npos);
}

// The entries hold raw message numbers: the press must show up as 150 at child 1, the key as 106
// at child 0 and the close as 171 at the window.
TEST_F(Windows, CreatePressKeyAndCloseReachTheCallbacks) {
    EXPECT_TRUE(contains("w:0"));
    EXPECT_TRUE(contains("1:0"));
    ndtest_press_child(s_win, 1);
    EXPECT_TRUE(contains("1:150"));
    ndtest_key(ndres_child(s_win, 0), NDKEY_CHAR, 'x');
    EXPECT_TRUE(contains("0:106"));
    ndtest_close(s_win);
    EXPECT_TRUE(contains("w:171"));
    EXPECT_FALSE(ndvgm_window_is_alive(s_win));
    // destroy reaches the children first, then the window
    auto child = std::find(s_seen.begin(), s_seen.end(), "1:1");
    auto win = std::find(s_seen.begin(), s_seen.end(), "w:1");
    // Both entries must exist before their order is compared: a missing window message would give
    // end(), which lies after any child entry and would pass.
    ASSERT_NE(child, s_seen.end());
    ASSERT_NE(win, s_seen.end());
    EXPECT_LT(child, win);
}

TEST_F(Windows, CloseKeptBackKeepsTheWindow) {
    s_keep_close = true;
    ndtest_close(s_win);
    // The destroy asks the window first as well, so 171 is seen twice, once for each call, and the
    // destroy message 1 is not sent.
    ndvgm_window_destroy(s_win);
    EXPECT_TRUE(ndvgm_window_is_alive(s_win));
    EXPECT_EQ(std::count(s_seen.begin(), s_seen.end(), "w:171"), 2);
    EXPECT_FALSE(contains("w:1"));
}

TEST_F(Windows, TheTitleReadsBackAsSet) {
    char t[8];
    ndvgm_window_set_title(s_win, "Gel Station : gel12");
    // The return value is the full title length, 19, not what fitted: t takes 7 characters and the
    // terminating null.
    EXPECT_EQ(ndvgm_window_get_title(s_win, t, sizeof t), 19);
    EXPECT_STREQ(t, "Gel Sta"); // cut to the buffer
    ndvgm_window_set_title(s_win, "");
    EXPECT_EQ(ndvgm_window_get_title(s_win, t, sizeof t), 0);
    EXPECT_STREQ(t, "");
}

TEST_F(Windows, ModalEndsWithOkOrEscape) {
    ndres_set_callback(ndres_child(s_win, 0), OkNfy);
    // The answer is queued first because ndvgm_window_run_modal returns only when the run has
    // ended; the lambda then acts on the dialog from inside the run.
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 0); });
    EXPECT_EQ(ndvgm_window_run_modal(s_win), 1);
    EXPECT_TRUE(ndvgm_window_is_alive(s_win));

    // Escape: the dialog's default closes it, and the run ends with 0
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); });
    EXPECT_EQ(ndvgm_window_run_modal(s_win), 0);
    EXPECT_FALSE(ndvgm_window_is_alive(s_win));
}

// A modal run blocks the program's other windows while it runs and gives
// them back when it ends, also when its owner keeps the dialog open a while
// (a panel opened right after a lane count, say): left blocked, a window
// takes no pointer input at all.
TEST_F(Windows, AModalRunBlocksTheOtherWindowsOnlyWhileItRuns) {
    // TearDown knows only s_win, so this second window has to be destroyed by the test itself.
    ND_WIDGET other = ndvgm_load_window("tst", "cap_win");
    ASSERT_NE(other, nullptr);
    WIN_Init(other);
    ndvgm_window_show(other);
    EXPECT_EQ(ndtest_window_blocked(other), 0);
    ndres_set_callback(ndres_child(s_win, 0), OkNfy);
    for (int round = 0; round < 2; round++) { // a kept dialog can run again
        // Stays -1 if the answer is never called, which sets that case apart from a window found
        // unblocked (0).
        int during = -1;
        ndtest_answer_modal([&](ND_WIDGET w) {
            during = ndtest_window_blocked(other);
            ndtest_press_child(w, 0);
        });
        EXPECT_EQ(ndvgm_window_run_modal(s_win), 1);
        EXPECT_EQ(during, 1) << round;
        ASSERT_TRUE(ndvgm_window_is_alive(s_win));
        EXPECT_EQ(ndtest_window_blocked(other), 0) << round;
        EXPECT_EQ(ndtest_window_blocked(s_win), 0) << round;
    }
    // Destroying the former modal window must not block the other one again.
    ndvgm_window_destroy(s_win);
    EXPECT_EQ(ndtest_window_blocked(other), 0);
    ndvgm_window_destroy(other);
}

TEST_F(Windows, ModalWithoutAnswerFailsAtOnce) {
    // The macro wants exactly one failure, the driver's own. If the run returned anything but 0,
    // the inner EXPECT_EQ would add a second failure and the test would fail.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ndvgm_window_run_modal(s_win), 0), "no queued answer");
    // Starts at -1 so that the 0 checked below must have come from the alert.
    int answer = -1;
    EXPECT_NONFATAL_FAILURE(answer = ndgw_alert_run(ndgw_alert_info(), "hello"),
                            "no queued answer");
    EXPECT_EQ(answer, 0);
}

TEST_F(Windows, TextOptionSliderAndMenuMessages) {
    // Static, so the lambdas below can use it without a capture; a capturing lambda does not
    // convert to a plain callback function. It keeps its contents if the test is repeated, hence
    // the clear.
    static std::vector<int> got;
    got.clear();
    ND_WIDGET field = ndres_child(ndres_child(s_win, 2), 2);
    ndres_set_callback(field, [](ND_WIDGET w, int msg) {
        got.push_back(msg);
        return ndtkit_text_default(w, msg);
    });
    ndtest_type(field, "12.5");
    char text[16];
    ndtkit_text_get(field, text, sizeof text);
    EXPECT_STREQ(text, "12.5");
    EXPECT_NE(std::find(got.begin(), got.end(), NDMSG_TEXT_CHANGED), got.end());

    ND_WIDGET option = ndres_child(s_win, 4);
    ndres_set_callback(option, [](ND_WIDGET w, int msg) {
        got.push_back(msg);
        return ndtkit_option_default(w, msg);
    });
    ndtest_choose(option, 1);
    EXPECT_EQ(ndtkit_option_get_index(option), 1);
    // The choice must be the last message sent, while for the typed text it is enough that a
    // change was reported at some point.
    EXPECT_EQ(got.back(), NDMSG_OPTION);

    ND_WIDGET slider = ndres_child(s_win, 5);
    int lo, hi;
    ndtkit_slider_get_range(slider, &lo, &hi);
    EXPECT_EQ(hi, 50);
    ndtest_slide(slider, 20);
    EXPECT_EQ(ndtkit_slider_get_value(slider), 20);

    // The chosen entry is not part of the message: the callback sees only 194, and the id 110 is
    // read from the menu bar.
    ndtest_menu(s_win, 110);
    EXPECT_TRUE(contains("w:194"));
    EXPECT_EQ(ndvgm_menu_selected_id(ndvgm_window_menubar(s_win)), 110);
}

// A field tells the user's edit from the program's text, even when the
// user typed the very text the program had set.
TEST_F(Windows, ATextFieldTellsWhetherTheUserEditedIt) {
    ND_WIDGET field = ndres_child(ndres_child(s_win, 2), 2);
    ndtkit_text_set(field, "299");
    EXPECT_EQ(ndtkit_text_edited(field), 0);
    // Typing the same "299" leaves the text as it was, so comparing texts could not detect this
    // edit; the field has to keep a mark, which ndtkit_text_set clears.
    ndtest_type(field, "299");
    EXPECT_EQ(ndtkit_text_edited(field), 1);
    ndtkit_text_set(field, "300");
    EXPECT_EQ(ndtkit_text_edited(field), 0);
    EXPECT_EQ(ndtkit_text_edited(ndres_child(s_win, 4)), 0); // an option menu
}

TEST_F(Windows, AnOptionMenuEnablesItsEntriesBeforeItsPopUpOpens) {
    static std::vector<int> got;
    got.clear();
    ND_WIDGET option = ndres_child(s_win, 4);
    // the callback allows only the first entry while the pop-up is open
    ndres_set_callback(option, [](ND_WIDGET w, int msg) {
        got.push_back(msg);
        if (msg == NDMSG_OPTION_OPENING) ndtkit_option_enable(w, 1, 0);
        return ndtkit_option_default(w, msg);
    });
    EXPECT_EQ(ndtkit_option_is_enabled(option, 1), 1);
    // Choosing entry 0 first sends the opening message, in which the callback disables entry 1,
    // and then the choice. The disabled state remains after the pop-up has closed.
    ndtest_choose(option, 0);
    EXPECT_EQ(got, (std::vector<int>{NDMSG_OPTION_OPENING, NDMSG_OPTION}));
    EXPECT_EQ(ndtkit_option_is_enabled(option, 1), 0);
    EXPECT_EQ(ndtkit_option_is_enabled(option, 0), 1);
    EXPECT_EQ(ndtkit_option_is_enabled(option, 2), 0); // no such entry
    got.clear();
    // The pop-up still opens, so the opening message arrives, but the refused choice sends no
    // NDMSG_OPTION and the index stays 0.
    EXPECT_NONFATAL_FAILURE(ndtest_choose(option, 1), "not enabled");
    EXPECT_EQ(ndtkit_option_get_index(option), 0);
    EXPECT_EQ(got, (std::vector<int>{NDMSG_OPTION_OPENING}));
    ndtkit_option_enable(option, 1, 1);
    EXPECT_EQ(ndtkit_option_is_enabled(option, 1), 1);
}

TEST_F(Windows, APointerWarpIsWhereThePointerIsAfterwards) {
    ND_WIDGET area = ndres_child(s_win, 6);
    // Drops a warp recorded earlier, so that the first query can expect 0.
    ndtest_clear_warp();
    ND_WIDGET to = nullptr;
    ND_POINT p{-1, -1};
    EXPECT_EQ(ndtest_pointer_warped(&to, &p), 0);
    ndvgm_pointer_warp(area, 17, 23);
    ASSERT_EQ(ndtest_pointer_warped(&to, &p), 1);
    EXPECT_EQ(to, area);
    EXPECT_EQ(p.x, 17);
    EXPECT_EQ(p.y, 23);
    ND_POINT now;
    // The position is asked relative to the same widget as the warp, so the numbers must match
    // exactly.
    ndvgm_pointer_pos(area, &now);
    EXPECT_EQ(now.x, 17);
    EXPECT_EQ(now.y, 23);
    ndvgm_pointer_warp(nullptr, 1, 1); // nothing to warp over: the last target stays
    ASSERT_EQ(ndtest_pointer_warped(&to, &p), 1);
    EXPECT_EQ(to, area);
}

TEST_F(Windows, AlertsAndPickersAnswerFromTheQueue) {
    ndtest_answer_alert(NDGW_YES);
    ND_ALERT a = ndgw_alert_new(NDGW_ALERT_YES_NO);
    EXPECT_EQ(ndgw_alert_run(a, "Save image?"), NDGW_YES);
    ndgw_alert_free(a);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "Save image?");
    EXPECT_EQ(ndtest_alerts()[0].kind, NDGW_ALERT_YES_NO);

    TempDir tmp;
    write_file(tmp.file("a.tif"), "x");
    write_file(tmp.file("b.tif"), "x");
    ndtest_answer_files({tmp.file("a.tif"), tmp.file("b.tif")});
    // An empty list stands for a cancelled dialog. Answers are used in the order queued, so the
    // second call returns 0 and must also empty the two paths left by the first.
    ndtest_answer_files({});
    std::vector<std::string> paths;
    NDGW_FILE_REQUEST req;
    req.multi = 1;
    EXPECT_EQ(ndgw_file_dialog(req, paths), 1);
    EXPECT_EQ(paths.size(), 2u);
    EXPECT_EQ(ndgw_file_dialog(req, paths), 0);
    EXPECT_TRUE(paths.empty());

    ndtest_answer_dir("/tmp");
    char dir[64];
    EXPECT_EQ(ndgw_dir_dialog_run("Folder", "/", dir, sizeof dir), 1);
    EXPECT_STREQ(dir, "/tmp");
}

TEST_F(Windows, PickerReportsItsFilterAndRequest) {
    TempDir data;
    write_file(data.file("a.jpg"), "x");
    write_file(data.file("a.tif"), "x");
    NDGW_FILE_REQUEST req;
    req.title = "Import...";
    req.folder = data.path().c_str();
    req.filter = "TIFF Files (*.tif);;JPEG Files (*.jpg)";
    // The index counts from 1: 2 is the JPEG entry, the second of the two parted by ";;".
    req.filter_index = 2;
    std::vector<std::string> paths;
    int chosen = 0;
    // Without a filter in the answer, chosen reports the request's own index, 2; the next answer
    // passes 1 and overrides it.
    ndtest_answer_files({data.file("a.jpg")}); // the filter it opened with
    EXPECT_EQ(ndgw_file_dialog(req, paths, &chosen), 1);
    EXPECT_EQ(chosen, 2);
    ndtest_answer_files({data.file("a.tif")}, 1); // the user chose the first filter
    EXPECT_EQ(ndgw_file_dialog(req, paths, &chosen), 1);
    EXPECT_EQ(chosen, 1);
    ASSERT_EQ(ndtest_pickers().size(), 2u);
    EXPECT_EQ(ndtest_pickers()[0].title, "Import...");
    EXPECT_EQ(ndtest_pickers()[0].folder, data.path());
    EXPECT_EQ(ndtest_pickers()[0].filter, req.filter);
    EXPECT_EQ(ndtest_pickers()[0].filter_index, 2);
}

TEST_F(Windows, GrabWritesAPng) {
    TempDir tmp;
    std::string png = tmp.file("win.png");
    ASSERT_TRUE(ndtest_grab(s_win, png.c_str()));
    QImage img(QString::fromStdString(png));
    // An image that failed to load has width and height 0, so these checks also prove that the
    // file is readable.
    EXPECT_GT(img.width(), 100);
    EXPECT_GT(img.height(), 100);
}

TEST(Resources, MissingOrMalformedNamesTheProblem) {
    test_app();
    TempDir tmp;
    // The text breaks off inside a tag, so the file exists but cannot be parsed; none.dat below
    // does not exist at all.
    write_file(tmp.file("bad.dat"), "<resources><module name='x'><window");
    EXPECT_FALSE(ndres_open("zo", tmp.file("bad.dat").c_str()));
    EXPECT_FALSE(ndres_open("zo", tmp.file("none.dat").c_str()));
    // A good file must still open under the same name after two failed attempts.
    ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
    EXPECT_EQ(ndvgm_load_window("tst", "nope_win"), nullptr);
    std::string err = ndres_last_error();
    EXPECT_NE(err.find("nope_win"), std::string::npos);
    EXPECT_NE(err.find("tst"), std::string::npos);
    // The string comes back as stored, with its %s not filled in.
    EXPECT_STREQ(ndres_string("tst", "StrL1", 106), "Save changes to %s?");
    EXPECT_STREQ(ndres_string("tst", "StrL1", 7), "Line one\nline two");
    // An unknown id gives an empty string, not null, so callers can use the result directly.
    EXPECT_STREQ(ndres_string("tst", "StrL1", 999), "");
    ASSERT_NE(ndres_font("tst", "big"), nullptr);
}

} // namespace
