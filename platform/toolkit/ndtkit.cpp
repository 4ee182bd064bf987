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
#include <QGroupBox>
#include <QStandardItemModel>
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

// Ties the Qt widgets behind the controls to the layer's messages and gives programs handle-based
// access to their values. A user's action runs from a Qt signal to nd_deliver with the widget's
// handle, and the default handlers here mark a message as passed. Value operations resolve the
// handle on every call and fall back to doing nothing or to an empty result when the widget is
// gone or of another kind. An option menu may get a pop-up record, whose callback measures and
// draws the entries through an item delegate while the record describes one entry. Deliveries can
// destroy widgets, so the pop-up code resolves its handle again after each of them. A scrolled
// area keeps its extent in the record and its origin in the scroll bars.
void nd_sarea_update_bars(NdWidget* w);

// ---------------------------------------------------------------------------
// What the controls deliver

// The connections look the widget up by its handle when they fire (they
// also go with the widget's link object when it is destroyed).
void nd_connect_signals(NdWidget* widget) {
    // The lambdas capture the handle w and not the record pointer, so a signal that fires late
    // resolves the handle afresh. The link object is the connection's context: Qt drops the
    // connection when that object dies.
    QWidget* q = widget->qw;
    QObject* ctx = widget->link;
    ND_WIDGET w = widget->self;
    switch (widget->cls) {
    case ND_CLASS_PUSH:
    case ND_CLASS_TOGGLE:
    case ND_CLASS_RADIO:
    case ND_CLASS_TOOL:
        // clicked comes from the user or from click(), as nd_press_default uses it, but not from
        // setChecked. Setting a toggle from the program therefore delivers nothing.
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
        // activated is emitted for the user's choice only, even when the same entry is chosen
        // again; setCurrentIndex does not emit it.
        QObject::connect(static_cast<QComboBox*>(q), &QComboBox::activated, ctx,
                         [w](int) { nd_deliver(w, NDMSG_OPTION); });
        break;
    case ND_CLASS_SLIDER:
        // valueChanged does not tell the user from the program, which is why the slider setters
        // below block the slider's signals.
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
    // The mark is what tells the deliverer that the callback left the message to the default; the
    // return value is 0 in either case. The item delegate's paint relies on it to decide whether
    // Qt draws the entry.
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

// Every message is marked as passed, but only NDMSG_VALIDATE goes on to press a button. The press
// may run a callback that destroys the window, so nothing touches the record afterwards.
int ndtkit_text_default(ND_WIDGET widget, int message) {
    pass(widget, message);
    // Return in a one-line field presses the window's default button
    NdWidget* w = nd_widget(widget);
    if (message == NDMSG_VALIDATE && w) nd_press_default(w->window);
    return 0;
}

// first_default: the first push button marked default in w's tree, in
// resource order.
static NdWidget* first_default(NdWidget* w) {
    // The widget itself is tested before its children, and each child's whole subtree before the
    // next child. A default nested in the first child thus wins over one that is the second child.
    if (w->is_default) return w;
    for (NdWidget* c : w->children)
        if (NdWidget* d = first_default(c)) return d;
    return nullptr;
}

// Returns true only when a click was really made. The record must be the one its own handle
// resolves to. Only the first default counts: if it is hidden or disabled, no later one is tried
// and the result is false.
bool nd_press_default(NdWidget* window) {
    if (!window || nd_widget(window->self) != window) return false;
    NdWidget* d = first_default(window);
    auto* b = d && d->qw ? qobject_cast<QAbstractButton*>(d->qw.data()) : nullptr;
    // a hidden or disabled default cannot be pressed by hand either
    if (!b || !b->isEnabled() || !b->isVisibleTo(window->qw)) return false;
    // click() emits clicked, so the button's callback receives NDMSG_ACTIVATE before this returns,
    // and by then the window may be gone.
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

// ok: a live widget (looked up already) with its Qt widget.
static bool ok(NdWidget* w) {
    // A record can outlive its Qt widget, so both the dead mark and the widget pointer are tested.
    return w && !w->dead && w->qw;
}

int ndtkit_toggle_get(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!ok(w)) return 0;
    auto* b = qobject_cast<QAbstractButton*>(w->qw.data());
    return b && b->isChecked();
}

void ndtkit_toggle_set(ND_WIDGET widget, int on) {
    NdWidget* w = nd_widget(widget);
    if (!ok(w)) return;
    if (auto* b = qobject_cast<QAbstractButton*>(w->qw.data())) {
        // Qt ignores setChecked on a button that is not checkable, so a plain button is made
        // checkable first.
        if (!b->isCheckable()) b->setCheckable(true);
        b->setChecked(on != 0);
    }
}

void ndtkit_button_set_text(ND_WIDGET widget, const char* text) {
    NdWidget* w = nd_widget(widget);
    if (!ok(w)) return;
    if (auto* b = qobject_cast<QAbstractButton*>(w->qw.data()))
        b->setText(QString::fromUtf8(text ? text : ""));
}

// Serves labels, buttons and group boxes alike, trying each kind in turn; null text counts as
// empty.
void ndtkit_label_set_text(ND_WIDGET widget, const char* text) {
    NdWidget* w = nd_widget(widget);
    if (!ok(w)) return;
    QString t = QString::fromUtf8(text ? text : "");
    if (auto* l = qobject_cast<QLabel*>(w->qw.data())) {
        // Eliding is worked out once, against the width the label has now. With 100 pixels of
        // room, a text 140 pixels wide is shortened in the middle and gets a tip, while one of 80
        // shows whole and clears any earlier tip.
        if (l->property(kNdElideMiddle).toBool()) {
            // too long for the label: its start and its end, with the whole
            // text as the label's tip
            const int room = l->contentsRect().width();
            const bool fits = l->fontMetrics().horizontalAdvance(t) <= room;
            // The whole text is kept even when it fits, because text_of prefers this property to
            // the visible text; a stale value would hide the new text from readers.
            l->setProperty(kNdWholeText, t);
            l->setToolTip(fits ? QString() : t);
            if (!fits) t = l->fontMetrics().elidedText(t, Qt::ElideMiddle, room);
        }
        l->setText(t);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w->qw.data()))
        b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w->qw.data()))
        g->setTitle(t);
}

