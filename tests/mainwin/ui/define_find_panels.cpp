// The blot grid, blot background and spot region panels, and the automatic
// colony plate: a table over the three panels (one instance after two
// openings, in its first step; the state its command set left alone; its
// place on the screen; every way of closing ends with no window, the
// state-0 work only on a close by the user or a button, a batch run ended
// exactly by Escape and the buttons that end it, and the step a batch run
// is handed); their instruction lines; the spot region's Find, toggle and
// region; and the automatic plate on a 1000 x 800 image with an offsets
// file.

#include "tests/lanes/ui/band_fixture.h"

#include "assays/bl_coord.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "imagefiles/io_head.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/fd_bg.h"
#include "mainwin/ui/fd_col.h"
#include "mainwin/ui/fd_grd.h"
#include "mainwin/ui/fd_spt.h"
#include "mainwin/ui/zo_main.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "spots/info/zo_colony.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DefineFindPanels : public BandWindow {
  protected:
    void SetUp() override {
        BandWindow::SetUp();
        SlogIni(install->file("SLOG").c_str());
        clear_trace();
    }
    void TearDown() override {
        zo_close_all_panels();
        BandWindow::TearDown();
    }
    void clear_trace() { write_file(install->file("SLOG/slglog.txt"), ""); }
    // traced: the lines of the trace since it was last cleared that hold
    // every one of the texts.
    int traced(const std::string& name, const std::string& also = "") const {
        std::istringstream lines(install->trace());
        std::string line;
        int n = 0;
        while (std::getline(lines, line))
            n += line.find(name) != std::string::npos && line.find(also) != std::string::npos;
        return n;
    }
    static int sensitive(ND_WIDGET w, int child) {
        return ndvgm_is_sensitive(ndres_child(w, child));
    }
};

// A button of a panel and what pressing it does besides closing.
struct BUTTON {
    int child;
    int ends_run;         // tesk_cancel
    const char* dispatch; // the step handed to a batch run (null: none)
    const char* work;     // a call it makes, as traced (null: none)
};

struct PANEL_ROW {
    const char* name;
    const char* module;
    std::function<void(ND_WIDGET)> open;
    void (*step)(int);
    int command_state;       // the state the command (or click handler) that opens it set
    std::vector<int> first;  // the instruction line of the first step
    std::vector<int> others; // the other instruction lines
    int x, y;                // its place, percent of the screen
    std::vector<BUTTON> buttons;
};

const std::vector<PANEL_ROW>& panel_rows() {
    static const std::vector<PANEL_ROW> rows = {
        {"fd_grd",
         "fd_grd",
         zo_fd_grid_activate,
         zo_fd_grid_step,
         DEFINING_GRID,
         {1},
         {2, 3},
         95,
         50,
         {{0, 1, nullptr, nullptr}}},
        {"fd_bg",
         "fd_bg",
         zo_fd_bg_activate,
         zo_fd_bg_step,
         DEFINING_GRID_BG,
         {0},
         {2},
         95,
         50,
         {{1, 1, nullptr, "in fg_bg"}}},
        {"fd_spt",
         "fd_spt",
         [](ND_WIDGET w) { zo_fd_spot_activate(w, 0); },
         zo_fd_spot_step,
         DEFINING_REGION,
         {0},
         {4, 5},
         80,
         50,
         {{2, 0, nullptr, "zo_spot_finder"}, {3, 1, nullptr, nullptr}}},
        {"fd_spt in a batch run",
         "fd_spt",
         [](ND_WIDGET w) { zo_fd_spot_activate(w, 1); },
         zo_fd_spot_step,
         DEFINING_REGION,
         {0},
         {4, 5},
         80,
         50,
         {{2, 0, "Spots Define region done", nullptr}, {3, 1, nullptr, nullptr}}},
    };
    return rows;
}

