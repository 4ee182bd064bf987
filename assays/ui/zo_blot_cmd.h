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
