// The Tesk result commands (10 to 13) as a table over installations,
// analysis modes, plans and answers: whether the command is refused,
// whether it asks before clearing found results, whether the run starts
// (the engine's first step is traced with its tag "<Start>") or is
// cancelled, and whether the help panel opens. Commands the run's steps
// send go to a recording hook, so no panel of a step opens.

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/teskhelp.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<int> s_sent; // the commands the run's steps sent
void Record(ND_WIDGET, int id, int) {
    s_sent.push_back(id);
}

class TeskResult : public MainWindow {
  protected:
    void TearDown() override {
        zo_cmd_set_hook(nullptr);
        teskhelp_deactivate();
        S_tesk_mode = TESK_MODE_NONE;
        g_cXMLRazerir[0] = 0;
        if (win) MainWindow::TearDown();
        win = nullptr;
        install = nullptr;
    }
    // start: a fresh main window of the installation, an image open, the
    // trace emptied
    void start(int single_mode, int elisa) {
        TearDown();
        open(single_mode, elisa);
        // a strip run's output folders inside the test's folder
        if (elisa)
            write_file(install->file("writeable/tarvexw.ini"),
                       "[ZO34]\nElisaXMLOutFolder=" + install->file("out/") +
                           "\nElisaTextOutFolder=" + install->file("out/") +
                           "\nElisaImageOutFolder=" + install->file("out/") + "\n");
        load_image(64, 48, 1);
        SlogReset();
        SlogIni(install->file("SLOG").c_str());
        write_file(install->file("SLOG/slglog.txt"), "");
        zo_cmd_set_hook(Record);
        s_sent.clear();
    }
    // traced: lines of the trace that hold every one of the texts
    int traced(const std::vector<std::string>& texts) const {
        std::istringstream lines(install->trace());
        std::string line;
        int n = 0;
        while (std::getline(lines, line)) {
            bool all = true;
            for (const std::string& t : texts)
                all = all && line.find(t) != std::string::npos;
            n += all;
        }
        return n;
    }
};

TEST_F(TeskResult, ModeQuestionsAndStart) {
    struct {
        const char* what;
        int single_mode, elisa, id, data_save, bands_found, answer;
        int asked, started, cancelled, help, tesk_mode;
        int not_in_use; // the plans are in use unless a row says otherwise
        int no_image;   // and an image is open
    } rows[] = {
        {"F7 in a 2-D installation", SM_2D, 0, 10, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"F8 in a 1-D installation", SM_1D, 0, 11, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"F7 in a colony installation runs the colony plan", SM_COLONY, 0, 10, 0, 0, 0, 0, 1, 0, 1,
         TESK_MODE_COLONY, 0, 0},
        // its key reaches here whatever its menu item shows
        {"F7 in a colony installation, its plan not in use", SM_COLONY, 0, 10, 0, 0, 0, 0, 0, 0, 0,
         0, 1, 0},
        // the plan's save setting does not spare the open image's bands
        {"1-D, found bands, a plan that saves without asking, Yes", SM_1D, 0, 10, 0, 1, MH_YES, 1,
         1, 0, 1, TESK_MODE_1D, 0, 0},
        {"1-D, found bands, a plan that saves without asking, No", SM_1D, 0, 10, 0, 1, MH_NO, 1, 0,
         1, 0, 0, 0, 0},
        {"1-D, nothing found, a plan that saves without asking", SM_1D, 0, 10, 0, 0, 0, 0, 1, 0, 1,
         TESK_MODE_1D, 0, 0},
        {"1-D, found bands, Yes", SM_1D, 0, 10, 2, 1, MH_YES, 1, 1, 0, 1, TESK_MODE_1D, 0, 0},
        {"1-D, found bands, No", SM_1D, 0, 10, 2, 1, MH_NO, 1, 0, 1, 0, 0, 0, 0},
        {"1-D, nothing found", SM_1D, 0, 10, 2, 0, 0, 0, 1, 0, 1, TESK_MODE_1D, 0, 0},
        {"1-D, no image for a plan that takes the open one", SM_1D, 0, 10, 2, 0, 0, 0, 0, 0, 0, 0,
         0, 1},
        {"2-D, nothing found", SM_2D, 0, 11, 2, 0, 0, 0, 1, 0, 1, TESK_MODE_2D, 0, 0},
        {"blot", SM_BLOT, 0, 12, 2, 0, 0, 0, 1, 0, 1, TESK_MODE_BLOT, 0, 0},
        // strips read their job first: the picker is cancelled
        {"strips without a job", SM_BLOT, 1, 12, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (auto& r : rows) {
        start(r.single_mode, r.elisa);
        ZO_INFO* info = zo_get_info_ptr();
        for (TESK_PLAN& p : info->tesk_plans) {
            p.ucDataSave = (uint8_t)r.data_save;
            p.bInUse = !r.not_in_use;
        }
        info->find_bands_done = r.bands_found;
        if (r.no_image) unload_unsaved();
        if (r.answer) ndtest_answer_alert(r.answer);
        if (r.elisa) ndtest_answer_files({});
        ndtest_clear_alerts();
        zo_cmd_tesk_result(win, r.id, 0);
        const auto& alerts = ndtest_alerts();
        EXPECT_EQ((int)alerts.size(), r.asked) << r.what;
        if (r.asked && !alerts.empty()) {
            EXPECT_EQ(alerts[0].text, zo_msg(ZO_MSG_MAY_LOSE_BANDS)) << r.what;
        }
        EXPECT_EQ(traced({"tesk_dispatch", "<Start>"}) > 0, r.started != 0) << r.what;
        EXPECT_EQ(traced({"tesk_cancel"}) > 0, r.cancelled != 0) << r.what;
        EXPECT_EQ(teskhelp_get_win() != nullptr, r.help != 0) << r.what;
        EXPECT_EQ(S_tesk_mode, r.tesk_mode) << r.what;
        EXPECT_EQ(ndtest_pending(), 0) << r.what;
    }
}

TEST_F(TeskResult, AStripRunReadsTheJobOfTheCommandLineOnlyWhenTheStoredChoiceSaysSo) {
    struct {
        int das_prompt;
        const char* xrazerir;
        const char* reader;
        const char* other;
    } rows[] = {
        {0, "job.xml", "zo_razerir_open", "zo_get_razerir"},
        {1, "job.xml", "zo_get_razerir", "zo_razerir_open"},
        {0, "", "zo_get_razerir", "zo_razerir_open"},
    };
    for (auto& r : rows) {
        start(SM_BLOT, 1);
        ZO_INFO* info = zo_get_info_ptr();
        info->DASprompt = r.das_prompt;
        std::strcpy(g_cXMLRazerir, r.xrazerir);
        // the picker is cancelled; a job of the command line that is not
        // there cannot be read
        if (std::strcmp(r.reader, "zo_get_razerir") == 0)
            ndtest_answer_files({});
        else
            ndtest_answer_alert(MH_OK);
        ndtest_clear_alerts();
        zo_cmd_tesk_result(win, 12, 0);
        EXPECT_GT(traced({r.reader}), 0) << r.das_prompt << " <" << r.xrazerir << ">";
        EXPECT_EQ(traced({r.other}), 0) << r.das_prompt << " <" << r.xrazerir << ">";
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_EQ(info->DASprompt, 1); // from now on the user is asked
        EXPECT_EQ(teskhelp_get_win(), nullptr);
    }
}

} // namespace
