// The analysis mode, the selection mode and the interaction state, seen on
// the buttons and labels of the real main window.

#include "mainwin/ui/zo_mode.h"

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <string>
#include <vector>

namespace {

// The helpers turn widget states into strings of 0 and 1, one character per button in child order,
// so one comparison covers a whole group and a failure shows which button differs.
class Modes : public MainWindow {
  protected:
    // sensitivity of the four mode buttons, then of the selection buttons
    std::string sensitivity() {
        std::string s;
        for (int i = 0; i < 4; i++)
            s += ndvgm_is_sensitive(child(ZO_MAIN_MODES, i)) ? '1' : '0';
        s += ' ';
        // A colony installation has its own selection group of two buttons, so the result there
        // has seven characters ("1111 11"), not eight. The installation decides this, not the
        // current analysis mode.
        bool colony = g_SingleMode == SM_COLONY;
        int group = colony ? ZO_MAIN_COLONY_SEL : ZO_MAIN_SELECTION;
        for (int i = 0; i < (colony ? 2 : 3); i++)
            s += ndvgm_is_sensitive(child(group, i)) ? '1' : '0';
        return s;
    }
    std::string toggles(int group, int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += ndtkit_toggle_get(child(group, i)) ? '1' : '0';
        return s;
    }
    std::string label(int i) {
        char t[128];
        ndtkit_widget_text(child(i), t, sizeof t);
        return t;
    }
};

// What SELECTING enables, by analysis mode, in an all-modes installation.
const char* const kIdle[4] = {"1111 111", "1111 110", "1111 100", "1111 110"};

TEST_F(Modes, StatesSetTheButtonsByStateAndMode) {
    open(SM_ALL);
    for (int mode = 0; mode < 4; mode++) {
        zo_analysis_set(mode, nullptr);
        for (int state = 0; state <= 24; state++) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " state " + std::to_string(state));
            // from idle, and from a state that disabled everything: 18-21 leave both as they were
            zo_set_state(SELECTING);
            zo_set_state(state);
            bool keeps = state >= 18 && state <= 21;
            // The condition reads as (state == 0 || keeps). For mode 2 and state 19, coming from
            // SELECTING, it expects "1111 100"; the second pass comes from EDITING and expects
            // "0000 000", so 19 is shown to touch nothing rather than to enable something.
            EXPECT_EQ(sensitivity(), state == 0 || keeps ? kIdle[mode] : "0000 000");
            zo_set_state(EDITING);
            zo_set_state(state);
            EXPECT_EQ(sensitivity(), state == 0 ? kIdle[mode] : "0000 000");
            EXPECT_EQ(zo_get_state(), state);
        }
    }
}

TEST_F(Modes, ColonyInstallationHasTwoSelectionButtonsAndAlwaysColonies) {
    open(SM_COLONY);
    EXPECT_EQ(zo_analysis_set(ZO_BANDS, nullptr), ZO_COLONIES);
    EXPECT_EQ(zo_analysis_mode(), ZO_COLONIES);
    EXPECT_STREQ(zo_analysis_mode_name(), "Colonies");
    EXPECT_EQ(label(ZO_MAIN_MODE_LABEL), zo_msg(118));
    EXPECT_EQ(toggles(ZO_MAIN_MODES, 4), "0001");
    zo_set_state(ADDING_PLATES);
    EXPECT_EQ(sensitivity(), "1111 11");
    zo_set_state(EDITING);
    EXPECT_EQ(sensitivity(), "0000 00");
    zo_set_state(SELECTING);
    EXPECT_EQ(sensitivity(), "1111 11");

    // lanes: stored, but neither a button nor the label changes
    zo_selection_set(ZO_SEL_PLATES, nullptr);
    EXPECT_EQ(toggles(ZO_MAIN_COLONY_SEL, 2), "01");
    zo_selection_set(ZO_SEL_LANES, nullptr);
    EXPECT_EQ(zo_selection_mode(), ZO_SEL_LANES);
    // The two-button group has no button for lanes, so the one for plates comes up and none is
    // down, though the stored selection is lanes.
    EXPECT_EQ(toggles(ZO_MAIN_COLONY_SEL, 2), "00");
    EXPECT_EQ(label(ZO_MAIN_SEL_LABEL), zo_msg(191));
}

