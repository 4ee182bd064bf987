// zo_modal.h - the small callbacks that the modal dialogs and the panels
// share: the window callback of a modal dialog, its OK and Cancel buttons,
// and a button whose press needs no action of its own.
#pragma once

#include "platform/toolkit/ndtypes.h"

// ModalWinNfy: window callback of a modal dialog. Every message goes to the
// default window handler first; a key message (106) whose key is Escape
// then ends the window's modal run with 0.
int ModalWinNfy(ND_WIDGET window, int message);
// PButOkNfy: a press (150) ends the modal run of the button's window with
// 1; every other message goes to the default push-button handler.
int PButOkNfy(ND_WIDGET button, int message);
// PButCancelNfy: the same, ending the modal run with 0.
int PButCancelNfy(ND_WIDGET button, int message);
// PButIgnoreNfy: a press (150) is dropped and returned as the result, so a
// toggle's state is only read later; every other message goes to the
// default push-button handler.
int PButIgnoreNfy(ND_WIDGET button, int message);
