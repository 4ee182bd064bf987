// ndtest.cpp - the test driver: drives widgets through Qt as a user would,
// answers modals from queues and grabs windows into images.

#include "platform/toolkit/nd_file_dialog.h"
#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QScrollBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <filesystem>

namespace {
bool s_enabled = false;
// Set, it makes ndtest_queued_dialogs answer 0 although the driver is enabled.
bool s_real_dialogs = false;
void (*s_failure)(const char*) = nullptr;
// The answer queues here and below are first in, first out: an ndtest_answer_ call adds at the
// back and the matching ndtest_take_ call removes from the front, so answers must be queued in the
// order the dialogs will come.
std::deque<int> s_alert_answers;
std::deque<std::function<void(ND_WIDGET)>> s_modal_answers;
// picked is 0 for a cancelled dialog, whose paths are then empty.
struct FileAnswer {
    int picked;
    std::vector<std::string> paths;
    int filter;
};
std::deque<FileAnswer> s_file_answers;
// The pickers asked for, kept whether or not an answer was queued for them.
std::vector<NdShownPicker> s_pickers;
std::vector<std::string> s_dir_titles;
std::deque<std::pair<int, std::string>> s_dir_answers;
// The points of the running drag still to be delivered, shared by ndtest_drag, which fills it, and
// ndtest_take_drag_point, through which a press handler may use them up.
std::deque<ND_POINT> s_drag_points;
struct PrintAnswer {
    int go, kind, copies, orient;
    std::string file; // the file named in the dialog ("" none)
};
std::deque<PrintAnswer> s_print_answers;
std::vector<NdShownAlert> s_alerts;
std::deque<std::function<void()>> s_loop_steps;
// The widget and point below count only while this is set.
bool s_warped = false;
ND_WIDGET s_warp_widget = nullptr;
ND_POINT s_warp_point{0, 0};
} // namespace

void ndtest_enable(void (*failure)(const char*)) {
    s_enabled = true;
    s_failure = failure;
}

int ndtest_enabled() {
    return s_enabled;
}

void ndtest_real_dialogs(int on) {
    s_real_dialogs = on != 0;
}

int ndtest_queued_dialogs() {
    return s_enabled && !s_real_dialogs;
}

int ndtest_window_blocked(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    return w && w->window && w->window->blocked ? 1 : 0;
}

// A handle without a live window gives 0 for both counts; hides may be null.
int ndtest_window_shows(ND_WIDGET window, int* hides) {
    NdWidget* w = nd_widget(window);
    if (hides) *hides = w && w->window ? w->window->hides : 0;
    return w && w->window ? w->window->shows : 0;
}

// Gives 0 as soon as modal_ended is set, even if modal_running has not been reset yet.
int ndtest_modal_running(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    return w && w->window && w->window->modal_running && !w->window->modal_ended ? 1 : 0;
}

// Goes to the function given to ndtest_enable, or to standard error when that was null. The
// message is cut at 1023 characters, and the caller goes on afterwards, so callers return by
// themselves.
void ndtest_fail(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (s_failure)
        s_failure(buf);
    else
        std::fprintf(stderr, "test driver: %s\n", buf);
}

// drivable: the live record of a widget the driver can act on, or null
// (a failure of the test).
static NdWidget* drivable(ND_WIDGET h, const char* what) {
    NdWidget* w = nd_widget(h);
    if (!w || !w->qw) {
        ndtest_fail("%s: the widget does not exist", what);
        return nullptr;
    }
    return w;
}

void ndtest_press(ND_WIDGET h) {
    NdWidget* w = drivable(h, "press");
    if (!w) return;
    // click() does nothing on a disabled button, just as a user's click would, and that is not
    // reported as a failure.
    if (auto* b = qobject_cast<QAbstractButton*>(w->qw.data()))
        b->click();
    else
        ndtest_fail("press: widget \"%s\" of \"%s\" is not a button", w->name.c_str(),
                    w->module.c_str());
}

// A bad index is reported twice: by ndres_child as a resource error, then by ndtest_press, which
// gets null, as a failure of the test.
void ndtest_press_child(ND_WIDGET parent, int index) {
    ndtest_press(ndres_child(parent, index));
}

// The text replaces what the field held; it is not added to it. Null types an empty text.
void ndtest_type(ND_WIDGET h, const char* s) {
    NdWidget* w = drivable(h, "type");
    if (!w) return;
    QString t = QString::fromUtf8(s ? s : "");
    // a read-only field takes no typing: the user's keys change nothing
    if (auto* e = qobject_cast<QLineEdit*>(w->qw.data())) {
        // Comes before the read-only test because a read-only field can still take the focus.
        e->setFocus();
        if (e->isReadOnly()) return;
        // With everything selected, insert replaces the old contents and still respects the
        // field's validator and maximum length.
        e->selectAll();
        e->insert(t);
    } else if (auto* a = qobject_cast<QPlainTextEdit*>(w->qw.data())) {
        if (!a->isReadOnly()) a->setPlainText(t);
    } else {
        ndtest_fail("type: widget \"%s\" is not a text field", w->name.c_str());
    }
}

