// The object commands through the menus in every analysis mode: one
// decision table of command x mode x selection mode x preconditions (the
// objects found, the selection counts, a batch run that overwrites or
// asks, the installation) x the answers given -> the operations reached
// (seen in the trace, or by the panel they open), the interaction state
// entered, the questions asked and what is left of the objects; and, on a
// small gel with found bands, Add, Mark axes and Copy bounds carried
// through to the bands they make.

#include "tests/lanes/ui/band_fixture.h"

#include "assays/bl_coord.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "lanes/ui/ln_panels.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_cmd.h"
#include "platform/toolkit/ndres.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How a row's batch run reaches the code: prepare turns RUN_ASKS into ucDataSave 2 and
// RUN_OVERWRITES into 0 in a fresh plan, while NO_RUN leaves the run's globals as SetUp found
// them.
enum RUN { NO_RUN, RUN_OVERWRITES, RUN_ASKS };
// Bits that a row may combine: ELISA | DAS_SPECIAL_DONE is 6, and prepare tests each with &. A
// further value has to be the next free power of two, here 8.
enum INSTALL { PLAIN = 0, NSF = 1, ELISA = 2, DAS_SPECIAL_DONE = 4 };
// A question: zo_msg text n, or ui_msg text n as UI + n.
constexpr int UI = 1000;

// One row of the table. Every member has a default, so a row names only what differs from no
// objects, no run, no questions and a return to SELECTING. The rows use designated initialisers,
// which must follow the order of declaration, so moving a member here breaks the rows that name
// it.
struct ROW {
    const char* what = "";
    // prepare uses mode as an index into a table of four, so it must stay within 0 to 3. A row
    // that leaves sel out gets 0; the band Mark rows with two selected count on that being
    // ZO_SEL_OBJECTS, as prepare makes a second band for that selection mode alone.
    int mode = 0, sel = 0, id = 0;
    // For bands and blots this is only a yes or no: any nonzero value gives the same lane or the
    // same 2 x 2 grid. For colonies it is the real number of plates built.
    int found = 0;  // bands and spots found; plates found (that many); grid defined (2 x 2)
    // prepare writes this straight into the counter that belongs to the mode and selection mode.
    // For colonies it also decides which plates are flagged, from the first one on, so it should
    // not exceed found there.
    int count = 0;  // the selection count of the selection mode: bands, band value lines or
                    // lanes, spots or spot standards, selected plates, cells or blot standards
    int extra = 0;  // bands: a quantified band in a selected lane; colonies: colonies on the
                    // selected plates; blots: deleted cells
    int run = 0;    // RUN
    // Copied into the plan only when run is not NO_RUN; without a run it has no effect.
    int detect = 0; // the run plan's Detect
    // An OR of INSTALL bits.
    int install = 0;
    // Must hold exactly one answer for each entry in asked: one too many is caught as left over
    // after the command.
    std::vector<int> answers{};         // queued for the questions, in order
    // The panel is closed by pressing its own Cancel button, so the code behind the button runs,
    // and rows with this flag list tesk_cancel among the operations.
    bool lane_panel = false;            // the lane count panel opens and is cancelled
    // Unlike the lane panel, this one is ended by a queued modal result of 0, with none of its
    // buttons pressed.
    bool refind = false;                // the re-find panel opens and is closed at once
    bool grid_panel = false;            // the blot grid panel opens and is cancelled
    // Numbers, not texts: the test looks each one up through zo_msg or ui_msg and compares the
    // full wording, so a changed message text needs no change here.
    std::vector<int> asked{};           // the questions, in order
    // Expected after all entries of asked, and answered with 1 after the queued answers. It cannot
    // describe an alert that comes before or between questions.
    const char* told = nullptr;         // an alert of a literal text after them
    std::vector<std::string> reached{}; // the operations traced, in their order; "?" the
                                        // first question
    int state = SELECTING;              // the state afterwards
    // With -1 the test skips the check, as in the spot Define rows that go through and reach
    // zo_fd_spot_activate.
    int kept = -1;                      // bands, spots found, plates or grid left; -1 unchecked
    bool plates_panel = false;          // the plate layout panel opens and is cancelled
};

// Every operation the commands may reach; a row names those it reaches,
// the others must stay untouched.
const char* const watched[] = {"zo_add_band_activate",
                               "zo_std_band_asgn_activate",
                               "zo_lane_info_activate",
                               "zo_band_mod_std",
                               "zo_refd_band_activate",
                               "zo_do_delete",
                               "zo_band_mark_axes",
                               "zo_band_mark_bounds",
                               "zo_band_copy_bounds",
                               "tesk_control",
                               "tesk_dispatch",
                               "tesk_cancel",
                               "spot_destroy",
                               "zo_spot_reinit",
                               "zo_nsf_defineregion",
                               "zo_fd_spot_activate",
                               "zo_edit_spot_activate",
                               "zo_spot_clear_all",
                               "zo_spot_select_all",
                               "zo_add_spot_activate",
                               "zo_std_spot_asgn_activate",
                               "zo_spot_delete",
                               "zo_vis_spot_activate",
                               "vis_spots_noGUI",
                               "zo_spot_name",
                               "zo_spot_quantify",
                               "zo_spot_mark_axes",
                               "zo_spot_mark_bounds",
                               "zo_spot_copy_bounds",
                               "zo_colony_define_init",
                               "zo_colony_destroy_all",
                               "zo_colony_reinit",
                               "zo_col_block_activate",
                               "zo_fd_region_info_activate",
                               "zo_check_col_defineauto",
                               "zo_colony_clear_all",
                               "zo_edit_colony_activate",
                               "zo_colony_edit_filter_setup",
                               "zo_add_colony_activate",
                               "zo_colony_do_delete",
                               "zo_refd_col_detectauto",
                               "zo_name_colony",
                               "zo_colony_select_all",
                               "zo_elisa_define_grid_control",
                               "zo_elisa_compositefini",
                               "zo_fd_grid_info_activate",
                               "zo_fd_grid_activate",
                               "zo_blot_clear_all",
                               "zo_edit_grid_activate",
                               "zo_add_blot_activate",
                               "zo_std_blot_asgn_activate",
                               "zo_delecte_selected_blots",
                               "zo_blot_std_cells_unmark",
                               "zo_name_cell",
                               "zo_blot_select_all"};

