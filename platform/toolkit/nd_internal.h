// nd_internal.h - the toolkit layer's inner records (not for the system's
// modules): the widget record behind every ND_WIDGET, the delivery of
// messages to callbacks, drawing ports and the Qt objects behind them.
//
// Widgets form trees loaded from the resource file. A widget record lives
// until its window is destroyed; records are freed only when no message
// delivery and no modal run is under way, so a callback may destroy its own
// window and still return through the toolkit safely.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

struct NdResNode;
struct NDGW_FILE_REQUEST;
class QEventLoop;
class QFileDialog;
class QMenuBar;
class QAction;

enum NdClass {
    ND_CLASS_WINDOW,
    ND_CLASS_GROUP,
    ND_CLASS_PUSH,
    ND_CLASS_TOGGLE,
    ND_CLASS_RADIO,
    ND_CLASS_TOOL,
    ND_CLASS_LABEL,
    ND_CLASS_TEXT,     // one-line text field
    ND_CLASS_TEXTAREA, // multi-line text
    ND_CLASS_SLIDER,
    ND_CLASS_OPTION, // option menu
    ND_CLASS_LIST,
    ND_CLASS_SAREA,  // scrolled image area
    ND_CLASS_CANVAS, // plain drawing area
    ND_CLASS_CHART,
    ND_CLASS_SHEET,
    ND_CLASS_SEPARATOR,
    ND_CLASS_POPUP, // the owner-drawn pop-up of an option menu (not a child)
};

struct NdFont {
    QFont font;
};

struct NdFill {
    int style = 0;
    int kind = 0;
    ND_COLOR fg = 0x000000, bg = 0xFFFFFF;
    int bits_w = 1, bits_h = 1; // the pen's width is bits_w
};

struct NdMenu {
    QMenuBar* bar = nullptr;
    std::map<int, QAction*> items; // by command id
    int selected = 0;              // the id last chosen
};

struct NdWidget {
    NdClass cls = ND_CLASS_WINDOW;
    std::string module;
    std::string name; // the window name, or the control's optional name
    NdWidget* parent = nullptr;
    NdWidget* window = nullptr; // the top-level window of this widget
    std::vector<NdWidget*> children;
    ND_CALLBACK callback = nullptr;
    QPointer<QWidget> qw;       // the Qt widget (for a window: the top level)
    QObject* link = nullptr;    // context of the widget's signal connections
    NdMenu* menubar = nullptr;  // a window's menu bar
    QWidget* content = nullptr; // a window's area for its children

    // window state
    bool is_dialog = false;
    bool is_main = false;
    bool has_frame = true;
    bool initialised = false; // WIN_Init done
    bool dead = false;        // destroyed; freed once nothing runs
    bool closing_now = false; // the toolkit itself is closing the Qt window
    bool auto_dispose = true;
    bool modal_running = false;
    bool modal_ended = false;
    int modal_result = 0;
    QEventLoop* modal_loop = nullptr;
    NdWidget* owner = nullptr;

    // control state
    bool is_default = false; // the window's default push button
    bool start_hidden = false;
    QPointer<QWidget> frame;   // a captioned text field: the field with its caption
    QPointer<QWidget> caption; // a captioned text field's caption (a QLabel)
    int border = -1;      // ND_LINE_* set by ndvgm_set_border, -1 none
    int cursor_index = 0; // pointer shape set, 0 = the widget's own

    // drawing port
    QImage backing;              // what the program drew; shown on paint
    QPainter* painter = nullptr; // open between draw_begin and draw_end
    int draw_depth = 0;
    ND_COLOR fg = 0x000000, bg = ND_COLOR_NONE;
    NdFill* fill = nullptr;
    int line_style = ND_LINE_SOLID;
    NdFont* font = nullptr;
    NdFont* own_font = nullptr; // the control's font as ndtkit_label_get_font gave it (owned)
    bool needs_paint = true; // the program must repaint the backing (109)

    // pointer and scrolled area
    ND_POINT pointer{0, 0}; // last pointer position, window coordinates
    ND_RECT extent{0, 0, 0, 0};
    ND_POINT tracked{0, 0}; // tracked pointer in content coordinates
    int phase = 0;          // drawing-phase word: 1 while content is painted

    // option menus and lists
    int list_cursor = -1;      // entry of ndtkit_list_insert / _set_data, -1 before the first
    NdWidget* popup = nullptr; // an option menu's pop-up record, made on first request