void ndtkit_label_set_font(ND_WIDGET widget, ND_FONT font) {
    NdWidget* w = nd_widget(widget);
    NdFont* f = nd_font(font);
    if (ok(w) && f) w->qw->setFont(f->font);
}

ND_FONT ndtkit_label_get_font(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!ok(w)) return nullptr;
    // The font record is made on the first call and reused. Each call overwrites it with the
    // widget's present font and returns the same handle, so a handle from an earlier call shows
    // the newer font too.
    if (!w->own_font) w->own_font = nd_font_new();
    w->own_font->font = w->qw->font();
    return w->own_font->self;
}

// On a field or text area this also leads to NDMSG_TEXT_CHANGED when Qt emits textChanged, so a
// callback that sets its own text is entered again. Other widgets are handled as labels.
void ndtkit_text_set(ND_WIDGET widget, const char* text) {
    NdWidget* w = nd_widget(widget);
    if (!ok(w)) return;
    QString t = QString::fromUtf8(text ? text : "");
    if (auto* e = qobject_cast<QLineEdit*>(w->qw.data()))
        e->setText(t);
    else if (auto* a = qobject_cast<QPlainTextEdit*>(w->qw.data()))
        a->setPlainText(t);
    else
        ndtkit_label_set_text(widget, text);
}

int ndtkit_text_edited(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!ok(w)) return 0;
    // setText clears the flag, the user's edits set it
    auto* e = qobject_cast<QLineEdit*>(w->qw.data());
    return e && e->isModified() ? 1 : 0;
}

