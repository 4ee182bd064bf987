// ndvgm.cpp - window life cycle, modal runs, widget visibility and
// sensitivity, the current event, drag loops, menu bars and the event loop.
//
// Destroying a window is a close request first (171 to its callback); the
// window's default handler then disposes of it. Modal runs nest; a modal
// run under the test driver takes its answer from the driver instead of
// waiting for the user.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres_file.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

static ND_WIDGET s_main = nullptr; // the main window's handle
static int (*s_exit_query)() = nullptr;
static bool s_loop_running = false;
// The main loop was asked to end (its window went): waits end at once.
static bool s_exit_asked = false;

// ---------------------------------------------------------------------------
// Windows

int WIN_Init(ND_WIDGET window) {
    NdWidget* win = nd_widget(window);
    if (!win) return 0;
    if (win->initialised) return 1;
    win->initialised = true;
    if (win->is_main && !nd_widget(s_main)) s_main = win->self;
    // message 0 to the window, then to its children in resource order; a
    // callback may destroy the window on the way, so each step looks its
    // widget up again
    std::vector<ND_WIDGET> todo{win->self};
    for (size_t i = 0; i < todo.size(); i++) {
        nd_deliver(todo[i], NDMSG_CREATE);
        if (NdWidget* w = nd_widget(todo[i]))
            for (NdWidget* c : w->children)
                todo.push_back(c->self);
    }
    return 1;
}

void ndvgm_window_show(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    if (!w || !w->qw) return;
    if (!w->initialised) WIN_Init(window);
    // the window's own callbacks may have destroyed it on message 0
    if (!nd_widget(window) || !w->qw) return;
    w->qw->show();
    w->qw->raise();
}

void ndvgm_window_hide(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    if (w && w->qw) w->qw->hide();
}

void ndvgm_window_maximize(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    if (w && w->qw) w->qw->setWindowState(w->qw->windowState() | Qt::WindowMaximized);
}

int ndvgm_window_is_maximized(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    return w && w->window->qw && (w->window->qw->windowState() & Qt::WindowMaximized) != 0;
}

void ndvgm_window_restore(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    if (w && w->window->qw) {
        QWidget* q = w->window->qw;
        q->setWindowState(q->windowState() & ~Qt::WindowMaximized);
    }
}

int ndvgm_window_is_alive(ND_WIDGET window) {
    return nd_widget(window) != nullptr;
}

ND_WIDGET ndvgm_window_of(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    return w ? w->window->self : nullptr;
}

void ndvgm_window_destroy(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    if (!w) return;
    nd_deliver(w->window->self, NDMSG_CLOSE);
}

static void deliver_destroy(NdWidget* w) {
    for (NdWidget* c : w->children)
        deliver_destroy(c);
    nd_deliver(w->self, NDMSG_DESTROY);
}

void nd_destroy_now(NdWidget* window) {
    if (!window || window->dead) return;
    window->dead = true;
    // windows owned by this one go with it
    for (NdWidget* other : std::vector<NdWidget*>(nd_all_windows()))
        if (other->owner == window) nd_destroy_now(other);
    deliver_destroy(window);
    if (window->modal_running && !window->modal_ended) {
        window->modal_ended = true;
        window->modal_result = 0;
    }
    if (window->modal_loop) window->modal_loop->quit();
    auto& all = nd_all_windows();
    all.erase(std::remove(all.begin(), all.end(), window), all.end());
    if (window->qw) {
        window->closing_now = true;
        QWidget* q = window->qw;
        q->hide();
        // no event of the disposed window may reach its record again
        std::vector<NdWidget*> todo{window};
        while (!todo.empty()) {
            NdWidget* w = todo.back();
            todo.pop_back();
            delete w->link;
            w->link = nullptr;
            if (w->qw) {
                nd_detach(w->qw);
                for (QObject* o : w->qw->findChildren<QObject*>())
                    if (nd_of(o)) nd_detach(o);
            }
            w->dead = true;
            if (w->popup) w->popup->dead = true;
            for (NdWidget* c : w->children)
                todo.push_back(c);
        }
        q->deleteLater();
    }
    if (window->self == s_main) {
        s_main = nullptr;
        if (s_loop_running) {
            s_exit_asked = true;
            QCoreApplication::exit(0);
        }
    }
    nd_mark_dead(window);
    nd_free_dead(false);
}

int ndvgm_window_default(ND_WIDGET window, int message) {
    nd_mark_passed(window, message);
    NdWidget* w = nd_widget(window);
    if (!w) return 0;
    if (message == NDMSG_CLOSE && w->cls == ND_CLASS_WINDOW) {
        nd_destroy_now(w);
    } else if (message == NDMSG_KEY && w->cls == ND_CLASS_WINDOW && w->is_dialog &&
               nd_current_event().key == NDKEY_ESCAPE) {
        ndvgm_window_destroy(window);
    } else if (message == NDMSG_KEY && w->cls == ND_CLASS_WINDOW &&
               nd_current_event().key == NDKEY_ENTER) {
        nd_press_default(w);
    }
    return 0;
}

void ndvgm_window_set_title(ND_WIDGET window, const char* title) {
    NdWidget* w = nd_widget(window);
    if (w && w->qw) w->qw->setWindowTitle(QString::fromUtf8(title ? title : ""));
}