    // pop-up of an option menu: the item being measured or painted
    int item_index = -1;
    ND_RECT item_rect{0, 0, 0, 0};
    ND_POINT item_size{0, 0};
    int item_highlight = 0;
    int flash_row = -1;            // the chosen row while it is shown chosen
    bool painter_borrowed = false; // painter is the item painter of Qt, not ours

    void* user = nullptr;
};

// The current event, as the ndvgm_event_* queries report it.
struct NdEvent {
    int kind = 5;      // ND_EVENT_* of ndvgm.h
    int key = 0;       // NDKEY code
    int ch = 0;        // the character of a key 1 (Unicode)
    int modifiers = 0; // NDMOD bits
    int button = 0;    // 1 first, 2 second, 3 middle
    bool double_click = false;
    ND_POINT pos{0, 0}; // in the widget's window coordinates
};

class NdBridge : public QObject {
  public:
    bool eventFilter(QObject* obj, QEvent* ev) override;
};

// The top level of every window.
class NdWindowWidget : public QWidget {
  public:
    explicit NdWindowWidget(NdWidget* w) : nd(w) {}
    NdWidget* nd;
};

// nd_of: the widget record behind a Qt object, or null.
NdWidget* nd_of(const QObject* object);
// nd_live: true for a record that exists and is not destroyed. Handles kept
// by callers after a destroy are refused safely, never followed.
bool nd_live(const NdWidget* w);
NdWidget* nd_new_widget();
void nd_attach(QObject* object, NdWidget* w);
void nd_detach(QObject* object);
NdBridge* nd_bridge();
// nd_deliver: calls the widget's callback (its class default when it has
// none) with msg; sets *passed when msg reached the default handler.
int nd_deliver(NdWidget* w, int msg, bool* passed = nullptr);
int nd_class_default(NdWidget* w, int msg);
// nd_mark_passed: the running delivery of (w, msg) reached its default.
void nd_mark_passed(NdWidget* w, int msg);
// nd_destroy_now: delivers 1 to the window's tree, ends its modal run,
// disposes of its Qt widgets; the records are freed later.
void nd_destroy_now(NdWidget* window);
void nd_mark_dead(NdWidget* window);
// nd_free_dead: frees destroyed records when nothing runs (or when forced).
void nd_free_dead(bool force);
extern int nd_hold_count; // modal runs under way: records are kept
NdEvent& nd_current_event();
std::vector<NdWidget*>& nd_all_windows();
int nd_modifiers(Qt::KeyboardModifiers m, Qt::MouseButtons b);
int nd_button_number(Qt::MouseButton b);

NdWidget* nd_build_window(const char* module, const NdResNode& node);
NdMenu* nd_build_menubar(NdWidget* window, const NdResNode& node);
void nd_connect_signals(NdWidget* w);
// nd_file_new_name: the picker request takes a name that does not exist.
bool nd_file_new_name(const NDGW_FILE_REQUEST& request);
// nd_file_typed_name: a picked path as the picker hands it back: with the
// request's default suffix added when a new name is allowed and the file
// name has no '.'.
std::string nd_file_typed_name(const NDGW_FILE_REQUEST& request, const std::string& path);
// nd_file_dialog_setup: a QFileDialog made to take what the request asks.
void nd_file_dialog_setup(QFileDialog& dialog, const NDGW_FILE_REQUEST& request);
// nd_press_default: clicks the window's default push button (the first
// marked default="1") when it is shown and enabled; true when it did.
bool nd_press_default(NdWidget* window);
void nd_install_exit_query();

// Drawable areas.
QWidget* nd_make_canvas(NdWidget* w, QWidget* parent);
QWidget* nd_make_sarea(NdWidget* w, QWidget* parent);
// nd_port_widget: the Qt widget that shows a widget's port (a scrolled
// area's viewport), or null when the widget cannot be drawn on.
QWidget* nd_port_widget(NdWidget* w);
// nd_port_image: the port's backing image, sized to the port widget.
QImage& nd_port_image(NdWidget* w);
// nd_paint_port: brings the backing up to date (109, and 175 for a
// scrolled area, when it needs a repaint) and shows it.
void nd_paint_port(NdWidget* w, QWidget* on);
void nd_invalidate(NdWidget* w);
QColor nd_qcolor(ND_COLOR c);
// nd_popup_render: paints item index of an option menu's pop-up through its
// owner (153 to measure, 154 to paint, 156 when highlighted, 155 when
// chosen) into out, sized as measured. state: 0 plain, 1 highlighted, 2
// chosen. False when the widget has no pop-up or no such item.
bool nd_popup_render(NdWidget* option, int index, int state, QImage& out);
