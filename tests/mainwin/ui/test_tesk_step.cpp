// The Tesk step engine driven as a run drives it: the commands it sends go
// to a recording hook instead of their handlers, and the panels' accept
// buttons are played by calls of tesk_dispatch. The waits go to a counting
// sleeper; alerts are answered through the test driver.

#include "mainwin/ui/tesk_step.h"

#include "assays/bl_coord.h"
#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "core/zo_argv.h"
#include "imagefiles/io_rdinf.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the hook saw: each command id with the image the run was at and
// the nesting level of the engine at that moment.
struct Sent {
    int id;
    std::string image;
    int level;
};
std::vector<Sent> s_sent;
// on_command: what a command does within the test (a command that calls
// the engine back at once, as the Open command does when it has opened).
std::function<void(int id)> s_on_command;
int s_lowest_level = -1;

void record(ND_WIDGET, int id, int) {
    s_sent.push_back({id, S_tesk_ptr ? S_tesk_ptr->curr_name : "", s_iTeskDispatchLevel});
    if (s_iTeskDispatchLevel < s_lowest_level) s_lowest_level = s_iTeskDispatchLevel;
    if (s_on_command) s_on_command(id);
}

std::vector<int> s_sleeps;
std::function<void(int call)> s_on_sleep;
void count_sleep(int ms) {
    s_sleeps.push_back(ms);
    if (s_on_sleep) s_on_sleep((int)s_sleeps.size());
}

std::vector<std::string> s_outlog;
void keep_line(const char*, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_outlog.push_back(text);
}

class TeskEngine : public MainWindow {
  protected:
    // a run of the colony plan over root-name images, its image loaded
    void start_colony(int num_images, int ucDelay, std::function<void(TESK_PLAN*)> more = {}) {
        open(SM_COLONY);
        SlogIni(install->file("SLOG").c_str());
        load_image(40, 30, 1);
        plan = S_tesk_ptr;
        ASSERT_EQ(plan, &zo_get_info_ptr()->tesk_plans[3]);
        plan->How_obtain = 1;
        std::strcpy(plan->root_name, "plate");
        plan->iNumImages = (uint32_t)num_images;
        plan->ucDelay = (uint8_t)ucDelay;
        plan->Report_type = 3;
        if (more) more(plan);
        tesk_load_ops(13);
        S_tesk_mode = TESK_MODE_COLONY;
    }
    void SetUp() override {
        zo_cmd_set_hook(record);
        tesk_set_sleeper(count_sleep);
    }
    void TearDown() override {
        zo_cmd_set_hook(nullptr);
        tesk_set_sleeper(nullptr);
        s_on_command = {};
        s_on_sleep = {};
        mh_set_outlog(nullptr);
        mh_set_suppress(0, 0);
        MainWindow::TearDown();
    }
    std::vector<int> ids() const {
        std::vector<int> v;
        for (const Sent& s : s_sent)
            v.push_back(s.id);
        return v;
    }
    // the help texts the engine asked for, by op, from its trace
    std::vector<int> helps() const {
        std::vector<int> ops;
        std::istringstream lines(install->trace());
        std::string line;
        while (std::getline(lines, line)) {
            size_t at = line.find("help for op ");
            if (at != std::string::npos) ops.push_back(std::atoi(line.c_str() + at + 12));
        }
        return ops;
    }
    TESK_PLAN* plan = nullptr;
};

TEST_F(TeskEngine, ColonyRunOfThreeImages) {
    start_colony(3, 0, [](TESK_PLAN* p) {
        p->bDefineAuto = 0; // the user defines: help
        p->Detect = 2;      // help for the detection too
        p->EditObjs = 1;
    });
    ASSERT_EQ(S_max_op, 5); // Open, Define, Detect, Edit, Report
    const char* accepts[] = {"Start", "Open", "Colony Define done", "Colony Detect done",
                             "Colony Edit done"};
    for (int image = 1; image <= 3; image++) {
        s_sent.clear();
        for (const char* a : accepts)
            tesk_dispatch(image > 1 && a == accepts[0] ? "Next image" : a);
        std::string name = "plate0" + std::to_string(image);
        EXPECT_EQ(ids(), (std::vector<int>{101, 133, 1071, 14, 151})) << image;
        for (const Sent& s : s_sent) {
            EXPECT_EQ(s.image, name) << s.id;
            EXPECT_EQ(s.level, 0) << s.id;
        }
        EXPECT_EQ(s_iTeskDispatchLevel, -1);
        if (image < 3) {
            EXPECT_EQ(S_tesk_mode, TESK_MODE_COLONY) << image;
            EXPECT_EQ(plan->iCurrImage, (uint32_t)image + 1);
            EXPECT_EQ(plan->curr_name, "plate0" + std::to_string(image + 1));
            EXPECT_EQ(S_curr_op, 0); // ucDelay 0: the next call starts the next image
        }
    }
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    EXPECT_EQ(plan->iCurrImage, 3u);
    EXPECT_STREQ(plan->curr_name, "plate03");
    EXPECT_EQ(S_max_op, 0);
    // Open, Define, Detect and Edit show their help; the CSV export none
    std::vector<int> want;
    for (int image = 0; image < 3; image++)
        want.insert(want.end(), {TESK_OP_OPEN, TESK_OP_DEFINE, TESK_OP_DETECT, TESK_OP_EDIT});
    EXPECT_EQ(helps(), want);
    // after the run every call is traced and does nothing
    s_sent.clear();
    tesk_dispatch("late");
    EXPECT_TRUE(s_sent.empty());
    EXPECT_EQ(s_iTeskDispatchLevel, -1);
    EXPECT_NE(install->trace().find("<late>"), std::string::npos);
}

