// nd_app.cpp - the application object, the bridge from Qt events to
// message numbers, the delivery of messages to callbacks, and the building
// of windows from the resource file.
//
// Delivery: each message goes to the widget's one callback; the class
// default handler, when the callback calls it, marks the running delivery
// as passed on and does the toolkit's own action. For Qt events, an event
// not passed on is eaten (Qt's own handling is suppressed). Widget records
// destroyed during a delivery are freed only once no delivery and no modal
// run is under way, so callers up the stack never see freed records.
//
// Records: every widget record is known by its handle from the widget
// table; a handle goes stale when its record is freed. Under the test
// driver, records may come from a pool of freed ones (ndtest_recycle_records),
// so that a new window really lands where a destroyed one was.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndres_file.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <clocale>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ND_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ND_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ND_POISON(p, n) ((void)(p), (void)(n))
#define ND_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// ---------------------------------------------------------------------------
// Application object

static int s_argc = 0;
static char** s_argv = nullptr;
static std::string s_platform;
static QApplication* s_app = nullptr;
static NdBridge* s_bridge = nullptr;

void ndcore_set_args(int argc, char** argv) {
    s_argc = argc;
    s_argv = argv;
}

void ndcore_set_platform(const char* name) {
    s_platform = name ? name : "";
}

int ndcore_init() {
    if (s_app || QApplication::instance()) return 1;
    if (!s_platform.empty()) qputenv("QT_QPA_PLATFORM", s_platform.c_str());
    static int argc;
    static char* fallback[] = {(char*)"tarvex", nullptr};
    argc = s_argc > 0 && s_argv ? s_argc : 1;
    char** argv = s_argc > 0 && s_argv ? s_argv : fallback;
    s_app = new QApplication(argc, argv);
    // Qt takes the user's locale for everything; numbers in files and texts
    // of this program are always written with '.'.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    s_bridge = new NdBridge;
    nd_install_exit_query();
    return 1;
}

void ndcore_exit() {
    nd_free_dead(true);
    delete s_bridge;
    s_bridge = nullptr;
    delete s_app;
    s_app = nullptr;
}

NdBridge* nd_bridge() {
    return s_bridge;
}

// ---------------------------------------------------------------------------
// Delivery

namespace {
struct Delivery {
    ND_WIDGET w;
    int msg;
    bool passed;
};
std::vector<Delivery> s_stack;
std::vector<NdWidget*> s_dead;
std::vector<NdWidget*> s_windows;
NdEvent s_event;
} // namespace

int nd_hold_count = 0;

NdEvent& nd_current_event() {
    return s_event;
}
std::vector<NdWidget*>& nd_all_windows() {
    return s_windows;
}

// The widget table (kept for the run: records may be freed from static
// destructors' time too).
static NdHandleTable<NdWidget, ND_WIDGET>& widgets() {
    static auto* table = new NdHandleTable<NdWidget, ND_WIDGET>;
    return *table;
}

// The recycling pool of the test driver: freed record memory, the last
// freed at the back, poisoned for the address sanitizer while it waits.
static bool s_recycle = false;
static std::vector<void*> s_pool;

NdWidget* nd_new_widget() {
    void* mem;
    if (s_recycle && !s_pool.empty()) {
        mem = s_pool.back();
        s_pool.pop_back();
        ND_UNPOISON(mem, sizeof(NdWidget));
    } else {
        mem = ::operator new(sizeof(NdWidget));
    }
    auto* w = new (mem) NdWidget;
    w->self = widgets().add(w);
    return w;
}

static void release_record(NdWidget* w) {
    widgets().remove(w->self);
    w->~NdWidget();
    if (s_recycle) {
        ND_POISON(w, sizeof(NdWidget));
        s_pool.push_back(w);
    } else {
        ::operator delete(w);
    }
}

void ndtest_recycle_records(int on) {
    s_recycle = on != 0;
    if (s_recycle) return;
    for (void* mem : s_pool) {
        ND_UNPOISON(mem, sizeof(NdWidget));
        ::operator delete(mem);
    }
    s_pool.clear();
}

