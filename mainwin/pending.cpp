// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "mainwin/tesk_step.h"
#include "mainwin/zo_mwsvc.h"
#include "mainwin/zo_panels.h"
#include "mainwin/zo_state.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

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