// A plan without a report goes on after the last op of each image as it
// does after a report, and ends after its last image; on the image already
// open it ends after that image. The run never stays on over an image it
// has finished, where every later Open would take the plan's data-save
// choice for the user's own work.
TEST_F(TeskEngine, PlanWithoutReportEndsItsImages) {
    const struct {
        int how_obtain, ucDelay;
        std::vector<int> want; // commands of the whole run, played to its end
        uint32_t last_image;
    } rows[] = {
        {1, 0, {101, 133, 1071, 101, 133, 1071, 101, 133, 1071}, 3}, // the next call
        {1, 2, {101, 133, 1071, 101, 133, 1071, 101, 133, 1071}, 3}, // by itself
        {0, 0, {133, 1071}, 1},                                      // already open
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.how_obtain * 10 + r.ucDelay);
        start_colony(3, r.ucDelay, [&](TESK_PLAN* p) {
            p->How_obtain = (uint8_t)r.how_obtain;
            p->bDefineAuto = 1;
            p->Detect = 1;
            p->Report_type = 0;
        });
        s_sent.clear();
        // the Open and the detection call back as their commands do
        s_on_command = [](int id) {
            if (id == 101 || id == 1071) tesk_dispatch("done");
        };
        tesk_dispatch("Start");
        for (int image = 0; image < 5 && S_tesk_mode != TESK_MODE_NONE; image++) {
            tesk_dispatch("Define done"); // the detection, then the image's end
            if (r.ucDelay == 0)
                tesk_dispatch("Next image");
            else
                ndvgm_flush(); // the queued next image
        }
        s_on_command = {};
        EXPECT_EQ(ids(), r.want);
        EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
        EXPECT_EQ(plan->iCurrImage, r.last_image);
        EXPECT_EQ(s_iTeskDispatchLevel, -1);
        TearDown();
        install = nullptr;
        SetUp();
    }
}

// Commands that call the engine back before they return make the chain
// nest; whatever the order of returns, the level is back at -1 and never
// went below it.
TEST_F(TeskEngine, NestedStepsKeepTheLevel) {
    start_colony(2, 0, [](TESK_PLAN* p) { p->bDefineAuto = 1; });
    // every command but the detection's calls back at once
    s_on_command = [](int id) {
        if (id != 1071) tesk_dispatch("at once");
    };
    tesk_dispatch("Start");
    EXPECT_EQ(ids(), (std::vector<int>{101, 133, 1071}));
    EXPECT_EQ(s_sent[0].level, 0);
    EXPECT_EQ(s_sent[1].level, 1);
    EXPECT_EQ(s_sent[2].level, 2);
    EXPECT_EQ(s_iTeskDispatchLevel, -1);
    tesk_dispatch("Colony Detect done"); // Report, then image 2 from the next call
    tesk_dispatch("Next image");         // Open, Define, Detect nest again
    EXPECT_EQ(ids(), (std::vector<int>{101, 133, 1071, 151, 101, 133, 1071}));
    EXPECT_EQ(s_sent[4].image, "plate02");
    EXPECT_EQ(s_iTeskDispatchLevel, -1);
    EXPECT_EQ(s_lowest_level, -1);
    // the strip grid's restart goes on with op 2 as a blot run
    tesk_dasgrid_restart();
    EXPECT_EQ(S_curr_op, 2);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_BLOT);
    EXPECT_EQ(s_iTeskDispatchLevel, 1);
}

TEST_F(TeskEngine, PauseChangesNothing) {
    start_colony(3, 0);
    tesk_dispatch("Start");
    tesk_control(1);
    s_sent.clear();
    s_bDASTeskSpecialDone = 1;
    int op = S_curr_op, max = S_max_op;
    for (int i = 0; i < 3; i++)
        tesk_dispatch("while paused");
    EXPECT_TRUE(s_sent.empty());
    EXPECT_EQ(S_curr_op, op);
    EXPECT_EQ(S_max_op, max);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_COLONY);
    EXPECT_EQ(s_bDASTeskSpecialDone, 1);
    EXPECT_EQ(s_iTeskDispatchLevel, -1);
    tesk_control(0);
    tesk_dispatch("Open");
    EXPECT_EQ(ids(), (std::vector<int>{133}));
    // a new op list resumes the engine too
    tesk_control(1);
    tesk_load_ops(13);
    EXPECT_EQ(s_bTeskPause, 0);
}

