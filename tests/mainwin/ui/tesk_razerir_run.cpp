// RazeRir strip runs end to end in the main window of a strip
// installation, on the jobs of tests/assays/data/make_strips.py. Command 12
// opens the job and, with the plan's ucDelay 2, the run goes through every
// strip without a click; the DAS panel's Report then reports the
// composite. The first job (one patient, three AlphaDia strips: a layout
// of the database, one of its aliases, one unknown, for which the first
// layout offered is chosen) checks that a chosen layout names the blots;
// the second (two patients, five strips) checks the result XML, the text
// result and the output folders against the job, the layouts and the
// oracles.

#include "assays/bl_coord.h"
#include "assays/info/zo_blot.h"
#include "assays/info/zo_composite.h"
#include "assays/zo_composite.h"
#include "assays/ui/zo_dasgrid.h"
#include "assays/ui/zo_elisa_bmp.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/zo_dotline.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "platform/toolkit/ndcore.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_cmd_acquire.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_menu.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/win/win_file.h"
#include "platform/toolkit/ndvgm.h"
#include "reports/ui/ui_rep.h"
#include "tests/assays/strip_install.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kPython = "/usr/bin/python3 ";

// kReader: the result document as Python reads it: the patient, then per
// assay its ID, its blot count and the intensities.
const char* kReader = R"(-c '
import sys, xml.etree.ElementTree as E
r = E.parse(sys.argv[1]).getroot()
inst = [g for g in r if g.get("TYPE") == "Instrument"][0]
for p in inst:
    if p.get("TYPE") != "Patient": continue
    print("P", p.get("ID"))
    for a in p:
        if a.get("TYPE") != "Assay": continue
        blots = [b for b in a[0][0] if b.tag == "GROUP"]
        ii = [[q.text for q in b if q.get("ID") == "Intensity"][0] for b in blots]
        print("A", a.get("ID"), len(blots))
        print("I", " ".join(ii))
' )";

// text_intensities: the volumes of the text result's cell lines as the
// XML's intensities, (int)(volume x 100 + 0.5), split by the fixed widths.
const char* kTextReader = R"(-c '
import sys
rows, cur = [], None
for line in open(sys.argv[1]):
    line = line.rstrip("\n")
    if line.startswith("===="): cur = []; rows.append(cur); continue
    if cur is None or not line: cur = None if not line else cur; continue
    vol = line[21:28].strip()
    cur.append(str(int(float(vol) * 100 + 0.5)) if vol != "-1" else "-1")
for r in rows: print(" ".join(r))
' )";

// the renames that fail: onto a name holding s_fail_rename
std::string s_fail_rename;
int failing_rename(const char* from, const char* to) {
    if (!s_fail_rename.empty() && std::string(to).find(s_fail_rename) != std::string::npos) {
        errno = ENOSPC;
        return -1;
    }
    return std::rename(from, to);
}

class TeskRazeRirRun : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_BLOT, 1);
        strips = install->file("strips");
        job = strips + "/Runs/R1/Out/RazeRir0815.xml";
        write_file(install->file("writeable/tarvexw.ini"), strip_job_ini(strips));
        zo_ElisaDB_reset();
        zo_razerir_reset();
        zo_get_info_ptr()->DASprompt = 0;
        zo_get_info_ptr()->tesk_plans[2].ucDelay = 2;
    }
    // make: the job of make_strips.py with options, its layout database
    // loaded; false when either failed.
    bool make(const std::string& options, int layouts) {
        int status = -1;
        shell(kPython + TARVEX_SOURCE_DIR "/tests/assays/data/make_strips.py " + strips + " " +
                  options,
              &status);
        return status == 0 && zo_ElisaDB_init((strips + "/layoutDB.bdb").c_str()) == layouts;
    }
    void TearDown() override {
        win_set_rename(nullptr);
        s_fail_rename.clear();
        ndcore_fail_write_after(nullptr, -1);
        // the strips' report windows close as their Close button does
        while (ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win"))
            ndtest_press_child(rep, 2);
        S_tesk_mode = TESK_MODE_NONE;
        g_cXMLRazerir[0] = 0;
        zo_ElisaDB_reset();
        MainWindow::TearDown();
    }
    // run_job: the job of make_strips.py (no options) run through every
    // strip, its unknown third layout answered with the first one offered,
    // and more alerts answered on the way; false when it did not end.
    bool run_job(int more_alerts, const std::string& options = "") {
        if (!make(options, 2)) return false;
        ndcore_strlcpy(g_cXMLRazerir, job.c_str(), sizeof g_cXMLRazerir);
        for (int i = 0; i <= more_alerts; i++)
            ndtest_answer_alert(MH_OK);
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtest_choose(ndres_child(w, 0), 0);
            ndtest_press_child(w, 1);
        });
        mainNfySelMenuBar(win, 12);
        return ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000) &&
               ndtest_pending() == 0;
    }
    // earlier: results of an earlier run of the job in the output folders.
    void write_earlier(const std::vector<std::string>& files) {
        for (const std::string& f : files) {
            fs::create_directories(fs::path(out() + f).parent_path());
            write_file(out() + f, "earlier " + f);
        }
    }
    // kept: each earlier file as it was.
    void expect_kept(const std::vector<std::string>& files) {
        for (const std::string& f : files)
            EXPECT_EQ(read_file(out() + f), "earlier " + f) << f;
    }
    // said: the alert texts, one a line.
    std::string said() const {
        std::string all;
        for (const auto& a : ndtest_alerts())
            all += a.text + "\n";
        return all;
    }
    std::string out() const { return strips + "/results"; }
    // panel: the DAS panel's buttons a user can see and read, by index
    // (a shown button must show its whole text inside the window).
    std::vector<int> panel() {
        std::vector<int> v;
        ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
        for (int i = 0; i < 6; i++) {
            if (!ndvgm_is_visible(ndres_child(das, i))) continue;
            EXPECT_EQ(ndtest_text_shown(ndres_child(das, i)), 1) << "button " << i;
            if (ndtest_text_shown(ndres_child(das, i)) == 1) v.push_back(i);
        }
        return v;
    }
    static std::string status_line() {
        char t[512] = "";
        ndtkit_widget_text(zo_get_status_line(), t, sizeof t);
        return t;
    }
    // reported: waits until the run shows the report window of a strip.
    bool reported() {
        return ndtest_wait_until([] { return ndtest_count_windows("ui_rep", "ui_rep_win") == 1; },
                                 120000);
    }
    // readme_example: the installation of docs/strip-example as the README
    // sets it up, its job cut to its first cut_to strips (the first two an
    // AlphaDia and a Mikrogen strip), the run waiting after each strip as a
    // lab's does.
    void readme_example(int cut_to = 2) {
        const std::string docs = TARVEX_SOURCE_DIR "/docs/strip-example/";
        for (const char* f : {"dotlineconfig.ini", "dotlineCSV.csv"})
            fs::copy_file(docs + f, install->file(std::string("writeable/") + f));
        zo_ElisaDB_create();
        ASSERT_EQ(zo_ElisaDB_init(install->file("writeable/layoutDB.bdb").c_str()), 2);
        ASSERT_EQ(dotline_alias_process((docs + "aliases.csv").c_str()), 1);
        int status = -1;
        shell("/usr/bin/python3 " + docs + "make_strip_job.py " + strips, &status);
        ASSERT_EQ(status, 0);
        write_file(install->file("writeable/tarvexw.ini"),
                   strip_job_ini(strips) + "TeskImages=" + std::to_string(cut_to) + "\n");
        ndcore_strlcpy(g_cXMLRazerir, job.c_str(), sizeof g_cXMLRazerir);
        zo_get_info_ptr()->tesk_plans[2].ucDelay = 0;
        ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
        ui_rep_set_elisa(1); // as a strip installation starts: Next closes the strip's report
        ndvgm_window_show(win);
    }
    std::vector<std::string> names(const std::string& dir) const {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(dir))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    // five_strips: the job of make_strips.py with options, its blank strip
    // the job's strip blank (from 1) of patient, run without a click and
    // reported (see the tests); manual_last: before Report, the last strip's
    // grid is drawn by hand and cancelled, as the panel offers.
    void five_strips(const char* options, int blank, const char* patient,
                     bool manual_last = false) {
        ASSERT_TRUE(make(options, 3));
        std::string arg0 = "tarvex", arg1 = "-xrazerir";
        char* argv[] = {arg0.data(), arg1.data(), job.data(), nullptr};
        zo_parse_argv(3, argv);
        ASSERT_EQ(std::string(g_cXMLRazerir), job);
        ndtest_answer_alert(MH_OK); // the blank strip: no positive dot
        ndtest_answer_alert(MH_OK); // the run's end: the strip without results
        mainNfySelMenuBar(win, 12);
        ASSERT_NE(S_tesk_ptr, nullptr);
        ASSERT_EQ(S_tesk_ptr->iNumImages, 5u);
        ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000))
            << "the run did not end";
        EXPECT_EQ(ndtest_pending(), 0);
        const std::string why = "not analysed: the positive control was not found";
        ASSERT_EQ(ndtest_alerts().size(), 2u) << said();
        EXPECT_EQ(ndtest_alerts()[0].text, "Cannot find Positive dot. Advancing to next strip.");
        EXPECT_EQ(ndtest_alerts()[1].text,
                  "The run is done; these strips have no results:\nStrip " + std::to_string(blank) +
                      " (ANA-12, Patient: " + patient + "): " + why + "\n");
        ASSERT_TRUE(fs::exists(out() + "/img/0815.tvx"));

        if (manual_last) {
            // the composite's labels of every strip are written with it, not
            // left on the last strip: pictured again after Manual's Cancel,
            // it keeps its own caption and picture
            const std::string picture = read_file(out() + "/img/mikrogen.bmp");
            ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
            EXPECT_EQ(panel(), (std::vector<int>{0, 3, 4, 5})); // Previous, Manual, Report both
            ndtest_press_child(das, 3);
            ASSERT_NE(zo_dasgrid_window(), nullptr);
            ndtest_answer_alert(MH_OK);                 // the run's end again
            ndtest_press_child(zo_dasgrid_window(), 1); // Cancel
            ASSERT_TRUE(ndtest_wait_until(
                [] { return S_tesk_mode == TESK_MODE_NONE && ndtest_pending() == 0; }, 120000))
                << said();
            EXPECT_TRUE(read_file(out() + "/img/mikrogen.bmp") == picture)
                << "the last strip pictured again with other labels";
        }

        DasPanelReport(ndres_child(ndres_child(win, 11), 4), 150);
        ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
        EXPECT_EQ(ndtest_pending(), 0);

        // reported, the run holds its composite alone: the panel offers
        // Report again, but no strip to stop at or to draw by hand, also
        // after another command; Manual pressed all the same opens no grid
        // over the composite, and the first strip's picture and the results
        // stay as they are
        const std::string strip1 = read_file(out() + "/img/strip1.bmp");
        const std::string results = read_file(out() + "/xml/zo0815.xml");
        EXPECT_EQ(panel(), (std::vector<int>{4, 5}));
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_OUT);
        EXPECT_EQ(panel(), (std::vector<int>{4, 5}));
        ndtest_press_child(ndres_child(win, ZO_MAIN_DAS_PANEL), 3);
        EXPECT_EQ(zo_dasgrid_window(), nullptr);
        if (ND_WIDGET grid = zo_dasgrid_window()) {
            ndtest_press_child(grid, 1); // its Cancel, as a user would
            ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000);
        }
        EXPECT_TRUE(read_file(out() + "/img/strip1.bmp") == strip1) << "strip1.bmp rewritten";
        EXPECT_TRUE(read_file(out() + "/xml/zo0815.xml") == results) << "the results rewritten";

        ASSERT_NO_FATAL_FAILURE(check_results());
        const std::string text = read_file(out() + "/txt/0815.txt");
        EXPECT_NE(text.find(std::string("Assay:           ANA-12\nPatient:         ") + patient +
                            "\n" + why + "\n"),
                  std::string::npos)
            << text;

        // the output folders: the results, the composite (open, so locked)
        // and a 70-row picture of each strip that was reported, the blank one
        // not; the composite's own report run pictures it too, as every
        // strip report step of a run does
        EXPECT_EQ(names(out() + "/xml"), std::vector<std::string>{"zo0815.xml"});
        EXPECT_EQ(names(out() + "/txt"), std::vector<std::string>{"0815.txt"});
        EXPECT_EQ(names(out() + "/img"),
                  (std::vector<std::string>{"0815.bmp", "0815.cmt", "0815.lck", "0815.tvi",
                                            "0815.tvx", "0815.zo", "mikrogen.bmp", "strip1.bmp",
                                            "strip2.bmp", "strip3.bmp"}));
        for (const char* bmp : {"0815", "mikrogen", "strip1", "strip2", "strip3"}) {
            const std::string b = read_file(out() + "/img/" + bmp + ".bmp");
            ASSERT_GE(b.size(), 26u) << bmp;
            int32_t height = 0;
            std::memcpy(&height, b.data() + 22, 4);
            EXPECT_EQ(std::abs(height), 70) << bmp;
        }
    }
    // check_results: the run's result XML (xmllint) and text result, and
    // the composite reopened with a row per strip, checked together by
    // razerir_run_check.py against the job, the layouts, the drawn strips
    // and the oracles; chosen (JSON) names the layout chosen in the run for
    // a strip whose assay the database does not know.
    void check_results(const std::string& chosen = "{}") {
        const std::string xml = out() + "/xml/zo0815.xml";
        EXPECT_EQ(shell("xmllint --noout '" + xml + "' 2>&1; echo $?"), "0\n");
        ZO_INFO* info = zo_get_info_ptr();
        ndtest_answer_files({out() + "/img/0815.tvx"});
        ASSERT_EQ(zo_open_image(win), ZO_OPEN_DONE);
        ASSERT_TRUE(info->define_grid_done && info->blot_hdr && info->blot_grid);
        const int rows = info->blot_hdr->num_rows, cols = info->blot_hdr->num_cols;
        ASSERT_EQ(rows, 5);
        std::string cells;
        for (int r = 0; r < rows; r++) {
            cells += r ? "], [" : "[[";
            for (int c = 0; c < cols; c++) {
                const BLOT_CELL& b = info->blot_grid[r * cols + c];
                const int corners[] = {b.uleft_x,  b.uleft_y,  b.uright_x, b.uright_y,
                                       b.lright_x, b.lright_y, b.lleft_x,  b.lleft_y};
                cells += std::string(c ? ", " : "") + "{\"corners\": [";
                for (int k = 0; k < 8; k++)
                    cells += (k ? ", " : "") + std::to_string(corners[k]);
                cells += "], \"flags\": " + std::to_string(b.flags) + "}";
            }
        }
        cells += "]]";
        const std::string spec = install->file("run.json");
        write_file(
            spec, "{\"strips\": \"" + strips + "\", \"xml\": \"" + xml + "\", \"txt\": \"" + out() +
                      "/txt/0815.txt\", \"codes\": [" + std::to_string(info->ADcutoff) + ", " +
                      std::to_string(info->IMCcutoff) + ", " + std::to_string(info->MKGcutoff) +
                      "], \"chosen\": " + chosen + ", \"cells\": " + cells + "}");
        EXPECT_EQ(shell(kPython + TARVEX_SOURCE_DIR "/tests/mainwin/ui/razerir_run_check.py '" +
                        spec + "' 2>&1"),
                  "OK\n");
    }
    // waiting_job: the job of make_strips.py with options, run from the
    // menu as a lab runs it, the run waiting after each strip.
    void waiting_job(const char* options) {
        ASSERT_TRUE(make(options, 3));
        ndcore_strlcpy(g_cXMLRazerir, job.c_str(), sizeof g_cXMLRazerir);
        zo_get_info_ptr()->tesk_plans[2].ucDelay = 0;
        ui_rep_set_elisa(1);
        ndvgm_window_show(win);
    }
    // answer_layout_cancelled: the alerts of an assay the layout database
    // does not know, and the layout list's Cancel.
    static void answer_layout_cancelled() {
        ndtest_answer_alert(MH_OK);
        ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 2); });
        ndtest_answer_alert(MH_OK);
    }
    // waiting_before: waits until the run waits before strip (from 0).
    static bool waiting_before(unsigned strip) {
        return ndtest_wait_until(
            [strip] {
                return S_tesk_mode != TESK_MODE_NONE && S_curr_op == 0 && S_tesk_ptr &&
                       S_tesk_ptr->iCurrImage == strip;
            },
            120000);
    }
    // open_other: File > Open of the image at path, as a user opens it
    // after the run; false when it is not the image open then.
    bool open_other(const std::string& path) {
        ndtest_answer_files({path});
        mainNfySelMenuBar(win, ZO_CMD_OPEN);
        return std::string(zo_get_info_ptr()->img_path) == path;
    }
    // copy_composite: the run's composite (its four files) copied to
    // folder, where it stands for an earlier run's; the copy's bytes.
    std::vector<std::string> copy_composite(const std::string& folder) {
        fs::create_directories(folder);
        std::vector<std::string> bytes;
        for (const char* ext : {".tvx", ".tvi", ".zo", ".cmt"}) {
            fs::copy_file(out() + "/img/0815" + ext, folder + "/0815" + ext,
                          fs::copy_options::overwrite_existing);
            bytes.push_back(read_file(folder + "/0815" + ext));
        }
        return bytes;
    }
    // the same files' bytes now
    static std::vector<std::string> composite_bytes(const std::string& folder) {
        std::vector<std::string> bytes;
        for (const char* ext : {".tvx", ".tvi", ".zo", ".cmt"})
            bytes.push_back(read_file(folder + "/0815" + ext));
        return bytes;
    }
    // text_table: the run's text table without its date, which is written
    // to the minute (a Report run again may fall in another minute).
    std::string text_table() {
        std::string table = read_file(out() + "/txt/0815.txt");
        if (const size_t at = table.find("Date:"); at != std::string::npos)
            table.erase(at, table.find('\n', at) - at);
        return table;
    }
    // reported_doc: the result document as kReader reads it, after it was
    // checked well formed.
    std::string reported_doc() {
        const std::string xml = out() + "/xml/zo0815.xml";
        EXPECT_EQ(shell("xmllint --noout '" + xml + "' 2>&1; echo $?"), "0\n");
        return shell(kPython + kReader + " '" + xml + "'");
    }
    // press_report: the DAS panel's Report, the report run waited for.
    bool press_report() {
        ndtest_press_child(ndres_child(win, ZO_MAIN_DAS_PANEL), 4);
        return ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000);
    }
    // again: after a first run reported, the scan a test acquires later
    // (its mikrogen strip copied as the scanner's picture, returned) and
    // the same job ready to run again: the reports closed, the strip
    // unloaded, the run's output gone.
    std::string again() {
        const std::string mine = install->file("mine");
        for (const char* ext : {".tvx", ".tvi"})
            fs::copy_file(strips + "/Runs/R1/img/mikrogen" + ext, mine + ext);
        while (ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win"))
            ndtest_press_child(rep, 2);
        zo_unload_image();
        fs::remove_all(out());
        zo_get_info_ptr()->DASprompt = 0;
        return mine;
    }
    std::string strips, job;
};

