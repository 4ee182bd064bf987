// The band re-find panel on a one-lane gel with three bands: which finds
// each way through the panel runs (read from the trace), the settings and
// bands it leaves, the choice it stores; and the automatic colony re-find
// of a Tesk run: what it tells and whether the run goes on.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_util.h"
#include "lanes/ui/zo_band_cmd.h"
#include "spots/info/zo_colony.h"
#include "mainwin/ui/refd_bnd.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/lanes/ui/small_gel.h"
#include "tests/spots/spot_image.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Child numbers of the re-find panel, passed to ndres_child and ndtest_press_child, so they must
// follow the panel's own order of children. Numbers 5 to 8 are not used by these tests.
enum {
    OK = 0,
    CANCEL = 1,
    APPLY = 2,
    THICK = 3,
    DARK = 4,
    THICK_FIELD = 9,
    DARK_FIELD = 10,
    QUANTIFY = 11
};

// The gel: one lane down column 20 with bands at positions 20, 50 and 80.
using small_gel::BOTTOM;
using small_gel::H;
using small_gel::TOP;
using small_gel::W;

// The column here and the x of the lane's centre points in SetUp must both be 20, or the lane
// would miss the drawn bands.
std::string gel_bytes() {
    return small_gel::bytes({20});
}

// One find as the trace reports it. The field order matters, because the tables below fill it by
// position: {16, 100, 0} is thick 16, dark 100, no quantify.
struct FIND {
    int thick, dark, quantify;
    bool operator==(const FIND&) const = default;
};

// Lets a failed comparison of finds print readable triples; it has to sit in FIND's namespace for
// gtest to find it.
std::ostream& operator<<(std::ostream& os, const FIND& f) {
    return os << "(" << f.thick << ", " << f.dark << ", " << f.quantify << ")";
}

