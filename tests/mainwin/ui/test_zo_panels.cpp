// The panel framework with a test panel built on it as every panel module
// is: one instance after two openings (two when the old one is kept);
// every way of closing ends with the record clear and state 0, the work of
// a close by the user done only for the close box, Escape and Close; Enter
// swallowed in a field; steps, ready and the toggle, open and closed; a
// panel whose window went with its owner; a missing window changing
// nothing; the modal run (OK reads, Cancel and Escape give 0); and the
// drag filter's verdict for each kind of event. Then the same panel
// described: the hooks of each way of closing in their order, the state
// and the standards as the description says, the keys that close it and
// end a Tesk run, a kept old instance, and a described modal run.

#include "core/info/zo_init.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The test panel "tst_pnl", written as a panel module is.

enum {
    TP_LINE0 = 0,
    TP_LINE1 = 1,
    TP_LINE2 = 2,
    TP_DONE = 3,
    TP_CANCEL = 4,
    TP_TOGGLE = 5,
    TP_FIELD = 6,
    TP_CLOSE = 7,
    TP_OPTION = 8,
    TP_PLAIN_FIELD = 9,
};

ZO_PANEL s_panel{nullptr, "tst_pnl"};
int s_user_work = 0;  // the close-by-the-user work (a cancel) ran
int s_every_work = 0; // the work of every close ran
int s_cancelled = 0;  // the Cancel button's own cancel ran
int s_done = 0;       // Done's own work ran

int S_tst_pnl_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        if (zo_panel_user_close(&s_panel)) s_user_work++;
        s_every_work++;
        zo_set_state(SELECTING);
        return ndvgm_window_default(w, message);
    }
    int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

int S_DoneNfy(ND_WIDGET b, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(b, message);
    s_done++;
    zo_panel_close(&s_panel);
    return 0;
}

int S_CancelNfy(ND_WIDGET b, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(b, message);
    s_cancelled++;
    zo_panel_close(&s_panel);
    return 0;
}

const ZO_PANEL_STEP kSteps[] = {
    {TP_LINE0, 0}, {TP_LINE1, 1}, {TP_LINE2, ZO_STEP_OTHER}, {TP_DONE, 1}, {TP_DONE, 2},
};

void tst_step(int step) {
    zo_panel_step(&s_panel, step, kSteps);
}

int tst_activate(ND_WIDGET parent, int keep_old = 0) {
    static const ZO_PANEL_CHILD kChildren[] = {
        {TP_DONE, S_DoneNfy},
        {TP_CANCEL, S_CancelNfy},
        {TP_TOGGLE, PButIgnoreNfy},
        {TP_FIELD, TEdNoEnterNfy},
        {TP_CLOSE, PButCloseNfy},
        {TP_OPTION, CBoxPassNfy},
        {TP_PLAIN_FIELD, ndtkit_text_default},
    };
    if (!zo_panel_open(&s_panel, parent, S_tst_pnl_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y,
                       keep_old))
        return 0;
    tst_step(0);
    zo_set_state(ADDING);
    return 1;
}

// ---------------------------------------------------------------------------
// The modal test panel "tst_mdl".

std::string s_read;    // what the read step took from the field
int s_initialised = 0; // the initialise step ran
int s_read_calls = 0;  // the read step ran

void mdl_initialise(ND_WIDGET w) {
    s_initialised++;
    ndtkit_text_set(ndres_child(w, 0), "12.5");
}

void mdl_read(ND_WIDGET w) {
    s_read_calls++;
    char text[32];
    ndtkit_text_get(ndres_child(w, 0), text, sizeof text);
    s_read = text;
}

int mdl_run(ND_WIDGET parent, const char* module = "tst_mdl") {
    static const ZO_PANEL_CHILD kChildren[] = {
        {0, TEdNoEnterNfy}, {1, PButOkNfy}, {2, PButCancelNfy}, {3, grd_info_cancelNfy}};
    return zo_panel_modal(parent, module, kChildren, mdl_initialise, mdl_read);
}

