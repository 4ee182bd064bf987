// ndvgm.h - windows and their life cycle, modal runs, events, drawing
// ports, colours, fills and fonts, and the event loop.
//
// Life of a window: ndvgm_load_window builds it from the resource file;
// the program attaches callbacks; WIN_Init creates it (message 0 to every
// widget of the tree); it is placed and shown. ndvgm_window_destroy asks for
// the close: message 171 reaches the window's callback, and the default
// handling of 171 (ndvgm_window_default) destroys the window, delivering
// message 1 to its children and then to the window. A callback that keeps
// 171 back keeps the window open.
//
// Drawing goes to the widget's port between ndvgm_draw_begin and
// ndvgm_draw_end. Each drawable widget keeps a backing image of what was
// drawn, so marks drawn in the inverting colour (ND_COLOR_XOR) can be erased
// by drawing them again.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstddef>

// ---------------------------------------------------------------------------
// Windows

// ndvgm_load_window: builds window `window` of `module` (by convention the
// module name + "_win") with its children, hidden. Null, with a message
// naming module and window, when the resource is missing or malformed.
ND_WIDGET ndvgm_load_window(const char* module, const char* window);
// WIN_Init: creates the window after callbacks and options are set:
// message 0 goes to every widget of the tree. Returns 1.
int WIN_Init(ND_WIDGET window);
void ndvgm_window_show(ND_WIDGET window);
void ndvgm_window_hide(ND_WIDGET window);
void ndvgm_window_maximize(ND_WIDGET window);
// ndvgm_window_is_maximized: 1 while the window is maximised.
int ndvgm_window_is_maximized(ND_WIDGET window);
// ndvgm_window_restore: back from maximised to the window's normal size.
void ndvgm_window_restore(ND_WIDGET window);
// ndvgm_window_destroy: the close request (171) goes to the window's
// callback; the window goes when 171 reaches the default handler.
void ndvgm_window_destroy(ND_WIDGET window);
// ndvgm_window_is_alive: 1 while the window exists (not destroyed).
int ndvgm_window_is_alive(ND_WIDGET window);
void ndvgm_window_set_title(ND_WIDGET window, const char* title);
// ndvgm_window_get_title: the window's title into out (size bytes, cut like
// ndtkit_text_get); returns its full length in bytes.
long ndvgm_window_get_title(ND_WIDGET window, char* out, long size);
// ndvgm_window_get_geometry: position and size of the window's content.
void ndvgm_window_get_geometry(ND_WIDGET window, ND_RECT* out);
// ndvgm_window_set_geometry: moves the window to pos and, when size is not
// null, resizes it to size (x = width, y = height), even below the size
// its children would like (they are then clipped).
void ndvgm_window_set_geometry(ND_WIDGET window, const ND_POINT* pos, const ND_POINT* size);
void ndvgm_window_move(ND_WIDGET window, int32_t x, int32_t y);
// ndvgm_window_has_frame: 1 when the window has a frame and a title bar.
int ndvgm_window_has_frame(ND_WIDGET window);
// ndvgm_window_set_owner: the window of `window` (a control stands for its
// window) comes to belong to the window of `owner`: it stays above it and
// is destroyed with it; a null owner ends the tie. Nothing changes for a
// stale owner, nor for an owner that belongs to `window` itself, directly
// or through others.
void ndvgm_window_set_owner(ND_WIDGET window, ND_WIDGET owner);
void ndvgm_window_set_auto_dispose(ND_WIDGET window, int on);
// ndvgm_window_set_flag: on keeps the window above the program's other
// windows; off lets it go behind them like any window. ndvgm_window_get_flag:
// 1 while it is kept above.
void ndvgm_window_set_flag(ND_WIDGET window, int on);
int ndvgm_window_get_flag(ND_WIDGET window);
// ndvgm_window_of: the top-level window of any widget.
ND_WIDGET ndvgm_window_of(ND_WIDGET widget);
// ndvgm_window_run_modal: shows the window modal and runs until
// ndvgm_window_end_modal or the window's destruction; returns the value
// passed to end_modal (1 confirmed), 0 when the window was destroyed. A
// window not shown before (placed, not shown: the run shows it) is shown
// once; one already shown has to be hidden and shown again to become
// modal. Either is shown again when it is found unmapped while the run
// waits (a window manager withdrew it).
int ndvgm_window_run_modal(ND_WIDGET window);
// ndvgm_window_end_modal: ends the modal run of widget's window with result.
void ndvgm_window_end_modal(ND_WIDGET widget, int result);
// ndvgm_window_default: the window class's default handler: 171 destroys
// the window; key 3 (Escape) asks a dialog window to close; key 6 (Return)
// presses the window's default button, the push marked default="1" in the
// resource file (see ndres_file.h).
int ndvgm_window_default(ND_WIDGET window, int message);
// ndvgm_set_main_window: the window whose destruction ends ndvgm_main_loop
// (a window marked main="1" in the resource file is the main window too);
// null: none. A stale handle leaves the main window as it was.
void ndvgm_set_main_window(ND_WIDGET window);
// ndvgm_set_exit_query: called when the application is asked to end by
// other means than closing the main window; a result of 0 refuses.
void ndvgm_set_exit_query(int (*query)());
// ndvgm_main_loop: runs events until the main window is destroyed.
void ndvgm_main_loop();