// execution_now: the option of make_strips.py that dates a job now, given
// to every run of one test, so that its composites' date labels are the
// same
std::string execution_now() {
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%d/%m/%Y %H:%M", std::localtime(&now));
    return std::string("--execution '") + when + "'";
}

// the job's patient and assays, each with its blots, as kReader reads them
// from the result document (the intensities left out)
std::string assays_of(const std::string& doc) {
    std::string kept;
    size_t at = 0;
    for (size_t end; (end = doc.find('\n', at)) != std::string::npos; at = end + 1)
        if (doc[at] != 'I') kept += doc.substr(at, end + 1 - at);
    return kept;
}

} // namespace

TEST_F(TeskRazeRirRun, AJobRunsThroughEveryStripAndReportsItsResults) {
    ASSERT_TRUE(make("", 2));
    ndcore_strlcpy(g_cXMLRazerir, job.c_str(), sizeof g_cXMLRazerir);
    // the third strip: its layout unknown (text 13), the first layout chosen
    ndtest_answer_alert(MH_OK);
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_choose(ndres_child(w, 0), 0);
        ndtest_press_child(w, 1);
    });
    mainNfySelMenuBar(win, 12);
    ASSERT_NE(S_tesk_ptr, nullptr);
    ASSERT_EQ(S_tesk_ptr->iNumImages, 3u);
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000))
        << "the run did not end";
    EXPECT_EQ(ndtest_pending(), 0);
    const std::string out = strips + "/results";
    ASSERT_TRUE(fs::exists(out + "/img/0815.tvx"));

    // the DAS panel's Report
    ND_WIDGET report = ndres_child(ndres_child(win, 11), 4);
    DasPanelReport(report, 150);
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
    EXPECT_EQ(S_bDASReportBoth, 0);

    const std::string xml = out + "/xml/zo0815.xml";
    ASSERT_TRUE(fs::exists(xml));
    EXPECT_EQ(shell("xmllint --noout '" + xml + "' 2>&1; echo $?"), "0\n");
    const std::string back = shell(kPython + kReader + " '" + xml + "'");
    const std::string text = shell(kPython + kTextReader + " '" + out + "/txt/0815.txt'");
    ASSERT_EQ(back.rfind("P P-0815\nA ANA-12 14\n", 0), 0u) << back;
    EXPECT_NE(back.find("\nA Ana Twelve 14\n"), std::string::npos) << back;
    // the unknown assay keeps its ID and reports the three blots of the
    // layout chosen for it, the list's first ("Short")
    EXPECT_NE(back.find("\nA Nothing Known 3\n"), std::string::npos) << back;
    // the text result carries the same numbers, strip by strip
    std::string intensities;
    for (size_t at = back.find("I "); at != std::string::npos; at = back.find("\nI ", at + 1)) {
        const size_t from = back[at] == 'I' ? at + 2 : at + 3;
        intensities += back.substr(from, back.find('\n', from) - from) + "\n";
    }
    EXPECT_EQ(text, intensities);
    // the output folders: the composite, the reports, a picture per strip
    EXPECT_EQ(names(out + "/xml"), std::vector<std::string>{"zo0815.xml"});
    EXPECT_EQ(names(out + "/txt"), std::vector<std::string>{"0815.txt"});
    const std::vector<std::string> img = names(out + "/img");
    for (const char* n : {"strip1.bmp", "strip2.bmp", "strip3.bmp", "0815.tvx"})
        EXPECT_NE(std::find(img.begin(), img.end(), n), img.end()) << n;
}

// The job of make_strips.py --run: two patients with non-ASCII names (one
// with "&", "<" and ">") and five strips, three AlphaDia, a blank one and
// a Mikrogen one, named on the command line. The run goes through every
// strip without a click, the blank strip's alert answered, and says at its
// end which strip has no results; the DAS panel's Report writes the result
// XML and the text result, which razerir_run_check.py checks against the
// job, the layouts, the drawn strips and the oracles on the imported
// strips. The blank strip's row names its assay and patient and says why
// it has no results. Before Report, Manual on the last strip, cancelled,
// leaves its picture as it was; once reported, Manual and Stop are gone.
TEST_F(TeskRazeRirRun, TwoPatientsFiveStripsReachTheHostInTheJobsOrder) {
    ASSERT_NO_FATAL_FAILURE(five_strips("--run", 3, "Müller & <Söhne>", true));
}

// The same job with the blank strip last: the run ends on its failed grid,
// and the job reaches the host all the same.
TEST_F(TeskRazeRirRun, AJobWhoseLastStripFailsIsReported) {
    ASSERT_NO_FATAL_FAILURE(five_strips("--run --blank-last", 5, "Jørgen Ødegård"));
}

