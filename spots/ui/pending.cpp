// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/ui/zo_colony_cmd.h"
#include "spots/ui/zo_colony_mouse.h"
#include "spots/ui/zo_filter.h"
#include "spots/ui/zo_plate.h"

// Stands in for the colony mouse handling: clicks are ignored.
void zo_colony_doubleclick(ZO_INFO*, int) {}
void zo_colony_mouseclick(ND_WIDGET, ND_WIDGET, ND_POINT*, ZO_INFO*, int) {}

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