long ndvgm_window_get_title(ND_WIDGET window, char* out, long size) {
    NdWidget* w = nd_widget(window);
    QByteArray t = w && w->qw ? w->qw->windowTitle().toUtf8() : QByteArray();
    if (out && size > 0) ndcore_strlcpy(out, t.constData(), (size_t)size);
    return (long)t.size();
}

void ndvgm_window_get_geometry(ND_WIDGET window, ND_RECT* out) {
    if (!out) return;
    *out = {0, 0, 0, 0};
    NdWidget* w = nd_widget(window);
    if (!w || !w->qw) return;
    QRect g = w->qw->geometry();
    *out = {g.x(), g.y(), g.width(), g.height()};
}

void ndvgm_window_set_geometry(ND_WIDGET window, const ND_POINT* pos, const ND_POINT* size) {
    NdWidget* w = nd_widget(window);
    if (!w || !w->qw) return;
    if (size && size->x > 0 && size->y > 0) {
        // the size the program asks for wins over what the children would like
        w->qw->setMinimumSize(1, 1);
        w->qw->resize(size->x, size->y);
    }
    if (pos) w->qw->move(pos->x, pos->y);
}

void ndvgm_window_move(ND_WIDGET window, int32_t x, int32_t y) {
    ND_POINT p{x, y};
    ndvgm_window_set_geometry(window, &p, nullptr);
}

int ndvgm_window_has_frame(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    return w && w->has_frame;
}

void ndvgm_window_set_owner(ND_WIDGET window, ND_WIDGET owner) {
    NdWidget* w = nd_widget(window);
    NdWidget* o = nd_widget(owner);
    // a stale owner is refused, not taken for "no owner"
    if (!w || (owner && !o)) return;
    // ownership ties windows: a control given here stands for its window
    w = w->window;
    o = o ? o->window : nullptr;
    if (!w->qw) return;
    // a window cannot come to own itself, even through others
    for (NdWidget* up = o; up; up = up->owner)
        if (up == w) return;
    w->owner = o;
    // An owned window stays above its owner: a window manager keeps a
    // window above another only when it is that window's transient, which
    // a plain top level never is, so the owned window becomes a dialog of
    // its owner, keeping its other hints (frame, stays on top).
    if (o && o->qw) {
        Qt::WindowFlags f = w->qw->windowFlags() & ~Qt::WindowType_Mask;
        if (!w->is_dialog && w->has_frame) f |= Qt::WindowMinMaxButtonsHint;
        w->qw->setParent(o->qw, f | Qt::Dialog);
    }
}

QWidget* nd_dialog_parent() {
    if (QWidget* asking = nd_delivery_window()) return asking;
    if (QWidget* active = QApplication::activeWindow()) return active;
    NdWidget* main = nd_widget(s_main);
    return main && main->qw ? main->qw.data() : nullptr;
}

void ndvgm_window_set_auto_dispose(ND_WIDGET window, int on) {
    if (NdWidget* w = nd_widget(window)) w->auto_dispose = on != 0;
}

void ndvgm_set_main_window(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    if (window && !w) return; // stale: the main window stays as it was
    s_main = w ? w->window->self : nullptr;
}

// How often a modal run looks whether its window is still on the screen.
static const int kWithdrawnLookMs = 500;

// withdrawn: the window is shown as far as Qt knows, yet unmapped without
// being minimised: the window manager withdrew it, and it will not come
// back by itself. Where the platform maps at once (offscreen) never.
static bool withdrawn(QWidget* q) {
    QWindow* handle = q->windowHandle();
    return q->isVisible() && handle && !handle->isExposed() &&
           !(q->windowState() & Qt::WindowMinimized);
}