constexpr int Y = MH_YES, N = MH_NO;

// clang-format off
const std::vector<ROW>& rows() {
    // Built on the first call and handed out by reference. As an example, "bands Delete standards,
    // Yes" sets up one band and a count of 1 value line, queues Yes, expects ui_msg text 2 and
    // zo_do_delete, and expects the band itself to remain. A name in reached that is absent from
    // watched is still looked for in its own row, but no other row would notice it being called.
    static const std::vector<ROW> r = {
    // bands: Add by selection mode
    {.what = "bands Add objects", .mode = ZO_BANDS, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_ADD, .found = 1,
     .reached = {"zo_add_band_activate"}, .state = ADDING, .kept = 1},
    {.what = "bands Add objects, none found", .mode = ZO_BANDS, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_ADD,
     .kept = 0},
    {.what = "bands Add standards", .mode = ZO_BANDS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_ADD, .found = 1,
     .reached = {"zo_std_band_asgn_activate"}, .state = ASSIGN_STDS, .kept = 1},
    {.what = "bands Add lanes asks first, No", .mode = ZO_BANDS, .sel = ZO_SEL_LANES, .id = ZO_CMD_ADD,
     .found = 1, .answers = {N}, .asked = {16}, .kept = 1},
    {.what = "bands Add lanes, none found: the lane panel", .mode = ZO_BANDS, .sel = ZO_SEL_LANES,
     .id = ZO_CMD_ADD, .lane_panel = true, .reached = {"zo_lane_info_activate", "tesk_cancel"}, .kept = 0},
    {.what = "bands Add plates", .mode = ZO_BANDS, .sel = ZO_SEL_PLATES, .id = ZO_CMD_ADD, .found = 1, .kept = 1},
    // bands: Define
    {.what = "bands Define, No", .mode = ZO_BANDS, .id = ZO_CMD_DEFINE, .found = 1, .answers = {N},
     .asked = {16}, .kept = 1},
    {.what = "bands Define in a run that overwrites", .mode = ZO_BANDS, .id = ZO_CMD_DEFINE, .found = 1,
     .run = RUN_OVERWRITES, .lane_panel = true, .reached = {"zo_lane_info_activate", "tesk_cancel"}, .kept = 1},
    // bands: Delete asks only for standards and lanes
    {.what = "bands Delete objects", .mode = ZO_BANDS, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_DELETE, .found = 1,
     .count = 1, .reached = {"zo_do_delete"}, .kept = 0},
    {.what = "bands Delete objects, none selected", .mode = ZO_BANDS, .sel = ZO_SEL_OBJECTS,
     .id = ZO_CMD_DELETE, .found = 1, .kept = 1},
    {.what = "bands Delete standards, No", .mode = ZO_BANDS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_DELETE,
     .found = 1, .count = 1, .answers = {N}, .asked = {UI + 2}, .kept = 1},
    {.what = "bands Delete standards, Yes", .mode = ZO_BANDS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_DELETE,
     .found = 1, .count = 1, .answers = {Y}, .asked = {UI + 2}, .reached = {"zo_do_delete"}, .kept = 1},
    {.what = "bands Delete lanes, No", .mode = ZO_BANDS, .sel = ZO_SEL_LANES, .id = ZO_CMD_DELETE, .found = 1,
     .count = 1, .answers = {N}, .asked = {63}, .kept = 1},
    // bands: Modify standards needs one value line
    {.what = "bands Modify standards", .mode = ZO_BANDS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_MODIFY_STDS,
     .found = 1, .count = 1, .reached = {"zo_band_mod_std"}, .kept = 1},
    {.what = "bands Modify standards, two lines", .mode = ZO_BANDS, .sel = ZO_SEL_STANDARDS,
     .id = ZO_CMD_MODIFY_STDS, .found = 1, .count = 2, .kept = 1},
    {.what = "bands Modify standards, objects", .mode = ZO_BANDS, .sel = ZO_SEL_OBJECTS,
     .id = ZO_CMD_MODIFY_STDS, .found = 1, .count = 1, .kept = 1},
    // bands: Find
    {.what = "bands Find", .mode = ZO_BANDS, .id = ZO_CMD_FIND, .found = 1, .refind = true,
     .reached = {"zo_refd_band_activate"}, .kept = 1},
    {.what = "bands Find losing quantities, No", .mode = ZO_BANDS, .id = ZO_CMD_FIND, .found = 1, .extra = 1,
     .answers = {N}, .asked = {19}, .kept = 1},
    {.what = "bands Find in a run", .mode = ZO_BANDS, .id = ZO_CMD_FIND, .found = 1, .extra = 1,
     .run = RUN_ASKS, .refind = true,
     .reached = {"tesk_control", "zo_refd_band_activate", "tesk_dispatch"}, .kept = 1},
    {.what = "bands Find, none found", .mode = ZO_BANDS, .id = ZO_CMD_FIND, .kept = 0},
    // bands: the marks need one selected band
    {.what = "bands Mark axes", .mode = ZO_BANDS, .id = ZO_CMD_MARK_AXES, .found = 1, .count = 1,
     .reached = {"zo_band_mark_axes"}, .state = MARKING_AXES, .kept = 1},
    {.what = "bands Mark axes, two selected", .mode = ZO_BANDS, .id = ZO_CMD_MARK_AXES, .found = 1,
     .count = 2, .kept = 2},
    {.what = "bands Mark bounds", .mode = ZO_BANDS, .id = ZO_CMD_MARK_BOUNDS, .found = 1, .count = 1,
     .reached = {"zo_band_mark_bounds"}, .state = MARKING_BOUNDS, .kept = 1},
    {.what = "bands Mark bounds, two selected", .mode = ZO_BANDS, .id = ZO_CMD_MARK_BOUNDS, .found = 1,
     .count = 2, .kept = 2},
    {.what = "bands Copy bounds, none found", .mode = ZO_BANDS, .id = ZO_CMD_COPY_BOUNDS, .kept = 0},

    // spots
    {.what = "spots Define, No", .mode = ZO_SPOTS, .id = ZO_CMD_DEFINE, .found = 1, .answers = {N},
     .asked = {39}, .kept = 1},
    {.what = "spots Define, Yes", .mode = ZO_SPOTS, .id = ZO_CMD_DEFINE, .found = 1, .answers = {Y},
     .asked = {39}, .reached = {"spot_destroy", "zo_spot_reinit", "zo_fd_spot_activate"},
     .state = DEFINING_REGION},
    {.what = "spots Define in a run that overwrites", .mode = ZO_SPOTS, .id = ZO_CMD_DEFINE, .found = 1,
     .run = RUN_OVERWRITES, .reached = {"spot_destroy", "zo_spot_reinit", "zo_fd_spot_activate"},
     .state = DEFINING_REGION},
    {.what = "spots Define in a run that asks, No", .mode = ZO_SPOTS, .id = ZO_CMD_DEFINE, .found = 1,
     .run = RUN_ASKS, .answers = {N}, .asked = {39}, .kept = 1},
    {.what = "spots Define NSF, none found", .mode = ZO_SPOTS, .id = ZO_CMD_DEFINE, .install = NSF,
     .reached = {"zo_nsf_defineregion"}, .kept = 1},
    {.what = "spots Edit", .mode = ZO_SPOTS, .id = ZO_CMD_EDIT, .found = 1,
     .reached = {"zo_spot_clear_all", "zo_edit_spot_activate"}, .state = EDITING, .kept = 1},
    {.what = "spots Edit, none found", .mode = ZO_SPOTS, .id = ZO_CMD_EDIT, .kept = 0},
    {.what = "spots Edit filtered", .mode = ZO_SPOTS, .id = ZO_CMD_EDIT_FILTERED, .found = 1,
     .reached = {"zo_edit_spot_activate"}, .state = EDITING_FILTERED, .kept = 1},
    {.what = "spots Select all", .mode = ZO_SPOTS, .id = ZO_CMD_SELECT_ALL, .found = 1,
     .reached = {"zo_spot_select_all"}, .kept = 1},
    {.what = "spots Deselect all", .mode = ZO_SPOTS, .id = ZO_CMD_DESELECT_ALL, .found = 1,
     .reached = {"zo_spot_clear_all"}, .kept = 1},
    {.what = "spots Add objects", .mode = ZO_SPOTS, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_ADD, .found = 1,
     .reached = {"zo_add_spot_activate"}, .state = ADDING, .kept = 1},
    {.what = "spots Add standards", .mode = ZO_SPOTS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_ADD, .found = 1,
     .reached = {"zo_std_spot_asgn_activate"}, .state = ASSIGN_STDS, .kept = 1},
    {.what = "spots Add lanes", .mode = ZO_SPOTS, .sel = ZO_SEL_LANES, .id = ZO_CMD_ADD, .found = 1, .kept = 1},
    {.what = "spots Delete objects", .mode = ZO_SPOTS, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_DELETE, .found = 1,
     .count = 1, .reached = {"zo_spot_delete"}, .kept = 1},
    {.what = "spots Delete standards, No", .mode = ZO_SPOTS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_DELETE,
     .found = 1, .count = 1, .answers = {N}, .asked = {UI + 2}, .kept = 1},
    {.what = "spots Delete standards, Yes", .mode = ZO_SPOTS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_DELETE,
     .found = 1, .count = 1, .answers = {Y}, .asked = {UI + 2}, .reached = {"zo_spot_delete"}, .kept = 1},
    {.what = "spots Delete lanes", .mode = ZO_SPOTS, .sel = ZO_SEL_LANES, .id = ZO_CMD_DELETE, .found = 1,
     .count = 1, .kept = 1},
    {.what = "spots Find", .mode = ZO_SPOTS, .id = ZO_CMD_FIND, .found = 1, .refind = true,
     .reached = {"zo_vis_spot_activate"}, .kept = 1},
    {.what = "spots Find, none found", .mode = ZO_SPOTS, .id = ZO_CMD_FIND, .kept = 0},
    {.what = "spots Find in an NSF run", .mode = ZO_SPOTS, .id = ZO_CMD_FIND, .run = RUN_OVERWRITES,
     .install = NSF, .reached = {"vis_spots_noGUI", "tesk_cancel"}, .kept = 0},
    {.what = "spots Find in a run", .mode = ZO_SPOTS, .id = ZO_CMD_FIND, .run = RUN_OVERWRITES,
     .refind = true, .reached = {"zo_vis_spot_activate"}, .kept = 0},
    {.what = "spots Name", .mode = ZO_SPOTS, .id = ZO_CMD_NAME, .found = 1, .reached = {"zo_spot_name"},
     .kept = 1},
    {.what = "spots Quantify", .mode = ZO_SPOTS, .id = ZO_CMD_QUANTIFY, .found = 1, .count = 1,
     .reached = {"zo_spot_quantify"}, .kept = 1},
    {.what = "spots Quantify, none selected", .mode = ZO_SPOTS, .id = ZO_CMD_QUANTIFY, .found = 1, .kept = 1},
    {.what = "spots Mark axes", .mode = ZO_SPOTS, .id = ZO_CMD_MARK_AXES, .found = 1, .count = 1,
     .reached = {"zo_spot_mark_axes"}, .kept = 1},
    {.what = "spots Mark axes, two selected", .mode = ZO_SPOTS, .id = ZO_CMD_MARK_AXES, .found = 1,
     .count = 2, .kept = 1},
    {.what = "spots Mark bounds", .mode = ZO_SPOTS, .id = ZO_CMD_MARK_BOUNDS, .found = 1, .count = 1,
     .reached = {"zo_spot_mark_bounds"}, .kept = 1},
    {.what = "spots Copy bounds", .mode = ZO_SPOTS, .id = ZO_CMD_COPY_BOUNDS, .found = 1,
     .reached = {"zo_spot_copy_bounds"}, .kept = 1},

    // colonies
    {.what = "colonies Edit, plates selection", .mode = ZO_COLONIES, .sel = ZO_SEL_PLATES, .id = ZO_CMD_EDIT,
     .found = 1, .kept = 1},
    {.what = "colonies Edit", .mode = ZO_COLONIES, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_EDIT, .found = 1,
     .reached = {"zo_colony_clear_all", "zo_edit_colony_activate"}, .state = EDITING, .kept = 1},
    {.what = "colonies Edit filtered, plates selection", .mode = ZO_COLONIES, .sel = ZO_SEL_PLATES,
     .id = ZO_CMD_EDIT_FILTERED, .found = 1,
     .reached = {"zo_colony_edit_filter_setup", "zo_edit_colony_activate"}, .state = EDITING_FILTERED,
     .kept = 1},
    {.what = "colonies Edit filtered, no plate", .mode = ZO_COLONIES, .id = ZO_CMD_EDIT_FILTERED, .kept = 0},
    {.what = "colonies Select all, no plate", .mode = ZO_COLONIES, .id = ZO_CMD_SELECT_ALL,
     .reached = {"zo_colony_select_all"}, .kept = 0},
    {.what = "colonies Define, two plates, Yes", .mode = ZO_COLONIES, .id = ZO_CMD_DEFINE, .found = 2,
     .answers = {Y}, .asked = {53},
     .reached = {"zo_colony_define_init", "zo_col_block_activate", "?", "zo_colony_destroy_all",
                 "zo_colony_reinit"},
     .state = DEFINING_REGION, .kept = 0},
    {.what = "colonies Define, two plates, No", .mode = ZO_COLONIES, .id = ZO_CMD_DEFINE, .found = 2,
     .answers = {N}, .asked = {53}, .reached = {"zo_colony_define_init", "zo_col_block_activate"},
     .state = DEFINING_REGION, .kept = 2},
    {.what = "colonies Define, one plate", .mode = ZO_COLONIES, .id = ZO_CMD_DEFINE, .found = 1,
     .reached = {"zo_colony_define_init", "zo_fd_region_info_activate"}, .kept = 1,
     .plates_panel = true},
    {.what = "colonies Define in a run that overwrites, two plates", .mode = ZO_COLONIES,
     .id = ZO_CMD_DEFINE, .found = 2, .run = RUN_OVERWRITES,
     .reached = {"zo_colony_define_init", "zo_colony_destroy_all", "zo_colony_reinit",
                 "zo_check_col_defineauto", "zo_col_block_activate"},
     .state = DEFINING_REGION, .kept = 0},
    {.what = "colonies Define in a run that asks, two plates, No", .mode = ZO_COLONIES,
     .id = ZO_CMD_DEFINE, .found = 2, .run = RUN_ASKS, .answers = {N}, .asked = {53},
     .reached = {"zo_colony_define_init"}, .kept = 2},
    {.what = "colonies Add objects", .mode = ZO_COLONIES, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_ADD,
     .found = 1, .reached = {"zo_add_colony_activate"}, .state = ADDING, .kept = 1},
    {.what = "colonies Add plates runs Define", .mode = ZO_COLONIES, .sel = ZO_SEL_PLATES, .id = ZO_CMD_ADD,
     .found = 1, .reached = {"zo_colony_define_init", "zo_fd_region_info_activate"}, .kept = 1,
     .plates_panel = true},
    {.what = "colonies Add standards", .mode = ZO_COLONIES, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_ADD,
     .found = 1, .kept = 1},
    {.what = "colonies Add, no plate", .mode = ZO_COLONIES, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_ADD, .kept = 0},
    {.what = "colonies Delete objects", .mode = ZO_COLONIES, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_DELETE,
     .found = 1, .reached = {"zo_colony_do_delete"}, .kept = 1},
    {.what = "colonies Delete plates, No", .mode = ZO_COLONIES, .sel = ZO_SEL_PLATES, .id = ZO_CMD_DELETE,
     .found = 1, .count = 1, .answers = {N}, .asked = {198}, .kept = 1},
    {.what = "colonies Delete plates, Yes", .mode = ZO_COLONIES, .sel = ZO_SEL_PLATES, .id = ZO_CMD_DELETE,
     .found = 1, .count = 1, .answers = {Y}, .asked = {198}, .reached = {"zo_colony_do_delete"}, .kept = 0},
    {.what = "colonies Delete plates, none selected", .mode = ZO_COLONIES, .sel = ZO_SEL_PLATES,
     .id = ZO_CMD_DELETE, .found = 1, .kept = 1},
    {.what = "colonies Find, no plate selected", .mode = ZO_COLONIES, .id = ZO_CMD_FIND, .found = 1, .kept = 1},
    {.what = "colonies Find", .mode = ZO_COLONIES, .id = ZO_CMD_FIND, .found = 1, .count = 1,
     .refind = true, .reached = {"zo_vis_spot_activate"}, .kept = 1},
    {.what = "colonies Find losing colonies, No", .mode = ZO_COLONIES, .id = ZO_CMD_FIND, .found = 1,
     .count = 1, .extra = 3, .answers = {N}, .asked = {193}, .kept = 1},
    {.what = "colonies Find in a run detecting alone", .mode = ZO_COLONIES, .id = ZO_CMD_FIND, .found = 1,
     .extra = 3, .run = RUN_OVERWRITES, .detect = 1,
     // no plate is selected: nothing is found, the count of the first plate
     // is acknowledged and the run goes on
     .told = "0 colonies detected", .reached = {"zo_refd_col_detectauto", "tesk_dispatch"},
     .kept = 1},
    {.what = "colonies Find in a run with the panel", .mode = ZO_COLONIES, .id = ZO_CMD_FIND, .found = 1,
     .run = RUN_OVERWRITES, .detect = 2, .refind = true, .reached = {"zo_vis_spot_activate"},
     .kept = 1},
    {.what = "colonies Name", .mode = ZO_COLONIES, .id = ZO_CMD_NAME, .found = 2, .count = 1,
     .reached = {"zo_name_colony"}, .kept = 2},
    {.what = "colonies Name, two selected", .mode = ZO_COLONIES, .id = ZO_CMD_NAME, .found = 2, .count = 2,
     .kept = 2},
    {.what = "colonies Quantify", .mode = ZO_COLONIES, .id = ZO_CMD_QUANTIFY, .found = 1, .count = 1,
     .kept = 1},

    // blots
    {.what = "blots Define, No", .mode = ZO_BLOTS, .id = ZO_CMD_DEFINE, .found = 1, .answers = {N},
     .asked = {64}, .kept = 1},
    {.what = "blots Define, Yes: the grid panel cancelled", .mode = ZO_BLOTS, .id = ZO_CMD_DEFINE,
     .found = 1, .answers = {Y}, .grid_panel = true, .asked = {64}, .reached = {"zo_fd_grid_info_activate"},
     .kept = 1},
    {.what = "blots Define in a run that overwrites", .mode = ZO_BLOTS, .id = ZO_CMD_DEFINE, .found = 1,
     .run = RUN_OVERWRITES, .grid_panel = true, .reached = {"zo_fd_grid_info_activate"}, .kept = 1},
    // outside a run the layout is chosen first: the empty database says so
    {.what = "blots Define strips", .mode = ZO_BLOTS, .id = ZO_CMD_DEFINE, .found = 1, .install = ELISA,
     .told = "There are no Layouts defined.", .reached = {"zo_elisa_define_grid_control"},
     .kept = 1},
    {.what = "blots Define strips after the run's last image", .mode = ZO_BLOTS, .id = ZO_CMD_DEFINE,
     .install = ELISA | DAS_SPECIAL_DONE, .told = "There are no Layouts defined.",
     .reached = {"zo_elisa_define_grid_control", "zo_elisa_compositefini"}, .kept = 0},
    {.what = "blots Edit", .mode = ZO_BLOTS, .id = ZO_CMD_EDIT, .found = 1,
     .reached = {"zo_blot_clear_all", "zo_edit_grid_activate"}, .state = EDITING, .kept = 1},
    {.what = "blots Edit, no grid", .mode = ZO_BLOTS, .id = ZO_CMD_EDIT, .kept = 0},
    {.what = "blots Select all", .mode = ZO_BLOTS, .id = ZO_CMD_SELECT_ALL, .found = 1,
     .reached = {"zo_blot_select_all"}, .kept = 1},
    {.what = "blots Add, no deleted cell", .mode = ZO_BLOTS, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_ADD,
     .found = 1, .kept = 1},
    {.what = "blots Add, a deleted cell", .mode = ZO_BLOTS, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_ADD,
     .found = 1, .extra = 1, .reached = {"zo_add_blot_activate"}, .state = ADDING, .kept = 1},
    {.what = "blots Add standards", .mode = ZO_BLOTS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_ADD, .found = 1,
     .reached = {"zo_std_blot_asgn_activate"}, .state = ASSIGN_STDS, .kept = 1},
    {.what = "blots Delete objects", .mode = ZO_BLOTS, .sel = ZO_SEL_OBJECTS, .id = ZO_CMD_DELETE, .found = 1,
     .count = 1, .reached = {"zo_delecte_selected_blots"}, .kept = 1},
    {.what = "blots Delete standards, No", .mode = ZO_BLOTS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_DELETE,
     .found = 1, .count = 1, .answers = {N}, .asked = {UI + 2}, .kept = 1},
    {.what = "blots Delete standards, Yes", .mode = ZO_BLOTS, .sel = ZO_SEL_STANDARDS, .id = ZO_CMD_DELETE,
     .found = 1, .count = 1, .answers = {Y}, .asked = {UI + 2}, .reached = {"zo_blot_std_cells_unmark"},
     .kept = 1},
    {.what = "blots Find asks and finds nothing", .mode = ZO_BLOTS, .id = ZO_CMD_FIND, .found = 1,
     .answers = {Y}, .asked = {192}, .kept = 1},
    {.what = "blots Find, no grid", .mode = ZO_BLOTS, .id = ZO_CMD_FIND, .kept = 0},
    {.what = "blots Name", .mode = ZO_BLOTS, .id = ZO_CMD_NAME, .found = 1, .reached = {"zo_name_cell"},
     .kept = 1},
    {.what = "blots Mark axes", .mode = ZO_BLOTS, .id = ZO_CMD_MARK_AXES, .found = 1, .count = 1, .kept = 1},
    };
    return r;
}
// clang-format on

