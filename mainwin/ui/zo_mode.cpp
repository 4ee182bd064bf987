// zo_mode.cpp - the analysis mode, the selection mode and the interaction
// state, with the buttons and labels of the main window that show them,
// the busy indication and the closing of every panel.
//
// The three values live in the information record; these functions are
// their only writers (zo_info_init alone resets the state and the busy
// flag directly when an image is unloaded, leaving the buttons as they
// were). In an unattended run there is no window: only the values change.
// GUI thread only.

#include "mainwin/ui/zo_mode.h"

#include "assays/ui/zo_dasgrid.h"
#include "calibration/ui/im_calib.h"
#include "calibration/ui/std_blt.h"
#include "calibration/ui/std_bnd.h"
#include "calibration/ui/std_mod.h"
#include "calibration/ui/std_spt.h"
#include "core/info/zo_init.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ui/ui_tools.h"
#include "display/ui/zo_paint.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/ui/wb_dtool.h"
#include "mainwin/ui/ad_blt.h"
#include "mainwin/ui/ad_bnd.h"
#include "mainwin/ui/ad_col.h"
#include "mainwin/ui/ad_spt.h"
#include "mainwin/ui/bd_axe.h"
#include "mainwin/ui/bd_cpy.h"
#include "mainwin/ui/bd_mrk.h"
#include "mainwin/ui/def_ln.h"
#include "mainwin/ui/ed_bnd.h"
#include "mainwin/ui/fd_bg.h"
#include "mainwin/ui/fd_bnd.h"
#include "mainwin/ui/fd_grd.h"
#include "mainwin/ui/fd_ln.h"
#include "mainwin/ui/fd_spt.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "reports/ui/ui_rep.h"

TESK_PLAN* S_tesk_ptr = nullptr;
FILT_PREFS* S_filt_ptr = nullptr;

namespace {

bool colony_installation() {
    return g_SingleMode == SM_COLONY;
}

// The four analysis-mode buttons (1-D, 2-D, Blot, Colony); null entries
// without a main window.
void mode_buttons(ND_WIDGET out[4]) {
    ND_WIDGET main = zo_get_main_window();
    ND_WIDGET group = main ? ndres_child(main, ZO_MAIN_MODES) : nullptr;
    for (int i = 0; i < 4; i++)
        out[i] = group ? ndres_child(group, i) : nullptr;
}

// The selection buttons: objects, standards (plates in a colony
// installation), lanes (none in a colony installation).
void selection_buttons(ND_WIDGET out[3]) {
    ND_WIDGET main = zo_get_main_window();
    out[0] = out[1] = out[2] = nullptr;
    if (!main) return;
    if (colony_installation()) {
        ND_WIDGET group = ndres_child(main, ZO_MAIN_COLONY_SEL);
        out[0] = ndres_child(group, 0);
        out[1] = ndres_child(group, 1);
    } else {
        ND_WIDGET group = ndres_child(main, ZO_MAIN_SELECTION);
        for (int i = 0; i < 3; i++)
            out[i] = ndres_child(group, i);
    }
}

void set_label(int child, int text) {
    if (ND_WIDGET main = zo_get_main_window())
        ndtkit_label_set_text(ndres_child(main, child), zo_msg(text));
}

void sensitive(ND_WIDGET w, int on) {
    if (w) ndvgm_set_sensitive(w, on);
}

void bordered(ND_WIDGET w, int on, int dashed) {
    if (!w) return;
    ndvgm_set_sensitive(w, on);
    ndvgm_set_border(w, dashed ? ndvgm_line_dashed() : ndvgm_line_solid());
}

} // namespace

void zo_set_state(int state) {
    SLOG("zo_set_state", SLOG_ENTRY, "state %d", state);
    ZO_INFO* info = zo_get_info_ptr();
    if (g_bAutoTesk) {
        info->zo_state = state;
        SLOG("zo_set_state", SLOG_EXIT, "unattended run, stored");
        return;
    }
    ND_WIDGET modes[4], sel[3];
    mode_buttons(modes);
    selection_buttons(sel);

    int old = info->zo_state;
    if (old == EDITING_FILTERED && state != EDITING_FILTERED) {
        zo_colony_set_circles(0);
        zo_inval_img("zo_set_state");
    }
    if (old == DAS_GRID && state == SELECTING) zo_dasgrid_setstatus(1);
    info->zo_state = state;

    if (state == SELECTING) {
        for (ND_WIDGET b : modes)
            sensitive(b, 1);
        switch (info->analysis_mode) {
        case ZO_BANDS:
            sensitive(sel[0], 1), sensitive(sel[1], 1), sensitive(sel[2], 1);
            break;
        case ZO_SPOTS:
        case ZO_BLOTS:
            sensitive(sel[0], 1), sensitive(sel[1], 1), sensitive(sel[2], 0);
            break;
        case ZO_COLONIES:
            sensitive(sel[0], 1);
            if (colony_installation())
                sensitive(sel[1], 1);
            else
                sensitive(sel[1], 0), sensitive(sel[2], 0);
            break;
        default:
            break;
        }
    } else if ((state >= DEFINING_REGION && state <= EDITING) ||
               (state >= EDITING_FILTERED && state <= MKR_GRID)) {
        for (ND_WIDGET b : modes)
            sensitive(b, 0);
        for (ND_WIDGET b : sel)
            sensitive(b, 0);
    }
    if (((state >= DEFINING_REGION && state <= DEFINING_SINGLE_LANE) || state == DEFINING_GRID) &&
        zo_get_image_area())
        zo_inval_img("zo_set_state");
    SLOG("zo_set_state", SLOG_EXIT, "was %d", old);
}