// Gives the stored text, not what the screen shows: a password field yields its real characters. A
// null or dead widget, or a kind without text, gives an empty string.
static QString text_of(NdWidget* w) {
    if (!ok(w)) return QString();
    QWidget* q = w->qw;
    if (auto* e = qobject_cast<QLineEdit*>(q)) return e->text();
    if (auto* a = qobject_cast<QPlainTextEdit*>(q)) return a->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(q)) {
        // an elided label's text is its whole text
        const QVariant whole = l->property(kNdWholeText);
        return whole.isValid() ? whole.toString() : l->text();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(q)) return b->text();
    if (auto* c = qobject_cast<QComboBox*>(q)) return c->currentText();
    return QString();
}

// The result is the full length in UTF-8 bytes without the terminator, whatever size is. For "Pump
// on" with size 5 it is 7, and a result of size or more means the text did not fit. A null out
// just asks for the length.
long ndtkit_widget_text(ND_WIDGET widget, char* out, long size) {
    NdWidget* w = nd_widget(widget);
    QByteArray u = text_of(w).toUtf8();
    if (out && size > 0) ndcore_strlcpy(out, u.constData(), (size_t)size);
    return (long)u.size();
}

void ndtkit_text_set_caption(ND_WIDGET widget, const char* text) {
    NdWidget* w = nd_widget(widget);
    // The caption is a separate label beside the field, held in the record, so the field's own
    // text is untouched. A widget without one is left alone.
    if (!ok(w)) return;
    if (auto* l = qobject_cast<QLabel*>(w->caption.data()))
        l->setText(QString::fromUtf8(text ? text : ""));
}

