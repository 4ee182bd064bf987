// zo_strip_modal.h - the modal run of a strip panel whose window is not
// named after its module ("password_win" of "login", "layout_info_win" of
// "chlayout"): the panel framework's modal run (mainwin/ui/zo_panels.h)
// for a window named outright.
#pragma once

#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndtypes.h"

#include <span>

// zo_strip_modal: loads window of module (an error alert when the resource
// file lacks it, 0); window callback ModalWinNfy (Escape ends the run with
// 0); the table's callbacks; owner parent with automatic disposal;
// WIN_Init; initialise(window); placed at (x_percent, y_percent); run
// modally; read(window) when it ended with 1; destroyed. 1 for a run
// ended with 1, else 0. initialise and read may be null.
int zo_strip_modal(ND_WIDGET parent, const char* module, const char* window,
                   std::span<const ZO_PANEL_CHILD> children, void (*initialise)(ND_WIDGET window),
                   void (*read)(ND_WIDGET window), int x_percent, int y_percent);