const void* ndtest_record_address(ND_WIDGET h) {
    return nd_widget(h);
}

NdWidget* nd_record(ND_WIDGET h) {
    return widgets().find(h);
}

NdWidget* nd_widget(ND_WIDGET h) {
    NdWidget* w = widgets().find(h);
    return w && !w->dead ? w : nullptr;
}

static void free_tree(NdWidget* w) {
    for (NdWidget* c : w->children)
        free_tree(c);
    if (w->popup) free_tree(w->popup);
    delete w->link;
    delete w->painter;
    nd_chart_free(w->chart);
    nd_menu_free(w->menubar);
    nd_font_free(w->own_font);
    release_record(w);
}

void nd_free_dead(bool force) {
    if (!force && (!s_stack.empty() || nd_hold_count > 0)) return;
    std::vector<NdWidget*> dead;
    dead.swap(s_dead);
    for (NdWidget* w : dead)
        free_tree(w);
}

void nd_mark_dead(NdWidget* window) {
    s_dead.push_back(window);
}

int nd_deliver(ND_WIDGET h, int msg, bool* passed) {
    NdWidget* w = nd_record(h);
    if (!w || (w->dead && msg != NDMSG_DESTROY)) {
        if (passed) *passed = false;
        return 0;
    }
    s_stack.push_back({h, msg, false});
    int r = w->callback ? w->callback(h, msg) : nd_class_default(w, msg);
    bool p = s_stack.back().passed;
    s_stack.pop_back();
    if (passed) *passed = p;
    nd_free_dead(false);
    return r;
}

void nd_mark_passed(ND_WIDGET h, int msg) {
    for (auto it = s_stack.rbegin(); it != s_stack.rend(); ++it)
        if (it->w == h && it->msg == msg) {
            it->passed = true;
            return;
        }
}

bool nd_delivering(ND_WIDGET h, int msg) {
    for (const auto& d : s_stack)
        if (d.w == h && d.msg == msg) return true;
    return false;
}

QWidget* nd_delivery_window() {
    for (auto it = s_stack.rbegin(); it != s_stack.rend(); ++it) {
        NdWidget* w = nd_widget(it->w);
        QWidget* top = w && w->window ? w->window->qw.data() : nullptr;
        if (top && top->isVisible()) return top;
    }
    return nullptr;
}

int nd_class_default(NdWidget* w, int msg) {
    ND_WIDGET h = w->self;
    switch (w->cls) {
    case ND_CLASS_WINDOW:
        return ndvgm_window_default(h, msg);
    case ND_CLASS_PUSH:
    case ND_CLASS_TOGGLE:
    case ND_CLASS_RADIO:
        return ndtkit_button_default(h, msg);
    case ND_CLASS_TOOL:
        return ndtkit_tool_default(h, msg);
    case ND_CLASS_SLIDER:
        return ndtkit_slider_default(h, msg);
    case ND_CLASS_OPTION:
        return ndtkit_option_default(h, msg);
    case ND_CLASS_TEXT:
    case ND_CLASS_TEXTAREA:
        return ndtkit_text_default(h, msg);
    case ND_CLASS_SAREA:
        return ndtkit_sarea_default(h, msg);
    case ND_CLASS_CHART:
        return ndtkit_chart_default(h, msg);
    case ND_CLASS_SHEET:
        return ndtkit_sheet_default(h, msg);
    case ND_CLASS_CANVAS:
        return ndvgm_canvas_default(h, msg);
    default:
        nd_mark_passed(h, msg);
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Events

static int map_key(const QKeyEvent* e, int* ch) {
    *ch = 0;
    bool keypad = e->modifiers() & Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
        return NDKEY_ESCAPE;
    case Qt::Key_Delete:
        return keypad ? NDKEY_KP_DELETE : NDKEY_DELETE;
    case Qt::Key_Backspace:
        return NDKEY_BACKSPACE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return NDKEY_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return NDKEY_TAB;
    case Qt::Key_Insert:
        return keypad ? NDKEY_KP_INSERT : NDKEY_INSERT;
    case Qt::Key_Home:
        return NDKEY_HOME;
    case Qt::Key_Up:
        return NDKEY_UP;
    case Qt::Key_Down:
        return NDKEY_DOWN;
    case Qt::Key_Left:
        return NDKEY_LEFT;
    case Qt::Key_Right:
        return NDKEY_RIGHT;
    case Qt::Key_PageDown:
        return NDKEY_PAGE_DOWN;
    case Qt::Key_PageUp:
        return NDKEY_PAGE_UP;
    case Qt::Key_End:
        return NDKEY_END;
    default:
        break;
    }
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12)
        return NDKEY_F1 + (e->key() - Qt::Key_F1);
    QString t = e->text();
    if (!t.isEmpty() && t[0].isPrint()) {
        *ch = t[0].unicode();
        return NDKEY_CHAR;
    }
    return NDKEY_NONE;
}

