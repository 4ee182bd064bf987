// The questions about the current image and the small helpers: the save
// question with its batch-plan rules and a save that fails, the results a
// new definition would lose, the Calibrate and Resolution confirmations,
// the destination-name flows (which delete nothing), the suffix strip and
// rectangle overlap.

#include "assays/bl_coord.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "lanes/ln_lane.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "spots/sp_bin.h"
#include "tests/mainwin/ui/image_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>

namespace {

bool exists(const std::string& p) {
    return std::filesystem::exists(p);
}

TEST(StripSuffix, Table) {
    struct Case {
        const char* path;
        const char* suffix;
        const char* out;
    } cases[] = {
        {"/data/gel12.TVX", ".tvx", "/data/gel12"},
        {"/data/gel12.tvx", ".TvX", "/data/gel12"},
        {".tvx", ".tvx", ".tvx"}, // a path equal to the suffix stays
        {"/data/gel12.tif", ".tvx", "/data/gel12.tif"},
        {"gel", "", "gel"},
    };
    for (const Case& c : cases) {
        char out[300];
        zo_strip_suffix(c.path, c.suffix, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.path;
    }
    std::string longer(300, 'a');
    char out[300];
    zo_strip_suffix(longer.c_str(), ".tvx", out, sizeof out);
    EXPECT_EQ(std::strlen(out), 255u); // at most 255 characters
}

TEST(RectIntersect, Table) {
    struct Case {
        ND_RECT a, b, out;
    } cases[] = {
        {{0, 0, 100, 50}, {20, 10, 100, 100}, {20, 10, 80, 40}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}}, // apart: empty
        {{40000, 70000, 50000, 10}, {60000, 0, 100000, 70005}, {60000, 70000, 30000, 5}},
        {{INT32_MAX - 10, 0, 100, 1}, {INT32_MAX - 5, 0, 100, 1}, {INT32_MAX - 5, 0, 95, 1}},
    };
    for (const Case& c : cases) {
        ND_RECT out;
        zo_rect_intersect(&c.a, &c.b, &out);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.w, c.out.w);
        EXPECT_EQ(out.h, c.out.h);
    }
}

using SaveQuestion = RecordTest;

// changed: an image in dir whose analysis changed.
std::string changed(const TempDir& dir, ZO_INFO* info, int edited = 1, int annotations = 0) {
    std::string path = write_image(dir, "gel12", 20, 10);
    std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
    std::snprintf(info->img_name, sizeof info->img_name, "gel12.tvx");
    info->img_edited = edited;
    info->img_ptr->cm_changed = annotations;
    return path;
}

TEST_F(SaveQuestion, NothingChangedAsksNothing) {
    changed(dir, info, 0, 0);
    EXPECT_EQ(zo_save_ok_to_continue("Open"), 1);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_FALSE(exists(dir.file("gel12.zo")));
}

TEST_F(SaveQuestion, TheAnswersDecide) {
    struct Case {
        int edited, annotations, answer, result, saved;
    } cases[] = {
        {1, 0, MH_YES, 1, 1},        {0, 1, MH_YES, 1, 1}, // annotations alone count as a change
        {1, 0, MH_NO, 1, 0},         {1, 1, MH_CANCEL, 0, 0},
        {1, 0, MH_SUPPRESSED, 1, 0}, // alerts suppressed: go on, nothing saved
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.file("gel12.zo"));
        changed(dir, info, c.edited, c.annotations);
        ndtest_clear_alerts();
        ndtest_answer_alert(c.answer);
        EXPECT_EQ(zo_save_ok_to_continue("Exit"), c.result) << c.answer;
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_YES_NO_CANCEL);
        EXPECT_EQ(ndtest_alerts()[0].text, text_of("ui_msg", UI_MSG_SAVE_CHANGES));
        EXPECT_EQ(exists(dir.file("gel12.zo")), c.saved == 1) << c.answer;
        // the flags go only with a save
        EXPECT_EQ(info->img_edited, c.saved ? 0 : c.edited) << c.answer;
        EXPECT_EQ(info->img_ptr->cm_changed, c.saved ? 0 : c.annotations) << c.answer;
    }
}