// ---------------------------------------------------------------------------
// Widgets of any class

void ndvgm_show(ND_WIDGET widget);
void ndvgm_hide(ND_WIDGET widget);
int ndvgm_is_visible(ND_WIDGET widget);
void ndvgm_set_sensitive(ND_WIDGET widget, int on);
int ndvgm_is_sensitive(ND_WIDGET widget);
void ndvgm_set_focus(ND_WIDGET widget);
// ndvgm_redraw: repaint the widget (now = 1: before returning).
void ndvgm_redraw(ND_WIDGET widget, int now);
// ndvgm_flush: lets pending drawing and layout reach the screen.
void ndvgm_flush();
// ndvgm_scroll_sync: after the program scrolled a scrolled area, repaints
// what the scroll left to repaint before returning (nothing when it is up
// to date).
void ndvgm_scroll_sync(ND_WIDGET view);
void ndvgm_sleep(int milliseconds);
// ndvgm_wait_events: waits milliseconds on the GUI thread while its events
// (paints, input, queued calls) are handled as the event loop handles
// them. 1 when the time is up; 0 as soon as the program is asked to end
// (the main loop's end stays asked for), and at once for a wait of 0 or
// less. Without an application it only sleeps.
int ndvgm_wait_events(int milliseconds);
// ndvgm_post: queues fn(data) on the GUI thread's event loop: it runs
// once, on the GUI thread, after the calls that run now have returned,
// never inside them. May be called from any thread (the application must
// outlive the call). 1 when queued; 0 when there is no application to run
// it (fn is not called).
int ndvgm_post(void (*fn)(void* data), void* data);
// ndvgm_screen_rect: the available screen area.
void ndvgm_screen_rect(ND_RECT* out);
// ndvgm_send_message: delivers message to the widget's callback at once;
// returns the callback's result. arg is kept for the callee (unused).
int ndvgm_send_message(ND_WIDGET widget, int message, long arg);
// ndvgm_set_border: the widget's border line, ND_LINE_SOLID or
// ND_LINE_DASHED (ndvgm_line_solid / ndvgm_line_dashed); the toolkit's own
// look until set. ndvgm_get_border: the style set, -1 when none was.
void ndvgm_set_border(ND_WIDGET widget, int style);
int ndvgm_get_border(ND_WIDGET widget);
void ndvgm_set_background(ND_WIDGET widget, ND_COLOR color);
void ndvgm_set_foreground(ND_WIDGET widget, ND_COLOR color);
const char* ndvgm_widget_module(ND_WIDGET widget);
const char* ndvgm_widget_name(ND_WIDGET widget);
// ndvgm_set_user / ndvgm_get_user: the widget's user word. While the
// widget's own message 1 is delivered (its window going, by a close or with
// its owner) the word can still be read and cleared, so that what the
// program kept there is freed then.
void ndvgm_set_user(ND_WIDGET widget, void* data);
void* ndvgm_get_user(ND_WIDGET widget);

