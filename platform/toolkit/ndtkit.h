// ndtkit.h - the control classes: buttons, toggles, labels, text fields,
// sliders, option menus and the scrolled image area, with their default
// handlers.
//
// Messages the controls deliver: push, toggle, radio and tool buttons 150
// when pressed; text fields 108 when their text changes and 210 on Enter;
// option menus 172 when an entry is chosen; sliders 150 when moved; every
// widget 104/102/106 for presses, moves and keys, 115 when it loses the
// focus. The scrolled image area also delivers 109 (paint its content),
// 175 (content painted, drawing phase 1), 111 (resized) and 174 (scrolled).
// Charts deliver 109 (paint), 111 (resized) and, with their read-out on,
// 151 (see Charts below).
#pragma once

#include "platform/toolkit/ndtypes.h"

enum { NDMSG_SAREA_SCROLLED = 174, NDMSG_SAREA_PAINTED = 175 };

// Default handlers of the classes.
int ndtkit_button_default(ND_WIDGET w, int message);
int ndtkit_tool_default(ND_WIDGET w, int message);
int ndtkit_slider_default(ND_WIDGET w, int message);
int ndtkit_option_default(ND_WIDGET w, int message);
int ndtkit_text_default(ND_WIDGET w, int message);
int ndtkit_sarea_default(ND_WIDGET w, int message); // 101: the area's own pointer
int ndtkit_label_default(ND_WIDGET w, int message);

// Buttons and toggles.
int ndtkit_toggle_get(ND_WIDGET w); // 1 checked
void ndtkit_toggle_set(ND_WIDGET w, int on);
void ndtkit_button_set_text(ND_WIDGET w, const char* text);

// Labels and text fields. Texts are UTF-8. ndtkit_text_get copies at most
// size - 1 bytes (never splitting a character) and returns the full length.
// ndtkit_label_set_text also sets a button's text and a group's title. A
// label made with elide="middle" shows a text too long for it by its start
// and its end (the whole text as its tip); its text is still the whole.
void ndtkit_label_set_text(ND_WIDGET w, const char* text);
void ndtkit_label_set_font(ND_WIDGET w, ND_FONT font);
// ndtkit_label_get_font: the control's current font as a font object the
// control owns (freed with it; null for a dead widget); each call refreshes
// the object from the control. Changing the object changes nothing until it
// is given back with ndtkit_label_set_font.
ND_FONT ndtkit_label_get_font(ND_WIDGET w);
void ndtkit_text_set(ND_WIDGET w, const char* text);
long ndtkit_text_get(ND_WIDGET w, char* out, long size);
// ndtkit_text_edited: 1 when the user has edited the one-line field w since
// its text was last set (ndtkit_text_set), even back to the same text (a
// figure typed anew over the one shown); else 0, also for other widgets.
int ndtkit_text_edited(ND_WIDGET w);
void ndtkit_text_clear(ND_WIDGET w);
// ndtkit_text_copy_out: the whole text in a block from ndcore_alloc.
char* ndtkit_text_copy_out(ND_WIDGET w);
// ndtkit_text_append: adds text at the end of a multi-line text area (its
// read-only state notwithstanding); nothing for other widgets.
void ndtkit_text_append(ND_WIDGET w, const char* text);
// ndtkit_text_set_caret: puts a text area's caret at character pos (from
// 0; -1 or past the end: the end) and scrolls it into view.
void ndtkit_text_set_caret(ND_WIDGET w, long pos);
// ndtkit_widget_text: the text of a label, button, text field or option
// menu's current entry, copied like ndtkit_text_get.
long ndtkit_widget_text(ND_WIDGET w, char* out, long size);
// ndtkit_text_set_caption: the caption shown beside a text field that has
// one (caption="..." in the resource file); nothing for other widgets.
void ndtkit_text_set_caption(ND_WIDGET w, const char* text);
// ndtkit_text_get_caption: the field's caption, copied like ndtkit_text_get
// ("" for a field without one).
long ndtkit_text_get_caption(ND_WIDGET w, char* out, long size);

// Sliders.
int ndtkit_slider_get_value(ND_WIDGET w);
void ndtkit_slider_set_value(ND_WIDGET w, int value);
void ndtkit_slider_get_range(ND_WIDGET w, int* min, int* max);
void ndtkit_slider_set_range(ND_WIDGET w, int min, int max);

