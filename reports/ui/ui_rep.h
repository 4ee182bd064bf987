// ui_rep.h - the report window: the text report of the current analysis,
// shown in a window of its own that can print and save it.
#pragma once

// ui_rep_set_elisa: report windows of strip (ELISA) installations when
// flag is non-zero; start-up tells it the installation's mode.
void ui_rep_set_elisa(int flag);
// ui_rep_close_win: closes the report window when it is open.
void ui_rep_close_win();
