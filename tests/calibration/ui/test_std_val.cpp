// The value sources of the standards panels and the two value prompts:
// the band file read lane after lane with repeat ("-1" between lanes) and
// without it, a repeat whose file went away, the blot and spot lines; the
// one-value prompt pre-filled from the mode's panel and its codes
// (-99999 cancelled or empty, -99998 not a number), the two-value prompt
// pre-filled from the spot file and its codes (-99997 for an empty field).

#include "tests/calibration/ui/std_fixture.h"

#include "calibration/ui/std_blt.h"
#include "calibration/ui/std_bnd.h"
#include "calibration/ui/std_spt.h"
#include "calibration/ui/std_val.h"
#include "calibration/ui/std_vals.h"

#include <cstdio>

namespace {

using StdValues = StdPanels;

std::string band_next() {
    char b[32] = "unchanged";
    zo_std_band_next_value(b, sizeof b);
    return b;
}

TEST_F(StdValues, BandFileLaneAfterLane) {
    remember(info->std_file_bands, set_file("three.std", {"45.0", "30.0 kDa", "21.5"}));
    struct Case {
        int repeat;
        std::vector<std::string> want;
    } cases[] = {
        // the fourth request ends the lane, the fifth starts the next one
        {1, {"45.0", "30.0 kDa", "21.5", "-1", "45.0", "30.0 kDa", "21.5", "-1", "45.0"}},
        // without repeat the file simply ends
        {0, {"45.0", "30.0 kDa", "21.5", "unchanged", "unchanged"}},
    };
    for (const Case& c : cases) {
        info->band_asgn_choice = c.repeat;
        zo_std_band_asgn_activate(nullptr, 0);
        ASSERT_EQ(zo_std_band_file_repeat(), c.repeat);
        std::vector<std::string> got;
        for (size_t i = 0; i < c.want.size(); i++)
            got.push_back(band_next());
        EXPECT_EQ(got, c.want) << "repeat " << c.repeat;
    }
    // a closed panel has nothing to give and repeats nothing
    zo_std_band_asgn_deactivate();
    EXPECT_EQ(band_next(), "unchanged");
    EXPECT_EQ(zo_std_band_file_repeat(), 0);
}

TEST_F(StdValues, AValueIsCutToTheBufferOnACharacterBoundary) {
    remember(info->std_file_bands, set_file("long.std", {"12345\xC3\xA9", "7"}));
    zo_std_band_asgn_activate(nullptr, 0);
    char b[7] = "";
    zo_std_band_next_value(b, sizeof b); // 6 bytes of room: the é (2 bytes) does not fit
    EXPECT_STREQ(b, "12345");
    zo_std_band_next_value(b, sizeof b); // the rest of the long line is not a line of its own
    EXPECT_STREQ(b, "7");
}

TEST_F(StdValues, ARepeatWhoseFileWentAwayEndsTheRepeat) {
    const std::string path = set_file("gone.std", {"45.0"});
    remember(info->std_file_bands, path);
    info->band_asgn_choice = 1;
    zo_std_band_asgn_activate(nullptr, 0);
    ND_WIDGET w = zo_std_band_asgn_window();
    EXPECT_EQ(band_next(), "45.0");
    std::remove(path.c_str());
    ndtest_answer_alert(1);
    EXPECT_EQ(band_next(), "-1"); // the lane ends; the file cannot be read again
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, 1);
    EXPECT_NE(ndtest_alerts()[0].text.find("\"gone.std\""), std::string::npos);
    EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, 6)), 0);
    EXPECT_EQ(text(ndres_child(w, 6)), "Use a set from a file");
    EXPECT_EQ(zo_std_band_file_repeat(), 0);
    EXPECT_EQ(ndvgm_is_sensitive(ndres_child(w, 7)), 0);
    EXPECT_EQ(band_next(), "unchanged");
}

TEST_F(StdValues, BlotAndSpotLines) {
    remember(info->std_file_blots, set_file("cells.std", {"0.5", "", "2"}));
    remember(info->std_file_spots, set_file("spots.std", {"97.4, 5.2", " 97.4, 5.2"}));
    zo_std_blot_asgn_activate(nullptr, 0);
    zo_std_spot_asgn_activate(nullptr, 0);
    std::vector<std::string> blot;
    for (int i = 0; i < 4; i++) {
        char b[16] = "unchanged";
        zo_std_blot_next_line(b, sizeof b);
        blot.push_back(b);
    }
    EXPECT_EQ(blot, (std::vector<std::string>{"0.5", "", "2", "unchanged"}));
    struct Spot {
        std::string first, second;
    } want[] = {{"97.4", "5.2"}, {"", "97.4"}, {"unchanged", "unchanged"}};
    for (const Spot& s : want) {
        char a[16] = "unchanged", b[16] = "unchanged";
        zo_std_spot_next_values(a, sizeof a, b, sizeof b);
        EXPECT_EQ(a, s.first);
        EXPECT_EQ(b, s.second);
    }
}

// One run of the one-value prompt: what the field showed, and the value.
struct PromptRun {
    std::string shown;
    double value;
};

PromptRun val_prompt(std::function<void(ND_WIDGET w)> answer) {
    PromptRun run{"", 0};
    ndtest_answer_modal([&](ND_WIDGET w) {
        char b[64];
        ndtkit_text_get(ndres_child(w, 0), b, sizeof b);
        run.shown = b;
        answer(w);
    });
    zo_std_val_prompt(nullptr, &run.value);
    return run;
}

