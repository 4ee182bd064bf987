// zo_modal.cpp - the shared callbacks of modal dialogs and panels. A modal
// dialog is run with ndvgm_window_run_modal; these callbacks end that run
// with 1 (OK) or 0 (Cancel, Escape). GUI thread only.

#include "mainwin/ui/zo_modal.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

int ModalWinNfy(ND_WIDGET window, int message) {
    int r = ndvgm_window_default(window, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) {
        SLOG("ModalWinNfy", SLOG_DETAIL4, "Escape ends the modal run");
        ndvgm_window_end_modal(window, 0);
    }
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
    if (message == NDMSG_ACTIVATE) return message;
    return ndtkit_button_default(button, message);
}