// ---------------------------------------------------------------------------
// Events: the event that is being delivered

enum {
    ND_EVENT_MOVE = 0,
    ND_EVENT_PRESS = 1,
    ND_EVENT_KEY = 2,
    ND_EVENT_ENTER = 3,
    ND_EVENT_LEAVE = 4,
    ND_EVENT_OTHER = 5,
    ND_EVENT_RELEASE = 6,
    ND_EVENT_DRAG = 7, // a move with a button held
};

int ndvgm_event_kind();
int ndvgm_event_key();       // NDKEY code, 0 when the event is not a key
int ndvgm_event_char();      // the character of key 1
int ndvgm_event_modifiers(); // NDMOD bits
int ndvgm_event_button();    // 1 first, 2 second, 3 middle
int ndvgm_event_is_double_click();
int ndvgm_event_is_secondary(); // a press of any button but the first
// Standard key bindings: ndvgm_std_key(which) gives the key of a binding
// (ND_STD_KEY_COPY: Ctrl+C, also Ctrl+Insert), ndvgm_event_is_key(key,
// which) 1 when the event being delivered is that binding's key.
enum { ND_STD_KEY_COPY = 4 };
int ndvgm_std_key(int which);
int ndvgm_event_is_key(int key, int which);
// ndvgm_clipboard_put: the text (UTF-8) becomes the clipboard's; 1, or 0
// when there is no clipboard.
int ndvgm_clipboard_put(const char* text);
// ndvgm_pointer_pos: the pointer in the widget's window coordinates.
void ndvgm_pointer_pos(ND_WIDGET widget, ND_POINT* out);
// ndvgm_pointer_warp: moves the pointer onto (x, y) of the widget's window
// coordinates (for a scrolled area, of its visible part).
void ndvgm_pointer_warp(ND_WIDGET widget, int32_t x, int32_t y);

// Pointer shapes. Standard shapes by number: 3 busy (wait), 24 crosshair;
// any other number gives the arrow. A widget shows its own pointer until a
// shape is set, and again after ndvgm_reset_cursor.
enum { ND_CURSOR_OWN = 0, ND_CURSOR_BUSY = 3, ND_CURSOR_CROSSHAIR = 24 };
// ndvgm_cursor_by_index: the standard shape n, for ndvgm_set_cursor_shape.
int ndvgm_cursor_by_index(int n);
// ndvgm_set_cursor_shape: the pointer over the widget (for a scrolled area,
// over its content) becomes cursor; index is the shape's number.
void ndvgm_set_cursor_shape(ND_WIDGET widget, int cursor, int index);
// ndvgm_reset_cursor: the widget's own pointer again.
void ndvgm_reset_cursor(ND_WIDGET widget);
// ndvgm_get_cursor_shape: the number of the shape set, ND_CURSOR_OWN when
// the widget shows its own pointer.
int ndvgm_get_cursor_shape(ND_WIDGET widget);

// ---------------------------------------------------------------------------
// Colours, fills and fonts

ND_COLOR ndvgm_color_red();
ND_COLOR ndvgm_color_yellow();
ND_COLOR ndvgm_color_cyan();
ND_COLOR ndvgm_color_blue();
ND_COLOR ndvgm_color_violet();
ND_COLOR ndvgm_color_green();
ND_COLOR ndvgm_color_grey();
ND_COLOR ndvgm_color_light_grey();
ND_COLOR ndvgm_color_white();
ND_COLOR ndvgm_color_black();
ND_COLOR ndvgm_color_none();
ND_COLOR ndvgm_color_xor();
ND_COLOR ndvgm_color_rgb(int r, int g, int b); // 0..255 each
// ndvgm_color_by_index: colour index of the toolkit's colour list: 0 black
// and 1 white (the usual foreground and background), 2 white, 3 black, 4
// grey, 5 red, 6 green, 7 blue, 8 yellow, 9 cyan, 10 violet, 11 light grey;
// any other index black.
ND_COLOR ndvgm_color_by_index(int index);