class ObjectCommands : public BandWindow {
  protected:
    // The base SetUp has to run first, as it provides install, whose SLOG path SlogIni needs. The
    // run globals are saved here once, before any row changes them, so that end_run can put them
    // back after each row.
    void SetUp() override {
        BandWindow::SetUp();
        SlogIni(install->file("SLOG").c_str());
        saved_mode = S_tesk_mode;
        saved_plan = S_tesk_ptr;
    }
    // Undoes the globals that rows set, before the base fixture goes. end_run must come before the
    // fixture is destroyed, because S_tesk_ptr may still point at its plan member.
    void TearDown() override {
        end_run();
        // These flags are globals that outlive the fixture; left set, they would change the
        // commands seen by the next test.
        g_bNSF = g_bElisa = 0;
        s_bDASTeskSpecialDone = 0;
        zo_close_all_panels();
        BandWindow::TearDown();
    }
    // Writes back the saved values whether or not a run was set up, so reset can call it before
    // every row, including the first, and TearDown can call it again.
    void end_run() {
        S_tesk_mode = saved_mode;
        S_tesk_ptr = saved_plan;
    }
    // Empties the log file, so that traced_at finds only what was traced later. The table test
    // calls it after prepare, to keep calls made during the set-up out of the result.
    void clear_trace() { write_file(install->file("SLOG/slglog.txt"), ""); }
    // traced_at: where the trace since it was last cleared first names the
    // function (as a whole word); npos when it does not.
    size_t traced_at(const std::string& name) const {
        // The whole trace is fetched anew on each call, so a result reflects the moment of asking,
        // and positions from two calls compare only while nothing has cleared the trace in
        // between.
        const std::string t = install->trace();
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have. The underscore counts as part of a word, so spot_destroy is not found inside
        // zo_spot_destroy.
        auto word = [](char c) { return std::isalnum((unsigned char)c) || c == '_'; };
        // A hit inside a longer name is passed over and the search resumes one character further
        // on, so a later whole-word mention is still found.
        for (size_t at = t.find(name); at != std::string::npos; at = t.find(name, at + 1)) {
            const size_t end = at + name.size();
            // The start and the end of the text count as word boundaries. The tests for them come
            // first in each pair, which keeps t[at - 1] and t[end] from being read outside the
            // string.
            if ((at == 0 || !word(t[at - 1])) && (end >= t.size() || !word(t[end]))) return at;
        }
        return std::string::npos;
    }
    bool traced(const std::string& name) const { return traced_at(name) != std::string::npos; }

