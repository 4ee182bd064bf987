// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "mainwin/tesk_plan.h"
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

// Stands in for the Tesk result commands: nothing is done.
void zo_cmd_tesk_result(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_tesk_result", SLOG_WARNING, "not built yet, id %d", id);
}
