// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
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
void ui_tools_reset() {}
void ui_tools_activate(ND_WIDGET, ND_WIDGET, int, UI_TOOLS_BOX_FN, IH_IMAGE*, const char*) {
    SLOG("ui_tools_activate", SLOG_WARNING, "not built yet");
}
void ui_tools_HMhist_activate(ND_WIDGET, ND_WIDGET, int, const char*) {
    SLOG("ui_tools_HMhist_activate", SLOG_WARNING, "not built yet");
}
