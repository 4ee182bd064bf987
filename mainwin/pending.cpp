// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "mainwin/tesk_step.h"
#include "mainwin/zo_image.h"
#include "mainwin/zo_mwsvc.h"
#include "mainwin/zo_panels.h"
#include "mainwin/zo_state.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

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

// The shared dialog callbacks: without them no modal dialog could end.
int ModalWinNfy(ND_WIDGET window, int message) {
    int r = ndvgm_window_default(window, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE)
        ndvgm_window_end_modal(window, 0);
    return r;
}
int PButOkNfy(ND_WIDGET button, int message) {
    if (message == NDMSG_ACTIVATE) {
        ndvgm_window_end_modal(button, 1);
        return 0;
    }
    return ndtkit_button_default(button, message);
}
int PButCancelNfy(ND_WIDGET button, int message) {
    if (message == NDMSG_ACTIVATE) {
        ndvgm_window_end_modal(button, 0);
        return 0;
    }
    return ndtkit_button_default(button, message);
}
int PButIgnoreNfy(ND_WIDGET button, int message) {
    if (message == NDMSG_ACTIVATE) return 0;
    return ndtkit_button_default(button, message);
}

// No main window yet: nothing to show busy, no status line.
void zo_busy() {}
void zo_unbusy() {}
ND_WIDGET zo_get_status_line() {
    return nullptr;
}

// No batch engine yet: never in a batch run, no plan, no channel choice.
TESK_PLAN* S_tesk_ptr = nullptr;
int s_iElisaDots = 0;
int InTeskBlotColonyNSF(ZO_INFO*) {
    return 0;
}
int tesk_color() {
    return 0;
}