int nd_modifiers(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    int r = 0;
    if (m & Qt::ShiftModifier) r |= NDMOD_SHIFT;
    if (m & Qt::ControlModifier) r |= NDMOD_CTRL;
    if (m & Qt::AltModifier) r |= NDMOD_ALT;
    if (b & Qt::LeftButton) r |= NDMOD_BUTTON1;
    if (b & Qt::RightButton) r |= NDMOD_BUTTON2;
    if (b & Qt::MiddleButton) r |= NDMOD_BUTTON3;
    return r;
}

int nd_button_number(Qt::MouseButton b) {
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 3 : 0;
}

// The position of a mouse event in the widget's window coordinates (for a
// scrolled area, those of its visible part).
static ND_POINT event_pos(NdWidget* w, QObject* obj, const QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    QWidget* target = nd_port_widget(w);
    QWidget* from = qobject_cast<QWidget*>(obj);
    if (target && from && from != target) p = target->mapFrom(from, p);
    return {p.x(), p.y()};
}

// nd_return_key: what Return does on a control once its callback passed the
// key on. A push button presses itself; a one-line field delivers 210, whose
// default presses the window's default button. Both keep the key, so it
// cannot press a button a second time on its way up. On other controls Qt
// has its say (a multi-line field takes the line break), and what none of
// them takes reaches the window, whose default handler presses the default
// button. True when the key was used here.
static bool nd_return_key(NdWidget* w) {
    if (w->cls == ND_CLASS_PUSH) {
        auto* b = qobject_cast<QAbstractButton*>(w->qw.data());
        if (b && b->isEnabled()) b->click();
        return true;
    }
    if (w->cls == ND_CLASS_TEXT) {
        nd_deliver(w->self, NDMSG_VALIDATE);
        return true;
    }
    return false;
}

