// The view option panels of the bands and the blots: OK stores each toggle
// and each colour into its own setting and no other; Cancel after colour
// and toggle changes leaves every setting as it was and still repaints;
// outside the strip mode the strip switches are hidden and keep their
// values; the standards and selection colours and the annotation switch
// are one setting for both panels.

#include "tests/mainwin/ui/mainwin_fixture.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "display/ui/ui_color.h"
#include "mainwin/ui/vw_blt.h"
#include "mainwin/ui/vw_bnd.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using SETTING = int32_t ZO_INFO::*;

// Describes each panel as data, so the same tests can work both: lists of ZO_INFO members stand in
// the order of the panel's widgets, and toggle_of and colour_of turn an index into the widget. A
// test hands its steps to run, which queues them, opens the panel and returns the modal result.
// The effect is then judged by comparing values(), a snapshot of the settings of both panels, with
// the one expected. A widget moved in a panel needs the same move in its row here.
struct PANEL {
    const char* module;
    std::function<int(ND_WIDGET, ZO_INFO*)> open;
    std::vector<SETTING> toggles; // group 0, then child 4 where there is one
    std::vector<SETTING> colours; // group 1
    bool lone;                    // child 4 is a toggle
};

// Built once and returned by reference, so a PANEL taken from it stays valid. Tests index the
// rows: 0 is the band panel, 1 the blot panel. The blot row opens with 1 as its last argument,
// which makes the strip switches visible.
const std::vector<PANEL>& panels() {
    static const std::vector<PANEL> rows = {
        {"vw_bnd",
         zo_view_band_activate,
         {&ZO_INFO::show_band_bounds, &ZO_INFO::show_band_labels, &ZO_INFO::band_stems,
          &ZO_INFO::show_annot},
         {&ZO_INFO::color_bands, &ZO_INFO::color_lanes, &ZO_INFO::color_unquant,
          &ZO_INFO::color_manquant, &ZO_INFO::color_stds, &ZO_INFO::color_curr},
         false},
        {"vw_blt",
         [](ND_WIDGET w, ZO_INFO* i) { return zo_view_blot_activate(w, i, 1); },
         {&ZO_INFO::show_blot_axis_labels, &ZO_INFO::show_blot_cell_labels,
          &ZO_INFO::show_blot_cell_names, &ZO_INFO::show_annot, &ZO_INFO::DASdots,
          &ZO_INFO::DASprompt},
         {&ZO_INFO::color_grid, &ZO_INFO::color_norm, &ZO_INFO::color_stds, &ZO_INFO::color_curr},
         true},
    };
    return rows;
}

// Every display setting either panel edits, for "nothing else changed".
std::vector<SETTING> all_settings() {
    // The settings shared by both panels are entered twice: 20 entries, 17 different settings.
    // show_annot, for instance, stands at 3 and at 13.
    std::vector<SETTING> v;
    for (const PANEL& p : panels()) {
        v.insert(v.end(), p.toggles.begin(), p.toggles.end());
        v.insert(v.end(), p.colours.begin(), p.colours.end());
    }
    return v;
}

// With a lone toggle the last index leaves the group. The blot panel has six toggles, so 0 to 4
// are children of group 0 and 5 is child 4 of the window; the band panel's four are all in the
// group.
ND_WIDGET toggle_of(ND_WIDGET w, const PANEL& p, size_t i) {
    const size_t in_group = p.lone ? p.toggles.size() - 1 : p.toggles.size();
    return i < in_group ? ndres_child(ndres_child(w, 0), (int)i) : ndres_child(w, 4);
}
// The same index can mean different settings: colour 2 is color_unquant in the band panel and
// color_stds in the blot panel.
ND_WIDGET colour_of(ND_WIDGET w, size_t i) {
    return ndres_child(ndres_child(w, 1), (int)i);
}

