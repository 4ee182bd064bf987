// ndtkit.cpp - the control classes: what each delivers when the user acts,
// their default handlers, and the operations on their values. The scrolled
// image area's scroll record and point mapping live here too.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QThread>

#include <QApplication>

#include <algorithm>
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
        // Return (210) is delivered from the key itself: see nd_return_key
        QObject::connect(e, &QLineEdit::textChanged, ctx,
                         [w] { nd_deliver(w, NDMSG_TEXT_CHANGED); });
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
    // Return in a one-line field presses the window's default button
    if (message == NDMSG_VALIDATE && nd_live(w)) nd_press_default(w->window);
    return 0;
}

// first_default: the first push button marked default in w's tree, in
// resource order.
static NdWidget* first_default(NdWidget* w) {
    if (w->is_default) return w;
    for (NdWidget* c : w->children)
        if (NdWidget* d = first_default(c)) return d;
    return nullptr;
}

bool nd_press_default(NdWidget* window) {
    if (!nd_live(window)) return false;
    NdWidget* d = first_default(window);
    auto* b = d && d->qw ? qobject_cast<QAbstractButton*>(d->qw.data()) : nullptr;
    // a hidden or disabled default cannot be pressed by hand either
    if (!b || !b->isEnabled() || !b->isVisibleTo(window->qw)) return false;
    b->click();
    return true;
}

int ndtkit_sarea_default(ND_WIDGET w, int message) {
    // the pointer coming in finds the area's own pointer
    if (message == NDMSG_ENTER) ndvgm_reset_cursor(w);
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

ND_FONT ndtkit_label_get_font(ND_WIDGET w) {
    if (!ok(w)) return nullptr;
    if (!w->own_font) w->own_font = new NdFont;
    w->own_font->font = w->qw->font();
    return w->own_font;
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
// Entries through a cursor

static QListWidget* list_widget(ND_WIDGET w) {
    return ok(w) ? qobject_cast<QListWidget*>(w->qw.data()) : nullptr;
}

static int entry_count(ND_WIDGET w) {
    if (QComboBox* c = combo(w)) return c->count();
    if (QListWidget* l = list_widget(w)) return l->count();
    return 0;
}

int ndtkit_list_first(ND_WIDGET w) {
    if (!ok(w)) return 0;
    w->list_cursor = entry_count(w) > 0 ? 0 : -1;
    return w->list_cursor == 0;
}

void ndtkit_list_insert(ND_WIDGET w, const char* text) {
    if (!ok(w)) return;
    int at = std::min(std::max(w->list_cursor + 1, 0), entry_count(w));
    QString t = QString::fromUtf8(text ? text : "");
    if (QComboBox* c = combo(w)) {
        QSignalBlocker block(c); // filling the menu is not the user choosing
        c->insertItem(at, t);
    } else if (QListWidget* l = list_widget(w)) {
        l->insertItem(at, t);
    } else {
        return;
    }
    w->list_cursor = at;
}

static void set_entry_data(ND_WIDGET w, int index, long data) {
    if (index < 0 || index >= entry_count(w)) return;
    if (QComboBox* c = combo(w))
        c->setItemData(index, QVariant::fromValue((qlonglong)data), Qt::UserRole);
    else if (QListWidget* l = list_widget(w))
        l->item(index)->setData(Qt::UserRole, QVariant::fromValue((qlonglong)data));
}

void ndtkit_list_set_data(ND_WIDGET w, long data) {
    if (ok(w)) set_entry_data(w, w->list_cursor, data);
}

long ndtkit_list_get_data(ND_WIDGET w, int index) {
    if (index < 0 || index >= entry_count(w)) return 0;
    if (QComboBox* c = combo(w)) return (long)c->itemData(index, Qt::UserRole).toLongLong();
    if (QListWidget* l = list_widget(w))
        return (long)l->item(index)->data(Qt::UserRole).toLongLong();
    return 0;
}

// ---------------------------------------------------------------------------
// Owner-drawn pop-ups of option menus

namespace {

// The role of an item's pop-up label, apart from the entry's own text.
constexpr int kItemLabelRole = Qt::UserRole + 1;

// ItemHold: the pop-up record tells its callback about one item for the
// length of one delivery, and forgets it afterwards.
struct ItemHold {
    NdWidget* popup;
    ItemHold(NdWidget* p, int index, const QRect& r, int highlight, QPainter* painter) : popup(p) {
        p->item_index = index;
        p->item_rect = {r.x(), r.y(), r.width(), r.height()};
        p->item_highlight = highlight;
        if (painter) {
            painter->save();
            p->painter = painter;
            p->painter_borrowed = true;
            p->draw_depth = 0;
        }
    }
    ~ItemHold() {
        if (popup->painter_borrowed) {
            popup->painter->restore();
            popup->painter = nullptr;
            popup->painter_borrowed = false;
            popup->draw_depth = 0;
        }
        popup->item_index = -1;
    }
};

class NdItemDelegate : public QStyledItemDelegate {
  public:
    NdItemDelegate(NdWidget* popup, QObject* parent) : QStyledItemDelegate(parent), popup_(popup) {}

    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        QSize dflt = QStyledItemDelegate::sizeHint(opt, index);
        if (!nd_live(popup_)) return dflt;
        popup_->item_size = {dflt.width(), dflt.height()};
        {
            ItemHold hold(popup_, index.row(), opt.rect, 0, nullptr);
            nd_deliver(popup_, NDMSG_MENU_MEASURE);
        }
        if (!nd_live(popup_)) return dflt;
        return QSize(std::max(0, popup_->item_size.x), std::max(0, popup_->item_size.y));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& opt,
               const QModelIndex& index) const override {
        if (!nd_live(popup_)) {
            QStyledItemDelegate::paint(p, opt, index);
            return;
        }
        int row = index.row();
        bool chosen = popup_->flash_row == row;
        bool passed = false;
        int highlight = (opt.state & QStyle::State_Selected) ? 1 : 0;
        {
            ItemHold hold(popup_, row, opt.rect, highlight, p);
            nd_deliver(popup_, NDMSG_MENU_DRAW, &passed);
            if (!nd_live(popup_)) return;
            // the chosen item is shown chosen, not marked as well
            if (!passed && popup_->item_highlight && !chosen) nd_deliver(popup_, NDMSG_MENU_HILITE);
            if (chosen && nd_live(popup_)) nd_deliver(popup_, NDMSG_MENU_CHOSEN);
        }
        if (passed) {
            QStyleOptionViewItem o(opt);
            QVariant label = index.data(kItemLabelRole);
            if (label.isValid()) {
                initStyleOption(&o, index);
                o.text = label.toString();
                QStyle* style = o.widget ? o.widget->style() : QApplication::style();
                style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
            } else {
                QStyledItemDelegate::paint(p, opt, index);
            }
        }
    }

  private:
    NdWidget* popup_;
};

// Shows the chosen item chosen (155) for a moment before the pop-up closes.
class NdChooseFilter : public QObject {
  public:
    NdChooseFilter(NdWidget* popup, QAbstractItemView* view)
        : QObject(view), popup_(popup), view_(view) {}

  protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        int row = -1;
        if (ev->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(ev);
            row = view_->indexAt(m->position().toPoint()).row();
        } else if (ev->type() == QEvent::KeyPress) {
            int k = static_cast<QKeyEvent*>(ev)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) row = view_->currentIndex().row();
        }
        if (row >= 0 && nd_live(popup_)) {
            popup_->flash_row = row;
            view_->viewport()->repaint(view_->visualRect(view_->model()->index(row, 0)));
            QThread::msleep(60);
            if (nd_live(popup_)) popup_->flash_row = -1;
        }
        return false;
    }

  private:
    NdWidget* popup_;
    QAbstractItemView* view_;
};

} // namespace

