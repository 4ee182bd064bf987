// ui_color.cpp - the colour option menu (see ui_color.h).
//
// The eleven entries and what each looks like, in the swatch of the pop-up
// and on the option menu's button once chosen, are one table. The pop-up's
// items are painted by their owner in the messages of the toolkit's
// owner-drawn protocol; the highlight and the chosen mark are drawn in the
// inverting colour, so drawing one twice removes it.

#include "display/ui/ui_color.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

struct ColourEntry {
    int swatch;        // ndvgm_color_by_index of the pop-up's swatch
    const char* name;  // painted on the swatch and shown by the option menu
    bool white_text;   // the name in white, else black
    DRAW_COLOR button; // the option menu's background once chosen
};

// Text on the swatch and on the button are the same colour.
const ColourEntry kColours[] = {
    {5, "Red", true, DRAW_RED},        {8, "Yellow", false, DRAW_YELLOW},
    {9, "Cyan", false, DRAW_CYAN},     {7, "Blue", true, DRAW_BLUE},
    {10, "Violet", true, DRAW_VIOLET}, {6, "Green", false, DRAW_GREEN},
    {4, "Gray", false, DRAW_GREY},     {11, "Light Gray", false, DRAW_LIGHT_GREY},
    {2, "White", false, DRAW_WHITE},   {3, "Black", true, DRAW_BLACK},
    {4, "None", true, DRAW_GREY},
};
constexpr int kCount = (int)(sizeof kColours / sizeof kColours[0]);

ND_COLOR text_colour(const ColourEntry& e) {
    return e.white_text ? ndvgm_color_white() : ndvgm_color_black();
}

} // namespace

void ui_color_create(ND_WIDGET option, ND_CALLBACK owner) {
    SLOG("ui_color_create", SLOG_ENTRY, "option %p owner %p", (void*)option,
         reinterpret_cast<void*>(owner));
    if (!option) return;
    ndtkit_option_clear(option);
    ndtkit_list_first(option);
    for (int i = 0; i < kCount; i++) {
        ndtkit_list_insert(option, kColours[i].name);
        ndtkit_list_set_data(option, i);
    }
    ndvgm_set_user(option, reinterpret_cast<void*>(owner));
    ND_WIDGET popup = ndtkit_option_menu(option);
    if (!popup) {
        SLOG("ui_color_create", SLOG_EXIT, "no pop-up");
        return;
    }
    // a menu built twice keeps the callback it had before the first time
    if (ndres_get_callback(popup) != ui_color_item_nfy) {
        ndvgm_set_user(popup, reinterpret_cast<void*>(ndres_get_callback(popup)));
        ndres_set_callback(popup, ui_color_item_nfy);
    }
    for (int i = 0; i < kCount; i++) {
        ndvgm_item_set_label(popup, i, "");
        ndvgm_item_set_data(popup, i, i);
    }
    ndvgm_port_set_font(popup, ndvgm_font_default());
    SLOG("ui_color_create", SLOG_EXIT, "popup %p", (void*)popup);
}

int32_t ui_color_get(ND_WIDGET option) {
    return (int32_t)(int16_t)ndtkit_option_get_index(option);
}

void ui_color_set(ND_WIDGET option, int32_t code) {
    SLOG("ui_color_set", SLOG_ENTRY, "option %p code %d", (void*)option, code);
    if (!option) return;
    if (code >= 0 && code < kCount) {
        ndtkit_option_set_index(option, code);
        ndvgm_set_background(option, ih_draw_color(kColours[code].button));
        ndvgm_set_foreground(option, text_colour(kColours[code]));
    } else {
        ndvgm_set_background(option, (ND_COLOR)code);
        ndvgm_set_foreground(option, ndvgm_color_black());
    }
    ndvgm_redraw(option, 1);
}

int ui_color_notify(ND_WIDGET option, int message) {
    if (message != NDMSG_OPTION) return ndtkit_option_default(option, message);
    int32_t code = ui_color_get(option);
    SLOG("ui_color_notify", SLOG_ENTRY, "option %p chosen %d", (void*)option, code);
    ui_color_set(option, code);
    auto owner = reinterpret_cast<ND_CALLBACK>(ndvgm_get_user(option));
    if (owner) owner(option, message);
    SLOG("ui_color_notify", SLOG_EXIT, "owner %s", owner ? "called" : "none");
    return 0;
}

int ui_color_item_nfy(ND_WIDGET popup, int message) {
    switch (message) {
    case NDMSG_MENU_MEASURE:
        ndvgm_item_set_size(popup, 100, 20);
        return 0;
    case NDMSG_MENU_DRAW:
        ui_color_paint_entry(ndvgm_item_index(popup), popup);
        return 0;
    case NDMSG_MENU_CHOSEN:
        ui_color_flash(popup);
        return 0;
    case NDMSG_MENU_HILITE:
    case NDMSG_MENU_UNHILITE:
        ui_color_draw_box(popup);
        return 0;
    default: {
        auto previous = reinterpret_cast<ND_CALLBACK>(ndvgm_get_user(popup));
        return previous ? previous(popup, message) : ndtkit_option_default(popup, message);
    }
    }
}

void ui_color_paint_entry(int32_t code, ND_WIDGET popup) {
    SLOG("ui_color_paint_entry", SLOG_ENTRY, "code %d", code);
    if (code < 0 || code >= kCount) return;
    const ColourEntry& e = kColours[code];
    ND_RECT item;
    ndvgm_item_get_rect(popup, &item);
    ND_RECT r{item.x + 2, item.y + 2, item.w - 4, item.h - 4};
    // the swatch is painted plain; the toolkit marks it afterwards when the
    // pointer is on it
    int highlight = ndvgm_item_highlight(popup);
    ndvgm_item_set_highlight(popup, 0);
    if (ndvgm_draw_begin(popup, nullptr)) {
        if (code == DRAW_NONE) {
            ndvgm_port_set_colors(popup, ndvgm_color_grey(), ndvgm_color_none());
            ndvgm_fill_rect(popup, &r);
        }
        ndvgm_port_set_colors(popup, ndvgm_color_by_index(e.swatch), ndvgm_color_none());
        ndvgm_fill_rect(popup, &r);
        ih_ann_text_config(popup, ANN_COURIER, ANN_12, ANN_PLAIN);
        ndvgm_port_set_colors(popup, text_colour(e), ndvgm_color_none());
        ndvgm_draw_text(popup, &r, 68, e.name);
        ndvgm_draw_end(popup);
    }
    ndvgm_item_set_highlight(popup, highlight);
}

void ui_color_draw_box(ND_WIDGET popup) {
    ND_RECT item;
    ndvgm_item_get_rect(popup, &item);
    if (!ndvgm_draw_begin(popup, nullptr)) return;
    ndvgm_port_set_colors(popup, ndvgm_color_xor(), ndvgm_color_none());
    ndvgm_port_set_line_style(popup, ndvgm_line_solid());
    ndvgm_port_set_fill(popup, ndvgm_fill_default());
    ndvgm_draw_rect(popup, &item);
    ndvgm_draw_end(popup);
}

void ui_color_flash(ND_WIDGET popup) {
    // a short highlight: the item ends inverted, as it is about to close
    ui_color_draw_box(popup);
}
