// nd_internal.h - the toolkit layer's inner records (not for the system's
// modules): the widget record behind every ND_WIDGET, the delivery of
// messages to callbacks, drawing ports and the Qt objects behind them.
//
// Widgets form trees loaded from the resource file. A widget record lives
// until its window is destroyed; records are freed only when no message
// delivery and no modal run is under way, so a callback may destroy its own
// window and still return through the toolkit safely.
//
// Records are reached from outside only through handles (nd_handle.h):
// every public operation turns its handle into a record with nd_widget (or
// the lookup of its kind) first, and whatever outlives a delivery (Qt
// objects, connections, static state) keeps the handle, never the record's
// address, and looks it up again when it acts. Records of one tree point at
// each other directly: they are freed together.
#pragma once

#include "platform/toolkit/nd_handle.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtypes.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

struct NdResNode;
struct NdChart;
struct NdChartShown;
class QEventLoop;
class QMenuBar;
class QMenu;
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
    ND_FONT self = nullptr; // this font's handle
};

struct NdFill {
    int style = 0;
    int kind = 0;
    ND_COLOR fg = 0x000000, bg = 0xFFFFFF;
    int bits_w = 1, bits_h = 1; // the pen's width is bits_w
    ND_FILL self = nullptr;     // this fill's handle
};

// NdMenu: a menu bar, or one of its pull-downs and submenus. The bar keeps
// the id table of every item below it and owns its pull-downs' records;
// a pull-down keeps its cursor (the item index the positional operations
// act on, -1 before the first) and its callback.
struct NdMenu {
    QMenuBar* bar = nullptr;
    std::map<int, QAction*> items; // by command id
    int selected = 0;              // the id last chosen
    ND_MENU self = nullptr;        // this menu bar's handle
    ND_WIDGET window = nullptr;    // the window it belongs to
    // a menu bar: its entries by resource position, the current one, and
    // the records of all its pull-downs and submenus (owned)
    std::vector<std::pair<int, NdMenu*>> entries;
    int entry = 0;
    std::vector<NdMenu*> pulls;
    // a pull-down or submenu
    QMenu* pull = nullptr;
    NdMenu* root = nullptr; // its menu bar's record
    int cursor = -1;
    ND_MENU_CALLBACK callback = nullptr;
    // a menu bar: the keys of its items, each a shortcut of the window
    // (see ndvgm_menu_set_accel), by the item's action
    std::map<QAction*, QPointer<QShortcut>> keys;
};

struct NdWidget {
    ND_WIDGET self = nullptr; // this record's handle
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
    bool blocked = false; // a top-level window blocked by another's modal run
    bool modal_ended = false;
    int modal_result = 0;
    QEventLoop* modal_loop = nullptr;
    // a top-level window's Show and Hide events, counted for the test driver
    int shows = 0, hides = 0;
    NdWidget* owner = nullptr;

    // control state
    bool is_default = false; // the window's default push button
    bool start_hidden = false;
    QPointer<QWidget> frame;   // a captioned text field: the field with its caption
    QPointer<QWidget> caption; // a captioned text field's caption (a QLabel)
    int border = -1;           // ND_LINE_* set by ndvgm_set_border, -1 none
    int cursor_index = 0;      // pointer shape set, 0 = the widget's own

    // drawing port
    QImage backing;              // what the program drew; shown on paint
    QPainter* painter = nullptr; // open between draw_begin and draw_end
    int draw_depth = 0;
    ND_COLOR fg = 0x000000, bg = ND_COLOR_NONE;
    ND_FILL fill = nullptr; // as set; a fill freed since counts as none
    int line_style = ND_LINE_SOLID;
    ND_FONT font = nullptr;     // as set; a font gone since counts as the default
    NdFont* own_font = nullptr; // the control's font as ndtkit_label_get_font gave it (owned)
    bool needs_paint = true;    // the program must repaint the backing (109)
    // texts drawn since the last repaint began, kept for the test driver
    std::vector<NdDrawnText> texts_drawn;

    // pointer and scrolled area
    ND_POINT pointer{0, 0}; // last pointer position, window coordinates
    ND_RECT extent{0, 0, 0, 0};
    ND_POINT tracked{0, 0}; // tracked pointer in content coordinates
    int phase = 0;          // drawing-phase word: 1 while content is painted
    // a print of the whole document (nd_print.cpp): while print_pass is
    // set the view is print_view (the document), the backing is the
    // printed picture, and ports draw into it scaled by print_scale (0..1]
    bool print_pass = false;
    ND_RECT print_view{0, 0, 0, 0};
    double print_scale = 1.0;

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

    NdChart* chart = nullptr; // a chart's table, axes and texts (owned; nd_chart.cpp)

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
    explicit NdWindowWidget(ND_WIDGET w) : nd(w) {}
    ND_WIDGET nd;
};

