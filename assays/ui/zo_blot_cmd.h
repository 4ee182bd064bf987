// zo_blot_cmd.h - the blot mode's object commands as the command handlers
// call them: selecting, deleting and naming cells, the grid information
// panel, and the strip (DAS) grid with its composite.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;
struct ZO_IMG_STATE;

// zo_blot_select_all / zo_blot_clear_all: select or deselect every cell and
// repaint.
void zo_blot_select_all(ND_WIDGET area, ZO_INFO* info);
void zo_blot_clear_all(ND_WIDGET area, ZO_INFO* info);
// zo_delecte_selected_blots: marks the selected cells deleted and repaints.
void zo_delecte_selected_blots(ND_WIDGET area, ZO_INFO* info);
// zo_name_cell: the name panel for the selected cell.
void zo_name_cell(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info);
// zo_fd_grid_info_activate: asks for the grid's rows and columns; 1 on OK,
// anything else when the user cancelled.
int zo_fd_grid_info_activate(ND_WIDGET main_window, ZO_INFO* info);

// zo_elisa_define_grid_control: lays the strip grid over the open strip
// image (in_tesk 1 in a batch run); 0 when it could not be made.
int zo_elisa_define_grid_control(ND_WIDGET main_window, int in_tesk, ZO_INFO* info);
// zo_elisa_composite_info / zo_elisa_composite_state: the strip composite's
// information record and the image state that carries its grid; null while
// no composite is being built.
ZO_INFO* zo_elisa_composite_info();
ZO_IMG_STATE* zo_elisa_composite_state();
// zo_elisa_compositefini: finishes the composite of a strip run from the
// open image's record; tag names the caller in the trace.
void zo_elisa_compositefini(const char* tag, ZO_INFO* info, ZO_INFO* composite,
                            ZO_IMG_STATE* composite_state);
