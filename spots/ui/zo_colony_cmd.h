// zo_colony_cmd.h - the colony mode's object commands as the command
// handlers call them: selecting, deleting and naming colonies and plates,
// and the panels that define plates.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_colony_select_all / zo_colony_clear_all: select or deselect every
// colony (every plate in the plates selection mode) and repaint.
void zo_colony_select_all(ND_WIDGET area, ZO_INFO* info);
void zo_colony_clear_all(ND_WIDGET area, ZO_INFO* info);
// zo_colony_do_delete: deletes the selected colonies (objects selection
// mode) or the selected plates with their colonies (plates selection mode).
void zo_colony_do_delete(ZO_INFO* info);
// zo_name_colony: the name panel for the one selected plate.
void zo_name_colony(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info);

// What the plate panel draws.
enum ZO_COL_BLOCK { COL_BLOCK_ONE = 0, COL_BLOCK_SINGLES = 1, COL_BLOCK_GRID = 2 };
// zo_col_block_activate: opens the panel that draws one plate, several
// single plates or a block of plates (kind a ZO_COL_BLOCK).
void zo_col_block_activate(ND_WIDGET main_window, int kind);

// What the region information panel answers.
enum ZO_REGION_CHOICE {
    REGIONS_CANCELLED = -1,
    REGIONS_ONE = 0,
    REGIONS_SINGLES = 1,
    REGIONS_BLOCK = 2,
    REGIONS_LAYOUT = 3, // plates from a layout file
};
// zo_fd_region_info_activate: asks how the plates are to be defined; a
// ZO_REGION_CHOICE.
int zo_fd_region_info_activate(ND_WIDGET main_window, ZO_INFO* info);
// zo_plate_load_layout: lets the user choose a plate layout file and makes
// its plates.
void zo_plate_load_layout(ZO_INFO* info);