TEST_F(DefineFindPanels, EveryCloseEndsThePanelAndOnlyEscapeAndCancelEndARun) {
    for (const PANEL_ROW& r : panel_rows()) {
        SCOPED_TRACE(r.name);
        const std::string window = std::string(r.module) + "_win";
        struct CLOSE {
            std::string how;
            std::function<void(ND_WIDGET)> close;
            int by_user; // the user's closes, and the buttons, return to state 0
            int ends_run;
            const BUTTON* button;
        };
        std::vector<CLOSE> closes = {
            {"close box", [](ND_WIDGET w) { ndtest_close(w); }, 1, 0, nullptr},
            {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }, 1, 1, nullptr},
            {"every panel closed", [](ND_WIDGET) { zo_close_all_panels(); }, 0, 0, nullptr},
        };
        for (const BUTTON& b : r.buttons)
            closes.push_back({"button " + std::to_string(b.child),
                              [&b](ND_WIDGET w) {
                                  if (b.child == 2) zo_fd_spot_ready(1); // Find waits for it
                                  ndtest_press_child(w, b.child);
                              },
                              1, b.ends_run, &b});

        for (const CLOSE& c : closes) {
            SCOPED_TRACE(c.how);
            zo_set_state(r.command_state);
            r.open(win);
            r.step(2);
            clear_trace();
            r.open(win);
            EXPECT_EQ(ndtest_count_windows(r.module, window.c_str()), 1);
            ND_WIDGET w = ndtest_find_window(r.module, window.c_str());
            ASSERT_NE(w, nullptr);
            for (int line : r.first)
                EXPECT_EQ(sensitive(w, line), 1) << line;
            for (int line : r.others)
                EXPECT_EQ(sensitive(w, line), 0) << line;
            EXPECT_EQ(info->zo_state, r.command_state);

            const std::string place = "x " + std::to_string(r.x) + " y " + std::to_string(r.y);
            EXPECT_EQ(traced("zo_panel_place", place + " centred 0"), 1);

            clear_trace();
            // a button that makes the blot grid quantifies it: with no image
            // file behind this window the grid cannot be read, which is told
            const bool makes_grid = std::string(r.module) == "fd_bg" && c.button;
            if (makes_grid) ndtest_answer_alert(1);
            c.close(w);
            EXPECT_EQ(ndtest_count_windows(r.module, window.c_str()), 0);
            r.step(1); // the panel is closed: nothing happens
            EXPECT_EQ(info->zo_state, c.by_user ? (int)SELECTING : r.command_state);
            EXPECT_EQ(traced("tesk_cancel"), c.ends_run);
            const char* dispatch = c.button ? c.button->dispatch : nullptr;
            EXPECT_EQ(traced("tesk_dispatch"), dispatch ? 1 : 0);
            if (dispatch) {
                EXPECT_EQ(traced("tesk_dispatch", std::string("<") + dispatch + ">"), 1);
            }
            if (c.button && c.button->work) {
                EXPECT_GT(traced(c.button->work), 0);
            }
        }
    }
}

TEST_F(DefineFindPanels, EachStepHasItsInstructionLine) {
    const struct {
        const char* module;
        std::function<void()> open;
        void (*step)(int);
        std::vector<int> lines;     // the instruction lines
        std::vector<int> buttons;   // enabled in every step
        std::vector<ND_POINT> rows; // step, its line
    } panels[] = {
        {"fd_grd",
         [this] { zo_fd_grid_activate(win); },
         zo_fd_grid_step,
         {1, 2, 3},
         {0},
         {{0, 1}, {1, 2}, {2, 3}, {7, 3}, {-1, 3}, {0, 1}}},
        {"fd_bg",
         [this] { zo_fd_bg_activate(win); },
         zo_fd_bg_step,
         {0, 2},
         {1},
         {{2, 2}, {1, 0}, {0, 2}, {9, 2}, {1, 0}}},
        {"fd_spt",
         [this] { zo_fd_spot_activate(win, 0); },
         zo_fd_spot_step,
         {0, 4, 5},
         {3},
         {{2, 4}, {3, 5}, {1, 0}, {0, 5}, {-4, 5}, {2, 4}}},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.module);
        p.step(1); // closed: nothing
        p.open();
        ND_WIDGET w = ndtest_find_window(p.module, (std::string(p.module) + "_win").c_str());
        ASSERT_NE(w, nullptr);
        for (ND_POINT r : p.rows) {
            SCOPED_TRACE(r.x);
            p.step(r.x);
            for (int line : p.lines)
                EXPECT_EQ(sensitive(w, line), line == r.y) << line;
            for (int b : p.buttons)
                EXPECT_EQ(sensitive(w, b), 1) << b;
        }
        zo_close_all_panels();
    }
}

