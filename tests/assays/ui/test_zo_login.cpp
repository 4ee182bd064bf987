// The maintenance password through the main window's commands 2181 and
// 2182 and the test driver, and the alerts of the job-loading codes.

#include "assays/ui/zo_elisa_job.h"
#include "assays/ui/zo_login.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "mainwin/ui/zo_cmd.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Scripts the password panel and the alerts in advance, then runs the code that opens them and
// checks what was recorded. answer() registers a callback for the next modal panel; while it runs
// it fills title, shown and notice, which the tests read once the call under test has returned. An
// answer must therefore be queued before the login or a menu command is started, and the members
// keep the values of the last panel that ran. The job-code test goes through alerts alone.
class Login : public MainWindow {
  protected:
    void SetUp() override { open(SM_BLOT, 1); }
    // answer: the panel's steps: the text typed (null: nothing) and how it
    // ends (1 OK, 0 Escape); notes whether the notice showed and the title
    void answer(const char* typed, int ok) {
        // The callback copies the pointer typed, not the text, so the string has to outlive the
        // panel, as the literals here do. Children 0, 1 and 2 of the panel serve as text field, OK
        // button and notice, and they are read before the press or key that ends the panel.
        ndtest_answer_modal([=, this](ND_WIDGET w) {
            char title[128];
            ndvgm_window_get_title(w, title, sizeof title);
            this->title = title;
            notice = ndvgm_is_visible(ndres_child(w, 2));
            if (typed) {
                ndtest_type(ndres_child(w, 0), typed);
                shown = ndtest_field_display(ndres_child(w, 0));
            }
            if (ok)
                ndtest_press_child(w, 1);
            else
                ndtest_key(w, NDKEY_ESCAPE);
        });
    }
    std::string title, shown;
    // -1 means that no panel has run yet, so a check for 0 or 1 fails if the first panel never
    // opens.
    int notice = -1;
};

// OK on an empty field counts as cancelled, not as wrong, and Escape cancels even with the right
// password typed. The row of 21 characters is the 11-character password followed by its first ten
// characters again, so comparing only the beginning would let it through.
TEST_F(Login, ThePasswordIsComparedExactly) {
    struct {
        const char* what;
        const char* typed;
        int ok, result;
    } rows[] = {
        {"exact", "tovaLuri592", 1, LOGIN_ACCEPTED},
        {"another case", "TOVALURI592", 1, LOGIN_WRONG},
        {"one more character", "tovaLuri5920", 1, LOGIN_WRONG},
        {"empty", "", 1, LOGIN_CANCELLED},
        {"Escape", "tovaLuri592", 0, LOGIN_CANCELLED},
        {"21 characters", "tovaLuri592tovaLuri59", 1, LOGIN_WRONG},
    };
    for (auto& r : rows) {
        answer(r.typed, r.ok);
        EXPECT_EQ(zo_login_activate(win, 0, 0), r.result) << r.what;
        EXPECT_EQ(title, "Enter password for LayoutDB maintenance");
        // the field shows a mask, never the characters typed
        EXPECT_EQ(shown.find_first_of("tovaLuri592TOVALURI"), std::string::npos) << r.what;
        // Complements the mask check above: a display that stayed empty would hold no typed
        // character either, so typed text must also leave something visible.
        EXPECT_EQ(shown.empty(), std::string(r.typed).empty()) << r.what;
        EXPECT_EQ(notice, 0) << r.what;
    }
    answer("x", 0);
    zo_login_activate(win, 0, 1);
    EXPECT_EQ(notice, 1); // only the rebuild shows its notice
}