TEST_F(SaveQuestion, AFailedSaveKeepsTheImageChanged) {
    changed(dir, info);
    // the analysis file cannot be made: a folder stands where it would go
    std::filesystem::create_directory(dir.file("gel12.zo"));
    std::filesystem::create_directory(dir.file("gel12.cmt"));
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_OK); // the save's one alert
    EXPECT_EQ(zo_save_ok_to_continue("Exit"), 0);
    EXPECT_EQ(info->img_edited, 1);
    std::vector<std::string> texts = alert_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], text_of("zo_msg", ZO_MSG_SAVE_NOT_WRITTEN, dir.file("gel12.zo").c_str()));
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(SaveQuestion, ABatchPlanDecidesForItsImages) {
    TESK_PLAN plan{};
    S_tesk_ptr = &plan;
    s_bOpenInTesk = 1;
    info->analysis_mode = ZO_COLONIES;
    // 0: dropped without a question
    changed(dir, info);
    plan.ucDataSave = 0;
    EXPECT_EQ(zo_save_ok_to_continue("Open"), 1);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_FALSE(exists(dir.file("gel12.zo")));
    // 1: saved without a question
    plan.ucDataSave = 1;
    EXPECT_EQ(zo_save_ok_to_continue("Open"), 1);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_TRUE(exists(dir.file("gel12.zo")));
    EXPECT_EQ(info->img_edited, 0);
    // 2: asked
    changed(dir, info);
    plan.ucDataSave = 2;
    ndtest_answer_alert(MH_CANCEL);
    EXPECT_EQ(zo_save_ok_to_continue("Open"), 0);
    EXPECT_EQ(ndtest_alerts().size(), 1u);
    // a bands image of the batch run is asked about
    info->analysis_mode = ZO_BANDS;
    plan.ucDataSave = 0;
    ndtest_answer_alert(MH_NO);
    EXPECT_EQ(zo_save_ok_to_continue("Open"), 1);
    EXPECT_EQ(ndtest_alerts().size(), 2u);
    s_bOpenInTesk = 0;
    S_tesk_ptr = nullptr;
}

using Questions = RecordTest;

LANE* lane_at(LANE* head, int x, int selected) {
    LANE* lane = ln_make_lane();
    lane->num_center_points = 2;
    lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
    lane->center_coords[0] = {x, 0};
    lane->center_coords[1] = {x, 200};
    lane->left_width = lane->right_width = 10;
    if (selected) lane->f |= LANE_SELECTED;
    LANE** tail = &head->next_lane;
    while (*tail)
        tail = &(*tail)->next_lane;
    *tail = lane;
    return lane;
}

SPOT* band_at(SPOT* head, int x, int y, double ii) {
    SPOT* s = sp_make_spot();
    s->x = x;
    s->y = y;
    s->ii = ii;
    sp_add_spot(s, head);
    return s;
}

TEST_F(Questions, CouldLoseCountsOnlySelectedLanes) {
    info->find_bands_done = 1;
    lane_at(info->lanes, 50, 0);
    LANE* second = lane_at(info->lanes, 100, 1);
    band_at(info->bands, 50, 60, 800.0); // quantified, in the unselected lane
    band_at(info->bands, 100, 60, 0.0);  // in the selected lane, not quantified
    EXPECT_EQ(zo_could_lose(info, ZO_BANDS), 0);
    band_at(info->bands, 100, 90, 12.5);
    EXPECT_EQ(zo_could_lose(info, ZO_BANDS), 1);
    second->f &= ~LANE_SELECTED;
    EXPECT_EQ(zo_could_lose(info, ZO_BANDS), 0);
    info->find_bands_done = 0;
    second->f |= LANE_SELECTED;
    EXPECT_EQ(zo_could_lose(info, ZO_BANDS), 0);
}

