// zo_panels.h - the callbacks that panels and modal dialogs share.
#pragma once

#include "platform/toolkit/ndtypes.h"

// ModalWinNfy: window callback of the modal dialogs: every message goes to
// the default window handler; Escape then ends the window's modal run
// with 0.
int ModalWinNfy(ND_WIDGET window, int message);
// PButOkNfy: a press (150) ends the modal run of the button's window with
// 1; every other message goes to the default push-button handler.
int PButOkNfy(ND_WIDGET button, int message);
// PButCancelNfy: a press ends the modal run of the button's window with 0;
// every other message goes to the default push-button handler.
int PButCancelNfy(ND_WIDGET button, int message);
// PButIgnoreNfy: a press is dropped (not passed on); every other message
// goes to the default push-button handler. For toggles read later.
int PButIgnoreNfy(ND_WIDGET button, int message);
