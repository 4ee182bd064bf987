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
// next step may open this panel again. A close by the user (close box,
// Escape) drops the cells assigned and ends a Tesk run that opened the
// panel. What the assignment panels share is std_asgn's.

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
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

namespace {

enum {
    BLT_LAST_LINE = 2,
    BLT_CURVE = 3,
    BLT_OK = 4,
    BLT_CANCEL = 5,
    BLT_SET = 6,
    BLT_SKIP = 7,
};

STD_ASGN_PANEL s_live{{nullptr, "std_blt"}, 0, {}};
int s_last_curve = -1; // the curve entry of the last OK; -1 none yet

ND_WIDGET child(int index) {
    return ndres_child(s_live.panel.window, index);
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

// OK: merge the cells assigned.
void ok(const ZO_PANEL_DESC& panel) {
    ZO_INFO* info = zo_get_info_ptr();
    const int curve = ndtkit_option_get_index(child(BLT_CURVE)) + 1;
    SLOG("zo_std_blot_asgn", SLOG_ENTRY, "OK, curve %d, %d standards", curve,
         info->assign_stds ? info->assign_stds->num_points : 0);
    const bool merged = merge(info, curve);
    info->img_edited = 1;
    std_asgn_renew(&info->assign_stds);
    if (!merged) mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_STDS_NOT_MERGED));
    s_last_curve = curve - 1;
    std_asgn_finish(panel, "Blot Assign stds");
    SLOG("zo_std_blot_asgn", SLOG_EXIT, "merged %d", merged ? 1 : 0);
}

// the curve chosen at the last OK
void restore(ND_WIDGET window) {
    if (s_last_curve != -1) ndtkit_option_set_index(ndres_child(window, BLT_CURVE), s_last_curve);
}

constexpr STD_ASGN_ROW kRow{.live = &s_live,
                            .path = &ZO_INFO::std_file_blots,
                            .last_line = BLT_LAST_LINE,
                            .skip = BLT_SKIP,
                            .set = BLT_SET,
                            .skip_op = "Blot Skip Assign stds",
                            .repaint = "zo_std_blot_asgn",
                            .drop = std_asgn_drop_assigned,
                            .restore = restore};
constexpr ZO_PANEL_BUTTON kButtons[] = {{BLT_OK, ok},
                                        {BLT_CANCEL, std_asgn_cancel_press},
                                        {BLT_SET, std_asgn_set_press},
                                        {BLT_SKIP, std_asgn_skip_press}};
constexpr ZO_PANEL_CHILD kChildren[] = {{BLT_CURVE, CBoxPassNfy}};
constexpr ZO_PANEL_DESC kPanel = std_asgn_panel(kRow, kButtons, kChildren);

} // namespace

void zo_std_blot_asgn_activate(ND_WIDGET parent, int in_tesk) {
    std_asgn_activate(kPanel, parent, in_tesk, "zo_std_blot_asgn_activate");
}

void zo_std_blot_asgn_deactivate() {
    zo_panel_close(&s_live.panel);
}

ND_WIDGET zo_std_blot_asgn_window() {
    return std_asgn_window(&s_live);
}

void zo_std_blot_next_line(char* buffer, long size) {
    std_asgn_next_line(&s_live.file, buffer, size);
}