// Each test starts from the same state: one selected lane, its three bands found at thick 3 and
// dark 10, and an empty trace. Tests drive the panel through run() and then compare finds(),
// rows() and the record with that state.
class RefindPanel : public MainWindow {
  protected:
    // The order matters: the gel file is written before the lane's data are read from it, the lane
    // gets its baselines before it joins the record's list, and the trace and alerts are cleared
    // last, so that a test counts only what it causes itself.
    void SetUp() override {
        open(SM_ALL);
        load_image(W, H, 1);
        info = zo_get_info_ptr();
        info->analysis_mode = ZO_BANDS;
        const std::string gel = install->file("gel.tvx");
        write_file(gel, gel_bytes());
        // the record's image is the gel, so that a find that quantifies measures
        std::snprintf(info->img_path, sizeof info->img_path, "%s", gel.c_str());
        info->img_info->width = W;
        info->img_info->height = H;
        info->img_info->bytes = 1;
        lane = ln_make_lane();
        ASSERT_NE(lane, nullptr);
        // Two points describe a straight vertical lane from TOP to BOTTOM; num_center_points must
        // match the slots allocated here.
        lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
        lane->center_coords[0] = {20, TOP};
        lane->center_coords[1] = {20, BOTTOM};
        lane->num_center_points = 2;
        lane->left_width = lane->right_width = 8;
        lane->lane_number = 1;
        std::strcpy(lane->lane_name, "1");
        lane->max_angle = 30;
        lane->f |= LANE_SELECTED;
        ASSERT_EQ(ln_load_data_values(gel.c_str(), &lane, 1, 100), 1);
        ln_auto_baselines(&lane, 1);
        ln_baseline_values(lane);
        // The lane is appended behind whatever the list already holds. The loop reads next_lane
        // without a null check, so the record must already have a first entry.
        LANE* tail = info->lanes;
        while (tail->next_lane)
            tail = tail->next_lane;
        tail->next_lane = lane;
        info->band_thick = 3;
        info->band_dark = 10;
        zo_band_do_find(info, 3, 10, 0, 0);
        info->find_bands_done = 1;
        // Reference for "the bands are back": later checks compare rows() with this copy. Three
        // rows are demanded at once, since an empty reference would make those checks meaningless.
        opening = rows();
        ASSERT_EQ(opening.size(), 3u);
        clear_trace();
        ndtest_clear_alerts();
    }
    // Checks that no queued answer was left unused and that the panel's window is gone, then
    // resets the record while the main window still exists; the base class closes the window last.
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_EQ(ndtest_count_windows("refd_bnd", "refd_bnd_win"), 0);
        EXPECT_EQ(zo_info_init(info), 1);
        MainWindow::TearDown();
    }

    void clear_trace() { write_file(install->file("SLOG/slglog.txt"), ""); }
    // Counts lines that contain name, not occurrences: a line holding it twice counts once, and a
    // longer word containing it counts too.
    int traced(const std::string& name) const {
        std::istringstream lines(install->trace());
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            n += line.find(name) != std::string::npos;
        return n;
    }
    // finds: the finds run since the trace was cleared, in order.
    std::vector<FIND> finds() const {
        std::istringstream lines(install->trace());
        std::vector<FIND> v;
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find("zo_band_do_find");
            if (at == std::string::npos) continue;
            FIND f{};
            int max = 0;
            // The search starts at the function's name, so an earlier "thick " in the line is not
            // taken. A line counts only when all four numbers parse: "thick 16, dark 100, max 0,
            // quantify 1" gives {16, 100, 1}, with max read only to reach quantify.
            const size_t t = line.find("thick ", at);
            if (t != std::string::npos &&
                std::sscanf(line.c_str() + t, "thick %d, dark %d, max %d, quantify %d", &f.thick,
                            &f.dark, &max, &f.quantify) == 4)
                v.push_back(f);
        }
        return v;
    }
    // Positions come in the order ln_fdinlane returns them, so comparing with opening checks order
    // as well as values. Only the returned array is freed here; the spots stay with the record.
    std::vector<int> rows() const {
        SPOT** in_lane = nullptr;
        const int n = ln_fdinlane(info->bands, &in_lane, lane, nullptr, nullptr);
        std::vector<int> v;
        for (int i = 0; i < n; i++)
            v.push_back(in_lane[i]->y);
        kx_free(in_lane);
        return v;
    }
    // The steps are queued before the panel opens, because the panel is modal and runs them inside
    // the activate call. They must end by closing it with OK, Cancel or Escape, so that the caller
    // can check the results afterwards.
    void run(std::function<void(ND_WIDGET)> steps) {
        ndtest_answer_modal(std::move(steps));
        zo_refd_band_activate(win, info);
    }

    ZO_INFO* info = nullptr;
    LANE* lane = nullptr;
    std::vector<int> opening;
};