// Follows the steps of a user's choice: the menu is told that it opens, the entry is checked, then
// it is chosen and announced.
void ndtest_choose(ND_WIDGET h, int index) {
    NdWidget* w = drivable(h, "choose");
    if (!w) return;
    auto* c = qobject_cast<QComboBox*>(w->qw.data());
    if (!c || index < 0 || index >= c->count()) {
        ndtest_fail("choose: no entry %d in option menu \"%s\"", index, w->name.c_str());
        return;
    }
    ND_WIDGET handle = w->self;
    // Sent before the enabled test because the program may set the entries' state when the menu
    // opens. Its callback may also destroy the widget, hence the lookup that follows.
    nd_deliver(handle, NDMSG_OPTION_OPENING);
    if (!nd_widget(handle)) return;
    if (!ndtkit_option_is_enabled(handle, index)) {
        ndtest_fail("choose: entry %d of option menu \"%s\" is not enabled", index,
                    w->name.c_str());
        return;
    }
    c->setCurrentIndex(index);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so it is emitted by
    // hand. That also announces an entry that was already the current one.
    emit c->activated(index);
}

void ndtest_open_option(ND_WIDGET h) {
    NdWidget* w = drivable(h, "open_option");
    if (!w) return;
    auto* c = qobject_cast<QComboBox*>(w->qw.data());
    if (!c) {
        ndtest_fail("open_option: widget \"%s\" is not an option menu", w->name.c_str());
        return;
    }
    // Showing the popup can run callbacks that destroy the combo box; the guard then turns null
    // and the hide is skipped.
    QPointer<QComboBox> guard(c);
    c->showPopup();
    if (guard) guard->hidePopup();
}

std::vector<NdDrawnText> ndtest_canvas_texts(ND_WIDGET h) {
    NdWidget* w = nd_widget(h);
    if (!w || w->cls != ND_CLASS_CANVAS) {
        ndtest_fail("canvas_texts: not a canvas");
        return {};
    }
    // Marks the canvas as needing paint so that the update draws it now and the texts are those of
    // its present state. The record is looked up again afterwards, as it may be gone by then.
    w->needs_paint = true;
    nd_update_port(h);
    w = nd_widget(h);
    return w ? w->texts_drawn : std::vector<NdDrawnText>{};
}

void ndtest_slide(ND_WIDGET h, int value) {
    NdWidget* w = drivable(h, "slide");
    if (!w) return;
    if (auto* s = qobject_cast<QSlider*>(w->qw.data()))
        s->setValue(value);
    else
        ndtest_fail("slide: widget \"%s\" is not a slider", w->name.c_str());
}

// Plays a drag of the thumb as press, move and release. The value is kept within the bar's range
// by Qt.
void ndtest_drag_thumb(ND_WIDGET h, int vertical, int value) {
    NdWidget* w = drivable(h, "drag_thumb");
    if (!w) return;
    auto* area = qobject_cast<QAbstractScrollArea*>(w->qw.data());
    if (!area) {
        ndtest_fail("drag_thumb: widget \"%s\" is not a scrolled area", w->name.c_str());
        return;
    }
    QScrollBar* bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    // While the slider is down, handlers see a drag in progress, and Qt signals the press and the
    // release. Events are processed after each step so that work posted by one is done before the
    // next.
    bar->setSliderDown(true);
    QApplication::processEvents();
    bar->setValue(value);
    QApplication::processEvents();
    bar->setSliderDown(false);
    QApplication::processEvents();
}

// Mouse events go to the widget's port where it has one, otherwise to the Qt widget itself.
// ndtest_key does not use this.
static QWidget* event_target(NdWidget* w) {
    QWidget* port = nd_port_widget(w);
    return port ? port : w->qw.data();
}

