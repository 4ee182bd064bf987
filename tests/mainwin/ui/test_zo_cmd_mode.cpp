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
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "imagefiles/io_head.h"
#include "lanes/dtool_calc.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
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
    "zo_inval_img",
    "tesk_dispatch",
};

class ModeCommands : public MainWindow {
  protected:
    void start(int single_mode, int elisa = 0) {
        open(single_mode, elisa);
        info = zo_get_info_ptr();
        load_image(40, 30, 1);
        SlogIni(install->file("SLOG").c_str());
        ndtest_clear_alerts();
    }
    void TearDown() override {
        forget();
        S_tesk_mode = TESK_MODE_NONE;
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    // forget: takes back what a row lent the record.
    void forget() {
        if (!info) return;
        info->blot_grid = nullptr;
        info->define_grid_done = 0;
        if (info->regions) info->regions->next = nullptr;
        info->num_colony_regions = 0;
        if (info->spot_region_hdr) info->spot_region_hdr->num_spots = 0;
        info->find_bands_done = 0;
        info->num_sel_bands = info->num_sel_lanes = 0;
        g_bElisa = 0;
    }
    // grid: a defined 3 x 4 blot grid, cell `selected` selected (-1 none).
    void grid(int selected) {
        cells.assign(12, BLOT_CELL{});
        if (selected >= 0) cells[(size_t)selected].flags |= CELL_SELECTED;
        info->blot_hdr->num_rows = 3;
        info->blot_hdr->num_cols = 4;
        info->blot_grid = cells.data();
        info->define_grid_done = 1;
    }
    // plates: n plates in the region list.
    void plates(int n) {
        plate.assign((size_t)n, SPOT_REGION{});
        for (int i = 0; i + 1 < n; i++)
            plate[(size_t)i].next = &plate[(size_t)i + 1];
        info->regions->next = n ? plate.data() : nullptr;
        info->num_colony_regions = n;
    }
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
        for (const std::string& line : trace_lines())
            if (line.find(name) != std::string::npos && line.find(detail) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> asked() const {
        std::vector<std::string> v;
        for (const NdShownAlert& a : ndtest_alerts())
            v.push_back(a.text);
        return v;
    }
    std::vector<int> mode_buttons() {
        std::vector<int> v;
        for (int b = 0; b < 4; b++)
            v.push_back(ndtkit_toggle_get(child(ZO_MAIN_MODES, b)));
        return v;
    }
    std::vector<int> selection_buttons(int group, int n) {
        std::vector<int> v;
        for (int b = 0; b < n; b++)
            v.push_back(ndtkit_toggle_get(child(group, b)));
        return v;
    }

    ZO_INFO* info = nullptr;
    std::vector<BLOT_CELL> cells;
    std::vector<SPOT_REGION> plate;
};

using Given = std::function<void()>;
using Check = std::function<void()>;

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

TEST_F(ModeCommands, EachCommandReachesItsOperationOnlyWithItsObjects) {
    start(SM_ALL);
    const std::string wells = zo_msg(198);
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
             EXPECT_EQ(info->selection_mode, ZO_SEL_OBJECTS);
             EXPECT_EQ(selection_buttons(ZO_MAIN_SELECTION, 3), (std::vector<int>{1, 0, 0}));
         }},
        // comments: the step handed on whatever the panel answered
        {"comments outside a run",
         ZO_BANDS,
         ZO_SEL_OBJECTS,
         nullptr,
         ZO_CMD_COMMENTS,
         {},
         {"zo_edit_comments_activate", "tesk_dispatch"},
         {},
         {"tesk_dispatch|<Comments>"},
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
         nullptr,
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
         [&] { grid(-1); },
         ZO_CMD_LOAD_CELL_NAMES,
         {},
         {"zo_load_cell_names"},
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
         nullptr,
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
         {"zo_colony_do_delete", "zo_fish_destination_wells"},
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
             g_bElisa = 1;
             S_tesk_mode = TESK_MODE_BLOT;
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
         [&] { g_bElisa = 1; },
         ZO_CMD_ADD_ALIASES,
         {},
         {"zo_login_activate"},
         {},
         {"zo_login_activate|create 0"},
         nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        forget();
        info->analysis_mode = r.mode;
        info->selection_mode = r.selection;
        if (r.given) r.given();
        for (int a : r.answers)
            ndtest_answer_alert(a);
        ndtest_clear_alerts();
        clear_trace();
        mainNfySelMenuBar(win, r.id);
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_EQ(called(), r.reached);
        EXPECT_EQ(asked(), r.asked);
        for (const std::string& d : r.detail) {
            const size_t bar = d.find('|');
            EXPECT_TRUE(traced(d.substr(0, bar), d.substr(bar + 1))) << d;
        }
        EXPECT_EQ(info->zo_state, SELECTING);
        if (r.then) r.then();
        S_tesk_mode = TESK_MODE_NONE;
    }
}

} // namespace
