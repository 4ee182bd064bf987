// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "display/ih_dpy.h"
#include "display/zo_dib.h"
#include "platform/toolkit/ndres.h"

// No display bitmap is ever made yet; the image area's messages go to the
// main window's own callback.
void zo_dib_create(ZO_INFO*) {}
void zo_dib_make_palette(ZO_INFO*) {}
void zo_dib_free(ZO_INFO*) {}
int zo_fullimage_zoom(ND_WIDGET) {
    return 1;
}
void zo_dib_zoom(ND_WIDGET, int) {}
void zo_dib_attach(ND_WIDGET window, int child, ND_CALLBACK fallback) {
    ndres_set_callback(ndres_child(window, child), fallback);
}
int zo_dib_area_nfy(ND_WIDGET, int) {
    return 0;
}
void zo_dib_paint(ND_WIDGET) {}
void zo_dib_scroll_to(ND_WIDGET, int32_t, int32_t) {}
void zo_dib_scroll_by(ND_WIDGET, int32_t, int32_t) {}
void zo_dib_view_state(ND_WIDGET) {}
void kx_sarea_fit(ND_WIDGET) {}
void ih_dpy_paint(ND_WIDGET, IH_IMAGE*, int32_t, int32_t) {}

// The tools window and the annotation editor are not built yet: no tool
// mode is ever on, and there is no annotation object to delete.
#include "display/ui_illed.h"
#include "display/ui_tools.h"
#include "display/zo_paint.h"
int ui_tools_active() {
    return 0;
}
int ui_tools_printing() {
    return 0;
}
int ui_tools_annotating() {
    return 0;
}
void ui_tools_track_mouse(IH_IMAGE*, ZO_INFO*, ND_WIDGET, ND_WIDGET, int, ND_POINT*) {}
void ui_tools_pixel_readout(ND_PIXMAP, IH_IMAGE*, ND_WIDGET, ND_POINT*) {}
void ui_tools_deactivate() {}
void ui_illus_delete_current() {}
void zo_colony_set_circles(int) {}
