// The mode, selection and mode-specific analysis commands through the
// dispatcher: one table of command x analysis mode x selection mode x the
// objects there are x a batch run x the answers to the questions, giving
// the operation reached (by its trace line: the operations of the other
// analyses are stand-ins that trace their call), the state left and the
// questions asked; the same in a colony installation; the layout database
// behind its password; and the densitometry tool's settings taken from
// the record and given back.

#include "mainwin/ui/zo_cmd_mode.h"

#include "assays/bl_coord.h"
#include "assays/ui/zo_login.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "imagefiles/io_head.h"
#include "lanes/dtool_calc.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "lanes/sp_make.h"
#include "lanes/ui/ln_panels.h"
#include "lanes/ui/wb_dtool.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/lanes/ui/small_gel.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The operations whose calls the table looks for in the trace.
const char* const kCallees[] = {
    "zo_blot_norm_cell",
    "zo_blot_norm_row",
    "zo_blot_norm_col",
    "zo_blot_norm_clear",
    "zo_load_cell_names",
    "zo_band_norm_band",
    "zo_filter_activate",
    "zo_histmetrics_activate",
    "zo_histology_metrics",
    "zo_colony_do_delete",
    "zo_fish_destination_wells",
    "zo_name_plate",
    "zo_plate_save_layout",
    "zo_das_positive_activate",
    "zo_login_activate",
    "zo_ElisaDB_create",
    "zo_ElisaDB_aliases",
    "zo_edit_comments_activate",
    "zo_lane_profile_activate",
    "zo_lane_bkgd_activate",
    "zo_band_lane_bounds",
    "wb_dtool_activate",
    "im_calibrate_activate",
    "zo_inval_img",
    "tesk_dispatch",
};