TEST_F(TeskEngine, AdvanceSkipsTheRestOfTheImage) {
    start_colony(3, 0);
    tesk_dispatch("Start");
    tesk_advance("strip failed");
    s_sent.clear();
    tesk_dispatch("Next");
    EXPECT_EQ(ids(), (std::vector<int>{101}));
    EXPECT_EQ(plan->iCurrImage, 2u);
    EXPECT_STREQ(plan->curr_name, "plate02");
    EXPECT_EQ(s_bDASTeskSpecialDone, 0);

    // on the last image the next step ends the run and says so
    plan->iCurrImage = 3;
    tesk_advance("strip failed");
    s_sent.clear();
    tesk_dispatch("Next");
    EXPECT_TRUE(s_sent.empty());
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    EXPECT_EQ(s_bDASTeskSpecialDone, 1);
    EXPECT_EQ(s_iTeskDispatchLevel, -1);
}

TEST_F(TeskEngine, NextImageNames) {
    const struct {
        unsigned from;
        const char* want;
    } rows[] = {{8, "img09"}, {9, "img10"}, {99, "img100"}};
    start_colony(200, 0);
    std::strcpy(plan->root_name, "img");
    for (auto r : rows) {
        S_tesk_mode = TESK_MODE_COLONY;
        plan->iCurrImage = r.from;
        tesk_advance("test");
        tesk_dispatch("Next");
        EXPECT_STREQ(plan->curr_name, r.want) << r.from;
        EXPECT_EQ(plan->iCurrImage, r.from + 1);
    }
}

// A strip run of 5 counts its strips from 0: it ends after the report of
// strip 4.
TEST_F(TeskEngine, RazeRirRunOfFive) {
    open(SM_BLOT, 1);
    load_image(40, 30, 1);
    tesk_load_ops(12);
    plan = S_tesk_ptr;
    plan->iNumImages = 5;
    plan->ucDelay = 0;
    S_tesk_mode = TESK_MODE_BLOT;
    int reports = 0;
    for (int strip = 0; strip < 5; strip++) {
        EXPECT_EQ(plan->iCurrImage, (uint32_t)strip);
        s_sent.clear();
        for (const char* a : {"Start", "RazeRir", "Blot Define done"})
            tesk_dispatch(a);
        EXPECT_EQ(ids(), (std::vector<int>{1003, 133, 1111})) << strip;
        reports++;
        if (strip < 4) {
            EXPECT_EQ(S_tesk_mode, TESK_MODE_BLOT) << strip;
        }
    }
    EXPECT_EQ(reports, 5);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    EXPECT_EQ(plan->iCurrImage, 4u);
}

TEST(TeskColor, ByPlanInARun) {
    TESK_PLAN plan{};
    S_tesk_ptr = &plan;
    const struct {
        int mode, choice, want;
    } rows[] = {{TESK_MODE_NONE, 0, 0},   {TESK_MODE_NONE, 2, 0}, {TESK_MODE_COLONY, 0, 4},
                {TESK_MODE_COLONY, 1, 1}, {TESK_MODE_BLOT, 2, 2}, {TESK_MODE_1D, 3, 3},
                {TESK_MODE_2D, 4, 0},     {TESK_MODE_2D, 7, 0}};
    for (auto r : rows) {
        S_tesk_mode = r.mode;
        plan.color_choice = (uint8_t)r.choice;
        EXPECT_EQ(tesk_color(), r.want) << r.mode << " " << r.choice;
    }
    S_tesk_ptr = nullptr;
    S_tesk_mode = TESK_MODE_COLONY;
    EXPECT_EQ(tesk_color(), 0);
    S_tesk_mode = TESK_MODE_NONE;
}

// The waits: steps of 10 s, each announced (status texts go to the
// out-log while they are suppressed), none for other values.
TEST(TeskDelay, StepsAndTexts) {
    tesk_set_sleeper(count_sleep);
    mh_set_outlog(keep_line);
    mh_set_suppress(1, 1);
    const char* tail = " before processing next Tesk image";
    const struct {
        int ucDelay, steps;
        const char *first, *last;
    } rows[] = {
        {3, 1, "Waiting 10 seconds", "Waiting 10 seconds"},
        {4, 3, "Waiting 1st 10 of 30 seconds", "Waiting 3rd 10 of 30 seconds"},
        {5, 6, "Waiting 1st 10 seconds of 1 minute", "Waiting 6th 10 seconds of 1 minute"},
        {6, 30, "Waiting 1st 10 seconds of 5 minutes", "Waiting 30th 10 seconds of 5 minutes"},
        {0x106, 30, "Waiting 1st 10 seconds of 5 minutes", "Waiting 30th 10 seconds of 5 minutes"},
        {0, 0, nullptr, nullptr},
        {2, 0, nullptr, nullptr},
        {7, 0, nullptr, nullptr},
    };
    for (auto r : rows) {
        s_sleeps.clear();
        s_outlog.clear();
        tesk_delay(r.ucDelay);
        EXPECT_EQ(s_sleeps, std::vector<int>(r.steps, 10000)) << r.ucDelay;
        ASSERT_EQ(s_outlog.size(), (size_t)r.steps) << r.ucDelay;
        if (r.steps) {
            EXPECT_EQ(s_outlog.front(), std::string(r.first) + tail) << r.ucDelay;
            EXPECT_EQ(s_outlog.back(), std::string(r.last) + tail) << r.ucDelay;
        }
    }
    EXPECT_EQ(s_outlog.size(), 0u);
    s_sleeps.clear();
    s_outlog.clear();
    tesk_delay(6);
    EXPECT_EQ(s_outlog[3], std::string("Waiting 4th 10 seconds of 5 minutes") + tail);
    mh_set_suppress(0, 0);
    mh_set_outlog(nullptr);
    tesk_set_sleeper(nullptr);
}