long ndtkit_text_get_caption(ND_WIDGET widget, char* out, long size) {
    NdWidget* w = nd_widget(widget);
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

char* ndtkit_text_copy_out(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    // The temporary byte array lives until the whole expression ends, so the pointer stays valid
    // while it is duplicated. A dead widget gives a copy of an empty string.
    return ndcore_str_dup(text_of(w).toUtf8().constData());
}

// ---------------------------------------------------------------------------
// Sliders and option menus

int ndtkit_slider_get_value(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    auto* s = ok(w) ? qobject_cast<QSlider*>(w->qw.data()) : nullptr;
    return s ? s->value() : 0;
}

void ndtkit_slider_set_value(ND_WIDGET widget, int value) {
    NdWidget* w = nd_widget(widget);
    if (auto* s = ok(w) ? qobject_cast<QSlider*>(w->qw.data()) : nullptr) {
        QSignalBlocker block(s); // setting a value is not the user moving it
        // Qt clamps the value to the slider's range, so the range has to be set before a value
        // that lies outside the old one.
        s->setValue(value);
    }
}

void ndtkit_slider_get_range(ND_WIDGET widget, int* min, int* max) {
    NdWidget* w = nd_widget(widget);
    auto* s = ok(w) ? qobject_cast<QSlider*>(w->qw.data()) : nullptr;
    if (min) *min = s ? s->minimum() : 0;
    if (max) *max = s ? s->maximum() : 0;
}

void ndtkit_slider_set_range(ND_WIDGET widget, int min, int max) {
    NdWidget* w = nd_widget(widget);
    if (auto* s = ok(w) ? qobject_cast<QSlider*>(w->qw.data()) : nullptr) {
        // A narrower range can move the value: 80 becomes 50 when the range turns into 0 to 50.
        // The blocker keeps that from being delivered as NDMSG_ACTIVATE.
        QSignalBlocker block(s);
        s->setRange(min, max);
    }
}

static QComboBox* combo(NdWidget* w) {
    return ok(w) ? qobject_cast<QComboBox*>(w->qw.data()) : nullptr;
}

int ndtkit_option_get_index(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    // -1 stands both for a menu with nothing chosen and for a widget that is not an option menu.
    return combo(w) ? combo(w)->currentIndex() : -1;
}
void ndtkit_option_set_index(ND_WIDGET widget, int index) {
    NdWidget* w = nd_widget(widget);
    // No blocker is needed here, since only activated is connected and a program's choice does not
    // emit it. An index of -1 leaves nothing chosen.
    if (QComboBox* c = combo(w)) c->setCurrentIndex(index);
}
int ndtkit_option_count(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    return combo(w) ? combo(w)->count() : 0;
}
void ndtkit_option_append(ND_WIDGET widget, const char* text) {
    NdWidget* w = nd_widget(widget);
    if (QComboBox* c = combo(w)) c->addItem(QString::fromUtf8(text ? text : ""));
}
void ndtkit_option_enable(ND_WIDGET widget, int index, int on) {
    NdWidget* w = nd_widget(widget);
    // Single entries can be enabled only through QStandardItemModel, the model a combo box has by
    // default. With another model, or an index out of range, the call has no effect.
    auto* m = combo(w) ? qobject_cast<QStandardItemModel*>(combo(w)->model()) : nullptr;
    if (QStandardItem* item = m && index >= 0 ? m->item(index) : nullptr) item->setEnabled(on != 0);
}
int ndtkit_option_is_enabled(ND_WIDGET widget, int index) {
    NdWidget* w = nd_widget(widget);
    auto* m = combo(w) ? qobject_cast<QStandardItemModel*>(combo(w)->model()) : nullptr;
    QStandardItem* item = m && index >= 0 ? m->item(index) : nullptr;
    return item && item->isEnabled() ? 1 : 0;
}
void ndtkit_option_clear(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (QComboBox* c = combo(w)) c->clear();
}

// ---------------------------------------------------------------------------
// Entries through a cursor

static QListWidget* list_widget(NdWidget* w) {
    return ok(w) ? qobject_cast<QListWidget*>(w->qw.data()) : nullptr;
}

// Accepts null and dead records, for which both look-ups give null and the count is 0. The range
// checks below depend on that.
static int entry_count(NdWidget* w) {
    if (QComboBox* c = combo(w)) return c->count();
    if (QListWidget* l = list_widget(w)) return l->count();
    return 0;
}

int ndtkit_list_first(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
    if (!ok(w)) return 0;
    // The cursor is -1 when there are no entries, so that the next insert, at cursor + 1, lands at
    // 0. In a filled list the cursor is 0 and the next insert becomes the second entry.
    w->list_cursor = entry_count(w) > 0 ? 0 : -1;
    return w->list_cursor == 0;
}

void ndtkit_list_insert(ND_WIDGET widget, const char* text) {
    NdWidget* w = nd_widget(widget);
    if (!ok(w)) return;
    // Inserts go right after the cursor, held within the list. With the cursor at 2 in a list of 3
    // the place is 3, the end; with a cursor of 5 left from a menu since emptied, the count of 0
    // brings it back to 0.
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
    // The cursor follows the new entry, so repeated inserts keep their order and
    // ndtkit_list_set_data applies to the entry just added.
    w->list_cursor = at;
}

static void set_entry_data(NdWidget* w, int index, long data) {
    // An index out of range is ignored, which covers a cursor of -1 and one left beyond the end
    // after entries were removed.
    if (index < 0 || index >= entry_count(w)) return;
    if (QComboBox* c = combo(w))
        c->setItemData(index, QVariant::fromValue((qlonglong)data), Qt::UserRole);
    else if (QListWidget* l = list_widget(w))
        l->item(index)->setData(Qt::UserRole, QVariant::fromValue((qlonglong)data));
}

void ndtkit_list_set_data(ND_WIDGET widget, long data) {
    NdWidget* w = nd_widget(widget);
    if (ok(w)) set_entry_data(w, w->list_cursor, data);
}

long ndtkit_list_get_data(ND_WIDGET widget, int index) {
    NdWidget* w = nd_widget(widget);
    // 0 is returned for a bad index and also for an entry whose data was never set, so callers
    // cannot tell these from a stored 0.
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
// length of one delivery, and forgets it afterwards. The callback may
// destroy the pop-up's window, so the end looks the record up again.
struct ItemHold {
    ND_WIDGET popup;
    QPainter* painter;
    ItemHold(NdWidget* p, int index, const QRect& r, int highlight, QPainter* qp)
        : popup(p->self), painter(qp) {
        p->item_index = index;
        p->item_rect = {r.x(), r.y(), r.width(), r.height()};
        p->item_highlight = highlight;
        if (painter) {
            // The callback draws with the painter Qt lent to the delegate. save here and restore
            // in the destructor keep its pen, font and clipping from reaching the next entry or
            // Qt's own drawing.
            painter->save();
            p->painter = painter;
            p->painter_borrowed = true;
            p->draw_depth = 0;
        }
    }
    ~ItemHold() {
        // The painter belongs to the caller and not to the record, so it is restored even if the
        // callback destroyed the pop-up.
        if (painter) painter->restore();
        NdWidget* p = nd_record(popup);
        if (!p) return;
        if (p->painter_borrowed) {
            p->painter = nullptr;
            p->painter_borrowed = false;
            p->draw_depth = 0;
        }
        // An index of -1 marks that no item is being delivered. The rectangle and highlight are
        // left as they were.
        p->item_index = -1;
    }
};

// Lets the pop-up's callback measure and paint entries in place of Qt. It holds the handle, since
// the record may be destroyed by any delivery; without a live record it behaves as the plain Qt
// delegate.
class NdItemDelegate : public QStyledItemDelegate {
  public:
    NdItemDelegate(ND_WIDGET popup, QObject* parent) : QStyledItemDelegate(parent), popup_(popup) {}

    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        QSize dflt = QStyledItemDelegate::sizeHint(opt, index);
        NdWidget* p = nd_widget(popup_);
        if (!p) return dflt;
        // The default size goes in first, so a callback that never calls ndvgm_item_set_size keeps
        // Qt's size.
        p->item_size = {dflt.width(), dflt.height()};
        {
            // The hold sits in its own block so that the record is cleared before it is looked up
            // again and the size read.
            ItemHold hold(p, index.row(), opt.rect, 0, nullptr);
            nd_deliver(popup_, NDMSG_MENU_MEASURE);
        }
        if (!(p = nd_widget(popup_))) return dflt;
        return QSize(std::max(0, p->item_size.x), std::max(0, p->item_size.y));
    }

    void paint(QPainter* qp, const QStyleOptionViewItem& opt,
               const QModelIndex& index) const override {
        NdWidget* p = nd_widget(popup_);
        if (!p) {
            QStyledItemDelegate::paint(qp, opt, index);
            return;
        }
        int row = index.row();
        // Read before any delivery, so the decision stands even if a callback changes the record.
        bool chosen = p->flash_row == row;
        bool passed = false;
        int highlight = (opt.state & QStyle::State_Selected) ? 1 : 0;
        {
            // NDMSG_MENU_DRAW comes first, then the highlight or the chosen look on top of it. For
            // row 2 with flash_row 2 the order is draw, then chosen. The highlight is read from
            // the record again after drawing, since the callback may have switched it off with
            // ndvgm_item_set_highlight.
            ItemHold hold(p, row, opt.rect, highlight, qp);
            nd_deliver(popup_, NDMSG_MENU_DRAW, &passed);
            if (!(p = nd_widget(popup_))) return;
            // the chosen item is shown chosen, not marked as well
            if (!passed && p->item_highlight && !chosen) nd_deliver(popup_, NDMSG_MENU_HILITE);
            if (chosen && nd_widget(popup_)) nd_deliver(popup_, NDMSG_MENU_CHOSEN);
        }
        // The callback left the drawing to the default. This runs after the hold has ended, so Qt
        // starts with the painter as it was handed in.
        if (passed) {
            QStyleOptionViewItem o(opt);
            QVariant label = index.data(kItemLabelRole);
            if (label.isValid()) {
                // initStyleOption fills in the entry's own text, font and icon; the label must
                // replace the text after it, or it would be overwritten.
                initStyleOption(&o, index);
                o.text = label.toString();
                QStyle* style = o.widget ? o.widget->style() : QApplication::style();
                style->drawControl(QStyle::CE_ItemViewItem, &o, qp, o.widget);
            } else {
                QStyledItemDelegate::paint(qp, opt, index);
            }
        }
    }

  private:
    ND_WIDGET popup_;
};

// Shows the chosen item chosen (155) for a moment before the pop-up closes.
class NdChooseFilter : public QObject {
  public:
    NdChooseFilter(ND_WIDGET popup, QAbstractItemView* view)
        : QObject(view), popup_(popup), view_(view) {}

  protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        int row = -1;
        if (ev->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(ev);
            // The filter sits on the viewport, so the event's position is already in the
            // coordinates indexAt expects. A release outside the entries gives row -1 and no
            // flash.
            row = view_->indexAt(m->position().toPoint()).row();
        } else if (ev->type() == QEvent::KeyPress) {
            int k = static_cast<QKeyEvent*>(ev)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) row = view_->currentIndex().row();
        }
        if (NdWidget* p = row >= 0 ? nd_widget(popup_) : nullptr) {
            p->flash_row = row;
            // repaint draws at once, whereas update would wait for the event loop, which stands
            // still during the sleep below. The paint sees flash_row and delivers
            // NDMSG_MENU_CHOSEN.
            view_->viewport()->repaint(view_->visualRect(view_->model()->index(row, 0)));
            QThread::msleep(60);
            // The repaint ran the callback, so the record is looked up again before the flash is
            // ended.
            if ((p = nd_widget(popup_))) p->flash_row = -1;
        }
        // The event is not consumed: the view still has to handle it to make the choice and close
        // the pop-up.
        return false;
    }

  private:
    ND_WIDGET popup_;
    QAbstractItemView* view_;
};

} // namespace

