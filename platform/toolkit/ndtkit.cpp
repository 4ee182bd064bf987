// ndtkit.cpp - the control classes: what each delivers when the user acts,
// their default handlers, and the operations on their values. The scrolled
// image area's scroll record and point mapping live here too.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <cstring>

void nd_sarea_update_bars(NdWidget* w);

// ---------------------------------------------------------------------------
// What the controls deliver

void nd_connect_signals(NdWidget* w) {
    QWidget* q = w->qw;
    QObject* ctx = w->link;
    switch (w->cls) {
    case ND_CLASS_PUSH:
    case ND_CLASS_TOGGLE:
    case ND_CLASS_RADIO:
    case ND_CLASS_TOOL:
        QObject::connect(static_cast<QAbstractButton*>(q), &QAbstractButton::clicked, ctx,
                         [w] { nd_deliver(w, NDMSG_ACTIVATE); });
        break;
    case ND_CLASS_TEXT: {
        auto* e = static_cast<QLineEdit*>(q);
        QObject::connect(e, &QLineEdit::textChanged, ctx,
                         [w] { nd_deliver(w, NDMSG_TEXT_CHANGED); });
        QObject::connect(e, &QLineEdit::returnPressed, ctx, [w] { nd_deliver(w, NDMSG_VALIDATE); });
        break;
    }
    case ND_CLASS_TEXTAREA:
        QObject::connect(static_cast<QPlainTextEdit*>(q), &QPlainTextEdit::textChanged, ctx,
                         [w] { nd_deliver(w, NDMSG_TEXT_CHANGED); });
        break;
    case ND_CLASS_OPTION:
        QObject::connect(static_cast<QComboBox*>(q), &QComboBox::activated, ctx,
                         [w](int) { nd_deliver(w, NDMSG_OPTION); });
        break;
    case ND_CLASS_SLIDER:
        QObject::connect(static_cast<QSlider*>(q), &QSlider::valueChanged, ctx,
                         [w](int) { nd_deliver(w, NDMSG_ACTIVATE); });
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Default handlers

static int pass(ND_WIDGET w, int message) {
    nd_mark_passed(w, message);
    return 0;
}

int ndtkit_button_default(ND_WIDGET w, int message) {
    return pass(w, message);
}
int ndtkit_tool_default(ND_WIDGET w, int message) {
    return pass(w, message);
}
int ndtkit_slider_default(ND_WIDGET w, int message) {
    return pass(w, message);
}
int ndtkit_option_default(ND_WIDGET w, int message) {
    return pass(w, message);
}
int ndtkit_label_default(ND_WIDGET w, int message) {
    return pass(w, message);
}

int ndtkit_text_default(ND_WIDGET w, int message) {
    pass(w, message);
    // Enter in a one-line field presses the window's default button
    if (message == NDMSG_VALIDATE && nd_live(w) && w->window) {
        std::vector<NdWidget*> todo{w->window};
        while (!todo.empty()) {
            NdWidget* c = todo.back();
            todo.pop_back();
            if (c->is_default && c->qw && c->qw->isEnabled()) {
                static_cast<QAbstractButton*>(c->qw.data())->click();
                break;
            }
            for (NdWidget* k : c->children)
                todo.push_back(k);
        }
    }
    return 0;
}

int ndtkit_sarea_default(ND_WIDGET w, int message) {
    return pass(w, message);
}

// ---------------------------------------------------------------------------
// Buttons, labels, texts

static bool ok(ND_WIDGET w) {
    return nd_live(w) && w->qw;
}

int ndtkit_toggle_get(ND_WIDGET w) {
    if (!ok(w)) return 0;
    auto* b = qobject_cast<QAbstractButton*>(w->qw.data());
    return b && b->isChecked();
}

void ndtkit_toggle_set(ND_WIDGET w, int on) {
    if (!ok(w)) return;
    if (auto* b = qobject_cast<QAbstractButton*>(w->qw.data())) {
        if (!b->isCheckable()) b->setCheckable(true);
        b->setChecked(on != 0);
    }
}

void ndtkit_button_set_text(ND_WIDGET w, const char* text) {
    if (!ok(w)) return;
    if (auto* b = qobject_cast<QAbstractButton*>(w->qw.data()))
        b->setText(QString::fromUtf8(text ? text : ""));
}

void ndtkit_label_set_text(ND_WIDGET w, const char* text) {
    if (!ok(w)) return;
    QString t = QString::fromUtf8(text ? text : "");
    if (auto* l = qobject_cast<QLabel*>(w->qw.data()))
        l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w->qw.data()))
        b->setText(t);
}