bool NdBridge::eventFilter(QObject* obj, QEvent* ev) {
    NdWidget* w = nd_of(obj);
    if (!w || w->dead) return false;
    NdEvent saved = s_event;
    bool eat = false;
    switch (ev->type()) {
    case QEvent::Close:
        if (w->cls == ND_CLASS_WINDOW && !w->closing_now) {
            // the user's close request; the default handling of 171 destroys
            ev->ignore();
            nd_deliver(w->self, NDMSG_CLOSE);
            eat = true;
        }
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(ev);
        s_event = NdEvent{};
        s_event.kind = ND_EVENT_KEY;
        s_event.key = map_key(k, &s_event.ch);
        const int key = s_event.key;
        s_event.modifiers = nd_modifiers(k->modifiers(), QApplication::mouseButtons());
        bool passed = false;
        ND_WIDGET self = w->self;
        nd_deliver(self, NDMSG_KEY, &passed);
        eat = !passed;
        // the callback may have destroyed the control
        if (passed && key == NDKEY_ENTER && nd_widget(self)) eat = nd_return_key(w);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(ev);
        s_event = NdEvent{};
        s_event.kind = ND_EVENT_PRESS;
        s_event.button = nd_button_number(m->button());
        s_event.double_click = ev->type() == QEvent::MouseButtonDblClick;
        s_event.modifiers = nd_modifiers(m->modifiers(), m->buttons());
        s_event.pos = event_pos(w, obj, m);
        w->pointer = s_event.pos;
        bool passed = false;
        nd_deliver(w->self, NDMSG_PRESS, &passed);
        eat = !passed;
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(ev);
        s_event = NdEvent{};
        s_event.kind = m->buttons() ? ND_EVENT_DRAG : ND_EVENT_MOVE;
        s_event.modifiers = nd_modifiers(m->modifiers(), m->buttons());
        s_event.pos = event_pos(w, obj, m);
        w->pointer = s_event.pos;
        bool passed = false;
        nd_deliver(w->self, NDMSG_MOVE, &passed);
        eat = !passed;
        break;
    }
    case QEvent::Enter:
        s_event = NdEvent{};
        s_event.kind = ND_EVENT_ENTER;
        // on a button the pointer coming over it is a move over the button
        nd_deliver(w->self,
                   w->cls == ND_CLASS_TOOL || w->cls == ND_CLASS_PUSH ? NDMSG_MOVE : NDMSG_ENTER);
        break;
    case QEvent::Leave:
        s_event = NdEvent{};
        s_event.kind = ND_EVENT_LEAVE;
        nd_deliver(w->self, NDMSG_LEAVE);
        break;
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
        if (w->cls == ND_CLASS_WINDOW) w->blocked = ev->type() == QEvent::WindowBlocked;
        break;
    case QEvent::Show:
        if (w->cls == ND_CLASS_WINDOW && obj == w->qw) w->shows++;
        break;
    case QEvent::Hide:
        if (w->cls == ND_CLASS_WINDOW && obj == w->qw) w->hides++;
        break;
    case QEvent::FocusOut:
        nd_deliver(w->self, NDMSG_FOCUS_LOST);
        break;
    case QEvent::Resize:
        // drawable areas deliver 111 from their own resize handling
        if (w->cls == ND_CLASS_WINDOW && obj == w->qw) nd_deliver(w->self, NDMSG_RESIZED);
        break;
    default:
        break;
    }
    s_event = saved;
    return eat;
}

// ---------------------------------------------------------------------------
// Widget records behind Qt objects

static const char* const kNdProperty = "nd_widget";

// The object carries the record's handle, never its address, so an event
// that reaches an object whose record is gone finds nothing.
void nd_attach(QObject* object, NdWidget* w) {
    object->setProperty(kNdProperty, QVariant::fromValue((void*)w->self));
    object->installEventFilter(s_bridge);
}

void nd_detach(QObject* object) {
    if (!object) return;
    object->setProperty(kNdProperty, QVariant());
    if (s_bridge) object->removeEventFilter(s_bridge);
}

NdWidget* nd_of(const QObject* object) {
    if (!object) return nullptr;
    QVariant v = object->property(kNdProperty);
    return v.isValid() ? nd_record((ND_WIDGET)v.value<void*>()) : nullptr;
}

// ---------------------------------------------------------------------------
// Building windows

static NdClass class_of(const std::string& tag) {
    static const std::pair<const char*, NdClass> table[] = {
        {"group", ND_CLASS_GROUP},   {"push", ND_CLASS_PUSH},
        {"toggle", ND_CLASS_TOGGLE}, {"radio", ND_CLASS_RADIO},
        {"tool", ND_CLASS_TOOL},     {"label", ND_CLASS_LABEL},
        {"text", ND_CLASS_TEXT},     {"textarea", ND_CLASS_TEXTAREA},
        {"slider", ND_CLASS_SLIDER}, {"option", ND_CLASS_OPTION},
        {"list", ND_CLASS_LIST},     {"sarea", ND_CLASS_SAREA},
        {"canvas", ND_CLASS_CANVAS}, {"chart", ND_CLASS_CHART},
        {"sheet", ND_CLASS_SHEET},   {"separator", ND_CLASS_SEPARATOR}};
    for (auto& [t, c] : table)
        if (tag == t) return c;
    return ND_CLASS_GROUP;
}