TEST_F(DefineFindPanels, SpotRegionFindWaitsForTheRegionAndKeepsItsToggle) {
    auto panel = [] { return ndtest_find_window("fd_spt", "fd_spt_win"); };
    zo_fd_spot_ready(1); // closed: nothing
    EXPECT_EQ(info->zo_state, SELECTING);

    ASSERT_EQ(info->find_choice, -1);
    info->rubber_x = info->rubber_y = info->drag_x = info->drag_y = 5;
    zo_set_state(DEFINING_REGION);
    zo_fd_spot_activate(win, 0);
    ND_WIDGET w = panel();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(info->rubber_x, -1); // the rectangle of an earlier region is gone
    EXPECT_EQ(info->rubber_y, -1);
    EXPECT_EQ(info->drag_x, -1);
    EXPECT_EQ(info->drag_y, -1);
    EXPECT_EQ(ndvgm_is_visible(ndres_child(w, 1)), 1);
    EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, 1)), 0); // as the resource has it
    EXPECT_EQ(sensitive(w, 2), 0);
    EXPECT_EQ(info->zo_state, DEFINING_REGION);
    zo_fd_spot_ready(0);
    EXPECT_EQ(sensitive(w, 2), 0);
    EXPECT_EQ(info->zo_state, REGION_DEFINED);
    zo_fd_spot_ready(1);
    EXPECT_EQ(sensitive(w, 2), 1);
    EXPECT_EQ(info->zo_state, REGION_DEFINED);

    // Find with the toggle on: stored; the find failed, so no spots are
    // found
    info->find_spots_done = 0;
    ndtest_press_child(w, 1);
    ndtest_press_child(w, 2);
    EXPECT_EQ(info->find_choice, 1);
    EXPECT_EQ(info->find_spots_done, 0);
    EXPECT_EQ(traced("zo_spot_finder", "quantify 1"), 1);

    // shown again; a close by the user keeps the stored setting
    zo_fd_spot_activate(win, 0);
    w = panel();
    EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, 1)), 1);
    ndtest_press_child(w, 1);
    ndtest_close(w);
    EXPECT_EQ(info->find_choice, 1);

    // in a batch run: the toggle is hidden, and Find hands the region on
    info->find_spots_done = 0;
    zo_fd_spot_activate(win, 1);
    w = panel();
    EXPECT_EQ(ndvgm_is_visible(ndres_child(w, 1)), 0);
    zo_fd_spot_ready(1);
    clear_trace();
    ndtest_press_child(w, 2);
    EXPECT_EQ(info->find_spots_done, 1);
    EXPECT_EQ(traced("zo_spot_finder"), 0);
    zo_fd_spot_activate(win, 0); // and shown again outside one
    EXPECT_EQ(ndvgm_is_visible(ndres_child(panel(), 1)), 1);
    zo_close_all_panels();

    // Cancel: no region; a close box leaves it
    SPOT_REGION* region = info->spot_region_hdr;
    ASSERT_NE(region, nullptr);
    for (int cancel : {0, 1}) {
        SCOPED_TRACE(cancel);
        region->x_loc = region->y_loc = 10;
        region->width = region->height = 50;
        info->spot_region_done = 1;
        zo_fd_spot_activate(win, 0);
        if (cancel)
            ndtest_press_child(panel(), 3);
        else
            ndtest_close(panel());
        const int32_t want[] = {cancel ? -1 : 10, cancel ? -1 : 50};
        EXPECT_EQ(region->x_loc, want[0]);
        EXPECT_EQ(region->y_loc, want[0]);
        EXPECT_EQ(region->width, want[1]);
        EXPECT_EQ(region->height, want[1]);
        EXPECT_EQ(info->spot_region_done, cancel ? 0 : 1);
    }
}

