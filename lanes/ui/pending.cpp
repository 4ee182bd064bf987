// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "lanes/ui/ln_panels.h"
#include "lanes/ui/wb_dtool.h"
#include "lanes/ui/zo_band_mouse.h"
#include "mainwin/ui/zo_mode.h"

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

// Stand in for the end of a lane edit: the lane keeps what the drags made
// of it and the edit state ends.
void zo_band_lane_bounds_ok() {
    zo_set_state(SELECTING);
}
void zo_lane_bounds_cancel() {
    zo_set_state(SELECTING);
}

// Stand in for quantifying again over a new background: the bands keep
// their values.
void zo_band_requant_lanes(ZO_INFO*, LANE*, SPOT*) {}
void zo_band_requant_lane(ZO_INFO*, LANE*, SPOT*) {}
