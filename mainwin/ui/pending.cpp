// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/ed_cmt.h"
#include "mainwin/ui/ed_col.h"
#include "mainwin/ui/ed_grd.h"
#include "mainwin/ui/ed_spt.h"
#include "mainwin/ui/fd_bg.h"
#include "mainwin/ui/fd_col.h"
#include "mainwin/ui/fd_grd.h"
#include "mainwin/ui/fd_spt.h"
#include "mainwin/ui/refd_bnd.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_cmd.h"

// Stands in for the op-list builder: a plan gives no ops.
int tesk_load_ops(int uiWhich) {
    SLOG("tesk_load_ops", SLOG_WARNING, "not built yet, uiWhich %d, 0 ops", uiWhich);
    return 0;
}

// Stands in for the unattended run: it cannot run (it reports that it
// ended early).
int tesk_dispatchNG() {
    SLOG("tesk_dispatchNG", SLOG_WARNING, "not built yet, the run cannot run");
    return 1;
}

// Stands in for the step engine's next step: no run can start yet.
void tesk_dispatch(const char* last_op) {
    SLOG("tesk_dispatch", SLOG_WARNING, "not built yet, after <%s>", last_op ? last_op : "");
}

// Stands in for ending a run: no run can start yet.
void tesk_cancel() {
    SLOG("tesk_cancel", SLOG_WARNING, "not built yet");
}

// Stands in for pausing and resuming the step engine: no run can start yet.
void tesk_control(int bPause) {
    SLOG("tesk_control", SLOG_WARNING, "not built yet, pause %d", bPause);
}

// Stands in for the acquisition commands: nothing is done.
void zo_cmd_acquire(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_acquire", SLOG_WARNING, "not built yet, id %d", id);
}

// Stands in for the Tesk result commands: nothing is done.
void zo_cmd_tesk_result(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_tesk_result", SLOG_WARNING, "not built yet, id %d", id);
}

// Stands in for the mode, selection and analysis commands: nothing is done.
void zo_cmd_mode(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_mode", SLOG_WARNING, "not built yet, id %d", id);
}

// Stand in for the define, find and edit panels of spots, colonies and
// blots: no panel opens; an answering function gives the answer that makes
// its caller do nothing.
void zo_fd_grid_activate(ND_WIDGET) {
    SLOG("zo_fd_grid_activate", SLOG_WARNING, "not built yet");
}
void zo_fd_grid_step(int) {}
void zo_fd_grid_deactivate() {}
void zo_fd_bg_activate(ND_WIDGET) {
    SLOG("zo_fd_bg_activate", SLOG_WARNING, "not built yet");
}
void zo_fd_bg_step(int) {}
void zo_fd_bg_deactivate() {}
void zo_fd_spot_activate(ND_WIDGET, int) {
    SLOG("zo_fd_spot_activate", SLOG_WARNING, "not built yet");
}
void zo_fd_spot_step(int) {}
void zo_fd_spot_ready(int) {}
void zo_fd_spot_deactivate() {}
int zo_check_col_defineauto(ZO_INFO*, TESK_PLAN*) {
    SLOG("zo_check_col_defineauto", SLOG_WARNING, "not built yet, 0");
    return 0;
}
int zo_col_defineauto(ZO_INFO*, TESK_PLAN*, int) {
    SLOG("zo_col_defineauto", SLOG_WARNING, "not built yet, 0");
    return 0;
}
void zo_edit_spot_activate(ND_WIDGET, ZO_INFO*, int) {
    SLOG("zo_edit_spot_activate", SLOG_WARNING, "not built yet");
}
int zo_edit_spot_quant_on() {
    return 0;
}
void zo_edit_spot_deactivate() {}
void zo_edit_grid_activate(ND_WIDGET, ZO_INFO*, int) {
    SLOG("zo_edit_grid_activate", SLOG_WARNING, "not built yet");
}
void zo_edit_grid_deactivate() {}
void zo_edit_colony_activate(ND_WIDGET, ZO_INFO*, int, int, int) {
    SLOG("zo_edit_colony_activate", SLOG_WARNING, "not built yet");
}
void zo_edit_colony_deactivate() {}
void zo_colony_edit_filter_setup(ZO_INFO*) {
    SLOG("zo_colony_edit_filter_setup", SLOG_WARNING, "not built yet");
}
int zo_edit_comments_activate(ND_WIDGET, int) {
    SLOG("zo_edit_comments_activate", SLOG_WARNING, "not built yet, cancelled");
    return 0;
}

// Stand in for the re-find panel and the automatic colony re-find: nothing
// is found again.
void zo_refd_band_activate(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_refd_band_activate", SLOG_WARNING, "not built yet");
}
int zo_refd_col_detectauto(ZO_INFO*, int, int) {
    SLOG("zo_refd_col_detectauto", SLOG_WARNING, "not built yet, 0");
    return 0;
}
