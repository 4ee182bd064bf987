// Start-up and shut-down: the built program started in test installations
// (its exit statuses, its trace and out-log), and the start-up run in this
// process through the test driver, for every kind of installation, with
// the main window it shows.

#include "mainwin/ui/zo_main.h"

#include "acquisition/tik_kit.h"
#include "core/info/zo_init.h"
#include "core/io_sweep.h"
#include "core/info/zo_prefs.h"
#include "core/kx_ini.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_rdinf.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_file.h"
#include "spots/info/zo_spot.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// run: the built program started in the installation with args and extra
// environment (after "env"); its exit status. Sanitizer reports end it
// with 86, apart from the program's own statuses.
int run(const TestInstall& inst, const std::string& args, const std::string& env = "") {
    std::string cmd = "cd '" + inst.path() + "' && ASAN_OPTIONS=\"${ASAN_OPTIONS}:exitcode=86\" " +
                      "env " + env + " HOME='" + inst.path() + "' timeout 120 '" +
                      TARVEX_BINARY_DIR "/app/tarvex' " + args +
                      " > output.txt 2>&1; echo $? > status.txt";
    std::system(cmd.c_str());
    return std::atoi(read_file(inst.file("status.txt")).c_str());
}

// The layout of a container file as the independent reader sees it.
std::string container_layout(const std::string& path) {
    std::string cmd = "/usr/bin/python3 '" TARVEX_SOURCE_DIR
                      "/tests/imagefiles/container_check.py' '" +
                      path + "' > '" + path + ".check' 2>&1; echo $? >> '" + path + ".check'";
    std::system(cmd.c_str());
    return read_file(path + ".check");
}

TEST(Process, WithoutItsIniFileTheProgramEndsWithStatusOne) {
    TestInstall inst("", false);
    EXPECT_EQ(run(inst, ""), ZO_EXIT_SETUP);
    EXPECT_NE(inst.trace().find("cannot read ini file"), std::string::npos);
    EXPECT_EQ(inst.trace().find(">>zo_main_activate"), std::string::npos);
}

TEST(Process, AColonyRunNeedingAUserEndsWithStatusOneAndNoDisplay) {
    TestInstall inst("SingleMode=colony");
    std::string log = inst.file("out.txt");
    // no display at all: an unattended run must not need one
    EXPECT_EQ(
        run(inst, "-tesk -log '" + log + "'", "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb"),
        ZO_EXIT_SETUP);
    EXPECT_NE(read_file(log).find(
                  "Colony Tesk preferences require manual intervention. Cannot continue."),
              std::string::npos)
        << read_file(inst.file("output.txt"));
    std::string trace = inst.trace();
    EXPECT_NE(trace.find("tesk prefs require intervention"), std::string::npos);
    EXPECT_EQ(trace.find(">>zo_main_activate"), std::string::npos); // no window
}

TEST(Process, AnUnattendedRunThatEndsEarlyEndsWithStatusTwo) {
    TestInstall inst("SingleMode=colony");
    ASSERT_TRUE(inst.enter());
    // a colony plan that needs nobody: named images opened, plates defined
    // automatically, nothing to detect, edit or filter by hand
    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    TESK_PLAN* plan = &info->tesk_plans[3];
    plan->How_obtain = 1;
    std::strcpy(plan->root_name, "plate");
    plan->bDefineAuto = 1;
    plan->Rotate = plan->Flip = plan->Comments = plan->Detect = plan->Filter = 0;
    plan->EditObjs = plan->bEditFiltered = 0;
    info->filt_prefs[3].count = 20;
    ASSERT_EQ(zo_prep_prefs_and_write((inst.writeable() + "zo_initC.prf").c_str(), info), 1);

    std::string log = inst.file("out.txt");
    EXPECT_EQ(run(inst, "-tesk -log '" + log + "'"), ZO_EXIT_RUN_FAILED)
        << read_file(inst.file("output.txt"));
    std::string trace = inst.trace();
    EXPECT_NE(trace.find("done with tesk auto run"), std::string::npos);
    EXPECT_EQ(read_file(log).find("require manual intervention"), std::string::npos);
}