// Sends one key press, with no release, straight to the widget. Shortcuts are not tried on this
// path; ndtest_window_key does that.
void ndtest_key(ND_WIDGET h, int key, int ch, int modifiers) {
    NdWidget* w = drivable(h, "key");
    if (!w) return;
    static const std::pair<int, int> keys[] = {{NDKEY_ESCAPE, Qt::Key_Escape},
                                               {NDKEY_DELETE, Qt::Key_Delete},
                                               {NDKEY_BACKSPACE, Qt::Key_Backspace},
                                               {NDKEY_ENTER, Qt::Key_Return},
                                               {NDKEY_TAB, Qt::Key_Tab},
                                               {NDKEY_INSERT, Qt::Key_Insert},
                                               {NDKEY_HOME, Qt::Key_Home},
                                               {NDKEY_UP, Qt::Key_Up},
                                               {NDKEY_DOWN, Qt::Key_Down},
                                               {NDKEY_LEFT, Qt::Key_Left},
                                               {NDKEY_RIGHT, Qt::Key_Right},
                                               {NDKEY_PAGE_DOWN, Qt::Key_PageDown},
                                               {NDKEY_PAGE_UP, Qt::Key_PageUp},
                                               {NDKEY_END, Qt::Key_End},
                                               {NDKEY_KP_DELETE, Qt::Key_Delete},
                                               {NDKEY_KP_INSERT, Qt::Key_Insert}};
    int qkey = 0;
    QString text;
    for (auto& [k, q] : keys)
        if (k == key) qkey = q;
    if (key == NDKEY_CHAR) {
        // Qt's codes for letters are those of the capitals, while the text keeps the case: 'a'
        // (97) is sent as key 65 with the text "a".
        qkey = QChar(ch).toUpper().unicode();
        text = QString(QChar(ch));
    } else if (key >= NDKEY_F1 && key < NDKEY_F1 + 12) {
        // Counts on the function keys being numbered in sequence on both sides: NDKEY_F1 + 2
        // becomes Qt::Key_F3. Twelve keys are covered.
        qkey = Qt::Key_F1 + (key - NDKEY_F1);
    } else if (key == NDKEY_ESCAPE) {
        text = QString(QChar(27));
    }
    Qt::KeyboardModifiers m;
    if (modifiers & NDMOD_SHIFT) m |= Qt::ShiftModifier;
    if (modifiers & NDMOD_CTRL) m |= Qt::ControlModifier;
    if (modifiers & NDMOD_ALT) m |= Qt::AltModifier;
    // The keypad's Delete and Insert share their Qt codes with the ordinary keys, so this modifier
    // is what tells them apart.
    if (key == NDKEY_KP_DELETE || key == NDKEY_KP_INSERT) m |= Qt::KeypadModifier;
    QKeyEvent ev(QEvent::KeyPress, qkey, m, text);
    // keys go where the keyboard focus is: the widget itself (for a scrolled
    // area the area, not its content, which would pass the key up to it)
    QApplication::sendEvent(w->qw.data(), &ev);
}

// send_mouse: one mouse event to a widget that must be live; false (nothing
// sent) when an earlier event's callback destroyed it.
static bool send_mouse(ND_WIDGET h, QEvent::Type type, ND_POINT p, int button, int modifiers) {
    NdWidget* w = nd_widget(h);
    if (!w) return false;
    QWidget* q = event_target(w);
    // Button 2 is the right one and 3 the middle one; other numbers mean the left button.
    Qt::MouseButton b = button == 2   ? Qt::RightButton
                        : button == 3 ? Qt::MiddleButton
                                      : Qt::LeftButton;
    // Qt's held buttons describe the state after the event, so a release no longer counts the
    // button let go.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    // Button 0 makes a move with nothing held, as ndtest_move sends it. A move within a drag keeps
    // its button held.
    if (type == QEvent::MouseMove && button == 0) {
        b = Qt::NoButton;
        held = Qt::NoButton;
    }
    Qt::KeyboardModifiers m;
    if (modifiers & NDMOD_SHIFT) m |= Qt::ShiftModifier;
    if (modifiers & NDMOD_CTRL) m |= Qt::ControlModifier;
    if (modifiers & NDMOD_ALT) m |= Qt::AltModifier;
    QPointF local(p.x, p.y);
    QPointF global = q->mapToGlobal(local);
    // Stored before the event is sent, so that a handler reading the record finds the point of
    // this event.
    w->pointer = p;
    // A move event names no button of its own in Qt; a dragged button shows only among those held.
    QMouseEvent ev(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : b, held,
                   m);
    QApplication::sendEvent(q, &ev);
    return true;
}

// A double click is sent as Qt delivers one: press, release, double-click, release. It stops
// silently once a callback has destroyed the widget; only a widget missing at the start is a
// failure.
void ndtest_click(ND_WIDGET w, ND_POINT p, int button, int modifiers, bool double_click) {
    if (!drivable(w, "click")) return;
    if (!send_mouse(w, QEvent::MouseButtonPress, p, button, modifiers)) return;
    if (!send_mouse(w, QEvent::MouseButtonRelease, p, button, modifiers)) return;
    if (double_click && send_mouse(w, QEvent::MouseButtonDblClick, p, button, modifiers))
        send_mouse(w, QEvent::MouseButtonRelease, p, button, modifiers);
}

void ndtest_move(ND_WIDGET w, ND_POINT p, int modifiers) {
    if (!drivable(w, "move")) return;
    send_mouse(w, QEvent::MouseMove, p, 0, modifiers);
}

void ndtest_drag(ND_WIDGET w, const std::vector<ND_POINT>& points, int button, int modifiers) {
    if (points.empty() || !drivable(w, "drag")) return;
    // Queued before the press because its handler may run a tracking loop of its own and take the
    // points. For points A, B, C, a handler that takes B leaves one move, to C; the release is at
    // C either way.
    s_drag_points.assign(points.begin() + 1, points.end());
    send_mouse(w, QEvent::MouseButtonPress, points.front(), button, modifiers);
    // steps the press handler did not take arrive as moves
    while (!s_drag_points.empty() && nd_widget(w)) {
        ND_POINT p = s_drag_points.front();
        s_drag_points.pop_front();
        send_mouse(w, QEvent::MouseMove, p, button, modifiers);
    }
    // Sent at the last point even if the press handler took all the steps; send_mouse drops it
    // when the widget is gone.
    send_mouse(w, QEvent::MouseButtonRelease, points.back(), button, modifiers);
}