// Option menus: entries are numbered from 0.
int ndtkit_option_get_index(ND_WIDGET w);
void ndtkit_option_set_index(ND_WIDGET w, int index);
int ndtkit_option_count(ND_WIDGET w);
void ndtkit_option_append(ND_WIDGET w, const char* text);
void ndtkit_option_clear(ND_WIDGET w);
// ndtkit_option_enable: entry index can be chosen (on 1) or is shown
// greyed and cannot be (0). Every entry starts enabled. An option menu
// delivers 173 just before its pop-up opens, so its callback can set each
// entry for the state of the moment. ndtkit_option_is_enabled: 1 when the
// entry can be chosen, 0 when not or when there is no such entry.
void ndtkit_option_enable(ND_WIDGET w, int index, int on);
int ndtkit_option_is_enabled(ND_WIDGET w, int index);
// ndtkit_option_menu: the pop-up menu of an option menu, a widget of its own
// with its own callback (made on the first call, kept with the option menu;
// null for any other widget). Its items are the option menu's entries, and
// they are owner-drawn through its callback:
//   153 measure the item (ndvgm_item_set_size; default: the toolkit's size),
//   154 paint it (default: its label in the usual way),
//   156 mark it as the item under the pointer, after 154 when it is painted
//       highlighted,
//   155 it was chosen: painted once more as 154 then 155 before the pop-up
//       closes.
// Items are always painted whole, so a mark goes by the item being painted
// again; 157 is never needed and not delivered. ndvgm_item_* tell the
// callback which item it is handling; ndvgm_draw_begin works on the pop-up
// during these messages.
ND_WIDGET ndtkit_option_menu(ND_WIDGET option);

// Entries of option menus and lists through a cursor: ndtkit_list_first puts
// it on the first entry (1) or before the first when there is none (0);
// ndtkit_list_insert adds an entry after the cursor and moves the cursor
// onto it; ndtkit_list_set_data sets the data word of the entry under the
// cursor; ndtkit_list_get_data reads the data of entry index (0 when none).
int ndtkit_list_first(ND_WIDGET w);
void ndtkit_list_insert(ND_WIDGET w, const char* text);
void ndtkit_list_set_data(ND_WIDGET w, long data);
long ndtkit_list_get_data(ND_WIDGET w, int index);

// Sheets: a table of cells whose texts the program keeps. The sheet asks
// for each text it shows with message 212 to its callback; the callback
// reads which cell with ndtkit_sheet_get_request (column and row from 1;
// column 0 is the header column, row 0 the header row) and answers with
// ndtkit_sheet_set_answer (no answer: an empty cell). Keys reach the
// callback as 106. Cells cannot be edited; the user selects one rectangle.
int ndtkit_sheet_default(ND_WIDGET w, int message);
// ndtkit_sheet_set_size: the number of columns and rows (negative: 0).
void ndtkit_sheet_set_size(ND_WIDGET sheet, long cols, long rows);
void ndtkit_sheet_get_size(ND_WIDGET sheet, long* cols, long* rows);
// ndtkit_sheet_set_heading_rows: the first rows of the table that are its
// column headings (0 none, the default): a print repeats them, under the
// line of column numbers, at the top of every page.
void ndtkit_sheet_set_heading_rows(ND_WIDGET sheet, long rows);
void ndtkit_sheet_get_request(ND_WIDGET sheet, long* col, long* row);
void ndtkit_sheet_set_answer(ND_WIDGET sheet, const char* text);
// ndtkit_sheet_get_selection: the selected rectangle: its first column and
// row (from 1; 0 when the selection spans every column, or every row) and
// its size. 1, or 0 with all four 0 when nothing is selected.
int ndtkit_sheet_get_selection(ND_WIDGET sheet, long* col, long* row, long* cols, long* rows);

