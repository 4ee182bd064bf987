// The band standards panel's OK: standards at the rounded position of one
// already there (or merged just before) are refused with one alert however
// many there are, the others merged active and unselected, the curve set
// in the record and the list, the inactive fillers purged; each curve entry
// and the method it gives, shown again at the next opening; and a Tesk step
// that opens the panel again from inside OK's hand-over keeps its file.

#include "tests/calibration/ui/std_fixture.h"

#include "calibration/std_int.h"
#include "calibration/std_sort.h"
#include "calibration/ui/std_bnd.h"

namespace {

using StdBand = StdPanels;

enum { BND_OK = 3, BND_CURVE = 5, BND_SET = 6, BND_REPEAT = 7 };

TEST_F(StdBand, OkRefusesStandardsAtTakenPlacesOnceAndMergesTheRest) {
    STDLIST* list = info->band_stdp[0] = std_new_list();
    ASSERT_NE(list, nullptr);
    MARKER have[] = {
        marker(100.2, 50.4, 10, 1, MARKER_ACTIVE | MARKER_ASSIGNED),
        marker(200.0, 80.0, 20, 2, MARKER_ACTIVE),
        marker(300.0, 90.0, 30, 3, 0), // an inactive filler
    };
    for (MARKER& m : have)
        ASSERT_EQ(std_add_marker(list, &m), 1);
    MARKER assigned[] = {
        marker(99.6, 49.6, 11, 1, MARKER_ASSIGNED),                    // at (100, 50): taken
        marker(150.0, 60.0, 15, 1, MARKER_ASSIGNED | MARKER_SELECTED), // merged
        marker(200.4, 79.5, 21, 2, MARKER_ASSIGNED),                   // at (200, 80): taken
        marker(250.0, 70.0, 25, 2, MARKER_ASSIGNED),                   // merged
        marker(150.3, 59.8, 16, 1, MARKER_ASSIGNED), // at the place merged just before
    };
    for (MARKER& m : assigned)
        ASSERT_EQ(std_add_marker(info->assign_stds, &m), 1);
    info->band_int_method = STD_RECIPROCAL;

    zo_std_band_asgn_activate(nullptr, 1);
    zo_set_state(ASSIGN_STDS);
    ND_WIDGET w = zo_std_band_asgn_window();
    ndtest_choose(ndres_child(w, BND_CURVE), 2); // Linear
    ndtest_answer_alert(1);
    ndtest_press_child(w, BND_OK);

    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, 1);
    EXPECT_NE(ndtest_alerts()[0].text.find("could not be added"), std::string::npos);
    ASSERT_EQ(info->band_stdp[0], list);
    ASSERT_EQ(list->num_points, 4); // the filler gone, two merged
    struct Want {
        double x, value;
        uint32_t flags;
    } want[] = {{100.2, 10, MARKER_ACTIVE | MARKER_ASSIGNED},
                {200.0, 20, MARKER_ACTIVE},
                {150.0, 15, MARKER_ACTIVE | MARKER_ASSIGNED},
                {250.0, 25, MARKER_ACTIVE | MARKER_ASSIGNED}};
    for (int i = 0; i < 4; i++) {
        EXPECT_DOUBLE_EQ(list->markers[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(list->markers[i].value, want[i].value) << i;
        EXPECT_EQ(list->markers[i].flags, want[i].flags) << i;
    }
    EXPECT_EQ(list->clean, 0);
    EXPECT_EQ(info->band_int_method, STD_LINEAR);
    EXPECT_EQ(list->int_method, STD_LINEAR);
    ASSERT_NE(info->assign_stds, nullptr);
    EXPECT_EQ(info->assign_stds->num_points, 0);
    EXPECT_EQ(info->recalc_stds, 1);
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(info->band_asgn_choice, 0);
    EXPECT_EQ(zo_std_band_asgn_window(), nullptr);
    EXPECT_EQ(zo_get_state(), SELECTING);
    EXPECT_EQ(g_tesk, std::vector<std::string>{"Bands Assign stds"});
}

TEST_F(StdBand, OkWithoutAListMakesOneAndRaisesNothing) {
    ASSERT_EQ(info->band_stdp[0], nullptr);
    MARKER m = marker(40, 30, 5, 1, MARKER_ASSIGNED);
    ASSERT_EQ(std_add_marker(info->assign_stds, &m), 1);
    zo_std_band_asgn_activate(nullptr, 0);
    ndtest_press_child(zo_std_band_asgn_window(), BND_OK);
    EXPECT_TRUE(ndtest_alerts().empty());
    ASSERT_NE(info->band_stdp[0], nullptr);
    ASSERT_EQ(info->band_stdp[0]->num_points, 1);
    EXPECT_EQ(info->band_stdp[0]->markers[0].flags, MARKER_ACTIVE | MARKER_ASSIGNED);
}

TEST_F(StdBand, EachCurveEntryGivesItsMethodAndComesBack) {
    struct Case {
        int entry, method;
    } cases[] = {{0, STD_RECIPROCAL}, {1, STD_LOG}, {2, STD_LINEAR}, {0, STD_RECIPROCAL}};
    for (const Case& c : cases) {
        zo_std_band_asgn_activate(nullptr, 0);
        ndtest_choose(ndres_child(zo_std_band_asgn_window(), BND_CURVE), c.entry);
        ndtest_press_child(zo_std_band_asgn_window(), BND_OK);
        EXPECT_EQ(info->band_int_method, c.method) << c.entry;
        zo_std_band_asgn_activate(nullptr, 0);
        EXPECT_EQ(ndtkit_option_get_index(ndres_child(zo_std_band_asgn_window(), BND_CURVE)),
                  c.entry);
    }
}

TEST_F(StdBand, OkKeepsTheRepeatAsThePreference) {
    remember(info->std_file_bands, set_file("ladder.std", {"100"}));
    info->band_asgn_choice = -1;
    zo_std_band_asgn_activate(nullptr, 0);
    ND_WIDGET w = zo_std_band_asgn_window();
    ndtest_press_child(w, BND_REPEAT);
    ndtest_press_child(w, BND_OK);
    EXPECT_EQ(info->band_asgn_choice, 1);
    zo_std_band_asgn_activate(nullptr, 0);
    EXPECT_EQ(zo_std_band_file_repeat(), 1);
}

TEST_F(StdBand, ATeskStepThatReopensThePanelFromOkKeepsItsFile) {
    const std::string path = set_file("ladder.std", {"100", "50", "25"});
    remember(info->std_file_bands, path);
    int reopened = 0;
    // the run's next step assigns standards again: the panel opens anew
    g_next_step = [&] {
        if (reopened++) return;
        zo_std_band_asgn_activate(nullptr, 1);
        zo_set_state(ASSIGN_STDS);
    };
    zo_std_band_asgn_activate(nullptr, 1);
    ND_WIDGET first = zo_std_band_asgn_window();
    char b[16] = "";
    zo_std_band_next_value(b, sizeof b);
    EXPECT_STREQ(b, "100");
    ndtest_press_child(first, BND_OK);

    EXPECT_EQ(reopened, 1);
    EXPECT_FALSE(ndvgm_window_is_alive(first));
    ND_WIDGET second = zo_std_band_asgn_window();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(zo_get_state(), ASSIGN_STDS);
    // the new panel reads its file from the top: the old OK closed nothing of it
    EXPECT_EQ(ndtkit_toggle_get(ndres_child(second, BND_SET)), 1);
    zo_std_band_next_value(b, sizeof b);
    EXPECT_STREQ(b, "100");
    zo_std_band_next_value(b, sizeof b);
    EXPECT_STREQ(b, "50");
    EXPECT_STREQ(info->std_file_bands, path.c_str());
}

} // namespace