// ---------------------------------------------------------------------------

class Panels : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        // the program's resources with the test windows added
        std::string res = read_file(TARVEX_SOURCE_DIR "/resources/zo.dat");
        std::string win = read_file(TARVEX_TEST_DATA "/panel_fixture.dat");
        size_t a = win.find("<module"), b = win.rfind("</module>") + 9;
        res.insert(res.rfind("</resources>"), win.substr(a, b - a) + "\n");
        write_file(dir.file("zo.dat"), res);
        ASSERT_TRUE(ndres_open("zo", dir.file("zo.dat").c_str()));
        info = zo_get_info_ptr();
        zo_info_defaults(info);
        ASSERT_EQ(zo_info_init(info), 1);
        owner = ndvgm_load_window("tst_own", "tst_own_win");
        ASSERT_NE(owner, nullptr);
        WIN_Init(owner);
        ndvgm_window_show(owner);
        ndtest_clear_alerts();
    }
    void TearDown() override {
        zo_panel_close(&s_panel);
        if (ndvgm_window_is_alive(owner)) ndvgm_window_destroy(owner);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    ND_WIDGET child(int i) { return ndres_child(s_panel.window, i); }
    // sensitive: the sensitivity of the test panel's children 0..3
    std::vector<int> lines() {
        std::vector<int> v;
        for (int i = TP_LINE0; i <= TP_DONE; i++)
            v.push_back(ndvgm_is_sensitive(child(i)));
        return v;
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
    ND_WIDGET owner = nullptr;
};

TEST_F(Panels, OpeningTwiceLeavesOneInstanceInItsFirstStep) {
    ASSERT_EQ(tst_activate(owner), 1);
    ND_WIDGET first = s_panel.window;
    ASSERT_NE(first, nullptr);
    tst_step(1);
    ASSERT_EQ(tst_activate(owner), 1);
    // the first instance was closed by the program: no user-close work
    EXPECT_FALSE(ndvgm_window_is_alive(first));
    EXPECT_EQ(s_user_work, 0);
    EXPECT_EQ(s_every_work, 1);
    ASSERT_NE(s_panel.window, nullptr);
    EXPECT_NE(s_panel.window, first);
    EXPECT_TRUE(ndvgm_is_visible(s_panel.window));
    EXPECT_EQ(lines(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(zo_get_state(), ADDING);
}

TEST_F(Panels, KeptOldInstanceNoLongerSpeaksForThePanel) {
    ASSERT_EQ(tst_activate(owner), 1);
    ND_WIDGET first = s_panel.window;
    ASSERT_EQ(tst_activate(owner, 1), 1);
    ND_WIDGET second = s_panel.window;
    // two instances on screen, the record holding the new one
    EXPECT_TRUE(ndvgm_window_is_alive(first));
    EXPECT_TRUE(ndvgm_window_is_alive(second));
    EXPECT_NE(first, second);
    // the user closes the old one: the live panel, its record and the
    // state stay as they were
    ndtest_close(first);
    EXPECT_FALSE(ndvgm_window_is_alive(first));
    EXPECT_EQ(s_panel.window, second);
    EXPECT_EQ(zo_get_state(), ADDING);
    EXPECT_EQ(s_user_work + s_every_work, 0);
    // and the live one still closes as a panel does
    ndtest_close(second);
    EXPECT_EQ(s_panel.window, nullptr);
    EXPECT_EQ(s_user_work, 1);
    EXPECT_EQ(zo_get_state(), SELECTING);
}

TEST_F(Panels, EveryCloseClearsTheRecordAndTheStateUserWorkOnlyForTheUser) {
    struct Case {
        const char* how;
        void (*close)(ND_WIDGET window);
        int user_work, cancelled, done;
    } cases[] = {
        {"close box", [](ND_WIDGET w) { ndtest_close(w); }, 1, 0, 0},
        {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }, 1, 0, 0},
        {"Close button", [](ND_WIDGET w) { ndtest_press_child(w, TP_CLOSE); }, 1, 0, 0},
        {"Done", [](ND_WIDGET w) { ndtest_press_child(w, TP_DONE); }, 0, 0, 1},
        {"Cancel", [](ND_WIDGET w) { ndtest_press_child(w, TP_CANCEL); }, 0, 1, 0},
        {"deactivate", [](ND_WIDGET) { zo_panel_close(&s_panel); }, 0, 0, 0},
    };
    for (const Case& c : cases) {
        s_user_work = s_every_work = s_cancelled = s_done = 0;
        ASSERT_EQ(tst_activate(owner), 1) << c.how;
        tst_step(1); // Done is enabled from the second step on
        ND_WIDGET w = s_panel.window;
        ASSERT_EQ(zo_get_state(), ADDING) << c.how;
        c.close(w);
        EXPECT_EQ(s_panel.window, nullptr) << c.how;
        EXPECT_FALSE(ndvgm_window_is_alive(w)) << c.how;
        EXPECT_EQ(zo_get_state(), SELECTING) << c.how;
        EXPECT_EQ(s_every_work, 1) << c.how;
        EXPECT_EQ(s_user_work, c.user_work) << c.how;
        EXPECT_EQ(s_cancelled, c.cancelled) << c.how;
        EXPECT_EQ(s_done, c.done) << c.how;
        // a closed panel closes no further
        zo_panel_close(&s_panel);
        EXPECT_EQ(s_every_work, 1) << c.how;
    }
}

TEST_F(Panels, EnterIsSwallowedInAFieldThatAsksIt) {
    ASSERT_EQ(tst_activate(owner), 1);
    tst_step(1); // Done, the default button, enabled
    ndtest_type(child(TP_FIELD), "42");
    ndtest_key(child(TP_FIELD), NDKEY_ENTER);
    // neither the default button pressed nor the text changed
    ASSERT_NE(s_panel.window, nullptr);
    EXPECT_EQ(s_done, 0);
    char text[8];
    ndtkit_text_get(child(TP_FIELD), text, sizeof text);
    EXPECT_STREQ(text, "42");
    EXPECT_EQ(ndvgm_send_message(child(TP_FIELD), NDMSG_VALIDATE, 0), NDMSG_VALIDATE);
    EXPECT_EQ(s_done, 0);
    // a field with the default handling presses Done on Enter
    ndtest_key(child(TP_PLAIN_FIELD), NDKEY_ENTER);
    EXPECT_EQ(s_done, 1);
    EXPECT_EQ(s_panel.window, nullptr);
}

TEST_F(Panels, StepsEnableTheLinesOfTheStep) {
    tst_step(1); // closed: nothing, no fault
    ASSERT_EQ(tst_activate(owner), 1);
    struct Case {
        int step;
        std::vector<int> want; // lines 0, 1, 2 and Done
    } cases[] = {
        {0, {1, 0, 0, 0}},  {1, {0, 1, 0, 1}}, // Done belongs to steps 1 and 2
        {2, {0, 0, 0, 1}},                     // a step that a row names is not "other"
        {7, {0, 0, 1, 0}},                     // any step no row names
        {-5, {0, 0, 1, 0}},                    //
        {0, {1, 0, 0, 0}},                     // and back
    };
    for (const Case& c : cases) {
        tst_step(c.step);
        EXPECT_EQ(lines(), c.want) << "step " << c.step;
    }
}

TEST_F(Panels, ReadyAndToggleOnlyWhileOpen) {
    // closed: no state, toggle 0
    zo_panel_ready(&s_panel, TP_DONE, 1);
    EXPECT_EQ(zo_get_state(), SELECTING);
    EXPECT_EQ(zo_panel_toggle(&s_panel, TP_TOGGLE), 0);

    ASSERT_EQ(tst_activate(owner), 1);
    EXPECT_EQ(zo_panel_toggle(&s_panel, TP_TOGGLE), 0);
    ndtest_press_child(s_panel.window, TP_TOGGLE);
    EXPECT_EQ(zo_panel_toggle(&s_panel, TP_TOGGLE), 1);
    zo_panel_ready(&s_panel, TP_DONE, 1);
    EXPECT_EQ(zo_get_state(), REGION_DEFINED);
    EXPECT_EQ(ndvgm_is_sensitive(child(TP_DONE)), 1);
    zo_panel_ready(&s_panel, TP_DONE, 0);
    EXPECT_EQ(ndvgm_is_sensitive(child(TP_DONE)), 0);
    EXPECT_EQ(zo_get_state(), REGION_DEFINED);

    // closed again: the toggle reads 0 whatever it showed
    zo_panel_close(&s_panel);
    EXPECT_EQ(zo_panel_toggle(&s_panel, TP_TOGGLE), 0);
    zo_panel_ready(&s_panel, TP_DONE, 1);
    EXPECT_EQ(zo_get_state(), SELECTING);
}

TEST_F(Panels, APanelGoneWithItsOwnerCountsAsClosed) {
    ASSERT_EQ(tst_activate(owner), 1);
    ND_WIDGET w = s_panel.window;
    ndtest_press_child(w, TP_TOGGLE);
    // the owner goes: its panel with it, without a close request
    ndvgm_window_destroy(owner);
    EXPECT_FALSE(ndvgm_window_is_alive(w));
    EXPECT_EQ(s_every_work, 0);
    EXPECT_EQ(zo_panel_toggle(&s_panel, TP_TOGGLE), 0);
    EXPECT_EQ(s_panel.window, nullptr);
    zo_set_state(SELECTING);
    zo_panel_ready(&s_panel, TP_DONE, 1);
    EXPECT_EQ(zo_get_state(), SELECTING);
    EXPECT_EQ(zo_panel_user_close(&s_panel), 0);
    // and it opens anew
    ASSERT_EQ(tst_activate(nullptr), 1);
    EXPECT_TRUE(ndvgm_window_is_alive(s_panel.window));
}

TEST_F(Panels, AWindowThatDoesNotLoadChangesNothing) {
    ZO_PANEL missing{nullptr, "tst_gone"};
    // closed: stays closed, the state stays
    ndtest_answer_alert(1);
    EXPECT_EQ(zo_panel_open(&missing, owner, S_tst_pnl_winNfy, {}, 95, 50, 0), 0);
    EXPECT_EQ(missing.window, nullptr);
    EXPECT_EQ(zo_get_state(), SELECTING);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_NE(ndtest_alerts()[0].text.find("tst_gone_win"), std::string::npos);

    // open: the instance, the record and the state stay as they were
    ASSERT_EQ(tst_activate(owner), 1);
    ND_WIDGET w = s_panel.window;
    s_panel.module = "tst_gone";
    ndtest_answer_alert(1);
    EXPECT_EQ(tst_activate(owner), 0);
    s_panel.module = "tst_pnl";
    EXPECT_EQ(s_panel.window, w);
    EXPECT_TRUE(ndvgm_window_is_alive(w));
    EXPECT_EQ(zo_get_state(), ADDING);
    EXPECT_EQ(s_every_work, 0);

    // a modal panel without its window runs nothing and gives 0
    ndtest_answer_alert(1);
    EXPECT_EQ(mdl_run(owner, "tst_gone"), 0);
    EXPECT_EQ(s_initialised + s_read_calls, 0);
}

TEST_F(Panels, ModalRunGivesOneAndReadsOnlyOnOk) {
    struct Case {
        const char* how;
        void (*answer)(ND_WIDGET window);
        int result;
        std::string read;
    } cases[] = {
        {"OK", [](ND_WIDGET w) { ndtest_press_child(w, 1); }, 1, "12.5"},
        {"Enter in the field, then OK",
         [](ND_WIDGET w) {
             ndtest_type(ndres_child(w, 0), "7");
             ndtest_key(ndres_child(w, 0), NDKEY_ENTER); // swallowed: the run goes on
             ndtest_press_child(w, 1);
         },
         1, "7"},
        {"Enter in the field, then Cancel",
         [](ND_WIDGET w) {
             ndtest_key(ndres_child(w, 0), NDKEY_ENTER);
             ndtest_press_child(w, 2);
         },
         0, ""},
        {"Cancel", [](ND_WIDGET w) { ndtest_press_child(w, 2); }, 0, ""},
        {"Cancel of a run", [](ND_WIDGET w) { ndtest_press_child(w, 3); }, 0, ""},
        {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }, 0, ""},
        {"the window destroyed", [](ND_WIDGET w) { ndvgm_window_destroy(w); }, 0, ""},
    };
    for (const Case& c : cases) {
        s_read.clear();
        s_initialised = s_read_calls = 0;
        ND_WIDGET shown = nullptr;
        ndtest_answer_modal([&](ND_WIDGET w) {
            shown = w;
            c.answer(w);
        });
        EXPECT_EQ(mdl_run(owner), c.result) << c.how;
        EXPECT_EQ(s_initialised, 1) << c.how;
        EXPECT_EQ(s_read_calls, c.result) << c.how;
        EXPECT_EQ(s_read, c.read) << c.how;
        // the window never outlives the run
        EXPECT_NE(shown, nullptr) << c.how;
        EXPECT_FALSE(ndvgm_window_is_alive(shown)) << c.how;
    }
}

// What the drag filter says for the event being delivered, and the kind.
std::vector<std::pair<int, int>> s_seen;

void see() {
    s_seen.push_back({ndvgm_event_kind(), zo_drag_filter()});
}

int S_areaNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_PRESS) {
        see();
        // a drag loop as the image-area handlers run it
        ndvgm_set_event_filter(zo_drag_filter);
        ndvgm_drag_begin(w);
        while (ndvgm_drag_continue(w))
            see();
        see(); // the event that ended the loop
        ndvgm_drag_end(w);
        return 0;
    }
    if (message == NDMSG_MOVE || message == NDMSG_KEY || message == NDMSG_ENTER ||
        message == NDMSG_LEAVE)
        see();
    return ndtkit_sarea_default(w, message);
}