// ucDelay 2 to 6 with images the run opens itself: the next image starts
// from the event loop, not from inside the report command.
TEST_F(TeskEngine, GoesOnByItselfThroughTheEventLoop) {
    const struct {
        int ucDelay;
        size_t sleeps;
    } rows[] = {{2, 0}, {3, 1}, {4, 3}};
    for (auto r : rows) {
        if (!win) start_colony(2, r.ucDelay, [](TESK_PLAN* p) { p->bDefineAuto = 1; });
        plan->ucDelay = (uint8_t)r.ucDelay;
        ASSERT_EQ(tesk_load_ops(13), 4); // Open, Define, Detect, Report
        S_tesk_mode = TESK_MODE_COLONY;
        s_sent.clear();
        s_sleeps.clear();
        for (const char* a : {"Start", "Open", "Colony Define done", "Colony Detect done"})
            tesk_dispatch(a);
        EXPECT_EQ(ids(), (std::vector<int>{101, 133, 1071, 151})) << r.ucDelay;
        EXPECT_EQ(s_sleeps.size(), r.sleeps) << r.ucDelay;
        EXPECT_EQ(plan->iCurrImage, 2u);
        ndvgm_flush();
        ASSERT_EQ(s_sent.size(), 5u) << r.ucDelay;
        EXPECT_EQ(s_sent[4].id, 101);
        EXPECT_EQ(s_sent[4].image, "plate02");
        EXPECT_EQ(s_sent[4].level, 0) << "not nested in the report";
        ndvgm_flush();
        EXPECT_EQ(s_sent.size(), 5u) << "queued once";
        ndtest_answer_alert(1);
        tesk_cancel();
    }
}

// A run that works on the open image waits for its next call.
TEST_F(TeskEngine, AlreadyOpenWaitsForTheNextCall) {
    open(SM_1D);
    load_image(40, 30, 1);
    tesk_load_ops(10); // Already, Define, Detect, Edit, Standards, Report
    plan = S_tesk_ptr;
    plan->iCurrImage = 1;
    plan->iNumImages = 2;
    plan->ucDelay = 2;
    S_tesk_mode = TESK_MODE_1D;
    for (const char* a : {"Start", "Lanes done", "Bands done", "Edit done", "Standards done"})
        tesk_dispatch(a);
    EXPECT_EQ(ids(), (std::vector<int>{133, 1071, 14, 1111}));
    ndvgm_flush();
    EXPECT_EQ(ids().size(), 4u);
    EXPECT_EQ(S_curr_op, 0);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_1D);
}

// The results file of another program: found and removed, or not seen in
// 30 tries of 10 s each.
TEST_F(TeskEngine, PollingForTheResultsFile) {
    open(SM_COLONY);
    TempDir dir;
    std::string file = dir.file("results.done");
    ndcore_strlcpy(g_cTeskPollingFile, file.c_str(), sizeof g_cTeskPollingFile);
    s_on_sleep = [&](int call) {
        if (call == 3) write_file(file, "done");
    };
    EXPECT_EQ(tesk_polling(), 0);
    EXPECT_EQ(s_sleeps, std::vector<int>(3, 10000));
    EXPECT_FALSE(ndcore_path_exists(file.c_str()));

    s_on_sleep = {};
    s_sleeps.clear();
    mh_set_outlog(keep_line);
    mh_set_suppress(1, 1);
    EXPECT_EQ(tesk_polling(), 1);
    EXPECT_EQ(s_sleeps.size(), 30u);
    ASSERT_EQ(s_outlog.size(), 30u);
    EXPECT_EQ(s_outlog[0], "Tesk Results polling for file, 10 of maximum 300 seconds");
    EXPECT_EQ(s_outlog[29], "Tesk Results polling for file, 300 of maximum 300 seconds");
}