void ndtest_note_warp(ND_WIDGET widget, ND_POINT point) {
    s_warped = true;
    s_warp_widget = widget;
    s_warp_point = point;
}

// With no warp noted, the outputs given are set to null and 0,0. Either output may be null.
int ndtest_pointer_warped(ND_WIDGET* widget, ND_POINT* point) {
    if (widget) *widget = s_warped ? s_warp_widget : nullptr;
    if (point) *point = s_warped ? s_warp_point : ND_POINT{0, 0};
    return s_warped ? 1 : 0;
}

void ndtest_clear_warp() {
    s_warped = false;
    s_warp_widget = nullptr;
}

// Returns 0, leaving p untouched, once the drag has no more points; a tracking loop can take that
// as its end. p must not be null.
int ndtest_take_drag_point(ND_POINT* p) {
    if (s_drag_points.empty()) return 0;
    *p = s_drag_points.front();
    s_drag_points.pop_front();
    return 1;
}

void ndtest_close(ND_WIDGET h) {
    NdWidget* window = drivable(h, "close");
    if (!window) return;
    // Closes the whole window that holds h, through Qt's close event, so the window's handler can
    // still refuse.
    window->window->qw->close();
}

void ndtest_menu(ND_WIDGET h, int id) {
    NdWidget* window = drivable(h, "menu");
    if (!window) return;
    NdMenu* m = window->window->menubar;
    // Without a menu bar, the iterator is just an empty value of the right type. The test below
    // checks m first and so does not compare it.
    auto it = m ? m->items.find(id) : decltype(m->items.end()){};
    if (!m || it == m->items.end()) {
        ndtest_fail("menu: no item %d in the menu bar of \"%s\"", id, window->window->name.c_str());
        return;
    }
    // Triggers the action directly, without opening its pull-down. Use ndtest_open_menu or
    // ndtest_open_submenu when the opening itself matters.
    it->second->trigger();
}

static NdMenu* window_menubar(ND_WIDGET h, const char* what) {
    NdWidget* window = drivable(h, what);
    if (!window) return nullptr;
    NdMenu* m = window->window->menubar;
    if (!m) ndtest_fail("%s: \"%s\" has no menu bar", what, window->window->name.c_str());
    return m;
}

static std::vector<NDTEST_MENU_ITEM> menu_items(QMenu* q) {
    std::vector<NDTEST_MENU_ITEM> out;
    for (QAction* a : q->actions()) {
        if (a->isSeparator()) continue;
        NDTEST_MENU_ITEM it;
        it.id = a->data().toInt();
        // The action's text holds label and shortcut separated by a tab: "Open...\tCtrl+O" gives
        // the label "Open..." and the shortcut "Ctrl+O". Without a tab the shortcut is empty.
        it.label = a->text().section(QLatin1Char('\t'), 0, 0).toStdString();
        it.enabled = a->isEnabled();
        it.checked = a->isChecked();
        it.visible = a->isVisible();
        it.shortcut = a->text().section(QLatin1Char('\t'), 1).toStdString();
        out.push_back(it);
    }
    return out;
}

// Opens the pull-downs of chain top down, as the user's pointer does, and
// closes them again.
static void open_chain(const std::vector<QMenu*>& chain) {
    // popup() returns at once, so the parents are still open when the next level opens; they are
    // then hidden from the innermost outwards.
    for (QMenu* q : chain)
        q->popup(QPoint(0, 0));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->hide();
}

std::vector<NDTEST_MENU_ITEM> ndtest_open_menu(ND_WIDGET h, int pos) {
    NdMenu* m = window_menubar(h, "open menu");
    if (!m) return {};
    for (auto& [p, rec] : m->entries)
        if (p == pos) {
            QMenu* q = rec->pull;
            // Opened before the items are read, since opening is when a program may update their
            // labels, checks and enabled states.
            open_chain({q});
            return menu_items(q);
        }
    ndtest_fail("open menu: the menu bar has no entry %d", pos);
    return {};
}

std::vector<NDTEST_MENU_ITEM> ndtest_open_submenu(ND_WIDGET h, int id) {
    NdMenu* m = window_menubar(h, "open submenu");
    if (!m) return {};
    auto it = m->items.find(id);
    // An ordinary item has no menu of its own, so its id is refused just like an unknown one.
    QMenu* sub = it == m->items.end() ? nullptr : it->second->menu();
    if (!sub) {
        ndtest_fail("open submenu: no submenu with id %d", id);
        return {};
    }
    // the chain of pull-downs from the bar's entry down to the submenu
    std::vector<QMenu*> chain{sub};
    // Each pass looks for the pull-down that contains the front menu and puts it before that one,
    // until none does. For File > Export > Image the chain grows from Image to Export, Image and
    // then to File, Export, Image.
    for (bool found = true; found;) {
        found = false;
        for (NdMenu* p : m->pulls)
            if (p->pull->actions().contains(chain.front()->menuAction())) {
                chain.insert(chain.begin(), p->pull);
                found = true;
                break;
            }
    }
    open_chain(chain);
    return menu_items(sub);
}

