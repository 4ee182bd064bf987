// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "lanes/ui/wb_dtool.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_lane_def.h"
#include "lanes/ui/zo_band_mouse.h"

// Stands in for the 1-D mouse handling: moves and clicks are ignored.
void zo_band_mousemove(ND_WIDGET, ZO_INFO*) {}
void zo_band_doubleclick(ND_WIDGET, ZO_INFO*, int) {}
void zo_band_mouseclick(ND_WIDGET, ND_WIDGET, ZO_INFO*, int) {}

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

// Stands in for the band commands: nothing is found, quantified, selected
// or named; each says so in the trace, and the finders report failure.
void zo_band_find_ok(ZO_INFO*) {
    SLOG("zo_band_find_ok", SLOG_WARNING, "not built yet");
}
int zo_band_find_all() {
    SLOG("zo_band_find_all", SLOG_WARNING, "not built yet, 0");
    return 0;
}
void zo_band_find_cancel(ZO_INFO*) {
    SLOG("zo_band_find_cancel", SLOG_WARNING, "not built yet");
}
void zo_band_do_find(ZO_INFO*, int, int, int, int) {
    SLOG("zo_band_do_find", SLOG_WARNING, "not built yet");
}
int zo_band_quantify(ZO_INFO*, int lanes) {
    SLOG("zo_band_quantify", SLOG_WARNING, "not built yet, lanes %d, 0", lanes);
    return 0;
}
void zo_band_quantify_lanes(ZO_INFO*, LANE*, SPOT*) {
    SLOG("zo_band_quantify_lanes", SLOG_WARNING, "not built yet");
}
void zo_band_requant_lanes(ZO_INFO*, LANE*, SPOT*) {
    SLOG("zo_band_requant_lanes", SLOG_WARNING, "not built yet");
}
void zo_band_requant_lane(ZO_INFO*, LANE*, SPOT*) {
    SLOG("zo_band_requant_lane", SLOG_WARNING, "not built yet");
}
void zo_band_select_all(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_band_select_all", SLOG_WARNING, "not built yet");
}
void zo_band_autoselect_all(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_band_autoselect_all", SLOG_WARNING, "not built yet");
}
void zo_band_clear_all(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_band_clear_all", SLOG_WARNING, "not built yet");
}
void zo_band_mod_std(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_band_mod_std", SLOG_WARNING, "not built yet");
}
void zo_band_mod_std_auto() {
    SLOG("zo_band_mod_std_auto", SLOG_WARNING, "not built yet");
}
void zo_band_mod_std_end() {
    SLOG("zo_band_mod_std_end", SLOG_WARNING, "not built yet");
}
void zo_band_mod_std_abandon() {
    SLOG("zo_band_mod_std_abandon", SLOG_WARNING, "not built yet");
}
void zo_name_band(ND_WIDGET, ND_WIDGET, ZO_INFO*) {
    SLOG("zo_name_band", SLOG_WARNING, "not built yet");
}
void zo_band_norm_band(ZO_INFO*, int clear) {
    SLOG("zo_band_norm_band", SLOG_WARNING, "not built yet, clear %d", clear);
}