int ndvgm_window_run_modal(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!w) return 0;
    ND_WIDGET h = w->window->self;
    if (!w->window->initialised) WIN_Init(h);
    // message 0 may have destroyed it: a destroyed window's run gives 0
    NdWidget* window = nd_widget(h);
    if (!window) return 0;
    window->modal_running = true;
    window->modal_ended = false;
    window->modal_result = 0;
    // the record stays (destroyed or not) until the run is over
    nd_hold_count++;
    // The window is application-modal while it runs, for the driver's
    // answers too, so that tests see the other windows blocked as a user
    // does. Qt takes a modality only at showing, so a window not shown yet
    // gets it first and is shown once. A window already shown must be
    // hidden for it; the quick unmap and map of a top-level window can make
    // a window manager withdraw it, which the loop below mends.
    if (QWidget* q = window->qw) {
        if (q->isVisible() && !q->isModal()) q->hide();
        q->setWindowModality(Qt::ApplicationModal);
        q->show();
    }
    if (ndtest_enabled()) {
        if (!ndtest_take_modal(h)) {
            ndtest_fail("modal window \"%s\" of module \"%s\" opened with no queued answer",
                        window->name.c_str(), window->module.c_str());
        } else if (!window->modal_ended) {
            ndtest_fail("the queued answer did not end the modal run of \"%s\"",
                        window->name.c_str());
        }
    } else if (!window->modal_ended) {
        // the keys go to the dialog at once (Return, Escape), as to a
        // system dialog
        if (window->qw) window->qw->activateWindow();
        QEventLoop loop;
        QTimer watch;
        int unseen = 0;
        QObject::connect(&watch, &QTimer::timeout, [h, &unseen] {
            NdWidget* still = nd_widget(h);
            unseen = still && still->qw && withdrawn(still->qw) ? unseen + 1 : 0;
            // unseen at two looks in a row: no map is on its way any more
            if (unseen < 2) return;
            unseen = 0;
            QWidget* q = still->qw;
            q->hide();
            q->show();
            q->activateWindow();
        });
        watch.start(kWithdrawnLookMs);
        window->modal_loop = &loop;
        if (!window->modal_ended) loop.exec();
        window->modal_loop = nullptr;
    }
    // Qt unblocks the other windows only when a modal window is hidden
    // while still modal: one made modeless while shown would leave them
    // blocked for good, deaf to the pointer. So a window its owner keeps is
    // hidden first and shown again.
    if (NdWidget* still = nd_widget(h); still && still->qw) {
        QWidget* q = still->qw;
        const bool shown = q->isVisible();
        if (shown) q->hide();
        q->setWindowModality(Qt::NonModal);
        if (shown) q->show();
    }
    int result = window->modal_ended ? window->modal_result : 0;
    window->modal_running = false;
    nd_hold_count--;
    nd_free_dead(false);
    return result;
}

void ndvgm_window_end_modal(ND_WIDGET widget, int result) {
    NdWidget* w = nd_widget(widget);
    if (!w) return; // a destroyed window's run has ended (with 0)
    NdWidget* window = w->window;
    if (!window || !window->modal_running) return;
    if (!window->modal_ended) {
        window->modal_ended = true;
        window->modal_result = result;
    }
    if (window->modal_loop) window->modal_loop->quit();
}

void ndvgm_set_exit_query(int (*query)()) {
    s_exit_query = query;
}

int ndtest_exit_query() {
    return s_exit_query ? s_exit_query() : 1;
}

void nd_install_exit_query() {
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
        if (s_exit_query && !s_exit_query()) manager.cancel();
    });
}

// The close request of the main window, for a start that must end by
// itself (the test driver's loop steps, or TARVEX_TEST_CLOSE_AFTER_START in
// the environment of a process-level test). A close that is kept back
// still ends the loop, so such a run never waits for a user.
static void close_main_now(const char* why) {
    if (!nd_widget(s_main)) return;
    ndvgm_window_destroy(s_main);
    if (nd_widget(s_main)) {
        std::fprintf(stderr, "tarvex: the main window kept its close request (%s)\n", why);
        s_exit_asked = true;
        QCoreApplication::exit(0);
    }
}

void ndvgm_main_loop() {
    if (!nd_widget(s_main)) return;
    if (ndtest_enabled()) {
        std::function<void()> steps;
        if (!ndtest_take_loop_steps(steps)) {
            ndtest_fail("the main loop started with no queued steps");
            return;
        }
        QTimer::singleShot(0, qApp, [steps] {
            steps();
            if (NdWidget* main = nd_widget(s_main)) {
                ndtest_fail("the loop steps left the main window open");
                nd_destroy_now(main);
            }
            // a refused close left the loop running: end it
            if (s_loop_running) {
                s_exit_asked = true;
                QCoreApplication::exit(0);
            }
        });
    } else if (const char* v = std::getenv("TARVEX_TEST_CLOSE_AFTER_START"); v && *v) {
        QTimer::singleShot(0, qApp, [] { close_main_now("TARVEX_TEST_CLOSE_AFTER_START"); });
    }
    s_loop_running = true;
    s_exit_asked = false;
    QApplication::exec();
    s_loop_running = false;
    s_exit_asked = false;
    nd_free_dead(false);
}

// ---------------------------------------------------------------------------
// Widgets of any class

// outer: what shows a control: a captioned field's frame, else the control.
static QWidget* outer(NdWidget* w) {
    return w->frame ? w->frame.data() : w->qw.data();
}

void ndvgm_show(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!w || !w->qw) return;
    if (w->cls == ND_CLASS_WINDOW)
        ndvgm_window_show(widget);
    else
        outer(w)->show();
}

void ndvgm_hide(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (w && w->qw) outer(w)->hide();
}

int ndvgm_is_visible(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!w || !w->qw) return 0;
    return w->cls == ND_CLASS_WINDOW ? w->qw->isVisible() : !outer(w)->isHidden();
}

void ndvgm_set_sensitive(ND_WIDGET widget, int on) {
    NdWidget* w = nd_widget(widget);
    if (w && w->qw) outer(w)->setEnabled(on != 0);
}

int ndvgm_is_sensitive(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    return w && w->qw && w->qw->isEnabled();
}

void ndvgm_set_focus(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!w) return;
    if (QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data()) q->setFocus();
}

void ndvgm_redraw(ND_WIDGET widget, int now) {
    NdWidget* w = nd_widget(widget);
    if (!w || !w->qw) return;
    if (now)
        w->qw->repaint();
    else
        w->qw->update();
}