int zo_get_state() {
    return zo_get_info_ptr()->zo_state;
}

int zo_analysis_set(int mode, ND_WIDGET widget) {
    SLOG("zo_analysis_set", SLOG_ENTRY, "mode %d, widget %p", mode, (void*)widget);
    ZO_INFO* info = zo_get_info_ptr();
    // an installation of one mode always works in it
    if (g_SingleMode != SM_ALL) mode = g_SingleMode;
    // a mode no plan or filter belongs to (a damaged stored state) is bands
    if (mode < ZO_BANDS || mode > ZO_BLOTS) mode = ZO_BANDS;

    ND_WIDGET modes[4], sel[3];
    mode_buttons(modes);
    selection_buttons(sel);
    for (ND_WIDGET b : modes)
        if (b) ndtkit_toggle_set(b, 0);
    info->analysis_mode = mode;

    // the button of each mode, and its plan and filter set (1-D, 2-D, blot, colony)
    static const int kButton[4] = {0, 1, 3, 2};
    static const int kPlan[4] = {0, 1, 3, 2};
    if (modes[kButton[mode]]) ndtkit_toggle_set(modes[kButton[mode]], 1);
    S_tesk_ptr = &info->tesk_plans[kPlan[mode]];
    S_filt_ptr = &info->filt_prefs[kPlan[mode]];

    int sm = info->selection_mode;
    switch (mode) {
    case ZO_BANDS:
        if (sm == 0 || sm == -1)
            zo_selection_set(ZO_SEL_OBJECTS, widget);
        else if (sm == 1 || sm == 2)
            zo_selection_set(sm, widget);
        break;
    case ZO_SPOTS:
    case ZO_BLOTS:
        if (sm == 1)
            zo_selection_set(ZO_SEL_STANDARDS, widget);
        else if (sm == 0 || sm == -1 || sm == 2)
            zo_selection_set(ZO_SEL_OBJECTS, widget);
        break;
    case ZO_COLONIES:
        if (colony_installation() && sm != 0) sm = ZO_SEL_PLATES;
        if (sm >= -1 && sm <= 2)
            zo_selection_set(ZO_SEL_OBJECTS, widget);
        else if (sm == ZO_SEL_PLATES && colony_installation())
            zo_selection_set(ZO_SEL_PLATES, widget);
        break;
    }
    if (zo_get_image_area()) zo_inval_img("zo_analysis_set");

    switch (mode) {
    case ZO_BANDS:
        bordered(sel[1], 1, 0), bordered(sel[2], 1, 0);
        set_label(ZO_MAIN_MODE_LABEL, ZO_MSG_MODE_BANDS);
        break;
    case ZO_SPOTS:
    case ZO_BLOTS:
        bordered(sel[1], 1, 0), bordered(sel[2], 0, 1);
        set_label(ZO_MAIN_MODE_LABEL, mode == ZO_SPOTS ? ZO_MSG_MODE_SPOTS : ZO_MSG_MODE_BLOTS);
        break;
    case ZO_COLONIES:
        if (colony_installation())
            bordered(sel[1], 1, 0);
        else
            bordered(sel[1], 0, 1), bordered(sel[2], 0, 1);
        set_label(ZO_MAIN_MODE_LABEL, ZO_MSG_MODE_COLONIES);
        break;
    }
    for (int i = 0; i < 3; i++)
        bordered(modes[i], 1, 0);
    SLOG("zo_analysis_set", SLOG_EXIT, "mode %d", mode);
    return mode;
}

int zo_analysis_mode() {
    return zo_get_info_ptr()->analysis_mode;
}

const char* zo_analysis_mode_name() {
    switch (zo_analysis_mode()) {
    case ZO_BANDS:
        return "Bands";
    case ZO_SPOTS:
        return "Spots";
    case ZO_COLONIES:
        return "Colonies";
    case ZO_BLOTS:
        return "Blots";
    default:
        return "Unknown";
    }
}

