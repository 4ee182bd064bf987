// nd_modal.cpp - the modal state of windows (see nd_modal.h): while a
// long operation runs on the GUI thread and lets windows repaint, the
// user's input to them is refused, so no command can start inside it.
// An event filter on the application drops keys, pointer presses and
// drags, the wheel and close requests aimed at a refused window; painting,
// timers and everything else go on.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/nd_modal.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

// One entry per ndvgm_set_modal(window, 1) not yet ended: the window's Qt
// widget, or null for every window.
struct ModalEntry {
    bool all;
    QPointer<QWidget> window;
};
std::vector<ModalEntry> s_entries;

bool is_input(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

class ModalFilter : public QObject {
  public:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (!is_input(ev->type())) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w) return false;
        QWidget* top = w->window();
        for (const ModalEntry& e : s_entries) {
            if (e.all || (e.window && e.window == top)) {
                ev->ignore();
                return true;
            }
        }
        return false;
    }
};
ModalFilter* s_filter = nullptr;

} // namespace

void ndvgm_set_modal(ND_WIDGET window, int on) {
    QWidget* q = nullptr;
    if (window) {
        NdWidget* w = nd_widget(window);
        if (!w || !w->qw) return;
        q = w->qw->window();
    }
    if (on) {
        s_entries.push_back({q == nullptr, q});
        if (!s_filter && QApplication::instance()) {
            s_filter = new ModalFilter;
            qApp->installEventFilter(s_filter);
        }
        return;
    }
    for (auto it = s_entries.begin(); it != s_entries.end(); ++it) {
        if (it->all == (q == nullptr) && (it->all || it->window == q)) {
            s_entries.erase(it);
            break;
        }
    }
}

int ndvgm_is_modal(ND_WIDGET window) {
    QWidget* q = nullptr;
    if (window) {
        NdWidget* w = nd_widget(window);
        if (!w || !w->qw) return 0;
        q = w->qw->window();
    }
    for (const ModalEntry& e : s_entries)
        if (e.all || (q && e.window == q)) return 1;
    return 0;
}