// The same job with strip2's assay unknown to the layout database and the
// layout choice cancelled: the strip is said and skipped, and the run goes
// on by itself to its end. The strip keeps its band of the composite image
// (its picture is there) with its labels and why it has no results, so
// that the later strips' rows, cells and results lie on their own
// pictures; its assay is left out of the result XML, having no layout to
// name its blots by.
TEST_F(TeskRazeRirRun, ACancelledLayoutChoiceKeepsTheLaterStripsInTheirRows) {
    ASSERT_TRUE(make("--run --unknown", 3));
    ndcore_strlcpy(g_cXMLRazerir, job.c_str(), sizeof g_cXMLRazerir);
    // strip2: no entry in the database for its assay, the list's Cancel,
    // the strip not analysed
    answer_layout_cancelled();
    ndtest_answer_alert(MH_OK); // the blank strip: no positive dot
    ndtest_answer_alert(MH_OK); // the run's end: the strips without results
    mainNfySelMenuBar(win, 12);
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000))
        << "the run did not end: " << said();
    EXPECT_EQ(ndtest_pending(), 0) << said();
    ASSERT_EQ(ndtest_alerts().size(), 4u) << said();
    EXPECT_EQ(ndtest_alerts()[1].text,
              "User canceled Layout selection. Cannot analyze this sample");
    const std::string unknown = "not analysed: the layout was not chosen";
    EXPECT_EQ(ndtest_alerts()[3].text,
              "The run is done; these strips have no results:\n"
              "Strip 2 (Nothing Known, Patient: Müller & <Söhne>): " +
                  unknown +
                  "\nStrip 3 (ANA-12, Patient: Müller & <Söhne>): not analysed: the positive "
                  "control was not found\n");

    DasPanelReport(ndres_child(ndres_child(win, 11), 4), 150);
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
    EXPECT_EQ(ndtest_pending(), 0) << said();
    ASSERT_NO_FATAL_FAILURE(check_results());
    const std::string text = read_file(out() + "/txt/0815.txt");
    EXPECT_NE(text.find("Assay:           Nothing Known\nPatient:         Müller & <Söhne>\n" +
                        unknown + "\n"),
              std::string::npos)
        << text;
    // the bands of the rows with results: 25 rows of pad, the strip's 80
    // rows, 40 of pad each, the two strips without results in between
    const ZO_INFO* info = zo_get_info_ptr();
    for (int r : {0, 3, 4})
        EXPECT_EQ(info->blot_grid[r * ELISA_COMPOSITE_COLS + ELISA_COMPOSITE_INFO_COL].lleft_x,
                  145 * r + 105)
            << "row " << r;
}

// The same job run as a lab runs it, waiting after each strip: strip2's
// layout choice cancelled, the run goes on; Previous, twice, brings strip2
// back, its layout asked for again rather than its grid left to be drawn
// (no layout, no cells to draw), and the layout chosen now gives it its
// results, its row and its blots in the result XML like any strip's.
TEST_F(TeskRazeRirRun, AStripWithoutALayoutIsAskedForOneAgainByPrevious) {
    ASSERT_NO_FATAL_FAILURE(waiting_job("--run --unknown"));
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    mainNfySelMenuBar(win, 12);
    ASSERT_TRUE(waiting_before(1)) << said();
    // strip2: no entry in the database, the list's Cancel, not analysed
    answer_layout_cancelled();
    ndtest_answer_alert(MH_OK); // the blank strip: no positive dot
    ndtest_press_child(das, 1); // Next: strip2 and the blank strip skipped, strip3
    ASSERT_TRUE(waiting_before(4)) << said();
    EXPECT_EQ(ndtest_pending(), 0) << said();
    ndtest_press_child(das, 0); // Previous: the blank strip, as it is
    ASSERT_TRUE(waiting_before(3)) << said();

    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK); // no entry for strip2, again
    ndtest_answer_modal([](ND_WIDGET w) {
        // the list's third: ANA-12 (12 antigens, after Short's 1 and MKG-8's 8)
        ndtest_choose(ndres_child(w, 0), 2);
        ndtest_press_child(w, 1);
    });
    ndtest_press_child(das, 0); // Previous: strip2
    ASSERT_TRUE(waiting_before(2)) << said();
    EXPECT_EQ(ndtest_pending(), 0) << "its layout was not asked for: " << said();
    const ZO_INFO* info = zo_get_info_ptr();
    EXPECT_EQ(std::string(info->img_name), "strip2.tvx");
    ASSERT_NE(info->blot_hdr, nullptr);
    EXPECT_EQ(info->blot_hdr->num_cols, 14);

    ndtest_answer_alert(MH_OK); // the blank strip again
    ndtest_press_child(das, 1); // Next: the blank strip, strip3
    ASSERT_TRUE(waiting_before(4)) << said();
    ndtest_answer_alert(MH_OK); // the run's end: the blank strip without results
    ndtest_press_child(das, 1); // Next: the Mikrogen strip, the last
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000));
    ndtest_press_child(das, 4); // Report
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
    EXPECT_EQ(ndtest_pending(), 0) << said();
    ASSERT_NO_FATAL_FAILURE(check_results("{\"strip2\": \"ANA-12\"}"));
    const std::string text = read_file(out() + "/txt/0815.txt");
    EXPECT_EQ(text.find("not chosen"), std::string::npos) << text;
}

// A strip whose automatic grid fails (every dot, its positive control too,
// too faint), drawn by hand within its run through the DAS panel's own
// buttons: after its alert the run goes on to the next strip; Previous
// brings the failed one back without trying its grid again, Manual draws
// it over its dots, and from then on it is a strip like any other: its
// row, results and cells reach the host and the text result as the
// oracles reckon them on its picture. The result XML's folder is
// read-only at the first Report: the run stays reportable, and Report,
// once the folder can be written, writes the run's results with the strip
// drawn by hand.
TEST_F(TeskRazeRirRun, AFailedStripIsDrawnByHandWithinItsRun) {
    ReadOnlyFolder xml_folder;
    if (xml_folder.ok()) {
        fs::create_directories(out());
        fs::create_directory_symlink(xml_folder.path(), out() + "/xml");
    }
    ASSERT_NO_FATAL_FAILURE(waiting_job("--run --faint"));
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    ndtest_answer_alert(MH_OK); // the faint strip: no positive dot
    mainNfySelMenuBar(win, 12);
    ASSERT_TRUE(waiting_before(1)) << said();
    ndtest_press_child(das, 1); // Next: strip2
    ASSERT_TRUE(waiting_before(2)) << said();
    ndtest_press_child(das, 1); // Next: the faint strip fails, strip3 follows
    ASSERT_TRUE(waiting_before(4)) << said();
    ASSERT_EQ(ndtest_alerts().size(), 1u) << said();
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_name), "strip3.tvx");

    ndtest_press_child(das, 0); // Previous: the faint strip, as it is
    ASSERT_TRUE(waiting_before(3)) << said();
    ZO_INFO* info = zo_get_info_ptr();
    EXPECT_EQ(std::string(info->img_name), "faint.tvx");
    EXPECT_EQ(ndtest_alerts().size(), 1u) << "its grid was tried again: " << said();
    EXPECT_EQ(info->blot_grid, nullptr);
    EXPECT_EQ(panel(), (std::vector<int>{0, 1, 2, 3})); // Previous, Next, Stop, Manual

    ndtest_press_child(das, 3); // Manual
    ND_WIDGET drawing = ndtest_find_window("das_man", "das_man_win");
    ASSERT_NE(drawing, nullptr);
    // the first box over the positive control, the last one over the last
    // dot, as the user draws them at 1:1
    const std::string truth = read_file(strips + "/Runs/R1/img/faint.json");
    auto dot = [&truth](int i) {
        size_t at = 0;
        for (int k = 0; k <= i; k++)
            at = truth.find("\"x\": ", at + 1);
        const int x = std::atoi(truth.c_str() + at + 5);
        const int y = std::atoi(truth.c_str() + truth.find("\"y\": ", at) + 5);
        return ND_POINT{x, y};
    };
    const ND_POINT first = dot(0), last = dot(13);
    ASSERT_GT(last.x, first.x + 1000);
    ND_WIDGET area = zo_get_image_area();
    ND_POINT origin{0, 0};
    ndtkit_sarea_set_origin(area, &origin);
    const int r = 13;
    ndtest_drag(area, {{first.x - r, first.y - r}, {first.x, first.y}, {first.x + r, first.y + r}});
    ndtest_move(area, {last.x - r, last.y - r});
    ndtest_click(area, {last.x - r, last.y - r});
    ndtest_press_child(drawing, 0); // Done: the strip is reported
    ASSERT_TRUE(waiting_before(3)) << said();
    ASSERT_NE(info->blot_grid, nullptr);
    EXPECT_EQ(info->blot_hdr->num_cols, 14);
    EXPECT_EQ((info->blot_grid[13].uleft_x + info->blot_grid[13].uright_x) / 2, last.x);
    // the strip's picture shows its grid as the window paints it, not the
    // boxes and labels of the drawing: the same as a picture taken now
    zo_inval_img("the test's second picture");
    ASSERT_EQ(zo_elisa_writeBMP(win, "again.tvx"), 1);
    EXPECT_TRUE(read_file(out() + "/img/faint.bmp") == read_file(out() + "/img/again.bmp"))
        << "the strip was pictured as it was drawn, before its grid was painted";
    fs::remove(out() + "/img/again.bmp");

    ndtest_press_child(das, 1); // Next: strip3 again
    ASSERT_TRUE(waiting_before(4)) << said();
    ndtest_press_child(das, 1); // Next: the Mikrogen strip, the last
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000));
    if (xml_folder.ok()) {
        ASSERT_TRUE(xml_folder.seal());
        ndtest_answer_alert(MH_OK); // the result XML not written
        ndtest_press_child(das, 4); // Report
        ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
        ASSERT_EQ(ndtest_alerts().size(), 2u) << said();
        EXPECT_EQ(ndtest_alerts()[1].text.rfind(out() + "/xml/zo0815.xml:\n", 0), 0u) << said();
        EXPECT_EQ(panel(), (std::vector<int>{4, 5})); // Report, Report with Image
        EXPECT_TRUE(names(out() + "/xml").empty());
        ASSERT_TRUE(xml_folder.unseal());
    } else {
        std::printf("no read-only XML folder: %s\n", xml_folder.why().c_str());
    }
    ndtest_press_child(das, 4); // Report
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
    EXPECT_EQ(ndtest_pending(), 0);
    EXPECT_EQ(ndtest_alerts().size(), xml_folder.ok() ? 2u : 1u) << said();
    ASSERT_NO_FATAL_FAILURE(check_results());
    const std::string text = read_file(out() + "/txt/0815.txt");
    EXPECT_EQ(text.find("not analysed"), std::string::npos) << text;
}

// A run whose composite image cannot be written (its rename fails), its
// last strip without results (its layout not chosen): the user is told by
// its name when the last strip finishes it, then which strips have no
// results, then the run's files not written; the earlier composite of the
// job stays byte for byte and no file of the failed one is left. Report
// will not report the earlier composite as this run's result: while the
// image still cannot be written, it says so and leaves the earlier
// results; once it can, Report writes the run's composite as the run
// would have, and reports it.
TEST_F(TeskRazeRirRun, ACompositeThatCannotBeWrittenIsWrittenByReportOnceItCan) {
    const std::vector<std::string> earlier = {"/img/0815.tvx", "/img/0815.tvi",   "/img/0815.zo",
                                              "/img/0815.cmt", "/xml/zo0815.xml", "/txt/0815.txt"};
    write_earlier(earlier);
    ASSERT_TRUE(make("", 2));
    ndcore_strlcpy(g_cXMLRazerir, job.c_str(), sizeof g_cXMLRazerir);
    const std::string tvx = out() + "/img/0815.tvx";
    std::optional<RefusedRenames> renames;
    renames.emplace([&](const std::string&, const std::string& to) { return to == tvx; });
    ndtest_answer_alert(MH_OK); // the composite not written
    answer_layout_cancelled();  // the last strip's layout not chosen
    ndtest_answer_alert(MH_OK); // the strips without results
    mainNfySelMenuBar(win, 12);
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000)) << said();
    EXPECT_EQ(ndtest_pending(), 0) << said();
    ASSERT_EQ(ndtest_alerts().size(), 4u) << said();
    EXPECT_EQ(ndtest_alerts()[0].text.rfind(tvx + ":\n", 0), 0u) << said();
    EXPECT_EQ(ndtest_alerts()[3].text,
              "The run is done; these strips have no results:\nStrip 3 (Nothing Known, Patient: "
              "P-0815): not analysed: the layout was not chosen\n");
    expect_kept(earlier);

    // Report while the image still cannot be written
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    DasPanelReport(ndres_child(ndres_child(win, 11), 4), 150);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    ASSERT_EQ(ndtest_alerts().size(), 1u) << said();
    EXPECT_EQ(ndtest_alerts()[0].text.rfind(tvx + ":\n", 0), 0u) << said();
    expect_kept(earlier);
    for (const std::string& n : names(out() + "/img"))
        EXPECT_EQ(n.find("tmp"), std::string::npos) << n;

    // and once it can
    renames.reset();
    ndtest_clear_alerts();
    DasPanelReport(ndres_child(ndres_child(win, 11), 4), 150);
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
    EXPECT_EQ(ndtest_pending(), 0) << said();
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
    EXPECT_NE(read_file(tvx), "earlier /img/0815.tvx");
    const std::string xml = out() + "/xml/zo0815.xml";
    EXPECT_EQ(shell("xmllint --noout '" + xml + "' 2>&1; echo $?"), "0\n");
    const std::string back = shell(kPython + kReader + " '" + xml + "'");
    EXPECT_EQ(back.rfind("P P-0815\nA ANA-12 14\n", 0), 0u) << back;
    EXPECT_NE(back.find("\nA Ana Twelve 14\n"), std::string::npos) << back;
    const std::string text = read_file(out() + "/txt/0815.txt");
    EXPECT_NE(text.find("Assay:           Nothing Known\n"), std::string::npos) << text;
    EXPECT_NE(text.find("not analysed: the layout was not chosen\n"), std::string::npos) << text;
    // the composite reopened holds every strip
    ndtest_answer_files({tvx});
    ASSERT_EQ(zo_open_image(win), ZO_OPEN_DONE);
    ASSERT_NE(zo_get_info_ptr()->blot_hdr, nullptr);
    EXPECT_EQ(zo_get_info_ptr()->blot_hdr->num_rows, 3);
}

