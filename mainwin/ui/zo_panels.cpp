// zo_panels.cpp - the panel framework (see zo_panels.h): the opening
// sequence of modeless panels, their closing protocol, instruction steps,
// the ready and toggle accessors, and the life of a modal panel.
//
// A described panel's window carries its ZO_PANEL_DESC (or ZO_PANEL_MODAL)
// in the window's user word, so that the framework's one window callback
// and one button callback find what the panel said of itself. An instance
// that a newer one replaced keeps the word (its buttons still speak for the
// module, as they always did) but loses the callback.
//
// The toolkit delivers the close request (171) to a window's callback
// whenever the window is destroyed, by the user or by the program; the
// framework tells the two apart only by the order of the program's closes:
// the record is cleared before the window is destroyed. A window destroyed
// with its owner gets no close request at all, so the record is checked
// against the toolkit (ndvgm_window_is_alive) before it is trusted.

#include "mainwin/ui/zo_panels.h"

#include "calibration/std_lane.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <string>

namespace {

// is_open: the record holds a live window; a window that went without its
// close request is forgotten.
bool is_open(ZO_PANEL* panel) {
    if (!panel || !panel->window) return false;
    if (ndvgm_window_is_alive(panel->window)) return true;
    SLOG("zo_panels", SLOG_WARNING, "<%s>: its window went without a close request",
         panel->module ? panel->module : "");
    panel->window = nullptr;
    return false;
}

// load: window (module + "_win" when null) of module of the resource
// file; null, traced and alerted, when the resource file lacks it.
ND_WIDGET load(const char* caller, const char* module, const char* window = nullptr) {
    const std::string name = window ? window : std::string(module ? module : "") + "_win";
    ND_WIDGET w = module ? ndvgm_load_window(module, name.c_str()) : nullptr;
    if (!w) {
        SLOG(caller, SLOG_ERROR, "BIG TROUBLE: no window <%s> of module <%s>", name.c_str(),
             module ? module : "");
        mh_alert(MH_ALERT_ERROR,
                 "The window \"%s\" cannot be built from the program's resource file, so it "
                 "cannot be opened. The resource file may be damaged: please reinstall the "
                 "program.",
                 name.c_str());
    }
    return w;
}

void attach(ND_WIDGET window, std::span<const ZO_PANEL_CHILD> children) {
    for (const ZO_PANEL_CHILD& c : children)
        ndres_set_callback(ndres_child(window, c.child), c.callback);
}

// Callback of an instance that a newer one replaced: it closes as every
// window does and tells its module nothing.
int S_retired_winNfy(ND_WIDGET window, int message) {
    int r = ndvgm_window_default(window, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(window);
    return r;
}

// closed_by: the close request of window: what the description asks of
// every close, and of a close by the user while the record still holds
// the window.
int closed_by(const ZO_PANEL_DESC& d, ND_WIDGET window, int message) {
    const int by_user = d.panel && d.panel->window == window;
    if (by_user) {
        SLOG("zo_panel_user_close", SLOG_DETAIL4, "<%s> closed by the user", d.panel->module);
        d.panel->window = nullptr;
    }
    if (d.close & ZO_CLOSE_STANDARDS) zo_panel_standards_changed(zo_get_info_ptr());
    if (by_user && d.user_close) d.user_close(d);
    if (d.every_close) d.every_close(d, window);
    if ((d.close & ZO_CLOSE_SELECTS) || (by_user && (d.close & ZO_USER_CLOSE_SELECTS)))
        zo_set_state(SELECTING);
    if (by_user && d.repaint) zo_inval_img(d.repaint);
    if (by_user && (d.close & ZO_USER_CLOSE_REDRAWS)) zo_redraw_img();
    const int r = ndvgm_window_default(window, message);
    if (d.closed) d.closed(d, by_user);
    return r;
}

// key: after the default handling of a key, what the description says
// closes the panel and whether the Tesk run ends with it.
void key(int keys, ND_WIDGET window) {
    const int escape = ndvgm_event_key() == NDKEY_ESCAPE;
    switch (keys) {
    case ZO_ESC_ENDS_RUN:
        if (!escape) return;
        ndvgm_window_destroy(window);
        tesk_cancel();
        return;
    case ZO_ESC_ENDS_RUN_FIRST:
        if (!escape) return;
        tesk_cancel();
        ndvgm_window_destroy(window);
        return;
    case ZO_ANY_KEY_CLOSES:
        // a key the default handling took as Enter may have pressed the
        // button that closed the panel already
        if (ndvgm_window_is_alive(window)) ndvgm_window_destroy(window);
        return;
    default:
        if (escape) ndvgm_window_destroy(window);
        return;
    }
}

// The window callback of every described panel.
int S_panel_winNfy(ND_WIDGET window, int message) {
    const auto* d = static_cast<const ZO_PANEL_DESC*>(ndvgm_get_user(window));
    if (!d) return ndvgm_window_default(window, message);
    if (message == NDMSG_CLOSE) return closed_by(*d, window, message);
    const int r = ndvgm_window_default(window, message);
    if (message == NDMSG_KEY) key(d->keys, window);
    return r;
}

// The callback of every button a description lists: a press is the
// panel's own work.
int S_panel_buttonNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ND_WIDGET window = ndvgm_window_of(button);
    const auto* d = static_cast<const ZO_PANEL_DESC*>(ndvgm_get_user(window));
    if (!d) return 0;
    for (const ZO_PANEL_BUTTON& b : d->buttons)
        if (ndres_child(window, b.child) == button) {
            b.press(*d);
            break;
        }
    return 0;
}

// The window callback of every described modal panel.
int S_panel_modal_winNfy(ND_WIDGET window, int message) {
    const auto* d = static_cast<const ZO_PANEL_MODAL*>(ndvgm_get_user(window));
    const int r = ModalWinNfy(window, message);
    if (d && d->keys == ZO_ESC_ENDS_RUN && message == NDMSG_KEY &&
        ndvgm_event_key() == NDKEY_ESCAPE)
        tesk_cancel();
    return r;
}

// open_window: the opening sequence shared by zo_panel_open and
// zo_panel_activate; desc, when given, goes into the window's user word and
// its buttons get the framework's button callback.
int open_window(ZO_PANEL* panel, ND_WIDGET parent, ND_CALLBACK window_callback,
                std::span<const ZO_PANEL_CHILD> children, const ZO_PANEL_DESC* desc, int x_percent,
                int y_percent, int keep_old) {
    const char* module = panel && panel->module ? panel->module : "";
    SLOG("zo_panel_open", SLOG_ENTRY, "<%s>, parent %p, at (%d,%d), keep old %d", module,
         (void*)parent, x_percent, y_percent, keep_old);
    if (!panel) return 0;
    // loaded first, so that a missing window leaves an open instance as it was
    ND_WIDGET window = load("zo_panel_open", panel->module);
    if (!window) {
        SLOG("zo_panel_open", SLOG_EXIT, "<%s> not loaded, 0", module);
        return 0;
    }
    if (!keep_old) {
        zo_panel_close(panel);
    } else if (is_open(panel)) {
        // the old instance stays on screen but no longer speaks for the panel
        ndres_set_callback(panel->window, S_retired_winNfy);
        SLOG("zo_panel_open", SLOG_DETAIL4, "<%s>: instance %p kept apart", module,
             (void*)panel->window);
        panel->window = nullptr;
    }
    ndres_set_callback(window, window_callback);
    attach(window, children);
    if (desc) {
        ndvgm_set_user(window, const_cast<ZO_PANEL_DESC*>(desc));
        for (const ZO_PANEL_BUTTON& b : desc->buttons)
            ndres_set_callback(ndres_child(window, b.child), S_panel_buttonNfy);
    }
    if (parent) ndvgm_window_set_owner(window, parent);
    ndvgm_window_set_auto_dispose(window, 1);
    WIN_Init(window);
    panel->window = window;
    zo_panel_place(window, x_percent, y_percent, 0);
    ndvgm_window_show(window);
    SLOG("zo_panel_open", SLOG_EXIT, "<%s> open, window %p, 1", module, (void*)window);
    return 1;
}

} // namespace