// A window without a menu bar is a failure and gives an empty list.
std::vector<std::string> ndtest_menubar_labels(ND_WIDGET h) {
    NdMenu* m = window_menubar(h, "menu bar");
    std::vector<std::string> out;
    if (m)
        for (QAction* a : m->bar->actions())
            out.push_back(a->text().toStdString());
    return out;
}

// Qt's own entry for keys that its shortcuts may take (as its test library
// delivers them): 1 when a shortcut took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

// Sends a character or function key the way the keyboard would: to the window's shortcuts first,
// and to the widget with the focus only if none took it.
void ndtest_window_key(ND_WIDGET h, int key, int ch, int modifiers) {
    NdWidget* w = drivable(h, "window key");
    if (!w) return;
    QWidget* top = w->window->qw.data();
    // Qt matches window shortcuts against the active window, so the window must be active first;
    // the events processed next let the activation take effect.
    top->activateWindow();
    QApplication::processEvents();
    if (QApplication::activeWindow() != top) {
        ndtest_fail("window key: \"%s\" cannot become the active window", w->window->name.c_str());
        return;
    }
    int qkey = 0;
    QString text;
    if (key == NDKEY_CHAR) {
        qkey = QChar(ch).toUpper().unicode();
        // With Ctrl held the press carries no text, so that a text field does not insert the
        // letter.
        if (!(modifiers & NDMOD_CTRL)) text = QString(QChar(ch));
    } else if (key >= NDKEY_F1 && key < NDKEY_F1 + 12) {
        qkey = Qt::Key_F1 + (key - NDKEY_F1);
    } else {
        // Keys of other kinds go straight to h, without trying shortcuts and whatever widget has
        // the focus.
        ndtest_key(h, key, ch, modifiers);
        return;
    }
    Qt::KeyboardModifiers m;
    if (modifiers & NDMOD_SHIFT) m |= Qt::ShiftModifier;
    if (modifiers & NDMOD_CTRL) m |= Qt::ControlModifier;
    if (modifiers & NDMOD_ALT) m |= Qt::AltModifier;
    if (qt_sendShortcutOverrideEvent(top, 0, qkey, m, text, false, 1)) return;
    // With no widget focused, the key goes to the window itself.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : top;
    QKeyEvent ev(QEvent::KeyPress, qkey, m, text);
    QApplication::sendEvent(target, &ev);
}