    // prepare: the record as the row's preconditions have it.
    void prepare(const ROW& r) {
        // Relies on a record fresh from reset: the code below only adds objects and sets counters
        // and never clears what an earlier row left. A failed assertion in here leaves this method
        // alone, so the caller has to check for it.
        info->analysis_mode = r.mode;
        info->selection_mode = r.sel;
        // The three installation flags are written for every row, also when the bit is absent, so
        // a row with NSF does not affect the plain row after it.
        g_bNSF = (r.install & NSF) != 0;
        g_bElisa = (r.install & ELISA) != 0;
        s_bDASTeskSpecialDone = (r.install & DAS_SPECIAL_DONE) != 0;
        switch (r.mode) {
        case ZO_BANDS:
            if (r.found) {
                // A vertical lane at x 200 from y 20 to 280. The bands below go on its centre line
                // at y 100, 140 and so on, which puts the one or two that the rows ask for inside
                // it.
                LANE* l = lane({{200, 20}, {200, 280}}, 40, 40);
                // The count stands for selected bands only when objects are being selected. For
                // standards or lanes it is a different counter, and the band made here stays
                // unselected.
                const int selected = r.sel == ZO_SEL_OBJECTS ? r.count : 0;
                // At least one band is made even when none is to be selected, giving the "none
                // selected" rows a band to leave alone. A count of 2 makes two bands, which is why
                // those rows expect 2 kept.
                for (int i = 0; i < std::max(1, selected); i++) {
                    SPOT* b = band(200, 100 + 40 * i, i < selected);
                    // A nonzero value makes the band count as quantified. Together with the
                    // selected lane below it sets up the loss that Find asks about with question
                    // 19.
                    if (r.extra) b->ii = 5.0;
                }
                // extra needs the lane flagged as selected whatever the selection mode; otherwise
                // only a lane count does it. The flag is set apart from num_sel_lanes, so both
                // have to agree with what the row describes.
                if (r.extra || (r.sel == ZO_SEL_LANES && r.count)) l->f |= LANE_SELECTED;
                // Set only along with a real lane and band, so the "none found" rows start with
                // the value reset leaves.
                info->find_bands_done = 1;
            }
            (r.sel == ZO_SEL_OBJECTS     ? info->num_sel_bands
             : r.sel == ZO_SEL_STANDARDS ? info->num_sel_band_lines
             : r.sel == ZO_SEL_LANES     ? info->num_sel_lanes
                                         : info->num_sel_regions) = r.count;
            break;
        case ZO_SPOTS:
            // No spot is created: the flag alone stands for spots found, and the selection counter
            // is set beside it. Rows such as "spots Delete objects" therefore check that the
            // operation is reached, not that a spot disappears.
            info->find_spots_done = r.found;
            (r.sel == ZO_SEL_STANDARDS ? info->num_sel_spot_stds : info->num_sel_spots) = r.count;
            break;
        case ZO_COLONIES: {
            // The list begins at a head element already in the record, which holds no plate of the
            // row. Plates are appended behind it, and the first assignment to tail->next would
            // drop any that were already there.
            SPOT_REGION* tail = info->regions;
            for (int i = 0; i < r.found; i++) {
                SPOT_REGION* p = sp_make_region();
                ASSERT_NE(p, nullptr);
                // Bit 1 is set on each plate and bit 0 on the first count plates, the selected
                // ones. With found 2 and count 1, the flags are 3 and then 2.
                p->f = 2u | (i < r.count ? 1u : 0u);
                // Only selected plates are given colonies. In "colonies Find in a run detecting
                // alone", extra is 3 but count is 0, so the plate starts with none.
                p->num_spots = i < r.count ? r.extra : 0;
                tail->next = p;
                tail = p;
            }
            // The counters are kept by hand beside the list and have to match it. kept reads
            // num_colony_regions, not the list, to tell how many plates are left.
            info->num_colony_regions = r.found;
            info->num_sel_regions = r.count;
            // The colony store is needed only where plates claim to have colonies. It is created
            // at the image's size but nothing is put into it: the plates' num_spots alone says
            // that there is something to lose.
            if (r.extra) {
                ASSERT_EQ(spb_bin_create(&info->colonies, W, H), 1);
            }
            break;
        }
        case ZO_BLOTS:
            if (r.found) {
                // Rows times columns must equal the number of cells allocated next, here 2 x 2 =
                // 4.
                info->blot_hdr->num_rows = info->blot_hdr->num_cols = 2;
                info->blot_grid = (BLOT_CELL*)kx_alloc_msg(4 * (long)sizeof(BLOT_CELL));
                ASSERT_NE(info->blot_grid, nullptr);
                // Cleared so that each cell starts with no flag set; only the cells marked below
                // then count as deleted.
                std::memset(info->blot_grid, 0, 4 * sizeof(BLOT_CELL));
                // Marks cells from the first one on. extra must not exceed 4, the number of cells
                // allocated.
                for (int i = 0; i < r.extra; i++)
                    info->blot_grid[i].flags |= CELL_DELETED;
                // This is also what kept reports for blots, so a kept of 1 means that the grid
                // still counts as defined, not that its cells are unchanged.
                info->define_grid_done = 1;
            }
            (r.sel == ZO_SEL_STANDARDS ? info->num_sel_blot_stds : info->num_sel_cells) = r.count;
            break;
        default:
            break;
        }
        // Set up last, so the objects above are built while no run is active.
        if (r.run != NO_RUN) {
            // The plan is a member shared by all rows; starting from an empty one keeps the Detect
            // or ucDataSave of an earlier row from carrying over.
            plan = TESK_PLAN{};
            plan.ucDataSave = r.run == RUN_ASKS ? 2 : 0;
            plan.Detect = (uint8_t)r.detect;
            // Indexed by the analysis mode, so its order has to match the values of ZO_BANDS,
            // ZO_SPOTS, ZO_COLONIES and ZO_BLOTS, counted from 0.
            static const int run_of_mode[] = {TESK_MODE_1D, TESK_MODE_2D, TESK_MODE_COLONY,
                                              TESK_MODE_BLOT};
            S_tesk_mode = run_of_mode[r.mode];
            // The global now points into this fixture. end_run has to replace it before the
            // fixture goes, which both reset and TearDown see to.
            S_tesk_ptr = &plan;
            S_curr_op = S_max_op = 0; // a run with no more ops
        }
    }
    // Only bands are really counted. Spots and blots give back a flag and colonies a counter, so
    // these tell whether the command reset the record's own account of its objects.
    int kept(int mode) const {
        switch (mode) {
        case ZO_BANDS:
            return count_bands();
        case ZO_SPOTS:
            return info->find_spots_done;
        case ZO_COLONIES:
            return info->num_colony_regions;
        default:
            return info->define_grid_done;
        }
    }
    // reset: no analysis, no panel, idle, the image still open.
    void reset() {
        // The run is taken away first, so closing the panels and changing the state happen with
        // the saved run mode and plan back in place.
        end_run();
        zo_close_all_panels();
        // Many rows end in a state such as ADDING or DEFINING_REGION; without this the next
        // command would start from there.
        zo_set_state(SELECTING);
        // On failure this returns from reset only. The table test still goes on to prepare and
        // notices the failure just after it.
        ASSERT_EQ(zo_info_init(info), 1);
        // Loaded again because the record has just been initialised anew.
        load_image(W, H, 1);
        // The test compares the full list of alerts shown, so those of the previous row have to be
        // gone.
        ndtest_clear_alerts();
    }

