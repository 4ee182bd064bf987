// std_bnd.cpp - the band standards assignment panel, window "std_bnd_win"
// of module "std_bnd" (see std_bnd.h).
//
// Children by index: 0, 1 and 2 the instruction lines (2 set here, with or
// without Skip); 3 OK; 4 Cancel; 5 the curve (entries 0, 1, 2: Reciprocal,
// Log, Linear); 6 the standard set toggle; 7 the repeat toggle; 8 Skip.
//
// The band mouse handler collects the bands made standards in the record's
// working list (assign_stds); OK merges them into the band standards list
// (the list in slot 0 of band_stdp). A standard whose position rounds to
// that of a standard already in the list (or merged before it) is refused,
// so that one band never carries two standards; the others are merged and
// one alert says that some were not.
//
// Every way the panel ends closes the standard set file; the buttons store
// its path for the next opening first, and only then hand on to the Tesk
// engine, whose next step may open this panel again with that file. A
// close by the user (close box, Escape) drops the standards assigned and
// ends a Tesk run that opened the panel. What the assignment panels share
// is std_asgn's.

#include "calibration/ui/std_bnd.h"

#include "calibration/std_find.h"
#include "calibration/std_int.h"
#include "calibration/std_sort.h"
#include "calibration/ui/std_asgn.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cmath>

namespace {

enum {
    BND_LAST_LINE = 2,
    BND_OK = 3,
    BND_CANCEL = 4,
    BND_CURVE = 5,
    BND_SET = 6,
    BND_REPEAT = 7,
    BND_SKIP = 8,
};

// The curve entries and the methods they stand for.
constexpr int kCurveMethods[] = {STD_RECIPROCAL, STD_LOG, STD_LINEAR};
constexpr int kCurves = 3;

STD_ASGN_PANEL s_live{{nullptr, "std_bnd"}, 0, {}};

ND_WIDGET child(int index) {
    return ndres_child(s_live.panel.window, index);
}

// show_repeat: the repeat toggle is usable only while a file is open;
// without one it goes off.
void show_repeat() {
    ND_WIDGET repeat = child(BND_REPEAT);
    if (std_asgn_is_open(&s_live.file)) {
        ndvgm_set_sensitive(repeat, 1);
    } else {
        ndtkit_toggle_set(repeat, 0);
        ndvgm_set_sensitive(repeat, 0);
    }
}

// band_list: the band standards list, made when the record has none yet;
// null when it cannot be.
STDLIST* band_list(ZO_INFO* info) {
    if (!info->band_stdp) return nullptr;
    if (!info->band_stdp[0]) info->band_stdp[0] = std_new_list();
    return info->band_stdp[0];
}

long round_half_up(double v) {
    return (long)std::floor(v + 0.5);
}

// duplicate: whether list holds a standard at m's rounded position. The
// list is searched as it stands: cleaning it here would reorder it under
// the merge.
bool duplicate(STDLIST* list, const MARKER& m) {
    list->clean = 1;
    int i = std_nearest_marker(list, m.x, m.y);
    list->clean = 0;
    MARKER near;
    return i >= 0 && std_get_marker(list, i, &near) &&
           round_half_up(near.x) == round_half_up(m.x) &&
           round_half_up(near.y) == round_half_up(m.y);
}

// merge: the working list into the band standards list with the method of
// the curve entry; the inactive fillers purged. false when some standard
// was refused or could not be added.
bool merge(ZO_INFO* info, int entry) {
    STDLIST* list = band_list(info);
    const STDLIST* work = info->assign_stds;
    bool merged = true;
    for (int i = 0; work && i < work->num_points; i++) {
        MARKER m;
        if (!std_get_marker(work, i, &m)) continue;
        if (!list || duplicate(list, m)) {
            merged = false;
            continue;
        }
        m.flags = (m.flags | MARKER_ACTIVE) & ~MARKER_SELECTED;
        if (!std_set_marker(list, &m)) merged = false;
    }
    if (entry >= 0 && entry < kCurves) info->band_int_method = kCurveMethods[entry];
    if (list) {
        list->int_method = info->band_int_method;
        std_purge_inactive(list);
    }
    return merged;
}

// OK: merge the standards assigned.
void ok(const ZO_PANEL_DESC& panel) {
    ZO_INFO* info = zo_get_info_ptr();
    const int entry = ndtkit_option_get_index(child(BND_CURVE));
    SLOG("zo_std_band_asgn", SLOG_ENTRY, "OK, curve %d, %d standards", entry,
         info->assign_stds ? info->assign_stds->num_points : 0);
    const bool merged = merge(info, entry);
    std_asgn_renew(&info->assign_stds);
    info->recalc_stds = 1;
    info->img_edited = 1;
    if (!merged) mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_STDS_NOT_MERGED));
    info->band_asgn_choice = ndtkit_toggle_get(child(BND_REPEAT)) ? 1 : 0;
    std_asgn_finish(panel, "Bands Assign stds");
    SLOG("zo_std_band_asgn", SLOG_EXIT, "merged %d, method %d", merged ? 1 : 0,
         info->band_int_method);
}