void ndvgm_flush() {
    if (!QApplication::instance()) return;
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ndvgm_sleep(int milliseconds) {
    if (milliseconds > 0) QThread::msleep((unsigned long)milliseconds);
}

int ndvgm_wait_events(int milliseconds) {
    if (milliseconds <= 0) return 0;
    if (!QApplication::instance()) {
        QThread::msleep((unsigned long)milliseconds);
        return 1;
    }
    // The end of the program leaves every running event loop of the GUI
    // thread (QCoreApplication::exit), this one too: a loop that returns
    // before its own timer fired was asked to end.
    if (s_exit_asked) return 0;
    QEventLoop loop;
    bool timed_out = false;
    QTimer timer;
    timer.setSingleShot(true);
    // a coarse timer may fire up to 5 % early; a wait lasts its whole time
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timed_out = true;
        loop.quit();
    });
    timer.start(milliseconds);
    loop.exec();
    return timed_out && !s_exit_asked ? 1 : 0;
}

int ndtest_wait_until(const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return 0;
        if (!ndvgm_wait_events(5)) return done() ? 1 : 0;
    }
    return 1;
}

int ndvgm_post(void (*fn)(void* data), void* data) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!fn || !app) return 0;
    // a queued call to an object of the GUI thread: safe from any thread
    QMetaObject::invokeMethod(app, [fn, data] { fn(data); }, Qt::QueuedConnection);
    return 1;
}

void ndvgm_screen_rect(ND_RECT* out) {
    if (!out) return;
    *out = {0, 0, 1280, 1024};
    if (!QApplication::instance()) return;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect r = s->availableGeometry();
        *out = {r.x(), r.y(), r.width(), r.height()};
    }
}

int ndvgm_send_message(ND_WIDGET widget, int message, long arg) {
    (void)arg;
    return nd_widget(widget) ? nd_deliver(widget, message) : 0;
}

void ndvgm_set_border(ND_WIDGET widget, int style) {
    NdWidget* w = nd_widget(widget);
    if (!w || !w->qw) return;
    w->border = style == ND_LINE_DASHED ? ND_LINE_DASHED : ND_LINE_SOLID;
    const char* kind = w->border == ND_LINE_DASHED ? "dashed" : "solid";
    // a drawn border replaces the style's frame; a switched-on button keeps its look
    w->qw->setStyleSheet(QString("* { border: 1px %1 palette(dark); border-radius: 2px; "
                                 "padding: 1px 3px; } *:checked { background: palette(mid); } "
                                 "*:disabled { color: palette(shadow); } "
                                 "*:checked:disabled { background: palette(midlight); }")
                             .arg(kind));
}

int ndvgm_get_border(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    return w ? w->border : -1;
}

void ndvgm_set_background(ND_WIDGET widget, ND_COLOR color) {
    NdWidget* w = nd_widget(widget);
    if (!w || !w->qw) return;
    QPalette p = w->qw->palette();
    p.setColor(QPalette::Button, nd_qcolor(color));
    p.setColor(QPalette::Window, nd_qcolor(color));
    w->qw->setAutoFillBackground(true);
    w->qw->setPalette(p);
}

void ndvgm_set_foreground(ND_WIDGET widget, ND_COLOR color) {
    NdWidget* w = nd_widget(widget);
    if (!w || !w->qw) return;
    QPalette p = w->qw->palette();
    p.setColor(QPalette::ButtonText, nd_qcolor(color));
    p.setColor(QPalette::WindowText, nd_qcolor(color));
    w->qw->setPalette(p);
}

const char* ndvgm_widget_module(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    return w ? w->module.c_str() : "";
}
const char* ndvgm_widget_name(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    return w ? w->name.c_str() : "";
}
// user_record: the widget's record, also while its own 1 is delivered.
static NdWidget* user_record(ND_WIDGET widget) {
    if (NdWidget* w = nd_widget(widget)) return w;
    return nd_delivering(widget, NDMSG_DESTROY) ? nd_record(widget) : nullptr;
}
void ndvgm_set_user(ND_WIDGET widget, void* data) {
    if (NdWidget* w = user_record(widget)) w->user = data;
}
void* ndvgm_get_user(ND_WIDGET widget) {
    NdWidget* w = user_record(widget);
    return w ? w->user : nullptr;
}

// ---------------------------------------------------------------------------
// The current event

int ndvgm_event_kind() {
    return nd_current_event().kind;
}
int ndvgm_event_key() {
    return nd_current_event().kind == ND_EVENT_KEY ? nd_current_event().key : 0;
}
int ndvgm_event_char() {
    return nd_current_event().ch;
}
int ndvgm_event_modifiers() {
    return nd_current_event().modifiers;
}
int ndvgm_event_button() {
    return nd_current_event().button;
}
int ndvgm_event_is_double_click() {
    return nd_current_event().double_click;
}
int ndvgm_event_is_secondary() {
    return nd_current_event().kind == ND_EVENT_PRESS && nd_current_event().button > 1;
}

void ndvgm_pointer_pos(ND_WIDGET widget, ND_POINT* out) {
    NdWidget* w = nd_widget(widget);
    if (!out) return;
    *out = {0, 0};
    if (!w) return;
    if (ndtest_enabled()) {
        *out = w->pointer;
        return;
    }
    QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
    if (!q) return;
    QPoint p = q->mapFromGlobal(QCursor::pos());
    *out = {p.x(), p.y()};
}