// Scrolled image area. Content coordinates are those of the document;
// window coordinates those of the visible part of the area (its port).
struct SAREA_SCROLL {
    ND_RECT extent;   // the scrollable extent
    ND_RECT document; // the document rectangle
    ND_RECT view;     // scroll origin and visible size, in content coordinates;
                      // the size is 0 x 0 while the area is not shown
};
void ndtkit_sarea_get_scroll(ND_WIDGET view, SAREA_SCROLL* out);
// ndtkit_sarea_set_extent: takes the extent and the view's origin from rec;
// the origin is clamped to what the extent allows.
void ndtkit_sarea_set_extent(ND_WIDGET view, const SAREA_SCROLL* rec);
void ndtkit_sarea_set_origin(ND_WIDGET view, const ND_POINT* origin);
// ndtkit_sarea_map_points: content points to window points, in place.
void ndtkit_sarea_map_points(ND_WIDGET view, ND_POINT* points, int count);
// ndtkit_sarea_track: records the pointer of the current event in content
// coordinates and returns 1 when it lies on the document.
int ndtkit_sarea_track(ND_WIDGET view);
void ndtkit_sarea_tracked(ND_WIDGET view, ND_POINT* out);
void ndtkit_sarea_set_tracked(ND_WIDGET view, const ND_POINT* p);
// ndtkit_sarea_repaint: repaint the content (109, then 175) now or soon.
void ndtkit_sarea_repaint(ND_WIDGET view, int now);
// ndtkit_sarea_phase: the drawing-phase word, 1 while content is painted.
int ndtkit_sarea_phase(ND_WIDGET view);
// ndtkit_scrollbar_step: the line step of the horizontal (0) or vertical (1)
// scroll bar.
int ndtkit_scrollbar_step(ND_WIDGET view, int vertical);
// ndtkit_scrollbar_dragging: 1 while the user drags the thumb of the
// horizontal (0) or vertical (1) scroll bar.
int ndtkit_scrollbar_dragging(ND_WIDGET view, int vertical);

// ---------------------------------------------------------------------------
// Charts
//
// A chart plots a table of numbers that the program owns: `points` rows of
// `series` values each, row by row (point 0's value of series 1, of series
// 2, ..., then point 1's), all of one value type. Series are numbered from
// 1, points from 0. The chart copies the table when it is handed over
// (ndtkit_chart_set_data) and again on ndtkit_chart_update, so it draws and
// gives back only what it was last handed; in between the program may
// refill or free its array as it likes, except that ndtkit_chart_update
// reads the array last handed over, which must then still be there with
// its size.
//
// The chart draws itself when it is painted: 109 reaching its default
// handler draws title, legend, axes and data on the chart's port, so a
// callback that passes 109 on first can then draw marks of its own over
// the chart with the port operations (ndvgm_draw_begin ...). Printing a
// chart (ndvgm_print_doc_add_widget) prints it as painted, marks included.
// Every setter has the chart repainted soon; a chart without a table
// shows its texts and empty axes.
//
// Layout, top to bottom: the title (its lines split at \n, centred), the
// legend (a square of each labelled series' colour and its label, in rows),
// the plot rectangle with the y axis at its left and the x axis below it
// (tick marks outside, labels beyond them, the axis titles beyond those;
// the lines of a y title stacked, each centred). Mapping (ndtkit_chart_get_part gives the
// rectangles): an x value v lies at column plot.x + (v - min) / (max - min) x (plot.w - 1) and a y
// value at row plot.y + plot.h - 1 - (v - min) / (max - min) x (plot.h - 1), both rounded to the
// nearest pixel, min and max being the axis's range as drawn; on a logarithmic axis the same with
// the decimal logarithms of values and range. So the axis minimum lies on the plot's first column
// (bottom row) and its maximum on the last (top row). Data are clipped to the plot.
//
// Axes. An axis follows the data until ndtkit_chart_set_axis (or
// _set_axis_scale) gives it a range: x from the smallest to the largest x
// of the points shown (for bars half a slot more on each side), y from the
// smallest to the largest value drawn (for bars, the tops of their stacks
// and 0) rounded out to whole major steps; its major step is a round number
// (1, 2 or 5 times a power of ten) near range / divisions (axis record),
// its labels sit on the multiples of the step, and it has no minor ticks.
// A range that is set is drawn exactly, major ticks (labelled) at origin +
// k x major step and minor ticks at origin + k x minor step within it. A
// set range that is no range (its minimum not below its maximum, or either
// not a finite number) counts as unset: the axis follows the data. A step
// of 0 or less, or one that is not a finite number, draws no ticks of its
// kind; with fewer than 2 points shown the chart draws no ticks at all.
// Ticks closer than 4 pixels are thinned to every k-th of their grid (so
// they stay on it), labels that would overlap to every m-th tick, and
// minor ticks closer than 3 pixels are not drawn: the work of an axis is
// bounded whatever its range and steps. Followed ranges without extent (a
// single value) widen by 0.5 on each side (more where 0.5 is lost in the
// value's precision); with no value at all they are 0 to 1.

