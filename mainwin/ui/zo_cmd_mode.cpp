// zo_cmd_mode.cpp - the analysis and selection modes and the commands
// that belong to one analysis mode: comments, the lane tools (profile,
// background, lane bounds, densitometry tool, band normalisation), the
// blot grid's normalisation and cell names, the plate commands of colony
// mode, the spot and colony filter, the histology metrics and the strip
// installations' cut-offs and layout database.
//
// Each handler tests the analysis mode and the objects it needs and, when
// one is missing, ends without a message, leaving everything as it was.
// The densitometry tool works on a record of its own; its settings are
// copied from the information record before it opens and back after it
// closes (zo_dtool_fill, zo_dtool_store). GUI thread only.

#include "mainwin/ui/zo_cmd_mode.h"

#include "assays/bl_coord.h"
#include "assays/ui/zo_blot_norm.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/ui/zo_login.h"
#include "assays/zo_elisadb.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ui/ui_tools.h"
#include "imagefiles/io_head.h"
#include "lanes/dtool_calc.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/ui/wb_dtool.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_lane_def.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/ed_cmt.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/ui/zo_colony_cmd.h"
#include "spots/ui/zo_filter.h"
#include "spots/ui/zo_histmetrics.h"
#include "spots/ui/zo_plate.h"

#include <cstdio>