// A run between images: a polling time-out and a bad delay end it with
// their text, then the cancel text.
TEST_F(TeskEngine, PollingTimeOutAndBadDelayCancel) {
    const struct {
        int ucDelay;
        const char* why;
    } rows[] = {{1, "Tesk Results canceled due to Polling time-out."},
                {7, "Tesk Results canceled due to Delay error."}};
    for (auto r : rows) {
        if (!win) start_colony(3, r.ucDelay, [](TESK_PLAN* p) { p->bDefineAuto = 1; });
        g_cTeskPollingFile[0] = 0;
        plan->ucDelay = (uint8_t)r.ucDelay;
        plan->iCurrImage = 1;
        plan->bUsingRoot = 1;
        tesk_load_ops(13);
        S_tesk_mode = TESK_MODE_COLONY;
        ndtest_clear_alerts();
        ndtest_answer_alert(1);
        ndtest_answer_alert(1);
        for (const char* a : {"Start", "Open", "Colony Define done", "Colony Detect done"})
            tesk_dispatch(a);
        ASSERT_EQ(ndtest_alerts().size(), 2u) << r.ucDelay;
        EXPECT_EQ(ndtest_alerts()[0].text, r.why);
        EXPECT_EQ(ndtest_alerts()[1].text,
                  "TeskResult Colony Count canceled while processing 2 of 3 images");
        EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
        EXPECT_EQ(S_max_op, 0);
        EXPECT_EQ(s_iTeskDispatchLevel, -1);
        ndvgm_flush();
    }
}

TEST_F(TeskEngine, CancelTexts) {
    open(SM_ALL);
    SlogIni(install->file("SLOG").c_str());
    ZO_INFO* info = zo_get_info_ptr();
    TESK_PLAN p{};
    S_tesk_ptr = &p;
    const struct {
        int mode, how, root;
        unsigned curr, num;
        const char* want;
    } rows[] = {
        {ZO_BANDS, 1, 0, 2, 3, "TeskResult 1-D canceled"},
        {ZO_SPOTS, 1, 0, 2, 3, "TeskResult 2-D canceled"},
        {ZO_COLONIES, 1, 0, 2, 3, "TeskResult Colony Count canceled"},
        {ZO_BLOTS, 1, 0, 2, 3, "TeskResult Blot canceled"},
        {7, 1, 0, 2, 3, "TeskResult canceled"},
        {ZO_COLONIES, 1, 1, 2, 3,
         "TeskResult Colony Count canceled while processing 2 of 3 images"},
        {ZO_BANDS, 0, 1, 1, 1, "TeskResult 1-D canceled"},
        {ZO_BANDS, 0, 1, 0, 4, "TeskResult 1-D canceled"},
        {ZO_BLOTS, 8, 0, 3, 10, "TeskResult Blot canceled while processing 3 of 10 images"},
        {ZO_COLONIES, 8, 1, 0, 10, "TeskResult Blot canceled"},
        {ZO_BLOTS, 8, 0, 0xFFFFFFFFu, 10, "TeskResult Blot canceled"},
        {ZO_SPOTS, 9, 0, 3, 10, "TeskResult NSF 2-D canceled while processing 3 of 10 images"},
        {ZO_SPOTS, 9, 0, 3, 1, "TeskResult NSF 2-D canceled"},
    };
    for (auto r : rows) {
        info->analysis_mode = r.mode;
        p.How_obtain = (uint8_t)r.how;
        p.bUsingRoot = r.root;
        p.iCurrImage = r.curr;
        p.iNumImages = r.num;
        S_tesk_mode = TESK_MODE_2D;
        S_max_op = 4;
        S_curr_op = 2;
        ndtest_clear_alerts();
        ndtest_answer_alert(1);
        tesk_cancel();
        ASSERT_EQ(ndtest_alerts().size(), 1u) << r.want;
        EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_INFO);
        EXPECT_EQ(ndtest_alerts()[0].text, r.want);
        EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
        EXPECT_EQ(S_max_op, 0);
        EXPECT_EQ(S_curr_op, 0);
    }
    // outside a run: traced, no alert, the op list kept
    ndtest_clear_alerts();
    S_max_op = 2;
    tesk_cancel();
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_EQ(S_max_op, 2);
    std::string trace = install->trace();
    size_t n = 0;
    for (size_t at = trace.find("tesk_cancel"); at != std::string::npos;
         at = trace.find("tesk_cancel", at + 1))
        n++;
    EXPECT_EQ(n, std::size(rows) + 1) << "one trace line per call";
    S_tesk_ptr = nullptr;
}