void ndtest_hover(ND_WIDGET h, int inside) {
    NdWidget* w = drivable(h, "hover");
    if (!w) return;
    // Only the enter or leave event is sent; the real pointer does not move.
    QEvent ev(inside ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(w->qw.data(), &ev);
}

void ndtest_at_main_loop(std::function<void()> steps) {
    s_loop_steps.push_back(std::move(steps));
}

// Hands over the oldest steps and removes them before the caller runs them, so steps that queue
// further ones do not disturb the queue.
int ndtest_take_loop_steps(std::function<void()>& steps) {
    if (s_loop_steps.empty()) return 0;
    steps = std::move(s_loop_steps.front());
    s_loop_steps.pop_front();
    return 1;
}

void ndtest_answer_alert(int answer) {
    s_alert_answers.push_back(answer);
}
void ndtest_answer_modal(std::function<void(ND_WIDGET)> steps) {
    s_modal_answers.push_back(std::move(steps));
}
// Queues steps that end the modal window with this result, so it shares one queue, and one order,
// with ndtest_answer_modal.
void ndtest_answer_modal_result(int result) {
    s_modal_answers.push_back([result](ND_WIDGET w) { ndvgm_window_end_modal(w, result); });
}
// An empty list stands for a cancelled dialog.
void ndtest_answer_files(const std::vector<std::string>& paths, int filter) {
    s_file_answers.push_back({paths.empty() ? 0 : 1, paths, filter});
}
// Null stands for a cancelled dialog, whereas "" counts as a folder picked.
void ndtest_answer_dir(const char* folder) {
    s_dir_answers.push_back({folder ? 1 : 0, folder ? folder : ""});
}

void ndtest_answer_print(int go, int kind, int copies, int orient) {
    s_print_answers.push_back({go, kind, copies, orient, std::string()});
}

void ndtest_answer_print_file(const char* path, int copies, int orient) {
    s_print_answers.push_back({1, ND_DEST_FILE, copies, orient, path ? path : ""});
}

// Counts the answers and loop steps not yet used, so 0 tells a test that everything it queued was
// consumed. Points of a drag are not counted.
int ndtest_pending() {
    return (int)(s_alert_answers.size() + s_modal_answers.size() + s_file_answers.size() +
                 s_dir_answers.size() + s_print_answers.size() + s_loop_steps.size());
}

// go and kind must not be null; the other outputs may be. With no answer queued it returns 0 and
// sets nothing.
int ndtest_take_print(int* go, int* kind, int* copies, int* orient, std::string* file) {
    if (s_print_answers.empty()) return 0;
    const PrintAnswer& a = s_print_answers.front();
    *go = a.go;
    *kind = a.kind;
    if (copies) *copies = a.copies;
    if (orient) *orient = a.orient;
    if (file) *file = a.file;
    // Last, because a refers to the element removed here.
    s_print_answers.pop_front();
    return 1;
}

const std::vector<NdShownAlert>& ndtest_alerts() {
    return s_alerts;
}
void ndtest_clear_alerts() {
    s_alerts.clear();
}

// The alert is recorded before the queue is looked at, so ndtest_alerts lists it even when 0 is
// returned for want of an answer.
int ndtest_take_alert(int kind, const char* text, int* answer, const char* title) {
    s_alerts.push_back({kind, text, title ? title : ""});
    if (s_alert_answers.empty()) return 0;
    *answer = s_alert_answers.front();
    s_alert_answers.pop_front();
    return 1;
}

int ndtest_take_modal(ND_WIDGET window) {
    if (s_modal_answers.empty()) return 0;
    auto steps = std::move(s_modal_answers.front());
    // Taken off the queue before the steps run: they may open another modal window, which must get
    // the next answer and not this one again.
    s_modal_answers.pop_front();
    steps(window);
    return 1;
}

// Records the request, then judges the queued names by the rules of the real dialog. Returns 0
// when no answer is queued; a return of 1 with picked at 0 means cancelled.
int ndtest_take_files(const NDGW_FILE_REQUEST& request, std::vector<std::string>& paths,
                      int* picked, int* filter) {
    auto text = [](const char* t) { return std::string(t ? t : ""); };
    s_pickers.push_back({text(request.title), text(request.folder), text(request.name),
                         text(request.filter), request.filter_index, request.multi, request.save,
                         request.must_exist, text(request.default_suffix), ""});
    if (s_file_answers.empty()) return 0;
    FileAnswer a = std::move(s_file_answers.front());
    s_file_answers.pop_front();
    *picked = a.picked;
    *filter = a.filter;
    paths.clear();
    // the picker takes a name as its dialog would: a folder never, a
    // missing file only where a new name is allowed (with the default
    // suffix added); a refused name leaves it cancelled
    const bool new_name = nd_file_new_name(request);
    for (const std::string& p : a.paths) {
        // With the error code, status reports a problem instead of throwing. A path whose type
        // cannot be told is neither a folder nor missing, so it is let through.
        std::error_code e;
        auto kind = std::filesystem::status(p, e).type();
        const char* why = kind == std::filesystem::file_type::directory ? "it is a folder"
                          : kind == std::filesystem::file_type::not_found && !new_name
                              ? "no such file"
                              : nullptr;
        // One refused name cancels the whole answer, including names accepted before it: an
        // existing file followed by a folder gives no paths. The answer is used up, so 1 is
        // returned.
        if (why) {
            s_pickers.back().refused = p;
            ndtest_fail("file picker \"%s\" refuses \"%s\": %s", request.title ? request.title : "",
                        p.c_str(), why);
            *picked = 0;
            paths.clear();
            return 1;
        }
        paths.push_back(nd_file_typed_name(request, p));
    }
    return 1;
}

const std::vector<NdShownPicker>& ndtest_pickers() {
    return s_pickers;
}

const std::vector<std::string>& ndtest_dir_titles() {
    return s_dir_titles;
}

// The title is recorded even when no answer is queued. For a cancelled dialog picked is 0 and
// folder is set to "".
int ndtest_take_dir(const char* title, std::string& folder, int* picked) {
    s_dir_titles.push_back(title ? title : "");
    if (s_dir_answers.empty()) return 0;
    *picked = s_dir_answers.front().first;
    folder = s_dir_answers.front().second;
    s_dir_answers.pop_front();
    return 1;
}

// text_fits: q's text fits the room q has, measured as q lays it out; -1
// when q shows no text of its own.
static int text_fits(QWidget* q) {
    if (auto* l = qobject_cast<QLabel*>(q)) {
        if (!l->wordWrap())
            return l->sizeHint().width() <= l->width() && l->sizeHint().height() <= l->height();
        // wrapped: no word wider than the label, every line within its height
        return l->minimumSizeHint().width() <= l->width() &&
               l->heightForWidth(l->width()) <= l->height();
    }
    // Only the width is compared for these two; their height is not checked.
    if (qobject_cast<QCheckBox*>(q) || qobject_cast<QRadioButton*>(q))
        return q->sizeHint().width() <= q->width();
    if (auto* b = qobject_cast<QPushButton*>(q)) {
        // the room the style draws a button's text in
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        // A style may give a default button a wider frame and so less room for the text, so the
        // option has to say that it is one.
        if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
        QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        // The mnemonic flag leaves out the ampersand that marks the underlined letter, which is
        // not drawn as a character.
        QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        return text.width() <= room.width() && text.height() <= room.height();
    }
    return -1;
}

// Gives 1 when the text is visible, inside the window and fits, 0 when not, and -1 for a widget
// without a text that can be measured. A hidden window is shown first and stays shown.
int ndtest_text_shown(ND_WIDGET h) {
    NdWidget* w = drivable(h, "text shown");
    if (!w) return 0;
    // A widget with a separate caption is judged by that caption.
    QWidget* q = w->caption ? w->caption.data() : w->qw.data();
    if (text_fits(q) < 0) return -1;
    QWidget* top = w->window->qw;
    if (!top->isVisible()) top->show();
    // Pending layout requests are carried out now, since the sizes compared below are not final
    // before that.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!q->isVisibleTo(top)) return 0;
    // within the window: nothing of it beyond the window's edges
    QRect in_window(q->mapTo(top, QPoint(0, 0)), q->size());
    // A caption at x 380 and 50 wide in a window 400 wide would end at 430, so it counts as not
    // shown even if its text fits.
    if (!top->rect().contains(in_window)) return 0;
    return text_fits(q);
}

int ndtest_grab(ND_WIDGET h, const char* png_path) {
    NdWidget* window = drivable(h, "grab");
    if (!window) return 0;
    QWidget* q = window->window->qw;
    if (!q->isVisible()) q->show();
    // pending events may reach callbacks that destroy the window
    QApplication::processEvents();
    // Looked up afresh, and window->window->qw is read again below instead of using q, which may
    // be gone.
    if (!(window = drivable(h, "grab"))) return 0;
    QPixmap pm = window->window->qw->grab();
    return pm.save(QString::fromUtf8(png_path), "PNG") ? 1 : 0;
}

// Pixels are listed row by row from the top, so (x, y) is at y * width + x: in an image 100 wide,
// (5, 2) is at 205. The mask drops the alpha byte, turning 0xFF336699 into 0x336699. Each output
// may be null.
static void image_pixels(const QImage& img, std::vector<ND_COLOR>* pixels, int* width,
                         int* height) {
    if (width) *width = img.width();
    if (height) *height = img.height();
    if (!pixels) return;
    pixels->clear();
    pixels->reserve((size_t)img.width() * (size_t)img.height());
    for (int y = 0; y < img.height(); y++)
        for (int x = 0; x < img.width(); x++)
            pixels->push_back((ND_COLOR)(img.pixel(x, y) & 0xFFFFFF));
}

int ndtest_widget_pixels(ND_WIDGET h, std::vector<ND_COLOR>* pixels, int* width, int* height) {
    if (!drivable(h, "widget pixels")) return 0;
    QApplication::processEvents();
    // The second lookup is needed because the events just processed may have destroyed the widget.
    NdWidget* w = drivable(h, "widget pixels");
    if (!w) return 0;
    QImage img = w->qw->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return 0;
    image_pixels(img, pixels, width, height);
    return 1;
}

// chart: the live record of a chart the driver can act on, or null (a
// failure of the test).
static NdWidget* chart(ND_WIDGET h, const char* what) {
    NdWidget* w = drivable(h, what);
    if (w && w->cls != ND_CLASS_CHART) {
        ndtest_fail("%s: widget \"%s\" is not a chart", what, w->name.c_str());
        return nullptr;
    }
    return w;
}

int ndtest_chart_pixels(ND_WIDGET h, std::vector<ND_COLOR>* pixels, int* width, int* height) {
    if (!chart(h, "chart pixels")) return 0;
    return ndtest_widget_pixels(h, pixels, width, height);
}

int ndtest_chart_shown(ND_WIDGET h, NdChartShown* out) {
    // The pixels are not wanted here; the grab is made for its paint, so that what is reported is
    // the chart as now drawn.
    if (!chart(h, "chart shown") || !ndtest_widget_pixels(h, nullptr, nullptr, nullptr)) return 0;
    // the paint went through the chart's callback, which may have destroyed it
    NdWidget* w = chart(h, "chart shown");
    return w && nd_chart_shown(w, out) ? 1 : 0;
}

int ndtest_item_pixels(ND_WIDGET h, int index, int state, std::vector<ND_COLOR>* pixels, int* width,
                       int* height) {
    NdWidget* option = drivable(h, "item pixels");
    if (!option) return 0;
    std::string name = option->name; // the record may go while it is rendered
    QImage img;
    if (!nd_popup_render(option, index, state, img)) {
        ndtest_fail("item pixels: no owner-drawn item %d in option menu \"%s\"", index,
                    name.c_str());
        return 0;
    }
    image_pixels(img, pixels, width, height);
    return 1;
}

void ndtest_widget_colors(ND_WIDGET h, ND_COLOR* background, ND_COLOR* foreground) {
    // Set first, so that a missing widget leaves 0 in both instead of old values.
    if (background) *background = 0;
    if (foreground) *foreground = 0;
    NdWidget* w = drivable(h, "widget colours");
    if (!w) return;
    QPalette p = w->qw->palette();
    if (background) *background = (ND_COLOR)(p.color(QPalette::Button).rgb() & 0xFFFFFF);
    if (foreground) *foreground = (ND_COLOR)(p.color(QPalette::ButtonText).rgb() & 0xFFFFFF);
}

// ---------------------------------------------------------------------------
// Sheets, the clipboard and text areas

static QTableView* sheet_view(ND_WIDGET h, const char* what) {
    NdWidget* w = drivable(h, what);
    if (!w) return nullptr;
    auto* v = qobject_cast<QTableView*>(w->qw.data());
    if (!v) ndtest_fail("%s: the widget is not a sheet", what);
    return v;
}

// Columns and rows count from 1, and 0 stands for the headers: col 0 selects whole rows and row 0
// whole columns. An empty size only clears the selection.
void ndtest_sheet_select(ND_WIDGET sheet, long col, long row, long cols, long rows) {
    QTableView* v = sheet_view(sheet, "sheet_select");
    if (!v) return;
    QAbstractItemModel* m = v->model();
    QItemSelectionModel* sm = v->selectionModel();
    sm->clearSelection();
    if (cols <= 0 || rows <= 0) return;
    // Turns the block into the model's 0-based corners, both included: col 2, row 3, cols 2, rows
    // 4 gives columns 1 to 2 and rows 2 to 5. With col 0 the columns run from 0 to the last,
    // whatever cols says beyond being positive.
    long c0 = col == 0 ? 0 : col - 1, r0 = row == 0 ? 0 : row - 1;
    long c1 = col == 0 ? m->columnCount() - 1 : c0 + cols - 1;
    long r1 = row == 0 ? m->rowCount() - 1 : r0 + rows - 1;
    QItemSelection sel(m->index((int)r0, (int)c0), m->index((int)r1, (int)c1));
    sm->select(sel, QItemSelectionModel::ClearAndSelect);
}

// Row 0 reads a column's header and col 0 a row's header; col 3, row 0 is header section 2. Other
// cells are read as displayed, not as stored for editing.
std::string ndtest_sheet_cell(ND_WIDGET sheet, long col, long row) {
    QTableView* v = sheet_view(sheet, "sheet_cell");
    if (!v) return std::string();
    QAbstractItemModel* m = v->model();
    QVariant t;
    if (row == 0 && col > 0)
        t = m->headerData((int)col - 1, Qt::Horizontal, Qt::DisplayRole);
    else if (col == 0 && row > 0)
        t = m->headerData((int)row - 1, Qt::Vertical, Qt::DisplayRole);
    else
        t = m->data(m->index((int)row - 1, (int)col - 1), Qt::DisplayRole);
    return t.toString().toStdString();
}

std::string ndtest_clipboard() {
    QClipboard* cb = QApplication::clipboard();
    return cb ? cb->text().toStdString() : std::string(nd_clipboard_last());
}

// QFontInfo tells of the font really in use, which may differ from the one asked for. Wrapping
// must be off too, as it would break aligned columns. A missing or different widget gives 0
// without a failure.
int ndtest_text_fixed_pitch(ND_WIDGET text) {
    NdWidget* w = nd_widget(text);
    auto* e = w ? qobject_cast<QPlainTextEdit*>(w->qw.data()) : nullptr;
    if (!e) return 0;
    return QFontInfo(e->font()).fixedPitch() && e->lineWrapMode() == QPlainTextEdit::NoWrap;
}

std::string ndtest_text_area(ND_WIDGET text) {
    NdWidget* w = drivable(text, "text_area");
    if (!w) return std::string();
    if (auto* a = qobject_cast<QPlainTextEdit*>(w->qw.data()))
        return a->toPlainText().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w->qw.data())) return e->text().toStdString();
    ndtest_fail("text_area: the widget holds no text");
    return std::string();
}

