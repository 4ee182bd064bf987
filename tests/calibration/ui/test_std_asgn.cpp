// The three standards assignment panels as they share their behaviour: the
// instruction line and Skip in and out of a Tesk run; Skip handing on and
// Cancel ending the run; a close by the user ending a run that opened the
// panel; every way the panel ends closing its standard set file, the
// buttons keeping its path for the next opening first; the standard set
// toggle with its picker and the band panel's repeat toggle following it.

#include "tests/calibration/ui/std_fixture.h"

#include "calibration/std_sort.h"
#include "calibration/ui/std_blt.h"
#include "calibration/ui/std_bnd.h"
#include "calibration/ui/std_spt.h"
#include "mainwin/ui/tesk_ops.h"

#include <cstdio>

namespace {

struct PanelKind {
    const char* name;
    void (*activate)(ND_WIDGET parent, int in_tesk);
    ND_WIDGET (*window)();
    int last_line, ok, cancel, set, skip;
    char* (*path)(ZO_INFO* info);    // the record's standard set path of the panel
    const char *ok_step, *skip_step; // what OK and Skip hand on
    bool drops_assigned;             // a user close drops the standards being assigned
    bool (*reads)();                 // the panel's value source gives a value now
};

bool blot_reads() {
    char b[64] = "unchanged";
    zo_std_blot_next_line(b, sizeof b);
    return std::string(b) != "unchanged";
}
bool band_reads() {
    char b[64] = "unchanged";
    zo_std_band_next_value(b, sizeof b);
    return std::string(b) != "unchanged";
}
bool spot_reads() {
    char a[16] = "unchanged", b[16] = "unchanged";
    zo_std_spot_next_values(a, sizeof a, b, sizeof b);
    return std::string(a) != "unchanged";
}

const PanelKind kPanels[] = {
    {"std_blt", zo_std_blot_asgn_activate, zo_std_blot_asgn_window, 2, 4, 5, 6, 7,
     [](ZO_INFO* i) { return i->std_file_blots; }, "Blot Assign stds", "Blot Skip Assign stds",
     true, blot_reads},
    {"std_bnd", zo_std_band_asgn_activate, zo_std_band_asgn_window, 2, 3, 4, 6, 8,
     [](ZO_INFO* i) { return i->std_file_bands; }, "Bands Assign stds", "Bands Assign stds", true,
     band_reads},
    {"std_spt", zo_std_spot_asgn_activate, zo_std_spot_asgn_window, 2, 5, 6, 7, 8,
     [](ZO_INFO* i) { return i->std_file_spots; }, "Spots Assign stds", "Spots Skip Assign stds",
     false, spot_reads},
};

const char* const kTeskLine = "3.  Click OK when done, Skip to ignore, or Cancel to quit";
const char* const kPlainLine = "3.  Click OK when done, or Cancel to quit";

class StdAssign : public StdPanels {
  protected:
    // open: the panel as the Add command opens it, with S_tesk_mode telling
    // whether a run goes on, then state 11.
    ND_WIDGET open(const PanelKind& p, int tesk_mode) {
        S_tesk_mode = tesk_mode;
        p.activate(nullptr, S_tesk_mode != TESK_MODE_NONE);
        zo_set_state(ASSIGN_STDS);
        return p.window();
    }
    // assign: one standard being assigned.
    void assign() {
        MARKER m = marker(10, 20, 5, 1, MARKER_ACTIVE | MARKER_ASSIGNED);
        ASSERT_EQ(std_set_marker(info->assign_stds, &m), 1);
    }
    int assigned() { return info->assign_stds ? info->assign_stds->num_points : -1; }
};

TEST_F(StdAssign, InstructionsAndSkipFollowTheTeskRun) {
    for (const PanelKind& p : kPanels) {
        for (int tesk : {TESK_MODE_NONE, TESK_MODE_1D}) {
            ND_WIDGET w = open(p, tesk);
            ASSERT_NE(w, nullptr) << p.name;
            ND_WIDGET line = ndres_child(w, p.last_line), skip = ndres_child(w, p.skip);
            EXPECT_EQ(ndvgm_is_visible(skip), tesk ? 1 : 0) << p.name << " Tesk " << tesk;
            EXPECT_EQ(text(line), tesk ? kTeskLine : kPlainLine) << p.name;
            // the whole of every text shows
            for (ND_WIDGET c :
                 {line, ndres_child(w, p.ok), ndres_child(w, p.cancel), ndres_child(w, p.set)})
                EXPECT_EQ(ndtest_text_shown(c), 1) << p.name << " " << text(c);
            if (tesk) {
                EXPECT_EQ(ndtest_text_shown(skip), 1) << p.name;
            }
            // no file: the toggle is off with the bare label
            EXPECT_EQ(text(ndres_child(w, p.set)), "Use a set from a file") << p.name;
            EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, p.set)), 0) << p.name;
        }
        // opening twice left one instance: closing it closes the panel
        ND_WIDGET w = p.window();
        ndtest_close(w);
        EXPECT_EQ(p.window(), nullptr) << p.name;
    }
    S_tesk_mode = TESK_MODE_NONE;
}