    // A member and not a local of prepare, because S_tesk_ptr points at it while the menu command
    // runs.
    TESK_PLAN plan{};
    int32_t saved_mode = 0;
    TESK_PLAN* saved_plan = nullptr;
};

// Each row is run from a clean record: preconditions, queued answers, the menu command, then the
// comparison with what was asked, traced and left. The comparisons do not stop the test, so one
// run reports every row that differs, each under its own name.
TEST_F(ObjectCommands, EachRowReachesItsOperationsStateAndQuestions) {
    for (const ROW& r : rows()) {
        SCOPED_TRACE(r.what);
        reset();
        prepare(r);
        // A fatal assertion in reset or prepare ends only that helper. Without this check the
        // command would run on a half-built record.
        if (HasFatalFailure()) return;
        // All answers are queued before the command is sent, because the alerts and panels open
        // and close while ndtest_menu is still running.
        for (int a : r.answers)
            ndtest_answer_alert(a);
        // a run that a row cancels tells its end
        const bool ends_run = r.run != NO_RUN && std::find(r.reached.begin(), r.reached.end(),
                                                           "tesk_cancel") != r.reached.end();
        if (ends_run) ndtest_answer_alert(1);
        if (r.told) ndtest_answer_alert(1);
        if (r.refind) ndtest_answer_modal_result(0);
        if (r.grid_panel) ndtest_answer_modal_result(0);
        if (r.plates_panel) ndtest_answer_modal_result(0);
        // A function is queued here where the other panels get a result: it is handed the open
        // panel and presses Cancel in it.
        if (r.lane_panel) {
            ndtest_answer_modal([](ND_WIDGET w) { ndtest_press(ndres_child(w, LN_INFO_CANCEL)); });
        }
        // Placed directly before the command, so the trace holds only what the command itself
        // reaches.
        clear_trace();
        // The command goes to the window as a menu choice would, so the conditions that guard each
        // command are tested along with its operation.
        ndtest_menu(win, r.id);

        // An answer left over means that a question or a panel the row expects did not open.
        EXPECT_EQ(ndtest_pending(), 0) << "answers left over";
        std::vector<std::string> asked, want;
        // The message that ends a cancelled run is left out by its prefix, since rows do not list
        // it. In any other row such a message stays in the list and makes the comparison fail.
        for (const NdShownAlert& a : ndtest_alerts())
            if (!ends_run || a.text.rfind("TeskResult", 0) != 0) asked.push_back(a.text);
        // For example, 16 is looked up as zo_msg(16), while UI + 2 is 1002 and becomes ui_msg(2).
        for (int q : r.asked)
            want.push_back(q >= UI ? ui_msg(q - UI) : zo_msg(q));
        if (r.told) want.push_back(r.told);
        EXPECT_EQ(asked, want);
        // Checked both ways: an operation in the row has to appear in the trace, and one the row
        // does not name must not.
        for (const char* name : watched) {
            const bool expected =
                std::find(r.reached.begin(), r.reached.end(), name) != r.reached.end();
            EXPECT_EQ(traced(name), expected) << name;
        }
        // Compares where each name first appears in the trace; later calls of the same function
        // are not looked at. If a name is missing, last becomes npos and the names after it are
        // reported as well, so the first message is the one to read.
        size_t last = 0;
        for (const std::string& name : r.reached) {
            // "?" stands for the first alert. In "colonies Define, two plates, Yes" it has to fall
            // after zo_col_block_activate and before zo_colony_destroy_all, which shows that the
            // plates go only after the question.
            const size_t at = traced_at(name == "?" ? "mh_alert" : name);
            EXPECT_TRUE(at != std::string::npos && at >= last) << name << " out of order";
            last = at;
        }
        EXPECT_EQ(zo_get_state(), r.state);
        if (r.kept >= 0) {
            EXPECT_EQ(kept(r.mode), r.kept);
        }
    }
    // Clears up after the last row too, so no run, panel or state of it is left when TearDown
    // starts.
    reset();
}