TEST_F(DefineFindPanels, NoBackgroundAreaDropsTheManualBackground) {
    BLOT_HDR* hdr = info->blot_hdr;
    ASSERT_NE(hdr, nullptr);
    info->man_bg = 1;
    hdr->bg_x1 = hdr->bg_y1 = 20;
    hdr->bg_x2 = hdr->bg_y2 = 40;
    zo_set_state(DEFINING_GRID_BG);
    zo_fd_bg_activate(win);
    ndtest_answer_alert(1); // no image file: the grid made again cannot be read
    ndtest_press_child(ndtest_find_window("fd_bg", "fd_bg_win"), 1);
    EXPECT_EQ(info->man_bg, 0);
    for (int32_t v : {hdr->bg_x1, hdr->bg_y1, hdr->bg_x2, hdr->bg_y2})
        EXPECT_EQ(v, -1);
    EXPECT_EQ(traced("zo_blot_create_grid", "<in fg_bg>, info"), 1);
    EXPECT_EQ(info->zo_state, SELECTING);
}

// ---------------------------------------------------------------------------
// The automatic plate on a 1000 x 800 image of 0.1 mm pixels, with one
// plate in the list.

class AutoPlate : public DefineFindPanels {
  protected:
    void SetUp() override {
        DefineFindPanels::SetUp();
        IMG_INFO* img = info->img_info;
        ASSERT_NE(img, nullptr);
        img->width = 1000;
        img->height = 800;
        img->x_resolution = img->y_resolution = 1;
        img->x_scale = img->y_scale = -1;
        plate = sp_make_region();
        info->regions->next = plate;
        info->num_colony_regions = 1;
        plan.bDefineAuto = 1;
        plan.iDefineSize = 100;
        plan.bUseOffset = 1;
        plan.iCurrImage = 3;
        saved_offset = g_iTeskOffset;
        g_iTeskOffset = 0;
        ndcore_strlcpy(saved_file, g_cTeskOffsetsFile, sizeof saved_file);
        offsets("3, 10, -5\n# note\n0, 1, 1\n100, 2, 2\n5, 9\n120, 7, 7\n");
    }
    void TearDown() override {
        g_iTeskOffset = saved_offset;
        ndcore_strlcpy(g_cTeskOffsetsFile, saved_file, sizeof g_cTeskOffsetsFile);
        DefineFindPanels::TearDown();
    }
    void offsets(const std::string& text) {
        const std::string path = install->file("tesk_offsets.csv");
        write_file(path, text);
        ndcore_strlcpy(g_cTeskOffsetsFile, path.c_str(), sizeof g_cTeskOffsetsFile);
    }
    // define: the check and, when it passes, the plate.
    int define() {
        if (!zo_check_col_defineauto(info, &plan)) return 0;
        return zo_col_defineauto(info, &plan, 0);
    }
    SPOT_REGION* plate = nullptr;
    TESK_PLAN plan{};
    int saved_offset = 0;
    char saved_file[ZO_START_PATH_SIZE] = {};
};

