// zo_cmd_objects.cpp - the object commands of the analysis modes: Define,
// Edit, Edit filtered, Select all, Deselect all, Delete, Name and Quantify
// of the bands. Each tests that the objects it works on exist and then
// opens a panel or runs the band operation; a command that may not run
// ends without a message. The rows of the other modes and the other
// object commands log that they are not built yet.

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "lanes/info/zo_band.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_band_mouse.h"
#include "mainwin/ui/def_ln.h"
#include "mainwin/ui/ed_bnd.h"
#include "mainwin/ui/fd_ln.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"

namespace {

// What the lane count panel chose.
enum { LANES_CANCELLED = -1, LANES_FOUND = 0, LANES_SINGLE = 1, LANES_EVEN = 2 };

void define_bands(ND_WIDGET widget, ZO_INFO* info) {
    const int overwrite =
        S_tesk_mode != TESK_MODE_NONE && S_tesk_ptr && S_tesk_ptr->ucDataSave != 2;
    if (info->find_bands_done && !overwrite &&
        mh_alert(MH_ALERT_YES_NO, "%s", zo_msg(ZO_MSG_REDEFINE_LANES)) != 2)
        return;
    const int r = zo_lane_info_activate(widget, info);
    SLOG("zo_cmd_objects", SLOG_DETAIL4, "lane count panel: %d", r);
    if (r == LANES_CANCELLED || r < LANES_CANCELLED || r > LANES_EVEN) {
        tesk_cancel();
        return;
    }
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
    default:
        zo_fd_lane_activate(widget);
        zo_set_state(DEFINING_BLOCK_NONAUTO);
        break;
    }
}

void delete_bands(ZO_INFO* info) {
    const int mode = info->selection_mode;
    int any = 0;
    switch (mode) {
    case ZO_SEL_OBJECTS:
        any = info->num_sel_bands > 0;
        break;
    case ZO_SEL_STANDARDS:
        any = info->num_sel_band_stds > 0 || info->num_sel_band_lines > 0;
        break;
    case ZO_SEL_LANES:
        any = info->num_sel_lanes > 0;
        break;
    default:
        any = info->num_sel_regions > 0;
        break;
    }
    if (!any) return;
    if (mode == ZO_SEL_LANES && mh_alert(MH_ALERT_YES_NO, "%s", zo_msg(ZO_MSG_DELETE_LANES)) == 1)
        return;
    if (mode == ZO_SEL_STANDARDS &&
        mh_alert(MH_ALERT_YES_NO, "%s", ui_msg(UI_MSG_DELETE_STANDARDS)) == 1)
        return;
    zo_do_delete(info, mode);
}

void band_command(ND_WIDGET widget, int id, ZO_INFO* info) {
    ND_WIDGET area = zo_get_image_area();
    if (id == ZO_CMD_DEFINE) {
        define_bands(widget, info);
        return;
    }
    if (!info->find_bands_done) return;
    switch (id) {
    case ZO_CMD_EDIT:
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
    case ZO_CMD_NAME:
        zo_name_band(widget, area, info);
        break;
    case ZO_CMD_QUANTIFY:
        if (info->selection_mode == ZO_SEL_LANES) {
            if (info->num_sel_lanes > 0) zo_band_quantify(info, 1);
        } else if (info->num_sel_bands > 0) {
            zo_band_quantify(info, 0);
        }
        break;
    default:
        SLOG("zo_cmd_objects", SLOG_WARNING, "not built yet, bands, id %d", id);
        break;
    }
}

} // namespace

void zo_cmd_objects(ND_WIDGET widget, int id, int bOverwrite) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_cmd_objects", SLOG_ENTRY, "id %d, mode %d, selection %d, bOverwrite %d", id,
         info->analysis_mode, info->selection_mode, bOverwrite);
    if (info->analysis_mode != ZO_BANDS) {
        SLOG("zo_cmd_objects", SLOG_WARNING, "not built yet, mode %d, id %d", info->analysis_mode,
             id);
        return;
    }
    band_command(widget, id, info);
}