class ViewOptionPanels : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        SlogIni(install->file("SLOG").c_str());
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    // Entry k is the value of all_settings()[k], which lets a test change one expected entry by
    // looking up its member.
    std::vector<int32_t> values() const {
        std::vector<int32_t> v;
        for (SETTING s : all_settings())
            v.push_back(info->*s);
        return v;
    }
    // Counts the trace lines that hold both zo_inval_img and the module's name, so a repaint asked
    // for by another module is not counted.
    int repaints(const char* module) const {
        std::istringstream lines(install->trace());
        std::string line;
        int n = 0;
        while (std::getline(lines, line))
            n += line.find("zo_inval_img") != std::string::npos &&
                 line.find(module) != std::string::npos;
        return n;
    }
    void clear_trace() { write_file(install->file("SLOG/slglog.txt"), ""); }
    // run: opens panel p with steps as the user's work; the modal result.
    // The panel is shown once, never hidden and shown again to be made modal.
    int run(const PANEL& p, std::function<void(ND_WIDGET)> steps) {
        // The steps run inside p.open below, once the panel is modal, and must end by closing it.
        ndtest_answer_modal([steps](ND_WIDGET w) {
            // Starts at -1, so the check for 0 passes only if the call below really fills it in.
            int hides = -1;
            EXPECT_EQ(ndtest_window_shows(w, &hides), 1);
            EXPECT_EQ(hides, 0);
            steps(w);
        });
        int r = p.open(win, info);
        // Whether left by OK or Cancel, the panel's window must be gone when the call returns.
        EXPECT_EQ(ndtest_count_windows(p.module, (std::string(p.module) + "_win").c_str()), 0);
        return r;
    }

    ZO_INFO* info = nullptr;
};

TEST_F(ViewOptionPanels, OkStoresEachToggleAndColourIntoItsOwnSetting) {
    for (const PANEL& p : panels()) {
        for (size_t i = 0; i < p.toggles.size(); i++) {
            SCOPED_TRACE(std::string(p.module) + " toggle " + std::to_string(i));
            // Taken anew for each toggle, because the settings stored by earlier rounds stay in
            // place.
            std::vector<int32_t> want = values();
            const int32_t was = info->*p.toggles[i];
            // Every entry with this member is changed, not only the first: a shared setting such
            // as show_annot must show its new value in both places.
            for (size_t k = 0; k < all_settings().size(); k++)
                if (all_settings()[k] == p.toggles[i]) want[k] = !was;
            EXPECT_EQ(run(p,
                          [&](ND_WIDGET w) {
                              // The widget must first show the stored value; otherwise the press
                              // would not lead to the opposite one.
                              EXPECT_EQ(ndtkit_toggle_get(toggle_of(w, p, i)) != 0, was != 0);
                              ndtest_press(toggle_of(w, p, i));
                              ndtest_press_child(w, 2);
                          }),
                      1);
            EXPECT_EQ(values(), want);
        }
        for (size_t i = 0; i < p.colours.size(); i++) {
            SCOPED_TRACE(std::string(p.module) + " colour " + std::to_string(i));
            std::vector<int32_t> want = values();
            // The step is 3 to 8, so the new colour stays within 0 to 10 and differs from the old
            // one: from 9, colour 2 goes to (9 + 3 + 2) % 11 = 3.
            const int32_t was = info->*p.colours[i], to = (was + 3 + (int32_t)i) % 11;
            for (size_t k = 0; k < all_settings().size(); k++)
                if (all_settings()[k] == p.colours[i]) want[k] = to;
            EXPECT_EQ(run(p,
                          [&](ND_WIDGET w) {
                              EXPECT_EQ(ui_color_get(colour_of(w, i)), was);
                              ndtest_choose(colour_of(w, i), to);
                              EXPECT_EQ(info->*p.colours[i], was); // not before OK
                              ndtest_press_child(w, 2);
                          }),
                      1);
            EXPECT_EQ(values(), want);
        }
    }
}

TEST_F(ViewOptionPanels, CancelAndEscapeLeaveEverySettingAndStillRepaint) {
    // One snapshot serves all four rounds, since none of them may change anything.
    const std::vector<int32_t> before = values();
    for (const PANEL& p : panels()) {
        for (bool escape : {false, true}) {
            SCOPED_TRACE(std::string(p.module) + (escape ? " Escape" : " Cancel"));
            // Emptied each round, so the single repaint expected below belongs to this cancelled
            // panel.
            clear_trace();
            EXPECT_EQ(run(p,
                          [&](ND_WIDGET w) {
                              // Gives each colour widget a different choice, 6, 7, 8, 9, 10 and
                              // then 0 for the six of the band panel.
                              for (size_t i = 0; i < p.colours.size(); i++)
                                  ndtest_choose(colour_of(w, i), (int)(i + 6) % 11);
                              ndtest_press(toggle_of(w, p, 0));
                              if (escape)
                                  ndtest_key(w, NDKEY_ESCAPE);
                              else
                                  ndtest_press_child(w, 3);
                          }),
                      0);
            EXPECT_EQ(values(), before);
            EXPECT_EQ(repaints(p.module), 1);
        }
    }
}