// Chart kinds (ndtkit_chart_set_kind).
enum {
    // bars (the kind a chart starts as): each point has a slot centred on
    // its x (1 wide without an x series; with one, the x range of the points
    // shown over their count less one) and a bar of the width the x axis
    // record gives; the series' bars stand on each other in series order,
    // the first on 0 (the bottom edge of a logarithmic axis)
    ND_CHART_BARS = 1,
    // markers: a 5 x 5 square of the series' colour at every point
    ND_CHART_MARKERS = 2,
    // lines: each series a line through its points in point order; a value
    // that is not a finite number breaks the line, and a point with no
    // neighbour on its line shows as a 3 x 3 square
    ND_CHART_LINES = 5,
};

// Chart option bits (ndtkit_chart_set_flags). Other bits are kept (and
// given back by ndtkit_chart_get_flags) and change nothing.
enum {
    // series 1 holds each point's x and is not drawn; the other series are
    // drawn against it. Without it point i lies at x = i and every series
    // is drawn.
    ND_CHART_X_SERIES = 0x8000,
    // pointer read-out: while the pointer moves over the plot the chart
    // delivers 151 twice (x axis, then y axis; see ND_CHART_READOUT) and
    // shows the two texts at the plot's top right until the pointer leaves
    ND_CHART_READOUT_ON = 0x4000,
    // logarithmic y axis (decimal): a set range must lie above 0 (one that
    // reaches 0 or below counts as unset); a followed range spans the
    // positive values drawn, out to whole decades (1 to 10 when there are
    // none); values at or below 0 are drawn on its bottom edge; major ticks (labelled) at the
    // powers of ten, minor
    // ticks at 2 to 9 times them, whatever steps are set
    ND_CHART_LOG_Y = 0x1000,
};

// Value types of a chart's table (ndtkit_chart_set_data and
// ndtkit_chart_get_label), each with its size in bytes. Values are in the
// machine's byte order. 4, 5 and 6 are read as 1, 2 and 3 are; the chart
// gives back the type it was handed.
enum {
    ND_CHART_U8 = 1,     // unsigned 8-bit, 1 byte
    ND_CHART_U16 = 2,    // unsigned 16-bit, 2 bytes
    ND_CHART_S32 = 3,    // signed 32-bit, 4 bytes
    ND_CHART_U8_B = 4,   // as ND_CHART_U8
    ND_CHART_U16_B = 5,  // as ND_CHART_U16
    ND_CHART_S32_B = 6,  // as ND_CHART_S32
    ND_CHART_DOUBLE = 7, // IEEE double, 8 bytes; NaN and infinities are not drawn
};
// The largest table a chart takes: series x points values.
enum { ND_CHART_MAX_VALUES = 1 << 24 };

// ND_CHART_AXIS: an axis range (ndtkit_chart_set_axis): five float64.
struct ND_CHART_AXIS {
    double min, max; // the range drawn
    double origin;   // ticks fall on origin + k x step
    double major;    // labelled ticks' step; 0 or less: none
    double minor;    // unlabelled ticks' step; 0 or less: none
};

// ND_CHART_AXIS_REC: an axis's drawing record (ndtkit_chart_get_x_axis,
// _set_x_axis, _set_y_axis): 16-bit fields, each chosen by its bit in the
// setters' field mask. A new chart's records hold the values in brackets.
struct ND_CHART_AXIS_REC {
    int16_t divisions; // bit 0: major steps a followed range is divided into
                       // (1..50; any other value: 5) [0]
    int16_t decimals;  // bit 1: decimals of the tick labels (0..6; any other
                       // value: as many as the step needs, at most 6) [-1]
    int16_t first;     // bit 2, x axis: the first point shown (0 or less:
                       // point 0) [0]
    int16_t width;     // bit 3, x axis: a bar's width in percent of its slot
                       // (1..100; any other value: 80) [80]
    int16_t count;     // bit 4, x axis: how many points from `first` are
                       // shown (0 or less: all the rest) [0]
    int16_t reserved[3];
};
enum {
    ND_CHART_REC_DIVISIONS = 1,
    ND_CHART_REC_DECIMALS = 2,
    ND_CHART_REC_FIRST = 4,
    ND_CHART_REC_WIDTH = 8,
    ND_CHART_REC_COUNT = 16,
    ND_CHART_REC_ALL = 31,
};

