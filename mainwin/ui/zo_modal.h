// zo_modal.h - the small callbacks that the modal dialogs and the panels
// share: the window callback of a modal dialog, its OK and Cancel buttons,
// a button whose press needs no action of its own, the Close button of a
// modeless window, option menus and one-line fields that need no callback
// of their own, the Cancel button of the grid and lane count panels, and
// the event filter of the image area's mouse drags. One function each,
// attached by every panel that needs it.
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
// PButDefaultNfy: every message, a press included, goes to the default
// push-button handler, so a toggle changes its state on a press; its state
// is read later.
int PButDefaultNfy(ND_WIDGET button, int message);
// PButCloseNfy: Close button of a modeless window: a press (150) destroys
// the button's window, which then gets its close request as from the close
// box (a panel's window callback treats it as a close by the user); every
// other message goes to the default push-button handler.
int PButCloseNfy(ND_WIDGET button, int message);
// CBoxPassNfy: option menus that need no action of their own: every
// message, the choice (172) included, goes to the default option handler;
// attaching it only gives the option menu an explicit callback.
int CBoxPassNfy(ND_WIDGET option, int message);
// TEdNoEnterNfy: one-line text fields: the Enter key's validate message
// (210) is swallowed and returned as the result, so Enter in the field
// neither validates it nor presses the window's default button; every
// other message goes to the default text handler.
int TEdNoEnterNfy(ND_WIDGET field, int message);
// grd_info_cancelNfy: Cancel button of the grid information and lane count
// panels: a press (150) ends the modal run of its window with 0 and cancels
// a running Tesk step (tesk_cancel); every other message goes to the
// default push-button handler.
int grd_info_cancelNfy(ND_WIDGET button, int message);

// zo_drag_filter: the event filter of every mouse-drag loop of the image
// area (ndvgm_set_event_filter before ndvgm_drag_begin ... drag_continue),
// classifying the event being delivered (ndvgm_event_kind): a move, with
// or without a button held (kinds 0 and 7), gives 1, the drag goes on; the
// release (6) gives 2, the drag ends; any other kind 0, the event is
// ignored. 1 always means "go on": a drag ends only at the release.
int zo_drag_filter();