void ndtkit_label_set_font(ND_WIDGET w, ND_FONT font) {
    if (ok(w) && font) w->qw->setFont(font->font);
}

void ndtkit_text_set(ND_WIDGET w, const char* text) {
    if (!ok(w)) return;
    QString t = QString::fromUtf8(text ? text : "");
    if (auto* e = qobject_cast<QLineEdit*>(w->qw.data()))
        e->setText(t);
    else if (auto* a = qobject_cast<QPlainTextEdit*>(w->qw.data()))
        a->setPlainText(t);
    else
        ndtkit_label_set_text(w, text);
}

static QString text_of(ND_WIDGET w) {
    if (!ok(w)) return QString();
    QWidget* q = w->qw;
    if (auto* e = qobject_cast<QLineEdit*>(q)) return e->text();
    if (auto* a = qobject_cast<QPlainTextEdit*>(q)) return a->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(q)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(q)) return b->text();
    if (auto* c = qobject_cast<QComboBox*>(q)) return c->currentText();
    return QString();
}

long ndtkit_widget_text(ND_WIDGET w, char* out, long size) {
    QByteArray u = text_of(w).toUtf8();
    if (out && size > 0) ndcore_strlcpy(out, u.constData(), (size_t)size);
    return (long)u.size();
}

void ndtkit_text_set_caption(ND_WIDGET w, const char* text) {
    if (!ok(w)) return;
    if (auto* l = qobject_cast<QLabel*>(w->caption.data()))
        l->setText(QString::fromUtf8(text ? text : ""));
}

long ndtkit_text_get_caption(ND_WIDGET w, char* out, long size) {
    QByteArray u;
    if (ok(w))
        if (auto* l = qobject_cast<QLabel*>(w->caption.data())) u = l->text().toUtf8();
    if (out && size > 0) ndcore_strlcpy(out, u.constData(), (size_t)size);
    return (long)u.size();
}

long ndtkit_text_get(ND_WIDGET w, char* out, long size) {
    return ndtkit_widget_text(w, out, size);
}

void ndtkit_text_clear(ND_WIDGET w) {
    ndtkit_text_set(w, "");
}

char* ndtkit_text_copy_out(ND_WIDGET w) {
    return ndcore_str_dup(text_of(w).toUtf8().constData());
}

// ---------------------------------------------------------------------------
// Sliders and option menus

int ndtkit_slider_get_value(ND_WIDGET w) {
    auto* s = ok(w) ? qobject_cast<QSlider*>(w->qw.data()) : nullptr;
    return s ? s->value() : 0;
}

void ndtkit_slider_set_value(ND_WIDGET w, int value) {
    if (auto* s = ok(w) ? qobject_cast<QSlider*>(w->qw.data()) : nullptr) {
        QSignalBlocker block(s); // setting a value is not the user moving it
        s->setValue(value);
    }
}

void ndtkit_slider_get_range(ND_WIDGET w, int* min, int* max) {
    auto* s = ok(w) ? qobject_cast<QSlider*>(w->qw.data()) : nullptr;
    if (min) *min = s ? s->minimum() : 0;
    if (max) *max = s ? s->maximum() : 0;
}

void ndtkit_slider_set_range(ND_WIDGET w, int min, int max) {
    if (auto* s = ok(w) ? qobject_cast<QSlider*>(w->qw.data()) : nullptr) {
        QSignalBlocker block(s);
        s->setRange(min, max);
    }
}

static QComboBox* combo(ND_WIDGET w) {
    return ok(w) ? qobject_cast<QComboBox*>(w->qw.data()) : nullptr;
}