TEST_F(Modes, AnalysisModeChoosesButtonPlanBordersAndLabels) {
    open(SM_ALL);
    ZO_INFO* info = zo_get_info_ptr();
    // plan is the index into both tesk_plans and filt_prefs, and also the position of the pressed
    // button: colonies have plan 3 and "0001", blots plan 2 and "0010".
    struct {
        int mode, plan;
        const char* buttons;
        int label, lanes_sensitive, lanes_border;
        const char* name;
    } rows[] = {
        {ZO_BANDS, 0, "1000", 115, 1, ND_LINE_SOLID, "Bands"},
        {ZO_SPOTS, 1, "0100", 116, 0, ND_LINE_DASHED, "Spots"},
        {ZO_COLONIES, 3, "0001", 118, 0, ND_LINE_DASHED, "Colonies"},
        {ZO_BLOTS, 2, "0010", 117, 0, ND_LINE_DASHED, "Blots"},
        {7, 0, "1000", 115, 1, ND_LINE_SOLID, "Bands"}, // no such mode: bands
        {-1, 0, "1000", 115, 1, ND_LINE_SOLID, "Bands"},
    };
    // The rows run on one window, so their order matters: after Blots left the lanes button
    // insensitive and dashed, the row for mode 7 has to make it sensitive and solid again.
    for (auto& r : rows) {
        SCOPED_TRACE(r.mode);
        zo_analysis_set(r.mode, nullptr);
        EXPECT_STREQ(zo_analysis_mode_name(), r.name);
        EXPECT_EQ(toggles(ZO_MAIN_MODES, 4), r.buttons);
        EXPECT_EQ(S_tesk_ptr, &info->tesk_plans[r.plan]);
        EXPECT_EQ(S_filt_ptr, &info->filt_prefs[r.plan]);
        EXPECT_EQ(label(ZO_MAIN_MODE_LABEL), zo_msg(r.label));
        EXPECT_EQ(ndvgm_is_sensitive(child(ZO_MAIN_SELECTION, 2)), r.lanes_sensitive);
        EXPECT_EQ(ndvgm_get_border(child(ZO_MAIN_SELECTION, 2)), r.lanes_border);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(ndvgm_get_border(child(ZO_MAIN_MODES, i)), ND_LINE_SOLID);
    }
}

TEST_F(Modes, AnalysisModeReappliesTheSelection) {
    // before is the stored selection, after is what setting the mode makes of it. Lanes (2)
    // survive in Bands but become 0 in Spots. In an all-modes window 3 stays 3 with no button
    // down; a colony window shows 3 on its second button and turns 1 and -1 into it.
    struct {
        int installation, mode, before, after;
        const char* sel_buttons;
    } rows[] = {
        {SM_ALL, ZO_BANDS, -1, 0, "100"},     {SM_ALL, ZO_BANDS, 1, 1, "010"},
        {SM_ALL, ZO_BANDS, 2, 2, "001"},      {SM_ALL, ZO_BANDS, 3, 3, "000"},
        {SM_ALL, ZO_SPOTS, 2, 0, "100"},      {SM_ALL, ZO_SPOTS, 1, 1, "010"},
        {SM_ALL, ZO_BLOTS, -1, 0, "100"},     {SM_ALL, ZO_COLONIES, 1, 0, "100"},
        {SM_ALL, ZO_COLONIES, 3, 3, "000"},   {SM_COLONY, ZO_COLONIES, 0, 0, "10"},
        {SM_COLONY, ZO_COLONIES, 1, 3, "01"}, {SM_COLONY, ZO_COLONIES, -1, 3, "01"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.installation) + "/" + std::to_string(r.mode) + "/" +
                     std::to_string(r.before));
        // Rows of one installation share a window; it is rebuilt only when the installation
        // changes, as at the first SM_COLONY row.
        if (!win || g_SingleMode != r.installation) {
            TearDown();
            win = nullptr;
            open(r.installation);
        }
        bool colony = r.installation == SM_COLONY;
        int group = colony ? ZO_MAIN_COLONY_SEL : ZO_MAIN_SELECTION;
        // The buttons are released and the stored selection is written directly, without
        // zo_selection_set, so a button found down afterwards was pressed by zo_analysis_set.
        for (int i = 0; i < (colony ? 2 : 3); i++)
            ndtkit_toggle_set(child(group, i), 0);
        zo_get_info_ptr()->selection_mode = r.before;
        zo_analysis_set(r.mode, nullptr);
        EXPECT_EQ(zo_selection_mode(), r.after);
        EXPECT_EQ(toggles(group, colony ? 2 : 3), r.sel_buttons);
    }
}