// The standard set toggle; the repeat toggle follows it.
void set_file(const ZO_PANEL_DESC& panel) {
    std_asgn_set_press(panel);
    show_repeat();
}

// the curve of the record's band_int_method
void restore(ND_WIDGET window) {
    const int method = zo_get_info_ptr()->band_int_method;
    for (int e = 0; e < kCurves; e++)
        if (kCurveMethods[e] == method) ndtkit_option_set_index(ndres_child(window, BND_CURVE), e);
}

// Skip hands the run the step OK would
constexpr STD_ASGN_ROW kRow{.live = &s_live,
                            .path = &ZO_INFO::std_file_bands,
                            .last_line = BND_LAST_LINE,
                            .skip = BND_SKIP,
                            .set = BND_SET,
                            .skip_op = "Bands Assign stds",
                            .repaint = "zo_std_band_asgn",
                            .drop = std_asgn_drop_assigned,
                            .restore = restore};
constexpr ZO_PANEL_BUTTON kButtons[] = {{BND_OK, ok},
                                        {BND_CANCEL, std_asgn_cancel_press},
                                        {BND_SET, set_file},
                                        {BND_SKIP, std_asgn_skip_press}};
constexpr ZO_PANEL_CHILD kChildren[] = {{BND_CURVE, CBoxPassNfy}, {BND_REPEAT, PButIgnoreNfy}};
constexpr ZO_PANEL_DESC kPanel = std_asgn_panel(kRow, kButtons, kChildren);

} // namespace

void zo_std_band_asgn_activate(ND_WIDGET parent, int in_tesk) {
    if (!std_asgn_activate(kPanel, parent, in_tesk, "zo_std_band_asgn_activate")) return;
    ndtkit_toggle_set(child(BND_REPEAT),
                      std_asgn_is_open(&s_live.file) && zo_get_info_ptr()->band_asgn_choice > 0);
    show_repeat();
    SLOG("zo_std_band_asgn_activate", SLOG_EXIT, "repeat %d", zo_std_band_file_repeat());
}

void zo_std_band_asgn_deactivate() {
    zo_panel_close(&s_live.panel);
}

ND_WIDGET zo_std_band_asgn_window() {
    return std_asgn_window(&s_live);
}

int zo_std_band_file_repeat() {
    return zo_panel_toggle(&s_live.panel, BND_REPEAT);
}

void zo_std_band_next_value(char* buffer, long size) {
    if (!buffer || size <= 0) return;
    if (std_asgn_next_line(&s_live.file, buffer, size)) return;
    if (!std_asgn_is_open(&s_live.file) || !zo_std_band_file_repeat()) return;
    // the end of one lane's values; the next lane starts from the top
    ndcore_strlcpy(buffer, "-1", (size_t)size);
    if (std_asgn_reopen(&s_live.file)) return;
    std_asgn_show_file(child(BND_SET), &s_live.file);
    show_repeat();
}
