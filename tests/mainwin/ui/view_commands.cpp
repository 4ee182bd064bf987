// The View and Help commands through the dispatcher: the result-view
// options open the panel of the analysis mode, Annotation switches the
// overlays off and on, the tools open in their modes, and the help
// documents go to the desktop's handler under the path the help folder
// gives, with the shell's code shown when one cannot be opened.

#include "tests/mainwin/ui/mainwin_fixture.h"

#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "display/ui/ui_tools.h"
#include "mainwin/ui/zo_cmd.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the View and Help commands through mainNfySelMenuBar and checks what each leaves behind:
// flags in the shared info, the windows open, the trace, the alerts and the documents given to the
// launcher. A panel is modal inside the dispatch call, so its answer has to be queued before the
// command is sent. The launcher is replaced by fake_launcher for each test, and its record and
// result live in these file variables, which SetUp resets.
std::vector<std::string> s_opened; // documents handed to the launcher
// Returned by fake_launcher for every document: 1 counts as opened, while 0 makes the help command
// show an alert.
int s_launcher_result = 1;

int fake_launcher(const char* document) {
    s_opened.push_back(document);
    return s_launcher_result;
}

class ViewCommands : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        // The trace goes to the install's own SLOG folder, where clear_trace empties it between
        // commands.
        SlogIni(install->file("SLOG").c_str());
        ndtest_clear_alerts();
        s_opened.clear();
        s_launcher_result = 1;
        win_shell_set_launcher(fake_launcher);
    }
    void TearDown() override {
        // Takes the fake out before the fixture goes, so later tests do not record into s_opened.
        win_shell_set_launcher(nullptr);
        ui_tools_deactivate();
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    void clear_trace() { write_file(install->file("SLOG/slglog.txt"), ""); }
    // Counts lines, not occurrences: a line holding the name twice adds one. The match is a plain
    // substring, so a longer word containing the name counts too.
    int traced(const std::string& name) const {
        std::istringstream lines(install->trace());
        std::string line;
        int n = 0;
        while (std::getline(lines, line))
            n += line.find(name) != std::string::npos;
        return n;
    }
    // help_folder: rewrites the read-only ini file with HelpDir=folder.
    void help_folder(const std::string& folder) {
        // The whole file is replaced, so the other keys are written again with HelpDir; WriteDir
        // keeps pointing at the test's writeable folder.
        write_file(install->file("tarvex7.ini"), "[ZO34]\nCompany=Example Lab\nHelpDir=" + folder +
                                                     "\nHomeDir=home/\nSplash=,\nTitle=Tarvex "
                                                     "Test\nWriteDir=" +
                                                     install->writeable() + "\n");
        // The setup is run again so that the new HelpDir takes effect. A failure here returns from
        // help_folder only, not from the test that called it.
        ASSERT_TRUE(SetupIniFileName());
    }
    std::vector<std::string> alert_texts() const {
        std::vector<std::string> v;
        for (const NdShownAlert& a : ndtest_alerts())
            v.push_back(a.text);
        return v;
    }

    ZO_INFO* info = nullptr;
};

TEST_F(ViewCommands, AnnotationTwiceRestoresTheOverlays) {
    load_image(40, 30, 1);
    // The two dispatches below are judged against this starting value, so the test stops if it is
    // not 0.
    ASSERT_EQ(info->annot_off, 0);
    mainNfySelMenuBar(win, ZO_CMD_ANNOTATION);
    EXPECT_EQ(info->annot_off, 1);
    mainNfySelMenuBar(win, ZO_CMD_ANNOTATION);
    EXPECT_EQ(info->annot_off, 0);
}

TEST_F(ViewCommands, TheToolsOpenInTheirModes) {
    load_image(40, 30, 1);
    mainNfySelMenuBar(win, ZO_CMD_ILLUSTRATOR);
    EXPECT_TRUE(ui_tools_annotating());
    // Closed before the loop, so the window counted there belongs to the command just sent.
    ui_tools_deactivate();
    for (int id : {ZO_CMD_SLICE, ZO_CMD_SURFACE_PLOT, ZO_CMD_HISTOGRAM}) {
        SCOPED_TRACE(id);
        mainNfySelMenuBar(win, id);
        EXPECT_TRUE(ui_tools_active());
        EXPECT_EQ(ndtest_count_windows("ui_tools", "ui_tools_win"), 1);
        // Without this the next command would start with the previous tool still open, and the
        // count of one would prove nothing.
        ui_tools_deactivate();
    }
}