namespace {

// The tool's histology histogram kind.
constexpr int kHistologyHistogram = 6;

// Null stands for the standard panel, zo_login_activate; layout_database makes that choice each
// time it runs.
ZO_LOGIN_PANEL s_login = nullptr;

// An image record alone is not enough: without its icon the image counts as not open, and commands
// that need one end there.
int image_open(const ZO_INFO* info) {
    return info->img_ptr && info->img_ptr->icon;
}

// The panels that take this as an argument are told through it that a batch run opened them.
int in_run() {
    return S_tesk_mode != TESK_MODE_NONE;
}

// The analysis mode of each of 1051..1054 and the mode button it presses.
struct MODE_ROW {
    int mode, button;
};
// Indexed by the command id less ZO_CMD_MODE_1D, so the rows must stay in the order of the ids:
// 1053 gives index 2, which is blot mode and button 2.
const MODE_ROW kModes[4] = {
    {ZO_BANDS, 0},
    {ZO_SPOTS, 1},
    {ZO_BLOTS, 2},
    {ZO_COLONIES, 3},
};

// The id is not checked against the table, so only the four mode commands may reach this. If the
// button group is not found, the mode is still set, with a null button.
void set_analysis(int id) {
    const MODE_ROW& r = kModes[id - ZO_CMD_MODE_1D];
    ND_WIDGET group = ndres_child(zo_get_main_window(), ZO_MAIN_MODES);
    zo_analysis_set(r.mode, group ? ndres_child(group, r.button) : nullptr);
}

// set_selection: in a colony installation the objects and plates buttons
// are those of the colony selection group.
void set_selection(int id) {
    ND_WIDGET main = zo_get_main_window();
    const int colony = g_SingleMode == SM_COLONY;
    ND_WIDGET group = ndres_child(main, colony ? ZO_MAIN_COLONY_SEL : ZO_MAIN_SELECTION);
    // The lanes button is looked up in the ordinary selection group even in a colony installation,
    // so this group is kept apart from the one chosen above.
    ND_WIDGET plain = ndres_child(main, ZO_MAIN_SELECTION);
    switch (id) {
    case ZO_CMD_SEL_OBJECTS:
        zo_selection_set(ZO_SEL_OBJECTS, ndres_child(group, 0));
        break;
    case ZO_CMD_SEL_STANDARDS:
        // One command id serves two selections: plates in a colony installation, standards in any
        // other.
        zo_selection_set(colony ? ZO_SEL_PLATES : ZO_SEL_STANDARDS, ndres_child(group, 1));
        break;
    default:
        zo_selection_set(ZO_SEL_LANES, ndres_child(plain, 2));
        break;
    }
}

// blot_ready: a blot grid is defined, with its header and cells.
int blot_ready(const ZO_INFO* info) {
    // The other blot helpers use the header and cells without testing them, so this must hold
    // before selected_cell is called.
    return info->define_grid_done && info->blot_hdr && info->blot_grid;
}

// selected_cell: the first selected cell in grid order, -1 none.
int selected_cell(const ZO_INFO* info) {
    // Cells are held in one run of rows times columns: a grid of 8 by 12 is searched from index 0
    // to 95. With several cells selected, the lowest index wins and the others are ignored.
    const long n = (long)info->blot_hdr->num_rows * info->blot_hdr->num_cols;
    for (long i = 0; i < n; i++)
        if (info->blot_grid[i].flags & CELL_SELECTED) return (int)i;
    return -1;
}

// Cell normalisation needs blot mode and a complete grid; band normalisation needs band mode,
// found bands and exactly one selected band. A mode that fits neither falls through without
// effect.
void normalise(ZO_INFO* info, int id) {
    const int mode = info->analysis_mode;
    switch (id) {
    case ZO_CMD_NORM_SELECTION:
        if (mode == ZO_BLOTS) {
            if (!blot_ready(info)) return;
            const int cell = selected_cell(info);
            if (cell >= 0) zo_blot_norm_cell(info, cell);
            zo_inval_img("normalise to the cell");
        } else if (mode == ZO_BANDS && info->find_bands_done && info->band_hdr &&
                   info->num_sel_bands == 1) {
            // The last argument tells the two uses apart: 0 normalises to the selected band, 1 (in
            // the clear case below) removes the normalisation.
            zo_band_norm_band(info, 0);
        }
        break;
    case ZO_CMD_NORM_ROW:
    case ZO_CMD_NORM_COLUMN: {
        // a grid left from blot mode is normalised in any mode
        if (!blot_ready(info)) return;
        const int cell = selected_cell(info);
        if (cell >= 0) {
            if (id == ZO_CMD_NORM_ROW)
                zo_blot_norm_row(info, cell);
            else
                zo_blot_norm_col(info, cell);
        }
        // The image is invalidated even when no cell was selected and nothing was normalised.
        zo_inval_img(id == ZO_CMD_NORM_ROW ? "normalise to the row" : "normalise to the column");
        break;
    }
    default: // ZO_CMD_NORM_CLEAR
        // Unlike the row and column commands, clearing acts on the grid only while blot mode is
        // on. For bands it needs just the band header, not a selected band.
        if (mode == ZO_BLOTS && blot_ready(info)) {
            zo_blot_norm_clear(info);
            zo_inval_img("clear the normalisation");
        } else if (mode == ZO_BANDS && info->band_hdr) {
            zo_band_norm_band(info, 1);
        }
        break;
    }
}

// Only found bands are required here; the analysis mode is not tested.
void densitometry(ZO_INFO* info) {
    if (!info->find_bands_done) return;
    DT_INFO dt{};
    zo_dtool_fill(info, zo_get_image_area(), &dt);
    // no folder for print files is at hand here: the tool proposes none
    const int ok = wb_dtool_activate(&dt, "");
    // Called whatever the tool returned, because part of the settings is kept even when ok is 0;
    // zo_dtool_store decides which.
    zo_dtool_store(info, &dt, ok);
    SLOG("zo_cmd_mode", SLOG_DETAIL4, "densitometry tool: %d", ok);
}

// With no spots, or no colony region, the command ends before the dispatch below. In a mode other
// than spots and colonies no panel opens, but the step is still dispatched.
void filter(ND_WIDGET window, ZO_INFO* info) {
    if (info->analysis_mode == ZO_SPOTS) {
        if (!info->spot_region_hdr || info->spot_region_hdr->num_spots == 0) return;
        zo_filter_activate(window, 1, in_run(), info);
    } else if (info->analysis_mode == ZO_COLONIES) {
        if (!zo_colony_region(info)) return;
        zo_filter_activate(window, 0, in_run(), info);
    }
    tesk_dispatch("Filter");
}

void layout_database(ND_WIDGET window, int id) {
    if (!g_bElisa) return;
    const int create = id == ZO_CMD_CREATE_LAYOUT_DB;
    // A panel set through zo_cmd_mode_set_login is called in place of the standard one, with the
    // same arguments, and must return the same LOGIN_ codes.
    const int r = (s_login ? s_login : zo_login_activate)(window, 0, create);
    SLOG("zo_cmd_mode", SLOG_DETAIL4, "password panel: %d", r);
    if (r == LOGIN_WRONG) {
        mh_alert(MH_ALERT_INFO, "That password is not correct");
        return;
    }
    // Any result other than accepted or wrong ends here without a message, and the database is not
    // touched.
    if (r != LOGIN_ACCEPTED) return;
    if (create) {
        zo_ElisaDB_create();
        // Creating the database is followed by the Exit command, sent as if chosen from the menu;
        // adding aliases leaves the program running.
        mainNfySelMenuBar(zo_get_main_window(), ZO_CMD_EXIT);
    } else {
        zo_ElisaDB_aliases();
    }
}

} // namespace

