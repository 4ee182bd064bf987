// zo_colony_cmd.h - the colony mode's object commands as the command
// handlers call them: selecting, deleting and naming colonies and plates,
// and the panels that define plates.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;
struct SPOT_REGION;

// zo_colony_select_all / zo_colony_clear_all: select or deselect every
// colony (every plate in the plates selection mode) and repaint.
void zo_colony_select_all(ND_WIDGET area, ZO_INFO* info);
void zo_colony_clear_all(ND_WIDGET area, ZO_INFO* info);
// zo_colony_do_delete: deletes the selected colonies (objects selection
// mode) or the selected plates with their colonies (plates selection mode).
void zo_colony_do_delete(ZO_INFO* info);
// zo_colony_delete: removes every selected colony of the index, each
// lowering the count of the plate it lies in; plate's selection count 0;
// busy while it works, the image repainted (the trace names reason).
void zo_colony_delete(ZO_INFO* info, SPOT_REGION* plate, const char* reason);
// zo_colony_clear_region: the selection a click in plate clears: objects
// selection, every colony (plate's count 0); plates selection, the plate.
void zo_colony_clear_region(ND_WIDGET area, ZO_INFO* info, SPOT_REGION* plate);
// zo_name_colony: the name panel for each selected colony in turn, in the
// order of the index's chains; a name given shows the colony names.
void zo_name_colony(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info);

// What the plate panel draws.
enum ZO_COL_BLOCK { COL_BLOCK_ONE = 0, COL_BLOCK_SINGLES = 1, COL_BLOCK_GRID = 2 };
// zo_col_block_activate: opens the panel that draws one plate, several
// single plates or a block of plates (kind a ZO_COL_BLOCK), not modal; an
// open one is closed first. Its OK makes the circles drawn plates, sorted
// and numbered; Cancel and its close box keep the plates as they were;
// each returns to state 0.
void zo_col_block_activate(ND_WIDGET main_window, int kind);
// zo_col_block_step: shows the instruction of step 0 .. 4 of the open
// drawing panel (0 and 1 the same); nothing when it is closed.
void zo_col_block_step(int step);
// zo_col_block_close: closes the open drawing panel, if any, and repaints.
void zo_col_block_close();
// col_info_config: the layout panel's choice read from its radio group
// (radio: any child of the window's group or the group): the rows and
// columns fields are enabled only for rows x columns.
void col_info_config(ND_WIDGET radio);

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
// zo_plate_load_layout: makes a plate of each line of the layout file
// chosen in the layout panel (zo_plate_layout_filename), in front of the
// plates there, then sorts and numbers them all and repaints. A file that
// cannot be read changes nothing (traced).
void zo_plate_load_layout(ZO_INFO* info);