// Cleaning the bands of three lanes with one standards tier: the tier
// array is freed with its own helper and made anew, so nothing is read or
// freed past it (the address sanitizer would stop the test).
TEST_F(TeskEngine, CleanBandsOfThreeLanes) {
    open(SM_1D);
    ZO_INFO* info = zo_get_info_ptr();
    LANE* last = info->lanes;
    for (int i = 0; i < 3; i++) {
        last->next_lane = ln_make_lane();
        ASSERT_NE(last->next_lane, nullptr);
        last = last->next_lane;
    }
    SPOT* band = info->bands;
    for (int i = 0; i < 5; i++) {
        band->next = sp_make_spot();
        band = band->next;
    }
    info->lane_hdr->num_lanes = 3;
    info->lane_hdr->num_tiers = 1;
    info->band_hdr->nrec = 5;
    info->band_hdr->nadds = 2;
    info->find_bands_done = 1;
    info->band_stdp[0] = std_new_list();
    MARKER m{};
    m.value = 100;
    std_add_marker(info->band_stdp[0], &m);
    info->curr_band = band;
    info->ref_std_list = info->band_stdp[0];
    info->saved_lane_bands = (SPOT**)kx_alloc_msg(2 * sizeof(SPOT*));
    info->saved_lane_bands[0] = band;
    info->saved_lane_nbands = 1;
    info->img_edited = 0;

    tesk_clean(info);
    EXPECT_EQ(info->img_edited, 1);
    ASSERT_NE(info->bands, nullptr);
    EXPECT_EQ(info->bands->next, nullptr);
    ASSERT_NE(info->lanes, nullptr);
    EXPECT_EQ(info->lanes->next_lane, nullptr);
    EXPECT_EQ(info->lane_hdr->num_lanes, 0);
    EXPECT_EQ(info->lane_hdr->num_tiers, 0);
    EXPECT_EQ(info->band_hdr->nrec, 0);
    EXPECT_EQ(info->band_hdr->nadds, 0);
    EXPECT_EQ(info->find_bands_done, 0);
    ASSERT_NE(info->band_stdp, nullptr);
    ASSERT_NE(info->band_stdp[0], nullptr);
    EXPECT_EQ(info->band_stdp[0]->num_points, 0);
    EXPECT_EQ(info->curr_band, nullptr);
    EXPECT_EQ(info->ref_std_list, nullptr) << "it named the list that went";
    EXPECT_EQ(info->saved_lane_bands, nullptr);
    tesk_clean(info); // again on what the first made
    EXPECT_EQ(info->bands->next, nullptr);
}

TEST_F(TeskEngine, CleanColoniesSpotsAndBlots) {
    open(SM_ALL);
    ZO_INFO* info = zo_get_info_ptr();

    info->analysis_mode = ZO_COLONIES;
    SPOT_HDR* old = info->colony_hdr;
    if (old) old->nrec = 9;
    tesk_clean(info);
    ASSERT_NE(info->colony_hdr, nullptr);
    EXPECT_EQ(info->colony_hdr->nrec, 0);
    EXPECT_EQ(info->colonies, nullptr);

    info->analysis_mode = ZO_SPOTS;
    info->find_spots_done = info->spot_region_done = 1;
    info->num_spots = 4;
    std_release_list(&info->mw);
    info->mw = std_new_list();
    tesk_clean(info);
    EXPECT_EQ(info->find_spots_done, 0);
    EXPECT_EQ(info->spot_region_done, 0);
    EXPECT_EQ(info->num_spots, 0);
    EXPECT_NE(info->spot_region_hdr, nullptr);
    EXPECT_EQ(info->spot_bin, nullptr);
    EXPECT_EQ(info->mw, nullptr);

    info->analysis_mode = ZO_BLOTS;
    info->define_grid_done = 1;
    kx_free(info->blot_grid);
    info->blot_grid = (BLOT_CELL*)kx_alloc_msg(4 * sizeof(BLOT_CELL));
    info->blot_hdr->num_rows = info->blot_hdr->num_cols = 2;
    tesk_clean(info);
    EXPECT_EQ(info->define_grid_done, 0);
    EXPECT_EQ(info->blot_grid, nullptr);
    EXPECT_EQ(info->blot_hdr->num_rows, 0);
    ASSERT_NE(info->blot_cstdp, nullptr);
    EXPECT_EQ(info->blot_cstdp[0], nullptr);
    EXPECT_NE(info->grid_points, nullptr);
}

} // namespace