ND_WIDGET ndtkit_option_menu(ND_WIDGET w) {
    QComboBox* c = combo(w);
    if (!c) return nullptr;
    if (!w->popup) {
        NdWidget* p = nd_new_widget();
        p->cls = ND_CLASS_POPUP;
        p->module = w->module;
        p->name = w->name;
        p->parent = w;
        p->window = w->window;
        p->qw = c->view();
        c->setItemDelegate(new NdItemDelegate(p, c));
        c->view()->viewport()->installEventFilter(new NdChooseFilter(p, c->view()));
        w->popup = p;
    }
    return w->popup;
}

static QComboBox* combo_of_popup(ND_WIDGET popup) {
    return nd_live(popup) && popup->cls == ND_CLASS_POPUP ? combo(popup->parent) : nullptr;
}

void ndvgm_item_set_size(ND_WIDGET popup, int32_t width, int32_t height) {
    if (combo_of_popup(popup)) popup->item_size = {width, height};
}
int ndvgm_item_index(ND_WIDGET popup) {
    return combo_of_popup(popup) ? popup->item_index : -1;
}
void ndvgm_item_get_rect(ND_WIDGET popup, ND_RECT* out) {
    if (out) *out = combo_of_popup(popup) ? popup->item_rect : ND_RECT{0, 0, 0, 0};
}
int ndvgm_item_highlight(ND_WIDGET popup) {
    return combo_of_popup(popup) ? popup->item_highlight : 0;
}
void ndvgm_item_set_highlight(ND_WIDGET popup, int on) {
    if (combo_of_popup(popup)) popup->item_highlight = on != 0;
}
void ndvgm_item_set_label(ND_WIDGET popup, int index, const char* label) {
    QComboBox* c = combo_of_popup(popup);
    if (c && index >= 0 && index < c->count())
        c->setItemData(index, QString::fromUtf8(label ? label : ""), kItemLabelRole);
}
void ndvgm_item_set_data(ND_WIDGET popup, int index, long data) {
    if (combo_of_popup(popup)) set_entry_data(popup->parent, index, data);
}

bool nd_popup_render(NdWidget* option, int index, int state, QImage& out) {
    QComboBox* c = combo(option);
    if (!c || !option->popup || index < 0 || index >= c->count()) return false;
    QAbstractItemView* view = c->view();
    QAbstractItemDelegate* d = view->itemDelegate();
    QModelIndex mi = view->model()->index(index, 0);
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.widget = view;
    opt.font = view->font();
    opt.state = QStyle::State_Enabled | (state == 1 ? QStyle::State_Selected : QStyle::State_None);
    QSize size = d->sizeHint(opt, mi);
    if (size.width() < 1 || size.height() < 1) return false;
    out = QImage(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    opt.rect = QRect(QPoint(0, 0), size);
    option->popup->flash_row = state == 2 ? index : -1;
    {
        QPainter p(&out);
        d->paint(&p, opt, mi);
    }
    if (nd_live(option->popup)) option->popup->flash_row = -1;
    return true;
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
    // a view that is not shown has no visible size yet
    QSize v = s->isVisible() ? s->viewport()->size() : QSize(0, 0);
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

int ndtkit_scrollbar_dragging(ND_WIDGET view, int vertical) {
    QAbstractScrollArea* s = sarea(view);
    if (!s) return 0;
    return (vertical ? s->verticalScrollBar() : s->horizontalScrollBar())->isSliderDown() ? 1 : 0;
}
