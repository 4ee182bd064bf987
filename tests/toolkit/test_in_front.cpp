// Windows and dialogs a window manager keeps in front: an owned window is
// a transient of its owner (a dialog-type window, so that the manager keeps
// it above), and every standard dialog opens over the window whose control
// asked for it, else the active window, else the main window. The dialogs here are the real ones,
// outside the driver's answers, closed by a timer once they show.

#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>

namespace {

// top: the top-level Qt widget that shows the window titled title.
QWidget* top(const char* title) {
    for (QWidget* q : QApplication::topLevelWidgets())
        if (q->isWindow() && q->windowTitle() == title) return q;
    return nullptr;
}

// What a dialog showed while it ran.
struct Shown {
    bool seen = false;
    QWidget* parent = nullptr;
    QWindow* transient_for = nullptr;
    bool modal = false;
};

// shown_while: runs open (which opens a standard dialog and waits for it)
// and tells over what the dialog showed; a timer closes it once it shows.
Shown shown_while(const std::function<void()>& open) {
    Shown s;
    QTimer timer;
    int tries = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) {
            // a dialog that never shows must not hold the test
            if (++tries > 200) timer.stop();
            return;
        }
        s.seen = true;
        s.parent = d->parentWidget();
        s.transient_for = d->windowHandle() ? d->windowHandle()->transientParent() : nullptr;
        s.modal = d->isModal();
        d->reject();
    });
    timer.start(10);
    open();
    timer.stop();
    return s;
}

class InFront : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
        main_win = ndvgm_load_window("tst", "tst_tools_win");
        panel = ndvgm_load_window("tst", "cap_win");
        ASSERT_TRUE(main_win && panel);
        WIN_Init(main_win);
        ndvgm_set_main_window(main_win);
        ndvgm_window_show(main_win);
        ndtest_real_dialogs(1);
    }
    void TearDown() override {
        ndtest_real_dialogs(0);
        if (ndvgm_window_is_alive(panel)) ndvgm_window_destroy(panel);
        ndvgm_window_destroy(main_win);
    }

    ND_WIDGET main_win = nullptr, panel = nullptr;
};

TEST_F(InFront, AnOwnedWindowIsATransientOfItsOwner) {
    ndvgm_window_set_owner(panel, main_win);
    WIN_Init(panel);
    ndvgm_window_show(panel);
    QWidget *owner = top("Tools"), *owned = top("Captions");
    ASSERT_TRUE(owner && owned);
    EXPECT_EQ(owned->windowType() == Qt::Dialog || owned->windowType() == Qt::Tool, true)
        << owned->windowType();
    ASSERT_NE(owned->windowHandle(), nullptr);
    EXPECT_EQ(owned->windowHandle()->transientParent(), owner->windowHandle());
    // it is still a window of its own, shown where the program puts it
    EXPECT_TRUE(owned->isVisible());
    ndvgm_window_move(panel, 40, 30);
    EXPECT_EQ(owned->pos(), QPoint(40, 30));
}

TEST_F(InFront, EveryStandardDialogOpensOverTheActiveWindow) {
    WIN_Init(panel);
    ndvgm_window_show(panel);
    QWidget* active = top("Captions");
    ASSERT_NE(active, nullptr);

    ND_PRINT_DOC doc = ndvgm_print_doc_new();
    ND_PRINT_JOB job = ndvgm_print_job_new(doc);
    NDGW_FILE_REQUEST pick;
    pick.title = "File...";
    pick.filter = "PostScript Files (*.ps)";
    std::vector<std::string> paths;
    char folder[512];
    ND_ALERT question = ndgw_alert_new(NDGW_ALERT_YES_NO);
    const struct {
        const char* name;
        std::function<void()> open;
    } dialogs[] = {
        {"message box", [&] { EXPECT_EQ(ndgw_alert_run(question, "Go on?"), NDGW_NO); }},
        {"file picker", [&] { EXPECT_EQ(ndgw_file_dialog(pick, paths), 0); }},
        {"directory chooser",
         [&] {
             EXPECT_EQ(ndgw_dir_dialog_run("Select a directory...", ".", folder, sizeof folder), 0);
         }},
        {"print", [&] { EXPECT_EQ(ndvgm_print_dialog(job), 0); }},
        {"page set-up", [&] { EXPECT_EQ(ndvgm_page_setup_dialog(0), 0); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        // the window the user works in (a closed dialog may leave another
        // one active)
        active->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), active);
        Shown s = shown_while(d.open);
        ASSERT_TRUE(s.seen);
        EXPECT_EQ(s.parent, active);
        EXPECT_EQ(s.transient_for, active->windowHandle());
        EXPECT_TRUE(s.modal);
    }
    ndgw_alert_free(question);
    ndvgm_print_job_free(job);
    ndvgm_print_doc_free(doc);

    // with no window of the program active, over the main window
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    Shown s = shown_while([] { ndgw_alert_run(ndgw_alert_info(), "Done"); });
    ASSERT_TRUE(s.seen);
    EXPECT_EQ(s.parent, top("Tools"));
}

// A dialog asked for by a window's control opens over that window, even
// while the window system still holds another one active (as it may right
// after an earlier dialog closed).
Shown s_asked;
int AskNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    s_asked = shown_while([] { ndgw_alert_run(ndgw_alert_info(), "Printed"); });
    return 0;
}

TEST_F(InFront, ADialogAskedForByAWindowOpensOverIt) {
    ND_WIDGET keys = ndvgm_load_window("tst", "keys_win");
    ASSERT_NE(keys, nullptr);
    ndres_set_callback(ndres_child(keys, 3), AskNfy);
    WIN_Init(keys);
    ndvgm_window_show(keys);
    QApplication::setActiveWindow(top("Tools"));
    s_asked = Shown{};
    ndtest_press_child(keys, 3);
    ASSERT_TRUE(s_asked.seen);
    EXPECT_EQ(s_asked.parent, top("Keys"));
    ndvgm_window_destroy(keys);
}

} // namespace