// The toolkit's colour space: a hue-first, HSV-like record with 16-bit
// components. hue runs once round the colour circle over 0..65535 (0 red,
// 10923 yellow, 21845 green, 32768 cyan, 43690 blue, 54613 magenta; 65535
// is red again), so a walk in hue from green to red passes through yellow;
// saturation 0 is grey and 65535 the pure colour; value is the largest RGB
// component. Greys have hue 0.
struct ND_HSV16 {
    uint16_t hue, saturation, value; // 0..65535 each
};
struct ND_RGB16;
// ndvgm_color_get_rgb: rgb (its fourth word ignored) in the toolkit's
// colour space. Rounded to the nearest unit.
void ndvgm_color_get_rgb(const ND_RGB16* rgb, ND_HSV16* out);
// ndvgm_color_from_rgb: back from the toolkit's colour space to RGB, the
// fourth word 0. Black, white, greys, red, green and blue come back from
// ndvgm_color_get_rgb exactly, any other colour within 4 units of each
// component (the hue's rounding).
void ndvgm_color_from_rgb(const ND_HSV16* hsv, ND_RGB16* out);

// ndvgm_fill_solid: the toolkit's shared solid fill (a pen of 1 pixel).
ND_FILL ndvgm_fill_solid(int which);
ND_FILL ndvgm_fill_default();
// ndvgm_fill_pattern: a new fill object owned by the caller (kept for the run).
ND_FILL ndvgm_fill_pattern();
void ndvgm_fill_free(ND_FILL fill);
void ndvgm_pattern_set_style(ND_FILL fill, int style);
void ndvgm_pattern_set_kind(ND_FILL fill, int kind);
void ndvgm_pattern_set_colors(ND_FILL fill, ND_COLOR fg, ND_COLOR bg);
// ndvgm_pattern_set_bits: the pen's size; the width is the line width.
void ndvgm_pattern_set_bits(ND_FILL fill, int w, int h);
// The getters give what the setters stored (a null fill gives the values
// of a new fill: style and kind 0, black on white, bits 1 x 1).
int ndvgm_pattern_get_style(ND_FILL fill);
int ndvgm_pattern_get_kind(ND_FILL fill);
void ndvgm_pattern_get_colors(ND_FILL fill, ND_COLOR* fg, ND_COLOR* bg);
void ndvgm_pattern_get_bits(ND_FILL fill, int* w, int* h);
int ndvgm_line_solid();
// ndvgm_line_dashed: the line style of that number (ND_LINE_SOLID,
// ND_LINE_DASHED, ND_LINE_DOTTED); any other number is ND_LINE_DASHED.
int ndvgm_line_dashed(int style = ND_LINE_DASHED);

// A null font is the default font, and so is a stale one (a control's font
// goes with its control, the resource file's fonts when it is read again).
//
// Font metric record: [0] ascent, [1] descent, [2] leading, [3] height,
// [4] maximum character width, [5] average character width, [6] the width
// of a typical character ('M').
enum { ND_FONT_METRICS = 8 };
void ndvgm_font_metrics(ND_FONT font, int16_t out[ND_FONT_METRICS]);
void ndvgm_font_set_name(ND_FONT font, const char* face);
void ndvgm_font_char_size(ND_FONT font, int* width, int* height);
// ndvgm_font_char_size: one character (a Unicode code point) of the font:
// how far its ink reaches above and below the baseline, and its advance
// width, in pixels. A blank has extents 0. A null font is the default font.
void ndvgm_font_char_size(ND_FONT font, uint32_t ch, int* upper, int* lower, int* advance);
ND_FONT ndvgm_font_default();