// A run whose composite analysis cannot be written (its rename fails):
// Report refuses the composite, naming the analysis that is missing rather
// than the image, which was written. Once it can be written, Stop, pressed
// as the run waits after a strip taken again, finishes the composite with
// every strip and writes its analysis.
TEST_F(TeskRazeRirRun, ACompositeAnalysisThatCannotBeWrittenIsWrittenByStopOnceItCan) {
    const std::string zo = out() + "/img/0815.zo";
    s_fail_rename = zo;
    win_set_rename(failing_rename);
    ASSERT_TRUE(run_job(2)) << said();
    EXPECT_NE(said().find(zo), std::string::npos) << said();
    EXPECT_TRUE(fs::exists(out() + "/img/0815.tvx"));
    EXPECT_FALSE(fs::exists(zo));

    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    DasPanelReport(ndres_child(ndres_child(win, 11), 4), 150);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    ASSERT_EQ(ndtest_alerts().size(), 1u) << said();
    EXPECT_NE(ndtest_alerts()[0].text.find(zo), std::string::npos) << said();
    EXPECT_FALSE(fs::exists(out() + "/xml/zo0815.xml"));
    EXPECT_FALSE(fs::exists(zo));
    win_set_rename(nullptr);

    // Previous: the run takes the second strip again and waits after it
    zo_get_info_ptr()->tesk_plans[2].ucDelay = 0;
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    ndtest_clear_alerts();
    ndtest_press_child(das, 0);
    ASSERT_TRUE(waiting_before(2)) << said();
    EXPECT_EQ(panel(), (std::vector<int>{0, 1, 2, 3})); // Previous, Next, Stop, Manual
    ndtest_answer_alert(MH_OK);                         // the run stopped
    ndtest_press_child(das, 2);                         // Stop
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    EXPECT_EQ(ndtest_pending(), 0) << said();
    ASSERT_EQ(ndtest_alerts().size(), 1u) << said();
    EXPECT_EQ(ndtest_alerts()[0].text, "TeskResult Blot canceled while processing 2 of 3 images");
    ASSERT_TRUE(fs::exists(zo));
    ndtest_answer_files({out() + "/img/0815.tvx"});
    ASSERT_EQ(zo_open_image(win), ZO_OPEN_DONE);
    ASSERT_NE(zo_get_info_ptr()->blot_hdr, nullptr);
    EXPECT_EQ(zo_get_info_ptr()->blot_hdr->num_rows, 3);
}

// Stop, pressed as the run waits after its first strip, whose composite
// cannot be written (its image, or its analysis): the alert names the file
// and the run keeps Stop alone, its only road to what it holds; once the
// file can be written, Stop again writes the composite a first Stop would
// have written, and then the run is done.
TEST_F(TeskRazeRirRun, AStopThatCannotWriteItsCompositeWritesItOnceItCan) {
    const std::string tvx = out() + "/img/0815.tvx", zo = out() + "/img/0815.zo";
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    int whole_rows = -1;
    for (const std::string failing : {"", "/img/0815.tvx", "/img/0815.zo"}) {
        SCOPED_TRACE(failing);
        fs::remove_all(out());
        zo_get_info_ptr()->DASprompt = 0; // the job of the command line, each time
        ASSERT_NO_FATAL_FAILURE(waiting_job("--run"));
        mainNfySelMenuBar(win, 12);
        ASSERT_TRUE(waiting_before(1)) << said();
        s_fail_rename = failing.empty() ? "" : out() + failing;
        win_set_rename(failing_rename);
        ndtest_clear_alerts();
        ndtest_answer_alert(MH_OK);                       // the run stopped
        if (!failing.empty()) ndtest_answer_alert(MH_OK); // the file not written
        ndtest_press_child(das, 2);                       // Stop
        win_set_rename(nullptr);
        EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
        EXPECT_EQ(ndtest_pending(), 0) << said();
        if (!failing.empty()) {
            EXPECT_NE(said().find(out() + failing), std::string::npos) << said();
            EXPECT_FALSE(fs::exists(zo));
            EXPECT_EQ(panel(), std::vector<int>{2}); // Stop, alone
            EXPECT_EQ(status_line(), "The run's composite was not written: once the file can be "
                                     "written, Stop tries again.");
            mainNfySelMenuBar(win, ZO_CMD_ZOOM_IN); // another command
            EXPECT_EQ(panel(), std::vector<int>{2});
            ndtest_clear_alerts();
            ndtest_press_child(das, 2); // Stop again, the disk freed
            EXPECT_EQ(ndtest_pending(), 0) << said();
            EXPECT_EQ(ndtest_alerts().size(), 0u) << said();
            EXPECT_EQ(status_line(), "");
        }
        EXPECT_EQ(panel(), std::vector<int>{});
        ASSERT_TRUE(fs::exists(tvx));
        ASSERT_TRUE(fs::exists(zo));
        ndtest_answer_files({tvx});
        ASSERT_EQ(zo_open_image(win), ZO_OPEN_DONE);
        ASSERT_NE(zo_get_info_ptr()->blot_hdr, nullptr);
        if (failing.empty()) whole_rows = zo_get_info_ptr()->blot_hdr->num_rows;
        EXPECT_EQ(zo_get_info_ptr()->blot_hdr->num_rows, whole_rows);
        EXPECT_GE(whole_rows, 1);
        zo_unload_image();
    }
}

// A run whose strip pictures cannot be written goes on and says them all
// at its end; a result XML, then a text result, that cannot be written
// (its folder full) is said by its name and ends the report run, the run
// still offering Report; each earlier file stays byte for byte and
// nothing half-written is left under a real name. Once there is room,
// Report writes both as a first Report would have.
TEST_F(TeskRazeRirRun, PicturesAndResultsThatCannotBeWrittenAreSaid) {
    const std::vector<std::string> earlier = {"/img/strip1.bmp", "/xml/zo0815.xml",
                                              "/txt/0815.txt"};
    write_earlier(earlier);
    s_fail_rename = out() + "/img/strip";
    win_set_rename(failing_rename);
    ASSERT_TRUE(run_job(1)) << said();
    win_set_rename(nullptr);
    ASSERT_EQ(ndtest_alerts().size(), 2u) << said();
    const std::string& end = ndtest_alerts()[1].text;
    EXPECT_EQ(end.rfind("The run is done, but not all of its files were written:\n", 0), 0u) << end;
    for (const char* n : {"strip1", "strip2", "strip3"})
        EXPECT_NE(end.find(out() + "/img/" + n + ".bmp\n"), std::string::npos) << n << end;
    // several files, said in the plural
    const std::string plural = ui_msg(UI_MSG_FILES_WRITE_FAILED);
    EXPECT_EQ(end.substr(end.size() - std::min(end.size(), plural.size())), plural) << end;
    EXPECT_NE(plural.find("These files"), std::string::npos);
    expect_kept({"/img/strip1.bmp"});
    EXPECT_EQ(names(out() + "/img"), (std::vector<std::string>{"0815.cmt", "0815.tvi", "0815.tvx",
                                                               "0815.zo", "strip1.bmp"}));

    // the result XML's folder is full: the report run ends there
    ND_WIDGET report = ndres_child(ndres_child(win, 11), 4);
    const struct {
        const char* folder;
        const char* file;
    } full[] = {{"/xml/", "/xml/zo0815.xml"}, {"/txt/", "/txt/0815.txt"}};
    for (const auto& f : full) {
        SCOPED_TRACE(f.file);
        ndcore_fail_write_after((out() + f.folder).c_str(), 0); // the folder's disk is full
        ndtest_clear_alerts();
        ndtest_answer_alert(MH_OK); // the file not written
        DasPanelReport(report, 150);
        ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
        ndcore_fail_write_after(nullptr, -1);
        EXPECT_EQ(ndtest_pending(), 0) << said();
        ASSERT_EQ(ndtest_alerts().size(), 1u) << said();
        EXPECT_EQ(ndtest_alerts()[0].text.rfind(out() + f.file + ":\n", 0), 0u) << said();
        EXPECT_NE(ndtest_alerts()[0].text.find("Report tries again"), std::string::npos) << said();
        expect_kept({f.file});
        EXPECT_EQ(names(out() + f.folder).size(), 1u) << "nothing else in " << f.folder;
        EXPECT_EQ(panel(), (std::vector<int>{4, 5})); // Report, Report with Image
    }
    // the text result failed after the XML was written whole
    EXPECT_EQ(shell("xmllint --noout '" + out() + "/xml/zo0815.xml' 2>&1; echo $?"), "0\n");

    // another command between does not take Report away
    mainNfySelMenuBar(win, ZO_CMD_ZOOM_OUT);
    EXPECT_EQ(panel(), (std::vector<int>{4, 5}));
    ndtest_clear_alerts();
    ndtest_press_child(ndres_child(win, ZO_MAIN_DAS_PANEL), 4); // Report, the disk freed
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
    EXPECT_EQ(ndtest_pending(), 0) << said();
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
    const std::string back = shell(kPython + kReader + " '" + out() + "/xml/zo0815.xml'");
    EXPECT_EQ(back.rfind("P P-0815\nA ANA-12 14\n", 0), 0u) << back;
    EXPECT_NE(back.find("\nA Nothing Known 3\n"), std::string::npos) << back;
    const std::string text = shell(kPython + kTextReader + " '" + out() + "/txt/0815.txt'");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

// A strip whose ".tvi" cannot be written (its rename refused) ends the run
// at that strip: one alert names the strip's own file, never the temporary
// one written beside it, then the run says it was cancelled; no file of
// the failed import is left beside the strips.
TEST_F(TeskRazeRirRun, AStripThatCannotBeWrittenIsSaidByItsOwnName) {
    ASSERT_TRUE(make("", 2));
    const std::string img = strips + "/Runs/R1/img/";
    const std::vector<std::string> before = names(img);
    ndcore_strlcpy(g_cXMLRazerir, job.c_str(), sizeof g_cXMLRazerir);
    RefusedRenames renames([&](const std::string&, const std::string& to) {
        return to.rfind(img, 0) == 0 && to.size() > 4 && to.compare(to.size() - 4, 4, ".tvi") == 0;
    });
    ndtest_answer_alert(MH_OK); // the file not written
    ndtest_answer_alert(MH_OK); // the run cancelled
    mainNfySelMenuBar(win, 12);
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000))
        << "the run did not end";
    EXPECT_EQ(ndtest_pending(), 0) << said();
    ASSERT_EQ(ndtest_alerts().size(), 2u) << said();
    EXPECT_EQ(ndtest_alerts()[0].text.rfind(img + "strip1.tvi:\n", 0), 0u) << said();
    EXPECT_EQ(ndtest_alerts()[1].text, "TeskResult Blot canceled");
    EXPECT_EQ(names(img), before);
}

