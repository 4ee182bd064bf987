// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "lanes/ui/wb_dtool.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_lane_def.h"

// Stands in for the densitometry tool: there is no tool to close, and it
// never shows a lane.
void wb_dtool_deactivate() {}
LANE* dtool_get_lane() {
    return nullptr;
}

// Stands in for lane bounds: no lane can be corrected yet.
int zo_band_lane_bounds(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_band_lane_bounds", SLOG_WARNING, "not built yet, 0");
    return 0;
}

// Stands in for naming a band until the name panel comes: nothing is
// named.
void zo_name_band(ND_WIDGET, ND_WIDGET, ZO_INFO*) {
    SLOG("zo_name_band", SLOG_WARNING, "not built yet");
}

// Stands in for the lane count panel: the definition is cancelled.
int zo_lane_info_activate(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_lane_info_activate", SLOG_WARNING, "not built yet, cancelled");
    return -1;
}
