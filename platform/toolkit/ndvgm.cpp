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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

static NdWidget* s_main = nullptr;
static int (*s_exit_query)() = nullptr;
static bool s_loop_running = false;

static bool alive(NdWidget* w) {
    return nd_live(w);
}

// ---------------------------------------------------------------------------
// Windows

int WIN_Init(ND_WIDGET window) {
    if (!alive(window) || window->initialised) return alive(window) ? 1 : 0;
    window->initialised = true;
    if (window->is_main && !s_main) s_main = window;
    // message 0 to the window, then to its children in resource order
    std::vector<NdWidget*> todo{window};
    while (!todo.empty()) {
        NdWidget* w = todo.front();
        todo.erase(todo.begin());
        nd_deliver(w, NDMSG_CREATE);
        for (NdWidget* c : w->children)
            todo.push_back(c);
    }
    return 1;
}

void ndvgm_window_show(ND_WIDGET window) {
    if (!alive(window) || !window->qw) return;
    if (!window->initialised) WIN_Init(window);
    window->qw->show();
    window->qw->raise();
}

void ndvgm_window_hide(ND_WIDGET window) {
    if (alive(window) && window->qw) window->qw->hide();
}

void ndvgm_window_maximize(ND_WIDGET window) {
    if (alive(window) && window->qw)
        window->qw->setWindowState(window->qw->windowState() | Qt::WindowMaximized);
}

int ndvgm_window_is_maximized(ND_WIDGET window) {
    return alive(window) && window->window->qw &&
           (window->window->qw->windowState() & Qt::WindowMaximized) != 0;
}

void ndvgm_window_restore(ND_WIDGET window) {
    if (alive(window) && window->window->qw) {
        QWidget* q = window->window->qw;
        q->setWindowState(q->windowState() & ~Qt::WindowMaximized);
    }
}

int ndvgm_window_is_alive(ND_WIDGET window) {
    return alive(window);
}

ND_WIDGET ndvgm_window_of(ND_WIDGET widget) {
    return alive(widget) ? widget->window : nullptr;
}

void ndvgm_window_destroy(ND_WIDGET window) {
    if (!alive(window)) return;
    window = window->window;
    nd_deliver(window, NDMSG_CLOSE);
}

static void deliver_destroy(NdWidget* w) {
    for (NdWidget* c : w->children)
        deliver_destroy(c);
    nd_deliver(w, NDMSG_DESTROY);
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
    if (window == s_main) {
        s_main = nullptr;
        if (s_loop_running) QCoreApplication::exit(0);
    }
    nd_mark_dead(window);
    nd_free_dead(false);
}

int ndvgm_window_default(ND_WIDGET window, int message) {
    nd_mark_passed(window, message);
    if (!nd_live(window)) return 0;
    if (message == NDMSG_CLOSE && window->cls == ND_CLASS_WINDOW) {
        nd_destroy_now(window);
    } else if (message == NDMSG_KEY && window->cls == ND_CLASS_WINDOW && window->is_dialog &&
               nd_current_event().key == NDKEY_ESCAPE) {
        ndvgm_window_destroy(window);
    } else if (message == NDMSG_KEY && window->cls == ND_CLASS_WINDOW &&
               nd_current_event().key == NDKEY_ENTER) {
        nd_press_default(window);
    }
    return 0;
}

void ndvgm_window_set_title(ND_WIDGET window, const char* title) {
    if (alive(window) && window->qw)
        window->qw->setWindowTitle(QString::fromUtf8(title ? title : ""));
}

long ndvgm_window_get_title(ND_WIDGET window, char* out, long size) {
    QByteArray t = alive(window) && window->qw ? window->qw->windowTitle().toUtf8() : QByteArray();
    if (out && size > 0) ndcore_strlcpy(out, t.constData(), (size_t)size);
    return (long)t.size();
}

void ndvgm_window_get_geometry(ND_WIDGET window, ND_RECT* out) {
    if (!out) return;
    *out = {0, 0, 0, 0};
    if (!alive(window) || !window->qw) return;
    QRect g = window->qw->geometry();
    *out = {g.x(), g.y(), g.width(), g.height()};
}

void ndvgm_window_set_geometry(ND_WIDGET window, const ND_POINT* pos, const ND_POINT* size) {
    if (!alive(window) || !window->qw) return;
    if (size && size->x > 0 && size->y > 0) {
        // the size the program asks for wins over what the children would like
        window->qw->setMinimumSize(1, 1);
        window->qw->resize(size->x, size->y);
    }
    if (pos) window->qw->move(pos->x, pos->y);
}

