// vw_opts.cpp - the view option panels' common run (see vw_opts.h). One
// panel is open at a time (they are modal), so the run keeps its panel,
// the working colours and the values found at opening in module statics.

#include "mainwin/ui/vw_opts.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "display/ui/ui_color.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum { VW_TOGGLES = 0, VW_COLOURS = 1, VW_OK = 2, VW_CANCEL = 3, VW_LONE = 4 };

const VW_OPTS_PANEL* s_panel = nullptr; // the panel being run
ZO_INFO* s_info = nullptr;
ND_WIDGET s_window = nullptr;
std::vector<int32_t> s_work;          // the colours as picked
std::vector<int32_t> s_found_colours; // at opening
std::vector<int32_t> s_found_toggles; // at opening; the lone toggle last
int32_t s_found_lone = 0;

ND_WIDGET toggle(size_t i) {
    return ndres_child(ndres_child(s_window, VW_TOGGLES), (int)i);
}
ND_WIDGET colour_menu(size_t i) {
    return ndres_child(ndres_child(s_window, VW_COLOURS), (int)i);
}

// The owner of every colour menu: the menu's colour becomes its working
// value.
int S_vw_ColourOwner(ND_WIDGET option, int) {
    for (size_t i = 0; i < s_work.size(); i++)
        if (colour_menu(i) == option) s_work[i] = ui_color_get(option);
    return 0;
}

int S_vw_OkNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    for (size_t i = 0; i < s_panel->colours.size(); i++)
        s_info->*s_panel->colours[i] = s_work[i];
    for (size_t i = 0; i < s_panel->toggles.size(); i++)
        s_info->*s_panel->toggles[i] = ndtkit_toggle_get(toggle(i)) ? 1 : 0;
    if (s_panel->lone_toggle)
        s_info->*s_panel->lone_toggle = ndtkit_toggle_get(ndres_child(s_window, VW_LONE)) ? 1 : 0;
    ndvgm_window_end_modal(button, 1);
    return 0;
}

int S_vw_CancelNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    for (size_t i = 0; i < s_panel->colours.size(); i++)
        s_info->*s_panel->colours[i] = s_found_colours[i];
    for (size_t i = 0; i < s_panel->toggles.size(); i++)
        s_info->*s_panel->toggles[i] = s_found_toggles[i];
    if (s_panel->lone_toggle) s_info->*s_panel->lone_toggle = s_found_lone;
    ndvgm_window_end_modal(button, 0);
    return 0;
}

} // namespace

int vw_opts_run(const VW_OPTS_PANEL& panel, ND_WIDGET parent, ZO_INFO* info,
                std::span<const VW_SETTING> hidden) {
    SLOG("vw_opts_run", SLOG_ENTRY, "<%s>", panel.module);
    const std::string name = std::string(panel.module) + "_win";
    ND_WIDGET window = ndvgm_load_window(panel.module, name.c_str());
    if (!window || !info) {
        SLOG("vw_opts_run", SLOG_ERROR, "no %s in the resource file", name.c_str());
        return -1;
    }
    s_panel = &panel;
    s_info = info;
    s_window = window;
    // 1. callbacks
    ndres_set_callback(window, ModalWinNfy);
    ndres_set_callback(ndres_child(window, VW_OK), S_vw_OkNfy);
    ndres_set_callback(ndres_child(window, VW_CANCEL), S_vw_CancelNfy);
    for (size_t i = 0; i < panel.toggles.size(); i++)
        ndres_set_callback(toggle(i), PButDefaultNfy);
    if (panel.lone_toggle) ndres_set_callback(ndres_child(window, VW_LONE), PButDefaultNfy);
    // 2. owner and the native window
    if (parent) ndvgm_window_set_owner(window, parent);
    ndvgm_window_set_auto_dispose(window, 1);
    WIN_Init(window);
    // 3. both copies of the settings
    s_found_colours.clear();
    for (VW_SETTING c : panel.colours)
        s_found_colours.push_back(info->*c);
    s_work = s_found_colours;
    s_found_toggles.clear();
    for (VW_SETTING t : panel.toggles)
        s_found_toggles.push_back(info->*t);
    s_found_lone = panel.lone_toggle ? info->*panel.lone_toggle : 0;
    // 4. the colour menus
    for (size_t i = 0; i < panel.colours.size(); i++) {
        ui_color_create(colour_menu(i), S_vw_ColourOwner);
        ndres_set_callback(colour_menu(i), ui_color_notify);
        ui_color_set(colour_menu(i), s_work[i]);
    }
    // 5. the toggles, 6. those hidden in this mode
    auto hide = [&](VW_SETTING s) {
        return std::find(hidden.begin(), hidden.end(), s) != hidden.end();
    };
    for (size_t i = 0; i < panel.toggles.size(); i++) {
        ndtkit_toggle_set(toggle(i), s_found_toggles[i] != 0);
        if (hide(panel.toggles[i])) ndvgm_hide(toggle(i));
    }
    if (panel.lone_toggle) {
        ND_WIDGET lone = ndres_child(window, VW_LONE);
        ndtkit_toggle_set(lone, s_found_lone != 0);
        if (hide(panel.lone_toggle)) ndvgm_hide(lone);
    }
    // 7. placed and run (the run shows it)
    zo_panel_place(window, panel.x_percent, panel.y_percent, 0);
    const int r = ndvgm_window_run_modal(window);
    // 8. the overlay in whatever colours it now has
    zo_inval_img(panel.module);
    ndvgm_window_destroy(window);
    s_panel = nullptr;
    s_window = nullptr;
    SLOG("vw_opts_run", SLOG_EXIT, "<%s> result %d", panel.module, r);
    return r == 1 ? 1 : 0;
}