int zo_selection_set(int mode, ND_WIDGET widget) {
    SLOG("zo_selection_set", SLOG_ENTRY, "mode %d, widget %p", mode, (void*)widget);
    ZO_INFO* info = zo_get_info_ptr();
    ND_WIDGET sel[3];
    selection_buttons(sel);
    for (ND_WIDGET b : sel)
        if (b) ndtkit_toggle_set(b, 0);
    info->selection_mode = mode;
    switch (mode) {
    case ZO_SEL_OBJECTS: {
        if (sel[0]) ndtkit_toggle_set(sel[0], 1);
        static const int kObjects[4] = {ZO_MSG_SEL_BANDS, ZO_MSG_SEL_SPOTS, ZO_MSG_SEL_COLONIES,
                                        ZO_MSG_SEL_CELLS}; // by analysis mode
        int m = info->analysis_mode;
        if (m >= 0 && m <= 3)
            set_label(ZO_MAIN_SEL_LABEL,
                      m == ZO_COLONIES && g_bZebra ? ZO_MSG_SEL_EMBRYOS : kObjects[m]);
        break;
    }
    case ZO_SEL_STANDARDS:
        if (sel[1]) ndtkit_toggle_set(sel[1], 1);
        set_label(ZO_MAIN_SEL_LABEL, ZO_MSG_SEL_STANDARDS);
        break;
    case ZO_SEL_LANES:
        if (!colony_installation()) {
            if (sel[2]) ndtkit_toggle_set(sel[2], 1);
            set_label(ZO_MAIN_SEL_LABEL, ZO_MSG_SEL_LANES);
        }
        break;
    case ZO_SEL_PLATES:
        if (sel[1]) ndtkit_toggle_set(sel[1], 1);
        set_label(ZO_MAIN_SEL_LABEL, ZO_MSG_SEL_PLATES);
        break;
    default:
        break;
    }
    SLOG("zo_selection_set", SLOG_EXIT, "mode %d", mode);
    return mode;
}

int zo_selection_mode() {
    return zo_get_info_ptr()->selection_mode;
}

int zo_in_ok_mode() {
    return !ui_tools_active() && zo_get_info_ptr()->zo_state == SELECTING;
}

void zo_busy_pointer(int busy) {
    ND_WIDGET area = zo_get_image_area();
    if (!area) return;
    if (busy)
        ndvgm_set_cursor_shape(area, ndvgm_cursor_by_index(ND_CURSOR_BUSY), ND_CURSOR_BUSY);
    else
        ndvgm_reset_cursor(area);
}

void zo_status_hook(const char* text) {
    ND_WIDGET status = zo_get_status_line();
    if (!text || !text[0])
        mh_status_clear(status, 1);
    else
        mh_status_message(status, 1, "%s", text);
}

int zo_run_state_hook() {
    return S_tesk_mode != 0 || g_bAutoTesk ? 1 : 0;
}

void zo_install_record_hooks() {
    zo_set_busy_pointer(zo_busy_pointer);
    zo_set_status_hook(zo_status_hook);
    zo_set_run_state_hook(zo_run_state_hook);
}

int zo_status_in_use() {
    ND_WIDGET status = zo_get_status_line();
    if (!status) return 0;
    char first[4];
    return ndtkit_widget_text(status, first, sizeof first) > 0;
}

// The panels in the order they close. A panel module takes its rank by
// putting its deactivate function (zo_panel_close of its record, see
// zo_panels.h) in its slot and its header among the includes above; a slot
// stays empty until its module is built (or holds the module's stand-in).
// Every deactivate closes only an open panel, so each runs every time.
namespace {
using PANEL_CLOSE = void (*)();
const PANEL_CLOSE kPanelClose[] = {
    ui_rep_close_helpwin,        // the help window the report windows hold
    ui_tools_deactivate,         // the tools window
    zo_add_band_deactivate,      // "ad_bnd" add bands
    zo_add_blot_deactivate,      // "ad_blt" add cells
    zo_add_colony_deactivate,    // "ad_col" add colonies
    zo_add_spot_deactivate,      // "ad_spt" add spots
    zo_mark_axes_deactivate,     // "bd_axe" mark axes
    zo_copy_bounds_deactivate,   // "bd_cpy" copy bounds
    zo_mark_bounds_deactivate,   // "bd_mrk" mark bounds
    zo_def_lane_deactivate,      // "def_ln" define lanes
    zo_fd_bg_deactivate,         // "fd_bg" find background
    nullptr,                     // "fd_col" find colonies
    zo_fd_grid_deactivate,       // "fd_grd" find grid
    zo_fd_band_deactivate,       // "fd_bnd" find bands
    zo_fd_lane_deactivate,       // "fd_ln" find lanes
    zo_fd_spot_deactivate,       // "fd_spt" find spots
    zo_lane_bounds_deactivate,   // "ln_bd" lane bounds
    zo_lane_profile_deactivate,  // "ln_prf" lane profile
    zo_std_band_asgn_deactivate, // "std_bnd" band standards
    zo_std_blot_asgn_deactivate, // "std_blt" cell standards
    zo_std_mod_deactivate,       // "std_mod" modify standards
    zo_std_spot_asgn_deactivate, // "std_spt" spot standards
    zo_edit_band_deactivate,     // "ed_bnd" edit bands
    im_calibrate_deactivate,     // "im_calib" image calibration
    zo_dasgrid_deactivate,       // "das_man" manual strip grid
    wb_dtool_deactivate,         // the densitometry tool's close hook (its window stays)
};
} // namespace

void zo_close_all_panels() {
    SLOG("zo_close_all_panels", SLOG_ENTRY, "start");
    for (PANEL_CLOSE close : kPanelClose)
        if (close) close();
    SLOG("zo_close_all_panels", SLOG_EXIT, "done");
}