int zo_panel_open(ZO_PANEL* panel, ND_WIDGET parent, ND_CALLBACK window_callback,
                  std::span<const ZO_PANEL_CHILD> children, int x_percent, int y_percent,
                  int keep_old) {
    return open_window(panel, parent, window_callback, children, nullptr, x_percent, y_percent,
                       keep_old);
}

int zo_panel_activate(const ZO_PANEL_DESC& panel, ND_WIDGET parent) {
    return open_window(panel.panel, parent, S_panel_winNfy, panel.children, &panel, panel.x_percent,
                       panel.y_percent, panel.keep_old);
}

void zo_panel_close(ZO_PANEL* panel) {
    if (!is_open(panel)) return;
    SLOG("zo_panel_close", SLOG_DETAIL4, "<%s>", panel->module ? panel->module : "");
    ND_WIDGET window = panel->window;
    panel->window = nullptr;
    ndvgm_window_destroy(window);
}

int zo_panel_user_close(ZO_PANEL* panel) {
    if (!is_open(panel)) return 0;
    SLOG("zo_panel_user_close", SLOG_DETAIL4, "<%s> closed by the user",
         panel->module ? panel->module : "");
    panel->window = nullptr;
    return 1;
}

void zo_panel_step(ZO_PANEL* panel, int step, std::span<const ZO_PANEL_STEP> table) {
    if (!is_open(panel)) return;
    bool named = false;
    for (const ZO_PANEL_STEP& row : table)
        if (row.step == step && step != ZO_STEP_OTHER) named = true;
    const int want = named ? step : ZO_STEP_OTHER;
    // a child is on when any of its rows matches, so every row is checked
    for (const ZO_PANEL_STEP& row : table) {
        bool on = false;
        for (const ZO_PANEL_STEP& other : table)
            if (other.child == row.child && other.step == want) on = true;
        ndvgm_set_sensitive(ndres_child(panel->window, row.child), on ? 1 : 0);
    }
}