namespace {
// NdCombo: an option menu, which tells its callback (173) that the pop-up
// is about to open, so that its entries can be enabled for the moment.
class NdCombo : public QComboBox {
  public:
    NdCombo(ND_WIDGET w, QWidget* parent) : QComboBox(parent), nd(w) {}
    ND_WIDGET nd;
    void showPopup() override {
        QPointer<QComboBox> self(this);
        nd_deliver(nd, NDMSG_OPTION_OPENING);
        // the callback may have closed the window
        if (self && nd_widget(nd)) QComboBox::showPopup();
    }
};
} // namespace

static QString qtext(const NdResNode& n, const char* key = "text") {
    return QString::fromUtf8(n.attr(key));
}

// Places child widget q in container c: by the container's layout, or at
// the child's own geometry.
static void place(QWidget* container, QLayout* layout, QWidget* q, const NdResNode& n) {
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        grid->addWidget(q, n.attr_int("row"), n.attr_int("col"), n.attr_int("rowspan", 1),
                        n.attr_int("colspan", 1));
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        box->addWidget(q, n.attr_int("stretch", 0));
    } else {
        (void)container;
        int w = n.attr_int("w", 0), h = n.attr_int("h", 0);
        if (w <= 0 || h <= 0) {
            QSize s = q->sizeHint();
            if (w <= 0) w = s.width();
            if (h <= 0) h = s.height();
        }
        q->setGeometry(n.attr_int("x"), n.attr_int("y"), w, h);
    }
    if (n.has("minw") || n.has("minh")) q->setMinimumSize(n.attr_int("minw"), n.attr_int("minh"));
}

static QLayout* make_layout(QWidget* on, const NdResNode& n) {
    std::string kind = n.attr("layout", "none");
    QLayout* l = nullptr;
    if (kind == "vbox")
        l = new QVBoxLayout(on);
    else if (kind == "hbox")
        l = new QHBoxLayout(on);
    else if (kind == "grid")
        l = new QGridLayout(on);
    if (l) {
        int m = n.attr_int("margin", 6);
        l->setContentsMargins(m, m, m, m);
        l->setSpacing(n.attr_int("spacing", 4));
    }
    return l;
}

static void build_children(NdWidget* parent, QWidget* container, QLayout* layout,
                           const NdResNode& node);

