// Printing: a whole window to a PostScript file, the question before an
// existing file is replaced, the default page of the locale and the photo
// printer's settings.

#include "display/ui/ui_print.h"

#include "core/kx_ini.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class Printing : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        win = ndvgm_load_window("zo_main", "zo_main_win");
        ASSERT_NE(win, nullptr);
        WIN_Init(win);
        ndvgm_window_show(win);
        ndvgm_print_get_defaults(&defaults);
    }
    void TearDown() override {
        ndvgm_window_destroy(win);
        EXPECT_EQ(ndtest_pending(), 0);
        // every print leaves the default page and the error-trap chain as it found them
        ND_PRINT_SETTINGS now;
        ndvgm_print_get_defaults(&now);
        EXPECT_EQ(std::memcmp(&now, &defaults, sizeof now), 0);
        EXPECT_EQ(*ndcore_err_chain(), nullptr);
    }
    static bool ghostscript_renders(const std::string& ps) {
        std::string cmd =
            "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage '" + ps + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    ND_WIDGET win = nullptr;
    ND_PRINT_SETTINGS defaults{};
    TempDir dir;
};

TEST_F(Printing, AWindowPrintedToAFileIsPostScriptThatGhostscriptRenders) {
    std::string ps = dir.file("lanes.ps");
    ndtest_answer_print(1, ND_DEST_FILE);
    ndtest_answer_files({ps});
    ui_print_window(win, dir.path().c_str());
    ASSERT_TRUE(fs::exists(ps));
    EXPECT_EQ(read_file(ps).compare(0, 4, "%!PS"), 0);
    EXPECT_TRUE(ghostscript_renders(ps));
    EXPECT_EQ(ndvgm_window_is_maximized(win), 0); // restored after the print
    ASSERT_FALSE(ndtest_pickers().empty());
    EXPECT_EQ(ndtest_pickers().back().name, "lanes.ps");
    EXPECT_EQ(ndtest_pickers().back().folder, dir.path());

    // a window that was maximised stays so
    ndvgm_window_maximize(win);
    ndtest_answer_print(0, ND_DEST_FILE);
    ui_print_window(win, nullptr);
    EXPECT_EQ(ndvgm_window_is_maximized(win), 1);
}

TEST_F(Printing, AnExistingFileIsReplacedOnlyAfterYes) {
    std::string ps = dir.file("lanes.ps");
    write_file(ps, "old");
    ndtest_answer_print(1, ND_DEST_FILE);
    ndtest_answer_files({ps});
    ndtest_answer_alert(1); // No
    ui_print(ndres_child(win, 2), nullptr, nullptr, nullptr);
    EXPECT_EQ(read_file(ps), "old");
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_NE(ndtest_alerts()[0].text.find(ps), std::string::npos);

    ndtest_answer_print(1, ND_DEST_FILE);
    ndtest_answer_files({ps});
    ndtest_answer_alert(2); // Yes
    ND_RECT part{0, 0, 120, 80};
    ui_print(ndres_child(win, 2), nullptr, &part, nullptr);
    EXPECT_EQ(read_file(ps).compare(0, 4, "%!PS"), 0);
    EXPECT_TRUE(ghostscript_renders(ps));
}

TEST_F(Printing, CancelledDialogsPrintNothing) {
    std::string ps = dir.file("lanes.ps");
    ndtest_answer_print(0, ND_DEST_FILE);
    ui_print(win, nullptr, nullptr, nullptr);
    ndtest_answer_print(1, ND_DEST_FILE);
    ndtest_answer_files({}); // the file picker cancelled
    ui_print(win, nullptr, nullptr, nullptr);
    EXPECT_FALSE(fs::exists(ps));
    EXPECT_EQ(ndtest_pickers().back().folder, ".");
}

TEST_F(Printing, ThePaperFollowsTheLocale) {
    ui_print_pagesetup(0);
    ND_PRINT_SETTINGS s;
    ndvgm_print_get_defaults(&s);
    EXPECT_EQ(s.paper_type, 15);
    ui_print_pagesetup(1);
    ndvgm_print_get_defaults(&s);
    EXPECT_EQ(s.paper_type, 1);
    defaults = s;
}

TEST_F(Printing, ThePhotoPrinterOfTheIniFile) {
    // an installation whose writeable ini says which photo printer there is
    fs::create_directories(dir.path() + "/w");
    write_file(dir.file("tarvex7.ini"), "[ZO34]\nCompany=Lab\nHelpDir=help/\nHomeDir=home/\n"
                                        "Splash=,\nTitle=T\nWriteDir=" +
                                            dir.path() + "/w/\n");
    std::string old = fs::current_path().string();
    fs::current_path(dir.path());
    ASSERT_TRUE(SetupIniFileName());
    struct {
        const char* entry; // null: no entry
        int prints;
    } rows[] = {{nullptr, 0}, {"none", 0}, {"NONE", 0}, {"ROLL", 1}, {"sheet", 1}, {"other", 1}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.entry ? r.entry : "(none)");
        write_file(dir.file("w/tarvexw.ini"),
                   std::string("[ZO34]\n") +
                       (r.entry ? std::string("PhotoPrinter=") + r.entry : ""));
        ndtest_clear_alerts();
        if (r.prints) ndtest_answer_print(0, ND_DEST_PRINTER); // the dialog comes; cancelled
        if (!r.entry) ndtest_answer_alert(1);
        zo_print_photo_activate();
        EXPECT_EQ(ndtest_pending(), 0);
        if (!r.entry) {
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            EXPECT_EQ(ndtest_alerts()[0].text,
                      "PhotoPrinter must be set to \"sheet\", \"roll\", or \"none\".");
        } else {
            EXPECT_TRUE(ndtest_alerts().empty());
        }
    }
    fs::current_path(old);
}

} // namespace