TEST_F(Questions, CouldLoseInTheOtherModes) {
    // spots: a quantified spot in the bins
    info->find_spots_done = 1;
    ASSERT_EQ(spb_bin_create(&info->spot_bin, 500, 400), 1);
    SPOT* s = sp_make_spot();
    s->x = 30;
    s->y = 40;
    spb_add_spot(info->spot_bin, s);
    EXPECT_EQ(zo_could_lose(info, ZO_SPOTS), 0);
    s->ii = 3.0;
    EXPECT_EQ(zo_could_lose(info, ZO_SPOTS), 1);
    // colonies: the colonies of the selected plates
    ASSERT_EQ(spb_bin_create(&info->colonies, 500, 400), 1);
    SPOT_REGION* plate = sp_make_region();
    plate->num_spots = 7;
    info->regions->next = plate;
    info->num_colony_regions = 1;
    EXPECT_EQ(zo_could_lose(info, ZO_COLONIES), 0);
    plate->f |= 1u;
    EXPECT_EQ(zo_could_lose(info, ZO_COLONIES), 1);
    // blots: a defined grid
    EXPECT_EQ(zo_could_lose(info, ZO_BLOTS), 0);
    info->define_grid_done = 1;
    EXPECT_EQ(zo_could_lose(info, ZO_BLOTS), 1);
    EXPECT_EQ(zo_could_lose(info, 7), 0);
}

TEST_F(Questions, CalibrateAndResolutionNameWhatIsFound) {
    const int calibrate[8] = {0, 126, 127, 129, 128, 130, 131, 132};
    const int resolution[8] = {0, 148, 149, 151, 150, 152, 153, 154};
    lane_at(info->lanes, 50, 0);
    SPOT_REGION* plate = sp_make_region();
    info->regions->next = plate;
    info->num_colony_regions = 1;
    for (int code = 0; code < 8; code++) {
        info->find_bands_done = code & 1;
        info->find_spots_done = (code >> 1) & 1;
        info->define_grid_done = (code >> 2) & 1;
        plate->f = (code & 4) ? 2u : 0u; // find done
        for (int which = 0; which < 2; which++) {
            ndtest_clear_alerts();
            if (code) ndtest_answer_alert(MH_NO);
            int r = which ? zo_resolution_ok_to_continue(info) : zo_calibrate_ok_to_continue(info);
            EXPECT_EQ(r, code ? 0 : 1) << code;
            if (!code) {
                EXPECT_TRUE(ndtest_alerts().empty());
                continue;
            }
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_YES_NO);
            EXPECT_EQ(ndtest_alerts()[0].text,
                      text_of("zo_msg", which ? resolution[code] : calibrate[code]))
                << code;
            ndtest_answer_alert(MH_YES);
            EXPECT_EQ(
                which ? zo_resolution_ok_to_continue(info) : zo_calibrate_ok_to_continue(info), 1);
        }
    }
}

// Resolution asks about a blot grid with cells on its own when nothing
// else was found; with bands found, their question stands for both.
TEST_F(Questions, ResolutionNamesABlotGridAlone) {
    ASSERT_NE(info->blot_hdr, nullptr);
    info->define_grid_done = 1;
    EXPECT_EQ(zo_resolution_ok_to_continue(info), 1); // no cells yet
    EXPECT_TRUE(ndtest_alerts().empty());
    BLOT_CELL cells[1]{};
    info->blot_grid = cells;
    lane_at(info->lanes, 50, 0);
    for (int bands : {0, 1}) {
        info->find_bands_done = bands;
        ndtest_clear_alerts();
        ndtest_answer_alert(MH_NO);
        EXPECT_EQ(zo_resolution_ok_to_continue(info), 0) << bands;
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].text, text_of("zo_msg", bands ? 148 : ZO_MSG_RESOLUTION_GRID));
    }
    info->blot_grid = nullptr; // the test's own
}

using DestinationName = RecordTest;