namespace {

// One op alone, in a run, by op code, argument and analysis mode: the
// command it sends and the help text it asks for first.
TEST_F(TeskEngine, EachOpsCommandAndHelp) {
    open(SM_ALL);
    SlogIni(install->file("SLOG").c_str());
    load_image(40, 30, 1);
    ZO_INFO* info = zo_get_info_ptr();
    plan = S_tesk_ptr;
    ASSERT_NE(plan, nullptr);
    enum { NONE = -1 };
    const struct {
        int op, arg, mode;
        std::function<void(TESK_PLAN*)> more;
        int id, help;
        const char* nested; // the tag of a step the op takes itself
    } rows[] = {
        {TESK_OP_OPEN, -1, ZO_BANDS, {}, 101, TESK_OP_OPEN, nullptr},
        {TESK_OP_CAMERA, -1, ZO_BANDS, {}, 1014, TESK_OP_CAMERA, nullptr},
        {TESK_OP_CAMERA, -1, ZO_BANDS, [](TESK_PLAN* p) { p->bAutoAcquire = 1; }, 1014, NONE,
         nullptr},
        {TESK_OP_TWAIN, -1, ZO_BLOTS, {}, 1012, TESK_OP_TWAIN, nullptr},
        {TESK_OP_CALSCAN, -1, ZO_BANDS, {}, 1013, TESK_OP_CALSCAN, nullptr},
        {TESK_OP_TIFF, -1, ZO_BANDS, {}, 1001, TESK_OP_TIFF, nullptr},
        {TESK_OP_JPEG, 2, ZO_COLONIES, {}, 1003, TESK_OP_JPEG, nullptr},
        {TESK_OP_RAZERIR, -1, ZO_BLOTS, {}, 1003, TESK_OP_RAZERIR, nullptr},
        {TESK_OP_NSF_FOLDER, -1, ZO_SPOTS, {}, 1003, TESK_OP_NSF_FOLDER, nullptr},
        {TESK_OP_FUJI, -1, ZO_BANDS, {}, 1002, TESK_OP_FUJI, nullptr},
        {TESK_OP_BITMAP, 1, ZO_COLONIES, {}, 1004, TESK_OP_BITMAP, nullptr},
        {TESK_OP_UNUSED_1, -1, ZO_BANDS, {}, NONE, NONE, nullptr},
        {TESK_OP_COMBINE, 1, ZO_SPOTS, {}, 1129, NONE, nullptr},
        {TESK_OP_COMBINE, 4, ZO_SPOTS, {}, 1132, NONE, nullptr},
        {TESK_OP_COMBINE, 5, ZO_SPOTS, {}, NONE, NONE, nullptr},
        {TESK_OP_PRINT_IMAGE, -1, ZO_BANDS, {}, 107, NONE, nullptr},
        {TESK_OP_ROTATE, 1, ZO_COLONIES, {}, 1031, NONE, nullptr},
        {TESK_OP_ROTATE, 3, ZO_COLONIES, {}, 1032, NONE, nullptr},
        {TESK_OP_FLIP, 2, ZO_COLONIES, {}, 1041, NONE, nullptr},
        {TESK_OP_FLIP, 1, ZO_COLONIES, {}, 1042, NONE, nullptr},
        {TESK_OP_INVERT, -1, ZO_COLONIES, {}, 124, NONE, nullptr},
        {TESK_OP_COMMENTS, 2, ZO_COLONIES, {}, 129, TESK_OP_COMMENTS, nullptr},
        {TESK_OP_DEFINE, 1, ZO_BANDS, {}, 133, TESK_OP_DEFINE, nullptr},
        {TESK_OP_DEFINE, 0, ZO_COLONIES, [](TESK_PLAN* p) { p->bDefineAuto = 1; }, 133, NONE,
         nullptr},
        {TESK_OP_DETECT, -1, ZO_BANDS, [](TESK_PLAN* p) { p->Detect = 2; }, 1071, TESK_OP_DETECT,
         nullptr},
        {TESK_OP_DETECT, 1, ZO_SPOTS, [](TESK_PLAN* p) { p->Detect = 1; }, 1071, NONE, nullptr},
        {TESK_OP_DETECT, -1, ZO_BLOTS, [](TESK_PLAN* p) { p->Detect = 2; }, NONE, TESK_OP_DETECT,
         nullptr},
        {TESK_OP_EDIT, -1, ZO_SPOTS, {}, 14, TESK_OP_EDIT, nullptr},
        {TESK_OP_STANDARDS, -1, ZO_BANDS, {}, NONE, TESK_OP_STANDARDS, nullptr},
        {TESK_OP_STANDARDS, -1, ZO_COLONIES, {}, NONE, TESK_OP_STANDARDS, nullptr},
        {TESK_OP_FILTER, 2, ZO_COLONIES, {}, 1370, TESK_OP_FILTER, nullptr},
        {TESK_OP_FILTER, 1, ZO_COLONIES, {}, NONE, NONE, "<auto filter>"},
        {TESK_OP_FILTER, 0, ZO_SPOTS, {}, NONE, NONE, "<no filter>"},
        {TESK_OP_EDIT_FILT, -1, ZO_COLONIES, {}, 2014, TESK_OP_EDIT_FILT, nullptr},
    };
    for (auto& r : rows) {
        std::string what = std::string(tesk_op_name(r.op)) + " " + std::to_string(r.arg);
        std::memset(plan, 0, sizeof *plan);
        plan->iNumImages = 3;
        plan->iCurrImage = 1;
        if (r.more) r.more(plan);
        info->analysis_mode = r.mode;
        tesk_clear_ops();
        S_ops[0] = r.op;
        S_op_args[0] = r.arg;
        S_max_op = 1;
        tesk_control(0);
        S_tesk_mode = TESK_MODE_2D;
        s_sent.clear();
        write_file(install->file("SLOG/slglog.txt"), "");
        tesk_dispatch("Start");
        EXPECT_EQ(ids(), r.id == NONE ? std::vector<int>{} : std::vector<int>{r.id}) << what;
        EXPECT_EQ(helps(), r.help == NONE ? std::vector<int>{} : std::vector<int>{r.help}) << what;
        if (r.nested) {
            EXPECT_NE(install->trace().find(r.nested), std::string::npos) << what;
        }
        EXPECT_EQ(s_bTeskPause, r.op == TESK_OP_EDIT_FILT) << what << ": the filtered edit resumes";
        EXPECT_EQ(S_tesk_mode, TESK_MODE_2D) << what;
        EXPECT_EQ(s_iTeskDispatchLevel, -1) << what;
    }
}

} // namespace