TEST_F(StdAssign, ButtonsHandOnOrEndTheRun) {
    struct Button {
        const char* how;
        int PanelKind::*child;
        bool skip;
    } buttons[] = {{"Skip", &PanelKind::skip, true}, {"Cancel", &PanelKind::cancel, false}};
    for (const PanelKind& p : kPanels) {
        for (const Button& b : buttons) {
            g_tesk.clear();
            assign();
            ND_WIDGET w = open(p, TESK_MODE_1D);
            ndtest_press_child(w, p.*b.child);
            EXPECT_EQ(p.window(), nullptr) << p.name << " " << b.how;
            EXPECT_FALSE(ndvgm_window_is_alive(w)) << p.name << " " << b.how;
            EXPECT_EQ(zo_get_state(), SELECTING) << p.name << " " << b.how;
            EXPECT_EQ(g_tesk, std::vector<std::string>{b.skip ? p.skip_step : "cancel"})
                << p.name << " " << b.how;
            // the blot and band standards being assigned are dropped (the 2-D
            // ones are the 2-D standards' to drop, in their own lists)
            if (p.drops_assigned) {
                EXPECT_EQ(assigned(), 0) << p.name << " " << b.how;
            }
            std_release_list(&info->assign_stds);
            info->assign_stds = std_new_list();
        }
    }
    S_tesk_mode = TESK_MODE_NONE;
}

TEST_F(StdAssign, AUserCloseEndsTheRunThatOpenedThePanel) {
    struct Close {
        const char* how;
        void (*close)(ND_WIDGET w);
    } closes[] = {{"close box", [](ND_WIDGET w) { ndtest_close(w); }},
                  {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }}};
    for (const PanelKind& p : kPanels) {
        for (const Close& c : closes) {
            for (int tesk : {TESK_MODE_NONE, TESK_MODE_BLOT}) {
                g_tesk.clear();
                std_release_list(&info->assign_stds);
                info->assign_stds = std_new_list();
                assign();
                ND_WIDGET w = open(p, tesk);
                c.close(w);
                std::string where =
                    std::string(p.name) + " " + c.how + " Tesk " + std::to_string(tesk);
                EXPECT_EQ(p.window(), nullptr) << where;
                EXPECT_EQ(zo_get_state(), SELECTING) << where;
                EXPECT_EQ(g_tesk,
                          tesk ? std::vector<std::string>{"cancel"} : std::vector<std::string>{})
                    << where;
                EXPECT_EQ(assigned(), p.drops_assigned ? 0 : 1) << where;
            }
        }
    }
    S_tesk_mode = TESK_MODE_NONE;
}

TEST_F(StdAssign, EveryEndClosesTheFileAndButtonsKeepItsPathFirst) {
    const std::string first = set_file("first.std", {"1, 2", "3, 4"});
    const std::string second = set_file("second.std", {"5, 6", "7, 8"});
    struct End {
        const char* how;
        void (*end)(const PanelKind& p, ND_WIDGET w);
        bool keeps; // the record takes the path of the file open at the end
    } ends[] = {
        {"OK", [](const PanelKind& p, ND_WIDGET w) { ndtest_press_child(w, p.ok); }, true},
        {"Cancel", [](const PanelKind& p, ND_WIDGET w) { ndtest_press_child(w, p.cancel); }, true},
        {"Skip", [](const PanelKind& p, ND_WIDGET w) { ndtest_press_child(w, p.skip); }, true},
        {"close box", [](const PanelKind&, ND_WIDGET w) { ndtest_close(w); }, false},
        {"closing every panel", [](const PanelKind&, ND_WIDGET) { zo_close_all_panels(); }, false},
    };
    for (const PanelKind& p : kPanels) {
        for (const End& e : ends) {
            const std::string where = std::string(p.name) + " " + e.how;
            remember(p.path(info), first);
            ND_WIDGET w = open(p, TESK_MODE_1D);
            ND_WIDGET toggle = ndres_child(w, p.set);
            EXPECT_EQ(ndtkit_toggle_get(toggle), 1) << where;
            EXPECT_EQ(text(toggle), "Use a set from a file: first.std") << where;
            // the user changes to the second file
            ndtest_answer_files({second});
            ndtest_press(toggle); // off: the first file closes
            ndtest_press(toggle); // on: the picker
            EXPECT_EQ(text(toggle), "Use a set from a file: second.std") << where;
            // OK on the spot panel ends the assignment: with no standard
            // assigned the spots cannot be given values, which it says
            const bool spots_done = std::string(p.name) == "std_spt" && std::string(e.how) == "OK";
            if (spots_done) ndtest_answer_alert(1);
            e.end(p, w);
            EXPECT_EQ(ndtest_pending(), 0) << where;
            ASSERT_EQ(p.window(), nullptr) << where;
            EXPECT_FALSE(p.reads()) << where << ": the file is still open";
            EXPECT_EQ(std::string(p.path(info)), e.keeps ? second : first) << where;
        }
    }
    // a panel ending without a file keeps an empty path: the next opening
    // starts without one
    remember(info->std_file_bands, first);
    ND_WIDGET w = open(kPanels[1], TESK_MODE_NONE);
    ndtest_press_child(w, 6); // off
    ndtest_press_child(w, 4); // Cancel
    EXPECT_STREQ(info->std_file_bands, "");
    S_tesk_mode = TESK_MODE_NONE;
}