TEST_F(Panels, DragFilterGoesOnForMovesStopsAtTheReleaseIgnoresTheRest) {
    ND_WIDGET area = ndres_child(owner, 0);
    ndres_set_callback(area, S_areaNfy);
    ndtest_hover(area, 1);
    ndtest_move(area, {5, 5});
    ndtest_key(area, NDKEY_CHAR, 'a');
    ndtest_drag(area, {{10, 10}, {12, 14}, {20, 30}});
    ndtest_hover(area, 0);
    // each kind with its verdict, in the order the driver brought them: the
    // press, then the loop's two moves with the button held, then the
    // release that ended it
    const std::vector<std::pair<int, int>> want = {
        {ND_EVENT_ENTER, 0}, {ND_EVENT_MOVE, 1}, {ND_EVENT_KEY, 0},     {ND_EVENT_PRESS, 0},
        {ND_EVENT_DRAG, 1},  {ND_EVENT_DRAG, 1}, {ND_EVENT_RELEASE, 2}, {ND_EVENT_LEAVE, 0},
    };
    EXPECT_EQ(s_seen, want);
}

} // namespace

// ---------------------------------------------------------------------------
// The test panel described instead: the framework's one window callback and
// button callback do what the description says.

namespace {

ZO_PANEL s_described{nullptr, "tst_pnl"};
std::vector<std::string> s_seen_closes; // what the hooks saw, in order

struct TST_ROW {
    const char* name;
};
const TST_ROW kTstRow{"row of tst_pnl"};

void d_user_close(const ZO_PANEL_DESC&) {
    // whether the run was still going when the user's close did its work
    s_seen_closes.push_back(S_tesk_mode != TESK_MODE_NONE ? "user, in a run" : "user");
}
void d_every_close(const ZO_PANEL_DESC&, ND_WIDGET window) {
    s_seen_closes.push_back(ndvgm_window_is_alive(window) ? "every" : "every, no window");
}
void d_closed(const ZO_PANEL_DESC&, int by_user) {
    const bool gone = ndtest_count_windows("tst_pnl", "tst_pnl_win") == 0;
    s_seen_closes.push_back(std::string(by_user ? "closed by the user" : "closed") +
                            (gone ? "" : ", window still there"));
}
void d_done(const ZO_PANEL_DESC& panel) {
    s_seen_closes.push_back(std::string("Done of ") + zo_panel_row<TST_ROW>(panel).name);
    zo_panel_close(panel.panel);
}

const ZO_PANEL_BUTTON kTstButtons[] = {{TP_DONE, d_done}};
const ZO_PANEL_CHILD kTstChildren[] = {{TP_TOGGLE, PButIgnoreNfy}, {TP_CLOSE, PButCloseNfy}};

ZO_PANEL_DESC described(int close, int keys) {
    return {.panel = &s_described,
            .buttons = kTstButtons,
            .children = kTstChildren,
            .close = close,
            .user_close = d_user_close,
            .every_close = d_every_close,
            .closed = d_closed,
            .keys = keys,
            .row = &kTstRow};
}

class DescribedPanels : public Panels {
  protected:
    void TearDown() override {
        zo_panel_close(&s_described);
        S_tesk_mode = TESK_MODE_NONE;
        Panels::TearDown();
    }
    // open: the described panel in state ADDING, the standards changed.
    ND_WIDGET open(const ZO_PANEL_DESC& desc) {
        s_seen_closes.clear();
        EXPECT_EQ(zo_panel_activate(desc, owner), 1);
        zo_set_state(ADDING);
        info->recalc_stds = 1;
        return s_described.window;
    }
};

using Seen = std::vector<std::string>;

TEST_F(DescribedPanels, EachCloseDoesWhatTheDescriptionSays) {
    const Seen by_user = {"user", "every", "closed by the user"};
    const Seen by_program = {"every", "closed"};
    struct Case {
        const char* how;
        void (*close)(ND_WIDGET window);
        Seen seen;
    } cases[] = {
        {"close box", [](ND_WIDGET w) { ndtest_close(w); }, by_user},
        {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }, by_user},
        {"Close button", [](ND_WIDGET w) { ndtest_press_child(w, TP_CLOSE); }, by_user},
        {"Done",
         [](ND_WIDGET w) { ndtest_press_child(w, TP_DONE); },
         {"Done of row of tst_pnl", "every", "closed"}},
        {"deactivate", [](ND_WIDGET) { zo_panel_close(&s_described); }, by_program},
    };
    // every close returns to state 0 and recomputes the standards; or only
    // the user's closes return to state 0 and the standards are left
    for (int close : {(int)(ZO_CLOSE_SELECTS | ZO_CLOSE_STANDARDS), (int)ZO_USER_CLOSE_SELECTS}) {
        const ZO_PANEL_DESC desc = described(close, ZO_ESC_CLOSES);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.how) + ", close flags " + std::to_string(close));
            ND_WIDGET w = open(desc);
            ASSERT_NE(w, nullptr);
            c.close(w);
            EXPECT_EQ(s_described.window, nullptr);
            EXPECT_FALSE(ndvgm_window_is_alive(w));
            EXPECT_EQ(s_seen_closes, c.seen);
            const bool user = c.seen == by_user;
            EXPECT_EQ(zo_get_state(), (close & ZO_CLOSE_SELECTS) || user ? SELECTING : ADDING);
            EXPECT_EQ(info->recalc_stds, close & ZO_CLOSE_STANDARDS ? 0 : 1);
        }
    }
}

