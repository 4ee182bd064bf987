// zo_cmd_objects.cpp - the object commands of the analysis modes: Define,
// Edit, Edit filtered, Add, Delete, Select all, Deselect all, Modify
// standards, Find, Name, Quantify, Mark axes, Mark bounds and Copy bounds,
// for bands, spots, colonies (plates) and blot cells.
//
// Each command switches on the analysis mode and, where it matters, on the
// selection mode, tests that the objects it works on exist and then opens a
// panel and sets the interaction state, or runs the mode's operation. A
// command whose objects are missing ends without a message and changes
// nothing. Questions before losing work are skipped while a batch run goes
// on whose plan does not ask (bOverwrite). The panels set the state back to
// SELECTING when they close.

#include "assays/info/zo_blot.h"
#include "assays/ui/zo_blot_cmd.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/bl_coord.h"
#include "calibration/std_sort.h"
#include "calibration/ui/std_blt.h"
#include "calibration/ui/std_bnd.h"
#include "calibration/ui/std_spt.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ui/zo_paint.h"
#include "lanes/info/zo_band.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_band_mark.h"
#include "lanes/ui/zo_band_mouse.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/ad_blt.h"
#include "mainwin/ui/ad_bnd.h"
#include "mainwin/ui/ad_col.h"
#include "mainwin/ui/ad_spt.h"
#include "mainwin/ui/def_ln.h"
#include "mainwin/ui/ed_bnd.h"
#include "mainwin/ui/ed_col.h"
#include "mainwin/ui/ed_grd.h"
#include "mainwin/ui/ed_spt.h"
#include "mainwin/ui/fd_col.h"
#include "mainwin/ui/fd_grd.h"
#include "mainwin/ui/fd_ln.h"
#include "mainwin/ui/fd_spt.h"
#include "mainwin/ui/refd_bnd.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot.h"
#include "spots/ui/zo_colony_cmd.h"
#include "spots/ui/zo_spot_cmd.h"
#include "spots/ui/zo_spot_mark.h"