static NdWidget* build_control(NdWidget* parent, QWidget* container, QLayout* layout,
                               const NdResNode& n) {
    auto* w = nd_new_widget();
    w->cls = class_of(n.tag);
    w->module = parent->module;
    w->name = n.attr("name");
    w->parent = parent;
    w->window = parent->window;
    w->link = new QObject;
    QWidget* q = nullptr;
    switch (w->cls) {
    case ND_CLASS_GROUP: {
        QWidget* g;
        if (n.has("title"))
            g = new QGroupBox(qtext(n, "title"), container);
        else {
            auto* f = new QFrame(container);
            if (n.attr_int("frame", 0)) f->setFrameShape(QFrame::StyledPanel);
            g = f;
        }
        q = g;
        break;
    }
    case ND_CLASS_PUSH: {
        auto* b = new QPushButton(qtext(n), container);
        b->setAutoDefault(false);
        // drawn as the default; Return presses it (nd_press_default)
        if (n.attr_int("default", 0)) {
            w->is_default = true;
            b->setDefault(true);
        }
        q = b;
        break;
    }
    case ND_CLASS_TOGGLE: {
        QAbstractButton* b;
        if (std::string(n.attr("style")) == "button") {
            b = new QPushButton(qtext(n), container);
            b->setCheckable(true);
        } else {
            b = new QCheckBox(qtext(n), container);
        }
        b->setChecked(n.attr_int("checked", 0) != 0);
        q = b;
        break;
    }
    case ND_CLASS_RADIO: {
        auto* b = new QRadioButton(qtext(n), container);
        b->setChecked(n.attr_int("checked", 0) != 0);
        q = b;
        break;
    }
    case ND_CLASS_TOOL: {
        auto* b = new QToolButton(container);
        b->setText(qtext(n));
        b->setToolTip(qtext(n, "help"));
        b->setCheckable(n.attr_int("checkable", 0) != 0);
        b->setAutoRaise(true);
        if (b->isCheckable()) {
            // a switch greyed while a panel holds the program still names
            // itself, pressed or not: the style's light grey text would
            // vanish on a pressed button's background
            QPalette p = b->palette();
            const QColor grey = p.color(QPalette::Active, QPalette::Shadow);
            for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
                p.setColor(QPalette::Disabled, role, grey);
            b->setPalette(p);
        }
        q = b;
        break;
    }
    case ND_CLASS_LABEL: {
        auto* l = new QLabel(qtext(n), container);
        l->setWordWrap(n.attr_int("wrap", 0) != 0);
        std::string a = n.attr("align", "left");
        l->setAlignment((a == "center"  ? Qt::AlignHCenter
                         : a == "right" ? Qt::AlignRight
                                        : Qt::AlignLeft) |
                        Qt::AlignVCenter);
        // a framed line (the status line and its neighbours) shows what fits
        // in the room it has: a long text never widens the window or moves
        // the controls beside it
        if (n.attr_int("frame", 0)) {
            l->setFrameShape(QFrame::StyledPanel);
            l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
        }
        // elide="middle": a text too long for the label keeps its start and end
        if (std::string(n.attr("elide", "")) == "middle") l->setProperty(kNdElideMiddle, true);
        q = l;
        break;
    }
    case ND_CLASS_TEXT: {
        // a caption="..." field is the field beside its caption, in one frame
        QWidget* holder = nullptr;
        if (n.has("caption")) {
            holder = new QWidget(container);
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            auto* label = new QLabel(qtext(n, "caption"), holder);
            row->addWidget(label);
            w->caption = label;
            w->frame = holder;
        }
        auto* e = new QLineEdit(qtext(n), holder ? holder : container);
        if (holder) static_cast<QHBoxLayout*>(holder->layout())->addWidget(e, 1);
        if (n.has("maxlen")) e->setMaxLength(n.attr_int("maxlen"));
        e->setReadOnly(n.attr_int("readonly", 0) != 0);
        if (n.attr_int("password", 0)) e->setEchoMode(QLineEdit::Password);
        q = e;
        break;
    }
    case ND_CLASS_TEXTAREA: {
        auto* e = new QPlainTextEdit(QString::fromUtf8(n.text.c_str()).trimmed(), container);
        e->setReadOnly(n.attr_int("readonly", 0) != 0);
        // a page of fixed-width columns: a fixed-pitch font, lines unbroken
        if (n.attr_int("fixed", 0)) {
            e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            e->setLineWrapMode(QPlainTextEdit::NoWrap);
        }
        q = e;
        break;
    }
    case ND_CLASS_SLIDER: {
        auto* s = new QSlider(
            std::string(n.attr("orient")) == "vertical" ? Qt::Vertical : Qt::Horizontal, container);
        s->setRange(n.attr_int("min", 0), n.attr_int("max", 100));
        s->setValue(n.attr_int("value", 0));
        s->setPageStep(n.attr_int("page", 10));
        q = s;
        break;
    }
    case ND_CLASS_OPTION: {
        auto* c = new NdCombo(w->self, container);
        for (const NdResNode& k : n.kids)
            if (k.tag == "item") c->addItem(QString::fromUtf8(k.attr("text", k.text.c_str())));
        c->setCurrentIndex(n.attr_int("index", c->count() ? 0 : -1));
        q = c;
        break;
    }
    case ND_CLASS_LIST: {
        auto* l = new QListWidget(container);
        for (const NdResNode& k : n.kids)
            if (k.tag == "item") l->addItem(QString::fromUtf8(k.attr("text", k.text.c_str())));
        q = l;
        break;
    }
    case ND_CLASS_SAREA:
        q = nd_make_sarea(w, container);
        break;
    case ND_CLASS_CANVAS:
        q = nd_make_canvas(w, container);
        break;
    case ND_CLASS_CHART:
        w->chart = nd_chart_new(n);
        q = nd_make_canvas(w, container);
        break;
    case ND_CLASS_SHEET:
        q = nd_make_sheet(w, container);
        break;
    case ND_CLASS_SEPARATOR: {
        auto* f = new QFrame(container);
        f->setFrameShape(std::string(n.attr("orient")) == "vertical" ? QFrame::VLine
                                                                     : QFrame::HLine);
        q = f;
        break;
    }
    default:
        q = new QWidget(container);
        break;
    }
    w->qw = q;
    nd_attach(q, w);
    if (!std::string(n.attr("help")).empty()) q->setToolTip(qtext(n, "help"));
    if (n.attr_int("hidden", 0)) w->start_hidden = true;
    if (n.attr_int("disabled", 0)) q->setEnabled(false);
    nd_connect_signals(w);
    place(container, layout, w->frame ? w->frame.data() : q, n);
    if (w->cls == ND_CLASS_GROUP) {
        QLayout* inner = make_layout(q, n);
        build_children(w, q, inner, n);
        if (inner && !n.has("w")) q->adjustSize();
    }
    if (w->start_hidden) (w->frame ? w->frame.data() : q)->hide();
    return w;
}

