// ed_col.cpp - the Edit Colonies panel and the filter set-up of a filtered
// colony edit (see ed_col.h). The panel is a module of the panel framework
// (zo_panels.h): child 1 Done; children 0, 2 and 3 the instructions of
// plain editing, filtered editing and pick-list editing, of which the
// opening shows one. Any key pressed in the panel closes it (the image
// keeps the pointer for the clicks of the edit, so a key means the user is
// done); every close returns to state 0, and standards changed while
// editing have the bands' standard values computed again, once. Done
// resumes the Tesk engine and hands the run its next step once the window
// is gone.
//
// The decisions of the filter set-up (the report limit, how many colonies
// are marked, the marks, the status text) are made headless by
// spots/col_filter; this module gathers the record's counts and sorted list
// for them and repaints. GUI thread only.

#include "mainwin/ui/ed_col.h"

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "display/ui/zo_paint.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_panels.h"
#include "reports/info/zo_report.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/col_filter.h"
#include "spots/info/zo_colony.h"

namespace {

enum {
    ED_COL_PLAIN = 0,    // instruction of plain editing
    ED_COL_DONE = 1,     //
    ED_COL_FILTERED = 2, // instruction of filtered editing
    ED_COL_PICKING = 3,  // instruction of pick-list editing
};
enum { COLONY_FILTERS = 3 }; // the colony set of the record's filter preferences

ZO_PANEL s_panel{nullptr, "ed_col"};
int s_filtered = 0; // opened by Edit Filtered

void done(const ZO_PANEL_DESC&) {
    zo_panel_close(&s_panel);
    tesk_control(0);
    tesk_dispatch(s_filtered ? "Edit Filtered done" : "Edit done");
}

const ZO_PANEL_BUTTON kButtons[] = {{ED_COL_DONE, done}};
const ZO_PANEL_DESC kPanel{.panel = &s_panel,
                           .buttons = kButtons,
                           .close = ZO_CLOSE_SELECTS | ZO_CLOSE_STANDARDS,
                           .keys = ZO_ANY_KEY_CLOSES};

} // namespace

void zo_edit_colony_activate(ND_WIDGET main_window, ZO_INFO* info, int bFiltered, int bPicking,
                             int bZebra) {
    SLOG("zo_edit_colony_activate", SLOG_ENTRY, "info %p, filtered %d, picking %d, zebra %d",
         (void*)info, bFiltered, bPicking, bZebra);
    s_filtered = bFiltered;
    if (!zo_panel_activate(kPanel, main_window)) {
        SLOG("zo_edit_colony_activate", SLOG_EXIT, "no panel");
        return;
    }
    ND_WIDGET w = s_panel.window;
    for (int child : {ED_COL_PLAIN, ED_COL_FILTERED, ED_COL_PICKING})
        ndvgm_hide(ndres_child(w, child));

    // the counts the filtered edit works with
    if (bFiltered && info) {
        int passing = 0, manual = 0;
        const int total = zo_colony_counts(info->colonies, &passing, &manual);
        char text[256];
        col_filter_status(text, sizeof text, total, passing, manual,
                          col_filter_limit(&info->filt_prefs[COLONY_FILTERS]), bPicking);
        mh_status_message(zo_get_status_line(), 1, "%s", text);
    }

    const int shown = bPicking ? ED_COL_PICKING : bFiltered ? ED_COL_FILTERED : ED_COL_PLAIN;
    ndvgm_show(ndres_child(w, shown));
    ndvgm_window_set_title(w, bPicking    ? "Edit Pick List"
                              : bFiltered ? "Edit Filtered Colonies"
                                          : "Edit Colonies");
    SLOG("zo_edit_colony_activate", SLOG_EXIT, "open, instruction %d", shown);
}

void zo_edit_colony_deactivate() {
    zo_panel_close(&s_panel);
}

void zo_colony_edit_filter_setup(ZO_INFO* info) {
    SLOG("zo_colony_edit_filter_setup", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) {
        SLOG("zo_colony_edit_filter_setup", SLOG_EXIT, "no record");
        return;
    }
    const int limit = col_filter_limit(&info->filt_prefs[COLONY_FILTERS]);
    int passing = 0, manual = 0;
    const int total = zo_colony_counts(info->colonies, &passing, &manual);
    SPOT** list = nullptr;
    double area_sum = 0.0;
    const int n = zo_process_colony_bin(info, &list, &area_sum);
    const int to_mark = col_filter_to_mark(n, limit, total);
    zo_colony_set_circles(1);
    const int marked = col_filter_mark(info->colonies, list, list ? n : 0, to_mark);
    zo_inval_img("colonies marked for the filtered edit");
    kx_free(list);
    SLOG("zo_colony_edit_filter_setup", SLOG_EXIT, "%d colonies, %d pass, %d marked", total, n,
         marked);
}