void ndvgm_window_move(ND_WIDGET window, int32_t x, int32_t y) {
    ND_POINT p{x, y};
    ndvgm_window_set_geometry(window, &p, nullptr);
}

int ndvgm_window_has_frame(ND_WIDGET window) {
    return alive(window) && window->has_frame;
}

void ndvgm_window_set_owner(ND_WIDGET window, ND_WIDGET owner) {
    if (!alive(window) || !window->qw) return;
    window->owner = owner ? owner->window : nullptr;
    // an owned window stays above its owner
    if (window->owner && window->owner->qw) {
        Qt::WindowFlags f = window->qw->windowFlags();
        window->qw->setParent(window->owner->qw, f | Qt::Window);
    }
}

void ndvgm_window_set_auto_dispose(ND_WIDGET window, int on) {
    if (alive(window)) window->auto_dispose = on != 0;
}

void ndvgm_set_main_window(ND_WIDGET window) {
    s_main = window ? window->window : nullptr;
}

int ndvgm_window_run_modal(ND_WIDGET window) {
    if (!alive(window)) return 0;
    window = window->window;
    if (!window->initialised) WIN_Init(window);
    window->modal_running = true;
    window->modal_ended = false;
    window->modal_result = 0;
    nd_hold_count++;
    if (ndtest_enabled()) {
        if (window->qw) window->qw->show();
        if (!ndtest_take_modal(window)) {
            ndtest_fail("modal window \"%s\" of module \"%s\" opened with no queued answer",
                        window->name.c_str(), window->module.c_str());
        } else if (!window->modal_ended) {
            ndtest_fail("the queued answer did not end the modal run of \"%s\"",
                        window->name.c_str());
        }
    } else if (!window->modal_ended) {
        if (window->qw) {
            window->qw->setWindowModality(Qt::ApplicationModal);
            window->qw->show();
            // the keys go to the dialog at once (Return, Escape), as to a
            // system dialog
            window->qw->activateWindow();
        }
        QEventLoop loop;
        window->modal_loop = &loop;
        if (!window->modal_ended) loop.exec();
        window->modal_loop = nullptr;
        if (alive(window) && window->qw) window->qw->setWindowModality(Qt::NonModal);
    }
    int result = window->modal_ended ? window->modal_result : 0;
    window->modal_running = false;
    nd_hold_count--;
    nd_free_dead(false);
    return result;
}

void ndvgm_window_end_modal(ND_WIDGET widget, int result) {
    if (!nd_live(widget)) return; // a destroyed window's run has ended (with 0)
    NdWidget* window = widget->window;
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
    if (!alive(s_main)) return;
    ndvgm_window_destroy(s_main);
    if (alive(s_main)) {
        std::fprintf(stderr, "tarvex: the main window kept its close request (%s)\n", why);
        QCoreApplication::exit(0);
    }
}

void ndvgm_main_loop() {
    if (!alive(s_main)) return;
    if (ndtest_enabled()) {
        std::function<void()> steps;
        if (!ndtest_take_loop_steps(steps)) {
            ndtest_fail("the main loop started with no queued steps");
            return;
        }
        QTimer::singleShot(0, qApp, [steps] {
            steps();
            if (alive(s_main)) {
                ndtest_fail("the loop steps left the main window open");
                nd_destroy_now(s_main);
            }
            // a refused close left the loop running: end it
            if (s_loop_running) QCoreApplication::exit(0);
        });
    } else if (const char* v = std::getenv("TARVEX_TEST_CLOSE_AFTER_START"); v && *v) {
        QTimer::singleShot(0, qApp, [] { close_main_now("TARVEX_TEST_CLOSE_AFTER_START"); });
    }
    s_loop_running = true;
    QApplication::exec();
    s_loop_running = false;
    nd_free_dead(false);
}

// ---------------------------------------------------------------------------
// Widgets of any class

// outer: what shows a control: a captioned field's frame, else the control.
static QWidget* outer(ND_WIDGET w) {
    return w->frame ? w->frame.data() : w->qw.data();
}

void ndvgm_show(ND_WIDGET w) {
    if (!alive(w) || !w->qw) return;
    if (w->cls == ND_CLASS_WINDOW)
        ndvgm_window_show(w);
    else
        outer(w)->show();
}