// The README's strip example set up as a new installation sets it up: the
// layout database built from the example's text files, the example's
// aliases added, the job its script writes, cut to its first two strips
// (an AlphaDia and a Mikrogen strip). F9 starts the run, which waits
// after each strip as a lab's plan does; the DAS panel is on the screen
// through the run and its own buttons take the run on: Next to the second
// strip, Report to the result document, whose text rows are marked each
// by its own kit.
TEST_F(TeskRazeRirRun, TheReadmeExampleGoesOnThroughThePanelsButtons) {
    ASSERT_NO_FATAL_FAILURE(readme_example());
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);

    ndtest_window_key(win, NDKEY_F1 + 8); // F9
    ASSERT_TRUE(reported()) << "no strip reported";
    EXPECT_NE(S_tesk_mode, TESK_MODE_NONE);          // waiting for Next
    EXPECT_EQ(panel(), (std::vector<int>{1, 2, 3})); // Next, Stop, Manual
    ndtest_press_child(das, 1);
    ASSERT_TRUE(reported()) << "Next did not go on";
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_name), "mikrogen.tvx");
    EXPECT_EQ(panel(), (std::vector<int>{0, 3, 4, 5})); // Previous, Manual, Report both
    ndtest_press_child(das, 4);
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
    EXPECT_EQ(ndtest_pending(), 0);

    const std::string out = strips + "/results";
    EXPECT_EQ(shell("xmllint --noout '" + out + "/xml/zo0815.xml' 2>&1; echo $?"), "0\n");
    const std::string back = shell(kPython + kReader + " '" + out + "/xml/zo0815.xml'");
    EXPECT_EQ(back.rfind("P P-0815\nA ANA-12 14\n", 0), 0u) << back;
    EXPECT_NE(back.find("\nA MKG-8 11\n"), std::string::npos) << back;
    // the AlphaDia row marks its antigens above the positive control, the
    // Mikrogen row (the run's last strip) marks nothing
    const std::string text = read_file(out + "/txt/0815.txt");
    const size_t second = text.find("Assay:           MKG-8");
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_NE(text.substr(0, second).find("  **\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("**", second), std::string::npos) << text;

    // The reports' temporary copies: each one while its window shows it,
    // the developer's result document with its report, none after Exit.
    auto temporaries = [this] {
        std::vector<std::string> v;
        for (const std::string& n : names(install->writeable()))
            if (n.rfind("tvw", 0) == 0) v.push_back(n.substr(n.size() - 4));
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(temporaries(), std::vector<std::string>{".tmp"}); // the composite's report
    g_bDeveloper = 1;
    mainNfySelMenuBar(win, 1111);
    g_bDeveloper = 0;
    ASSERT_EQ(ndtest_count_windows("ui_rep", "ui_rep_win"), 2);
    EXPECT_EQ(temporaries(), (std::vector<std::string>{".tmp", ".tmp", ".xml"}));
    ndtest_press_child(ndtest_find_window("ui_rep", "ui_rep_win"), 2); // Close
    EXPECT_EQ(temporaries(), std::vector<std::string>{".tmp"});
    ndtest_menu(win, ZO_CMD_EXIT);
    EXPECT_FALSE(ndvgm_window_is_alive(win));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// The manual grid of the first strip cancelled: the strip is gridded
// automatically again and keeps its band of the composite, so that its
// cells and the next strip's lie on their own pictures there, and it
// reaches the host scored, as it would without the drawing.
TEST_F(TeskRazeRirRun, ACancelledManualGridKeepsTheStripsRowAndResults) {
    ASSERT_NO_FATAL_FAILURE(readme_example());
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    ndtest_window_key(win, NDKEY_F1 + 8); // F9
    ASSERT_TRUE(reported()) << "no strip reported";
    ndtest_press_child(das, 3); // Manual
    ND_WIDGET drawing = ndtest_find_window("das_man", "das_man_win");
    ASSERT_NE(drawing, nullptr);
    ndtest_press_child(drawing, 1); // Cancel
    ASSERT_TRUE(
        ndtest_wait_until([] { return S_tesk_mode != TESK_MODE_NONE && S_curr_op == 0; }, 60000))
        << "the strip was not gridded again";
    ndtest_press_child(das, 1); // Next
    ASSERT_TRUE(reported()) << "Next did not go on";
    // the composite image: two bands of 25 rows of pad, the strip's 80
    // rows, 40 rows of pad; each row's info cell names the end of its band
    const ZO_INFO* composite = zo_elisa_composite_info();
    ASSERT_TRUE(composite && composite->blot_grid);
    for (int r = 0; r < 2; r++) {
        const BLOT_CELL* ic =
            zo_elisa_infoblot("test", composite->blot_grid, r, ELISA_COMPOSITE_COLS);
        ASSERT_NE(ic, nullptr);
        EXPECT_EQ(ic->lleft_x, 145 * r + 105) << "row " << r;
        EXPECT_EQ(ic->lleft_y, 145 * (r + 1)) << "row " << r;
        EXPECT_EQ(composite->blot_grid[r * ELISA_COMPOSITE_COLS].uleft_y / 145, r) << "row " << r;
    }
    ndtest_press_child(das, 4); // Report
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 60000));
    EXPECT_EQ(ndtest_pending(), 0);

    // the first strip's positive control and its antigens darker than it
    const std::string text = read_file(strips + "/results/txt/0815.txt");
    ASSERT_NE(text.find("Assay:           ANA-12"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPC                    32."), std::string::npos) << text;
    EXPECT_NE(text.find("100  Pos  **\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("100  Neg"), std::string::npos) << text;
}

// A job that cannot be loaded starts no run: the DAS panel, whichever way
// it shows, offers none of a run's buttons, though the plan still counts
// the strips of its last run.
TEST_F(TeskRazeRirRun, AJobThatCannotBeLoadedOffersNoButtons) {
    ASSERT_TRUE(make("", 2));
    fs::remove_all(strips + "/Runs/R1/img");
    zo_get_info_ptr()->tesk_plans[2].iNumImages = 3;
    ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
    ndcore_strlcpy(g_cXMLRazerir, job.c_str(), sizeof g_cXMLRazerir);
    ndtest_answer_alert(MH_OK);
    mainNfySelMenuBar(win, 12);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "Cannot find the 'img' Folder <" + strips + "/Runs/R1/img/>");
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    mainNfySelMenuBar(win, 1103); // any command updates the panel's buttons
    ndtest_open_menu(win, 9);     // the Tesk menu shows the panel
    EXPECT_EQ(panel(), std::vector<int>{});
    EXPECT_EQ(ndtest_pending(), 0);
}

// A strip run reported, then another image opened (an earlier composite of
// the job with its cells and labels, one of the run's strips): Report,
// still offered, writes the job's patients and assays again, not the one
// unknown patient an image opened without a job gets, and neither clears
// nor asks to save the image open, whose files stay byte for byte. An
// image the user changed is asked about; no answer loses the run.
TEST_F(TeskRazeRirRun, AnImageOpenedAfterTheRunLeavesTheRunsJobAndThatImage) {
    ASSERT_TRUE(run_job(0)) << said();
    ASSERT_TRUE(press_report()) << said();
    const std::string first = reported_doc();
    ASSERT_EQ(assays_of(first), "P P-0815\nA ANA-12 14\nA Ana Twelve 14\nA Nothing Known 3\n")
        << first;
    const std::string earlier = strips + "/earlier";
    const std::vector<std::string> bytes = copy_composite(earlier);

    for (const std::string& other : {earlier + "/0815.tvx", strips + "/Runs/R1/img/strip1.tvx"}) {
        SCOPED_TRACE(other);
        ASSERT_TRUE(fs::exists(other));
        ASSERT_TRUE(open_other(other)) << said();
        EXPECT_EQ(panel(), (std::vector<int>{4, 5})); // Report, Report with Image
        ndtest_clear_alerts();
        ASSERT_TRUE(press_report()) << said();
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_TRUE(ndtest_alerts().empty()) << said();
        EXPECT_EQ(reported_doc(), first);
        EXPECT_TRUE(composite_bytes(earlier) == bytes) << "the earlier composite was changed";
    }
    // the earlier composite reopened keeps its grid; changed by the user,
    // Report asks about it, and Cancel keeps it open and the run
    // reportable; No reports the run, leaving the files as they were
    ASSERT_TRUE(open_other(earlier + "/0815.tvx"));
    ASSERT_NE(zo_get_info_ptr()->blot_hdr, nullptr);
    EXPECT_EQ(zo_get_info_ptr()->blot_hdr->num_rows, 3);
    zo_get_info_ptr()->img_edited = 1;
    for (int answer : {MH_CANCEL, MH_NO}) {
        fs::remove(out() + "/xml/zo0815.xml");
        ndtest_clear_alerts();
        ndtest_answer_alert(answer);
        ASSERT_TRUE(press_report()) << said();
        EXPECT_EQ(ndtest_pending(), 0);
        ASSERT_EQ(ndtest_alerts().size(), 1u) << said();
        EXPECT_EQ(ndtest_alerts()[0].text, ui_msg(UI_MSG_SAVE_CHANGES));
        EXPECT_EQ(panel(), (std::vector<int>{4, 5}));
        if (answer == MH_CANCEL) {
            EXPECT_EQ(std::string(zo_get_info_ptr()->img_path), earlier + "/0815.tvx");
            EXPECT_FALSE(fs::exists(out() + "/xml/zo0815.xml"));
        } else {
            EXPECT_EQ(reported_doc(), first);
        }
        EXPECT_TRUE(composite_bytes(earlier) == bytes) << "the earlier composite was changed";
    }
    // without the job's records nothing can name the strips' patients:
    // Report is refused aloud and the run's document stays as it is
    zo_razerir_reset();
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    ASSERT_TRUE(press_report());
    ASSERT_EQ(ndtest_alerts().size(), 1u) << said();
    EXPECT_EQ(ndtest_alerts()[0].text,
              "The run's job is not loaded any more: its results cannot be reported.");
    EXPECT_EQ(reported_doc(), first);
}

// A strip run past its last strip: File > Import > JPEG (Ctrl-J) opens the
// picker for a picture of the user's own, and each import and Open there
// is cancelled. Nothing was brought in, so the run's last strip stays the
// run's: Report asks nothing about it (nobody changed it) and writes none
// of its files into the host's folder.
TEST_F(TeskRazeRirRun, ImportsCancelledAfterTheLastStripLeaveItTheRuns) {
    ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
    ASSERT_TRUE(run_job(0)) << said();
    const std::string last = strips + "/Runs/R1/img/strip3";
    ASSERT_EQ(std::string(zo_get_info_ptr()->img_path), last + ".tvx");
    ndtest_clear_alerts();
    const size_t pickers = ndtest_pickers().size();
    ndtest_answer_files({}); // each picker cancelled
    ndtest_window_key(win, NDKEY_CHAR, 'j', NDMOD_CTRL);
    EXPECT_EQ(ndtest_pickers().size(), pickers + 1) << "no picker opened";
    for (int command : {ZO_CMD_IMPORT_TIFF, ZO_CMD_IMPORT_BMP, ZO_CMD_OPEN}) {
        ndtest_answer_files({});
        mainNfySelMenuBar(win, command);
    }
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_path), last + ".tvx");
    ASSERT_TRUE(press_report()) << said();
    EXPECT_EQ(ndtest_pending(), 0);
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
    EXPECT_TRUE(fs::exists(out() + "/xml/zo0815.xml")) << "not reported";
    EXPECT_FALSE(fs::exists(last + ".zo"));
    EXPECT_FALSE(fs::exists(last + ".cmt"));
}

// The run's composite analysis cannot be written at the run's end; while
// the disk is freed the user opens an earlier composite of the job, gives
// its grid another colour and saves it; then Report, every question
// answered Yes: Report writes the run's composite as a first success of
// the run writes it (its labels and image state the run's, not the image
// open's), reports the run's job, and leaves the image open byte for byte,
// asking nothing about it.
TEST_F(TeskRazeRirRun, ARetryWithAnotherCompositeOpenWritesWhatAFirstSuccessWrites) {
    const std::string execution = execution_now();
    ASSERT_TRUE(run_job(0, execution)) << said();
    ASSERT_TRUE(press_report()) << said();
    const std::string first = reported_doc();
    const std::string earlier = strips + "/earlier";
    const std::string first_zo = copy_composite(earlier)[2];

    // the same job again, its composite analysis not written
    zo_unload_image();
    fs::remove_all(out());
    zo_get_info_ptr()->DASprompt = 0;
    const std::string zo = out() + "/img/0815.zo";
    s_fail_rename = zo;
    win_set_rename(failing_rename);
    ndtest_clear_alerts();
    ASSERT_TRUE(run_job(2, execution)) << said();
    EXPECT_NE(said().find(zo), std::string::npos) << said();
    ASSERT_FALSE(fs::exists(zo));

    // the earlier composite, its grid given another colour and saved
    ASSERT_TRUE(open_other(earlier + "/0815.tvx")) << said();
    zo_get_info_ptr()->color_grid = (zo_get_info_ptr()->color_grid + 1) % 10;
    zo_get_info_ptr()->img_edited = 1;
    mainNfySelMenuBar(win, ZO_CMD_SAVE);
    const std::vector<std::string> bytes = composite_bytes(earlier);
    ASSERT_NE(bytes[2], first_zo);
    win_set_rename(nullptr); // the disk freed
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_YES);
    ASSERT_TRUE(press_report()) << said();
    EXPECT_EQ(ndtest_pending(), 1) << "a question was asked: " << said();
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
    EXPECT_TRUE(read_file(zo) == first_zo) << "the composite's analysis is not a first success's";
    EXPECT_EQ(reported_doc(), first);
    EXPECT_TRUE(composite_bytes(earlier) == bytes) << "the earlier composite was changed";
}

// A run started with another image open (an earlier composite of the job,
// its analysis saved) brings in its own strips: that image is not the
// run's. Its grid is asked about as before, but the run neither clears it
// nor then offers to save it cleared (Yes, the focused answer, wrote its
// analysis empty); its four files stay byte for byte.
TEST_F(TeskRazeRirRun, ARunStartedOverAnotherImageLeavesItAsItIs) {
    ASSERT_TRUE(run_job(0)) << said();
    const std::string earlier = install->file("earlier");
    const std::vector<std::string> bytes = copy_composite(earlier);
    ASSERT_TRUE(open_other(earlier + "/0815.tvx")) << said();
    ASSERT_NE(zo_get_info_ptr()->blot_hdr, nullptr);
    ASSERT_EQ(zo_get_info_ptr()->blot_hdr->num_rows, 3);
    ndtest_clear_alerts();
    zo_get_info_ptr()->DASprompt = 0; // the job of -xrazerir again
    ndtest_answer_alert(MH_YES);      // "A blot grid has been defined ... Go on?"
    ASSERT_TRUE(run_job(0)) << said();
    EXPECT_EQ(said().find(ui_msg(UI_MSG_SAVE_CHANGES)), std::string::npos) << said();
    EXPECT_TRUE(composite_bytes(earlier) == bytes) << "the earlier composite was changed";
}

// A job run again, its composite image not written at the run's end; the
// job's earlier composite, whose path the run writes, opened meanwhile,
// its comment changed and saved, then a cell deleted; the disk freed and
// Report. Report writes over the image open, so it settles that image
// first, as any replace of it does: Cancel keeps the image open and the
// run reportable, writing nothing; Yes (after Cancel) and No write the
// composite's four files as a first success writes them, never the image
// open's record beside the new pixels, and report the run's own strips.
TEST_F(TeskRazeRirRun, AReportOverTheCompositeOpenSettlesThatImageFirst) {
    const std::string execution = execution_now();
    ASSERT_TRUE(run_job(0, execution)) << said();
    ASSERT_TRUE(press_report()) << said();
    const std::string first_doc = reported_doc();
    const std::string img = out() + "/img", tvx = img + "/0815.tvx";
    const std::vector<std::string> first = composite_bytes(img);

    for (const std::vector<int>& answers : {std::vector<int>{MH_CANCEL, MH_YES}, {MH_NO}}) {
        SCOPED_TRACE(answers.front());
        zo_unload_image();
        fs::remove_all(out() + "/xml");
        zo_get_info_ptr()->DASprompt = 0;
        std::optional<RefusedRenames> renames;
        renames.emplace([&](const std::string&, const std::string& to) { return to == tvx; });
        ndtest_clear_alerts();
        ASSERT_TRUE(run_job(2, execution)) << said();
        renames.reset(); // the disk freed
        ASSERT_TRUE(composite_bytes(img) == first);

        ASSERT_TRUE(open_other(tvx)) << said();
        zo_set_comments("Saved by hand", 1);
        mainNfySelMenuBar(win, ZO_CMD_SAVE);
        const std::vector<std::string> earlier = composite_bytes(img);
        ASSERT_NE(earlier[3], first[3]);
        ZO_INFO* info = zo_get_info_ptr();
        ASSERT_NE(info->blot_grid, nullptr);
        info->blot_grid[1].flags |= CELL_ABSENT;
        info->img_edited = 1;
        const std::vector<int> offered = panel();
        ASSERT_NE(std::find(offered.begin(), offered.end(), 4), offered.end());

        for (int answer : answers) {
            ndtest_clear_alerts();
            ndtest_answer_alert(answer);
            ASSERT_TRUE(press_report()) << said();
            EXPECT_EQ(ndtest_pending(), 0) << said();
            ASSERT_EQ(ndtest_alerts().size(), 1u) << said();
            EXPECT_EQ(ndtest_alerts()[0].text, ui_msg(UI_MSG_SAVE_CHANGES));
            if (answer != MH_CANCEL) break;
            EXPECT_EQ(std::string(info->img_path), tvx);
            EXPECT_TRUE(info->img_edited);
            EXPECT_EQ(panel(), offered);
            EXPECT_TRUE(composite_bytes(img) == earlier) << "written on Cancel";
            EXPECT_FALSE(fs::exists(out() + "/xml/zo0815.xml"));
        }
        EXPECT_TRUE(composite_bytes(img) == first) << "not a first success's composite";
        EXPECT_EQ(reported_doc(), first_doc);
    }
}

namespace {

// A source whose every image is a copy of the strip image at
// s_acquired_from (its ".tvx" and ".tvi"), as a scanner would leave it.
std::string s_acquired_from, s_acquiring;
int source_chosen(ND_WIDGET, int, int, int) {
    return 1;
}
const char* source_name() {
    return "Desk Scanner";
}
void source_set(const char*) {}
const char* acquiring_root() {
    return s_acquiring.c_str();
}
int acquire_copy(const char*, const char*, const char* root, int, int, int) {
    std::error_code e;
    for (const char* ext : {".tvx", ".tvi"})
        fs::copy_file(s_acquired_from + ext, root + std::string(ext),
                      fs::copy_options::overwrite_existing, e);
    return e ? 0 : 1;
}
const ZO_ACQUIRE_DEVICE kCopyingSource = {source_chosen, source_name, source_set, acquiring_root,
                                          acquire_copy,  nullptr,     nullptr,    nullptr,
                                          nullptr,       nullptr,     nullptr};
// CopyingSource: the copying source in use while one exists, its images
// copies of from, acquired through the root acquiring.
struct CopyingSource {
    CopyingSource(const std::string& from, const std::string& acquiring) {
        s_acquired_from = from;
        s_acquiring = acquiring;
    }
    const ZO_ACQUIRE_DEVICE* before = zo_acquire_set_device(&kCopyingSource);
    ~CopyingSource() { zo_acquire_set_device(before); }
};

// acquire: an image from the source in use (Select TWAIN Source), saved
// as scanned.tvx.
void acquire(ND_WIDGET win, const std::string& scanned) {
    ndtest_answer_files({scanned + ".tvx"});
    mainNfySelMenuBar(win, ZO_CMD_TWAIN_SOURCE);
}

} // namespace

// A strip run waiting after its first strip: the user acquires an image
// from a source (the run waits on) and types a comment on it, then opens
// another image when the run's next strip cannot be imported (the run
// ends, and the Tesk menu shows the panel again), types a comment on that
// one and gives its grid another colour. The Open asks about the acquired
// image's comment, as any replace of an image the user brought in does,
// where the run's plan would drop it unasked. Stop writes the composite as
// a Stop without the user's image writes it, byte for byte (the image
// lends it neither its image state nor its settings), and leaves that
// image as it is; Report asks about its changes, and Yes keeps them.
TEST_F(TeskRazeRirRun, ImagesTheUserBringsInWhileARunWaitsStayTheUsers) {
    const std::string options = "--run " + execution_now();
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    const std::string img = out() + "/img";
    ASSERT_EQ(zo_menu_config(win, zo_get_info_ptr()), 0);
    ASSERT_NO_FATAL_FAILURE(waiting_job(options.c_str()));
    mainNfySelMenuBar(win, 12);
    ASSERT_TRUE(waiting_before(1)) << said();
    ndtest_answer_alert(MH_OK); // Stop ends the run
    ndtest_press_child(das, 2);
    const std::vector<std::string> first = composite_bytes(img);
    const std::string mine = install->file("mine");
    for (const char* ext : {".tvx", ".tvi"})
        fs::copy_file(strips + "/Runs/R1/img/strip1" + ext, mine + ext);

    // the same job again
    zo_unload_image();
    fs::remove_all(out());
    zo_get_info_ptr()->DASprompt = 0;
    ndtest_clear_alerts();
    mainNfySelMenuBar(win, 12);
    ASSERT_TRUE(waiting_before(1)) << said();
    CopyingSource source(mine, install->file("acquiring"));
    const std::string scanned = install->file("scanned");
    acquire(win, scanned);
    ASSERT_TRUE(waiting_before(1)) << said();
    ZO_INFO* info = zo_get_info_ptr();
    ASSERT_EQ(std::string(info->img_path), scanned + ".tvx");
    zo_set_comments("Scanned by hand", 1);

    ASSERT_TRUE(fs::remove(strips + "/Runs/R1/img/strip2.jpg"));
    ndtest_answer_alert(MH_YES); // the scanned image's comment
    ndtest_answer_alert(MH_OK);  // the strip not imported
    ndtest_answer_alert(MH_OK);  // the run ends
    ASSERT_TRUE(open_other(mine + ".tvx")) << said();
    EXPECT_EQ(ndtest_pending(), 0) << said();
    EXPECT_EQ(said().rfind(ui_msg(UI_MSG_SAVE_CHANGES), 0), 0u) << said();
    EXPECT_NE(read_file(scanned + ".cmt").find("Scanned by hand"), std::string::npos)
        << "the scanned image's comment was lost";
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    zo_set_comments("Typed by hand", 1);
    info->color_grid = (info->color_grid + 1) % 10;

    ndtest_open_menu(win, 9); // the Tesk menu
    const std::vector<int> offered = panel();
    ASSERT_NE(std::find(offered.begin(), offered.end(), 2), offered.end()) << "no Stop";
    ndtest_clear_alerts();
    ndtest_press_child(das, 2);
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
    EXPECT_TRUE(composite_bytes(img) == first) << "not the composite of a Stop";
    EXPECT_EQ(std::string(info->img_path), mine + ".tvx");
    EXPECT_TRUE(info->img_edited);

    ndtest_answer_alert(MH_YES);
    ASSERT_TRUE(press_report()) << said();
    EXPECT_EQ(ndtest_pending(), 0) << "its changes were not asked about";
    EXPECT_EQ(said(), std::string(ui_msg(UI_MSG_SAVE_CHANGES)) + "\n");
    EXPECT_NE(read_file(mine + ".cmt").find("Typed by hand"), std::string::npos)
        << "the comment was lost";
    EXPECT_TRUE(fs::exists(out() + "/xml/zo0815.xml")) << "not reported";
}

// The README's example (two strips) run to its last strip, Report offered,
// then a command that brings nothing in and so ends nothing (no run goes
// on): File > Import > TIFF with its picker cancelled; File > Open of a
// strip whose ".tvi" is missing (said, and the last strip unloaded); over
// an image of the user's own with a comment typed, the save question of
// Import TIFF and of Open cancelled; an image acquired from a source, its
// destination's picker cancelled; F9, the key of the next job, with its
// picker cancelled, with the same job chosen and No to losing the last
// strip's grid, and with a job that cannot be read (and, while the run
// still waits before its last strip, its picker cancelled); a panel whose
// Cancel ends a run going on (the standards panel) cancelled over the
// last strip. The panel stays with Report, and
// Report writes the result document, the text table and the pictures as
// a Report right after the run writes them, byte for byte.
TEST_F(TeskRazeRirRun, ACancelAfterTheLastStripLeavesReportTheRuns) {
    ASSERT_NO_FATAL_FAILURE(readme_example());
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    ZO_INFO* info = zo_get_info_ptr();
    const std::string img = out() + "/img";
    const std::vector<int> at_end = {0, 3, 4, 5}; // Previous, Manual, Report both
    // to_last_strip: the job run to its last strip; midway, F9 with its
    // picker cancelled while the run waits before it, which the run goes
    // on from as it was
    auto to_last_strip = [this, das, &at_end](bool midway = false) {
        ndtest_window_key(win, NDKEY_F1 + 8); // F9
        ASSERT_TRUE(waiting_before(1)) << said();
        if (midway) {
            const std::vector<int> waiting = panel();
            ndtest_answer_files({});
            ndtest_window_key(win, NDKEY_F1 + 8);
            ASSERT_EQ(ndtest_pending(), 0);
            ASSERT_TRUE(waiting_before(1)) << said();
            ASSERT_EQ(panel(), waiting);
        }
        ndtest_press_child(das, 1); // Next: the last strip
        ASSERT_TRUE(ndtest_wait_until(
            [] { return S_tesk_mode == TESK_MODE_NONE && ndtest_pending() == 0; }, 120000))
            << said();
        ASSERT_TRUE(ndvgm_is_visible(das));
        ASSERT_EQ(panel(), at_end);
    };
    // what Report leaves: the host's document and text table, and the
    // output images folder (the strips' pictures, the composite's)
    auto results = [this, &img] {
        std::vector<std::string> r = {reported_doc(), text_table()};
        for (const std::string& n : names(img))
            r.push_back(n + "\n" +
                        (n.size() > 4 && n.substr(n.size() - 4) == ".lck"
                             ? std::string()
                             : read_file(img + "/" + n)));
        return r;
    };

    ASSERT_NO_FATAL_FAILURE(to_last_strip());
    ASSERT_TRUE(press_report()) << said();
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
    const std::vector<std::string> want = results();
    const std::string bare = install->file("bare"), mine = install->file("mine");
    fs::copy_file(strips + "/Runs/R1/img/strip1.tvx", bare + ".tvx");
    for (const char* ext : {".tvx", ".tvi"})
        fs::copy_file(strips + "/Runs/R1/img/strip1" + ext, mine + ext);

    enum {
        TIFF_PICKER,
        NO_INFO,
        SAVE_QUESTIONS,
        ACQUIRED,
        NEXT_PICKER,
        NEXT_NO,
        NEXT_UNREADABLE,
        NEXT_MIDWAY,
        STANDARDS
    };
    const struct {
        int cancel;
        const char* what;
    } cases[] = {
        {TIFF_PICKER, "the TIFF picker cancelled"},
        {NO_INFO, "an Open without its .tvi"},
        {SAVE_QUESTIONS, "the save questions cancelled"},
        {ACQUIRED, "the acquired image's destination cancelled"},
        {NEXT_PICKER, "F9, the next job's picker cancelled"},
        {NEXT_NO, "F9, a job chosen, No to losing the strip's grid"},
        {NEXT_UNREADABLE, "F9, a job that cannot be read"},
        {NEXT_MIDWAY, "F9 while the run waits before its last strip, its picker cancelled"},
        {STANDARDS, "the standards panel cancelled"},
    };
    const std::string unreadable = install->file("RazeRir0816.xml");
    write_file(unreadable, "<GROUP ID=\"RazeRir\"><unclosed>");
    CopyingSource source(mine, install->file("acquiring"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // the same job again
        while (ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win"))
            ndtest_press_child(rep, 2);
        unload_unsaved();
        fs::remove_all(out());
        info->DASprompt = 0;
        ndtest_clear_alerts();
        ASSERT_NO_FATAL_FAILURE(to_last_strip(c.cancel == NEXT_MIDWAY));
        switch (c.cancel) {
        case TIFF_PICKER:
            ndtest_answer_files({});
            mainNfySelMenuBar(win, ZO_CMD_IMPORT_TIFF);
            EXPECT_EQ(std::string(info->img_name), "mikrogen.tvx");
            EXPECT_TRUE(ndtest_alerts().empty()) << said();
            break;
        case NO_INFO:
            ndtest_answer_alert(MH_OK);
            EXPECT_FALSE(open_other(bare + ".tvx"));
            ASSERT_EQ(ndtest_alerts().size(), 1u) << said();
            EXPECT_NE(said().find(bare + ".tvi"), std::string::npos) << said();
            break;
        case ACQUIRED:
            ndtest_answer_files({});
            mainNfySelMenuBar(win, ZO_CMD_TWAIN_SOURCE);
            EXPECT_EQ(std::string(info->img_name), "mikrogen.tvx");
            EXPECT_TRUE(ndtest_alerts().empty()) << said();
            break;
        case NEXT_PICKER:
        case NEXT_NO:
        case NEXT_UNREADABLE:
            // the key of the next job: no run starts, so the run before
            // keeps its Report
            if (c.cancel == NEXT_PICKER) ndtest_answer_files({});
            if (c.cancel == NEXT_NO) {
                ndtest_answer_files({job});
                ndtest_answer_alert(MH_NO);
            }
            if (c.cancel == NEXT_UNREADABLE) {
                ndtest_answer_files({unreadable});
                ndtest_answer_alert(MH_OK);
            }
            ndtest_window_key(win, NDKEY_F1 + 8);
            EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
            EXPECT_EQ(std::string(info->img_name), "mikrogen.tvx");
            EXPECT_EQ(ndtest_alerts().size(), c.cancel == NEXT_PICKER ? 0u : 1u) << said();
            if (c.cancel == NEXT_NO) {
                EXPECT_EQ(said(), std::string(zo_colony_msg(ZO_MSG_REDEFINE_GRID)) + "\n");
            }
            break;
        case NEXT_MIDWAY:
            break;
        case STANDARDS: {
            const int mode = info->selection_mode;
            info->selection_mode = ZO_SEL_STANDARDS;
            mainNfySelMenuBar(win, ZO_CMD_ADD);
            ND_WIDGET standards = ndtest_find_window("std_blt", "std_blt_win");
            ASSERT_NE(standards, nullptr);
            ndtest_press_child(standards, 5); // Cancel
            info->selection_mode = mode;
            EXPECT_EQ(std::string(info->img_name), "mikrogen.tvx");
            EXPECT_TRUE(ndtest_alerts().empty()) << said();
            break;
        }
        default:
            ASSERT_TRUE(open_other(mine + ".tvx")) << said();
            zo_set_comments("Typed by hand", 1);
            for (int command : {ZO_CMD_IMPORT_TIFF, ZO_CMD_OPEN}) {
                ndtest_answer_alert(MH_CANCEL);
                mainNfySelMenuBar(win, command);
                EXPECT_EQ(std::string(info->img_path), mine + ".tvx") << command;
                EXPECT_TRUE(ndvgm_is_visible(das)) << "the panel gone after " << command;
            }
            EXPECT_EQ(ndtest_alerts().size(), 2u) << said();
            ndtest_answer_alert(MH_NO); // Report's own question about it
            break;
        }
        EXPECT_TRUE(ndvgm_is_visible(das)) << "the panel gone";
        EXPECT_EQ(panel(), at_end);
        ASSERT_TRUE(press_report()) << said();
        EXPECT_EQ(ndtest_pending(), 0) << said();
        EXPECT_TRUE(results() == want) << "not what a Report right after the run writes";
    }
}

// The README's strip example, its four strips (AlphaDia, Mikrogen, two
// more AlphaDia), taken on after each strip by the DAS panel's Next, then
// run again and taken on by File > Import > JPEG (Ctrl-J). A JPEG imported
// while the run waits is the run's next strip: no picker opens, the strip
// is imported once and analysed as Next analyses it, so no strip fails,
// and the composite and the host's results are the Next run's, byte for
// byte.
TEST_F(TeskRazeRirRun, AJpegImportedWhileTheRunWaitsIsItsNextStripAnalysedOnce) {
    ASSERT_NO_FATAL_FAILURE(readme_example(4));
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    const std::string img = out() + "/img";
    std::vector<std::string> by_next;
    std::string by_next_doc;
    for (bool import : {false, true}) {
        SCOPED_TRACE(import ? "Ctrl-J" : "Next");
        if (import) {
            while (ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win"))
                ndtest_press_child(rep, 2); // the composite's report closed
            zo_unload_image();
            fs::remove_all(out());
            zo_get_info_ptr()->DASprompt = 0; // the job of -xrazerir again
        }
        ndtest_clear_alerts();
        const size_t pickers = ndtest_pickers().size();
        ndtest_window_key(win, NDKEY_F1 + 8); // F9
        for (unsigned strip = 1; strip < 4; strip++) {
            // the run waits after the strip before, or has gone past it
            ASSERT_TRUE(ndtest_wait_until(
                [strip] {
                    return S_tesk_mode == TESK_MODE_NONE ||
                           (S_curr_op == 0 && S_tesk_ptr->iCurrImage >= strip);
                },
                120000));
            ASSERT_NE(S_tesk_mode, TESK_MODE_NONE) << said();
            ASSERT_EQ(S_tesk_ptr->iCurrImage, strip) << said();
            if (import)
                ndtest_window_key(win, NDKEY_CHAR, 'j', NDMOD_CTRL);
            else
                ndtest_press_child(das, 1);
        }
        ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000))
            << said();
        EXPECT_TRUE(ndtest_alerts().empty()) << said();
        EXPECT_EQ(ndtest_pickers().size(), pickers) << "a picker opened";
        EXPECT_EQ(std::string(zo_get_info_ptr()->img_name), "strip3.tvx");
        ASSERT_TRUE(press_report()) << said();
        EXPECT_EQ(ndtest_pending(), 0) << said();
        const std::string doc = reported_doc();
        EXPECT_EQ(assays_of(doc), "P P-0815\nA ANA-12 14\nA MKG-8 11\nA ANA12 14\nA ANA-12 14\n")
            << doc;
        if (!import) {
            by_next = composite_bytes(img);
            by_next_doc = doc;
            continue;
        }
        EXPECT_EQ(doc, by_next_doc);
        EXPECT_TRUE(composite_bytes(img) == by_next) << "not the composite of the Next run";
    }
}

// Strips drawn by hand (Manual) with another image open, on the README's
// example cut to three strips: while the run waits after its first strip,
// a scan the user acquired, a comment typed on it; at the run's end, an
// earlier composite of the job the user opened. Manual asks about the
// scan's changes (Cancel keeps it and draws nothing; Yes saves them), then
// opens the run's strip in its place and draws on it; the earlier
// composite, unchanged, goes without a question. Both images stay as they
// were, and the strips' pictures, the composite and the host's results are
// byte for byte those of the same drawings made over the strips themselves.
TEST_F(TeskRazeRirRun, ManualDrawsOnTheRunsStripWhateverImageIsOpen) {
    ASSERT_NO_FATAL_FAILURE(readme_example(3));
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    ZO_INFO* info = zo_get_info_ptr();
    const std::string img = out() + "/img";
    // draw: boxes from the strip's first dot (x 160) to its last (x 1298),
    // at their rows (25 rows of pad above the strip), then Done
    auto draw = [](int y_first, int y_last) {
        ND_WIDGET drawing = ndtest_find_window("das_man", "das_man_win");
        ASSERT_NE(drawing, nullptr) << "no drawing";
        ND_WIDGET area = zo_get_image_area();
        ND_POINT origin{0, 0};
        ndtkit_sarea_set_origin(area, &origin);
        const int r = 13;
        ndtest_drag(area, {{160 - r, y_first - r}, {160, y_first}, {160 + r, y_first + r}});
        ndtest_move(area, {1298 - r, y_last - r});
        ndtest_click(area, {1298 - r, y_last - r});
        ndtest_press_child(drawing, 0); // Done
    };
    auto bytes = [&img] {
        std::vector<std::string> b = composite_bytes(img);
        for (const char* bmp : {"/strip1.bmp", "/strip2.bmp"})
            b.push_back(read_file(img + bmp));
        return b;
    };
    auto run_ended = [] { return S_tesk_mode == TESK_MODE_NONE && ndtest_pending() == 0; };

    // the drawings over the strips themselves
    ndtest_window_key(win, NDKEY_F1 + 8); // F9
    ASSERT_TRUE(waiting_before(1)) << said();
    ndtest_press_child(das, 3); // Manual
    ASSERT_NO_FATAL_FAILURE(draw(65, 65));
    ASSERT_TRUE(waiting_before(1)) << said();
    ndtest_press_child(das, 1); // Next
    ASSERT_TRUE(waiting_before(2)) << said();
    ndtest_press_child(das, 1); // Next: the last strip
    ASSERT_TRUE(ndtest_wait_until(run_ended, 120000)) << said();
    ndtest_press_child(das, 3); // Manual
    ASSERT_NO_FATAL_FAILURE(draw(62, 68));
    ASSERT_TRUE(ndtest_wait_until(run_ended, 120000)) << said();
    ASSERT_TRUE(press_report()) << said();
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
    const std::string first_doc = reported_doc();
    const std::vector<std::string> first = bytes();
    const std::string earlier = strips + "/earlier";
    const std::vector<std::string> earlier_bytes = copy_composite(earlier);

    // the same job again, with the user's images open
    const std::string mine = again();
    ndtest_window_key(win, NDKEY_F1 + 8);
    ASSERT_TRUE(waiting_before(1)) << said();
    CopyingSource source(mine, install->file("acquiring"));
    const std::string scanned = install->file("scanned");
    acquire(win, scanned);
    ASSERT_TRUE(waiting_before(1)) << said();
    ASSERT_EQ(std::string(info->img_path), scanned + ".tvx");
    zo_set_comments("Scanned by hand", 1);
    ndtest_answer_alert(MH_CANCEL);
    ndtest_press_child(das, 3); // Manual: the scan's comment asked about, kept
    EXPECT_EQ(ndtest_pending(), 0) << "the scan's comment was not asked about";
    EXPECT_EQ(zo_dasgrid_window(), nullptr);
    EXPECT_EQ(std::string(info->img_path), scanned + ".tvx");
    ASSERT_TRUE(waiting_before(1)) << said();
    ndtest_answer_alert(MH_YES);
    ndtest_press_child(das, 3); // Manual: the comment saved, the strip opened
    EXPECT_EQ(ndtest_pending(), 0);
    EXPECT_EQ(std::string(info->img_name), "strip1.tvx");
    auto scan_files = [&scanned] {
        std::vector<std::string> b;
        for (const char* ext : {".tvx", ".tvi", ".zo", ".cmt"})
            b.push_back(read_file(scanned + ext));
        return b;
    };
    const std::vector<std::string> scan = scan_files();
    EXPECT_NE(scan[3].find("Scanned by hand"), std::string::npos) << "the comment was lost";
    ASSERT_NO_FATAL_FAILURE(draw(65, 65));
    ASSERT_TRUE(waiting_before(1)) << said();
    ndtest_press_child(das, 1);
    ASSERT_TRUE(waiting_before(2)) << said();
    ndtest_press_child(das, 1);
    ASSERT_TRUE(ndtest_wait_until(run_ended, 120000)) << said();
    ASSERT_TRUE(open_other(earlier + "/0815.tvx")) << said();
    ndtest_clear_alerts();
    ndtest_press_child(das, 3); // Manual: the unchanged composite goes unasked
    EXPECT_EQ(std::string(info->img_name), "strip2.tvx");
    ASSERT_NO_FATAL_FAILURE(draw(62, 68));
    ASSERT_TRUE(ndtest_wait_until(run_ended, 120000)) << said();
    ASSERT_TRUE(press_report()) << said();
    EXPECT_EQ(ndtest_pending(), 0) << said();
    EXPECT_TRUE(ndtest_alerts().empty()) << said();

    EXPECT_EQ(reported_doc(), first_doc);
    EXPECT_TRUE(bytes() == first) << "the pictures or the composite are not the strips' own";
    EXPECT_TRUE(composite_bytes(earlier) == earlier_bytes) << "the earlier composite was changed";
    EXPECT_TRUE(scan_files() == scan) << "the scan was changed";
}

// The README's example cut to three strips, a menu opened and a command
// (View > Zoom 1:1) run while the run waits after each strip and after
// its end: the panel offers what it offered before them. Waiting after a
// strip the run already points at the next one; Next stays while a strip
// follows the one done (the last one included), Previous while one comes
// before it, and pressing them takes the run there.
TEST_F(TeskRazeRirRun, ThePanelsButtonsStayWhateverCommandsComeBetween) {
    ASSERT_NO_FATAL_FAILURE(readme_example(3));
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    auto commands_between = [this] {
        ndtest_open_menu(win, 1); // File, opened and closed
        ndtest_menu(win, ZO_CMD_ZOOM_1_1);
    };
    ndtest_window_key(win, NDKEY_F1 + 8); // F9
    ASSERT_TRUE(waiting_before(1)) << said();
    EXPECT_EQ(panel(), (std::vector<int>{1, 2, 3})); // Next, Stop, Manual
    commands_between();
    EXPECT_EQ(panel(), (std::vector<int>{1, 2, 3}));
    ndtest_press_child(das, 1); // Next
    ASSERT_TRUE(waiting_before(2)) << said();
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_name), "mikrogen.tvx");
    const std::vector<int> both = {0, 1, 2, 3}; // Previous, Next, Stop, Manual
    EXPECT_EQ(panel(), both);
    commands_between();
    EXPECT_EQ(panel(), both);
    ndtest_press_child(das, 0); // Previous: the strip before the one done
    ASSERT_TRUE(waiting_before(1)) << said();
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_name), "strip1.tvx");
    commands_between();
    EXPECT_EQ(panel(), (std::vector<int>{1, 2, 3}));
    ndtest_press_child(das, 1);
    ASSERT_TRUE(waiting_before(2)) << said();
    commands_between();
    EXPECT_EQ(panel(), both);
    ndtest_press_child(das, 1); // Next: the last strip
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000)) << said();
    EXPECT_EQ(std::string(zo_get_info_ptr()->img_name), "strip2.tvx");
    const std::vector<int> at_end = {0, 3, 4, 5}; // Previous, Manual, Report both
    EXPECT_EQ(panel(), at_end);
    // no Stop after the end either: it would drop the run unreported
    commands_between();
    EXPECT_EQ(panel(), at_end);
    ASSERT_TRUE(press_report()) << said();
    EXPECT_EQ(ndtest_pending(), 0) << said();
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
}

