// ndtest.h - the test driver of the toolkit layer. Tests drive windows
// through the same Qt routes a user takes (a press is a button click, a key
// is a key event), and answer every modal ahead of time: message boxes, modal
// runs, file pickers and the directory chooser take their answers from
// queues. A modal that opens with no queued answer calls the failure handler
// and returns at once (as cancelled), so no test can hang on one.
#pragma once

#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndtypes.h"

#include <functional>
#include <string>
#include <vector>

// ndtest_enable: switches the driver on; failure receives every driver
// failure (a modal without an answer, a widget that cannot be driven).
void ndtest_enable(void (*failure)(const char* text));
int ndtest_enabled();
// ndtest_real_dialogs: while on (1), the toolkit's standard dialogs (message
// boxes, file pickers, the directory chooser, print and page set-up) open
// as they do for the user and take no queued answer: the test closes each
// itself (a timer), to see how it opens. Off (0) at start.
void ndtest_real_dialogs(int on);
// ndtest_queued_dialogs: 1 when the standard dialogs take queued answers
// (the driver is on and real dialogs are not); the layer's own question.
int ndtest_queued_dialogs();
// ndtest_window_blocked: 1 while another window's modal run keeps the
// pointer and the keys from this top-level window, as Qt blocks it.
int ndtest_window_blocked(ND_WIDGET window);
// ndtest_window_shows: how many times the top-level window has been shown,
// and (hides, null skipped) hidden, since it was loaded.
int ndtest_window_shows(ND_WIDGET window, int* hides = nullptr);
// ndtest_modal_running: 1 while the modal run of the widget's window goes
// on (in a queued answer: no step so far has ended it).
int ndtest_modal_running(ND_WIDGET widget);

// Driving widgets.
void ndtest_press(ND_WIDGET button);                  // click a button
void ndtest_press_child(ND_WIDGET parent, int index); // click child index
void ndtest_type(ND_WIDGET text, const char* s);      // replace a field's text (not read-only)
// ndtest_choose: chooses an option entry as a click in the opened pop-up
// does: 173 first, then the choice (172); an entry that is not enabled
// once the pop-up opened is refused (a driver failure).
void ndtest_choose(ND_WIDGET option, int index);
// ndtest_open_option: opens the option menu's pop-up (173 reaches its
// callback first) and closes it again without a choice.
void ndtest_open_option(ND_WIDGET option);
void ndtest_slide(ND_WIDGET slider, int value); // move a slider
// ndtest_drag_thumb: drags the thumb of the scrolled area's vertical (1) or
// horizontal (0) scroll bar to value and lets it go, the events of each
// step delivered.
void ndtest_drag_thumb(ND_WIDGET view, int vertical, int value);
void ndtest_key(ND_WIDGET widget, int key, int ch = 0, int modifiers = 0);
// ndtest_click: a press (and release) of button at p (window coordinates).
void ndtest_click(ND_WIDGET area, ND_POINT p, int button = 1, int modifiers = 0,
                  bool double_click = false);
void ndtest_move(ND_WIDGET area, ND_POINT p, int modifiers = 0);
// ndtest_drag: a press at points[0], moves through the others, release at
// the last. A drag loop in the press handler (ndvgm_drag_continue) sees the
// points in order.
void ndtest_drag(ND_WIDGET area, const std::vector<ND_POINT>& points, int button = 1,
                 int modifiers = 0);
// ndtest_close: the user's close request (title-bar close button).
void ndtest_close(ND_WIDGET window);
// ndtest_menu: chooses menu item id of the window's menu bar.
void ndtest_menu(ND_WIDGET window, int id);
// NDTEST_MENU_ITEM: what an item of a pull-down shows: its id (0 none),
// label, whether it is enabled, checked and shown, and its shortcut text.
struct NDTEST_MENU_ITEM {
    int id;
    std::string label;
    int enabled, checked, visible;
    std::string shortcut;
};
// ndtest_open_menu: opens entry pos of the window's menu bar as the user
// does (158 reaches the pull-down's callback, then the window), closes it
// again and gives its items in order, separators left out. A bar without
// that entry is a driver failure (and no items).
std::vector<NDTEST_MENU_ITEM> ndtest_open_menu(ND_WIDGET window, int pos);
// ndtest_open_submenu: the same for the submenu of cascade item id, its
// pull-down and the pull-downs above it opened first, top down.
std::vector<NDTEST_MENU_ITEM> ndtest_open_submenu(ND_WIDGET window, int id);
// ndtest_menubar_labels: the titles of the bar's entries, in order.
std::vector<std::string> ndtest_menubar_labels(ND_WIDGET window);
// ndtest_window_key: a key pressed while the window is the active window,
// as the keyboard delivers it: the window's shortcuts take it first, else
// it goes to the widget with the focus. key and ch as ndtest_key (a
// character or a function key NDKEY_F1 + n - 1), modifiers NDMOD bits.
void ndtest_window_key(ND_WIDGET window, int key, int ch = 0, int modifiers = 0);
// ndtest_hover: the pointer comes over the widget (inside 1) or leaves it.
void ndtest_hover(ND_WIDGET widget, int inside);
// ndtest_at_main_loop: steps to run once ndvgm_main_loop has started, one
// queued entry per loop. The steps must end the main window (a close
// request); a loop that starts with none queued fails at once and returns,
// and steps that leave the main window open fail and destroy it.
void ndtest_at_main_loop(std::function<void()> steps);
// ndtest_wait_until: handles events (ndvgm_wait_events, a few
// milliseconds at a time) until done() gives true or timeout_ms have
// passed; done is asked first and after every slice. 1 when done, 0 at the
// time-out (no driver failure: the caller says what it waited for).
int ndtest_wait_until(const std::function<bool()>& done, int timeout_ms);
// ndtest_exit_query: asks the exit query installed with
// ndvgm_set_exit_query, as the end of the application by other means
// does; its answer, 1 when none is installed.
int ndtest_exit_query();