// Makes the pop-up record on the first call and returns the same handle afterwards. Owner drawing
// starts here, because this installs the delegate and the filter; a menu never asked for its
// pop-up keeps Qt's drawing. Null for anything but a live option menu.
ND_WIDGET ndtkit_option_menu(ND_WIDGET widget) {
    NdWidget* w = nd_widget(widget);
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
        // Qt ownership cleans up both helpers: the delegate is a child of the combo box, the
        // filter a child of its view.
        c->setItemDelegate(new NdItemDelegate(p->self, c));
        c->view()->viewport()->installEventFilter(new NdChooseFilter(p->self, c->view()));
        w->popup = p;
    }
    return w->popup->self;
}

// Shared guard of the ndvgm_item calls: it gives the combo box only for a live pop-up record whose
// option menu is live as well, else null.
static QComboBox* combo_of_popup(NdWidget* popup) {
    return popup && !popup->dead && popup->cls == ND_CLASS_POPUP ? combo(popup->parent) : nullptr;
}

void ndvgm_item_set_size(ND_WIDGET popup_handle, int32_t width, int32_t height) {
    NdWidget* popup = nd_widget(popup_handle);
    // Counts only while NDMSG_MENU_MEASURE is being delivered, as sizeHint presets the size before
    // it and reads it straight after.
    if (combo_of_popup(popup)) popup->item_size = {width, height};
}
int ndvgm_item_index(ND_WIDGET popup_handle) {
    NdWidget* popup = nd_widget(popup_handle);
    return combo_of_popup(popup) ? popup->item_index : -1;
}
void ndvgm_item_get_rect(ND_WIDGET popup_handle, ND_RECT* out) {
    NdWidget* popup = nd_widget(popup_handle);
    // The rectangle is a corner with width and height, in the coordinates of the painter. It keeps
    // the last item's values after a delivery has ended.
    if (out) *out = combo_of_popup(popup) ? popup->item_rect : ND_RECT{0, 0, 0, 0};
}
int ndvgm_item_highlight(ND_WIDGET popup_handle) {
    NdWidget* popup = nd_widget(popup_handle);
    return combo_of_popup(popup) ? popup->item_highlight : 0;
}
void ndvgm_item_set_highlight(ND_WIDGET popup_handle, int on) {
    NdWidget* popup = nd_widget(popup_handle);
    // Switching this off during NDMSG_MENU_DRAW stops the NDMSG_MENU_HILITE that would follow, for
    // a callback that draws its own highlight.
    if (combo_of_popup(popup)) popup->item_highlight = on != 0;
}
// The label changes only what the pop-up paints when the callback passes the drawing on. The
// entry's own text, which ndtkit_widget_text returns, stays as it is.
void ndvgm_item_set_label(ND_WIDGET popup_handle, int index, const char* label) {
    NdWidget* popup = nd_widget(popup_handle);
    QComboBox* c = combo_of_popup(popup);
    if (c && index >= 0 && index < c->count())
        c->setItemData(index, QString::fromUtf8(label ? label : ""), kItemLabelRole);
}
void ndvgm_item_set_data(ND_WIDGET popup_handle, int index, long data) {
    NdWidget* popup = nd_widget(popup_handle);
    // The data belongs to the option menu's entry, in the same slot that ndtkit_list_set_data
    // writes and ndtkit_list_get_data reads.
    if (combo_of_popup(popup)) set_entry_data(popup->parent, index, data);
}