namespace {

// A run with the window over an image whose header (its ".tvi") already
// records the op's processing: Invert and Combine are not done again (a
// series run again, or resumed, stays inverted or combined once); the
// status line says why, and the run goes on with its next op at once. A
// combination other than the recorded one is done.
TEST_F(TeskEngine, AnInvertOrCombineTheImageRecordsIsNotDoneAgain) {
    open(SM_COLONY);
    load_image(40, 30, 1);
    ZO_INFO* info = zo_get_info_ptr();
    plan = S_tesk_ptr;
    ASSERT_NE(plan, nullptr);
    const std::string tvx = write_image_in(install->path(), "plate01", 4, 4);
    std::strcpy(info->img_path, tvx.c_str());
    std::strcpy(info->img_name, "plate01.tvx");
    const char* kNotAgain = nullptr;
    const struct {
        int op, arg;
        int32_t flags; // of the image's header
        int id;        // the command sent first
        const char* said;
    } rows[] = {
        {TESK_OP_INVERT, -1, IMG_INVERTED | IMG_ROTATED, 133,
         "Invert not done on 'plate01.tvx': it is already \"Inverted\""},
        {TESK_OP_INVERT, -1, IMG_ROTATED | IMG_AVERAGED_2X2, 124, kNotAgain},
        {TESK_OP_COMBINE, 1, IMG_AVERAGED_2X2, 133,
         "Combine not done on 'plate01.tvx': it is already \"2x2 Pixels Averaged\""},
        {TESK_OP_COMBINE, 4, IMG_INVERTED | IMG_SUMMED_4X4, 133,
         "Combine not done on 'plate01.tvx': it is already \"4x4 Pixels Summed\""},
        {TESK_OP_COMBINE, 2, IMG_AVERAGED_2X2, 1130, kNotAgain},
        {TESK_OP_COMBINE, 3, IMG_SUMMED_4X4 | IMG_AVERAGED_2X2, 1131, kNotAgain},
    };
    for (auto& r : rows) {
        const std::string what = std::string(tesk_op_name(r.op)) + " " + std::to_string(r.arg) +
                                 " on flags " + std::to_string(r.flags);
        ANALYSIS_ITEM** items = nullptr;
        const int n = io_read_inf(tvx.c_str(), &items);
        ASSERT_EQ(n, 1);
        ((IMG_INFO*)items[0]->analysis_ptr)->flags = r.flags;
        ASSERT_EQ(io_write_inf(tvx.c_str(), items, n), 0);
        io_free_item_list(items, n);
        std::memset(plan, 0, sizeof *plan);
        plan->iNumImages = 3;
        plan->iCurrImage = 1;
        plan->bDefineAuto = 1;
        info->analysis_mode = ZO_COLONIES;
        tesk_clear_ops();
        S_ops[0] = r.op;
        S_op_args[0] = r.arg;
        S_ops[1] = TESK_OP_DEFINE;
        S_max_op = 2;
        tesk_control(0);
        S_tesk_mode = TESK_MODE_COLONY;
        s_sent.clear();
        ndtkit_label_set_text(zo_get_status_line(), "");
        tesk_dispatch("Start");
        EXPECT_EQ(ids(), std::vector<int>{r.id}) << what;
        char said[512] = "";
        ndtkit_widget_text(zo_get_status_line(), said, sizeof said);
        EXPECT_STREQ(said, r.said ? r.said : "") << what;
        EXPECT_EQ(S_tesk_mode, TESK_MODE_COLONY) << what;
        EXPECT_EQ(s_iTeskDispatchLevel, -1) << what;
    }
}

} // namespace

namespace {

// The progress text of a strip or NSF run in the installation's language;
// an unknown language keeps the English text of the run's kind. (Alerts go
// to the out-log here.)
TEST(TeskCancel, ProgressTextInTheLanguage) {
    const struct {
        const char* language;
        int how;
        const char* want;
    } rows[] = {
        {"spanish", 8, "Análisis rápido cancelado al procesar 3 de 10 imágenes"},
        {"spanish", 9, "Análisis rápido cancelado al procesar 3 de 10 imágenes"},
        {"klingon", 8, "TeskResult Blot canceled while processing 3 of 10 images"},
        {"klingon", 9, "TeskResult NSF 2-D canceled while processing 3 of 10 images"},
        {"english", 9, "TeskResult NSF 2-D canceled while processing 3 of 10 images"},
    };
    TESK_PLAN p{};
    S_tesk_ptr = &p;
    mh_set_outlog(keep_line);
    mh_set_suppress(1, 1);
    for (auto r : rows) {
        TestInstall inst(std::string("GUILanguage=") + r.language);
        ASSERT_EQ(inst.enter(), 1);
        ui_lang_init();
        p.How_obtain = (uint8_t)r.how;
        p.iCurrImage = 3;
        p.iNumImages = 10;
        S_tesk_mode = TESK_MODE_BLOT;
        s_outlog.clear();
        tesk_cancel();
        EXPECT_EQ(s_outlog, std::vector<std::string>{r.want}) << r.language << " " << r.how;
    }
    mh_set_suppress(0, 0);
    mh_set_outlog(nullptr);
    S_tesk_ptr = nullptr;
}

} // namespace