TEST_F(Modes, SelectionLabelsFollowTheMode) {
    open(SM_ALL);
    zo_analysis_set(ZO_BLOTS, nullptr);
    zo_selection_set(ZO_SEL_OBJECTS, nullptr);
    EXPECT_EQ(label(ZO_MAIN_SEL_LABEL), zo_msg(121));
    // No selection call follows this mode change, yet the label moves from message 121 to 122,
    // because setting the mode applies the stored selection again.
    zo_analysis_set(ZO_COLONIES, nullptr);
    EXPECT_EQ(label(ZO_MAIN_SEL_LABEL), zo_msg(122));
    g_bZebra = 1;
    zo_selection_set(ZO_SEL_OBJECTS, nullptr);
    EXPECT_EQ(label(ZO_MAIN_SEL_LABEL), zo_msg(190));
    zo_analysis_set(ZO_BANDS, nullptr);
    zo_selection_set(ZO_SEL_LANES, nullptr);
    EXPECT_EQ(label(ZO_MAIN_SEL_LABEL), zo_msg(124));
    EXPECT_EQ(toggles(ZO_MAIN_SELECTION, 3), "001");
}

TEST_F(Modes, BusyShowsTheWaitPointerUncounted) {
    open(SM_ALL);
    ND_WIDGET area = zo_get_image_area();
    zo_busy();
    // The second call adds nothing: busy stays 1, and the single zo_unbusy below restores the
    // pointer. Busy sections therefore cannot be nested, as the inner zo_unbusy would end the
    // outer one.
    zo_busy();
    EXPECT_EQ(zo_get_info_ptr()->busy, 1);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_BUSY);
    zo_unbusy();
    EXPECT_EQ(zo_get_info_ptr()->busy, 0);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_OWN);
}

TEST_F(Modes, AnUnattendedRunTouchesNoWidget) {
    open(SM_ALL);
    zo_analysis_set(ZO_BANDS, nullptr);
    // Set only after the mode, so the buttons start from the Bands pattern. EDITING would
    // otherwise give "0000 000"; in an unattended run the state is stored but "1111 111" stays.
    g_bAutoTesk = 1;
    zo_set_state(EDITING);
    EXPECT_EQ(zo_get_state(), EDITING);
    EXPECT_EQ(sensitivity(), "1111 111");
    zo_busy();
    EXPECT_EQ(ndvgm_get_cursor_shape(zo_get_image_area()), ND_CURSOR_OWN);
    zo_unbusy();
    g_bAutoTesk = 0;
}

TEST_F(Modes, IdleMeansStateZero) {
    open(SM_ALL);
    EXPECT_EQ(zo_in_ok_mode(), 1);
    zo_set_state(ADDING);
    EXPECT_EQ(zo_in_ok_mode(), 0);
    zo_set_state(SELECTING);
    EXPECT_EQ(zo_status_in_use(), 0);
    // The text of the status line itself decides: written here straight to the widget, it is
    // enough to make the line count as in use.
    ndtkit_label_set_text(zo_get_status_line(), "Saving...");
    EXPECT_EQ(zo_status_in_use(), 1);
}

} // namespace
