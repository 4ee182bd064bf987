// std_blt.cpp - the blot standards assignment panel, window "std_blt_win"
// of module "std_blt" (see std_blt.h).
//
// Children by index: 0, 1 and 2 the instruction lines (2 set here, with or
// without Skip); 3 the curve (entry 0 Log, any other Linear); 4 OK; 5
// Cancel; 6 the standard set toggle; 7 Skip.
//
// The blot mouse handler collects the cells made standards in the record's
// working list (assign_stds), a marker per cell: x 0, y the cell's volume,
// its value, and the cell's centre in (ix, iy). OK merges them into the
// blot standards list (the list in the slot of blot_cstdp). Every way the
// panel ends closes the standard set file; the buttons store its path for
// the next opening first, and only then hand on to the Tesk engine, whose
// next step may open this panel again.

#include "calibration/ui/std_blt.h"

#include "assays/bl_coord.h"
#include "calibration/std_int.h"
#include "calibration/std_lane.h"
#include "calibration/std_sort.h"
#include "calibration/ui/std_asgn.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum {
    BLT_LAST_LINE = 2,
    BLT_CURVE = 3,
    BLT_OK = 4,
    BLT_CANCEL = 5,
    BLT_SET = 6,
    BLT_SKIP = 7,
};

ZO_PANEL s_panel{nullptr, "std_blt"};
int s_in_tesk = 0;     // opened by a Tesk run
STD_SETFILE s_file{};  // the standard set file
int s_last_curve = -1; // the curve entry of the last OK; -1 none yet

ND_WIDGET child(int index) {
    return ndres_child(s_panel.window, index);
}

// blot_list: the blot standards list, made when the record has none yet;
// null when it cannot be.
STDLIST* blot_list(ZO_INFO* info) {
    if (!info->blot_cstdp) return nullptr;
    if (!info->blot_cstdp[0]) info->blot_cstdp[0] = std_new_list();
    return info->blot_cstdp[0];
}

// merge: the working list into the blot standards list, each cell under a
// marker flagged a standard, the curve set and the concentrations
// computed. false when some marker could not be merged.
bool merge(ZO_INFO* info, int curve) {
    STDLIST* list = blot_list(info);
    const STDLIST* work = info->assign_stds;
    BLOT_HDR* hdr = info->blot_hdr;
    BLOT_CELL* cells = info->blot_grid;
    const long long ncells = hdr && cells ? (long long)hdr->num_rows * hdr->num_cols : 0;
    bool merged = true;
    for (int i = 0; work && i < work->num_points; i++) {
        MARKER m;
        if (!std_get_marker(work, i, &m)) continue;
        m.flags = (m.flags | MARKER_ACTIVE) & ~MARKER_SELECTED;
        if (!list || !std_set_marker(list, &m)) merged = false;
        int index, row, col;
        if (zo_blot_cell_at(m.ix, m.iy, hdr, cells, &index, &row, &col) >= 0 && index < ncells)
            cells[index].flags |= CELL_STANDARD;
    }
    if (list) list->int_method = curve == 1 ? STD_LOG : STD_LINEAR;
    std_blot_conc_calc(hdr, cells, list);
    return merged;
}

// finish: the end every button shares: the file's path kept (when the
// panel ends with a file open) and the file closed, the panel closed and
// the image repainted; then the Tesk step is handed on (last_op) or the run
// cancelled (null).
void finish(ZO_INFO* info, const char* last_op) {
    std_asgn_store_path(&s_file, info->std_file_blots);
    std_asgn_close(&s_file);
    zo_set_state(SELECTING);
    zo_panel_close(&s_panel);
    zo_inval_img("zo_std_blot_asgn");
    if (last_op)
        std_asgn_dispatch(last_op);
    else
        std_asgn_cancel();
}

// OK: merge the cells assigned.
int S_PBut4Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    ZO_INFO* info = zo_get_info_ptr();
    const int curve = ndtkit_option_get_index(child(BLT_CURVE)) + 1;
    SLOG("zo_std_blot_asgn", SLOG_ENTRY, "OK, curve %d, %d standards", curve,
         info->assign_stds ? info->assign_stds->num_points : 0);
    const bool merged = merge(info, curve);
    info->img_edited = 1;
    std_asgn_renew(&info->assign_stds);
    if (!merged) mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_STDS_NOT_MERGED));
    s_last_curve = curve - 1;
    finish(info, "Blot Assign stds");
    SLOG("zo_std_blot_asgn", SLOG_EXIT, "merged %d", merged ? 1 : 0);
    return 0;
}

// Cancel: the cells assigned are dropped and the run ends.
int S_PBut5Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    ZO_INFO* info = zo_get_info_ptr();
    std_asgn_renew(&info->assign_stds);
    finish(info, nullptr);
    return 0;
}

// The standard set toggle.
int S_PBut6Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    std_asgn_toggle_file(w, &s_file);
    return 0;
}

// Skip: the cells assigned are dropped and the run goes on.
int S_PBut7Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    ZO_INFO* info = zo_get_info_ptr();
    std_asgn_renew(&info->assign_stds);
    finish(info, "Blot Skip Assign stds");
    return 0;
}

// The window: a close by the user (close box, Escape) drops the cells
// assigned and, in a Tesk run, ends the run, which would otherwise wait
// for a step that never ends.
int S_std_blt_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        bool cancel = false;
        if (zo_panel_user_close(&s_panel)) {
            ZO_INFO* info = zo_get_info_ptr();
            std_asgn_renew(&info->assign_stds);
            zo_inval_img("S_std_blt_winNfy");
            cancel = s_in_tesk != 0;
        }
        return std_asgn_window_closed(w, message, &s_file, cancel);
    }
    int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

} // namespace

void zo_std_blot_asgn_activate(ND_WIDGET parent, int in_tesk) {
    SLOG("zo_std_blot_asgn_activate", SLOG_ENTRY, "parent %p, Tesk %d", (void*)parent, in_tesk);
    static const ZO_PANEL_CHILD kChildren[] = {
        {BLT_CURVE, CBoxPassNfy}, {BLT_OK, S_PBut4Nfy},   {BLT_CANCEL, S_PBut5Nfy},
        {BLT_SET, S_PBut6Nfy},    {BLT_SKIP, S_PBut7Nfy},
    };
    if (!zo_panel_open(&s_panel, parent, S_std_blt_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0)) {
        SLOG("zo_std_blot_asgn_activate", SLOG_EXIT, "no panel");
        return;
    }
    // a file still open belonged to an instance that went with its owner
    std_asgn_close(&s_file);
    s_in_tesk = in_tesk;
    std_asgn_instructions(s_panel.window, BLT_LAST_LINE, BLT_SKIP, in_tesk);
    if (s_last_curve != -1) ndtkit_option_set_index(child(BLT_CURVE), s_last_curve);
    std_asgn_open(&s_file, zo_get_info_ptr()->std_file_blots);
    std_asgn_show_file(child(BLT_SET), &s_file);
    SLOG("zo_std_blot_asgn_activate", SLOG_EXIT, "open, file %d", std_asgn_is_open(&s_file));
}

void zo_std_blot_asgn_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_std_blot_asgn_window() {
    return ndvgm_window_is_alive(s_panel.window) ? s_panel.window : nullptr;
}

void zo_std_blot_next_line(char* buffer, long size) {
    std_asgn_next_line(&s_file, buffer, size);
}