// Draws one entry into an image without opening the pop-up, through the same delegate calls the
// view makes. It needs the pop-up record, so ndtkit_option_menu must have been called before.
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
    // State 1 is passed on as Qt's selected state, which paint turns into the highlight; state 2
    // goes through flash_row further down instead.
    opt.state = QStyle::State_Enabled | (state == 1 ? QStyle::State_Selected : QStyle::State_None);
    ND_WIDGET handle = option->self;
    QSize size = d->sizeHint(opt, mi);
    // measuring went through the pop-up's callback, which may have destroyed it
    if (!(option = nd_widget(handle)) || !option->popup) return false;
    // The callback may ask for an empty size, since sizeHint lets 0 through, and no image can be
    // painted then.
    if (size.width() < 1 || size.height() < 1) return false;
    out = QImage(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    opt.rect = QRect(QPoint(0, 0), size);
    ND_WIDGET popup = option->popup->self;
    option->popup->flash_row = state == 2 ? index : -1;
    {
        // The inner block ends the painter before the image is handed back.
        QPainter p(&out);
        d->paint(&p, opt, mi);
    }
    if (NdWidget* still = nd_widget(popup)) still->flash_row = -1;
    return true;
}

// ---------------------------------------------------------------------------
// Scrolled image area

static QAbstractScrollArea* sarea(NdWidget* w) {
    // The class test is what justifies the static cast: a record of class ND_CLASS_SAREA has a
    // QAbstractScrollArea as its Qt widget.
    return ok(w) && w->cls == ND_CLASS_SAREA ? static_cast<QAbstractScrollArea*>(w->qw.data())
                                             : nullptr;
}

