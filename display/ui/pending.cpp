// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "display/ui/ui_illed.h"
#include "display/ui/ui_tools.h"
#include "display/ui/zo_paint.h"

// Stands in for the tools window: no tool mode is ever on.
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

// Stands in for the annotation editor: there is no current object to
// delete.
void ui_illus_delete_current() {}