// ---------------------------------------------------------------------------
// On a small gel: one lane with one found band, through the menus.

class GelObjectCommands : public ObjectCommands {
  protected:
    // Adds to the base set-up the same lane as the table uses, with its one band at y 150. That
    // leaves room in the lane on both sides for the bands the tests add at y 60 and 240.
    void SetUp() override {
        ObjectCommands::SetUp();
        lane({{200, 20}, {200, 280}}, 40, 40);
        target = band(200, 150);
        // The band was placed by hand, so the flag that a search would have set is set here;
        // without it the commands find no bands to work on.
        info->find_bands_done = 1;
    }
    // Selects by a click on the band, not by setting its flag, so that the flag and num_sel_bands
    // are changed together by the program's own code.
    void select_target() {
        press(200, 150);
        ASSERT_EQ(info->num_sel_bands, 1);
    }
    // marked_state: the band's quantification state without the failure
    // bit, which the image record without pixels always sets.
    static uint32_t marked_state(const SPOT* s) {
        // Whatever state bits remain are compared as a whole, so equality with SPOT_STATE_MARKED
        // also shows that no other state bit but the removed one is set.
        return s->flags & SPOT_STATE_MASK & ~SPOT_QT_FAILED;
    }
    // Points into the record's band list and is not owned here. The tests use it to tell the
    // original band from new ones.
    SPOT* target = nullptr;
};