TEST_F(DestinationName, WithoutADialog) {
    char out[512];
    // a new name in the images folder, joined with '/'
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, "blot3", 0, 1), 1);
    EXPECT_EQ(std::string(out), dir.file("blot3.tvx"));
    EXPECT_TRUE(ndtest_alerts().empty());
    // an existing one is asked about once; No gives no name and deletes nothing
    write_image(dir, "blot3", 4, 4);
    write_file(dir.file("blot3.zo"), "an analysis");
    ndtest_answer_alert(MH_NO);
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, "blot3", 0, 1), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_YES_NO);
    EXPECT_EQ(ndtest_alerts()[0].text,
              text_of("ui_msg", UI_MSG_REPLACE_FILE, dir.file("blot3.tvx").c_str()));
    // Yes gives the name; the files stay for the caller to replace
    ndtest_answer_alert(MH_YES);
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, "blot3", 0, 1), 1);
    EXPECT_EQ(std::string(out), dir.file("blot3.tvx"));
    // with overwrite nothing is asked
    ndtest_clear_alerts();
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, "blot3", 1, 1), 1);
    EXPECT_TRUE(ndtest_alerts().empty());
    for (const char* f : {"blot3.tvx", "blot3.tvi", "blot3.zo"})
        EXPECT_TRUE(exists(dir.file(f))) << f;
}

TEST_F(DestinationName, OtherProgramsAnalysesAndLocksAreNamed) {
    char out[512];
    write_image(dir, "gel", 4, 4);
    write_file(dir.file("gel.jw"), "another program's analysis");
    write_file(dir.file("gel.lck"), "");
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_NO); // the lock question
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, "gel", 0, 1), 0);
    std::vector<std::string> texts = alert_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find(dir.file("gel.tvx")), std::string::npos);
    EXPECT_NE(texts[0], text_of("ui_msg", UI_MSG_REPLACE_FILE, dir.file("gel.tvx").c_str()));
    EXPECT_EQ(texts[1], text_of("zo_msg", ZO_MSG_LOCKED));
    EXPECT_TRUE(exists(dir.file("gel.lck")));
    EXPECT_TRUE(exists(dir.file("gel.jw")));
}

TEST_F(DestinationName, TheDialogAsksAgainForTheCurrentImage) {
    std::string current = write_image(dir, "gel12", 4, 4);
    std::snprintf(info->img_path, sizeof info->img_path, "%s", current.c_str());
    char out[512];
    // the current image under another spelling and extension, then a new name
    ndtest_answer_files({dir.path() + "/./gel12.tif"});
    ndtest_answer_alert(MH_OK);
    ndtest_answer_files({dir.file("gel13.jpg")});
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, "gel12", 0, 0), 1);
    EXPECT_EQ(std::string(out), dir.file("gel13.tvx"));
    std::vector<std::string> texts = alert_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("gel12.tvx"), std::string::npos);
    EXPECT_TRUE(exists(current));
    // without a dialog the current image gives no name
    ndtest_answer_alert(MH_OK);
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, "gel12", 1, 1), 0);
    // a cancelled dialog gives none
    ndtest_answer_files({});
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, "", 0, 0), 0);
    EXPECT_EQ(ndtest_pickers().back().title, "Destination image...");
    EXPECT_EQ(ndtest_pending(), 0);
}

// A destination longer than an image path may be (an acquisition's, picked
// or named by the camera dialog or a batch plan) is refused with the
// pickers' message, never silently: the picker is offered again, so that
// what was acquired is not lost to a name too long; without a picker there
// is no name.
TEST_F(DestinationName, ADestinationTooLongIsSaid) {
    char out[ZO_PATH_SIZE];
    const std::string picked = long_path(dir.path(), 300, "scan.tif");
    const std::string named = picked.substr(0, picked.size() - 4) + ".tvx";
    auto said = [](const std::string& path) {
        char text[1024];
        std::snprintf(text, sizeof text, zo_msg(ZO_MSG_NAME_TOO_LONG), path.c_str(), 256);
        return std::string(text);
    };
    ndtest_answer_files({picked});
    ndtest_answer_alert(MH_OK);
    ndtest_answer_files({dir.file("scan.tvx")});
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, "scan", 0, 0), 1);
    EXPECT_EQ(std::string(out), dir.file("scan.tvx"));
    EXPECT_EQ(alert_texts(), std::vector<std::string>{said(named)});
    ndtest_clear_alerts();
    const std::string start = long_path(dir.path(), 257, "cam");
    ndtest_answer_alert(MH_OK);
    EXPECT_EQ(zo_get_dest_image_name(out, sizeof out, start.c_str(), 0, 1), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(alert_texts(), std::vector<std::string>{said(start + ".tvx")});
    EXPECT_EQ(ndtest_pending(), 0);
}

} // namespace
