// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "display/ui/ui_illed.h"
#include "display/ui/zo_paint.h"

// Stands in for the annotation editor: there is no current object to
// delete.
void ui_illus_delete_current() {}
void ui_illus_activate(ND_WIDGET, ND_WIDGET, IH_IMAGE*) {
    SLOG("ui_illus_activate", SLOG_WARNING, "not built yet");
}
void ui_illus_deactivate() {}
void ui_illus_mouse(ND_PIXMAP, IH_IMAGE*, ND_WIDGET, ND_WIDGET, ND_POINT*) {}
void ui_illus_track_point(IH_IMAGE*, ND_POINT*) {}