// nd_record: the record behind h while it exists, destroyed or not (a
// destroyed record is freed once no delivery runs); null for null or a
// stale handle.
NdWidget* nd_record(ND_WIDGET h);
// nd_widget: the record behind h while it is live (not destroyed), else
// null. Every operation that takes a widget handle starts here, so a
// handle kept after a destroy is refused safely, never followed.
NdWidget* nd_widget(ND_WIDGET h);
// nd_new_widget: a new record with its handle in self.
NdWidget* nd_new_widget();
// nd_of: the widget record attached to a Qt object (destroyed or not), or
// null.
NdWidget* nd_of(const QObject* object);
void nd_attach(QObject* object, NdWidget* w);
void nd_detach(QObject* object);
NdBridge* nd_bridge();
// nd_deliver: calls the widget's callback (its class default when it has
// none) with msg; sets *passed when msg reached the default handler.
// Nothing (0) for a stale handle, or a destroyed widget unless msg is 1.
int nd_deliver(ND_WIDGET h, int msg, bool* passed = nullptr);
int nd_class_default(NdWidget* w, int msg);
// nd_mark_passed: the running delivery of (h, msg) reached its default.
void nd_mark_passed(ND_WIDGET h, int msg);
// nd_delivering: true while (h, msg) is being delivered.
bool nd_delivering(ND_WIDGET h, int msg);
// nd_delivery_window: the shown top level of the innermost delivery under
// way whose widget is live (the window whose control the user just
// used), or null.
QWidget* nd_delivery_window();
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
// nd_menu_free: frees a window's menu bar record; its handle goes stale.
void nd_menu_free(NdMenu* menu);
void nd_connect_signals(NdWidget* w);
// nd_press_default: clicks the window's default push button (the first
// marked default="1") when it is shown and enabled; true when it did.
bool nd_press_default(NdWidget* window);
void nd_install_exit_query();

// Drawable areas.
QWidget* nd_make_canvas(NdWidget* w, QWidget* parent);
QWidget* nd_make_sarea(NdWidget* w, QWidget* parent);
// nd_make_sheet: a sheet's table view (nd_sheet.cpp); nd_clipboard_last:
// the text ndvgm_clipboard_put last put.
QWidget* nd_make_sheet(NdWidget* w, QWidget* parent);
const char* nd_clipboard_last();
// The property of a label made with elide="middle" (nd_app.cpp), and the
// one that keeps its whole text while it shows it elided (ndtkit.cpp).
inline constexpr const char* kNdElideMiddle = "nd_elide_middle";
inline constexpr const char* kNdWholeText = "nd_whole_text";

// nd_text_lines: what a text area or a sheet prints, as lines of text for
// a fixed-pitch font: every line of the text area (tabs expanded to
// stops of 8), or every cell of the sheet as its program answers for it
// (message 212), a header line of column numbers first and each row after
// its number, the columns padded to line up. *headings (null skipped)
// receives how many of the first lines are headings that every printed
// page repeats at its top: for a sheet its line of column numbers and the
// heading rows the program named (ndtkit_sheet_set_heading_rows), for a
// text area none. False, with no lines, for a widget of another kind.
bool nd_text_lines(ND_WIDGET h, std::vector<QString>& lines, int* headings = nullptr);
// nd_dialog_parent: the window a standard dialog (message box, picker,
// print or page set-up) opens over, so that the window manager keeps it
// in front of the program: the window whose callback asks for it (the
// window the user works in, known at once, while the window system may
// not have made it active again after an earlier dialog), else the active
// window, else the main window; null when there is none.
QWidget* nd_dialog_parent();
// nd_port_widget: the Qt widget that shows a widget's port (a scrolled
// area's viewport), or null when the widget cannot be drawn on.
QWidget* nd_port_widget(NdWidget* w);
// nd_port_image: the port's backing image, sized to the port widget (the
// picture of the whole document while a print paints it).
QImage& nd_port_image(NdWidget* w);
// nd_paint_port: brings the backing up to date (nd_update_port) and shows
// it; nothing while the widget is painted for a print.
void nd_paint_port(ND_WIDGET h, QWidget* on);
// nd_update_port: when the backing needs a repaint, clears it and has the
// program paint it (109, and 175 in drawing phase 1 for a scrolled area).
void nd_update_port(ND_WIDGET h);
void nd_invalidate(ND_WIDGET h);
QColor nd_qcolor(ND_COLOR c);

// Fonts and fills behind their handles. nd_font: the font record of h, or
// null for null or a stale handle; nd_font_or_default: the default font
// then. nd_font_new: a new font record with its handle; nd_font_free frees
// one (its handle goes stale). nd_fill: the fill record of h, or null.
NdFont* nd_font(ND_FONT h);
NdFont* nd_font_or_default(ND_FONT h);
NdFont* nd_font_new();
void nd_font_free(NdFont* font);
NdFill* nd_fill(ND_FILL h);
// Charts (nd_chart.cpp). nd_chart_new: a chart's record with what the
// resource element gives; nd_chart_free frees one (null ignored).
// nd_chart_shown: what the chart's last paint drew (the test driver's
// view); false for a widget that is not a chart.
NdChart* nd_chart_new(const NdResNode& node);
void nd_chart_free(NdChart* chart);
bool nd_chart_shown(NdWidget* w, NdChartShown* out);

// nd_popup_render: paints item index of an option menu's pop-up through its
// owner (153 to measure, 154 to paint, 156 when highlighted, 155 when
// chosen) into out, sized as measured. state: 0 plain, 1 highlighted, 2
// chosen. False when the widget has no pop-up or no such item.
bool nd_popup_render(NdWidget* option, int index, int state, QImage& out);