void ndvgm_pointer_warp(ND_WIDGET widget, int32_t x, int32_t y) {
    NdWidget* w = nd_widget(widget);
    if (!w) return;
    // the driver keeps the pointer itself: warping it is what the next
    // ndvgm_pointer_pos gives back
    if (ndtest_enabled()) {
        w->pointer = {x, y};
        ndtest_note_warp(widget, {x, y});
        return;
    }
    QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
    if (q) QCursor::setPos(q->mapToGlobal(QPoint(x, y)));
}

// ---------------------------------------------------------------------------
// Pointer shapes

int ndvgm_cursor_by_index(int n) {
    return n;
}

void ndvgm_set_cursor_shape(ND_WIDGET widget, int cursor, int index) {
    NdWidget* w = nd_widget(widget);
    if (!w) return;
    QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
    if (!q) return;
    w->cursor_index = index;
    Qt::CursorShape shape = cursor == ND_CURSOR_BUSY        ? Qt::WaitCursor
                            : cursor == ND_CURSOR_CROSSHAIR ? Qt::CrossCursor
                                                            : Qt::ArrowCursor;
    q->setCursor(QCursor(shape));
}

void ndvgm_reset_cursor(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!w) return;
    w->cursor_index = ND_CURSOR_OWN;
    if (QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data()) q->unsetCursor();
}

int ndvgm_get_cursor_shape(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    return w ? w->cursor_index : ND_CURSOR_OWN;
}

// ---------------------------------------------------------------------------
// Drag loops

namespace {
ND_EVENT_FILTER s_filter = nullptr;

// Watches the application's mouse events while a drag loop waits.
class DragWatch : public QObject {
  public:
    explicit DragWatch(ND_WIDGET w) : w_(w) {}
    int step = -1; // -1 waiting, 1 moved, 0 released
    QEventLoop* loop = nullptr;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::MouseMove && ev->type() != QEvent::MouseButtonRelease)
            return false;
        NdWidget* w = nd_widget(w_);
        if (!w) {
            // the widget went while the loop waited: the drag is over
            step = 0;
            if (loop) loop->quit();
            return false;
        }
        auto* m = static_cast<QMouseEvent*>(ev);
        QWidget* target = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
        QWidget* from = qobject_cast<QWidget*>(obj);
        if (!target || !from) return false;
        QPoint p = target->mapFromGlobal(from->mapToGlobal(m->position().toPoint()));
        NdEvent& e = nd_current_event();
        e = NdEvent{};
        e.kind = ev->type() == QEvent::MouseMove ? (m->buttons() ? ND_EVENT_DRAG : ND_EVENT_MOVE)
                                                 : ND_EVENT_RELEASE;
        e.modifiers = nd_modifiers(m->modifiers(), m->buttons());
        e.button = nd_button_number(m->button());
        e.pos = {p.x(), p.y()};
        int verdict = s_filter ? s_filter() : (e.kind == ND_EVENT_RELEASE ? 2 : 1);
        if (verdict == 0) return true;
        if (NdWidget* still = nd_widget(w_)) still->pointer = e.pos;
        step = verdict == 2 ? 0 : 1;
        if (loop) loop->quit();
        return true;
    }

  private:
    ND_WIDGET w_;
};
} // namespace

void ndvgm_set_event_filter(ND_EVENT_FILTER filter) {
    s_filter = filter;
}

void ndvgm_drag_begin(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (w && w->qw) {
        QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
        q->grabMouse();
    }
}

int ndvgm_drag_continue(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!w) return 0;
    if (ndtest_enabled()) {
        ND_POINT p;
        if (!ndtest_take_drag_point(&p)) {
            nd_current_event().kind = ND_EVENT_RELEASE;
            return 0;
        }
        NdEvent& e = nd_current_event();
        e.kind = ND_EVENT_DRAG;
        e.pos = p;
        int verdict = s_filter ? s_filter() : 1;
        if (verdict == 2 || !(w = nd_widget(widget))) return 0;
        w->pointer = p;
        return 1;
    }
    DragWatch watch(widget);
    QEventLoop loop;
    watch.loop = &loop;
    qApp->installEventFilter(&watch);
    loop.exec();
    qApp->removeEventFilter(&watch);
    return watch.step == 1 && nd_widget(widget);
}

void ndvgm_drag_end(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    s_filter = nullptr;
    if (w && w->qw) {
        QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
        q->releaseMouse();
    }
}

// ---------------------------------------------------------------------------
// Menu bars

// The menu bar table. A menu bar is its window's: its handle goes stale
// when the window's records are freed, and it is refused as soon as the
// window is destroyed (its Qt actions go with the window's widgets).
static NdHandleTable<NdMenu, ND_MENU>& menus() {
    static auto* table = new NdHandleTable<NdMenu, ND_MENU>;
    return *table;
}

static NdMenu* menu_of(ND_MENU h) {
    NdMenu* m = menus().find(h);
    return m && nd_widget(m->window) ? m : nullptr;
}