TEST_F(StdValues, OneValuePromptGivesTheNumberOrACode) {
    struct Case {
        const char* typed; // null: the field as pre-filled
        int button;        // 1 OK, 2 Cancel, 0 Escape
        double want;
    } cases[] = {
        {"66.5", 1, 66.5},
        {"  -2", 1, -2.0},
        {"", 1, STD_VAL_CANCELLED},
        {"66.5 kDa", 1, STD_VAL_NOT_NUMBER},
        {"1234567890123456789", 1, STD_VAL_NOT_NUMBER}, // longer than 18: not cut to another number
        {"66.5", 2, STD_VAL_CANCELLED},
        {"66.5", 0, STD_VAL_CANCELLED},
    };
    for (const Case& c : cases) {
        PromptRun run = val_prompt([&](ND_WIDGET w) {
            ndtest_type(ndres_child(w, 0), c.typed);
            ndtest_key(ndres_child(w, 0), NDKEY_ENTER); // Enter takes nothing
            if (c.button)
                ndtest_press_child(w, c.button);
            else
                ndtest_key(w, NDKEY_ESCAPE);
        });
        EXPECT_EQ(run.shown, "") << c.typed;
        EXPECT_DOUBLE_EQ(run.value, c.want) << c.typed << " button " << c.button;
    }
}

TEST_F(StdValues, OneValuePromptTakesTheNextValueOfTheModesPanel) {
    remember(info->std_file_bands, set_file("bands.std", {"45.0", "30.0"}));
    remember(info->std_file_blots, set_file("cells.std", {"0.25"}));
    info->band_asgn_choice = 1;
    zo_std_band_asgn_activate(nullptr, 0);
    zo_std_blot_asgn_activate(nullptr, 0);
    auto ok = [](ND_WIDGET w) { ndtest_press_child(w, 1); };
    struct Case {
        int mode;
        std::string shown;
        double value;
    } cases[] = {
        {ZO_BANDS, "45.0", 45.0},
        {ZO_BLOTS, "0.25", 0.25},
        {ZO_BANDS, "30.0", 30.0},
        {ZO_BANDS, "-1", -1.0}, // the band file's lane end with repeat on
        {ZO_BLOTS, "", STD_VAL_CANCELLED},
        {ZO_SPOTS, "", STD_VAL_CANCELLED}, // any mode but bands reads the blot file
    };
    for (const Case& c : cases) {
        info->analysis_mode = c.mode;
        PromptRun run = val_prompt(ok);
        EXPECT_EQ(run.shown, c.shown) << "mode " << c.mode;
        EXPECT_DOUBLE_EQ(run.value, c.value) << "mode " << c.mode;
    }
}

TEST_F(StdValues, TwoValuePromptGivesBothOrCodes) {
    remember(info->std_file_spots, set_file("spots.std", {"97.4, 5.2", " 66.2, 4.9"}));
    zo_std_spot_asgn_activate(nullptr, 0);
    struct Case {
        const char *first, *second; // null: as pre-filled
        int button;
        std::string shown_first, shown_second;
        double want_first, want_second;
    } cases[] = {
        {nullptr, nullptr, 2, "97.4", "5.2", 97.4, 5.2},
        {nullptr, nullptr, 2, "", "66.2", STD_VAL_EMPTY, 66.2},
        {"97.4", "", 2, "", "", 97.4, STD_VAL_EMPTY},
        {"", "", 2, "", "", STD_VAL_EMPTY, STD_VAL_EMPTY},
        {"97,4", "5.2", 2, "", "", STD_VAL_NOT_NUMBER, 5.2},
        {"123456789", "5.2", 2, "", "", STD_VAL_NOT_NUMBER, 5.2}, // 9 characters
        {"97.4", "5.2", 3, "", "", STD_VAL_CANCELLED, STD_VAL_CANCELLED},
        {"97.4", "5.2", 0, "", "", STD_VAL_CANCELLED, STD_VAL_CANCELLED},
    };
    for (const Case& c : cases) {
        std::string shown[2];
        ndtest_answer_modal([&](ND_WIDGET w) {
            for (int i = 0; i < 2; i++) {
                char b[64];
                ndtkit_text_get(ndres_child(w, i), b, sizeof b);
                shown[i] = b;
            }
            if (c.first) ndtest_type(ndres_child(w, 0), c.first);
            if (c.second) ndtest_type(ndres_child(w, 1), c.second);
            ndtest_key(ndres_child(w, 1), NDKEY_ENTER);
            if (c.button)
                ndtest_press_child(w, c.button);
            else
                ndtest_key(w, NDKEY_ESCAPE);
        });
        double a = 0, b = 0;
        zo_std_vals_prompt(nullptr, &a, &b);
        const std::string where =
            std::string(c.first ? c.first : "(file)") + " / " + (c.second ? c.second : "(file)");
        EXPECT_EQ(shown[0], c.shown_first) << where;
        EXPECT_EQ(shown[1], c.shown_second) << where;
        EXPECT_DOUBLE_EQ(a, c.want_first) << where;
        EXPECT_DOUBLE_EQ(b, c.want_second) << where;
    }
}

} // namespace