TEST_F(AutoPlate, TheOffsetsFileMovesThePlateOfTheImagesItNames) {
    const struct {
        const char* name;
        uint32_t image;
        int offset; // "-offset"
        int use;    // the plan moves its plate
        int32_t x, y;
    } rows[] = {
        {"image 3", 3, 0, 1, 510, 395},
        {"image 4", 4, 0, 1, 500, 400},
        {"-offset wins", 4, 3, 1, 510, 395},
        {"-offset 4 over image 3", 3, 4, 1, 500, 400},
        {"image 0", 0, 0, 1, 500, 400},
        {"image 100", 100, 0, 1, 500, 400},
        {"a line of two numbers", 5, 0, 1, 500, 400},
        {"image 120", 120, 0, 1, 500, 400},
        {"-offset 120", 3, 120, 1, 500, 400},
        {"no offsets in the plan", 3, 0, 0, 500, 400},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        plan.iCurrImage = r.image;
        plan.bUseOffset = r.use;
        g_iTeskOffset = r.offset;
        plate->x_loc = plate->y_loc = 0;
        plate->region_number = 0;
        plate->f = 0;
        info->img_edited = 0;
        zo_set_state(DEFINING_REGION);
        ASSERT_EQ(define(), 1);
        EXPECT_EQ(plate->region_number, 1) << "numbered as a drawn plate is";
        EXPECT_EQ(plate->x_loc, r.x);
        EXPECT_EQ(plate->y_loc, r.y);
        EXPECT_EQ(plate->width, -1);
        EXPECT_EQ(plate->height, -1);
        EXPECT_EQ(plate->radius, 50);
        EXPECT_EQ(plate->f & 1u, 1u);
        EXPECT_EQ(info->img_edited, 1);
        EXPECT_EQ(info->zo_state, SELECTING);
    }
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(AutoPlate, APlateMustFitTheImageAndHaveAResolutionForMillimetres) {
    const struct {
        const char* name;
        uint32_t size;
        int in_mm;
        int32_t resolution; // of both directions, x 10^-1 mm
        int message;        // the error shown, -1 none
        int32_t radius;
        double area; // mm^2
    } rows[] = {
        {"900 pixels", 900, 0, 1, ZO_MSG_PLATE_TOO_BIG, 0, 0},
        {"9 pixels", 9, 0, 1, ZO_MSG_REGION_TOO_SMALL, 0, 0},
        {"10 pixels", 10, 0, 1, -1, 5, 0.7853981633974484},
        {"60 mm", 60, 1, 1, -1, 300, 2827.4333882308147},
        {"60 mm without a resolution", 60, 1, 0, ZO_MSG_REGION_TOO_SMALL, 0, 0},
        {"60 mm at a negative resolution", 60, 1, -1, ZO_MSG_REGION_TOO_SMALL, 0, 0},
        {"80 mm", 80, 1, 1, ZO_MSG_PLATE_TOO_BIG, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        plan.iDefineSize = r.size;
        plan.bSizeInMM = r.in_mm;
        info->img_info->x_resolution = info->img_info->y_resolution = r.resolution;
        plate->x_loc = plate->y_loc = plate->radius = 7;
        plate->area = 1.5;
        ndtest_clear_alerts();
        if (r.message >= 0) ndtest_answer_alert(MH_OK);
        const int made = define();
        EXPECT_EQ(made, r.message < 0);
        ASSERT_EQ(alerts().size(), r.message < 0 ? 0u : 1u);
        if (r.message >= 0) {
            EXPECT_EQ(alerts()[0], zo_msg(r.message));
            EXPECT_EQ(plate->x_loc, 7); // untouched
            EXPECT_EQ(plate->radius, 7);
            EXPECT_EQ(plate->area, 1.5);
            // made without the check, a plate of no size in pixels is refused too
            if (r.message == ZO_MSG_REGION_TOO_SMALL && r.in_mm) {
                EXPECT_EQ(zo_col_defineauto(info, &plan, 0), 0);
                EXPECT_EQ(plate->radius, 7);
            }
        } else {
            EXPECT_EQ(plate->radius, r.radius);
            EXPECT_NEAR(plate->area, r.area, 1e-9);
        }
    }
}

TEST_F(AutoPlate, NothingIsMadeWithoutAnAutomaticPlanOrAPlate) {
    plan.bDefineAuto = 0;
    EXPECT_EQ(zo_check_col_defineauto(info, &plan), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
    plan.bDefineAuto = 1;
    EXPECT_EQ(zo_check_col_defineauto(info, &plan), 1);
    info->num_colony_regions = 0;
    EXPECT_EQ(zo_col_defineauto(info, &plan, 0), 0);
    EXPECT_EQ(plate->radius, 0);
    EXPECT_EQ(info->img_edited, 0);
}

} // namespace
