// zo_panels.cpp - the panel framework (see zo_panels.h): the opening
// sequence of modeless panels, their closing protocol, instruction steps,
// the ready and toggle accessors, and the life of a modal panel.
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

} // namespace

int zo_panel_open(ZO_PANEL* panel, ND_WIDGET parent, ND_CALLBACK window_callback,
                  std::span<const ZO_PANEL_CHILD> children, int x_percent, int y_percent,
                  int keep_old) {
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
    if (parent) ndvgm_window_set_owner(window, parent);
    ndvgm_window_set_auto_dispose(window, 1);
    WIN_Init(window);
    panel->window = window;
    zo_panel_place(window, x_percent, y_percent, 0);
    ndvgm_window_show(window);
    SLOG("zo_panel_open", SLOG_EXIT, "<%s> open, window %p, 1", module, (void*)window);
    return 1;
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
    SLOG("zo_panel_modal", SLOG_ENTRY, "<%s>, parent %p, at (%d,%d)", module ? module : "",
         (void*)parent, x_percent, y_percent);
    ND_WIDGET window = load("zo_panel_modal", module, name);
    if (!window) {
        SLOG("zo_panel_modal", SLOG_EXIT, "not loaded, 0");
        return 0;
    }
    ndres_set_callback(window, ModalWinNfy);
    attach(window, children);
    if (parent) ndvgm_window_set_owner(window, parent);
    ndvgm_window_set_auto_dispose(window, 1);
    WIN_Init(window);
    if (initialise) initialise(window);
    zo_panel_place(window, x_percent, y_percent, 0);
    int r = ndvgm_window_run_modal(window);
    // a window destroyed during the run has nothing left to read
    if (r == 1 && read && ndvgm_window_is_alive(window)) read(window);
    ndvgm_window_destroy(window);
    SLOG("zo_panel_modal", SLOG_EXIT, "<%s> result %d", module ? module : "", r);
    return r == 1 ? 1 : 0;
}