// Manual pressed on the last strip of the README's example (two strips),
// its drawing cancelled, the run reported; then the job run again: Manual
// held for the strips of the run it was pressed in, and the new run grids
// its first strip automatically, as every run starts.
TEST_F(TeskRazeRirRun, ANewRunStartsWithTheAutomaticGrid) {
    ASSERT_NO_FATAL_FAILURE(readme_example());
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    ndtest_window_key(win, NDKEY_F1 + 8); // F9
    ASSERT_TRUE(waiting_before(1)) << said();
    ndtest_press_child(das, 1); // Next: the last strip
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000)) << said();
    ndtest_press_child(das, 3); // Manual
    ASSERT_NE(zo_dasgrid_window(), nullptr) << "no drawing";
    ndtest_press_child(zo_dasgrid_window(), 1); // Cancel
    ASSERT_TRUE(ndtest_wait_until([] { return S_tesk_mode == TESK_MODE_NONE; }, 120000));
    ASSERT_TRUE(press_report()) << said();

    while (ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win"))
        ndtest_press_child(rep, 2);
    zo_unload_image();
    zo_get_info_ptr()->DASprompt = 0; // the job of -xrazerir again
    ndtest_window_key(win, NDKEY_F1 + 8);
    ASSERT_TRUE(ndtest_wait_until(
        [] {
            return zo_dasgrid_window() != nullptr ||
                   (S_tesk_mode != TESK_MODE_NONE && S_curr_op == 0 && S_tesk_ptr->iCurrImage == 1);
        },
        120000))
        << said();
    EXPECT_EQ(zo_dasgrid_window(), nullptr) << "the first strip opened the drawing";
    const ZO_INFO* info = zo_get_info_ptr();
    EXPECT_EQ(std::string(info->img_name), "strip1.tvx");
    ASSERT_NE(info->blot_hdr, nullptr);
    EXPECT_EQ(info->blot_hdr->num_cols, 14);
    EXPECT_EQ(info->blot_hdr->f & BLOT_MANUAL_STRIP, 0u) << "drawn by hand";
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
}

