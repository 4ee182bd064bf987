// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/teskhelp.h"
#include "mainwin/ui/zo_cmd.h"

// Stands in for the unattended run: it cannot run (it reports that it
// ended early).
int tesk_dispatchNG() {
    SLOG("tesk_dispatchNG", SLOG_WARNING, "not built yet, the run cannot run");
    return 1;
}

// Stands in for the Tesk help panel: no window opens, so no text shows.
void teskhelp_activate(int tesk_mode, int, int, int iNextOp, ND_WIDGET) {
    SLOG("teskhelp_activate", SLOG_WARNING, "not built yet, mode %d, op %d", tesk_mode, iNextOp);
}
void teskhelp_step(int op) {
    SLOG("teskhelp_step", SLOG_DETAIL4, "not built yet, op %d", op);
}
void teskhelp_deactivate() {
    SLOG("teskhelp_deactivate", SLOG_DETAIL4, "not built yet");
}
ND_WIDGET teskhelp_get_win() {
    return nullptr;
}
void teskhelp_forget() {}

// Stands in for the Tesk result commands: nothing is done.
void zo_cmd_tesk_result(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_tesk_result", SLOG_WARNING, "not built yet, id %d", id);
}