// Fixture for the command tests. A test calls start, sets fields of the shared record through
// info, sends a command, and then compares the trace file, the alerts shown and the record. grid
// and plates lend the record pointers into vectors owned here, and forget takes them back, so
// forget has to run before those vectors change owner or die.
class ModeCommands : public MainWindow {
  protected:
    // Opens the window, fetches the record, loads a w x h image and turns the trace on into the
    // installation's own SLOG directory, which called and traced read afterwards. Alerts from
    // opening are dropped last, so a test counts only its own questions. info is null until this
    // has run.
    void start(int single_mode, int elisa = 0, int w = 40, int h = 30) {
        open(single_mode, elisa);
        info = zo_get_info_ptr();
        load_image(w, h, 1);
        SlogIni(install->file("SLOG").c_str());
        ndtest_clear_alerts();
    }
    // forget comes first, because the base teardown would otherwise meet a record still pointing
    // into cells and plate. The pending check catches an answer queued for a question that was not
    // asked.
    void TearDown() override {
        forget();
        S_tesk_mode = TESK_MODE_NONE;
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    // forget: takes back what a row lent the record.
    void forget() {
        // TearDown also comes here when start never got as far as fetching the record.
        if (!info) return;
        info->blot_grid = nullptr;
        info->define_grid_done = 0;
        // regions is a head node that stays. Only the link behind it is cut, since the plates
        // there belong to the fixture's vector.
        if (info->regions) info->regions->next = nullptr;
        info->num_colony_regions = 0;
        // The filter rows depend on this count: one expects nothing to happen at 0 spots, another
        // sets 5.
        if (info->spot_region_hdr) info->spot_region_hdr->num_spots = 0;
        info->find_bands_done = 0;
        info->num_sel_bands = info->num_sel_lanes = 0;
        // Clears the mark in all the plans, so a row that makes comments required does not make
        // them required for later rows.
        for (TESK_PLAN& plan : info->tesk_plans)
            plan.Comments = 0;
        // The strip switch is a global outside the record, so it would survive into the next row
        // or test if it were not reset here.
        g_bElisa = 0;
    }
    // grid: a defined 3 x 4 blot grid, cell `selected` selected (-1 none).
    void grid(int selected) {
        // assign rewrites all 12 cells, so a selection left by an earlier row is gone. It may also
        // move the storage, which is why the record's pointer is set again below.
        cells.assign(12, BLOT_CELL{});
        if (selected >= 0) cells[(size_t)selected].flags |= CELL_SELECTED;
        info->blot_hdr->num_rows = 3;
        info->blot_hdr->num_cols = 4;
        info->blot_grid = cells.data();
        info->define_grid_done = 1;
    }
    // plates: n plates in the region list.
    void plates(int n) {
        // Sized once before linking. Growing the vector afterwards could move the elements and
        // leave the next pointers dangling.
        plate.assign((size_t)n, SPOT_REGION{});
        // Links each plate to its follower and stops one short of the end. With n = 2 only plate 0
        // gets a link, to plate 1, and the last keeps the null it was created with. With n = 0 or
        // 1 the loop does not run.
        for (int i = 0; i + 1 < n; i++)
            plate[(size_t)i].next = &plate[(size_t)i + 1];
        // An empty vector's data() need not be null, so zero plates are given as an explicit null.
        info->regions->next = n ? plate.data() : nullptr;
        info->num_colony_regions = n;
    }
    // Empties the log just before a command, so that called and traced see that command's lines
    // only.
    void clear_trace() { write_file(install->file("SLOG/slglog.txt"), ""); }
    std::vector<std::string> trace_lines() const {
        std::vector<std::string> lines;
        std::istringstream in(install->trace());
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    // called: the operations of kCallees the trace shows called.
    std::set<std::string> called() const {
        // A set, so neither the order of the calls nor how often one was made is compared.
        std::set<std::string> got;
        for (const std::string& line : trace_lines())
            for (const char* name : kCallees)
                if (line.find(std::string(name) + " ") != std::string::npos ||
                    line.find(std::string(name) + ":") != std::string::npos ||
                    line.find(std::string(name) + "\t") != std::string::npos)
                    got.insert(name);
        return got;
    }
    // traced: a line holds both texts.
    bool traced(const std::string& name, const std::string& detail) const {
        // Both texts must be in the same line but may stand anywhere in it. Two matches spread
        // over two lines do not count.
        for (const std::string& line : trace_lines())
            if (line.find(name) != std::string::npos && line.find(detail) != std::string::npos)
                return true;
        return false;
    }
    // The alert texts in the order the toolkit recorded them, so a test compares the wording and
    // the number of questions at once.
    std::vector<std::string> asked() const {
        std::vector<std::string> v;
        for (const NdShownAlert& a : ndtest_alerts())
            v.push_back(a.text);
        return v;
    }
    // The state of the four mode toggles from left to right: 1-D, 2-D, blot, colony. Reading all
    // four shows that the old button went up as well as that the new one went down.
    std::vector<int> mode_buttons() {
        std::vector<int> v;
        for (int b = 0; b < 4; b++)
            v.push_back(ndtkit_toggle_get(child(ZO_MAIN_MODES, b)));
        return v;
    }
    // The caller names the group and its size, because a colony installation has its own group
    // with two buttons where the ordinary one has three.
    std::vector<int> selection_buttons(int group, int n) {
        std::vector<int> v;
        for (int b = 0; b < n; b++)
            v.push_back(ndtkit_toggle_get(child(group, b)));
        return v;
    }

    ZO_INFO* info = nullptr;
    // Storage behind info->blot_grid while a grid is lent. The record holds a bare pointer to it.
    std::vector<BLOT_CELL> cells;
    // Storage behind info->regions->next while plates are lent.
    std::vector<SPOT_REGION> plate;
};

using Given = std::function<void()>;
using Check = std::function<void()>;

// One command in one situation. Empty lists are expectations too: an empty reached means that none
// of the listed operations may be called, and an empty asked that no question may appear. A null
// given or then is skipped.
struct Row {
    const char* what;
    int mode, selection; // analysis and selection mode before the command
    Given given;         // the objects there are, the run
    int id;
    std::vector<int> answers;        // to the questions, in order
    std::set<std::string> reached;   // the operations called (kCallees)
    std::vector<std::string> asked;  // the questions' texts
    std::vector<std::string> detail; // "name|text": a line of name holds text
    Check then;                      // the state left
};

// Runs all rows in one window, one after the other, so each row relies on the loop at the end to
// restore a known state. The rows come in pairs or groups that differ in one condition, such as a
// missing grid, no selected lane or another mode, to pin down what makes the command act or stay
// idle.
TEST_F(ModeCommands, EachCommandReachesItsOperationOnlyWithItsObjects) {
    start(SM_ALL);
    // Taken from the message table rather than spelled out, so the rows follow the program's
    // wording. Both destination well questions compare against it.
    const std::string wells = zo_msg(198);
    // Makes a given that only puts the program in a run. mode is captured by value because the
    // parameter is gone by the time the row calls the lambda.
    auto run = [&](int mode) { return [this, mode] { S_tesk_mode = mode; }; };
    const Row rows[] = {
        // modes and selections
        {"1051 selects bands and the first mode button",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_MODE_1D,
         {},
         {"zo_inval_img"},
         {},
         {},
         [&] {
             // This row starts from blots, while the other three mode rows start from bands, so in
             // each of the four the command has a mode to change.
             EXPECT_EQ(info->analysis_mode, ZO_BANDS);
             EXPECT_EQ(mode_buttons(), (std::vector<int>{1, 0, 0, 0}));
         }},
        {"1052 selects spots and the second",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_MODE_2D,
         {},
         {"zo_inval_img"},
         {},
         {},
         [&] {
             EXPECT_EQ(info->analysis_mode, ZO_SPOTS);
             EXPECT_EQ(mode_buttons(), (std::vector<int>{0, 1, 0, 0}));
         }},
        {"1053 selects blots and the third",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_MODE_BLOT,
         {},
         {"zo_inval_img"},
         {},
         {},
         [&] {
             EXPECT_EQ(info->analysis_mode, ZO_BLOTS);
             EXPECT_EQ(mode_buttons(), (std::vector<int>{0, 0, 1, 0}));
         }},
        {"1054 selects colonies and the fourth",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_MODE_COLONY,
         {},
         {"zo_inval_img"},
         {},
         {},
         [&] {
             EXPECT_EQ(info->analysis_mode, ZO_COLONIES);
             EXPECT_EQ(mode_buttons(), (std::vector<int>{0, 0, 0, 1}));
         }},
        {"1062 selects standards elsewhere than in a colony installation",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_SEL_STANDARDS,
         {},
         {},
         {},
         {},
         [&] {
             // Button 1 of the group is standards here. The same command picks plates in a colony
             // installation, which has a test of its own below.
             EXPECT_EQ(info->selection_mode, ZO_SEL_STANDARDS);
             EXPECT_EQ(selection_buttons(ZO_MAIN_SELECTION, 3), (std::vector<int>{0, 1, 0}));
         }},
        {"1063 selects lanes",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_SEL_LANES,
         {},
         {},
         {},
         {},
         [&] {
             EXPECT_EQ(info->selection_mode, ZO_SEL_LANES);
             EXPECT_EQ(selection_buttons(ZO_MAIN_SELECTION, 3), (std::vector<int>{0, 0, 1}));
         }},
        {"1061 selects objects",
         ZO_BANDS,
         ZO_SEL_LANES,
         nullptr,
         ZO_CMD_SEL_OBJECTS,
         {},
         {},
         {},
         {},
         [&] {
             // Starts from lanes, not objects, since a command that did nothing would otherwise
             // pass.
             EXPECT_EQ(info->selection_mode, ZO_SEL_OBJECTS);
             EXPECT_EQ(selection_buttons(ZO_MAIN_SELECTION, 3), (std::vector<int>{1, 0, 0}));
         }},
        // comments: the step handed on whatever the panel answered
        {"comments outside a run",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         [] { ndtest_answer_modal_result(0); },
         ZO_CMD_COMMENTS,
         {},
         {"zo_edit_comments_activate", "tesk_dispatch"},
         {},
         {"zo_edit_comments_activate|required 0", "tesk_dispatch|<Comments>"},
         nullptr},
        {"comments required by the run's plan",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         [&] {
             // A modal panel waits for its result, so the answer has to be queued before the
             // command is sent.
             ndtest_answer_modal_result(0);
             S_tesk_mode = TESK_MODE_1D;
             // The plan's value is 2 but the trace is expected to say required 1: the panel is
             // told only whether comments are required. The row before, outside a run, expects
             // required 0.
             S_tesk_ptr->Comments = 2;
         },
         ZO_CMD_COMMENTS,
         {},
         {"zo_edit_comments_activate", "tesk_dispatch"},
         {},
         {"zo_edit_comments_activate|required 1", "tesk_dispatch|<Comments>"},
         nullptr},
        // calibration: the step handed on whatever was answered
        {"calibrate answered No still hands the step on",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         [&] { grid(-1); },
         ZO_CMD_CALIBRATE,
         {MH_NO},
         {"tesk_dispatch"},
         {zo_msg(128)},
         {"tesk_dispatch|<Calibrate>"},
         nullptr},
        // the lane tools need bands found (and selected lanes for the profile)
        {"lane profile without bands",
         ZO_BANDS,
         ZO_SEL_LANES,
         nullptr,
         ZO_CMD_LANE_PROFILE,
         {},
         {},
         {},
         {},
         nullptr},
        {"lane profile without a selected lane",
         ZO_BANDS,
         ZO_SEL_LANES,
         [&] { info->find_bands_done = 1; },
         ZO_CMD_LANE_PROFILE,
         {},
         {},
         {},
         {},
         nullptr},
        {"background without bands",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_BACKGROUND,
         {},
         {},
         {},
         {},
         nullptr},
        {"lane bounds without bands",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_LANE_BOUNDS,
         {},
         {},
         {},
         {},
         nullptr},
        {"densitometry tool without bands",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_DENSITOMETRY,
         {},
         {},
         {},
         {},
         nullptr},
        {"lane bounds with bands but no selected lane asks nothing",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         [&] { info->find_bands_done = 1; },
         ZO_CMD_LANE_BOUNDS,
         {},
         {"zo_band_lane_bounds"},
         {},
         {},
         [&] { EXPECT_EQ(info->edit_lane, nullptr); }},
        {"background in blot mode",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_BACKGROUND,
         {},
         {},
         {},
         {},
         nullptr},
        {"save layout in colony mode",
         ZO_COLONIES,
         ZO_SEL_OBJECTS,
         [] { ndtest_answer_files({}); }, // the picker is cancelled
         ZO_CMD_BACKGROUND,
         {},
         {"zo_plate_save_layout"},
         {},
         {},
         nullptr},
        {"name plate in colony mode",
         ZO_COLONIES,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_LANE_BOUNDS,
         {},
         {"zo_name_plate"},
         {},
         {"zo_name_plate|well 0"},
         nullptr},
        // normalisation
        {"normalise to the selected cell with none selected only repaints",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         [&] { grid(-1); },
         ZO_CMD_NORM_SELECTION,
         {},
         {"zo_inval_img"},
         {},
         {},
         nullptr},
        {"normalise to the selected cell",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         [&] { grid(6); },
         ZO_CMD_NORM_SELECTION,
         {},
         {"zo_blot_norm_cell", "zo_inval_img"},
         {},
         {"zo_blot_norm_cell|cell 6"},
         nullptr},
        {"normalise to the cell without a grid",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_NORM_SELECTION,
         {},
         {},
         {},
         {},
         nullptr},
        {"normalise to a row acts on a leftover grid in 1-D",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         [&] { grid(5); },
         ZO_CMD_NORM_ROW,
         {},
         {"zo_blot_norm_row", "zo_inval_img"},
         {},
         {"zo_blot_norm_row|cell 5"},
         nullptr},
        {"normalise to a column takes the first selected cell",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         [&] {
             // Two cells are selected, 7 and 9, and the trace must name cell 7, so the search goes
             // up from the lowest index and stops at the first hit.
             grid(7);
             cells[9].flags |= CELL_SELECTED;
         },
         ZO_CMD_NORM_COLUMN,
         {},
         {"zo_blot_norm_col", "zo_inval_img"},
         {},
         {"zo_blot_norm_col|cell 7"},
         nullptr},
        {"clear the blot normalisation",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         [&] { grid(-1); },
         ZO_CMD_NORM_CLEAR,
         {},
         {"zo_blot_norm_clear", "zo_inval_img"},
         {},
         {},
         nullptr},
        {"clear in 2-D does nothing",
         ZO_SPOTS,
         ZO_SEL_OBJECTS,
         [&] { grid(-1); },
         ZO_CMD_NORM_CLEAR,
         {},
         {},
         {},
         {},
         nullptr},
        {"normalise to the one selected band",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         [&] {
             // Both conditions are needed: bands found and exactly one of them selected. The next
             // row keeps the first, selects two, and expects no call.
             info->find_bands_done = 1;
             info->num_sel_bands = 1;
         },
         ZO_CMD_NORM_SELECTION,
         {},
         {"zo_band_norm_band"},
         {},
         {"zo_band_norm_band|clear 0"},
         nullptr},
        {"normalise with two bands selected does nothing",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         [&] {
             // With two bands selected there is no single band to normalise to, and the command
             // neither asks nor traces one of the listed operations.
             info->find_bands_done = 1;
             info->num_sel_bands = 2;
         },
         ZO_CMD_NORM_SELECTION,
         {},
         {},
         {},
         {},
         nullptr},
        {"clear the band normalisation",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_NORM_CLEAR,
         {},
         {"zo_band_norm_band"},
         {},
         {"zo_band_norm_band|clear 1"},
         nullptr},
        // cell names
        {"cell names in blot mode",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         [&] {
             // The image is repainted although the picker was cancelled: zo_inval_img is expected
             // along with the loading call.
             grid(-1);
             ndtest_answer_files({}); // the picker is cancelled
         },
         ZO_CMD_LOAD_CELL_NAMES,
         {},
         {"zo_load_cell_names", "zo_inval_img"},
         {},
         {},
         nullptr},
        {"cell names outside blot mode",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         [&] { grid(-1); },
         ZO_CMD_LOAD_CELL_NAMES,
         {},
         {},
         {},
         {},
         nullptr},
        // filter
        {"filter in 2-D with no spots does nothing, not even the step",
         ZO_SPOTS,
         ZO_SEL_OBJECTS,
         run(TESK_MODE_2D),
         ZO_CMD_FILTER,
         {},
         {},
         {},
         {},
         nullptr},
        {"filter in 2-D in a run",
         ZO_SPOTS,
         ZO_SEL_OBJECTS,
         [&] {
             // Five spots, yet the trace is expected to say spots 1. That value is a flag telling
             // spots from colonies, as the colony row with spots 0 shows, and not a count.
             info->spot_region_hdr->num_spots = 5;
             S_tesk_mode = TESK_MODE_2D;
         },
         ZO_CMD_FILTER,
         {},
         {"zo_filter_activate", "tesk_dispatch"},
         {},
         {"zo_filter_activate|spots 1, in run 1", "tesk_dispatch|<Filter>"},
         nullptr},
        {"filter of colonies without a plate",
         ZO_COLONIES,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_FILTER,
         {},
         {},
         {},
         {},
         nullptr},
        {"filter of colonies",
         ZO_COLONIES,
         ZO_SEL_OBJECTS,
         [&] { plates(1); },
         ZO_CMD_FILTER,
         {},
         {"zo_filter_activate", "tesk_dispatch"},
         {},
         {"zo_filter_activate|spots 0, in run 0"},
         nullptr},
        {"filter in 1-D only hands the step on",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_FILTER,
         {},
         {"tesk_dispatch"},
         {},
         {"tesk_dispatch|<Filter>"},
         nullptr},
        {"filter in blot mode only hands the step on",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_FILTER,
         {},
         {"tesk_dispatch"},
         {},
         {},
         nullptr},
        // histology: the metrics only after the panel's OK
        {"histology metrics cancelled",
         ZO_SPOTS,
         ZO_SEL_OBJECTS,
         [] { ndtest_answer_modal_result(0); }, // the settings panel cancelled
         ZO_CMD_HISTOLOGY,
         {},
         {"zo_histmetrics_activate"},
         {},
         {},
         [&] { EXPECT_EQ(info->busy, 0); }},
        // destination wells
        {"destination wells without plates",
         ZO_COLONIES,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_DEST_WELLS,
         {},
         {"zo_fish_destination_wells"},
         {},
         {},
         nullptr},
        {"destination wells over plates, No",
         ZO_COLONIES,
         ZO_SEL_OBJECTS,
         [&] { plates(2); },
         ZO_CMD_DEST_WELLS,
         {MH_NO},
         {},
         {wells},
         {},
         nullptr},
        {"destination wells over plates, Yes",
         ZO_COLONIES,
         ZO_SEL_OBJECTS,
         [&] { plates(2); },
         ZO_CMD_DEST_WELLS,
         {MH_YES},
         {"zo_colony_do_delete", "zo_inval_img", "zo_fish_destination_wells"},
         {wells},
         {},
         nullptr},
        {"name a destination well without one plate selected",
         ZO_COLONIES,
         ZO_SEL_PLATES,
         [&] { plates(2); },
         ZO_CMD_NAME_DEST_WELL,
         {},
         {},
         {},
         {},
         nullptr},
        // strip installations only
        {"positive cut-offs without strips",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_POSITIVE_CUTOFFS,
         {},
         {},
         {},
         {},
         nullptr},
        {"positive cut-offs in a run",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         [&] {
             // The switch has to be on for the command to reach its panel. The row before leaves
             // it at 0 and expects no call.
             g_bElisa = 1;
             S_tesk_mode = TESK_MODE_BLOT;
             ndtest_answer_modal_result(0); // the panel cancelled
         },
         ZO_CMD_POSITIVE_CUTOFFS,
         {},
         {"zo_das_positive_activate"},
         {},
         {"zo_das_positive_activate|in run 1"},
         nullptr},
        {"layout database without strips",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_CREATE_LAYOUT_DB,
         {},
         {},
         {},
         {},
         nullptr},
        {"layout database, password panel cancelled",
         ZO_BLOTS,
         ZO_SEL_OBJECTS,
         [&] {
             // No login function has been set in this test, so the command opens the real password
             // panel, and the queued 0 closes it. The trace says create 0 because adding aliases
             // is not creating the database.
             g_bElisa = 1;
             ndtest_answer_modal_result(0); // Escape in the password panel
         },
         ZO_CMD_ADD_ALIASES,
         {},
         {"zo_login_activate"},
         {},
         {"zo_login_activate|create 0"},
         nullptr},
    };
    // Each row is run in a fixed order: clean up, set the modes, make the objects, queue the
    // answers, empty the logs, send the command, compare.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Cleaning comes before the row, not after it, so the checks of the previous row could
        // still see what it had lent.
        forget();
        // Written straight into the record, so the toggles do not follow. The button checks are
        // therefore about what the command itself did to them.
        info->analysis_mode = r.mode;
        info->selection_mode = r.selection;
        if (r.given) r.given();
        for (int a : r.answers)
            ndtest_answer_alert(a);
        // The alerts and the trace are emptied after given has run, so anything the preparation
        // caused is not taken for the command's doing.
        ndtest_clear_alerts();
        clear_trace();
        // Goes through the dispatcher, the way a menu choice does, and not straight to the
        // handler.
        mainNfySelMenuBar(win, r.id);
        // An answer still waiting means that a question or panel the row counted on did not come
        // up. Left queued, it would answer something in a later row.
        EXPECT_EQ(ndtest_pending(), 0);
        // Compared as whole sets, so an operation reached too many fails the row just as a missing
        // one does.
        EXPECT_EQ(called(), r.reached);
        EXPECT_EQ(asked(), r.asked);
        for (const std::string& d : r.detail) {
            // Splits at the first bar. For "zo_blot_norm_cell|cell 6" the bar is at 17, giving the
            // name zo_blot_norm_cell and the text "cell 6".
            const size_t bar = d.find('|');
            EXPECT_TRUE(traced(d.substr(0, bar), d.substr(bar + 1))) << d;
        }
        // None of the commands in the table may leave the window in a special state, and the next
        // row starts from this one.
        EXPECT_EQ(info->zo_state, SELECTING);
        if (r.then) r.then();
        // forget does not touch the run mode, so it is put back here. A row without a given would
        // otherwise inherit a run.
        S_tesk_mode = TESK_MODE_NONE;
    }
}

// ---------------------------------------------------------------------------
// A colony installation: its selection buttons are those of the colony
// group, and its second selection is the plates.

TEST_F(ModeCommands, AColonyInstallationSelectsPlates) {
    start(SM_COLONY);
    // The installation must open in colony mode by itself, since the test does not set it. Without
    // that the rest proves nothing, hence the ASSERT.
    ASSERT_EQ(info->analysis_mode, ZO_COLONIES);
    // Plates are chosen first and objects second, so both commands have to move the selection.
    mainNfySelMenuBar(win, ZO_CMD_SEL_STANDARDS);
    EXPECT_EQ(info->selection_mode, ZO_SEL_PLATES);
    EXPECT_EQ(selection_buttons(ZO_MAIN_COLONY_SEL, 2), (std::vector<int>{0, 1}));
    mainNfySelMenuBar(win, ZO_CMD_SEL_OBJECTS);
    EXPECT_EQ(info->selection_mode, ZO_SEL_OBJECTS);
    EXPECT_EQ(selection_buttons(ZO_MAIN_COLONY_SEL, 2), (std::vector<int>{1, 0}));
}

// ---------------------------------------------------------------------------
// The layout database behind its password.

int s_login_answer = LOGIN_CANCELLED;
int s_login_create = -1;
// Takes the place of the password panel: it notes which of the two commands asked and returns the
// answer the case chose.
int Login(ND_WIDGET, int, int create) {
    s_login_create = create;
    return s_login_answer;
}
std::vector<int> s_chained;
// Hook for commands sent on by a handler. It records the id and does nothing else, so an exit
// command can be observed without ending the program.
void Chained(ND_WIDGET, int id, int) {
    s_chained.push_back(id);
}

// Checks that neither database operation is reached unless the login accepts, that a wrong
// password is reported while a cancelled one passes silently, and that a rebuild sends the exit
// command afterwards.
TEST_F(ModeCommands, TheLayoutDatabaseOnlyBehindTheRightPassword) {
    start(SM_BLOT, 1);
    zo_cmd_mode_set_login(Login);
    struct Case {
        const char* what;
        int id, answer;
        std::set<std::string> reached;
        std::vector<std::string> asked;
        std::vector<int> chained; // the commands sent on
    } cases[] = {
        {"wrong password",
         ZO_CMD_CREATE_LAYOUT_DB,
         LOGIN_WRONG,
         {},
         {"That password is not correct"},
         {}},
        {"cancelled", ZO_CMD_CREATE_LAYOUT_DB, LOGIN_CANCELLED, {}, {}, {}},
        {"aliases, wrong password",
         ZO_CMD_ADD_ALIASES,
         LOGIN_WRONG,
         {},
         {"That password is not correct"},
         {}},
        {"aliases", ZO_CMD_ADD_ALIASES, LOGIN_ACCEPTED, {"zo_ElisaDB_aliases"}, {}, {}},
        // without its text sources the rebuild says so, and the program ends
        {"rebuilt, then the program ends",
         ZO_CMD_CREATE_LAYOUT_DB,
         LOGIN_ACCEPTED,
         {"zo_ElisaDB_create"},
         {"The Elisa configuration file <" + install->writeable() +
          "dotlineconfig.ini> does not exist. Cannot continue"},
         {ZO_CMD_EXIT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_login_answer = c.answer;
        // Reset for each case, so that a value left from the case before cannot pass for a call in
        // this one.
        s_login_create = -1;
        s_chained.clear();
        clear_trace();
        ndtest_clear_alerts();
        // Cases that show a message need it dismissed. Here that is both wrong passwords and the
        // rebuild; the cancelled case and the accepted aliases show none, so an answer queued for
        // them would stay pending.
        if (c.answer == LOGIN_WRONG || !c.asked.empty()) ndtest_answer_alert(MH_OK);
        if (c.id == ZO_CMD_ADD_ALIASES && c.answer == LOGIN_ACCEPTED)
            ndtest_answer_files({}); // the aliases' file is not chosen
        // the handler itself, so that a chained command is only recorded
        zo_cmd_set_hook(Chained);
        zo_cmd_mode(win, c.id, 0);
        // Taken away at once, so the hook sees commands from this one call only.
        zo_cmd_set_hook(nullptr);
        // The comparison yields 1 for creating the database and 0 for adding aliases. It also
        // fails if the login was skipped, since the value would still be -1.
        EXPECT_EQ(s_login_create, c.id == ZO_CMD_CREATE_LAYOUT_DB);
        EXPECT_EQ(called(), c.reached);
        EXPECT_EQ(asked(), c.asked);
        EXPECT_EQ(s_chained, c.chained);
        // The exit was only recorded, so the window must still stand, ready for the next case.
        EXPECT_TRUE(ndvgm_window_is_alive(win));
    }
    // The function was set for the whole program, not for this window, so it is taken back before
    // other tests run.
    zo_cmd_mode_set_login(nullptr);
}

// ---------------------------------------------------------------------------
// The densitometry tool's settings: from the record, and back.

TEST(DensitometrySettings, EachFieldComesFromItsRecordFieldAndOnlyOkGivesTheToolsBack) {
    // The record is filled by hand, with no window, because filling and storing need nothing but
    // the two structures. The locals it points to must live as long as it is used.
    auto rec = std::make_unique<ZO_INFO>();
    IMG_INFO ii{};
    ii.min_value = 3;
    ii.max_value = 4000;
    ii.y_resolution = 85;
    ii.y_scale = -3;
    IMGINTINFO lookup{};
    STDLIST* list = nullptr;
    LANE head{};
    rec->img_info = &ii;
    rec->img_int_info = &lookup;
    rec->band_stdp = &list;
    rec->lanes = &head;
    rec->decimals = 4;
    // One record field that ends up in two of the tool's fields, band_thick and band_thick2.
    rec->band_thick = 7;
    rec->band_dark = 12;
    rec->color_bands = 2;
    std::strcpy(rec->img_name, "gel.tvx");
    std::strcpy(rec->img_path, "/data/gel.tvx");
    rec->dtool_value = 1;
    std::strcpy(rec->dtool_dir, "/data/bounds.txt");
    rec->iBackAngle = 25;
    rec->iLaneWidth = 70;
    rec->DTOOL_bLowestPts = 1;
    rec->DTOOL_bBandSize = 0;
    ND_WIDGET view = (ND_WIDGET)&head; // only carried
    DT_INFO dt{};
    // Filled with a non-zero pattern first, so a field that zo_dtool_fill forgets does not read as
    // 0. Without this, bBandSize, which is expected to be 0, would pass unset.
    std::memset(&dt, 0x5A, sizeof dt);
    zo_dtool_fill(rec.get(), view, &dt);
    // Numbers and pointers alike are widened to long long, so a single loop can compare them and
    // report the field's name.
    struct Field {
        const char* name;
        long long got, want;
    } fields[] = {
        {"precision", dt.precision, 4},
        {"band_thick", dt.band_thick, 7},
        {"band_thick2", dt.band_thick2, 7},
        {"band_dark", dt.band_dark, 12},
        {"min_value", dt.min_value, 3},
        {"max_value", dt.max_value, 4000},
        {"std_list", (long long)(intptr_t)dt.std_list, (long long)(intptr_t)&list},
        {"img_int_info", (long long)(intptr_t)dt.img_int_info, (long long)(intptr_t)&lookup},
        {"y_res", dt.y_res, 85},
        {"y_scale", dt.y_scale, -3},
        {"band_color", dt.band_color, 2},
        {"lanes", (long long)(intptr_t)dt.lanes, (long long)(intptr_t)&head},
        {"img_view", (long long)(intptr_t)dt.img_view, (long long)(intptr_t)view},
        {"bUseBounds", dt.bUseBounds, 1},
        {"iBackAngle", dt.iBackAngle, 25},
        {"iLaneWidth", dt.iLaneWidth, 70},
        {"bLowestPts", dt.bLowestPts, 1},
        {"bBandSize", dt.bBandSize, 0},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.got, f.want) << f.name;
    EXPECT_STREQ(dt.img_name, "gel.tvx");
    EXPECT_STREQ(dt.img_path, "/data/gel.tvx");
    // Not taken from the record: the test sets no title, so the tool gets this one as a constant.
    EXPECT_STREQ(dt.size_title, "Mw");
    EXPECT_STREQ(dt.bounds_path, "/data/bounds.txt");

    // what the tool changed, given back after OK and after Cancel
    struct Ending {
        // ok is what the tool's panel returned. With 1 the four settings become the changed values
        // 40, 50, 0 and 1; with 0 they stay at the record's 25, 70, 1 and 0.
        int ok;
        int angle, width, lowest, size; // the record afterwards
    } endings[] = {{1, 40, 50, 0, 1}, {0, 25, 70, 1, 0}};
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.ok ? "OK" : "Cancel");
        // Each ending works on a fresh copy, so what OK stored does not show up in the Cancel
        // case. The copied pointers still refer to the same locals.
        auto after = std::make_unique<ZO_INFO>(*rec);
        DT_INFO changed = dt;
        // Each changed value differs from what the record holds, so a field that is stored, or
        // wrongly kept, shows in either ending.
        changed.iBackAngle = 40;
        changed.iLaneWidth = 50;
        changed.bLowestPts = 0;
        changed.bBandSize = 1;
        changed.bUseBounds = 0;
        std::strcpy(changed.bounds_path, "/other/b.txt");
        zo_dtool_store(after.get(), &changed, e.ok);
        EXPECT_EQ(after->iBackAngle, e.angle);
        EXPECT_EQ(after->iLaneWidth, e.width);
        EXPECT_EQ(after->DTOOL_bLowestPts, e.lowest);
        EXPECT_EQ(after->DTOOL_bBandSize, e.size);
        // the boundaries switch and file follow the tool on every ending
        EXPECT_EQ(after->dtool_value, 0);
        EXPECT_STREQ(after->dtool_dir, "/other/b.txt");
    }
    // a file name filling the tool's whole field comes back whole
    std::string longest(DT_BOUNDS_PATH_SIZE - 1, 'p');
    // One character short of the field's size, which leaves room for the terminator alone. The
    // name would come back shortened if the record's field were smaller than the tool's.
    std::strcpy(dt.bounds_path, longest.c_str());
    // Stored with ok 0, because the file name is given back on Cancel as well.
    zo_dtool_store(rec.get(), &dt, 0);
    EXPECT_EQ(std::string(rec->dtool_dir), longest);
}

// ---------------------------------------------------------------------------
// The lane tools on a small gel: two lanes with profiles, the first
// selected and holding a quantified band.

constexpr int GW = small_gel::W, GH = small_gel::H, TOP = small_gel::TOP,
              BOTTOM = small_gel::BOTTOM;

// The image has lanes at x = 10 and x = 30, the same positions at which SetUp places the two lane
// records. The two have to agree, or the profiles would be read beside the lanes.
std::string gel_bytes() {
    return small_gel::bytes({10, 30});
}

// Adds to the record what the lane tools need: a gel on disk, two lanes with data and baselines,
// and one quantified band. Unlike the grid and plates of the base class, these are made by the
// program's own allocators and handed over to the record, which frees them in TearDown.
class GelCommands : public ModeCommands {
  protected:
    void SetUp() override {
        start(SM_ALL, 0, GW, GH);
        gel = install->file("gel.tvx");
        // Has to be written before add_lane, which reads the lanes' profiles from this file.
        write_file(gel, gel_bytes());
        std::snprintf(info->img_path, sizeof info->img_path, "%s", gel.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "gel.tvx");
        info->img_info->bytes = 1;
        info->img_info->max_value = 255;
        info->img_info->y_resolution = 85;
        info->img_info->y_scale = -3;
        // Lanes are appended, so alpha becomes lane 1 and beta lane 2. Only alpha is selected,
        // which lets the tests tell the selected lane from the other.
        first = add_lane(10, "alpha", true);
        second = add_lane(30, "beta", false);
        SPOT* s = sp_make_spot();
        ASSERT_NE(s, nullptr);
        // Placed on alpha's centre line, 50 rows below the top of the lane.
        s->x = 10;
        s->y = TOP + 50;
        s->width = 9;
        s->height = 5;
        s->flags = SPOT_STATE_FOUND;
        s->ii = 5.0; // quantified
        // Linked behind the list's head, and from then on the record's to free.
        info->bands->next = s;
        info->analysis_mode = ZO_BANDS;
        info->selection_mode = ZO_SEL_LANES;
        info->find_bands_done = 1;
        // Set by hand, so it must match the one lane flagged as selected above.
        info->num_sel_lanes = 1;
        // Drops what the preparation traced.
        clear_trace();
    }
    void TearDown() override {
        // Panels go first, while the lanes they may show still exist. Then the state is reset,
        // then the analysis is freed, and the base teardown comes last because it still uses the
        // window and info.
        zo_close_all_panels();
        zo_set_state(SELECTING);
        EXPECT_EQ(zo_info_init(info), 1); // the analysis freed
        ModeCommands::TearDown();
    }
    // Makes a straight vertical lane from TOP to BOTTOM, reads its profile from the gel file,
    // gives it baselines and appends it to the record's list, which then owns it.
    LANE* add_lane(int x, const char* name, bool selected) {
        LANE* l = ln_make_lane();
        EXPECT_NE(l, nullptr);
        // Allocated with the program's allocator, since the points are freed along with the lane.
        l->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
        l->center_coords[0] = {x, TOP};
        l->center_coords[1] = {x, BOTTOM};
        l->num_center_points = 2;
        l->left_width = l->right_width = 4;
        l->max_angle = 30;
        std::snprintf(l->lane_name, sizeof l->lane_name, "%s", name);
        if (selected) l->f |= LANE_SELECTED;
        // The call takes an array of lanes, and the address of l serves as an array of one. The
        // data must be loaded before the baselines are computed from it, and the baseline values
        // come last.
        EXPECT_EQ(ln_load_data_values(gel.c_str(), &l, 1, 100), 1);
        ln_auto_baselines(&l, 1);
        ln_baseline_values(l);
        // The list starts with a head node that is no lane itself, so the search always has a node
        // to start from, even when there are no lanes.
        LANE* tail = info->lanes;
        while (tail->next_lane)
            tail = tail->next_lane;
        tail->next_lane = l;
        // Directly behind the head the number is 1; otherwise it is one more than the lane before.
        l->lane_number = tail == info->lanes ? 1 : tail->lane_number + 1;
        if (info->lane_hdr) info->lane_hdr->num_lanes++;
        return l;
    }

