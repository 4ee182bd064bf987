// ui_color.h - the colour option menu through which every panel lets the
// user pick one of the eleven drawing colours (DRAW_COLOR 0..10): a toolkit
// option menu whose entries carry the codes 0..10 as data, whose pop-up
// paints a colour swatch with the colour's name for each entry, and which
// tells its owner when a colour was chosen. The option menu shows the
// chosen colour as its own background.
//
// A panel builds one with ui_color_create, attaches ui_color_notify as the
// option menu's callback, and reads the code with ui_color_get in its
// owner callback. GUI thread only.
#pragma once

#include "display/ih_drw.h"
#include "platform/toolkit/ndtypes.h"

#include <cstdint>

// ui_color_create: fills option with the eleven colour entries (data 0..10),
// keeps owner (called after each choice; may be null) in the option menu's
// user word, and makes its pop-up owner-drawn by ui_color_item_nfy, keeping
// the pop-up's previous callback in the pop-up's user word.
void ui_color_create(ND_WIDGET option, ND_CALLBACK owner);
// ui_color_get: the selected code (the entry index as a signed 16-bit
// value; -1 when none is selected).
int32_t ui_color_get(ND_WIDGET option);
// ui_color_set: selects the entry of code and paints the option menu in its
// colours (background and text); a code outside 0..10 is taken as a toolkit
// colour (0x00RRGGBB) for the background, with black text, and selects
// nothing. The menu is redrawn at once.
void ui_color_set(ND_WIDGET option, int32_t code);
// ui_color_notify: the option menu's callback. 172 (an entry was chosen)
// shows the chosen colour and calls the owner, and goes no further; every
// other message goes to the option menu's default handler.
int ui_color_notify(ND_WIDGET option, int message);
// ui_color_item_nfy: the pop-up's callback, the owner-drawn item protocol:
// 153 measures each item 100 x 20 pixels, 154 paints it, 155 shows it
// chosen, 156 and 157 mark it; any other message goes to the pop-up's
// previous callback.
int ui_color_item_nfy(ND_WIDGET popup, int message);
// ui_color_paint_entry: paints the item being painted as the swatch of
// code with the colour's name centred on it.
void ui_color_paint_entry(int32_t code, ND_WIDGET popup);
// ui_color_draw_box: the item's rectangle once in the inverting colour;
// drawing it again removes it.
void ui_color_draw_box(ND_WIDGET popup);
// ui_color_flash: the chosen item shown inverted.
void ui_color_flash(ND_WIDGET popup);
