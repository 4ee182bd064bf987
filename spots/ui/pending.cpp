// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/ui/vw_col.h"
#include "spots/ui/vw_spt.h"
#include "spots/ui/zo_colony_mouse.h"
#include "spots/ui/zo_spot_mark.h"
#include "spots/ui/zo_spot_mouse.h"
#include "spots/ui/zo_spot_std.h"

// Stands in for the 2-D mouse handling: moves and clicks are ignored.
void zo_spot_mousemove(ND_WIDGET, ZO_INFO*) {}
void zo_spot_doubleclick(ZO_INFO*, int) {}
void zo_spot_mouseclick(ND_WIDGET, ND_WIDGET, ZO_INFO*, int) {}

// Stands in for the colony mouse handling: clicks are ignored.
void zo_colony_doubleclick(ZO_INFO*, int) {}
void zo_colony_mouseclick(ND_WIDGET, ND_WIDGET, ND_POINT*, ZO_INFO*, int) {}

// Stands in for the 2-D standards: nothing is merged, computed or dropped.
void zo_spot_std_done(ZO_INFO*) {
    SLOG("zo_spot_std_done", SLOG_WARNING, "not built yet, nothing merged");
}
void zo_spot_std_cancel(ZO_INFO*) {
    SLOG("zo_spot_std_cancel", SLOG_WARNING, "not built yet, nothing dropped");
}

// Stands in for the 2-D spot shaped by hand: no marking or copy can start
// yet, so there is nothing to cancel or copy.
void zo_spot_mark_axes_cancel() {
    SLOG("zo_spot_mark_axes_cancel", SLOG_WARNING, "not built yet, nothing marked");
}
void zo_spot_mark_bounds_cancel() {
    SLOG("zo_spot_mark_bounds_cancel", SLOG_WARNING, "not built yet, nothing marked");
}
void zo_spot_copy_bounds_cancel() {
    SLOG("zo_spot_copy_bounds_cancel", SLOG_WARNING, "not built yet, nothing copied");
}
void zo_spot_copy_bounds_done() {
    SLOG("zo_spot_copy_bounds_done", SLOG_WARNING, "not built yet, nothing copied");
}

// Stand in for the 2-D and colony result-view panels: no panel opens and
// no setting changes.
void zo_view_spot_activate(ND_WIDGET, ZO_INFO*, int nsf) {
    SLOG("zo_view_spot_activate", SLOG_WARNING, "not built yet, nsf %d", nsf);
}
void zo_view_col_activate(ND_WIDGET, ZO_INFO*, int nsf) {
    SLOG("zo_view_col_activate", SLOG_WARNING, "not built yet, nsf %d", nsf);
}
