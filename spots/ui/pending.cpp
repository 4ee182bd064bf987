// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/ui/vw_col.h"
#include "spots/ui/vw_spt.h"
#include "spots/ui/zo_colony_cmd.h"
#include "spots/ui/zo_colony_mouse.h"
#include "spots/ui/zo_filter.h"
#include "spots/ui/zo_plate.h"
#include "spots/ui/zo_spot_cmd.h"
#include "spots/ui/zo_spot_find.h"
#include "spots/ui/zo_spot_mark.h"
#include "spots/ui/zo_spot_mouse.h"
#include "spots/ui/zo_spot_std.h"

// Stands in for the 2-D mouse handling: moves and clicks are ignored.
void zo_spot_mousemove(ND_WIDGET, ZO_INFO*) {}
void zo_spot_doubleclick(ZO_INFO*, int) {}
void zo_spot_mouseclick(ND_WIDGET, ND_WIDGET, ZO_INFO*, int) {}

// Stands in for the colony mouse handling: clicks are ignored.
void zo_colony_doubleclick(ZO_INFO*, int) {}
void zo_colony_mouseclick(ND_WIDGET, ND_WIDGET, ND_POINT*, ZO_INFO*, int) {}

// Stands in for the 2-D standards: nothing is merged, computed or dropped.
void zo_spot_std_done(ZO_INFO*) {
    SLOG("zo_spot_std_done", SLOG_WARNING, "not built yet, nothing merged");
}
void zo_spot_std_cancel(ZO_INFO*) {
    SLOG("zo_spot_std_cancel", SLOG_WARNING, "not built yet, nothing dropped");
}

// Stands in for the 2-D spot shaped by hand: no marking or copy can start
// yet, so there is nothing to cancel or copy.
void zo_spot_mark_axes_cancel() {
    SLOG("zo_spot_mark_axes_cancel", SLOG_WARNING, "not built yet, nothing marked");
}
void zo_spot_mark_bounds_cancel() {
    SLOG("zo_spot_mark_bounds_cancel", SLOG_WARNING, "not built yet, nothing marked");
}
void zo_spot_copy_bounds_cancel() {
    SLOG("zo_spot_copy_bounds_cancel", SLOG_WARNING, "not built yet, nothing copied");
}
void zo_spot_copy_bounds_done() {
    SLOG("zo_spot_copy_bounds_done", SLOG_WARNING, "not built yet, nothing copied");
}

// Stands in for the 2-D spot finder: nothing is found, and the find fails
// (the spots-found flag is left as it was).
int zo_spot_finder(ZO_INFO*, int quantify) {
    SLOG("zo_spot_finder", SLOG_WARNING, "not built yet, quantify %d, -1", quantify);
    return -1;
}

// Stands in for the 2-D object commands: nothing is selected, deleted,
// named or found, and no panel opens.
void zo_spot_select_all(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_spot_select_all", SLOG_WARNING, "not built yet");
}
void zo_spot_clear_all(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_spot_clear_all", SLOG_WARNING, "not built yet");
}
void zo_spot_delete(ZO_INFO*) {
    SLOG("zo_spot_delete", SLOG_WARNING, "not built yet");
}
void zo_spot_name(ND_WIDGET, ND_WIDGET, ZO_INFO*) {
    SLOG("zo_spot_name", SLOG_WARNING, "not built yet");
}
void zo_vis_spot_activate(ND_WIDGET, ZO_INFO*, int kind, int in_tesk, int zebra) {
    SLOG("zo_vis_spot_activate", SLOG_WARNING, "not built yet, kind %d in_tesk %d zebra %d", kind,
         in_tesk, zebra);
}
void vis_spots_noGUI(ZO_INFO*, TESK_PLAN*) {
    SLOG("vis_spots_noGUI", SLOG_WARNING, "not built yet");
}
void zo_spot_mark_axes(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_spot_mark_axes", SLOG_WARNING, "not built yet");
}
void zo_spot_mark_bounds(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_spot_mark_bounds", SLOG_WARNING, "not built yet");
}
void zo_spot_copy_bounds(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_spot_copy_bounds", SLOG_WARNING, "not built yet");
}

// Stands in for the colony object commands and the plate panels: nothing
// is selected, deleted or named, no panel opens, and the region
// information panel answers as if cancelled.
void zo_colony_select_all(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_colony_select_all", SLOG_WARNING, "not built yet");
}
void zo_colony_clear_all(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_colony_clear_all", SLOG_WARNING, "not built yet");
}
void zo_colony_do_delete(ZO_INFO*) {
    SLOG("zo_colony_do_delete", SLOG_WARNING, "not built yet");
}
void zo_name_colony(ND_WIDGET, ND_WIDGET, ZO_INFO*) {
    SLOG("zo_name_colony", SLOG_WARNING, "not built yet");
}
void zo_col_block_activate(ND_WIDGET, int kind) {
    SLOG("zo_col_block_activate", SLOG_WARNING, "not built yet, kind %d", kind);
}
int zo_fd_region_info_activate(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_fd_region_info_activate", SLOG_WARNING, "not built yet, cancelled");
    return REGIONS_CANCELLED;
}
void zo_plate_load_layout(ZO_INFO*) {
    SLOG("zo_plate_load_layout", SLOG_WARNING, "not built yet");
}

// Stand in for the 2-D and colony result-view panels: no panel opens and
// no setting changes.
void zo_view_spot_activate(ND_WIDGET, ZO_INFO*, int nsf) {
    SLOG("zo_view_spot_activate", SLOG_WARNING, "not built yet, nsf %d", nsf);
}
void zo_view_col_activate(ND_WIDGET, ZO_INFO*, int nsf) {
    SLOG("zo_view_col_activate", SLOG_WARNING, "not built yet, nsf %d", nsf);
}

// Stand in for the plate commands and the filter panel: no panel opens, no
// file is written, no plate is named or deleted.
int zo_plate_save_layout(ZO_INFO*) {
    SLOG("zo_plate_save_layout", SLOG_WARNING, "not built yet, cancelled");
    return 0;
}
void zo_name_plate(ND_WIDGET, ND_WIDGET, ZO_INFO*, int bDestinationWell) {
    SLOG("zo_name_plate", SLOG_WARNING, "not built yet, well %d", bDestinationWell);
}
void zo_filter_activate(ND_WIDGET, int bSpots, int bInTesk, ZO_INFO*) {
    SLOG("zo_filter_activate", SLOG_WARNING, "not built yet, spots %d, in run %d", bSpots, bInTesk);
}
