// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

// The overlay painters and the tools window are not built yet: the image
// is shown without overlays, and the annotation palette is never open.
#include "core/sl_code.h"
#include "display/ui_tools.h"
#include "display/zo_paint.h"
void zo_calib_paint(ND_WIDGET, ZO_INFO*) {}
void zo_band_annotate(ND_WIDGET, ZO_INFO*) {}
void zo_band_paint(ND_WIDGET) {}
void zo_spot_annotate(ND_WIDGET, ZO_INFO*) {}
void zo_spot_paint(ND_WIDGET) {}
void zo_colony_annotate(ND_WIDGET, ZO_INFO*) {}
void zo_colony_paint(ND_WIDGET) {}
void zo_blot_annotate(const char*, ND_WIDGET, ZO_INFO*) {}
void zo_blot_paint(ND_WIDGET) {}
void zo_lane_paint(ND_WIDGET, ZO_INFO*, LANE*) {}
int ui_tools_annotating() {
    return 0;
}