void nd_menu_free(NdMenu* m) {
    if (!m) return;
    for (NdMenu* p : m->pulls) {
        menus().remove(p->self);
        delete p;
    }
    menus().remove(m->self);
    delete m;
}

// A new record for pull-down q of the menu bar's record bar.
static NdMenu* new_pull(NdMenu* bar, QMenu* q) {
    auto* p = new NdMenu;
    p->self = menus().add(p);
    p->window = bar->window;
    p->pull = q;
    p->root = bar;
    bar->pulls.push_back(p);
    return p;
}

static NdMenu* pull_of(NdMenu* bar, QMenu* q) {
    for (NdMenu* p : bar->pulls)
        if (p->pull == q) return p;
    return nullptr;
}

// A pull-down is about to open: its callback hears 158 with its cursor
// before the first item, then the window hears 158.
static void menu_opening(ND_WIDGET window, ND_MENU h) {
    if (NdMenu* p = menu_of(h)) {
        p->cursor = -1;
        if (p->callback) p->callback(h, NDMSG_MENU_OPEN);
    }
    if (nd_widget(window)) nd_deliver(window, NDMSG_MENU_OPEN);
}

// choose: item a of the menu bar mh is chosen: its id is recorded (read
// now, so that a later ndvgm_menu_set_item_id counts) and the window hears
// 194. Nothing once the bar or the item is gone.
static void choose(ND_WIDGET window, ND_MENU mh, QAction* a) {
    NdMenu* chosen = menu_of(mh);
    if (!chosen || !a) return;
    chosen->selected = a->data().toInt();
    nd_deliver(window, NDMSG_MENUBAR);
}

// Wires a command item: choosing it is answered by choose.
static void wire_item(ND_WIDGET window, NdMenu* bar, QObject* link, QAction* a) {
    ND_MENU mh = bar->self;
    QObject::connect(a, &QAction::triggered, link, [window, mh, a] { choose(window, mh, a); });
}

// drop_key: the key of item a, if it has one, goes with it.
static void drop_key(NdMenu* bar, QAction* a) {
    auto it = bar->keys.find(a);
    if (it == bar->keys.end()) return;
    if (QShortcut* key = it->second) {
        // it may be the key being answered now
        key->setEnabled(false);
        key->deleteLater();
    }
    bar->keys.erase(it);
}

// set_key: the key of item a is keys (none when empty). A key is a
// shortcut of the window, not of the item's Qt action: an action takes no
// key while it is disabled or hidden, and the program brings an item up to
// date only when its pull-down opens, so a key tied to its item would stay
// dead after the state changed until the pull-down was opened again. The
// key is answered as the item would be (its id, read when pressed, and
// 194), whatever the item last showed; the program checks each command it
// receives again.
static void set_key(NdMenu* bar, QAction* a, const QKeySequence& keys) {
    drop_key(bar, a);
    NdWidget* w = nd_widget(bar->window);
    if (keys.isEmpty() || !w || !w->qw) return;
    auto* key = new QShortcut(keys, w->qw.data());
    key->setContext(Qt::WindowShortcut);
    ND_WIDGET window = bar->window;
    ND_MENU mh = bar->self;
    QPointer<QAction> item(a);
    QObject::connect(key, &QShortcut::activated, w->link,
                     [window, mh, item] { choose(window, mh, item.data()); });
    bar->keys[a] = key;
}

static void build_menu(ND_WIDGET window, NdMenu* m, QObject* link, QMenu* menu,
                       const NdResNode& node) {
    for (const NdResNode& k : node.kids) {
        if (k.tag == "separator") {
            menu->addSeparator();
        } else if (k.tag == "menu") {
            QMenu* sub = menu->addMenu(QString::fromUtf8(k.attr("label")));
            // a cascade item with an id is enabled and shown as one item
            if (k.has("id")) {
                m->items[k.attr_int("id", 0)] = sub->menuAction();
                sub->menuAction()->setData(k.attr_int("id", 0));
            }
            ND_MENU sh = new_pull(m, sub)->self;
            QObject::connect(sub, &QMenu::aboutToShow, link,
                             [window, sh] { menu_opening(window, sh); });
            build_menu(window, m, link, sub, k);
        } else if (k.tag == "item") {
            int id = k.attr_int("id", 0);
            QAction* a = menu->addAction(QString::fromUtf8(k.attr("label")));
            a->setCheckable(k.attr_int("checkable", 0) != 0);
            if (k.attr_int("hidden", 0)) a->setVisible(false);
            a->setData(id);
            m->items[id] = a;
            wire_item(window, m, link, a);
            if (k.has("accel")) set_key(m, a, QKeySequence(QString::fromUtf8(k.attr("accel"))));
        }
    }
}

NdMenu* nd_build_menubar(NdWidget* window, const NdResNode& node) {
    auto* m = new NdMenu;
    m->self = menus().add(m);
    m->window = window->self;
    m->bar = new QMenuBar(window->qw);
    int index = 0;
    for (const NdResNode& k : node.kids) {
        if (k.tag != "menu") continue;
        ++index;
        QMenu* menu = m->bar->addMenu(QString::fromUtf8(k.attr("label")));
        ND_WIDGET wh = window->self;
        NdMenu* p = new_pull(m, menu);
        m->entries.push_back({k.attr_int("pos", index), p});
        ND_MENU ph = p->self;
        QObject::connect(menu, &QMenu::aboutToShow, window->link,
                         [wh, ph] { menu_opening(wh, ph); });
        build_menu(wh, m, window->link, menu, k);
    }
    return m;
}