void ndvgm_hide(ND_WIDGET w) {
    if (alive(w) && w->qw) outer(w)->hide();
}

int ndvgm_is_visible(ND_WIDGET w) {
    if (!alive(w) || !w->qw) return 0;
    return w->cls == ND_CLASS_WINDOW ? w->qw->isVisible() : !outer(w)->isHidden();
}

void ndvgm_set_sensitive(ND_WIDGET w, int on) {
    if (alive(w) && w->qw) outer(w)->setEnabled(on != 0);
}

int ndvgm_is_sensitive(ND_WIDGET w) {
    return alive(w) && w->qw && w->qw->isEnabled();
}

void ndvgm_set_focus(ND_WIDGET w) {
    if (!alive(w)) return;
    if (QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data()) q->setFocus();
}

void ndvgm_redraw(ND_WIDGET w, int now) {
    if (!alive(w) || !w->qw) return;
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

void ndvgm_screen_rect(ND_RECT* out) {
    if (!out) return;
    *out = {0, 0, 1280, 1024};
    if (!QApplication::instance()) return;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect r = s->availableGeometry();
        *out = {r.x(), r.y(), r.width(), r.height()};
    }
}

int ndvgm_send_message(ND_WIDGET w, int message, long arg) {
    (void)arg;
    return alive(w) ? nd_deliver(w, message) : 0;
}

void ndvgm_set_border(ND_WIDGET w, int style) {
    if (!alive(w) || !w->qw) return;
    w->border = style == ND_LINE_DASHED ? ND_LINE_DASHED : ND_LINE_SOLID;
    const char* kind = w->border == ND_LINE_DASHED ? "dashed" : "solid";
    // a drawn border replaces the style's frame; a switched-on button keeps its look
    w->qw->setStyleSheet(QString("* { border: 1px %1 palette(dark); border-radius: 2px; "
                                 "padding: 1px 3px; } *:checked { background: palette(mid); }")
                             .arg(kind));
}

int ndvgm_get_border(ND_WIDGET w) {
    return alive(w) ? w->border : -1;
}

void ndvgm_set_background(ND_WIDGET w, ND_COLOR color) {
    if (!alive(w) || !w->qw) return;
    QPalette p = w->qw->palette();
    p.setColor(QPalette::Button, nd_qcolor(color));
    p.setColor(QPalette::Window, nd_qcolor(color));
    w->qw->setAutoFillBackground(true);
    w->qw->setPalette(p);
}

void ndvgm_set_foreground(ND_WIDGET w, ND_COLOR color) {
    if (!alive(w) || !w->qw) return;
    QPalette p = w->qw->palette();
    p.setColor(QPalette::ButtonText, nd_qcolor(color));
    p.setColor(QPalette::WindowText, nd_qcolor(color));
    w->qw->setPalette(p);
}

const char* ndvgm_widget_module(ND_WIDGET w) {
    return alive(w) ? w->module.c_str() : "";
}
const char* ndvgm_widget_name(ND_WIDGET w) {
    return alive(w) ? w->name.c_str() : "";
}
void ndvgm_set_user(ND_WIDGET w, void* data) {
    if (alive(w)) w->user = data;
}
void* ndvgm_get_user(ND_WIDGET w) {
    return alive(w) ? w->user : nullptr;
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

void ndvgm_pointer_pos(ND_WIDGET w, ND_POINT* out) {
    if (!out) return;
    *out = {0, 0};
    if (!alive(w)) return;
    if (ndtest_enabled()) {
        *out = w->pointer;
        return;
    }
    QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
    if (!q) return;
    QPoint p = q->mapFromGlobal(QCursor::pos());
    *out = {p.x(), p.y()};
}

// ---------------------------------------------------------------------------
// Pointer shapes

int ndvgm_cursor_by_index(int n) {
    return n;
}

void ndvgm_set_cursor_shape(ND_WIDGET w, int cursor, int index) {
    if (!alive(w)) return;
    QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
    if (!q) return;
    w->cursor_index = index;
    Qt::CursorShape shape = cursor == ND_CURSOR_BUSY        ? Qt::WaitCursor
                            : cursor == ND_CURSOR_CROSSHAIR ? Qt::CrossCursor
                                                            : Qt::ArrowCursor;
    q->setCursor(QCursor(shape));
}

void ndvgm_reset_cursor(ND_WIDGET w) {
    if (!alive(w)) return;
    w->cursor_index = ND_CURSOR_OWN;
    if (QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data()) q->unsetCursor();
}

int ndvgm_get_cursor_shape(ND_WIDGET w) {
    return alive(w) ? w->cursor_index : ND_CURSOR_OWN;
}

// ---------------------------------------------------------------------------
// Drag loops

namespace {
ND_EVENT_FILTER s_filter = nullptr;

// Watches the application's mouse events while a drag loop waits.
class DragWatch : public QObject {
  public:
    explicit DragWatch(NdWidget* w) : w_(w) {}
    int step = -1; // -1 waiting, 1 moved, 0 released
    QEventLoop* loop = nullptr;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::MouseMove && ev->type() != QEvent::MouseButtonRelease)
            return false;
        auto* m = static_cast<QMouseEvent*>(ev);
        QWidget* target = nd_port_widget(w_) ? nd_port_widget(w_) : w_->qw.data();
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
        w_->pointer = e.pos;
        step = verdict == 2 ? 0 : 1;
        if (loop) loop->quit();
        return true;
    }

  private:
    NdWidget* w_;
};
} // namespace