TEST_F(ViewOptionPanels, OutsideTheStripModeTheStripSwitchesAreHiddenAndKept) {
    const PANEL& blot = panels()[1];
    // Both values are tried, so a panel that stored a fixed value for its hidden switches would
    // fail in one round.
    for (int32_t v : {1, 0}) {
        SCOPED_TRACE(v);
        info->DASdots = info->DASprompt = v;
        // Queued directly instead of through run, because the row's own open always asks for the
        // strip mode.
        ndtest_answer_modal([&](ND_WIDGET w) {
            EXPECT_FALSE(ndvgm_is_visible(toggle_of(w, blot, 4)));
            EXPECT_FALSE(ndvgm_is_visible(toggle_of(w, blot, 5)));
            EXPECT_TRUE(ndvgm_is_visible(toggle_of(w, blot, 3)));
            // A visible toggle is changed and OK pressed, so the panel does store its settings;
            // the two hidden ones must come through that unchanged.
            ndtest_press(toggle_of(w, blot, 0));
            ndtest_press_child(w, 2);
        });
        EXPECT_EQ(zo_view_blot_activate(win, info, 0), 1);
        EXPECT_EQ(info->DASdots, v);
        EXPECT_EQ(info->DASprompt, v);
    }
    // Both start at 0, so the one press of each below must end in 1.
    info->DASdots = info->DASprompt = 0;
    run(blot, [&](ND_WIDGET w) {
        EXPECT_TRUE(ndvgm_is_visible(toggle_of(w, blot, 4)));
        EXPECT_TRUE(ndvgm_is_visible(toggle_of(w, blot, 5)));
        // the prompt switch says what it decides: whether F9 asks for the
        // job file or opens the one named on the command line
        char label[128];
        ndtkit_widget_text(toggle_of(w, blot, 5), label, sizeof label);
        EXPECT_STREQ(label, "F9 asks for the job file, not the -xrazerir one");
        EXPECT_EQ(ndtest_text_shown(toggle_of(w, blot, 5)), 1);
        ndtest_press(toggle_of(w, blot, 4));
        ndtest_press(toggle_of(w, blot, 5));
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(info->DASdots, 1);
    EXPECT_EQ(info->DASprompt, 1);
}

TEST_F(ViewOptionPanels, StandardsSelectionAndAnnotationsAreSharedByBothPanels) {
    const PANEL &band = panels()[0], &blot = panels()[1];
    // The shared settings sit at different indexes: the standards and selection colours are 4 and
    // 5 here but 2 and 3 in the blot panel. The annotation toggle is 3 in both.
    run(band, [&](ND_WIDGET w) {
        ndtest_choose(colour_of(w, 4), 7);   // standards
        ndtest_choose(colour_of(w, 5), 9);   // selection
        ndtest_press(toggle_of(w, band, 3)); // annotations off
        ndtest_press_child(w, 2);
    });
    run(blot, [&](ND_WIDGET w) {
        EXPECT_EQ(ui_color_get(colour_of(w, 2)), 7);
        EXPECT_EQ(ui_color_get(colour_of(w, 3)), 9);
        // Off here because the band panel's press was stored; this relies on annotations being on
        // when the test starts.
        EXPECT_FALSE(ndtkit_toggle_get(toggle_of(w, blot, 3)));
        ndtest_choose(colour_of(w, 2), 4);
        ndtest_press_child(w, 2);
    });
    // Only looks and cancels, so the final values come from the two panels closed with OK.
    run(band, [&](ND_WIDGET w) {
        EXPECT_EQ(ui_color_get(colour_of(w, 4)), 4);
        ndtest_press_child(w, 3);
    });
    // The standards colour is the blot panel's later choice; the selection colour, which that
    // panel only showed, keeps the band panel's 9.
    EXPECT_EQ(info->color_stds, 4);
    EXPECT_EQ(info->color_curr, 9);
    EXPECT_EQ(info->show_annot, 0);
}

} // namespace