// ndtest_sheet_select: the user selects on a sheet the rectangle of cols x
// rows cells from column col, row row (from 1); col 0 selects whole rows
// (by their headers), row 0 whole columns. Empty sizes clear the selection.
void ndtest_sheet_select(ND_WIDGET sheet, long col, long row, long cols, long rows);
// ndtest_sheet_cell: the text a sheet shows in a cell (from 1; 0 the
// headers), asked of its program as painting does.
std::string ndtest_sheet_cell(ND_WIDGET sheet, long col, long row);
// ndtest_find_window: the newest live window loaded as window of module
// (null when none is open); ndtest_count_windows: how many are open.
ND_WIDGET ndtest_find_window(const char* module, const char* window);
int ndtest_count_windows(const char* module, const char* window);
// ndtest_clipboard: the clipboard's text.
std::string ndtest_clipboard();
// ndtest_text_area: the whole text of a text area or field.
std::string ndtest_text_area(ND_WIDGET text);
// ndtest_field_display: what a text field shows of its text on the screen
// (a password field masks every character).
std::string ndtest_field_display(ND_WIDGET text);
// ndtest_text_fixed_pitch: 1 when a text area shows its lines unbroken in a
// fixed-pitch font, so that columns padded with blanks line up.
int ndtest_text_fixed_pitch(ND_WIDGET text);

// ndtest_pointer_warped: the last target of ndvgm_pointer_warp (widget and
// point) since the driver was enabled or ndtest_clear_warp; 0 when there is
// none.
int ndtest_pointer_warped(ND_WIDGET* widget, ND_POINT* point);
void ndtest_clear_warp();

// Answers for the next modals, used in order.
void ndtest_answer_alert(int answer);
void ndtest_answer_modal(std::function<void(ND_WIDGET window)> steps);
void ndtest_answer_modal_result(int result); // ends the next modal run at once
// ndtest_answer_files: the paths the user gives the next file picker
// (empty: cancel), and the filter (from 1) chosen in it (0: the one it
// opened with). The picker takes them as its dialog would: where only
// existing files may be picked, a missing one is refused (a driver failure,
// and the picker returns cancelled); where a new name is allowed, the
// request's default suffix is added to a name without an extension. A
// folder is always refused.
void ndtest_answer_files(const std::vector<std::string>& paths, int filter = 0);
void ndtest_answer_dir(const char* folder); // null: cancel
// ndtest_answer_print: the next print (or page set-up) dialog: go (1) or
// cancel (0), with the destination kind (or, for page set-up, paper type);
// for a print also the number of copies and the orientation chosen in it
// (0 portrait, 1 landscape, -1 left as the page settings had it).
void ndtest_answer_print(int go, int kind, int copies = 1, int orient = -1);
// ndtest_answer_print_file: the next print dialog prints to the file path
// named in it (as the dialog's own file field names one), with the copies
// and orientation chosen.
void ndtest_answer_print_file(const char* path, int copies = 1, int orient = -1);
int ndtest_pending(); // answers not used yet

// What the modals showed.
struct NdShownAlert {
    int kind;
    std::string text;
    std::string title = ""; // the box's own title; "" the program's name
};
const std::vector<NdShownAlert>& ndtest_alerts();
void ndtest_clear_alerts();
// What each file picker was opened with.
struct NdShownPicker {
    std::string title, folder, name, filter;
    int filter_index, multi, save, must_exist;
    std::string default_suffix;
    std::string refused; // the answer the picker refused, or ""
};
const std::vector<NdShownPicker>& ndtest_pickers();
// The titles the directory choosers were opened with, in order.
const std::vector<std::string>& ndtest_dir_titles();

