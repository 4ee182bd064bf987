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

// The tools window and the annotation editor are not built yet: no tool
// mode is ever on, and there is no annotation object to delete.
#include "display/ui_illed.h"
int ui_tools_active() {
    return 0;
}
int ui_tools_printing() {
    return 0;
}
void ui_tools_track_mouse(IH_IMAGE*, ZO_INFO*, ND_WIDGET, ND_WIDGET, int, ND_POINT*) {}
void ui_tools_pixel_readout(ND_PIXMAP, IH_IMAGE*, ND_WIDGET, ND_POINT*) {}
void ui_tools_deactivate() {}
void ui_illus_delete_current() {}
void zo_colony_set_circles(int) {}