TEST_F(Login, TheCommandsSayAWrongPasswordAndNothingElse) {
    struct {
        const char* typed;
        int ok;
        std::vector<std::string> alerts;
    } rows[] = {
        {"tovaluri592", 1, {"That password is not correct"}},
        {"", 1, {}},
        {"tovaLuri592", 0, {}},
    };
    for (int id : {2181, 2182})
        for (auto& r : rows) {
            answer(r.typed, r.ok);
            // One list gives both the number of replies queued and the texts expected, so a row
            // with no alerts queues no reply.
            for (size_t i = 0; i < r.alerts.size(); i++)
                ndtest_answer_alert(MH_OK);
            ndtest_clear_alerts();
            mainNfySelMenuBar(win, id);
            std::vector<std::string> shown;
            for (auto& a : ndtest_alerts())
                shown.push_back(a.text);
            EXPECT_EQ(shown, r.alerts) << id << " <" << r.typed << ">";
            EXPECT_EQ(notice, id == 2181) << id;
            EXPECT_TRUE(ndvgm_window_is_alive(win));
        }
    // the right password: Add Aliases asks for its file
    answer("tovaLuri592", 1);
    // The empty list answers the file picker without a file. The picker's recorded title is then
    // the proof that the password was accepted.
    ndtest_answer_files({});
    mainNfySelMenuBar(win, 2182);
    ASSERT_FALSE(ndtest_pickers().empty());
    EXPECT_EQ(ndtest_pickers().back().title, "Select a CSV file of aliases...");
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(Login, TheRebuildClosesTheProgramAndAFaultySourceChangesNothing) {
    write_file(install->file("writeable/dotlineconfig.ini"),
               "AlphaDia, apddbcrl, 2, PC, NC, 1000, 60, 3, 1, 2, 3\n");
    write_file(install->file("writeable/dotlineCSV.csv"), "header\n1,apddbcrl,P,A,L,12,a\n");
    write_file(install->file("writeable/layoutDB.bdb"), "the old database");
    answer("tovaLuri592", 1);
    ndtest_answer_alert(MH_OK);
    ndtest_clear_alerts();
    mainNfySelMenuBar(win, 2181);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "Bad # of dots on CSV file line 2");
    EXPECT_EQ(read_file(install->file("writeable/layoutDB.bdb")), "the old database");
    // A refused password leaves the window alive, but once the rebuild has been let in the window
    // closes even though the source was rejected and the database kept.
    EXPECT_FALSE(ndvgm_window_is_alive(win));
}

TEST_F(Login, JobCodesShowTheirTexts) {
    const char* unknown = "Unknown DAS-Elisa system error";
    struct {
        int code;
        const char* text;
    } rows[] = {
        {0, nullptr},
        {1, nullptr},
        {2, "Cannot determine the Tarvex Writeable Folder"},
        {3, "Cannot find the 'img' Folder"},
        {4, unknown},
        {9, "Cannot read the XML file"},
        {10, "A required node of the XML file is NULL"},
        {11, "The file selected is not a Razerir.XML file"},
        {12, "The file selected is not a Layout.XML file"},
        {13, "Not enough memory for struct allocation"},
        {14, "The file has too many Patients. Maximum 50"},
        {15, "The file has too many SessionInfo nodes"},
        {16, "The file has no assays with image strips.\nPlease ensure you have loaded the "
             "correct RazeRir.xml file."},
        {17, unknown},
        {18, "Cannot create part of the output folder"},
        {19, "The specified folder has no JPG files"},
        {20, "The file has too many assays. Maximum 50"},
        {250, unknown},
    };
    for (auto& r : rows) {
        // A null text marks a code that must stay silent, so no reply is queued for it; gaps in
        // the numbering such as 4 and 17 still show the general text.
        if (r.text) ndtest_answer_alert(MH_OK);
        ndtest_clear_alerts();
        zo_elisa_error(r.code);
        if (!r.text) {
            EXPECT_TRUE(ndtest_alerts().empty()) << r.code;
            continue;
        }
        ASSERT_EQ(ndtest_alerts().size(), 1u) << r.code;
        EXPECT_EQ(ndtest_alerts()[0].text, r.text);
        EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_INFO);
    }
}

} // namespace