// ---------------------------------------------------------------------------
// Drawing ports

// ndvgm_draw_begin: opens drawing on the widget's port, clipped to clip
// (window coordinates) when it is not null. Returns 1 when drawing may go
// on, 0 when the widget cannot be drawn on. Brackets may nest. The pop-up
// of an option menu (ndtkit_option_menu) can be drawn on only while one of
// its items is measured, painted or marked (messages 154 to 157), in the
// coordinates of the pop-up's list.
int ndvgm_draw_begin(ND_WIDGET port, const ND_RECT* clip);
void ndvgm_draw_end(ND_WIDGET port);
void ndvgm_port_set_colors(ND_WIDGET port, ND_COLOR fg, ND_COLOR bg);
void ndvgm_port_get_colors(ND_WIDGET port, ND_COLOR* fg, ND_COLOR* bg);
void ndvgm_port_set_fill(ND_WIDGET port, ND_FILL fill);
void ndvgm_port_set_line_style(ND_WIDGET port, int style);
void ndvgm_port_set_font(ND_WIDGET port, ND_FONT font);
ND_FONT ndvgm_port_font(ND_WIDGET port);
int ndvgm_port_pen_width(ND_WIDGET port);

void ndvgm_draw_line(ND_WIDGET port, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void ndvgm_draw_rect(ND_WIDGET port, const ND_RECT* rect); // outline
void ndvgm_fill_rect(ND_WIDGET port, const ND_RECT* rect); // filled in fg
void ndvgm_draw_oval(ND_WIDGET port, const ND_RECT* rect); // inscribed ellipse
// ndvgm_draw_arc: the arc of the inscribed ellipse from angle a1 to a2,
// degrees counter-clockwise from three o'clock.
void ndvgm_draw_arc(ND_WIDGET port, const ND_RECT* rect, double a1, double a2);
// ndvgm_draw_polygon: mode bit 1 closes the outline; bits 2 and 4 (6) fill
// it in the port's background colour (nothing inside when the background
// is no colour), the outline staying in the foreground. Two modes differ
// from those bits: 4 is an open polyline like 0, and 5 fills the closed
// outline in the background colour and then draws it in the foreground,
// so a shape drawn later in mode 5 hides what it covers (a drawing made
// from back to front shows only its front).
void ndvgm_draw_polygon(ND_WIDGET port, int count, const ND_POINT* points, int mode);
// ndvgm_draw_text: text in rect (never clipped to it); flags: 1 left/top,
// 2 right-aligned, 4 centred horizontally, 64 centred vertically (68
// centres both). With an empty rectangle (w = h = 0) the text starts at its
// point (1), ends at it (2) or is centred on it (68).
void ndvgm_draw_text(ND_WIDGET port, const ND_RECT* rect, int flags, const char* text);
// ndvgm_text_extent: the rectangle text takes when ndvgm_draw_text draws it
// in box with flags, measured in the port's font (the default font for a
// dead port); bits the placement does not use pass through unread. An
// empty rectangle at the box's corner for a null box or text.
void ndvgm_text_extent(ND_WIDGET port, const ND_RECT* box, int flags, const char* text,
                       ND_RECT* out);
// ndvgm_canvas_default: the plain canvas's default handler. A canvas
// delivers 109 when its content must be painted (its port already filled
// in its background colour), 111 when resized, and the pointer and key
// messages of every widget; the default handling of each is to do nothing
// more.
int ndvgm_canvas_default(ND_WIDGET canvas, int message);
// ndvgm_port_clear: fills the whole port in its background colour (white
// when none).
void ndvgm_port_clear(ND_WIDGET port);
// ndvgm_port_pixel: the RGB of a pixel of the port's backing image.
ND_COLOR ndvgm_port_pixel(ND_WIDGET port, int32_t x, int32_t y);

// ---------------------------------------------------------------------------
// Owner-drawn items: what the pop-up of an option menu (ndtkit_option_menu)
// tells its callback about the item of the message being delivered.

// ndvgm_item_set_size: on 153, the size of the item measured (pixels).
void ndvgm_item_set_size(ND_WIDGET popup, int32_t width, int32_t height);
// ndvgm_item_index: the item (from 0) being measured, painted or marked;
// -1 outside those messages.
int ndvgm_item_index(ND_WIDGET popup);
// ndvgm_item_get_rect: the item's rectangle in the pop-up's coordinates.
void ndvgm_item_get_rect(ND_WIDGET popup, ND_RECT* out);
// ndvgm_item_highlight / _set_highlight: whether the item is painted as the
// one under the pointer (on 154 the toolkit follows it with 156 when it is
// still set once the callback returns).
int ndvgm_item_highlight(ND_WIDGET popup);
void ndvgm_item_set_highlight(ND_WIDGET popup, int on);
// ndvgm_item_set_label / _set_data: the label the pop-up's default painting
// shows for item index (the option menu keeps the entry's own text), and
// the item's data (the same word as ndtkit_list_set_data of the entry).
void ndvgm_item_set_label(ND_WIDGET popup, int index, const char* label);
void ndvgm_item_set_data(ND_WIDGET popup, int index, long data);

// ---------------------------------------------------------------------------
// Drag loops: a press handler follows the pointer until the button goes up.
//   ndvgm_drag_begin(w); while (ndvgm_drag_continue(w)) { ndvgm_pointer_pos(w, &p); ... }
//   ndvgm_drag_end(w);
// The event filter, when set, classifies each event of the loop through
// ndvgm_event_kind: 1 keep going (a step), 2 stop, 0 ignore the event.
// Without a filter, moves are steps and the release stops.

using ND_EVENT_FILTER = int (*)();
void ndvgm_set_event_filter(ND_EVENT_FILTER filter);
void ndvgm_drag_begin(ND_WIDGET w);
int ndvgm_drag_continue(ND_WIDGET w); // 1 after a step, 0 when the drag ended
void ndvgm_drag_end(ND_WIDGET w);

// ---------------------------------------------------------------------------
// Menu bars. Items carry the command ids of the resource file; choosing one
// delivers 194 to the window, which reads the id with
// ndvgm_menu_selected_id. Opening a menu delivers 158 to the window (after
// the pull-down's own callback, below). An
// item that carries a submenu may have an id too; the operations below
// then enable, show or hide the whole submenu by it.

ND_MENU ndvgm_window_menubar(ND_WIDGET window);
int ndvgm_menu_selected_id(ND_MENU menubar);
int ndvgm_menu_default(ND_WIDGET window, int message);
// ndvgm_menu_find: 1 when the menu bar holds an item with id.
int ndvgm_menu_find(ND_MENU menubar, int id);
void ndvgm_menu_enable(ND_MENU menubar, int id, int on);
int ndvgm_menu_is_enabled(ND_MENU menubar, int id);
void ndvgm_menu_set_check(ND_MENU menubar, int id, int on);
void ndvgm_menu_set_visible(ND_MENU menubar, int id, int on);
// The operations above take a pull-down or submenu as well as the menu bar
// (ids are looked up in the whole bar).

// Pull-downs. The menu bar's entries are numbered by their resource
// position (pos="n"); removing one does not renumber the others. Each
// pull-down and submenu has a handle with a cursor, the item index the
// positional operations act on: -1 (before the first item) when the
// pull-down is fetched and when 158 reaches its callback. Separators count
// as items. A pull-down's callback hears 158 just before it opens; the
// window then hears 158 too.
//
// ndvgm_menubar_goto: makes entry pos the bar's current entry; 1, or 0 when
// the bar has no such entry. ndvgm_menubar_pulldown: the current entry's
// pull-down, null when none. ndvgm_menubar_remove: takes the current entry
// off the bar with all its items (their ids are no longer found, their
// handles go stale). ndvgm_menubar_set_label: the current entry's title.
int ndvgm_menubar_goto(ND_MENU menubar, int pos);
ND_MENU ndvgm_menubar_pulldown(ND_MENU menubar);
void ndvgm_menubar_remove(ND_MENU menubar);
void ndvgm_menubar_set_label(ND_MENU menubar, const char* label);
// ndvgm_menu_default: a pull-down callback's default handler (nothing to
// do); returns 0.
int ndvgm_menu_default(ND_MENU menu, int message);
void ndvgm_menu_set_callback(ND_MENU menu, ND_MENU_CALLBACK callback);
// Cursor moves: goto_id onto the item of this pull-down with id; first onto
// the first item; next and prev one item on or back. Each returns 1 when
// the cursor is on an item, 0 when it found none or left the items (next
// stops just past the last, prev just before the first).
int ndvgm_menu_goto_id(ND_MENU menu, int id);
int ndvgm_menu_first(ND_MENU menu);
int ndvgm_menu_next(ND_MENU menu);
int ndvgm_menu_prev(ND_MENU menu);
// ndvgm_menu_delete: deletes the item under the cursor (a cascade item with
// its submenu) and steps the cursor back one, so that ndvgm_menu_next
// reaches the item that followed. 1, or 0 when the cursor is on no item
// (a deletion counted past the end deletes nothing).
int ndvgm_menu_delete(ND_MENU menu);
// ndvgm_menu_append: a new command item at the end, label and id. 1 or 0.
int ndvgm_menu_append(ND_MENU menu, const char* label, int id);
int ndvgm_menu_count(ND_MENU menu);
// ndvgm_menu_submenu: the submenu of the cascade item under the cursor
// (its cursor before its first item); null when the item carries none.
ND_MENU ndvgm_menu_submenu(ND_MENU menu);
// Item under the cursor: its label (without the shortcut text) into out
// (size bytes, never cutting a character), returning the label's full
// length; a new label; a new command id.
long ndvgm_menu_get_label(ND_MENU menu, char* out, long size);
void ndvgm_menu_set_label(ND_MENU menu, const char* label);
void ndvgm_menu_set_item_id(ND_MENU menu, int id);
// ndvgm_menu_set_accel: the shortcut of the item under the cursor: key
// ND_ACCEL_CHAR with NDMOD bits and a character (Ctrl+O: 2, 16, 'O'), or a
// function key ND_ACCEL_F1 + n - 1 (F7: 57, 0, 0); any other key clears it.
// While the window is active the key is answered as a choice of the item
// (its id, 194) whatever the item last showed, enabled or not, shown or
// not: the program checks every command it receives. It goes with its item
// (deleted, or its entry removed). ndvgm_menu_set_accel_text: the shortcut
// text the item shows (the key alone shows none).
enum { ND_ACCEL_CHAR = 2, ND_ACCEL_F1 = 51 };
void ndvgm_menu_set_accel(ND_MENU menu, int key, int modifiers, int ch);
void ndvgm_menu_set_accel_text(ND_MENU menu, const char* text);

// ---------------------------------------------------------------------------
// Images: a size (at most 32,767 each way), a depth of 8 or 16 bits, a
// colour model (3 8-bit grey, 4 16-bit grey, 5 with a palette), a kind (1
// grey, 2 with a palette), an optional palette of up to 256 entries, and a
// pixel buffer the program allocates (ndcore_huge_alloc) and attaches: rows
// top-down, packed, 16-bit samples little-endian. The toolkit never copies
// the buffer; ndvgm_image_free_pixels frees it with ndcore_huge_free.

struct ND_RGB16 {
    uint16_t red, green, blue, pad; // 0..65535 each
};

enum { ND_IMAGE_MAX_SIDE = 32767 };

ND_IMAGE ndvgm_image_new();
void ndvgm_object_free(ND_IMAGE image); // the object; its pixel buffer must be freed first
void ndvgm_image_set_size(ND_IMAGE image, int32_t width, int32_t height);
void ndvgm_image_get_size(ND_IMAGE image, int32_t* width, int32_t* height);
void ndvgm_image_set_depth(ND_IMAGE image, int bits);
int ndvgm_image_get_depth(ND_IMAGE image);
void ndvgm_image_set_model(ND_IMAGE image, int model);
int ndvgm_image_get_model(ND_IMAGE image);
void ndvgm_image_set_kind(ND_IMAGE image, int kind);
int ndvgm_image_get_kind(ND_IMAGE image);
void ndvgm_image_set_layout(ND_IMAGE image, int layout);
void ndvgm_image_set_pixels(ND_IMAGE image, void* pixels);
void* ndvgm_image_pixels(ND_IMAGE image);
void ndvgm_image_free_pixels(ND_IMAGE image);
void ndvgm_image_set_palette_bits(ND_IMAGE image, int bits);
void ndvgm_image_set_palette_size(ND_IMAGE image, int size); // at most 256
int ndvgm_image_palette_size(ND_IMAGE image);
void ndvgm_image_set_palette_entry(ND_IMAGE image, int index, const ND_RGB16* rgb);
void ndvgm_image_get_palette_entry(ND_IMAGE image, int index, ND_RGB16* rgb);
void ndvgm_image_copy_palette(ND_IMAGE to, ND_IMAGE from);
// ndvgm_image_copy_attrs: depth, model, kind, layout and palette bits.
void ndvgm_image_copy_attrs(ND_IMAGE to, ND_IMAGE from);

// Pixmaps: a displayable rendering of an image (its palette applied; a grey
// image without one shows its values as grey levels, 0 black).
ND_PIXMAP ndvgm_pixmap_new();
void ndvgm_pixmap_set_option(ND_PIXMAP pixmap, int option);
// ndvgm_pixmap_load: renders the image into the pixmap; 1, or 0 when the
// image has no pixels.
int ndvgm_pixmap_load(ND_PIXMAP pixmap, ND_IMAGE image);
void ndvgm_pixmap_size(ND_PIXMAP pixmap, int32_t* width, int32_t* height);
// ndvgm_pixmap_pixels: copies the pixmap's width x height pixels, rows
// top-down, as 0x00RRGGBB into out (count entries). 1, or 0 when the pixmap
// is unknown or empty or count is not its pixel count.
int ndvgm_pixmap_pixels(ND_PIXMAP pixmap, uint32_t* out, size_t count);
// ndvgm_window_capture: what a window (or any widget) shows now, rendered
// with its children into a new 32-bit pixmap the caller frees with
// ndres_pixmap_free: the whole widget without rect, else rect in widget
// coordinates, cut to the widget. A null window captures the screen (rect
// in screen coordinates, the whole screen without one) where the platform
// can read it back. Null when there is nothing to capture: an unknown
// widget, an empty or outside rectangle, a screen the platform cannot read.
ND_PIXMAP ndvgm_window_capture(ND_WIDGET window, const ND_RECT* rect);
// ndvgm_draw_image: draws the pixmap scaled into rect of the port.
void ndvgm_draw_image(ND_WIDGET port, const ND_RECT* rect, ND_PIXMAP pixmap);

// ndvgm_draw_indexed: draws an 8-bit indexed bitmap (width x height, rows
// stride bytes apart, bottom_up when its first row is the image's last)
// scaled with nearest neighbours into dest (window coordinates) through a
// 256-entry palette of 0x00RRGGBB colours. Only the part of dest that lies
// on the port (and in its clip) is computed, so the cost follows the view,
// not the image. Returns height when the bitmap was drawn (a part that lies
// off the port counts as drawn), 0 when it could not be: no open drawing
// bracket, no pixels or palette, or an empty size or destination.
int ndvgm_draw_indexed(ND_WIDGET port, const ND_RECT* dest, const uint8_t* pixels, int32_t width,
                       int32_t height, long stride, int bottom_up, const ND_COLOR palette[256]);
