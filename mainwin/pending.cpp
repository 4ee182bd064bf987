// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "mainwin/zo_image.h"
#include "platform/toolkit/ndcore.h"

// No image can be opened yet: nothing is ever loaded, so there is nothing
// to unload, save or lose.
int zo_get_image() {
    SLOG("zo_get_image", 3, "not built yet, FALSE");
    return 0;
}
void zo_load_image(ND_WIDGET) {
    SLOG("zo_load_image", 3, "not built yet");
}
void zo_unload_image() {}
int zo_save_ok_to_continue(const char*) {
    return 1;
}
int zo_could_lose(ZO_INFO*, int) {
    return 0;
}
int zo_calibrate_ok_to_continue(ZO_INFO*) {
    return 1;
}
int zo_resolution_ok_to_continue(ZO_INFO*) {
    return 1;
}
int zo_get_dest_image_name(char* out, size_t size, const char*, int, int) {
    if (out && size) out[0] = 0;
    return 0;
}
void zo_set_title() {}
void zo_inval_img(const char*) {}
void zo_redraw_img() {}
void zo_apply_zoom() {}
void zo_rect_intersect(const ND_RECT*, const ND_RECT*, ND_RECT* out) {
    if (out) *out = ND_RECT{0, 0, 0, 0};
}
void zo_strip_suffix(const char* path, const char*, char* out, size_t size) {
    ndcore_strlcpy(out, path, size);
}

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

// The Tesk step engine is not built yet: no batch channel choice, and no
// strip's dot count.
#include "mainwin/tesk_step.h"
int tesk_color() {
    return 0;
}
int s_iElisaDots = 0;