TEST_F(DescribedPanels, KeysCloseAndEndTheRunAsTheDescriptionSays) {
    struct Case {
        int keys;
        int key;
        Seen seen; // empty: the panel stays open
        bool run_ends;
    } cases[] = {
        {ZO_ESC_CLOSES, NDKEY_ESCAPE, {"user, in a run", "every", "closed by the user"}, false},
        {ZO_ESC_CLOSES, NDKEY_CHAR, {}, false},
        // the run ends once the panel is gone, or before it goes
        {ZO_ESC_ENDS_RUN, NDKEY_ESCAPE, {"user, in a run", "every", "closed by the user"}, true},
        {ZO_ESC_ENDS_RUN, NDKEY_CHAR, {}, false},
        {ZO_ESC_ENDS_RUN_FIRST, NDKEY_ESCAPE, {"user", "every", "closed by the user"}, true},
        {ZO_ANY_KEY_CLOSES, NDKEY_CHAR, {"user, in a run", "every", "closed by the user"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keys " + std::to_string(c.keys) + ", key " + std::to_string(c.key));
        S_tesk_mode = TESK_MODE_1D;
        const ZO_PANEL_DESC desc = described(ZO_CLOSE_SELECTS, c.keys); // outlives the window
        ND_WIDGET w = open(desc);
        ndtest_key(w, c.key, c.key == NDKEY_CHAR ? 'x' : 0);
        EXPECT_EQ(s_seen_closes, c.seen);
        EXPECT_EQ(ndvgm_window_is_alive(w), c.seen.empty());
        EXPECT_EQ(S_tesk_mode, c.run_ends ? TESK_MODE_NONE : TESK_MODE_1D);
        zo_panel_close(&s_described);
    }
}

TEST_F(DescribedPanels, AKeptOldInstanceClosesWithoutTheModule) {
    ZO_PANEL_DESC desc = described(ZO_CLOSE_SELECTS, ZO_ESC_CLOSES);
    desc.keep_old = 1;
    ND_WIDGET first = open(desc);
    ND_WIDGET second = open(desc);
    ASSERT_NE(first, second);
    EXPECT_TRUE(ndvgm_window_is_alive(first));
    ndtest_close(first);
    EXPECT_EQ(s_seen_closes, Seen{});
    EXPECT_EQ(s_described.window, second);
    EXPECT_EQ(zo_get_state(), ADDING);
    zo_panel_close(&s_described); // while its description lives
}

TEST_F(DescribedPanels, ADescribedModalEndsTheRunOnEscapeWhenItSaysSo) {
    for (int keys : {ZO_ESC_CLOSES, ZO_ESC_ENDS_RUN}) {
        SCOPED_TRACE("keys " + std::to_string(keys));
        s_read.clear();
        s_initialised = s_read_calls = 0;
        S_tesk_mode = TESK_MODE_1D;
        static const ZO_PANEL_CHILD kChildren[] = {{1, PButOkNfy}, {2, PButCancelNfy}};
        const ZO_PANEL_MODAL panel{.module = "tst_mdl",
                                   .children = kChildren,
                                   .initialise = mdl_initialise,
                                   .read = mdl_read,
                                   .keys = keys};
        ndtest_answer_modal([](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); });
        EXPECT_EQ(zo_panel_modal(owner, panel), 0);
        EXPECT_EQ(s_initialised, 1);
        EXPECT_EQ(s_read_calls, 0);
        EXPECT_EQ(S_tesk_mode, keys == ZO_ESC_ENDS_RUN ? TESK_MODE_NONE : TESK_MODE_1D);
        // OK reads
        ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 1); });
        EXPECT_EQ(zo_panel_modal(owner, panel), 1);
        EXPECT_EQ(s_read, "12.5");
    }
}

} // namespace