// Parts of a chart (ndtkit_chart_get_part), in the chart's port
// coordinates.
enum {
    ND_CHART_PART_ALL = 0,    // the whole chart
    ND_CHART_PART_TITLE = 1,  // the title's lines
    ND_CHART_PART_Y_AXIS = 2, // left of the plot, over its height: ticks,
                              // labels and title of the y axis
    ND_CHART_PART_X_AXIS = 3, // below the plot, over its width: ticks,
                              // labels and title of the x axis; its top is
                              // the row below the plot
    ND_CHART_PART_LEGEND = 4, // the legend's rows
    ND_CHART_PART_PLOT = 12,  // the plot rectangle
};

// The read-out (ND_CHART_READOUT_ON). For each move of the pointer over the
// plot the chart delivers 151 once with axis 0 and the x value under the
// pointer, once with axis 1 and the y value (both as the mapping above
// gives them back from the pointer's pixel); ndtkit_chart_get_readout tells
// the callback which, and the text it sets with ndtkit_chart_set_readout
// is shown for that axis. The default handling of 151 sets the value with
// the axis's label decimals. An empty text shows nothing for its axis.
enum { NDMSG_CHART_READOUT = 151 };
struct ND_CHART_READOUT {
    int32_t axis; // 0 x, 1 y
    double value; // the axis value under the pointer
    char text[64];
};

// ndtkit_chart_default: the chart class's default handler: 109 draws the
// chart, 101 gives the pointer the chart's own shape, 102 and 103 make
// and end the read-out, 151 sets the read-out's default text.
int ndtkit_chart_default(ND_WIDGET chart, int message);

// ndtkit_chart_set_data: the chart's table: `series` x `points` values of
// `type` (ND_CHART_*), each `size` bytes, at `values`; the chart copies
// them and keeps `values` for ndtkit_chart_update. Returns 1. 0 when
// refused, the chart then holding no table: a type it does not know, a
// size that is not the type's, series below 1, points below 0, more than
// ND_CHART_MAX_VALUES values, or null values for points above 0. Null
// values with 0 points empty the chart (1).
int ndtkit_chart_set_data(ND_WIDGET chart, const void* values, int type, int size, int series,
                          int points);
// ndtkit_chart_update: reads the table again from the array last handed to
// ndtkit_chart_set_data (refilled in place: same type and counts) and
// repaints. 1, or 0 for a widget that is not a chart.
int ndtkit_chart_update(ND_WIDGET chart);
// ndtkit_chart_get_values: the chart's copy of its table (as handed over:
// row by row, in its value type), valid until the next set_data or update
// or until the chart goes; null without a table.
const void* ndtkit_chart_get_values(ND_WIDGET chart);
// ndtkit_chart_get_series_count / _get_point_count: the table's counts, 0
// without a table.
int ndtkit_chart_get_series_count(ND_WIDGET chart);
int ndtkit_chart_get_point_count(ND_WIDGET chart);
// ndtkit_chart_get_label: the value type the table was handed with
// (ND_CHART_U8 ... ND_CHART_DOUBLE), the label its values carry for a
// reader of ndtkit_chart_get_values; 0 without a table.
int ndtkit_chart_get_label(ND_WIDGET chart);

// ndtkit_chart_set_kind: ND_CHART_BARS, _MARKERS or _LINES; 1, or 0 (the
// kind unchanged) for any other value. ndtkit_chart_get_kind: the kind, 0
// for a widget that is not a chart.
int ndtkit_chart_set_kind(ND_WIDGET chart, int kind);
int ndtkit_chart_get_kind(ND_WIDGET chart);
// ndtkit_chart_set_flags: turns the option bits `on` on, then those of
// `off` off (ND_CHART_X_SERIES ...); returns the bits now set (0 for a
// widget that is not a chart). ndtkit_chart_get_flags: the bits set; 0 for
// a widget that is not a chart.
int ndtkit_chart_set_flags(ND_WIDGET chart, int on, int off);
int ndtkit_chart_get_flags(ND_WIDGET chart);