void zo_panel_ready(ZO_PANEL* panel, int child, int flag) {
    if (!is_open(panel)) return;
    ndvgm_set_sensitive(ndres_child(panel->window, child), flag ? 1 : 0);
    zo_set_state(REGION_DEFINED);
}

int zo_panel_toggle(ZO_PANEL* panel, int child) {
    if (!is_open(panel)) return 0;
    return ndtkit_toggle_get(ndres_child(panel->window, child)) ? 1 : 0;
}

void zo_panel_standards_changed(ZO_INFO* info) {
    if (!info || !info->recalc_stds) return;
    SLOG("zo_panel_standards_changed", SLOG_DETAIL4, "standard values computed again");
    std_lane_spots_calc(info->img_info, info->lanes, info->bands, info->band_stdp, 1);
    info->recalc_stds = 0;
}

namespace {

// run_modal: the life of a modal panel, the window callback given.
int run_modal(ND_WIDGET parent, const ZO_PANEL_MODAL& panel, ND_CALLBACK window_callback) {
    const char* module = panel.module;
    SLOG("zo_panel_modal", SLOG_ENTRY, "<%s>, parent %p, at (%d,%d)", module ? module : "",
         (void*)parent, panel.x_percent, panel.y_percent);
    ND_WIDGET window = load("zo_panel_modal", module, panel.window);
    if (!window) {
        SLOG("zo_panel_modal", SLOG_EXIT, "not loaded, 0");
        return 0;
    }
    ndvgm_set_user(window, const_cast<ZO_PANEL_MODAL*>(&panel));
    ndres_set_callback(window, window_callback);
    attach(window, panel.children);
    if (parent) ndvgm_window_set_owner(window, parent);
    ndvgm_window_set_auto_dispose(window, 1);
    WIN_Init(window);
    if (panel.initialise) panel.initialise(window);
    zo_panel_place(window, panel.x_percent, panel.y_percent, 0);
    int r = ndvgm_window_run_modal(window);
    // a window destroyed during the run has nothing left to read
    if (r == 1 && panel.read && ndvgm_window_is_alive(window)) panel.read(window);
    ndvgm_window_destroy(window);
    SLOG("zo_panel_modal", SLOG_EXIT, "<%s> result %d", module ? module : "", r);
    return r == 1 ? 1 : 0;
}

} // namespace

int zo_panel_modal(ND_WIDGET parent, const ZO_PANEL_MODAL& panel) {
    return run_modal(parent, panel, S_panel_modal_winNfy);
}

int zo_panel_modal(ND_WIDGET parent, const char* module, std::span<const ZO_PANEL_CHILD> children,
                   void (*initialise)(ND_WIDGET window), void (*read)(ND_WIDGET window)) {
    return zo_panel_modal_at(parent, module, children, initialise, read, ZO_PANEL_X, ZO_PANEL_Y);
}

int zo_panel_modal_at(ND_WIDGET parent, const char* module,
                      std::span<const ZO_PANEL_CHILD> children,
                      void (*initialise)(ND_WIDGET window), void (*read)(ND_WIDGET window),
                      int x_percent, int y_percent) {
    return zo_panel_modal_window(parent, module, nullptr, children, initialise, read, x_percent,
                                 y_percent);
}

int zo_panel_modal_window(ND_WIDGET parent, const char* module, const char* name,
                          std::span<const ZO_PANEL_CHILD> children,
                          void (*initialise)(ND_WIDGET window), void (*read)(ND_WIDGET window),
                          int x_percent, int y_percent) {
    const ZO_PANEL_MODAL panel{.module = module,
                               .window = name,
                               .children = children,
                               .initialise = initialise,
                               .read = read,
                               .x_percent = x_percent,
                               .y_percent = y_percent};
    return run_modal(parent, panel, ModalWinNfy);
}
