// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "assays/ui/zo_blot_cmd.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/ui/zo_elisa_bmp.h"
#include "assays/ui/zo_elisa_job.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndtkit.h"

// Stands in for the strip workflow: its buttons act as plain buttons.
int DasPanelPrevious(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelNextNfy(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelStopNfy(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelManual(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelReport(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelReportBoth(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}

// Stands in for the strip grid: no strip grid can be made.
int zo_elisa_define_grid_control(ND_WIDGET, int in_tesk, ZO_INFO*) {
    SLOG("zo_elisa_define_grid_control", SLOG_WARNING, "not built yet, in_tesk %d, 0", in_tesk);
    return 0;
}

// Stand in for the positive cut-off panel: the panel answers cancelled.
int zo_das_positive_activate(ND_WIDGET, ZO_INFO*, int bInTesk) {
    SLOG("zo_das_positive_activate", SLOG_WARNING, "not built yet, in run %d, cancelled", bInTesk);
    return 0;
}

// Stands in for the strip picture: no picture is written.
void zo_elisa_writeBMP(ND_WIDGET, const char* name) {
    SLOG("zo_elisa_writeBMP", SLOG_WARNING, "not built yet, <%s>", name ? name : "");
}