    std::string gel;
    LANE* first = nullptr;
    LANE* second = nullptr;
};

TEST_F(GelCommands, LaneProfileShowsTheSelectedLanes) {
    mainNfySelMenuBar(win, ZO_CMD_LANE_PROFILE);
    // The window stays open after the command returns, so it is looked up and not driven by a
    // modal answer. The ASSERT guards the lookups below.
    ND_WIDGET w = zo_lane_profile_window();
    ASSERT_NE(w, nullptr);
    NdChartShown shown;
    ASSERT_EQ(ndtest_chart_shown(ndres_child(w, LN_PRF_CHART), &shown), 1);
    // Matches a whole text of the chart, not a part of one.
    auto has = [&](const char* t) {
        return std::find(shown.texts.begin(), shown.texts.end(), t) != shown.texts.end();
    };
    EXPECT_TRUE(has("alpha"));
    EXPECT_FALSE(has("beta"));
    EXPECT_EQ(info->busy, 0);
}

// The three cases share one lane and one band, so each has to end with the lane unchanged and the
// state back at SELECTING.
TEST_F(GelCommands, LaneBoundsAskFirstWhenQuantifiedBandsCouldBeLost) {
    const std::string lose = zo_msg(ZO_MSG_MAY_LOSE_BANDS);
    struct Case {
        const char* what;
        double ii; // the band's volume
        int answer;
        std::vector<std::string> asked;
        bool begins;
    } cases[] = {
        {"No leaves the lane", 5.0, MH_NO, {lose}, false},
        {"Yes begins the correction", 5.0, MH_YES, {lose}, true},
        {"nothing quantified: no question", 0.0, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The volume decides whether there is anything to lose: 5.0 brings the question, 0.0 goes
        // straight to the correction.
        info->bands->next->ii = c.ii;
        ndtest_clear_alerts();
        // 0 stands for no question expected, so nothing is queued that would be left pending.
        if (c.answer) ndtest_answer_alert(c.answer);
        mainNfySelMenuBar(win, ZO_CMD_LANE_BOUNDS);
        EXPECT_EQ(asked(), c.asked);
        EXPECT_EQ(info->edit_lane, c.begins ? first : nullptr);
        EXPECT_EQ(info->zo_state, c.begins ? MODIFYING_LANES : SELECTING);
        EXPECT_EQ(zo_lane_bounds_window() != nullptr, c.begins);
        // Opening the correction must not move or widen the lane yet: centre 10 and width 4 are
        // the values from add_lane.
        EXPECT_EQ(first->center_coords[0].x, 10);
        EXPECT_EQ(first->left_width, 4);
        // Cancelling closes the panel and returns to SELECTING, which the next case needs. After
        // No there is no panel to close.
        if (c.begins) ndtest_press(ndres_child(zo_lane_bounds_window(), LN_BD_CANCEL));
        EXPECT_EQ(info->zo_state, SELECTING);
    }
}

TEST_F(GelCommands, BackgroundChangesTheAngleOfTheSelectedLane) {
    // A copy, because the command recomputes the values in the lane itself.
    const std::vector<int64_t> before(first->baseline_values,
                                      first->baseline_values + first->num_data_values);
    // Queued before the command, as the panel is modal and the command does not return until it
    // closes. The callback then works the controls from inside.
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_slide(ndres_child(ndres_child(w, LN_BG_CONTROLS), LN_BG_ANGLE), 12);
        ndtest_press(ndres_child(ndres_child(w, LN_BG_CONTROLS), LN_BG_OK));
    });
    mainNfySelMenuBar(win, ZO_CMD_BACKGROUND);
    // The slider's 12 replaces the 30 from add_lane in the selected lane only. The changed
    // baseline values show that they were recomputed and the angle not merely noted.
    EXPECT_EQ(first->max_angle, 12);
    EXPECT_EQ(second->max_angle, 30);
    EXPECT_NE(std::vector<int64_t>(first->baseline_values,
                                   first->baseline_values + first->num_data_values),
              before);
}

