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
void ndtkit_label_set_text(ND_WIDGET w, const char* text);
void ndtkit_label_set_font(ND_WIDGET w, ND_FONT font);
// ndtkit_label_get_font: the control's current font as a font object the
// control owns (freed with it; null for a dead widget); each call refreshes
// the object from the control. Changing the object changes nothing until it
// is given back with ndtkit_label_set_font.
ND_FONT ndtkit_label_get_font(ND_WIDGET w);
void ndtkit_text_set(ND_WIDGET w, const char* text);
long ndtkit_text_get(ND_WIDGET w, char* out, long size);
void ndtkit_text_clear(ND_WIDGET w);
// ndtkit_text_copy_out: the whole text in a block from ndcore_alloc.
char* ndtkit_text_copy_out(ND_WIDGET w);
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