// Manual's drawing cancelled on each strip of the README's example cut to
// three strips (AlphaDia, Mikrogen, AlphaDia), in a second run of the job:
// with the strip open, then again over another image: while the run waits
// after a strip, a scan acquired meanwhile; at the run's end, an earlier
// strip image the user opened. Each Cancel leaves the strip gridded as the
// automatic grid grids it, a strip opened again in the other image's place
// included: its grid and its picture, and at Report the composite and the
// host's results, are byte for byte those of the first run, where Manual
// was never pressed.
TEST_F(TeskRazeRirRun, ACancelledDrawingLeavesTheStripsAutomaticGridWhateverImageWasOpen) {
    ASSERT_NO_FATAL_FAILURE(readme_example(3));
    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    ZO_INFO* info = zo_get_info_ptr();
    const std::string img = out() + "/img";
    const std::vector<std::string> names = {"strip1", "mikrogen", "strip2"};
    // grid: the open strip's grid, cell by cell
    auto grid = [info] {
        std::string g;
        const BLOT_HDR* h = info->blot_hdr;
        if (!info->define_grid_done || !h || !info->blot_grid) return g;
        g = std::to_string(h->num_rows) + "x" + std::to_string(h->num_cols) + " f" +
            std::to_string(h->f) + "\n";
        for (int c = 0; c < h->num_rows * h->num_cols; c++) {
            const BLOT_CELL& b = info->blot_grid[c];
            for (int v : {b.uleft_x, b.uleft_y, b.uright_x, b.uright_y, b.lright_x, b.lright_y,
                          b.lleft_x, b.lleft_y})
                g += std::to_string(v) + " ";
            g += std::string(b.name) + " " + std::to_string(b.flags) + "\n";
        }
        return g;
    };
    // done: the run waits after strip, or has ended after the last one
    auto done = [](unsigned strip) -> bool {
        if (strip < 2) return waiting_before(strip + 1);
        return ndtest_wait_until(
            [] { return S_tesk_mode == TESK_MODE_NONE && ndtest_pending() == 0; }, 120000);
    };
    auto results = [this, &img] {
        std::vector<std::string> b = composite_bytes(img);
        b.push_back(text_table());
        return b;
    };

    // the run without Manual
    std::vector<std::string> grids, pictures;
    ndtest_window_key(win, NDKEY_F1 + 8); // F9
    for (unsigned strip = 0; strip < 3; strip++) {
        if (strip) ndtest_press_child(das, 1); // Next
        ASSERT_TRUE(done(strip)) << said();
        grids.push_back(grid());
        ASSERT_FALSE(grids.back().empty()) << names[strip];
        pictures.push_back(read_file(img + "/" + names[strip] + ".bmp"));
    }
    ASSERT_TRUE(press_report()) << said();
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
    const std::string doc = reported_doc();
    const std::vector<std::string> reported = results();

    // the same job again, each strip's drawing cancelled
    const std::string mine = again();
    // the folder images were last opened or acquired into is a setting
    // every analysis records, the composite's too: kept as the first run
    // had it
    const std::string folder = info->loc_images;
    CopyingSource source(mine, install->file("acquiring"));
    ndtest_window_key(win, NDKEY_F1 + 8);
    for (unsigned strip = 0; strip < 3; strip++) {
        if (strip) ndtest_press_child(das, 1);
        ASSERT_TRUE(done(strip)) << said();
        for (bool over_other : {false, true}) {
            SCOPED_TRACE(names[strip] + (over_other ? ", over another image" : ""));
            if (over_other && strip < 2) {
                const std::string scanned = install->file("scanned" + std::to_string(strip));
                acquire(win, scanned);
                ASSERT_TRUE(done(strip)) << said();
                ASSERT_EQ(std::string(info->img_path), scanned + ".tvx");
            } else if (over_other) {
                ASSERT_TRUE(open_other(strips + "/Runs/R1/img/strip1.tvx")) << said();
            }
            ndcore_strlcpy(info->loc_images, folder.c_str(), sizeof info->loc_images);
            ndtest_press_child(das, 3); // Manual
            EXPECT_EQ(std::string(info->img_name), names[strip] + ".tvx");
            ND_WIDGET drawing = zo_dasgrid_window();
            ASSERT_NE(drawing, nullptr) << "no drawing";
            ndtest_press_child(drawing, 1); // Cancel
            ASSERT_TRUE(done(strip)) << said();
            EXPECT_EQ(grid(), grids[strip]);
            EXPECT_TRUE(read_file(img + "/" + names[strip] + ".bmp") == pictures[strip])
                << "not pictured with its automatic grid";
        }
    }
    ndtest_clear_alerts();
    ASSERT_TRUE(press_report()) << said();
    EXPECT_EQ(ndtest_pending(), 0) << said();
    EXPECT_TRUE(ndtest_alerts().empty()) << said();
    EXPECT_EQ(reported_doc(), doc);
    EXPECT_TRUE(results() == reported) << "not the composite or the text of the first run";
}