ND_MENU ndvgm_window_menubar(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    return w && w->window->menubar ? w->window->menubar->self : nullptr;
}
int ndvgm_menu_selected_id(ND_MENU menubar) {
    NdMenu* m = menu_of(menubar);
    if (m && m->root) m = m->root;
    return m ? m->selected : 0;
}

int ndvgm_menu_default(ND_WIDGET window, int message) {
    nd_mark_passed(window, message);
    return 0;
}

static QAction* item(ND_MENU menubar, int id) {
    NdMenu* m = menu_of(menubar);
    if (m && m->root) m = m->root;
    if (!m) return nullptr;
    auto it = m->items.find(id);
    return it == m->items.end() ? nullptr : it->second;
}

int ndvgm_menu_find(ND_MENU m, int id) {
    return item(m, id) != nullptr;
}
void ndvgm_menu_enable(ND_MENU m, int id, int on) {
    if (QAction* a = item(m, id)) a->setEnabled(on != 0);
}
int ndvgm_menu_is_enabled(ND_MENU m, int id) {
    QAction* a = item(m, id);
    return a && a->isEnabled();
}
void ndvgm_menu_set_check(ND_MENU m, int id, int on) {
    if (QAction* a = item(m, id)) {
        a->setCheckable(true);
        a->setChecked(on != 0);
    }
}
void ndvgm_menu_set_visible(ND_MENU m, int id, int on) {
    if (QAction* a = item(m, id)) a->setVisible(on != 0);
}

int ndvgm_menu_default(ND_MENU, int) {
    return 0;
}

// Pull-downs and their cursors. A pull-down's record is reached through its
// handle; the item under the cursor is its Qt menu's action at that index.

static NdMenu* pull_rec(ND_MENU h) {
    NdMenu* m = menu_of(h);
    return m && m->pull ? m : nullptr;
}

static QAction* cursor_action(ND_MENU h) {
    NdMenu* m = pull_rec(h);
    if (!m) return nullptr;
    const QList<QAction*> acts = m->pull->actions();
    return m->cursor >= 0 && m->cursor < acts.size() ? acts[m->cursor] : nullptr;
}

// Drops action a, and every item and pull-down below it, from the menu
// bar's tables: their ids are no longer found, their handles go stale.
static void forget_action(NdMenu* bar, QAction* a) {
    drop_key(bar, a);
    for (auto it = bar->items.begin(); it != bar->items.end();)
        it = it->second == a ? bar->items.erase(it) : std::next(it);
    QMenu* sub = a->menu();
    if (!sub) return;
    for (QAction* k : sub->actions())
        forget_action(bar, k);
    for (auto it = bar->pulls.begin(); it != bar->pulls.end(); ++it) {
        if ((*it)->pull != sub) continue;
        menus().remove((*it)->self);
        delete *it;
        bar->pulls.erase(it);
        break;
    }
}

int ndvgm_menubar_goto(ND_MENU menubar, int pos) {
    NdMenu* m = menu_of(menubar);
    if (!m || m->root) return 0;
    for (auto& [p, rec] : m->entries)
        if (p == pos) {
            m->entry = pos;
            return 1;
        }
    m->entry = 0;
    return 0;
}

static std::vector<std::pair<int, NdMenu*>>::iterator current_entry(NdMenu* m) {
    return std::find_if(m->entries.begin(), m->entries.end(),
                        [m](const auto& e) { return e.first == m->entry; });
}

ND_MENU ndvgm_menubar_pulldown(ND_MENU menubar) {
    NdMenu* m = menu_of(menubar);
    if (!m || m->root) return nullptr;
    auto it = current_entry(m);
    if (it == m->entries.end()) return nullptr;
    it->second->cursor = -1;
    return it->second->self;
}

void ndvgm_menubar_remove(ND_MENU menubar) {
    NdMenu* m = menu_of(menubar);
    if (!m || m->root) return;
    auto it = current_entry(m);
    if (it == m->entries.end()) return;
    QMenu* q = it->second->pull;
    m->entries.erase(it);
    m->entry = 0;
    QAction* a = q->menuAction();
    forget_action(m, a);
    m->bar->removeAction(a);
    q->deleteLater();
}

void ndvgm_menubar_set_label(ND_MENU menubar, const char* label) {
    NdMenu* m = menu_of(menubar);
    if (!m || m->root || !label) return;
    auto it = current_entry(m);
    if (it != m->entries.end()) it->second->pull->setTitle(QString::fromUtf8(label));
}

void ndvgm_menu_set_callback(ND_MENU menu, ND_MENU_CALLBACK callback) {
    if (NdMenu* m = pull_rec(menu)) m->callback = callback;
}