// An image or job path longer than a path may be, named for an unattended
// run: nothing is run, standard error and the out-log say which option was
// refused and the limit, and the run ends as one that did not do what it
// was asked (2), not as a plan that needs a user (1).
// An image's path is held to the 256 characters of the image path it
// becomes, a job's to 259.
TEST(Process, AnUnattendedRunRefusesAnImageOrJobPathTooLong) {
    const struct {
        const char* option;
        size_t length;
        const char* limit;
    } cases[] = {{"-image", 257, "256"}, {"-xrazerir", 300, "259"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TestInstall inst("SingleMode=colony");
        const std::string path = "/" + std::string(c.length - 1, 'p');
        const std::string log = inst.file("out.txt");
        EXPECT_EQ(run(inst, "-tesk -log '" + log + "' " + c.option + " " + path),
                  ZO_EXIT_RUN_FAILED);
        const std::string said = read_file(inst.file("output.txt"));
        const std::string refused = std::string(c.option) + " path " + path +
                                    " is refused: a path may hold at most " + c.limit +
                                    " characters";
        EXPECT_NE(said.find("tarvex: the " + refused + "\n"), std::string::npos) << said;
        EXPECT_EQ(read_file(log), "The " + refused + ".\n");
    }
}

// A strip installation whose layout database cannot be read cannot start;
// with no window yet, the trace and the standard error name the file and
// say why.
TEST(Process, AnUnreadableLayoutDatabaseIsNamedWithItsReason) {
    const struct {
        const char* what;
        bool folder;       // the name is taken by a folder
        const char* bytes; // else the file's bytes
        const char* why;
    } cases[] = {
        {"damaged", false, "xyz", "damaged"},
        {"a folder", true, "", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestInstall inst("SingleMode=elisa");
        const std::string db = inst.writeable() + "layoutDB.bdb";
        if (c.folder)
            fs::create_directories(db + "/x");
        else
            write_file(db, c.bytes);
        EXPECT_EQ(run(inst, ""), ZO_EXIT_SETUP);
        const std::string said = read_file(inst.file("output.txt"));
        EXPECT_NE(said.find("cannot read the layout database " + db + ": "), std::string::npos)
            << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        const std::string trace = inst.trace();
        EXPECT_NE(trace.find("LayoutDB init error: <" + db + "> "), std::string::npos);
        EXPECT_EQ(trace.find(">>zo_main_activate"), std::string::npos);
    }
}

TEST(Process, AStartWithoutAModeUsesTheSharedPreferencesAndClosesCleanly) {
    TestInstall inst;
    EXPECT_EQ(run(inst, "", "TARVEX_TEST_CLOSE_AFTER_START=1"), ZO_EXIT_OK)
        << read_file(inst.file("output.txt"));
    std::string trace = inst.trace();
    EXPECT_NE(trace.find("zo_init.prf"), std::string::npos);
    EXPECT_NE(trace.find("<<zo_analysis_set: "), std::string::npos);
    EXPECT_NE(trace.find("close request"), std::string::npos);
    // the close wrote the preferences file of the mode, which the
    // independent reader takes for a container of one preferences block
    std::string layout = container_layout(inst.writeable() + "zo_init.prf");
    EXPECT_NE(layout.find("file "), std::string::npos) << layout;
    EXPECT_NE(layout.find("token 55 "), std::string::npos) << layout;
    EXPECT_EQ(layout.substr(layout.size() - 2), "0\n") << layout;
}

// The report files a report window killed in an earlier run left go at
// the next start: here a process that held them, as a report window holds
// its files, killed. One that a window of a run still alive shows (held by
// this test's process) stays however old. A file written less than a day
// ago goes too when no other program runs in the folder, and stays while
// one does (it may be that program's write, which holds nothing).
TEST(Process, AStartSweepsTheReportFilesOfKilledWindowsOnly) {
    for (bool other_runs : {false, true}) {
        SCOPED_TRACE(other_runs ? "another program runs" : "alone");
        TestInstall inst;
        const std::string w = inst.writeable();
        const std::string report = w + "tvx11111.tmp", xml = w + "tvx11111.xml";
        const std::string shown = w + "tvx22222.tmp", fresh = w + "tvx33333.tmp";
        for (const std::string& f : {report, xml, shown, fresh})
            write_file(f, "a report");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t window = fork();
        if (window == 0) {
            const int a = win_hold_file(report.c_str(), 0), b = win_hold_file(xml.c_str(), 0);
            const char held = a >= 0 && b >= 0 ? 'y' : 'n';
            if (write(ready[1], &held, 1) != 1) _exit(1);
            pause();
            _exit(0);
        }
        ASSERT_GT(window, 0);
        char held = 0;
        ASSERT_EQ(read(ready[0], &held, 1), 1);
        close(ready[0]);
        close(ready[1]);
        EXPECT_EQ(held, 'y');
        kill(window, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(window, &status, 0), window);
        const auto two_days = std::chrono::hours(48);
        for (const std::string& f : {report, xml, shown})
            fs::last_write_time(f, fs::file_time_type::clock::now() - two_days);
        const int hold = win_hold_file(shown.c_str(), 0);
        ASSERT_GE(hold, 0);
        const int other = other_runs ? win_hold_shared((w + IO_SWEEP_RUNNING).c_str(), 1) : -1;
        EXPECT_EQ(other >= 0, other_runs);
        EXPECT_EQ(run(inst, "", "TARVEX_TEST_CLOSE_AFTER_START=1"), ZO_EXIT_OK)
            << read_file(inst.file("output.txt"));
        win_hold_release(other);
        win_hold_release(hold);
        EXPECT_FALSE(fs::exists(report));
        EXPECT_FALSE(fs::exists(xml));
        EXPECT_TRUE(fs::exists(shown));
        EXPECT_EQ(fs::exists(fresh), other_runs);
    }
}

// The scanner library as the machine has it (no SANE_CONFIG_DIR: every
// backend the system lists, some of which crash when ended after their own
// statics are gone): the window road and an unattended camera run both
// start the library, and both end with the program's own status, the
// library ended before the process ends. The backends' own allocations,
// unloaded with the library, are no leak of ours to report.
TEST(Process, WithTheMachinesScannerLibraryEachRoadEndsWithItsOwnStatus) {
    const std::string machine =
        "-u SANE_CONFIG_DIR ASAN_OPTIONS=\"${ASAN_OPTIONS}:exitcode=86:detect_leaks=0\" ";
    {
        TestInstall inst("SingleMode=elisa");
        EXPECT_EQ(run(inst, "", machine + "TARVEX_TEST_CLOSE_AFTER_START=1"), ZO_EXIT_OK)
            << read_file(inst.file("output.txt"));
        const std::string trace = inst.trace();
        EXPECT_NE(trace.find("#Twain Devs"), std::string::npos);
        EXPECT_NE(trace.find("close request"), std::string::npos);
        EXPECT_NE(trace.find("scanner library ended 1"), std::string::npos);
    }
    TestInstall inst("SingleMode=colony");
    ASSERT_TRUE(inst.enter());
    // one plate photographed by the camera the system does not have
    write_file(inst.writeable() + "devices.ini",
               "[ZO34]\nCamera=TVX910\nTVX910_Name=TestCam\nTVX910_DataSource=test:0\n");
    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    TESK_PLAN* plan = &info->tesk_plans[3];
    plan->How_obtain = 2;
    std::strcpy(plan->root_name, "plate");
    plan->iNumImages = 1;
    plan->bDefineAuto = 1;
    plan->Rotate = plan->Flip = plan->Comments = plan->Detect = plan->Filter = 0;
    plan->EditObjs = plan->bEditFiltered = 0;
    info->filt_prefs[3].count = 20;
    ASSERT_EQ(zo_prep_prefs_and_write((inst.writeable() + "zo_initC.prf").c_str(), info), 1);
    const std::string log = inst.file("out.txt");
    // the plate was not photographed: the run says it ended early
    EXPECT_EQ(run(inst, "-tesk -log '" + log + "'", machine), ZO_EXIT_RUN_FAILED)
        << read_file(log) << read_file(inst.file("output.txt"));
    EXPECT_NE(inst.trace().find("scanner library ended 1"), std::string::npos);
}

// An installation kind with what its main window shows.
struct KIND {
    const char* name;     // SingleMode word ("none": no entry)
    const char* children; // children 0, 1, 6, 7, 8, 10, 11 shown (1) or hidden (0)
    const char* toolbar;  // the 21 toolbar buttons shown
    const char* modes;    // the four mode buttons switched on
    int selection_label;  // zo_msg text of the selection label
    int das;              // the DAS panel's buttons are attached
    int width_percent;    // of the screen
    const char* prefs;    // the preferences file
};
const char* const kAllTools = "111111111111111111111";
const KIND kKinds[] = {
    {"none", "1111000", kAllTools, "1000", 119, 0, 70, "zo_init.prf"},
    {"1d", "0101000", kAllTools, "1000", 119, 0, 70, "zo_init1.prf"},
    {"2d", "0101000", kAllTools, "0100", 120, 0, 70, "zo_init2.prf"},
    {"colony", "0001010", "111111110111111000111", "0001", 122, 0, 70, "zo_initC.prf"},
    {"zebra", "0001010", "111111110111111000111", "0001", 190, 0, 70, "zo_initC.prf"},
    {"blot", "0101000", kAllTools, "0010", 121, 0, 70, "zo_initB.prf"},
    {"elisa", "0000000", "000001100000000000010", "0010", 121, 1, 90, "zo_initB.prf"},
    {"nsf", "0101000", kAllTools, "0100", 120, 1, 70, "zo_init2.prf"},
};

class StartUp : public ::testing::TestWithParam<KIND> {};

TEST_P(StartUp, ShowsTheWindowOfTheInstallationAndSavesItsPreferences) {
    const KIND& k = GetParam();
    std::string mode_line =
        std::string(k.name) == "none" ? "" : std::string("SingleMode=") + k.name;
    TestInstall inst(mode_line);
    inst.enter(false); // start-up does the rest, as in a new process
    fs::create_directories(TARVEX_BINARY_DIR "/test-artifacts");
    std::string png = std::string(TARVEX_BINARY_DIR "/test-artifacts/mainwin-") + k.name + ".png";
    fs::remove(png);

    ndtest_at_main_loop([&] {
        ND_WIDGET win = zo_get_main_window();
        ASSERT_NE(win, nullptr);
        std::string shown, tools, modes;
        for (int c : {0, 1, 6, 7, 8, 10, 11})
            shown += ndvgm_is_visible(ndres_child(win, c)) ? '1' : '0';
        ND_WIDGET toolbar = ndres_child(win, ZO_MAIN_TOOLBAR);
        for (int i = 0; i < ZO_TOOLBAR_BUTTONS; i++)
            tools += ndvgm_is_visible(ndres_child(toolbar, i)) ? '1' : '0';
        for (int i = 0; i < 4; i++)
            modes += ndtkit_toggle_get(ndres_child(ndres_child(win, ZO_MAIN_MODES), i)) ? '1' : '0';
        EXPECT_EQ(shown, k.children);
        EXPECT_EQ(tools, k.toolbar);
        EXPECT_EQ(modes, k.modes);
        char label[128];
        ndtkit_widget_text(ndres_child(win, ZO_MAIN_SEL_LABEL), label, sizeof label);
        EXPECT_STREQ(label, zo_msg(k.selection_label));
        EXPECT_EQ(S_daspanel_ptr != nullptr, k.das != 0);
        ND_RECT screen, g;
        ndvgm_screen_rect(&screen);
        ndvgm_window_get_geometry(win, &g);
        EXPECT_NEAR(g.w, screen.w * k.width_percent / 100.0, 1.0);
        EXPECT_NEAR(g.h, screen.h * 0.8, 1.0);
        EXPECT_EQ(ndtest_grab(win, png.c_str()), 1);
        ndtest_close(win);
    });
    char arg0[] = "tarvex";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(zo_main(1, argv), ZO_EXIT_OK);
    EXPECT_TRUE(fs::exists(png));
    EXPECT_NE(inst.trace().find(k.prefs), std::string::npos);
    std::string layout = container_layout(inst.writeable() + k.prefs);
    EXPECT_NE(layout.find("token 55 "), std::string::npos) << layout;
    EXPECT_EQ(layout.substr(layout.size() - 2), "0\n") << layout;
}

TEST(StartUpInProcess, IniEntriesReachTheirSettings) {
    TestInstall inst("SingleMode=ELISA\nDeveloper=Yes\nDefaultResolution=300\nDefaultScaling=-4\n"
                     "Locale=EU\nTeskExportDir=/exports/\nZebraDebug=no");
    inst.enter(false);
    ndtest_at_main_loop([] {
        ND_WIDGET win = zo_get_main_window();
        ND_WIDGET toolbar = ndres_child(win, ZO_MAIN_TOOLBAR);
        // the developer of a strip installation keeps every button
        for (int i = 0; i < ZO_TOOLBAR_BUTTONS; i++)
            EXPECT_TRUE(ndvgm_is_visible(ndres_child(toolbar, i))) << i;
        EXPECT_TRUE(ndvgm_is_visible(ndres_child(win, ZO_MAIN_SELECTION)));
        ndtest_close(win);
    });
    char arg0[] = "tarvex";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(zo_main(1, argv), ZO_EXIT_OK);
    EXPECT_EQ(g_SingleMode, SM_BLOT);
    EXPECT_EQ(g_bElisa, 1);
    EXPECT_EQ(g_bDeveloper, 1);
    EXPECT_EQ(g_bZebraDebug, 0);
    EXPECT_EQ(tik_get_default_res(), 300);
    EXPECT_EQ(tik_get_default_scale(), -4);
    EXPECT_STREQ(g_cTeskExportDir, "/exports/");
    EXPECT_STREQ(g_cTeskOffsetsFile, "tesk_offsets.csv");
    ND_PRINT_SETTINGS page;
    ndvgm_print_get_defaults(&page);
    EXPECT_EQ(page.paper_type, 15); // not a US locale: A4
}

// The window says which path of its command line it did not take, before
// anything else: no image opens, and the job named is not the job a strip
// run then offers.
TEST(StartUpInProcess, AnImageOrJobPathTooLongIsSaidInTheWindow) {
    TestInstall inst;
    inst.enter(false);
    const std::string image = "/" + std::string(257, 'i'), job = "/" + std::string(270, 'j');
    ndtest_answer_alert(MH_OK);
    ndtest_answer_alert(MH_OK);
    std::string opened = "?";
    ndtest_at_main_loop([&] {
        opened = zo_get_info_ptr()->img_path;
        ndtest_close(zo_get_main_window());
    });
    std::string a0 = "tarvex", a1 = "-image", a3 = "-xrazerir";
    char* argv[] = {a0.data(), a1.data(),          (char*)image.c_str(),
                    a3.data(), (char*)job.c_str(), nullptr};
    ASSERT_EQ(zo_main(5, argv), ZO_EXIT_OK);
    EXPECT_EQ(opened, "");
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    const std::string paths[] = {image, job};
    const int limits[] = {256, 259}; // the image path's, the job path's
    for (int i = 0; i < 2; i++) {
        char text[1024];
        std::snprintf(text, sizeof text, zo_msg(ZO_MSG_NAME_TOO_LONG), paths[i].c_str(), limits[i]);
        EXPECT_EQ(ndtest_alerts()[i].kind, NDGW_ALERT_ERROR);
        EXPECT_EQ(ndtest_alerts()[i].text, text);
    }
}

// pixel_size: the pixel size of the header of the image at path, as
// "mantissa exponent".
std::string pixel_size(const std::string& path) {
    IMG_INFO got{};
    ANALYSIS_ITEM** list = nullptr;
    const int n = io_read_inf(path.c_str(), &list);
    for (int i = 0; i < n; i++)
        if (list[i] && list[i]->analysis_type == AT_IMG_INFO && list[i]->analysis_ptr)
            got = *(IMG_INFO*)list[i]->analysis_ptr;
    if (n > 0) io_free_item_list(list, n);
    return std::to_string(got.x_resolution) + " " + std::to_string(got.x_scale) + ", " +
           std::to_string(got.y_resolution) + " " + std::to_string(got.y_scale);
}

// The default resolution is asked and shown in dots per inch with no image
// open, kept as the default pixel size, and what the next start gives every
// image without a resolution of its own: a JPEG without a density, an NSF
// image and the NSF composites. Untouched, it is 0.085 mm.
TEST(StartUpInProcess, TheDefaultResolutionTypedIsWhatImagesWithoutOneGet) {
    const struct {
        const char* typed; // null: the dialog confirmed as shown
        bool kept;         // false: the ini cannot be written
        const char* shown_after;
        const char* pixel; // "mantissa exponent", x then y
    } cases[] = {
        {nullptr, true, "299", "85 -3, 85 -3"},
        {"600", true, "605", "42 -3, 42 -3"}, // 0.042 mm: 600 dpi cut to whole micrometres
        // said, and given until the program is closed, not after
        {"600", false, "299", "85 -3, 85 -3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed ? c.typed : "as shown") + (c.kept ? "" : ", not kept"));
        TestInstall inst;
        inst.enter(false);
        const std::string ini = inst.writeable() + "tarvexw.ini";
        const std::string jpeg = inst.file("nodensity.jpg");
        ASSERT_EQ(run_command("/usr/bin/python3 -c \"from PIL import Image; "
                              "Image.new('L', (40, 30), 90).save('" +
                                  jpeg + "')\"",
                              nullptr),
                  0);
        char arg0[] = "tarvex";
        char* argv[] = {arg0, nullptr};
        // the first start: the dialog with no image open
        std::string shown;
        int session = 0;
        ndtest_clear_alerts();
        ndtest_at_main_loop([&] {
            ND_WIDGET win = zo_get_main_window();
            ndtest_answer_modal([&](ND_WIDGET w) {
                char t[64];
                ndtkit_widget_text(ndres_child(w, 0), t, sizeof t);
                shown = t;
                if (c.typed) ndtest_type(ndres_child(w, 0), c.typed);
                if (!c.kept) {
                    // a file the ini's replacement cannot be written over
                    fs::rename(ini, ini + ".aside");
                    fs::create_directory(ini);
                    ndtest_answer_alert(MH_OK);
                }
                ndtest_press_child(w, 2);
            });
            ndtest_menu(win, ZO_CMD_RESOLUTION);
            session = tik_get_default_res();
            ndtest_close(win);
        });
        ASSERT_EQ(zo_main(1, argv), ZO_EXIT_OK);
        EXPECT_EQ(shown, "299");               // 0.085 mm
        EXPECT_EQ(session, c.typed ? 42 : 85); // from the moment it is typed
        EXPECT_EQ(ndtest_pending(), 0);
        if (!c.kept) {
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            EXPECT_NE(ndtest_alerts()[0].text.find(ini), std::string::npos)
                << ndtest_alerts()[0].text;
            fs::remove(ini);
            fs::rename(ini + ".aside", ini);
        } else {
            EXPECT_TRUE(ndtest_alerts().empty());
        }
        // the next start reads the ini afresh
        tik_set_default(1, 0);
        std::string shown_after, imported, nsf_image;
        ndtest_at_main_loop([&] {
            ND_WIDGET win = zo_get_main_window();
            ZO_INFO* info = zo_get_info_ptr();
            ndtest_answer_modal([&](ND_WIDGET w) {
                char t[64];
                ndtkit_widget_text(ndres_child(w, 0), t, sizeof t);
                shown_after = t;
                ndtest_press_child(w, 3); // Cancel
            });
            ndtest_menu(win, ZO_CMD_RESOLUTION);
            ndtest_answer_files({jpeg});
            ndtest_answer_files({inst.file("imported.tvx")});
            ndtest_menu(win, ZO_CMD_IMPORT_JPEG);
            imported = info->img_path;
            // an NSF image is given the default as its resolution
            if (info->img_info) {
                IMG_INFO kept = *info->img_info;
                zo_nsf_setresolution(info);
                nsf_image = std::to_string(info->img_info->x_resolution) + " " +
                            std::to_string(info->img_info->x_scale) + ", " +
                            std::to_string(info->img_info->y_resolution) + " " +
                            std::to_string(info->img_info->y_scale);
                *info->img_info = kept;
                info->img_edited = 0;
            }
            ndtest_close(win);
        });
        ASSERT_EQ(zo_main(1, argv), ZO_EXIT_OK);
        EXPECT_EQ(shown_after, c.shown_after);
        ASSERT_EQ(imported, inst.file("imported.tvx"));
        EXPECT_EQ(pixel_size(imported), c.pixel);
        EXPECT_EQ(nsf_image, c.pixel);
        // the NSF composites of a series of such JPEGs
        ASSERT_EQ(io_jpeg_nsfinit(40, 30, "series", inst.path().c_str()), 1);
        ASSERT_EQ(
            io_jpeg_convert(jpeg.c_str(), inst.file("nsf1.tvx").c_str(), 0, 4, 1, 1, JPG_NSF_RUN),
            JPEG_OK);
        ASSERT_EQ(io_jpeg_nsffini(1), 1);
        EXPECT_EQ(pixel_size(inst.file("seriesAvg.tvx")), c.pixel);
        EXPECT_EQ(ndtest_pending(), 0);
    }
}

TEST(StartUpInProcess, TheCommandLineModeWinsOverTheIni) {
    TestInstall inst("SingleMode=1d");
    inst.enter(false);
    ndtest_at_main_loop([] {
        EXPECT_EQ(zo_analysis_mode(), ZO_COLONIES);
        ndtest_close(zo_get_main_window());
    });
    char arg0[] = "tarvex", arg1[] = "-mode", arg2[] = "zebra";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    ASSERT_EQ(zo_main(3, argv), ZO_EXIT_OK);
    EXPECT_TRUE(fs::exists(inst.writeable() + "zo_initC.prf"));
    EXPECT_FALSE(fs::exists(inst.writeable() + "zo_init1.prf"));
}

void PrintTo(const KIND& k, std::ostream* os) {
    *os << k.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, StartUp, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