// The view part has the scroll bars' values as its origin and the viewport's size as its extent.
// For a widget that is not a scrolled area the whole record comes back zeroed.
void ndtkit_sarea_get_scroll(ND_WIDGET view_handle, SAREA_SCROLL* out) {
    NdWidget* view = nd_widget(view_handle);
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
    // printed whole, the area shows its whole document
    if (view->print_pass) out->view = view->print_view;
}

// Takes the extent and the origin from the record; the view's width and height are not read.
// Negative sizes become 0.
void ndtkit_sarea_set_extent(ND_WIDGET view_handle, const SAREA_SCROLL* rec) {
    NdWidget* view = nd_widget(view_handle);
    QAbstractScrollArea* s = sarea(view);
    if (!s || !rec) return;
    view->extent = rec->extent;
    if (view->extent.w < 0) view->extent.w = 0;
    if (view->extent.h < 0) view->extent.h = 0;
    // The bars have to match the new extent before the origin is set, because setValue clamps to
    // the range in force: a position valid in the new document could be cut to the old limit.
    nd_sarea_update_bars(view);
    // scrolling delivers 174, whose callback may destroy the area
    s->horizontalScrollBar()->setValue(rec->view.x);
    s->verticalScrollBar()->setValue(rec->view.y);
    nd_invalidate(view_handle);
}