// ndtest_text_shown: 1 when the whole text of a label, a text field's
// caption, a check or radio button or a push button shows: the widget is
// shown, lies within its window, and its text, wrapped where a label wraps,
// fits the room the widget has (a label that elides counts with the text it
// shows). 0 when any of it is cut off or hidden; -1
// for a widget of another kind (a field without a caption, a slider...).
int ndtest_text_shown(ND_WIDGET widget);

// ndtest_grab: renders the window into a PNG file; 1 on success.
int ndtest_grab(ND_WIDGET window, const char* png_path);
// ndtest_widget_pixels: renders one widget as it shows now into pixels
// (0x00RRGGBB, rows top-down, width x height); 1 on success.
int ndtest_widget_pixels(ND_WIDGET widget, std::vector<ND_COLOR>* pixels, int* width, int* height);
// ndtest_chart_pixels: ndtest_widget_pixels of a chart (a driver failure
// and 0 for a widget that is not one).
int ndtest_chart_pixels(ND_WIDGET chart, std::vector<ND_COLOR>* pixels, int* width, int* height);
// NdChartShown: what a chart shows, as its paint drew it (through its
// callback): the ranges of its axes, the ticks with the pixel each lies on
// (a column for x, a row for y) and its label ("" for one left unlabelled),
// how many minor ticks, every text (title lines, axis titles' lines, legend
// labels, read-out texts, in that order), the plot rectangle (empty when
// the chart had no room for one) and how many series it drew.
struct NdChartTick {
    double value;
    int pixel;
    std::string label;
};
struct NdChartShown {
    ND_RECT plot{0, 0, 0, 0};
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    int log_y = 0;
    std::vector<NdChartTick> x_ticks, y_ticks;
    int x_minor = 0, y_minor = 0;
    std::vector<std::string> texts;
    int series_drawn = 0;
};
// ndtest_chart_shown: paints the chart as it shows now (as
// ndtest_chart_pixels does) and tells what it shows; 1 on success, 0 (a
// driver failure) for a widget that is not a chart.
int ndtest_chart_shown(ND_WIDGET chart, NdChartShown* out);
// NdDrawnText: a text drawn on a canvas (ndvgm_draw_text): the text, the
// rectangle's corner and the flags.
struct NdDrawnText {
    std::string text;
    int32_t x, y;
    int flags;
};
// ndtest_canvas_texts: repaints the canvas now (109 through its callback)
// and gives back the texts that paint drew, in order (a driver failure and
// none for a widget that is not a canvas).
std::vector<NdDrawnText> ndtest_canvas_texts(ND_WIDGET canvas);
// ndtest_widget_colors: the background and text colours a button-like
// widget (button, option menu) is painted with (ndvgm_set_background and
// ndvgm_set_foreground, or the style's).
void ndtest_widget_colors(ND_WIDGET widget, ND_COLOR* background, ND_COLOR* foreground);
// ndtest_item_pixels: renders item index of the option menu's owner-drawn
// pop-up (ndtkit_option_menu) as its callback measures and paints it;
// state 0 plain, 1 under the pointer, 2 chosen. 1 on success.
int ndtest_item_pixels(ND_WIDGET option, int index, int state, std::vector<ND_COLOR>* pixels,
                       int* width, int* height);

// Stale handles. ndtest_recycle_records(1): from now on the records behind
// widget handles come from a pool of freed ones, the last freed first, so a
// new window's records land at the addresses of destroyed ones, as a busy
// allocator in a long run would put them (the address sanitizer otherwise
// keeps freed memory out of use). ndtest_recycle_records(0) frees the pool.
// ndtest_record_address: where the record behind a live widget handle
// lies, null for any other handle; only for comparing addresses.
void ndtest_recycle_records(int on);
const void* ndtest_record_address(ND_WIDGET widget);

// Used by the layer itself.
void ndtest_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ndtest_take_alert(int kind, const char* text, int* answer, const char* title = "");
int ndtest_take_modal(ND_WIDGET window);
int ndtest_take_files(const NDGW_FILE_REQUEST& request, std::vector<std::string>& paths,
                      int* picked, int* filter);
int ndtest_take_dir(const char* title, std::string& folder, int* picked);
int ndtest_take_print(int* go, int* kind, int* copies = nullptr, int* orient = nullptr,
                      std::string* file = nullptr);
int ndtest_take_loop_steps(std::function<void()>& steps);
void ndtest_note_warp(ND_WIDGET widget, ND_POINT point);
// Scripted drag points for ndvgm_drag_continue; 0 when none are left.
int ndtest_take_drag_point(ND_POINT* p);