int ndvgm_menu_goto_id(ND_MENU menu, int id) {
    NdMenu* m = pull_rec(menu);
    if (!m) return 0;
    const QList<QAction*> acts = m->pull->actions();
    for (int i = 0; i < acts.size(); ++i)
        if (!acts[i]->isSeparator() && acts[i]->data().toInt() == id) {
            m->cursor = i;
            return 1;
        }
    return 0;
}

int ndvgm_menu_first(ND_MENU menu) {
    NdMenu* m = pull_rec(menu);
    if (!m) return 0;
    m->cursor = m->pull->actions().isEmpty() ? -1 : 0;
    return m->cursor == 0;
}

int ndvgm_menu_next(ND_MENU menu) {
    NdMenu* m = pull_rec(menu);
    if (!m) return 0;
    const int n = (int)m->pull->actions().size();
    m->cursor = std::min(m->cursor + 1, n);
    return m->cursor < n;
}

int ndvgm_menu_prev(ND_MENU menu) {
    NdMenu* m = pull_rec(menu);
    if (!m) return 0;
    m->cursor = std::max(m->cursor - 1, -1);
    return m->cursor >= 0;
}

int ndvgm_menu_delete(ND_MENU menu) {
    NdMenu* m = pull_rec(menu);
    QAction* a = cursor_action(menu);
    if (!a) return 0;
    forget_action(m->root, a);
    m->pull->removeAction(a);
    if (QMenu* sub = a->menu())
        sub->deleteLater();
    else
        a->deleteLater();
    --m->cursor;
    return 1;
}

int ndvgm_menu_append(ND_MENU menu, const char* label, int id) {
    NdMenu* m = pull_rec(menu);
    if (!m || !label) return 0;
    NdWidget* w = nd_widget(m->window);
    if (!w) return 0;
    QAction* a = m->pull->addAction(QString::fromUtf8(label));
    a->setData(id);
    m->root->items[id] = a;
    wire_item(m->window, m->root, w->link, a);
    return 1;
}

int ndvgm_menu_count(ND_MENU menu) {
    NdMenu* m = pull_rec(menu);
    return m ? (int)m->pull->actions().size() : 0;
}

ND_MENU ndvgm_menu_submenu(ND_MENU menu) {
    NdMenu* m = pull_rec(menu);
    QAction* a = cursor_action(menu);
    if (!a || !a->menu()) return nullptr;
    NdMenu* sub = pull_of(m->root, a->menu());
    if (!sub) return nullptr;
    sub->cursor = -1;
    return sub->self;
}

// An item's text is its label, then a tab and the shortcut text shown.
long ndvgm_menu_get_label(ND_MENU menu, char* out, long size) {
    QAction* a = cursor_action(menu);
    const QByteArray label = a ? a->text().section(QLatin1Char('\t'), 0, 0).toUtf8() : QByteArray();
    if (out && size > 0) {
        long n = std::min<long>(label.size(), size - 1);
        // never cut a character in two
        while (n > 0 && n < label.size() && (label[(int)n] & 0xC0) == 0x80)
            --n;
        std::memcpy(out, label.constData(), (size_t)n);
        out[n] = 0;
    }
    return label.size();
}

static void set_text(QAction* a, const QString& label, const QString& accel) {
    a->setText(accel.isEmpty() ? label : label + QLatin1Char('\t') + accel);
}

void ndvgm_menu_set_label(ND_MENU menu, const char* label) {
    QAction* a = cursor_action(menu);
    if (!a || !label) return;
    set_text(a, QString::fromUtf8(label), a->text().section(QLatin1Char('\t'), 1));
}

void ndvgm_menu_set_item_id(ND_MENU menu, int id) {
    NdMenu* m = pull_rec(menu);
    QAction* a = cursor_action(menu);
    if (!a) return;
    int old = a->data().toInt();
    auto it = m->root->items.find(old);
    if (it != m->root->items.end() && it->second == a) m->root->items.erase(it);
    a->setData(id);
    m->root->items[id] = a;
}

void ndvgm_menu_set_accel(ND_MENU menu, int key, int modifiers, int ch) {
    NdMenu* m = pull_rec(menu);
    QAction* a = cursor_action(menu);
    if (!m || !a) return;
    int qkey = 0;
    if (key == ND_ACCEL_CHAR && ch > 0)
        qkey = QChar(ch).toUpper().unicode();
    else if (key >= ND_ACCEL_F1 && key < ND_ACCEL_F1 + 12)
        qkey = Qt::Key_F1 + (key - ND_ACCEL_F1);
    if (!qkey) {
        set_key(m->root, a, QKeySequence());
        return;
    }
    Qt::KeyboardModifiers mods;
    if (modifiers & NDMOD_SHIFT) mods |= Qt::ShiftModifier;
    if (modifiers & NDMOD_CTRL) mods |= Qt::ControlModifier;
    if (modifiers & NDMOD_ALT) mods |= Qt::AltModifier;
    set_key(m->root, a, QKeySequence(QKeyCombination(mods, Qt::Key(qkey))));
}

void ndvgm_menu_set_accel_text(ND_MENU menu, const char* text) {
    QAction* a = cursor_action(menu);
    if (!a) return;
    set_text(a, a->text().section(QLatin1Char('\t'), 0, 0), QString::fromUtf8(text ? text : ""));
}