namespace {

// What the lane count panel chose.
enum { LANES_CANCELLED = -1, LANES_FOUND = 0, LANES_SINGLE = 1, LANES_EVEN = 2 };

// Gives 1 while the run mode is anything but TESK_MODE_NONE, else 0. The commands branch on it,
// and some pass it on to a panel as an argument.
int in_run() {
    return S_tesk_mode != TESK_MODE_NONE;
}

// yes: asks text as a yes/no question; 1 only on Yes.
int yes(const char* text) {
    // Any answer other than MH_YES counts as no consent, so the callers that destroy objects use
    // this form. The text goes in as an argument to "%s", so a percent sign in a message is not
    // read as a format.
    return mh_alert(MH_ALERT_YES_NO, "%s", text) == MH_YES;
}

// refused: asks text as a yes/no question; 1 only on No.
int refused(const char* text) {
    // Not the opposite of yes(): an answer that is neither Yes nor No gives 0 in both, and here 0
    // lets the caller go on.
    return mh_alert(MH_ALERT_YES_NO, "%s", text) == MH_NO;
}

// ---------------------------------------------------------------------------
// Bands

void define_bands(ND_WIDGET widget, ZO_INFO* info, int bOverwrite) {
    // The question comes up only when lanes exist and bOverwrite is 0. Leaving here keeps the
    // lanes and opens no panel.
    if (info->find_bands_done && !bOverwrite && !yes(zo_msg(ZO_MSG_REDEFINE_LANES))) return;
    const int r = zo_lane_info_activate(widget, info);
    SLOG("zo_cmd_objects", SLOG_DETAIL4, "lane count panel: %d", r);
    // Only 0 to 2 are usable choices. Both -1 and, say, 3 cancel the run here, before the old
    // lanes are touched.
    if (r == LANES_CANCELLED || r < LANES_CANCELLED || r > LANES_EVEN) {
        tesk_cancel();
        return;
    }
    // The old lanes are dropped only now, after the panel gave a valid choice, so cancelling the
    // panel keeps them. img_edited is set only when there was something to drop.
    if (info->find_bands_done) {
        zo_band_destroy(info);
        zo_band_reinit(info);
        info->img_edited = 1;
    }
    info->annot_off = 0;
    switch (r) {
    case LANES_FOUND:
        zo_fd_lane_activate(widget);
        zo_set_state(DEFINING_BLOCK);
        break;
    case LANES_SINGLE:
        zo_def_lane_activate(widget);
        zo_set_state(DEFINING_SINGLE_LANE);
        break;
    // The range test above leaves LANES_EVEN as the one value that arrives here. It opens the same
    // panel as LANES_FOUND, and only the interaction state tells the two apart.
    default:
        zo_fd_lane_activate(widget);
        zo_set_state(DEFINING_BLOCK_NONAUTO);
        break;
    }
}

// First finds out whether the current selection mode has anything selected, so that no question is
// asked about an empty selection. Lanes and standards need an answer first; bands and regions are
// deleted without one.
void delete_bands(ZO_INFO* info) {
    const int mode = info->selection_mode;
    int any = 0;
    switch (mode) {
    case ZO_SEL_OBJECTS:
        any = info->num_sel_bands > 0;
        break;
    case ZO_SEL_STANDARDS:
        // Either count is enough: no selected standards but two selected standard lines still
        // gives any = 1.
        any = info->num_sel_band_stds > 0 || info->num_sel_band_lines > 0;
        break;
    case ZO_SEL_LANES:
        any = info->num_sel_lanes > 0;
        break;
    // Every selection mode not named above is judged by the number of selected regions.
    default:
        any = info->num_sel_regions > 0;
        break;
    }
    if (!any) return;
    if (mode == ZO_SEL_LANES && refused(zo_msg(ZO_MSG_DELETE_LANES))) return;
    if (mode == ZO_SEL_STANDARDS && refused(ui_msg(UI_MSG_DELETE_STANDARDS))) return;
    // The mode is passed along, so the delete works on the same kind of object that was counted
    // and asked about above.
    zo_do_delete(info, mode);
}

// The selection mode decides what is added. The test for found bands sits in the separate cases
// because adding lanes must also work before there are any.
void add_bands(ND_WIDGET widget, ZO_INFO* info) {
    switch (info->selection_mode) {
    case ZO_SEL_OBJECTS:
        if (!info->find_bands_done) return;
        zo_add_band_activate(widget);
        zo_set_state(ADDING);
        break;
    case ZO_SEL_STANDARDS:
        if (!info->find_bands_done) return;
        zo_std_band_asgn_activate(widget, in_run());
        zo_set_state(ASSIGN_STDS);
        break;
    case ZO_SEL_LANES: // new lanes are added by defining them
        // Sends Define through the menu bar entry instead of calling define_bands here. No ADDING
        // state is set, since the Define command sets its own.
        mainNfySelMenuBar(widget, ZO_CMD_DEFINE);
        break;
    default:
        break;
    }
}

// Outside a run the user is asked first if bands could be lost, and the panel is then simply
// opened. In a run there is no such question, and the panel call is enclosed by a hold on the run.
void find_bands(ND_WIDGET widget, ZO_INFO* info) {
    if (!in_run()) {
        if (zo_could_lose(info, ZO_BANDS) && refused(zo_msg(ZO_MSG_MAY_LOSE_BANDS))) return;
        zo_refd_band_activate(widget, info);
        return;
    }
    // the panel runs the finder itself: the run waits until it closes
    tesk_control(1);
    zo_refd_band_activate(widget, info);
    // The hold is released before the step is dispatched. Each tesk_control(1) needs this matching
    // 0, so a new return placed between the two must release it as well.
    tesk_control(0);
    tesk_dispatch("Find Bands");
}

// Define and Add are handled ahead of the find_bands_done test because they can start from an
// image without lanes. Every other command ends silently until that flag is set. Of the band
// commands only Define looks at bOverwrite.
void band_command(ND_WIDGET widget, int id, ZO_INFO* info, int bOverwrite) {
    ND_WIDGET area = zo_get_image_area();
    if (id == ZO_CMD_DEFINE) {
        define_bands(widget, info, bOverwrite);
        return;
    }
    if (id == ZO_CMD_ADD) {
        add_bands(widget, info);
        return;
    }
    if (!info->find_bands_done) return;
    switch (id) {
    case ZO_CMD_EDIT:
        // Plain Edit starts from an empty selection. Edit filtered does not clear it, and passes 1
        // instead of 0 to the same panel.
        zo_band_clear_all(area, info);
        zo_edit_band_activate(widget, info, 0);
        zo_set_state(EDITING);
        break;
    case ZO_CMD_EDIT_FILTERED:
        zo_edit_band_activate(widget, info, 1);
        zo_set_state(EDITING_FILTERED);
        break;
    case ZO_CMD_SELECT_ALL:
        zo_band_select_all(area, info);
        break;
    case ZO_CMD_DESELECT_ALL:
        zo_band_clear_all(area, info);
        break;
    case ZO_CMD_DELETE:
        delete_bands(info);
        break;
    case ZO_CMD_MODIFY_STDS:
        // Exactly one standard line must be selected; with none or with two the command does
        // nothing.
        if (info->selection_mode == ZO_SEL_STANDARDS && info->num_sel_band_lines == 1)
            zo_band_mod_std(widget, info);
        break;
    case ZO_CMD_FIND:
        find_bands(widget, info);
        break;
    case ZO_CMD_NAME:
        zo_name_band(widget, area, info);
        break;
    case ZO_CMD_QUANTIFY:
        // With lanes as the selection mode the selected lanes count and the second argument is 1.
        // In every other mode the selected bands count and it is 0.
        if (info->selection_mode == ZO_SEL_LANES) {
            if (info->num_sel_lanes > 0) zo_band_quantify(info, 1);
        } else if (info->num_sel_bands > 0) {
            zo_band_quantify(info, 0);
        }
        break;
    case ZO_CMD_MARK_AXES:
        // The marks work on a single band, so a selection of none or of several ends here without
        // marking.
        if (info->num_sel_bands != 1) break;
        zo_band_mark_axes(widget, info);
        zo_inval_img("Mark Axes");
        break;
    case ZO_CMD_MARK_BOUNDS:
        if (info->num_sel_bands == 1) zo_band_mark_bounds(widget, info);
        break;
    case ZO_CMD_COPY_BOUNDS:
        zo_band_copy_bounds(widget, info);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Spots

void define_spots(ND_WIDGET widget, ZO_INFO* info, int bOverwrite) {
    const int had_spots = info->find_spots_done != 0;
    if (had_spots) {
        // The question precedes spot_destroy, so any answer but Yes leaves the existing spots as
        // they were.
        if (!bOverwrite && !yes(zo_msg(ZO_MSG_REDEFINE_SPOTS))) return;
        spot_destroy(info);
        zo_spot_reinit(info);
        info->img_edited = 1;
    }
    info->annot_off = 0;
    if (g_bNSF) { // the whole image is the region: nothing to draw
        zo_nsf_defineregion(info);
        if (!had_spots) {
            info->find_spots_done = 1;
            zo_inval_img("NSF Define");
        }
        // a run's Define step ends once the region is there
        if (in_run() && info->spot_region_done) tesk_dispatch("Spots Define region done");
        // The return skips the region panel and the DEFINING_REGION state below, which are for a
        // region drawn by the user.
        return;
    }
    zo_fd_spot_activate(widget, in_run());
    zo_set_state(DEFINING_REGION);
}

// Selected spots go without a question, selected standards only after one, and other selection
// modes delete nothing. Unlike the band delete, zo_spot_delete is handed no mode, only info.
void delete_spots(ZO_INFO* info) {
    switch (info->selection_mode) {
    case ZO_SEL_OBJECTS:
        if (info->num_sel_spots <= 0) return;
        break;
    case ZO_SEL_STANDARDS:
        if (info->num_sel_spot_stds <= 0 || refused(ui_msg(UI_MSG_DELETE_STANDARDS))) return;
        break;
    default:
        return;
    }
    zo_spot_delete(info);
}

void find_spots(ND_WIDGET widget, ZO_INFO* info, int bOverwrite) {
    // By hand, Find needs spots that were defined before. A run passes this test without them.
    if (!in_run() && !info->find_spots_done) return;
    // The tests run from left to right, so the question appears only if spots could be lost and
    // bOverwrite is 0. This holds in a run too, unlike Find for bands.
    if (zo_could_lose(info, ZO_SPOTS) && !bOverwrite && refused(zo_msg(ZO_MSG_REFIND_SPOTS)))
        return;
    // All three are needed to search without a panel: a run, g_bNSF and a plan to take the
    // settings from. If one is missing, the panel opens.
    if (in_run() && g_bNSF && S_tesk_ptr)
        vis_spots_noGUI(info, S_tesk_ptr);
    else
        zo_vis_spot_activate(widget, info, 1, in_run(), 0);
}

// Define and Find come before the find_spots_done test: Define creates what the flag stands for,
// and Find makes its own test, which lets a run through. All other commands need the flag.
void spot_command(ND_WIDGET widget, int id, ZO_INFO* info, int bOverwrite) {
    ND_WIDGET area = zo_get_image_area();
    switch (id) {
    case ZO_CMD_DEFINE:
        define_spots(widget, info, bOverwrite);
        return;
    case ZO_CMD_FIND:
        find_spots(widget, info, bOverwrite);
        return;
    default:
        break;
    }
    if (!info->find_spots_done) return;
    switch (id) {
    case ZO_CMD_EDIT:
        // Only plain Edit clears the selection first; the filtered form below leaves it as it is.
        zo_spot_clear_all(area, info);
        zo_edit_spot_activate(widget, info, 0);
        zo_set_state(EDITING);
        break;
    case ZO_CMD_EDIT_FILTERED:
        zo_edit_spot_activate(widget, info, 1);
        zo_set_state(EDITING_FILTERED);
        break;
    case ZO_CMD_SELECT_ALL:
        zo_spot_select_all(area, info);
        break;
    case ZO_CMD_DESELECT_ALL:
        zo_spot_clear_all(area, info);
        break;
    case ZO_CMD_ADD:
        // Selection modes other than objects and standards add nothing and leave the interaction
        // state alone.
        if (info->selection_mode == ZO_SEL_OBJECTS) {
            zo_add_spot_activate(widget);
            zo_set_state(ADDING);
        } else if (info->selection_mode == ZO_SEL_STANDARDS) {
            zo_std_spot_asgn_activate(widget, in_run());
            zo_set_state(ASSIGN_STDS);
        }
        break;
    case ZO_CMD_DELETE:
        delete_spots(info);
        break;
    case ZO_CMD_NAME:
        zo_spot_name(widget, area, info);
        break;
    case ZO_CMD_QUANTIFY:
        if (info->num_sel_spots > 0) zo_spot_quantify(info, 1);
        break;
    case ZO_CMD_MARK_AXES:
        // Axes are marked for one spot at a time; the image is invalidated only after a mark was
        // really requested.
        if (info->num_sel_spots != 1) break;
        zo_spot_mark_axes(widget, info);
        zo_inval_img("Mark Axes");
        break;
    case ZO_CMD_MARK_BOUNDS:
        if (info->num_sel_spots == 1) zo_spot_mark_bounds(widget, info);
        break;
    case ZO_CMD_COPY_BOUNDS:
        zo_spot_copy_bounds(widget, info);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Colonies

void drop_plates(ZO_INFO* info) {
    // Destroy comes first and reinit second, as for the other kinds of object. Callers must have
    // the user's consent or bOverwrite before they get here, since nothing is asked at this point.
    zo_colony_destroy_all(info);
    zo_colony_reinit(info);
}

// Takes one of three ways: in a run whose plan can define the plate, no panel at all; in any other
// run, the one-plate panel; by hand, a choice between one plate, single plates, a grid or a stored
// layout.
void define_plates(ND_WIDGET widget, ZO_INFO* info, int bOverwrite) {
    // The second argument is 1 only when there are no regions yet. A zero result ends the command
    // before any flag, panel or state is changed.
    if (!zo_colony_define_init(info, info->num_colony_regions == 0)) return;
    if (in_run()) {
        // With no region or one region nothing is asked or dropped; from two on, the plates go
        // after Yes or with bOverwrite set.
        if (info->num_colony_regions > 1) {
            if (!bOverwrite && !yes(zo_colony_msg(ZO_MSG_REDEFINE_PLATES))) return;
            drop_plates(info);
        }
        // The region is assigned before the automatic definition runs. The step is then dispatched
        // at once, because no panel was opened that would have to close first.
        if (S_tesk_ptr && zo_check_col_defineauto(info, S_tesk_ptr)) {
            zo_colony_assign_region(info);
            zo_col_defineauto(info, S_tesk_ptr, g_bZebra);
            tesk_dispatch("Define Plate");
            return;
        }
        // The plan cannot define the plate by itself, so the user draws it. Nothing is dispatched
        // on this path.
        info->img_edited = 1;
        info->annot_off = 0;
        zo_col_block_activate(widget, COL_BLOCK_ONE);
        zo_set_state(DEFINING_REGION);
        return;
    }
    info->img_edited = 1;
    info->annot_off = 0;
    if (info->num_colony_regions > 1) {
        // the one-plate panel opens first; the old plates go only on Yes,
        // and the panel stays open either way
        zo_col_block_activate(widget, COL_BLOCK_ONE);
        zo_set_state(DEFINING_REGION);
        if (yes(zo_colony_msg(ZO_MSG_REDEFINE_PLATES))) drop_plates(info);
        return;
    }
    switch (zo_fd_region_info_activate(widget, info)) {
    case REGIONS_ONE:
        zo_col_block_activate(widget, COL_BLOCK_ONE);
        zo_set_state(DEFINING_REGION);
        break;
    // Single plates and a grid share the ADDING_PLATES state and differ only in the block type
    // given to the panel; one plate uses DEFINING_REGION instead.
    case REGIONS_SINGLES:
        zo_col_block_activate(widget, COL_BLOCK_SINGLES);
        zo_set_state(ADDING_PLATES);
        break;
    case REGIONS_BLOCK:
        zo_col_block_activate(widget, COL_BLOCK_GRID);
        zo_set_state(ADDING_PLATES);
        break;
    // The plates come from a layout, so there is nothing to draw: no block panel opens and the
    // interaction state is not set here.
    case REGIONS_LAYOUT:
        zo_plate_load_layout(info);
        break;
    default: // cancelled
        break;
    }
}

void find_colonies(ND_WIDGET widget, ZO_INFO* info, int bOverwrite) {
    // By hand at least one plate must be selected; a run goes on without a selection.
    if (!in_run() && colony_regions_selected(info) < 1) return;
    if (zo_could_lose(info, ZO_COLONIES) && !bOverwrite &&
        refused(zo_colony_msg(ZO_MSG_REFIND_COLONIES)))
        return;
    // Detect of 1 or less searches without a panel, and the second argument is 1 only for exactly
    // 1. So 0 passes 0, 1 passes 1, and 2 goes on to the panel below.
    if (in_run() && S_tesk_ptr && S_tesk_ptr->Detect <= 1) {
        zo_refd_col_detectauto(info, S_tesk_ptr->Detect == 1, g_bZebra);
        return;
    }
    // The same panel as for spots, told apart by the third argument: 0 here, 1 in find_spots.
    zo_vis_spot_activate(widget, info, 0, in_run(), g_bZebra);
    zo_colony_paint(zo_get_image_area());
}

// There is no common test ahead of the switch, because the commands need different things: some a
// plate whose colonies were found, some a selected plate, some neither. plates_found is read once,
// before any command runs.
void colony_command(ND_WIDGET widget, int id, ZO_INFO* info, int bOverwrite) {
    ND_WIDGET area = zo_get_image_area();
    const int plates_found = colony_regions_find_done(info) > 0;
    const int sel = info->selection_mode;
    switch (id) {
    case ZO_CMD_DEFINE:
        define_plates(widget, info, bOverwrite);
        break;
    case ZO_CMD_EDIT:
        // Plain Edit also needs colonies as the selection mode; Edit filtered asks only for a
        // plate with found colonies.
        if (!plates_found || sel != ZO_SEL_OBJECTS) break;
        zo_colony_clear_all(area, info);
        zo_edit_colony_activate(widget, info, 0, 0, g_bZebra);
        zo_set_state(EDITING);
        break;
    case ZO_CMD_EDIT_FILTERED:
        if (!plates_found) break;
        // The filter is set up before the panel that works with it is opened.
        zo_colony_edit_filter_setup(info);
        zo_edit_colony_activate(widget, info, 1, g_bPicking, g_bZebra);
        zo_set_state(EDITING_FILTERED);
        break;
    case ZO_CMD_SELECT_ALL:
        zo_colony_select_all(area, info);
        break;
    case ZO_CMD_DESELECT_ALL:
        zo_colony_clear_all(area, info);
        break;
    case ZO_CMD_ADD:
        if (!plates_found) break;
        if (sel == ZO_SEL_OBJECTS) {
            zo_add_colony_activate(widget);
            zo_set_state(ADDING);
        } else if (sel == ZO_SEL_PLATES) { // plates are added by defining them
            mainNfySelMenuBar(widget, ZO_CMD_DEFINE);
        }
        break;
    case ZO_CMD_DELETE:
        // Colonies need a plate with found colonies and go without a question. Plates need at
        // least one selected and are asked about. Any other selection mode deletes nothing.
        if (sel == ZO_SEL_OBJECTS) {
            if (!plates_found) break;
        } else if (sel == ZO_SEL_PLATES) {
            if (colony_regions_selected(info) < 1 || refused(zo_colony_msg(ZO_MSG_DELETE_PLATES)))
                break;
        } else {
            break;
        }
        zo_colony_do_delete(info);
        break;
    case ZO_CMD_FIND:
        find_colonies(widget, info, bOverwrite);
        break;
    case ZO_CMD_NAME:
        // Naming works within one plate, so exactly one must be selected.
        if (colony_regions_selected(info) == 1) zo_name_colony(widget, area, info);
        break;
    default: // Modify standards, Quantify and the marks have no colony form
        break;
    }
}

// ---------------------------------------------------------------------------
// Blots

void define_strip_grid(ZO_INFO* info) {
    const int r = zo_elisa_define_grid_control(zo_get_main_window(), in_run(), info);
    // Only a result of 0 together with the set flag goes on to the composite; in all other cases
    // it is left alone.
    if (r != 0 || !s_bDASTeskSpecialDone) return;
    // the run ended on its last strip, not analysed (its grid failed or its
    // layout was not chosen): its composite is finished here, as after a
    // last strip's report, so that it is reported
    zo_elisa_composite_finish("DAS Special Done", info, COMPOSITE_END);
}

void define_grid(ND_WIDGET widget, ZO_INFO* info, int bOverwrite) {
    // The strip form takes over completely: bOverwrite, the redefine question and the
    // DEFINING_GRID state below play no part in it.
    if (g_bElisa) {
        define_strip_grid(info);
        return;
    }
    const int had_grid = info->define_grid_done != 0;
    if (had_grid && !bOverwrite && !yes(zo_msg(ZO_MSG_REDEFINE_GRID))) return;
    // Only a result of exactly 1 goes on. The old grid is destroyed after this point, so leaving
    // the panel otherwise keeps it even when Yes was answered before.
    if (zo_fd_grid_info_activate(widget, info) != 1) return;
    if (had_grid) {
        zo_blot_destroy(info);
        zo_blot_reinit(info);
        info->img_edited = 1;
    }
    info->annot_off = 0;
    // Runs for a first grid as well as for a replaced one, and before the panel opens, so drawing
    // starts from a reset grid.
    zo_blot_grid_reset(info, 1);
    zo_fd_grid_activate(widget);
    zo_set_state(DEFINING_GRID);
}

// any_deleted_cell: 1 when a cell of the grid carries the deleted flag.
int any_deleted_cell(const ZO_INFO* info) {
    const BLOT_HDR* h = info->blot_hdr;
    // A missing header or grid, or a size of zero or less, counts as having no deleted cell, and
    // the loop below never reads through a null pointer.
    if (!h || !info->blot_grid || h->num_rows <= 0 || h->num_cols <= 0) return 0;
    // The cells lie in one flat array: 8 rows by 12 columns give n = 96 and indexes 0 to 95. The
    // factors are cast first so that the product is formed as long.
    const long n = (long)h->num_rows * (long)h->num_cols;
    for (long i = 0; i < n; i++)
        if (info->blot_grid[i].flags & CELL_DELETED) return 1;
    return 0;
}

// Selected cells go without a question, selected standards only after one. In both cases the
// matching selection count is set back to 0 by hand, so that later commands do not act on a stale
// number.
void delete_blots(ND_WIDGET area, ZO_INFO* info) {
    if (info->selection_mode == ZO_SEL_OBJECTS) {
        if (info->num_sel_cells <= 0) return;
        zo_delecte_selected_blots(area, info);
        info->num_sel_cells = 0;
        return;
    }
    if (info->selection_mode != ZO_SEL_STANDARDS || info->num_sel_blot_stds <= 0) return;
    if (refused(ui_msg(UI_MSG_DELETE_STANDARDS))) return;
    STDLIST* list = info->blot_cstdp ? info->blot_cstdp[0] : nullptr;
    // Must run before std_del_selected: the cells are unmarked with the help of the list, which
    // has to hold the selected standards still.
    zo_blot_std_cells_unmark(info->blot_hdr, info->blot_grid, list);
    std_del_selected(list);
    info->num_sel_blot_stds = 0;
    zo_inval_img("Delete Stnds");
}

// Define and Find are answered before the test for a grid; the remaining commands end silently
// while define_grid_done is 0.
void blot_command(ND_WIDGET widget, int id, ZO_INFO* info, int bOverwrite) {
    ND_WIDGET area = zo_get_image_area();
    switch (id) {
    case ZO_CMD_DEFINE:
        define_grid(widget, info, bOverwrite);
        return;
    case ZO_CMD_FIND:
        // cells come from the grid; nothing finds them again
        if (zo_could_lose(info, ZO_BLOTS) && !bOverwrite) yes(zo_msg(ZO_MSG_REFIND_BLOTS));
        return;
    default:
        break;
    }
    if (!info->define_grid_done) return;
    switch (id) {
    case ZO_CMD_EDIT:
        zo_blot_clear_all(area, info);
        zo_edit_grid_activate(widget, info, 0);
        zo_set_state(EDITING);
        break;
    case ZO_CMD_EDIT_FILTERED:
        zo_edit_grid_activate(widget, info, 1);
        zo_set_state(EDITING_FILTERED);
        break;
    case ZO_CMD_SELECT_ALL:
        zo_blot_select_all(area, info);
        break;
    case ZO_CMD_DESELECT_ALL:
        zo_blot_clear_all(area, info);
        break;
    case ZO_CMD_ADD:
        // Both pointers are tested although the grid is defined, and the test covers adding cells
        // as well as assigning standards.
        if (!info->blot_hdr || !info->blot_grid) break;
        if (info->selection_mode == ZO_SEL_OBJECTS) {
            // only a deleted cell can be added back
            if (!any_deleted_cell(info)) break;
            zo_add_blot_activate(widget);
            zo_set_state(ADDING);
        } else if (info->selection_mode == ZO_SEL_STANDARDS) {
            zo_std_blot_asgn_activate(widget, in_run());
            zo_set_state(ASSIGN_STDS);
        }
        break;
    case ZO_CMD_DELETE:
        delete_blots(area, info);
        break;
    case ZO_CMD_NAME:
        zo_name_cell(widget, area, info);
        break;
    default: // Modify standards, Quantify and the marks have no blot form
        break;
    }
}

} // namespace

// Picks the handler by analysis mode; an unknown mode does nothing. bOverwrite suppresses
// questions about redefining or finding again, but the Delete questions are asked whatever its
// value.
void zo_cmd_objects(ND_WIDGET widget, int id, int bOverwrite) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_cmd_objects", SLOG_ENTRY, "id %d, mode %d, selection %d, bOverwrite %d", id,
         info->analysis_mode, info->selection_mode, bOverwrite);
    switch (info->analysis_mode) {
    case ZO_BANDS:
        band_command(widget, id, info, bOverwrite);
        break;
    case ZO_SPOTS:
        spot_command(widget, id, info, bOverwrite);
        break;
    case ZO_COLONIES:
        colony_command(widget, id, info, bOverwrite);
        break;
    case ZO_BLOTS:
        blot_command(widget, id, info, bOverwrite);
        break;
    default:
        break;
    }
}