// The record is reset first, so whatever is not filled below keeps its default value, and nothing
// from an earlier use of the record survives.
void zo_dtool_fill(const ZO_INFO* info, ND_WIDGET view, DT_INFO* dt) {
    *dt = DT_INFO{};
    dt->precision = info->decimals;
    dt->band_thick = dt->band_thick2 = info->band_thick;
    dt->band_dark = info->band_dark;
    // Without image information the value range and the vertical resolution stay at their defaults
    // from the reset.
    if (info->img_info) {
        dt->min_value = info->img_info->min_value;
        dt->max_value = info->img_info->max_value;
        dt->y_res = info->img_info->y_resolution;
        dt->y_scale = info->img_info->y_scale;
    }
    dt->std_list = info->band_stdp;
    dt->img_int_info = info->img_int_info;
    dt->band_color = info->color_bands;
    dt->lanes = info->lanes;
    dt->img_view = view;
    std::snprintf(dt->img_name, sizeof dt->img_name, "%s", info->img_name);
    std::snprintf(dt->img_path, sizeof dt->img_path, "%s", info->img_path);
    std::snprintf(dt->size_title, sizeof dt->size_title, "Mw");
    dt->bUseBounds = info->dtool_value;
    // The precision stops the read at the size of dtool_dir, so a folder that fills the whole
    // field without a closing null is not read past its end. The result is cut to fit bounds_path
    // and always terminated.
    std::snprintf(dt->bounds_path, sizeof dt->bounds_path, "%.*s", (int)sizeof info->dtool_dir,
                  info->dtool_dir);
    dt->iBackAngle = info->iBackAngle;
    dt->iLaneWidth = info->iLaneWidth;
    dt->bLowestPts = info->DTOOL_bLowestPts;
    dt->bBandSize = info->DTOOL_bBandSize;
}

// The angle, lane width, lowest points and band size settings come back only when ok is set. The
// use of bounds and their folder come back either way: with ok 0, a changed lane width is dropped
// but a changed bounds folder stays. Fields such as the band thickness are not copied back at all.
void zo_dtool_store(ZO_INFO* info, const DT_INFO* dt, int ok) {
    if (ok) {
        info->iBackAngle = dt->iBackAngle;
        info->iLaneWidth = dt->iLaneWidth;
        info->DTOOL_bLowestPts = dt->bLowestPts;
        info->DTOOL_bBandSize = dt->bBandSize;
    }
    info->dtool_value = dt->bUseBounds;
    std::snprintf(info->dtool_dir, sizeof info->dtool_dir, "%.*s", (int)sizeof dt->bounds_path,
                  dt->bounds_path);
}

// Returns the panel set before, so that a caller can put it back afterwards; null brings back the
// standard panel.
ZO_LOGIN_PANEL zo_cmd_mode_set_login(ZO_LOGIN_PANEL panel) {
    ZO_LOGIN_PANEL was = s_login;
    s_login = panel;
    return was;
}