// Table of ways through the panel. A find runs only when the settings, quantify included, differ
// from the last find made in this panel, or when OK comes with nothing applied yet. Cancel after
// an Apply finds again with the opening settings, while Escape leaves the applied result.
TEST_F(RefindPanel, EachWayThroughThePanelFindsAndKeepsWhatItShould) {
    auto slide = [](ND_WIDGET w, int thick, int dark) {
        ndtest_slide(ndres_child(w, THICK), thick);
        ndtest_slide(ndres_child(w, DARK), dark);
    };
    struct Row {
        const char* how;
        std::function<void(ND_WIDGET)> steps;
        std::vector<FIND> finds;
        int thick, dark;    // left in the record and stored
        bool opening_bands; // the bands found at opening are back
        // Expected numbers of trace lines for the OK step and for tesk_cancel. Escape counts as
        // cancelled too, even where it keeps the applied settings.
        int dispatched, cancelled;
    } table[] = {
        {"OK untouched",
         [](ND_WIDGET w) { ndtest_press_child(w, OK); },
         {{3, 10, 0}},
         3,
         10,
         true,
         1,
         0},
        {"Apply new settings, then Cancel",
         [&](ND_WIDGET w) {
             // 16 and 100 are the upper ends of the two sliders, far enough from 3 and 10 to
             // change the bands found.
             slide(w, 16, 100);
             ndtest_press_child(w, APPLY);
             ndtest_press_child(w, CANCEL);
         },
         {{16, 100, 0}, {3, 10, 0}},
         3,
         10,
         true,
         0,
         1},
        {"Apply the quantify toggle only, then Cancel",
         [](ND_WIDGET w) {
             // Thick and dark stay the same, so this shows that the toggle alone makes Apply find
             // again, and that Cancel undoes it with a find that does not quantify.
             ndtest_press_child(w, QUANTIFY);
             ndtest_press_child(w, APPLY);
             ndtest_press_child(w, CANCEL);
         },
         {{3, 10, 1}, {3, 10, 0}},
         3,
         10,
         true,
         0,
         1},
        {"Apply, then Escape keeps what Apply found",
         [&](ND_WIDGET w) {
             slide(w, 16, 100);
             ndtest_press_child(w, APPLY);
             ndtest_key(w, NDKEY_ESCAPE);
         },
         {{16, 100, 0}},
         16,
         100,
         false,
         0,
         1},
        {"Apply twice the same, then OK: one find",
         [](ND_WIDGET w) {
             // The first Apply finds with (3, 10, 0); the second Apply and the OK see the same
             // settings and add no find.
             ndtest_press_child(w, APPLY);
             ndtest_press_child(w, APPLY);
             ndtest_press_child(w, OK);
         },
         {{3, 10, 0}},
         3,
         10,
         true,
         1,
         0},
        {"Cancel untouched finds nothing",
         [](ND_WIDGET w) { ndtest_press_child(w, CANCEL); },
         {},
         3,
         10,
         true,
         0,
         1},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.how);
        // Every row needs this reset, since the Escape row leaves 16 and 100 behind. The find
        // comes before clear_trace so that it is not counted. The quantify choice is not reset: no
        // row presses OK with the toggle on, so each panel opens with it off.
        info->band_thick = 3;
        info->band_dark = 10;
        zo_band_do_find(info, 3, 10, 0, 0);
        clear_trace();
        run(r.steps);
        EXPECT_EQ(finds(), r.finds);
        EXPECT_EQ(info->band_thick, r.thick);
        EXPECT_EQ(info->band_dark, r.dark);
        EXPECT_EQ(info->band_thick_saved, r.thick);
        EXPECT_EQ(info->band_dark_saved, r.dark);
        if (r.opening_bands)
            EXPECT_EQ(rows(), opening);
        else
            EXPECT_NE(rows(), opening);
        EXPECT_EQ(traced("<Bands refd_band OK>"), r.dispatched);
        EXPECT_EQ(traced("tesk_cancel"), r.cancelled);
    }
}

TEST_F(RefindPanel, TheSlidersShowTheirValuesAndStartFromTheRecord) {
    // Values other than SetUp's 3 and 10, so the sliders can show them only by reading the record
    // when the panel opens.
    info->band_thick = 4;
    info->band_dark = 12;
    run([](ND_WIDGET w) {
        EXPECT_EQ(ndtkit_slider_get_value(ndres_child(w, THICK)), 4);
        EXPECT_EQ(ndtkit_slider_get_value(ndres_child(w, DARK)), 12);
        int lo = 0, hi = 0;
        ndtkit_slider_get_range(ndres_child(w, THICK), &lo, &hi);
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 16);
        ndtkit_slider_get_range(ndres_child(w, DARK), &lo, &hi);
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 100);
        ndtest_slide(ndres_child(w, THICK), 9);
        char text[16] = "";
        ndtkit_text_get(ndres_child(w, THICK_FIELD), text, sizeof text);
        EXPECT_STREQ(text, "9");
        ndtest_key(w, NDKEY_ESCAPE);
    });
}

