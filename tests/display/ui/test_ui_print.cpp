// Printing: a whole window to a PostScript file, the file the print
// dialog names written without a second question (PDF for a ".pdf" name),
// the question before an existing file is replaced when the file picker
// asks for it, any file name, a print that fails for want of
// Ghostscript (or by it) saying so and leaving no file, the default page of
// the locale and the photo printer's settings.

#include "display/ui/ui_print.h"

#include "core/kx_ini.h"
#include "core/ui_msg.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_file.h"
#include "tests/support/printed_pages.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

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
    // fake_gs: a Ghostscript in folder that finds the file it is to write
    // ($f) and then runs body.
    void fake_gs(const std::string& folder, const std::string& body) {
        fs::create_directories(dir.path() + "/" + folder);
        const std::string gs = dir.file(folder + "/gs");
        write_file(gs, "#!/bin/sh\n"
                       "for a in \"$@\"; do\n"
                       "  case \"$a\" in -sOutputFile=*) f=\"${a#-sOutputFile=}\";; esac\n"
                       "done\n" +
                           body);
        fs::permissions(gs, fs::perms::owner_all);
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

// files_in: the names of the files in folder.
std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// SearchPath: PATH is folder for the object's lifetime.
class SearchPath {
  public:
    explicit SearchPath(const std::string& folder) : old_(std::getenv("PATH")) {
        setenv("PATH", folder.c_str(), 1);
    }
    ~SearchPath() { setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

TEST_F(Printing, TheFileNamedInThePrintDialogIsTheOneWritten) {
    // the dialog names the file (and asked itself before replacing one):
    // no picker follows, and the name says PostScript or PDF
    const struct {
        const char* name;
        const char* magic;
    } rows[] = {{"page.ps", "%!PS"}, {"page.pdf", "%PDF"}, {"PAGE.PDF", "%PDF"}, {"page", "%!PS"}};
    ND_RECT part{0, 0, 120, 80};
    ndtest_clear_alerts();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.file(r.name);
        write_file(path, "old");
        const size_t pickers = ndtest_pickers().size();
        ndtest_answer_print_file(path.c_str());
        ui_print(ndres_child(win, 2), nullptr, &part, nullptr);
        EXPECT_EQ(ndtest_pickers().size(), pickers);
        EXPECT_TRUE(ndtest_alerts().empty());
        EXPECT_EQ(read_file(path).compare(0, std::strlen(r.magic), r.magic), 0);
        EXPECT_EQ(printed_pages(path, std::string("dialog_named_") + r.name).size(), 1u);
    }
    EXPECT_EQ(files_in(dir.path()),
              (std::set<std::string>{"page.ps", "page.pdf", "PAGE.PDF", "page"}));
}

TEST_F(Printing, AnyFileNameTakesThePrint) {
    // '%' is what Ghostscript would read as a page-number pattern
    std::string folder = dir.path() + "/at 50% gain";
    fs::create_directories(folder);
    ND_RECT part{0, 0, 120, 80};
    std::set<std::string> written;
    ndtest_clear_alerts();
    for (const char* name : {"gel 5%.ps", "%d%s %%03d.ps", "plain.ps"}) {
        SCOPED_TRACE(name);
        std::string ps = folder + "/" + name;
        ndtest_answer_print(1, ND_DEST_FILE);
        ndtest_answer_files({ps});
        ui_print(ndres_child(win, 2), nullptr, &part, nullptr);
        EXPECT_TRUE(ndtest_alerts().empty());
        ASSERT_TRUE(fs::exists(ps));
        EXPECT_EQ(read_file(ps).compare(0, 4, "%!PS"), 0);
        EXPECT_EQ(printed_pages(ps, "any_name_" + std::to_string(written.size() + 1)).size(), 1u);
        // exactly that file: nothing else beside it
        written.insert(name);
        EXPECT_EQ(files_in(folder), written);
    }
}

TEST_F(Printing, AFailedPrintSaysSoAndLeavesNoFile) {
    // a Ghostscript that starts writing, then fails
    fake_gs("failing", "printf '%%!PS-Adobe-3.0 partial' > \"$f\"\n"
                       "exit 1\n");
    fs::create_directories(dir.path() + "/none");
    fs::create_directories(dir.path() + "/out");
    std::string old = dir.file("out/old.ps"), fresh = dir.file("out/new.ps");
    write_file(old, "old");
    struct {
        const char* path; // the search path: no gs, or the failing one
        int text;
    } cases[] = {{"none", UI_MSG_PRINT_NO_GHOSTSCRIPT}, {"failing", UI_MSG_PRINT_CONVERT_FAILED}};
    ND_RECT part{0, 0, 120, 80};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SearchPath path(dir.path() + "/" + c.path);
        for (const std::string& ps : {fresh, old}) {
            ndtest_clear_alerts();
            ndtest_answer_print(1, ND_DEST_FILE);
            ndtest_answer_files({ps});
            if (ps == old) ndtest_answer_alert(2); // Yes, replace it
            ndtest_answer_alert(1);                // the failure's OK
            ui_print(ndres_child(win, 2), nullptr, &part, nullptr);
            char want[1024];
            std::snprintf(want, sizeof want, ui_msg(c.text), ps.c_str());
            ASSERT_FALSE(ndtest_alerts().empty());
            EXPECT_EQ(ndtest_alerts().back().kind, 1);
            EXPECT_EQ(ndtest_alerts().back().text, want);
            // no partial file; the old one as it was
            EXPECT_EQ(files_in(dir.path() + "/out"), std::set<std::string>{"old.ps"});
            EXPECT_EQ(read_file(old), "old");
        }
    }
}

// A print to a file is written in a temporary file beside it that it
// holds while it lives (here seen by a Ghostscript that looks at the file
// it is given), of a name the sweep of that folder knows: the first print
// there deletes what a killed print (or another killed writer) left once
// nobody holds it and nobody has written it for ten minutes, and no other.
TEST_F(Printing, APrintsTemporaryFileIsHeldAndTheOnesKilledPrintsLeftGo) {
    if (!fs::exists("/usr/bin/flock")) GTEST_SKIP() << "no flock to look at holds with";
    fake_gs("looking",
            "if /usr/bin/flock -n \"$f\" true; then held=unheld; else held=held; fi\n"
            "printf '%%!PS-Adobe-3.0\\n%% %s %s\\n' \"${f##*/}\" $held > \"$f\"\n");
    fs::create_directories(dir.path() + "/out");
    const struct {
        const char* name;
        int minutes; // since it was last written
        bool held, swept;
    } left[] = {
        {"tvw13579.tmp", 60, false, true}, // a killed print's
        {"tvw24680.tmp", 5, false, false}, // perhaps a print going on elsewhere
        {"tvw11111.tmp", 60, true, false}, // a print going on here
    };
    std::vector<int> holds;
    std::set<std::string> after = {"page.ps"};
    for (const auto& l : left) {
        const std::string path = dir.file(std::string("out/") + l.name);
        write_file(path, "%!PS-Adobe-3.0 partial");
        fs::last_write_time(path,
                            fs::file_time_type::clock::now() - std::chrono::minutes(l.minutes));
        if (l.held) holds.push_back(win_hold_file(path.c_str(), 0));
        if (!l.swept) after.insert(l.name);
    }
    const std::string ps = dir.file("out/page.ps");
    {
        SearchPath path(dir.path() + "/looking");
        ndtest_clear_alerts();
        ndtest_answer_print_file(ps.c_str());
        ND_RECT area{0, 0, 120, 80};
        ui_print(ndres_child(win, 2), nullptr, &area, nullptr);
    }
    EXPECT_TRUE(ndtest_alerts().empty());
    const std::string printed = read_file(ps);
    EXPECT_TRUE(std::regex_match(printed, std::regex("%!PS-Adobe-3.0\n% tvw[0-9]{5}\\.tmp held\n")))
        << printed;
    EXPECT_EQ(files_in(dir.path() + "/out"), after);
    for (int h : holds)
        win_hold_release(h);
}

// TempFolder: TMPDIR (where work files are made) is folder for the
// object's lifetime.
class TempFolder {
  public:
    explicit TempFolder(const std::string& folder) {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolder() {
        if (had_)
            setenv("TMPDIR", old_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

  private:
    bool had_ = false;
    std::string old_;
};

// A print to a ".pdf" file that cannot be written whole: the file's own
// folder full, or the work folder the picture is first rendered in full
// (on a real full disk: the PDF writer itself says nothing of its failure)
// or not writeable. The older file of that name stays byte for byte,
// nothing else is left beside it, and the failure is said where it lies:
// by the file's name, or by the work folder's, the file's disk having room.
class PdfOntoAFullDisk : public Printing, public ::testing::WithParamInterface<Disk> {};

TEST_P(PdfOntoAFullDisk, KeepsTheOlderFileAndSaysSo) {
    enum { FILE_FOLDER_FULL, WORK_FOLDER_FULL, WORK_FOLDER_READ_ONLY };
    for (int where : {FILE_FOLDER_FULL, WORK_FOLDER_FULL, WORK_FOLDER_READ_ONLY}) {
        SCOPED_TRACE(where);
        // the seam stands for a full disk under the program's own file
        // layer only, which the PDF writer does not write through; a
        // work folder that cannot be written needs no full disk
        if (where == WORK_FOLDER_FULL && GetParam() == Disk::SEAM) continue;
        if (where == WORK_FOLDER_READ_ONLY && GetParam() == Disk::MOUNTED) continue;
        FullDisk disk(GetParam());
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        std::unique_ptr<ReadOnlyFolder> sealed;
        std::string work;
        if (where == WORK_FOLDER_FULL) work = disk.path();
        if (where == WORK_FOLDER_READ_ONLY) {
            sealed = std::make_unique<ReadOnlyFolder>();
            if (!sealed->ok()) GTEST_SKIP() << sealed->why();
            ASSERT_TRUE(sealed->seal());
            work = sealed->path() + "/";
        }
        TempDir beside;
        const std::string pdf = work.empty() ? disk.file("gel.pdf") : beside.file("gel.pdf");
        const std::string older = "%PDF-1.4\nthe print made before\n%%EOF\n";
        write_file(pdf, older);
        disk.fill();
        std::set<std::string> before = files_in(fs::path(pdf).parent_path().string());
        {
            std::unique_ptr<TempFolder> tmp;
            if (!work.empty()) tmp = std::make_unique<TempFolder>(work);
            ndtest_clear_alerts();
            ndtest_answer_print_file(pdf.c_str());
            ndtest_answer_alert(1);
            ND_RECT part{0, 0, 120, 80};
            ui_print(ndres_child(win, 2), nullptr, &part, nullptr);
        }
        char want[1024];
        if (work.empty())
            std::snprintf(want, sizeof want, ui_msg(UI_MSG_WRITE_FAILED), pdf.c_str());
        else
            std::snprintf(want, sizeof want, ui_msg(UI_MSG_PRINT_WORK_FAILED),
                          work.substr(0, work.size() - 1).c_str());
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].kind, 1);
        EXPECT_EQ(ndtest_alerts()[0].text, want);
        EXPECT_EQ(read_file(pdf), older);
        EXPECT_EQ(files_in(fs::path(pdf).parent_path().string()), before);
        if (where == WORK_FOLDER_FULL) {
            EXPECT_EQ(files_in(disk.path()), std::set<std::string>{FullDisk::filler()});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, PdfOntoAFullDisk, ::testing::Values(Disk::SEAM, Disk::MOUNTED),
                         [](const ::testing::TestParamInfo<Disk>& i) {
                             return std::string(disk_name(i.param));
                         });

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