// bOverwrite is only logged here, and an id that is not listed does nothing. The mode is read
// once, before the switch, so the cases test the mode that was on when the command arrived.
void zo_cmd_mode(ND_WIDGET widget, int id, int bOverwrite) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_cmd_mode", SLOG_ENTRY, "id %d, mode %d, selection %d, bOverwrite %d", id,
         info->analysis_mode, info->selection_mode, bOverwrite);
    ND_WIDGET window = ndvgm_window_of(widget);
    const int mode = info->analysis_mode;
    switch (id) {
    case ZO_CMD_MODE_1D:
    case ZO_CMD_MODE_2D:
    case ZO_CMD_MODE_BLOT:
    case ZO_CMD_MODE_COLONY:
        set_analysis(id);
        break;
    case ZO_CMD_SEL_OBJECTS:
    case ZO_CMD_SEL_STANDARDS:
    case ZO_CMD_SEL_LANES:
        set_selection(id);
        break;
    case ZO_CMD_COMMENTS:
        if (!image_open(info)) break;
        // The second argument is set only in a batch run whose plan has Comments equal to 2; the
        // plan pointer is tested first because it may be null.
        zo_edit_comments_activate(window, in_run() && S_tesk_ptr && S_tesk_ptr->Comments == 2);
        tesk_dispatch("Comments");
        break;
    case ZO_CMD_LANE_PROFILE:
        if (!info->find_bands_done || info->num_sel_lanes <= 0) break;
        zo_busy();
        // Without image information the profile is opened for 1 byte a pixel.
        zo_lane_profile_activate(window, info->lanes, info->img_info ? info->img_info->bytes : 1);
        zo_unbusy();
        break;
    case ZO_CMD_BACKGROUND:
        // The same command id belongs to two modes: lane background in band mode, saving the plate
        // layout in colony mode. The lane bounds command below is shared in the same way, with
        // naming a plate.
        if (mode == ZO_BANDS && info->find_bands_done)
            zo_lane_bkgd_activate(window);
        else if (mode == ZO_COLONIES)
            zo_plate_save_layout(info);
        break;
    case ZO_CMD_LANE_BOUNDS:
        if (mode == ZO_BANDS && info->find_bands_done) {
            // The question comes only when zo_could_lose reports something at stake, and No leaves
            // the bands as they are.
            if (zo_could_lose(info, ZO_BANDS) &&
                mh_alert(MH_ALERT_YES_NO, "%s", zo_msg(ZO_MSG_MAY_LOSE_BANDS)) == MH_NO)
                break;
            zo_band_lane_bounds(window, info);
        } else if (mode == ZO_COLONIES) {
            zo_name_plate(window, zo_get_image_area(), info, 0);
        }
        break;
    case ZO_CMD_DENSITOMETRY:
        densitometry(info);
        break;
    case ZO_CMD_NORM_SELECTION:
    case ZO_CMD_NORM_ROW:
    case ZO_CMD_NORM_COLUMN:
    case ZO_CMD_NORM_CLEAR:
        normalise(info, id);
        break;
    case ZO_CMD_LOAD_CELL_NAMES:
        if (mode == ZO_BLOTS && blot_ready(info)) zo_load_cell_names(info);
        break;
    case ZO_CMD_FILTER:
        filter(window, info);
        break;
    case ZO_CMD_HISTOLOGY:
        if (!image_open(info)) break;
        zo_busy();
        // The metrics are worked out before the histogram tool opens, and both are skipped when
        // the panel returns 0.
        if (zo_histmetrics_activate(window, info)) {
            zo_histology_metrics(window, info);
            ui_tools_HMhist_activate(window, zo_get_image_area(), kHistologyHistogram, nullptr);
        }
        zo_unbusy();
        break;
    case ZO_CMD_DEST_WELLS:
        // Existing plates must go before new destination wells are made. No keeps them and ends
        // the command; with no plates there is no question.
        if (info->num_colony_regions > 0) {
            if (mh_alert(MH_ALERT_YES_NO, "%s", zo_colony_msg(ZO_MSG_DELETE_PLATES)) == MH_NO)
                break;
            zo_colony_do_delete(info);
        }
        zo_fish_destination_wells(info);
        break;
    case ZO_CMD_NAME_DEST_WELL:
        // Exactly one region must be selected, as one name is given. The final 1 marks a
        // destination well, where the lane bounds command passes 0.
        if (mode == ZO_COLONIES && colony_regions_selected(info) == 1)
            zo_name_plate(window, zo_get_image_area(), info, 1);
        break;
    case ZO_CMD_POSITIVE_CUTOFFS:
        if (g_bElisa) zo_das_positive_activate(window, info, in_run());
        break;
    case ZO_CMD_CREATE_LAYOUT_DB:
    case ZO_CMD_ADD_ALIASES:
        layout_database(window, id);
        break;
    default:
        break;
    }
    SLOG("zo_cmd_mode", SLOG_EXIT, "id %d done", id);
}