void ndtkit_sarea_set_origin(ND_WIDGET view_handle, const ND_POINT* origin) {
    NdWidget* view = nd_widget(view_handle);
    QAbstractScrollArea* s = sarea(view);
    if (!s || !origin) return;
    // Positions beyond the range are clamped by Qt, so the origin reached may differ from the one
    // asked for.
    s->horizontalScrollBar()->setValue(origin->x);
    s->verticalScrollBar()->setValue(origin->y);
}

// Turns document points into view points, in place, by taking off the origin. With the bars at 100
// and 40, the point 130, 50 becomes 30, 10.
void ndtkit_sarea_map_points(ND_WIDGET view_handle, ND_POINT* points, int count) {
    NdWidget* view = nd_widget(view_handle);
    QAbstractScrollArea* s = sarea(view);
    if (!s || !points) return;
    int ox = s->horizontalScrollBar()->value(), oy = s->verticalScrollBar()->value();
    // During a print pass the origin comes from the printed view, since the bars still hold the
    // screen's position.
    if (view->print_pass) {
        ox = view->print_view.x;
        oy = view->print_view.y;
    }
    for (int i = 0; i < count; i++) {
        points[i].x -= ox;
        points[i].y -= oy;
    }
}

// Turns the last pointer position into a document point, stores it, and tells whether it lies in
// the extent. The point is stored even when it lies outside.
int ndtkit_sarea_track(ND_WIDGET view_handle) {
    NdWidget* view = nd_widget(view_handle);
    QAbstractScrollArea* s = sarea(view);
    if (!s) return 0;
    ND_POINT p = view->pointer;
    view->tracked = {p.x + s->horizontalScrollBar()->value(),
                     p.y + s->verticalScrollBar()->value()};
    const ND_RECT& e = view->extent;
    // The right and bottom edges are outside. For an extent from 0 of width 200 scrolled to 150, a
    // pointer at 49 gives 199, which is inside, and one at 50 gives 200, which is not.
    return view->tracked.x >= e.x && view->tracked.y >= e.y && view->tracked.x < e.x + e.w &&
           view->tracked.y < e.y + e.h;
}

void ndtkit_sarea_tracked(ND_WIDGET view_handle, ND_POINT* out) {
    NdWidget* view = nd_widget(view_handle);
    if (out) *out = view ? view->tracked : ND_POINT{0, 0};
}

void ndtkit_sarea_set_tracked(ND_WIDGET view_handle, const ND_POINT* p) {
    NdWidget* view = nd_widget(view_handle);
    // The point is taken as given, without a check against the extent, and stands until the next
    // ndtkit_sarea_track replaces it.
    if (view && p) view->tracked = *p;
}

void ndtkit_sarea_repaint(ND_WIDGET view_handle, int now) {
    NdWidget* view = nd_widget(view_handle);
    if (!sarea(view)) return;
    nd_invalidate(view_handle);
    // With now set, the viewport is painted before the call returns; otherwise the painting is
    // left to the invalidation above.
    if (now) sarea(view)->viewport()->repaint();
}

int ndtkit_sarea_phase(ND_WIDGET view_handle) {
    NdWidget* view = nd_widget(view_handle);
    return view ? view->phase : 0;
}

int ndtkit_scrollbar_step(ND_WIDGET view_handle, int vertical) {
    NdWidget* view = nd_widget(view_handle);
    QAbstractScrollArea* s = sarea(view);
    if (!s) return 0;
    return vertical ? s->verticalScrollBar()->singleStep() : s->horizontalScrollBar()->singleStep();
}

int ndtkit_scrollbar_dragging(ND_WIDGET view_handle, int vertical) {
    NdWidget* view = nd_widget(view_handle);
    QAbstractScrollArea* s = sarea(view);
    if (!s) return 0;
    // True only while the thumb is held down, which lets a callback tell a drag in progress from a
    // scroll by other means.
    return (vertical ? s->verticalScrollBar() : s->horizontalScrollBar())->isSliderDown() ? 1 : 0;
}