TEST_F(ViewCommands, ViewOptionsOpenThePanelOfTheMode) {
    load_image(40, 30, 1);
    struct {
        int mode;
        int nsf;
        const char* panel;
        const char* traced; // what the panel's entry traces
    } rows[] = {
        {ZO_SPOTS, 1, "zo_view_spot_activate", "nsf 1"},
        {ZO_SPOTS, 0, "zo_view_spot_activate", "nsf 0"},
        {ZO_COLONIES, 1, "zo_view_col_activate", "nsf 0"}, // colonies always without
    };
    for (auto& r : rows) {
        for (int id : {ZO_CMD_PREFERENCES, ZO_CMD_VIEW_OPTIONS}) {
            SCOPED_TRACE(std::string(r.panel) + " by " + std::to_string(id));
            // Mode and flag are set again for each command, so both commands are judged from the
            // same state.
            info->analysis_mode = r.mode;
            g_bNSF = r.nsf;
            // Each count covers one command: without the clearing, the second command of a row
            // would find four panel lines instead of two.
            clear_trace();
            ndtest_answer_modal_result(0); // the panel, cancelled
            mainNfySelMenuBar(win, id);
            EXPECT_EQ(traced(r.panel), 2); // its entry and its exit
            EXPECT_EQ(traced(r.traced), 1);
        }
    }
    // The last row leaves the global at 1; it is put back for the tests that follow.
    g_bNSF = 0;
    // the band and blot panels, the blot panel with its strip switches in
    // an ELISA installation
    struct {
        int mode, elisa;
        const char* module;
        bool strip;
    } panels[] = {{ZO_BANDS, 1, "vw_bnd", false},
                  {ZO_BLOTS, 0, "vw_blt", false},
                  {ZO_BLOTS, 1, "vw_blt", true}};
    for (auto& p : panels) {
        for (int id : {ZO_CMD_PREFERENCES, ZO_CMD_VIEW_OPTIONS}) {
            SCOPED_TRACE(std::string(p.module) + " by " + std::to_string(id));
            info->analysis_mode = p.mode;
            g_bElisa = p.elisa;
            const std::string name = std::string(p.module) + "_win";
            // Runs while the panel is modal, inside the dispatch below, so the captured row and
            // name are still alive. It checks that the panel found by name is the modal one, then
            // leaves through child 3, which cancels.
            ndtest_answer_modal([&](ND_WIDGET w) {
                EXPECT_EQ(ndtest_find_window(p.module, name.c_str()), w);
                if (p.mode == ZO_BLOTS) {
                    // Child 4 holds a strip switch in the blot panel only, so the bands row skips
                    // this check. With elisa 0 it must be hidden, with elisa 1 visible.
                    EXPECT_EQ(ndvgm_is_visible(ndres_child(w, 4)) != 0, p.strip);
                }
                ndtest_press_child(w, 3);
            });
            mainNfySelMenuBar(win, id);
            EXPECT_EQ(ndtest_count_windows(p.module, name.c_str()), 0);
        }
    }
    g_bElisa = 0;
}

TEST_F(ViewCommands, HelpDocumentsGoToTheDesktopUnderTheHelpFolder) {
    const std::string abs = install->path() + "/docs";
    std::filesystem::create_directories(abs);
    std::filesystem::create_directories(install->file("help"));
    // The documents must exist in both folders, since a missing one is reported without asking the
    // launcher.
    for (const char* d : {"help/ZO_User_Guide.chm", "help/ZO_Tutorial.chm",
                          "docs/ZO_User_Guide.chm", "docs/ZO_Tutorial.chm"})
        write_file(install->file(d), "chm");
    struct {
        std::string folder;
        int id;
        std::string opened;
    } rows[] = {
        {"help/", ZO_CMD_HELP, "help/ZO_User_Guide.chm"},
        {"help", ZO_CMD_HELP, "help/ZO_User_Guide.chm"}, // the separator is supplied
        {"help/", ZO_CMD_USER_GUIDE, "help/ZO_User_Guide.chm"},
        {"help", ZO_CMD_TUTORIAL, "help/ZO_Tutorial.chm"},
        {abs + "/", ZO_CMD_TUTORIAL, abs + "/ZO_Tutorial.chm"},
        {abs, ZO_CMD_USER_GUIDE, abs + "/ZO_User_Guide.chm"},
    };
    // The folder is used as given, with one separator between it and the name: "help" and "help/"
    // both lead to "help/ZO_User_Guide.chm", and a full path stays full.
    for (auto& r : rows) {
        SCOPED_TRACE(r.folder + " " + std::to_string(r.id));
        help_folder(r.folder);
        // Emptied for each row, so the comparison also proves that the launcher was called just
        // once.
        s_opened.clear();
        mainNfySelMenuBar(win, r.id);
        EXPECT_EQ(s_opened, std::vector<std::string>{r.opened});
    }
    EXPECT_TRUE(alert_texts().empty());
}

TEST_F(ViewCommands, AHelpDocumentThatCannotBeOpenedShowsTheShellsCode) {
    std::filesystem::create_directories(install->file("help"));
    help_folder("help/");
    // missing: the launcher is not asked
    ndtest_answer_alert(1);
    mainNfySelMenuBar(win, ZO_CMD_HELP);
    EXPECT_TRUE(s_opened.empty());
    EXPECT_EQ(alert_texts(), std::vector<std::string>{"help error code: 2"});
    // present, but no handler can be started
    write_file(install->file("help/ZO_Tutorial.chm"), "chm");
    // The first alert is dropped, so the last comparison sees only the one from the tutorial.
    ndtest_clear_alerts();
    s_launcher_result = 0;
    ndtest_answer_alert(1);
    mainNfySelMenuBar(win, ZO_CMD_TUTORIAL);
    // The list was still empty after the missing guide, so this one entry is the tutorial: the
    // launcher was asked, and its 0 led to code 31.
    EXPECT_EQ(s_opened.size(), 1u);
    EXPECT_EQ(alert_texts(), std::vector<std::string>{"help error code: 31"});
}

} // namespace
