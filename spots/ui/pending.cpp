// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/ui/vw_col.h"
#include "spots/ui/vw_spt.h"

// Stand in for the 2-D and colony result-view panels: no panel opens and
// no setting changes.
void zo_view_spot_activate(ND_WIDGET, ZO_INFO*, int nsf) {
    SLOG("zo_view_spot_activate", SLOG_WARNING, "not built yet, nsf %d", nsf);
}
void zo_view_col_activate(ND_WIDGET, ZO_INFO*, int nsf) {
    SLOG("zo_view_col_activate", SLOG_WARNING, "not built yet, nsf %d", nsf);
}