// The panel stays open while the image is clicked, so one Add command serves two clicks: one
// inside the lane that makes a band and one outside that is refused.
TEST_F(GelObjectCommands, AddOpensTheAddPanelAndAClickInTheLaneAddsABand) {
    ndtest_menu(win, ZO_CMD_ADD);
    ASSERT_NE(ndtest_find_window("ad_bnd", "ad_bnd_win"), nullptr);
    EXPECT_EQ(zo_get_state(), ADDING);
    press(200, 60);
    ASSERT_EQ(count_bands(), 2);
    bool at_60 = false;
    // The first list element is a head and not a band, so the walk starts behind it.
    for (SPOT* s = info->bands->next; s; s = s->next)
        at_60 |= s != target && s->y == 60;
    EXPECT_TRUE(at_60);
    // Leaves only the alert of the next click in the list that is compared below.
    ndtest_clear_alerts();
    // Queued before the click, because the alert opens and waits for its answer while the click is
    // being handled.
    ndtest_answer_alert(MH_OK);
    press(330, 60); // outside the lane: no band, the user is told
    EXPECT_EQ(count_bands(), 2);
    EXPECT_EQ(alerts(), texts({ZO_MSG_NOT_IN_LANE}));
}

// The clicks give the two ends of one axis and then of the other: x 180 to 230 at y 150, and y 140
// to 165 at x 200. The lines cross at 200, 150, the centre of the band.
TEST_F(GelObjectCommands, MarkAxesLeadsThroughFourClicksToAMarkedBand) {
    select_target();
    ndtest_menu(win, ZO_CMD_MARK_AXES);
    ASSERT_NE(ndtest_find_window("bd_axe", "bd_axe_win"), nullptr);
    EXPECT_EQ(zo_get_state(), MARKING_AXES);
    for (ND_POINT p :
         {ND_POINT{180, 150}, ND_POINT{230, 150}, ND_POINT{200, 140}, ND_POINT{200, 165}})
        press(p.x, p.y);
    // No button was pressed: the fourth click alone closes the panel, marks the band and brings
    // the state back to SELECTING.
    EXPECT_EQ(ndtest_count_windows("bd_axe", "bd_axe_win"), 0);
    EXPECT_EQ(marked_state(target), (uint32_t)SPOT_STATE_MARKED);
    EXPECT_EQ(zo_get_state(), SELECTING);
}