// Reads what the field displays rather than what it holds: a field in password mode gives its mask
// characters, where ndtest_text_area gives the text itself.
std::string ndtest_field_display(ND_WIDGET text) {
    NdWidget* w = drivable(text, "field_display");
    if (!w) return std::string();
    if (auto* e = qobject_cast<QLineEdit*>(w->qw.data())) return e->displayText().toStdString();
    ndtest_fail("field_display: the widget is no text field");
    return std::string();
}

// Records marked dead may still be in the list and must not match. module and window must not be
// null, as they are compared as strings.
static bool is_window(const NdWidget* w, const char* module, const char* window) {
    return w && !w->dead && w->cls == ND_CLASS_WINDOW && w->module == module && w->name == window;
}

ND_WIDGET ndtest_find_window(const char* module, const char* window) {
    const std::vector<NdWidget*>& all = nd_all_windows();
    // Searched from the end, so of several windows with the same name the one listed last is
    // found. Finding none is not a failure.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (is_window(*it, module, window)) return (*it)->self;
    return nullptr;
}

// Hidden windows count too, as long as they are not marked dead.
int ndtest_count_windows(const char* module, const char* window) {
    int n = 0;
    for (const NdWidget* w : nd_all_windows())
        n += is_window(w, module, window);
    return n;
}
