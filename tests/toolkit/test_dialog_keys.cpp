// Return in a dialog: it presses the window's default button (the push
// marked default="1", here the second of three) from wherever the key is
// typed, once, unless the key has a use where it is typed: a push button
// with the focus presses itself, and a multi-line field takes a new line.

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum { FIELD = 0, AREA = 1, TOGGLE = 2, CANCEL = 3, OK = 4, APPLY = 5 };

int s_ok = 0, s_apply = 0; // presses seen

int KeysWinNfy(ND_WIDGET w, int msg) {
    int r = ndvgm_window_default(w, msg);
    if (msg == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_end_modal(w, 0);
    return r;
}
int OkNfy(ND_WIDGET w, int msg) {
    if (msg != NDMSG_ACTIVATE) return ndtkit_button_default(w, msg);
    s_ok++;
    ndvgm_window_end_modal(w, 1);
    return 0;
}
int CancelNfy(ND_WIDGET w, int msg) {
    if (msg != NDMSG_ACTIVATE) return ndtkit_button_default(w, msg);
    ndvgm_window_end_modal(w, 0);
    return 0;
}
int ApplyNfy(ND_WIDGET w, int msg) {
    if (msg == NDMSG_ACTIVATE) s_apply++; // stays open
    return ndtkit_button_default(w, msg);
}

class DialogKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
        open();
    }
    void TearDown() override {
        ndvgm_window_destroy(win);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    void open() {
        win = ndvgm_load_window("tst", "keys_win");
        ASSERT_NE(win, nullptr);
        ndres_set_callback(win, KeysWinNfy);
        ndres_set_callback(ndres_child(win, OK), OkNfy);
        ndres_set_callback(ndres_child(win, CANCEL), CancelNfy);
        ndres_set_callback(ndres_child(win, APPLY), ApplyNfy);
        WIN_Init(win);
        ndvgm_window_show(win);
        s_ok = s_apply = 0;
    }
    ND_WIDGET win = nullptr;
};

TEST_F(DialogKeys, ReturnPressesTheDefaultButtonOnce) {
    const struct {
        const char* where;
        int child; // -1 the window itself
        int result, ok, apply;
    } cases[] = {
        {"window", -1, 1, 1, 0},
        {"one-line field", FIELD, 1, 1, 0}, // not a second time on its way up
        {"toggle", TOGGLE, 1, 1, 0},
        {"default button", OK, 1, 1, 0},
        {"Cancel with the focus", CANCEL, 0, 0, 0},
        {"another button with the focus", APPLY, 0, 0, 1}, // then Escape
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        if (!ndvgm_window_is_alive(win)) open(); // Escape closed the dialog
        s_ok = s_apply = 0;
        ndtest_answer_modal([&](ND_WIDGET w) {
            ndtest_key(c.child < 0 ? w : ndres_child(w, c.child), NDKEY_ENTER);
            if (c.apply) ndtest_key(w, NDKEY_ESCAPE); // Apply leaves it open
        });
        EXPECT_EQ(ndvgm_window_run_modal(win), c.result);
        EXPECT_EQ(s_ok, c.ok);
        EXPECT_EQ(s_apply, c.apply);
    }
}

TEST_F(DialogKeys, ReturnInAMultiLineFieldIsANewLine) {
    ND_WIDGET area = ndres_child(win, AREA);
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_type(area, "lane 1");
        ndtest_key(area, NDKEY_END);
        ndtest_key(area, NDKEY_ENTER);
        ndtest_key(area, NDKEY_CHAR, '2');
        EXPECT_EQ(s_ok, 0);
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(ndvgm_window_run_modal(win), 1);
    char text[64];
    ndtkit_text_get(area, text, sizeof text);
    EXPECT_STREQ(text, "lane 1\n2");
}

TEST_F(DialogKeys, ADefaultButtonThatCannotBePressedIsNotPressed) {
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        ND_WIDGET ok = ndres_child(win, OK);
        if (hide)
            ndvgm_hide(ok);
        else
            ndvgm_set_sensitive(ok, 0);
        bool open = false;
        ndtest_answer_modal([&](ND_WIDGET w) {
            ndtest_key(w, NDKEY_ENTER);
            ndtest_key(ndres_child(w, FIELD), NDKEY_ENTER);
            open = ndvgm_window_is_alive(w);
            ndtest_press_child(w, CANCEL);
        });
        EXPECT_EQ(ndvgm_window_run_modal(win), 0);
        EXPECT_TRUE(open);
        EXPECT_EQ(s_ok, 0);
        ndvgm_show(ok);
        ndvgm_set_sensitive(ok, 1);
    }
}

} // namespace