// The source band gets its outline and quantity by hand, so the test depends on the copying alone
// and not on marking or quantifying first.
TEST_F(GelObjectCommands, CopyBoundsCopiesAQuantifiedOutlineToTwoPositions) {
    // A rectangle 25 wide and 15 high around the band at 200, 150.
    const int32_t outline[4][2] = {{190, 145}, {215, 145}, {215, 160}, {190, 160}};
    // All 36 points are set to -1 first, so that after the next loop only the four corners hold
    // coordinates.
    for (int i = 0; i < 36; i++)
        target->bnd_x[i] = target->bnd_y[i] = -1;
    for (int i = 0; i < 4; i++) {
        target->bnd_x[i] = outline[i][0];
        target->bnd_y[i] = outline[i][1];
    }
    // Has to be set before the menu command, as the copy is taken from a band that is already
    // quantified.
    target->ii = 5.0;
    select_target();
    ndtest_menu(win, ZO_CMD_COPY_BOUNDS);
    ASSERT_NE(ndtest_find_window("bd_cpy", "bd_cpy_win"), nullptr);
    EXPECT_EQ(zo_get_state(), COPYING_BOUNDS);
    // One position 90 above the source band and one 90 below it, both inside the lane. The pointer
    // is moved to each place before the press, as with a real mouse.
    for (int y : {60, 240}) {
        move(200, y);
        press(200, y);
    }
    ndtest_press_child(ndtest_find_window("bd_cpy", "bd_cpy_win"), 1);
    // The source band and its two copies. This is asserted before the list is walked, so a wrong
    // number stops the test here.
    ASSERT_EQ(count_bands(), 3);
    std::vector<int> rows_copied;
    for (SPOT* s = info->bands->next; s; s = s->next)
        if (s != target) {
            rows_copied.push_back(s->y);
            // The copies have to arrive as marked bands, not merely as bands at the right place.
            EXPECT_EQ(marked_state(s), (uint32_t)SPOT_STATE_MARKED);
        }
    // Sorted because the test sets no rule on where in the list the new bands are inserted.
    std::sort(rows_copied.begin(), rows_copied.end());
    EXPECT_EQ(rows_copied, (std::vector<int>{60, 240}));
    EXPECT_EQ(zo_get_state(), SELECTING);
}

} // namespace