static void build_children(NdWidget* parent, QWidget* container, QLayout* layout,
                           const NdResNode& node) {
    for (const NdResNode& k : node.kids) {
        if (!nd_res_is_control(k.tag)) continue;
        parent->children.push_back(build_control(parent, container, layout, k));
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        if (node.attr_int("stretch_end", 0)) box->addStretch(1);
}

NdWidget* nd_build_window(const char* module, const NdResNode& node) {
    auto* w = nd_new_widget();
    w->cls = ND_CLASS_WINDOW;
    w->module = module;
    w->name = node.attr("name");
    w->window = w;
    w->link = new QObject;
    w->is_dialog = node.attr_int("dialog", 0) != 0;
    w->is_main = node.attr_int("main", 0) != 0;
    w->has_frame = node.attr_int("frame", 1) != 0;

    auto* top = new NdWindowWidget(w->self);
    w->qw = top;
    top->setWindowTitle(qtext(node, "title"));
    if (!w->has_frame) top->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    auto* outer = new QVBoxLayout(top);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // the menu bar: <menubar ref="name"/> or an inline <menubar>
    for (const NdResNode& k : node.kids) {
        if (k.tag != "menubar") continue;
        const NdResNode* def = &k;
        if (k.has("ref")) def = nd_res_find(module, "menubar", k.attr("ref"));
        if (!def) {
            nd_res_error("window \"%s\" of module \"%s\": no menu bar \"%s\"", w->name.c_str(),
                         module, k.attr("ref"));
            continue;
        }
        w->menubar = nd_build_menubar(w, *def);
        outer->setMenuBar(w->menubar->bar);
        break;
    }
    auto* content = new QWidget(top);
    outer->addWidget(content, 1);
    w->content = content;
    QLayout* layout = make_layout(content, node);
    build_children(w, content, layout, node);

    int width = node.attr_int("w", 0), height = node.attr_int("h", 0);
    if (width > 0 && height > 0) {
        int bar = w->menubar ? w->menubar->bar->sizeHint().height() : 0;
        top->resize(width, height + bar);
    } else {
        top->adjustSize();
    }
    nd_attach(top, w);
    nd_all_windows().push_back(w);
    return w;
}

ND_WIDGET ndvgm_load_window(const char* module, const char* window) {
    const NdResNode* node = nd_res_find(module, "window", window);
    if (!node) {
        nd_res_error("no window \"%s\" in module \"%s\"", window ? window : "",
                     module ? module : "");
        return nullptr;
    }
    if (!s_app) ndcore_init();
    return nd_build_window(module, *node)->self;
}