// The value fields only show the sliders: a darkness typed there would be
// shown and not used, so they take no typing; Apply finds with the sliders.
TEST_F(RefindPanel, TheValueFieldsTakeNoTypingAndFollowTheSliders) {
    run([](ND_WIDGET w) {
        auto shown = [w](int field) {
            char text[16] = "";
            ndtkit_text_get(ndres_child(w, field), text, sizeof text);
            return std::string(text);
        };
        ndtest_type(ndres_child(w, DARK_FIELD), "3");
        ndtest_type(ndres_child(w, THICK_FIELD), "12");
        EXPECT_EQ(shown(DARK_FIELD), "10");
        EXPECT_EQ(shown(THICK_FIELD), "3");
        // Apply comes after the typing and before the slide to 40. The single find expected below,
        // (3, 10, 0), therefore shows both that the typed 3 and 12 were ignored and that moving a
        // slider does not find by itself.
        ndtest_press_child(w, APPLY);
        ndtest_slide(ndres_child(w, DARK), 40);
        EXPECT_EQ(shown(DARK_FIELD), "40");
        ndtest_key(w, NDKEY_ESCAPE);
    });
    EXPECT_EQ(finds(), (std::vector<FIND>{{3, 10, 0}}));
}

// The stored quantify choice: never stored stays -1 through a Cancel, OK
// stores the toggle, the next opening shows it, and a run without OK
// stores it unchanged.
TEST_F(RefindPanel, TheQuantifyChoiceIsStoredByOkOnly) {
    // The test relies on a record in which no choice was ever stored; -1 is shown as an unset
    // toggle.
    ASSERT_EQ(info->find_bands_quantify, -1);
    run([](ND_WIDGET w) {
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, QUANTIFY)), 0);
        ndtest_press_child(w, QUANTIFY);
        ndtest_press_child(w, CANCEL);
    });
    EXPECT_EQ(info->find_bands_quantify, -1);
    run([](ND_WIDGET w) {
        ndtest_press_child(w, QUANTIFY);
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(info->find_bands_quantify, 1);
    // Tries both ways out without OK, Cancel for 0 and Escape for 1. Each time the toggle is
    // switched off first, yet the stored 1 must survive.
    for (int key : {0, 1}) {
        run([&](ND_WIDGET w) {
            EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, QUANTIFY)), 1);
            ndtest_press_child(w, QUANTIFY);
            if (key)
                ndtest_key(w, NDKEY_ESCAPE);
            else
                ndtest_press_child(w, CANCEL);
        });
        EXPECT_EQ(info->find_bands_quantify, 1);
    }
}

// With no lane selected there is nothing to find in: Apply and OK say
// what to select, find nothing and keep the panel open; Cancel then
// closes it with the bands and settings as they were.
TEST_F(RefindPanel, WithNoLaneSelectedApplyAndOkSayWhatToSelect) {
    lane->f &= ~(uint32_t)LANE_SELECTED;
    // One answer for the alert of Apply and one for that of OK.
    ndtest_answer_alert(MH_OK);
    ndtest_answer_alert(MH_OK);
    run([](ND_WIDGET w) {
        ndtest_slide(ndres_child(w, THICK), 16);
        ndtest_press_child(w, APPLY);
        ndtest_press_child(w, OK);
        // Must be checked before Cancel, which closes the panel.
        EXPECT_TRUE(ndvgm_window_is_alive(w));
        ndtest_press_child(w, CANCEL);
    });
    const std::string said = ndres_string("zo_msg", "StrL1", ZO_MSG_REFIND_NO_LANE);
    // Guards the comparison below: a missing or wrong resource string would otherwise be compared
    // only with itself.
    ASSERT_NE(said.find("Select > Lanes"), std::string::npos) << said;
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    for (const auto& a : ndtest_alerts())
        EXPECT_EQ(a.text, said);
    EXPECT_TRUE(finds().empty());
    EXPECT_EQ(rows(), opening);
    EXPECT_EQ(info->band_thick, 3);
    EXPECT_EQ(traced("<Bands refd_band OK>"), 0);
}