// ndtkit_chart_set_axis: the range and steps of axis 0 (x) or 1 (y); null
// makes the axis follow the data again. ndtkit_chart_set_axis_scale: the
// same with the origin kept as it was (0 on a new chart).
// ndtkit_chart_get_axis: what was set into *out: 1, or 0 (zeros) while the
// axis follows the data or for a wrong axis or widget. (The range drawn
// may differ: see Axes above.)
void ndtkit_chart_set_axis(ND_WIDGET chart, int axis, const ND_CHART_AXIS* range);
void ndtkit_chart_set_axis_scale(ND_WIDGET chart, int axis, double min, double max, double major,
                                 double minor);
int ndtkit_chart_get_axis(ND_WIDGET chart, int axis, ND_CHART_AXIS* out);
// ndtkit_chart_get_x_axis / _get_y_axis: the axis's drawing record (zeros
// for a widget that is not a chart). ndtkit_chart_set_x_axis / _set_y_axis:
// the fields of rec chosen by `fields` (ND_CHART_REC_* bits) become the
// record's; the others stay. On the y axis only divisions and decimals have
// an effect.
void ndtkit_chart_get_x_axis(ND_WIDGET chart, ND_CHART_AXIS_REC* out);
void ndtkit_chart_get_y_axis(ND_WIDGET chart, ND_CHART_AXIS_REC* out);
void ndtkit_chart_set_x_axis(ND_WIDGET chart, int fields, const ND_CHART_AXIS_REC* rec);
void ndtkit_chart_set_y_axis(ND_WIDGET chart, int fields, const ND_CHART_AXIS_REC* rec);

// Texts (UTF-8). The getters copy like ndtkit_text_get: at most size - 1
// bytes, never splitting a character, and return the full length ("" and
// 0 when there is none).
// ndtkit_chart_set_title: the title, lines split at \n (null: none).
void ndtkit_chart_set_title(ND_WIDGET chart, const char* title);
long ndtkit_chart_get_title(ND_WIDGET chart, char* out, long size);
// ndtkit_chart_set_axis_title: the title of axis 0 (x) or 1 (y).
void ndtkit_chart_set_axis_title(ND_WIDGET chart, int axis, const char* title);
long ndtkit_chart_get_axis_title(ND_WIDGET chart, int axis, char* out, long size);
// ndtkit_chart_set_series_label: series' label in the legend (series from
// 1; null or "": none). A series without a label has no legend entry.
void ndtkit_chart_set_series_label(ND_WIDGET chart, int series, const char* label);
long ndtkit_chart_get_series_label(ND_WIDGET chart, int series, char* out, long size);
// ndtkit_chart_set_series_color: the colour series is drawn in; until set,
// series k takes entry (k - 1) mod 7 of black, red, blue, green, violet,
// cyan, grey. ND_COLOR_NONE hides the series. get: the colour it is drawn
// in (black for a widget that is not a chart).
void ndtkit_chart_set_series_color(ND_WIDGET chart, int series, ND_COLOR color);
ND_COLOR ndtkit_chart_get_series_color(ND_WIDGET chart, int series);
// ndtkit_chart_set_tick_label: the x-axis label of tick `tick`, the tick of
// point tick - 1 (ticks from 1; null or "" removes it; tick 0 with null
// removes them all). While any tick has a label the x axis marks only
// those ticks (at their points' x, those within the range), with their
// labels, in place of its stepped ticks.
void ndtkit_chart_set_tick_label(ND_WIDGET chart, int tick, const char* label);
long ndtkit_chart_get_tick_label(ND_WIDGET chart, int tick, char* out, long size);

// ndtkit_chart_get_part: the rectangle of part (ND_CHART_PART_*) at the
// chart's present size; 1, or 0 with an empty rectangle for a part the
// chart does not show (no title, no legend, a chart too small for a plot)
// or a widget that is not a chart.
int ndtkit_chart_get_part(ND_WIDGET chart, int part, ND_RECT* out);
// ndtkit_chart_get_readout: the read-out being made (during 151) or the
// last one made; 0 (zeros) when none was made or for a widget that is not
// a chart. ndtkit_chart_set_readout: the text shown for the axis of the
// read-out being made (cut to 63 bytes on a character boundary).
int ndtkit_chart_get_readout(ND_WIDGET chart, ND_CHART_READOUT* out);
void ndtkit_chart_set_readout(ND_WIDGET chart, const char* text);