TEST_F(StdAssign, TheStandardSetToggleAndTheRepeatToggleThatFollowsIt) {
    const std::string path = set_file("ladder.std", {"100", "50"});
    zo_std_band_asgn_activate(nullptr, 0);
    ND_WIDGET w = zo_std_band_asgn_window();
    ND_WIDGET toggle = ndres_child(w, 6), repeat = ndres_child(w, 7);
    // no file: the repeat toggle is off and cannot be used
    EXPECT_EQ(ndtkit_toggle_get(repeat), 0);
    EXPECT_EQ(ndvgm_is_sensitive(repeat), 0);

    // switched on: the picker of standard sets; the file opens
    ndtest_answer_files({path});
    ndtest_press(toggle);
    ASSERT_FALSE(ndtest_pickers().empty());
    const NdShownPicker& picker = ndtest_pickers().back();
    EXPECT_EQ(picker.title, "Select a Standard Set...");
    EXPECT_NE(picker.filter.find("Standard Set Files (*.std)"), std::string::npos);
    EXPECT_EQ(picker.must_exist, 1);
    EXPECT_EQ(ndtkit_toggle_get(toggle), 1);
    EXPECT_EQ(text(toggle), "Use a set from a file: ladder.std");
    EXPECT_EQ(ndvgm_is_sensitive(repeat), 1);
    EXPECT_EQ(ndtest_text_shown(toggle), 1);
    ndtest_press(repeat);
    EXPECT_EQ(zo_std_band_file_repeat(), 1);
    char b[32] = "";
    zo_std_band_next_value(b, sizeof b);
    EXPECT_STREQ(b, "100");

    // switched off: the file closes, the repeat toggle goes off
    ndtest_press(toggle);
    EXPECT_EQ(text(toggle), "Use a set from a file");
    EXPECT_EQ(zo_std_band_file_repeat(), 0);
    EXPECT_EQ(ndvgm_is_sensitive(repeat), 0);
    std::strcpy(b, "unchanged");
    zo_std_band_next_value(b, sizeof b);
    EXPECT_STREQ(b, "unchanged");

    // a cancelled picker leaves the toggle off
    ndtest_answer_files({});
    ndtest_press(toggle);
    EXPECT_EQ(ndtkit_toggle_get(toggle), 0);
    EXPECT_EQ(ndvgm_is_sensitive(repeat), 0);
}

TEST_F(StdAssign, OpeningTakesTheFileAndTheRepeatPreferenceFromTheRecord) {
    const std::string path = set_file("ladder.std", {"100"});
    struct Case {
        const char* path;
        int preference;
        int toggle, repeat, repeat_usable, alert;
    } cases[] = {
        {"ladder", 1, 1, 1, 1, 0},  {"ladder", 0, 1, 0, 1, 0},
        {"ladder", -1, 1, 0, 1, 0}, // never stored counts as off
        {"", 1, 0, 0, 0, 0},        // no file: no repeat
        {"missing", 1, 0, 0, 0, 1}, // a file that cannot be opened: said once
    };
    for (const Case& c : cases) {
        const std::string p = std::string(c.path) == "ladder"    ? path
                              : std::string(c.path) == "missing" ? dir.file("gone.std")
                                                                 : "";
        remember(info->std_file_bands, p);
        info->band_asgn_choice = c.preference;
        ndtest_clear_alerts();
        if (c.alert) ndtest_answer_alert(1);
        zo_std_band_asgn_activate(nullptr, 0);
        ND_WIDGET w = zo_std_band_asgn_window();
        const std::string where = std::string(c.path) + " " + std::to_string(c.preference);
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, 6)), c.toggle) << where;
        EXPECT_EQ(zo_std_band_file_repeat(), c.repeat) << where;
        EXPECT_EQ(ndvgm_is_sensitive(ndres_child(w, 7)), c.repeat_usable) << where;
        ASSERT_EQ(ndtest_alerts().size(), (size_t)c.alert) << where;
        if (c.alert) {
            EXPECT_EQ(ndtest_alerts()[0].kind, 1);
            EXPECT_NE(ndtest_alerts()[0].text.find("\"gone.std\" cannot be opened"),
                      std::string::npos)
                << ndtest_alerts()[0].text;
        }
    }
}

} // namespace
