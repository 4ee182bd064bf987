// zo_modal.cpp - the shared callbacks of modal dialogs and panels. A modal
// dialog is run with ndvgm_window_run_modal; these callbacks end that run
// with 1 (OK) or 0 (Cancel, Escape). A callback that keeps a message back
// (returns without the default handler) suppresses the toolkit's default
// action for it: that is how Enter and a toggle's press are dropped. GUI
// thread only.

#include "mainwin/ui/zo_modal.h"

#include "core/sl_code.h"
#include "mainwin/ui/tesk_step.h"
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

int PButDefaultNfy(ND_WIDGET button, int message) {
    return ndtkit_button_default(button, message);
}

int PButCloseNfy(ND_WIDGET button, int message) {
    if (message == NDMSG_ACTIVATE) {
        ndvgm_window_destroy(ndvgm_window_of(button));
        return 0;
    }
    return ndtkit_button_default(button, message);
}

int CBoxPassNfy(ND_WIDGET option, int message) {
    return ndtkit_option_default(option, message);
}

int TEdNoEnterNfy(ND_WIDGET field, int message) {
    if (message == NDMSG_VALIDATE) return message;
    return ndtkit_text_default(field, message);
}

int grd_info_cancelNfy(ND_WIDGET button, int message) {
    if (message == NDMSG_ACTIVATE) {
        ndvgm_window_end_modal(button, 0);
        tesk_cancel();
        return 0;
    }
    return ndtkit_button_default(button, message);
}

int zo_drag_filter() {
    switch (ndvgm_event_kind()) {
    case ND_EVENT_MOVE:
    case ND_EVENT_DRAG:
        return 1;
    case ND_EVENT_RELEASE:
        return 2;
    default:
        return 0;
    }
}