void ndvgm_set_event_filter(ND_EVENT_FILTER filter) {
    s_filter = filter;
}

void ndvgm_drag_begin(ND_WIDGET w) {
    if (alive(w) && w->qw) {
        QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
        q->grabMouse();
    }
}

int ndvgm_drag_continue(ND_WIDGET w) {
    if (!alive(w)) return 0;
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
        if (verdict == 2) return 0;
        w->pointer = p;
        return 1;
    }
    DragWatch watch(w);
    QEventLoop loop;
    watch.loop = &loop;
    qApp->installEventFilter(&watch);
    loop.exec();
    qApp->removeEventFilter(&watch);
    return watch.step == 1 && alive(w);
}

void ndvgm_drag_end(ND_WIDGET w) {
    s_filter = nullptr;
    if (alive(w) && w->qw) {
        QWidget* q = nd_port_widget(w) ? nd_port_widget(w) : w->qw.data();
        q->releaseMouse();
    }
}

// ---------------------------------------------------------------------------
// Menu bars

static void build_menu(NdWidget* window, NdMenu* m, QMenu* menu, const NdResNode& node) {
    for (const NdResNode& k : node.kids) {
        if (k.tag == "separator") {
            menu->addSeparator();
        } else if (k.tag == "menu") {
            QMenu* sub = menu->addMenu(QString::fromUtf8(k.attr("label")));
            // a cascade item with an id is enabled and shown as one item
            if (k.has("id")) m->items[k.attr_int("id", 0)] = sub->menuAction();
            QObject::connect(sub, &QMenu::aboutToShow, window->link,
                             [window] { nd_deliver(window, NDMSG_MENU_OPEN); });
            build_menu(window, m, sub, k);
        } else if (k.tag == "item") {
            int id = k.attr_int("id", 0);
            QAction* a = menu->addAction(QString::fromUtf8(k.attr("label")));
            if (k.has("accel")) a->setShortcut(QKeySequence(QString::fromUtf8(k.attr("accel"))));
            a->setCheckable(k.attr_int("checkable", 0) != 0);
            if (k.attr_int("hidden", 0)) a->setVisible(false);
            m->items[id] = a;
            QObject::connect(a, &QAction::triggered, window->link, [window, m, id] {
                m->selected = id;
                nd_deliver(window, NDMSG_MENUBAR);
            });
        }
    }
}

NdMenu* nd_build_menubar(NdWidget* window, const NdResNode& node) {
    auto* m = new NdMenu;
    m->bar = new QMenuBar(window->qw);
    for (const NdResNode& k : node.kids) {
        if (k.tag != "menu") continue;
        QMenu* menu = m->bar->addMenu(QString::fromUtf8(k.attr("label")));
        QObject::connect(menu, &QMenu::aboutToShow, window->link,
                         [window] { nd_deliver(window, NDMSG_MENU_OPEN); });
        build_menu(window, m, menu, k);
    }
    return m;
}

ND_MENU ndvgm_window_menubar(ND_WIDGET window) {
    return alive(window) ? window->window->menubar : nullptr;
}
int ndvgm_menu_selected_id(ND_MENU m) {
    return m ? m->selected : 0;
}

int ndvgm_menu_default(ND_WIDGET window, int message) {
    nd_mark_passed(window, message);
    return 0;
}

static QAction* item(ND_MENU m, int id) {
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