int ndtkit_option_get_index(ND_WIDGET w) {
    return combo(w) ? combo(w)->currentIndex() : -1;
}
void ndtkit_option_set_index(ND_WIDGET w, int index) {
    if (QComboBox* c = combo(w)) c->setCurrentIndex(index);
}
int ndtkit_option_count(ND_WIDGET w) {
    return combo(w) ? combo(w)->count() : 0;
}
void ndtkit_option_append(ND_WIDGET w, const char* text) {
    if (QComboBox* c = combo(w)) c->addItem(QString::fromUtf8(text ? text : ""));
}
void ndtkit_option_clear(ND_WIDGET w) {
    if (QComboBox* c = combo(w)) c->clear();
}

// ---------------------------------------------------------------------------
// Scrolled image area

static QAbstractScrollArea* sarea(ND_WIDGET w) {
    return ok(w) && w->cls == ND_CLASS_SAREA ? static_cast<QAbstractScrollArea*>(w->qw.data())
                                             : nullptr;
}

void ndtkit_sarea_get_scroll(ND_WIDGET view, SAREA_SCROLL* out) {
    if (!out) return;
    *out = SAREA_SCROLL{};
    QAbstractScrollArea* s = sarea(view);
    if (!s) return;
    QSize v = s->viewport()->size();
    out->extent = view->extent;
    out->document = view->extent;
    out->view = {s->horizontalScrollBar()->value(), s->verticalScrollBar()->value(), v.width(),
                 v.height()};
}

void ndtkit_sarea_set_extent(ND_WIDGET view, const SAREA_SCROLL* rec) {
    QAbstractScrollArea* s = sarea(view);
    if (!s || !rec) return;
    view->extent = rec->extent;
    if (view->extent.w < 0) view->extent.w = 0;
    if (view->extent.h < 0) view->extent.h = 0;
    nd_sarea_update_bars(view);
    s->horizontalScrollBar()->setValue(rec->view.x);
    s->verticalScrollBar()->setValue(rec->view.y);
    nd_invalidate(view);
}

void ndtkit_sarea_set_origin(ND_WIDGET view, const ND_POINT* origin) {
    QAbstractScrollArea* s = sarea(view);
    if (!s || !origin) return;
    s->horizontalScrollBar()->setValue(origin->x);
    s->verticalScrollBar()->setValue(origin->y);
}

void ndtkit_sarea_map_points(ND_WIDGET view, ND_POINT* points, int count) {
    QAbstractScrollArea* s = sarea(view);
    if (!s || !points) return;
    int ox = s->horizontalScrollBar()->value(), oy = s->verticalScrollBar()->value();
    for (int i = 0; i < count; i++) {
        points[i].x -= ox;
        points[i].y -= oy;
    }
}

int ndtkit_sarea_track(ND_WIDGET view) {
    QAbstractScrollArea* s = sarea(view);
    if (!s) return 0;
    ND_POINT p = view->pointer;
    view->tracked = {p.x + s->horizontalScrollBar()->value(),
                     p.y + s->verticalScrollBar()->value()};
    const ND_RECT& e = view->extent;
    return view->tracked.x >= e.x && view->tracked.y >= e.y && view->tracked.x < e.x + e.w &&
           view->tracked.y < e.y + e.h;
}

void ndtkit_sarea_tracked(ND_WIDGET view, ND_POINT* out) {
    if (out) *out = nd_live(view) ? view->tracked : ND_POINT{0, 0};
}

void ndtkit_sarea_set_tracked(ND_WIDGET view, const ND_POINT* p) {
    if (nd_live(view) && p) view->tracked = *p;
}

void ndtkit_sarea_repaint(ND_WIDGET view, int now) {
    if (!sarea(view)) return;
    nd_invalidate(view);
    if (now) sarea(view)->viewport()->repaint();
}

int ndtkit_sarea_phase(ND_WIDGET view) {
    return nd_live(view) ? view->phase : 0;
}

int ndtkit_scrollbar_step(ND_WIDGET view, int vertical) {
    QAbstractScrollArea* s = sarea(view);
    if (!s) return 0;
    return vertical ? s->verticalScrollBar()->singleStep() : s->horizontalScrollBar()->singleStep();
}
