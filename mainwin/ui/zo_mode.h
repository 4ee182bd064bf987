// zo_mode.h - the three small values that steer the user interface: the
// analysis mode (which kind of analysis the image is in), the selection
// mode (which kind of object a click selects) and the interaction state
// (which multi-step mouse interaction is in progress); their only writers,
// the busy indication, the idle test of the command dispatcher, and the
// closing of every open panel. The values live in the information record;
// the plan and filter set of the current analysis mode are chosen here.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct TESK_PLAN;
struct FILT_PREFS;

// ZO_STATE: the interaction state (zo_state of the information record).
enum ZO_STATE {
    SELECTING = 0,              // idle; clicks select objects
    DEFINING_REGION = 1,        // drawing a region or plates
    DEFINING_BLOCK = 2,         // drawing a block of lanes found automatically
    DEFINING_BLOCK_NONAUTO = 3, // drawing a block of evenly laid lanes
    MOVING_LANES = 4,           // Find Bands panel open, lanes may be moved
    DEFINING_SINGLE_LANE = 5,   // defining lanes one by one
    MODIFYING_LANES = 6,        // changing lane bounds
    MODIFYING_STDS = 7,         // modifying the standards line
    DEFINING_GRID = 8,          // clicking the corner points of the blot grid
    DEFINING_GRID_BG = 9,       // drawing the blot background rectangle
    ADDING = 10,                // adding objects
    ASSIGN_STDS = 11,           // assigning standards
    MARKING_BOUNDS = 12,
    MARKING_AXES = 13,
    COPYING_BOUNDS = 14,
    REGION_DEFINED = 15, // a finding region is drawn, its panel waits
    CAL = 16,            // drawing calibration regions
    EDITING = 17,        // editing objects
    // 18 and 19 have no meaning
    DEFINING_PLATE_BLOCK = 20, // dragging a block of plates
    ADDING_PLATES = 21,        // adding plates singly or as a block
    EDITING_FILTERED = 22,     // editing the objects that passed the filters
    DAS_GRID = 23,             // manual strip grid
    MKR_GRID = 24,             // manual marker-strip grid
};

// S_tesk_ptr and S_filt_ptr: the Tesk plan and the filter set of the
// current analysis mode (one of the four each of the information record),
// chosen by zo_analysis_set; null until a mode is set.
extern TESK_PLAN* S_tesk_ptr;
extern FILT_PREFS* S_filt_ptr;

// zo_set_state: the only writer of the interaction state. In an unattended
// run it only stores the state. Otherwise: leaving EDITING_FILTERED draws
// colonies normally again and repaints; going from DAS_GRID to SELECTING
// tells the strip grid; SELECTING makes the mode buttons sensitive and the
// selection buttons as the analysis mode allows; states 1-17 and 22-24 make
// them insensitive (20, 21 and the unnamed 18, 19 leave them); states 1-5
// and 8 repaint the image area.
void zo_set_state(int state);
int zo_get_state();

// zo_analysis_set: sets the analysis mode. An installation of one mode
// (g_SingleMode 0..3) always gets its own mode; a mode outside 0..3 becomes
// 0 (bands). Turns the mode's button on, chooses its plan and filter set,
// re-applies the selection mode, repaints, and sets the selection buttons'
// sensitivity and borders and the mode label. widget is any button of the
// mode group (unused: the main window's own is taken). Returns the mode set.
int zo_analysis_set(int mode, ND_WIDGET widget);
int zo_analysis_mode();
// zo_analysis_mode_name: "Bands", "Spots", "Colonies", "Blots" or "Unknown".
const char* zo_analysis_mode_name();

// zo_selection_set: sets the selection mode with its button and label (in a
// colony installation mode 2 is stored without either). Returns the mode.
int zo_selection_set(int mode, ND_WIDGET widget);
int zo_selection_mode();

// zo_in_ok_mode: 1 when no tool mode is active and the state is SELECTING.
int zo_in_ok_mode();

// zo_busy_pointer: gives the image area the busy pointer (busy 1) or its
// own one back (0). The main window installs it as the information
// record's busy pointer (zo_set_busy_pointer), which zo_busy and zo_unbusy
// show outside an unattended run.
void zo_busy_pointer(int busy);

// zo_status_hook: the record's status-text route (zo_set_status_hook):
// text on the main window's status line, an empty text clears it.
void zo_status_hook(const char* text);
// zo_run_state_hook: the record's run-state route (zo_set_run_state_hook):
// 1 while a Tesk run goes on (S_tesk_mode set) or the run is unattended.
int zo_run_state_hook();
// zo_install_record_hooks: installs the busy pointer, the status text and
// the run state as the record's hooks; the main window calls it when made.
void zo_install_record_hooks();

// zo_status_in_use: 1 when the status line shows any text.
int zo_status_in_use();

// zo_close_all_panels: closes every open panel, in a fixed order (the
// report window first, the densitometry tool's close hook last).
void zo_close_all_panels();
