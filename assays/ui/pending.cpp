// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "assays/ui/zo_blot_cmd.h"
#include "assays/ui/zo_blot_mouse.h"
#include "assays/ui/zo_blot_norm.h"
#include "assays/ui/zo_dasgrid.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/ui/zo_elisa_bmp.h"
#include "assays/ui/zo_elisa_job.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndtkit.h"

// Stands in for the blot mouse handling: moves and clicks are ignored.
void zo_blot_mousemove(ND_WIDGET, ZO_INFO*) {}
void zo_blot_doubleclick(ND_WIDGET, ZO_INFO*, int) {}
void zo_blot_mouseclick(ND_WIDGET, ND_WIDGET, ZO_INFO*, int) {}

// Stands in for the manual strip grid: clicks are ignored and there is no
// grid to draw.
void dasgrid_mousemove(ND_WIDGET, ND_POINT*, ZO_INFO*) {}
void dasgrid_mouseclick(ND_PIXMAP, ND_WIDGET, ND_WIDGET, ND_POINT*, ZO_INFO*, int, int) {}
void zo_dasgrid_setstatus(int) {}
void zo_dasgrid_annotate(const char*, ND_WIDGET, ZO_INFO*) {}

// Stands in for the strip workflow: its buttons act as plain buttons.
int32_t g_bMustSaveCompositeReport = 0;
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

// Stands in for the composite grid of a strip run: none is set up.
int zo_elisa_compositeini(int) {
    return 0;
}

// Stands in for the blot object commands and the grid panels: nothing is
// selected, deleted or named, the grid information panel answers as if
// cancelled, no strip grid can be made and no composite is being built.
void zo_blot_select_all(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_blot_select_all", SLOG_WARNING, "not built yet");
}
void zo_blot_clear_all(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_blot_clear_all", SLOG_WARNING, "not built yet");
}
void zo_delecte_selected_blots(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_delecte_selected_blots", SLOG_WARNING, "not built yet");
}
void zo_name_cell(ND_WIDGET, ND_WIDGET, ZO_INFO*) {
    SLOG("zo_name_cell", SLOG_WARNING, "not built yet");
}
int zo_fd_grid_info_activate(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_fd_grid_info_activate", SLOG_WARNING, "not built yet, cancelled");
    return 0;
}
int zo_elisa_define_grid_control(ND_WIDGET, int in_tesk, ZO_INFO*) {
    SLOG("zo_elisa_define_grid_control", SLOG_WARNING, "not built yet, in_tesk %d, 0", in_tesk);
    return 0;
}
ZO_INFO* zo_elisa_composite_info() {
    return nullptr;
}
ZO_IMG_STATE* zo_elisa_composite_state() {
    return nullptr;
}
void zo_elisa_compositefini(const char* tag, ZO_INFO*, ZO_INFO*, ZO_IMG_STATE*) {
    SLOG("zo_elisa_compositefini", SLOG_WARNING, "not built yet (%s)", tag ? tag : "");
}

// Stand in for the blot normalisation, the cell names and the positive
// cut-off panel: nothing changes, nothing is read, the panel answers
// cancelled.
void zo_blot_norm_cell(ZO_INFO*, int cell) {
    SLOG("zo_blot_norm_cell", SLOG_WARNING, "not built yet, cell %d", cell);
}
void zo_blot_norm_row(ZO_INFO*, int cell) {
    SLOG("zo_blot_norm_row", SLOG_WARNING, "not built yet, cell %d", cell);
}
void zo_blot_norm_col(ZO_INFO*, int cell) {
    SLOG("zo_blot_norm_col", SLOG_WARNING, "not built yet, cell %d", cell);
}
void zo_blot_norm_clear(ZO_INFO*) {
    SLOG("zo_blot_norm_clear", SLOG_WARNING, "not built yet");
}
void zo_load_cell_names(ZO_INFO*) {
    SLOG("zo_load_cell_names", SLOG_WARNING, "not built yet, nothing read");
}
int zo_das_positive_activate(ND_WIDGET, ZO_INFO*, int bInTesk) {
    SLOG("zo_das_positive_activate", SLOG_WARNING, "not built yet, in run %d, cancelled", bInTesk);
    return 0;
}

// Stands in for the strip picture: no picture is written.
void zo_elisa_writeBMP(ND_WIDGET, const char* name) {
    SLOG("zo_elisa_writeBMP", SLOG_WARNING, "not built yet, <%s>", name ? name : "");
}