// Without a plate the automatic re-find cancels the run and answers 0,
// with no alert and no next step.
TEST_F(RefindPanel, TheColonyRefindThatFailsCancelsTheRun) {
    // The outcome must not depend on acknowledge: either way there is exactly one cancel and no
    // dispatch. A null record also answers 0.
    for (int acknowledge : {0, 1}) {
        clear_trace();
        EXPECT_EQ(zo_refd_col_detectauto(info, acknowledge, 0), 0);
        EXPECT_EQ(traced("tesk_cancel"), 1);
        EXPECT_EQ(traced("tesk_dispatch"), 0);
        EXPECT_TRUE(ndtest_alerts().empty());
    }
    EXPECT_EQ(zo_refd_col_detectauto(nullptr, 1, 0), 0);
}

// A plate of two colonies: acknowledged, the first plate's count is told
// and the run's next step follows; not acknowledged, the step only; in an
// unattended run neither.
TEST_F(RefindPanel, TheColonyRefindTellsItsCountAndGoesOn) {
    SpotImage img(60, 60, 1, 20);
    // Each pyramid is drawn from the outside in, because a larger square drawn later would cover
    // the smaller ones: 5 x 5 at 80, then 3 x 3 at 140, then the centre pixel at 200.
    for (int c : {22, 36}) // two 5 x 5 pyramids
        for (int d = 2; d >= 0; d--)
            img.fill(c - d, c - d, c + d, c + d, 200 - 60 * d);
    // These two corners give the image the full 0 to 255 range. Both lie over 40 pixels from the
    // plate's centre, outside its radius of 25, so they cannot count as colonies.
    img.at(0, 0) = 0;
    img.at(59, 59) = 255;
    const std::string path = install->file("plate.tvx");
    img.write(path);
    // Drops any image cached for the gel before the record is pointed at the plate's file.
    tdi_destroy(&info->img_cache);
    std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
    *info->img_info = img.info();
    zo_colony_reinit(info);
    SPOT_REGION* plate = zo_colony_add_region(info);
    // The circle spans 5 to 55 in both directions, which takes in both pyramids (20 to 24 and 34
    // to 38).
    plate->x_loc = plate->y_loc = 30;
    plate->radius = 25;
    plate->f |= 1u; // selected
    // An unattended run overrides acknowledge: in the last row it is 1, yet neither the count nor
    // the next step is expected.
    const struct {
        int acknowledge, unattended;
        bool told, step;
    } rows[] = {{1, 0, true, true}, {0, 0, false, true}, {1, 1, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.acknowledge * 10 + r.unattended);
        clear_trace();
        ndtest_clear_alerts();
        // A program-wide flag, so it is set only around the call and put back to 0 before the
        // checks; otherwise it would carry over into later tests.
        g_bAutoTesk = r.unattended;
        if (r.told) ndtest_answer_alert(1);
        EXPECT_EQ(zo_refd_col_detectauto(info, r.acknowledge, 0), 1);
        g_bAutoTesk = 0;
        EXPECT_TRUE(plate->f & 2u); // found
        // The same plate is used for all three rows, so a count still at 2 also shows that a
        // repeated detection replaces the spots instead of adding to them.
        EXPECT_EQ(plate->num_spots, 2);
        EXPECT_EQ(traced("tesk_cancel"), 0);
        EXPECT_EQ(traced("tesk_dispatch"), r.step ? 1 : 0);
        std::vector<std::string> want;
        if (r.told) want.push_back(std::to_string(plate->num_spots) + " colonies detected");
        // Only alerts that mention colonies are compared, so the first row wants exactly "2
        // colonies detected" and the others want none.
        std::vector<std::string> told;
        for (const NdShownAlert& a : ndtest_alerts())
            if (a.text.find("colonies") != std::string::npos) told.push_back(a.text);
        EXPECT_EQ(told, want);
    }
}

} // namespace