// The same rule as in the settings test above, but through the real panel: width and the two
// switches come back only on OK, while the boundaries file and its switch come back either way.
TEST_F(GelCommands, TheDensitometryToolTakesAndGivesBackTheRecordsSettings) {
    const std::string bounds = install->file("bounds.txt");
    write_file(bounds, "0.1, 0.2, a\n");
    struct Case {
        const char* what;
        bool ok;
        int width, lowest, size; // the record afterwards
    } cases[] = {{"Cancel", false, 60, 0, 0}, {"OK", true, 50, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back for each case. The boundaries survive a Cancel, so without this the OK case
        // would find them already set and prove nothing about them.
        info->iLaneWidth = 60;
        info->DTOOL_bLowestPts = info->DTOOL_bBandSize = 0;
        info->dtool_value = 0;
        info->dtool_dir[0] = 0;
        ndtest_answer_modal([&](ND_WIDGET w) {
            // The tool holds a lane only while its panel is open. After the command the same call
            // must give null.
            ASSERT_NE(dtool_get_lane(), nullptr);
            EXPECT_STREQ(dtool_get_lane()->lane_name, "alpha");
            char text[32] = "";
            ndtkit_widget_text(ndres_child(w, DTOOL_WIDTH), text, sizeof text);
            // The field shows the record's iLaneWidth, which shows that the settings went into the
            // tool before the test changes them.
            EXPECT_STREQ(text, "60");
            ndtest_press(ndres_child(ndres_child(w, DTOOL_KIND), 1));
            ndtest_press(ndres_child(ndres_child(w, DTOOL_LABELS), 1));
            ndtest_type(ndres_child(w, DTOOL_WIDTH), "50");
            // The file picker opens from inside the button press, so its answer has to be waiting
            // first.
            ndtest_answer_files({bounds});
            ndtest_press(ndres_child(w, DTOOL_FILE));
            ndtest_press(ndres_child(w, DTOOL_USE_FILE));
            ndtest_press(ndres_child(w, c.ok ? DTOOL_OK : DTOOL_CANCEL));
        });
        mainNfySelMenuBar(win, ZO_CMD_DENSITOMETRY);
        EXPECT_EQ(ndtest_pending(), 0);
        // The width typed was 50 in both cases. Cancel leaves the 60 set above, and OK stores the
        // 50.
        EXPECT_EQ(info->iLaneWidth, c.width);
        EXPECT_EQ(info->DTOOL_bLowestPts, c.lowest);
        EXPECT_EQ(info->DTOOL_bBandSize, c.size);
        EXPECT_EQ(info->dtool_value, 1);
        EXPECT_EQ(std::string(info->dtool_dir), bounds);
        EXPECT_EQ(dtool_get_lane(), nullptr);
        // One value for each image row from TOP to BOTTOM, both included.
        EXPECT_EQ(first->num_data_values, BOTTOM - TOP + 1); // the image's lane untouched
    }
}

} // namespace
