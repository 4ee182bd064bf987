// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"

// The menu configuration is not built yet: the menu bar keeps every item
// of the resource file, and the dispatcher's own checks still apply.
#include "mainwin/zo_menu.h"
int zo_menu_config(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_menu_config", SLOG_WARNING, "not built yet, 0");
    return 0;
}

// The Tesk engine is not built yet: a plan gives no ops, and an unattended
// run cannot run (it reports that it ended early).
#include "mainwin/tesk_ops.h"
int tesk_load_ops(int uiWhich) {
    SLOG("tesk_load_ops", SLOG_WARNING, "not built yet, uiWhich %d, 0 ops", uiWhich);
    return 0;
}
int tesk_dispatchNG() {
    SLOG("tesk_dispatchNG", SLOG_WARNING, "not built yet, the run cannot run");
    return 1;
}

// The command handlers of the file, acquisition, image-processing, Tesk
// result, object, mode, report and view groups are not built yet: a
// command that passes its pre-check does nothing.
#include "mainwin/zo_cmd.h"
void zo_cmd_file(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_file", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_acquire(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_acquire", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_imgproc(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_imgproc", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_tesk_result(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_tesk_result", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_objects(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_objects", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_mode(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_mode", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_report(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_report", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_view(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_view", SLOG_WARNING, "not built yet, id %d", id);
}
