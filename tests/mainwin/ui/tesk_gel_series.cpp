// A 1-D Tesk run over a series of three gels, in the main window through
// the test driver, on gels drawn with numpy (tests/lanes/data/make_gels.py
// --series: six straight lanes, the first a ladder whose sizes fall
// log-linearly with the row, Gaussian bands of known rows and volumes, a
// linear lookup). The user opens gel01 and starts the run with command 10,
// then answers each of its steps: the lanes of a block found in the image,
// the bands found, the re-find panel's OK, the edit panel's Done, the
// ladder's sizes typed with the Log curve. The report goes to gel01's
// export file; opening gel02 and then gel03 (Yes to saving the one before)
// takes the run on, and it ends after gel03, which the user saves. The
// exports, read with Python, hold a row per drawn band at its row, volume
// and size; the XML export of the same run passes xmllint; every gel's
// analysis brings its bands back when it is opened again.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_util.h"
#include "lanes/ui/ln_panels.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/ed_bnd.h"
#include "mainwin/ui/fd_bnd.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "calibration/ui/std_bnd.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One drawn band of a gel's truth: lane (0 the ladder), row, volume, size.
struct Drawn {
    int lane;
    double row, volume, size;
};

// One row of an export: lane number, Rf, volume, percentage of the lane's
// volume, size.
struct Row {
    int lane;
    double rf, volume, percent, size;
};

// run: the output of a shell command, and its status.
int run(const std::string& command, std::string* out) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out->append(buf, n);
    return pclose(p);
}

// children of the re-find panel and the standards panel
enum { kRefindOk = 0, kRefindQuantify = 11 };
enum { kStdOk = 3, kStdCurve = 5, kStdLog = 1 };

const std::string kPython = "/usr/bin/python3 ";
const std::string kData = TARVEX_SOURCE_DIR "/tests/";

class TeskGelSeries : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_1D);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        std::string out;
        ASSERT_EQ(
            run(kPython + "'" + kData + "lanes/data/make_gels.py' '" + dir.path() + "' --series",
                &out),
            0)
            << out;
        for (int g = 1; g <= 3; g++) {
            out.clear();
            ASSERT_EQ(run(kPython + "'" + kData + "mainwin/data/series_rows.py' truth '" +
                              gel(g, ".json") + "'",
                          &out),
                      0)
                << out;
            std::istringstream in(out);
            Drawn d{};
            while (in >> d.lane >> d.row >> d.volume >> d.size)
                drawn[g].push_back(d);
            ASSERT_FALSE(drawn[g].empty());
        }
        info->analysis_mode = ZO_BANDS;
        ndcore_strlcpy(info->loc_repdir, (dir.path() + "/").c_str(), sizeof info->loc_repdir);
        ASSERT_EQ(S_tesk_ptr, &info->tesk_plans[0]);
    }
    void TearDown() override {
        S_tesk_mode = TESK_MODE_NONE;
        zo_close_all_panels();
        unload_unsaved();
        MainWindow::TearDown();
    }
    std::string gel(int g, const char* ext) const {
        char name[16];
        std::snprintf(name, sizeof name, "gel%02d%s", g, ext);
        return dir.file(name);
    }
    // plan: the 1-D plan of the series, as builder 4 keeps it.
    void plan(int report_type) {
        TESK_PLAN* p = S_tesk_ptr;
        p->Report_type = (uint8_t)report_type;
        ndcore_strlcpy(p->root_name, "gel", sizeof p->root_name);
        p->bUsingRoot = 1;
        p->iCurrImage = 1;
        p->iNumImages = 3;
        p->ucDelay = 0;
        p->ucDataSave = 0;
        ndcore_strlcpy(p->curr_name, "gel01", sizeof p->curr_name);
    }
    // open_gel: Open with the file picker answered; save: the answer to
    // the question whether the image before is saved (0 when none comes).
    void open_gel(int g, int save) {
        if (save) ndtest_answer_alert(save);
        ndtest_answer_files({gel(g, ".tvx")});
        if (S_tesk_mode != TESK_MODE_NONE) answer_lane_panel();
        mainNfySelMenuBar(win, ZO_CMD_OPEN);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        ASSERT_EQ(ndtest_pending(), 0);
        ndtest_clear_alerts();
    }
    // zoom 1 at the image's origin: a point of the area is an image pixel
    void zoom_one() {
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
    }
    void press(int x, int y) { ndtest_click(area, {x, y}, 1, 0, false); }
    // the lane count panel of Define: a block of six lanes found in the image
    void answer_lane_panel() {
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtest_press(ndres_child(ndres_child(w, LN_INFO_CHOICE), 1));
            ndtest_type(ndres_child(w, LN_INFO_COUNT), "6");
            ndtkit_toggle_set(ndres_child(w, LN_INFO_EVENLY), 0);
            ndtest_press(ndres_child(w, LN_INFO_OK));
        });
    }
    std::vector<LANE*> lanes() const {
        std::vector<LANE*> v;
        for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l; l = l->next_lane)
            v.push_back(l);
        return v;
    }
    int bands_found() const {
        int n = 0;
        for (LANE* l : lanes()) {
            SPOT** in_lane = nullptr;
            n += ln_fdinlane(info->bands, &in_lane, l, nullptr, nullptr);
            kx_free(in_lane);
        }
        return n;
    }
    // steps: the user's answers to the run's steps on gel g, from the
    // Define panel answered (the image just opened) to the standards' OK.
    void steps(int g) {
        EXPECT_EQ(zo_get_state(), DEFINING_BLOCK) << g;
        zoom_one();
        // the block's corners: the steps ask nothing until the re-find panel
        press(10, 12);
        press(270, 12);
        press(270, 162);
        press(10, 162);
        ASSERT_NE(zo_fd_band_window(), nullptr) << g;
        // re-find: the volumes wanted, OK
        ndtest_answer_modal([](ND_WIDGET w) {
            if (!ndtkit_toggle_get(ndres_child(w, kRefindQuantify)))
                ndtest_press_child(w, kRefindQuantify);
            ndtest_press_child(w, kRefindOk);
        });
        ndtest_press_child(zo_fd_band_window(), 0);
        ASSERT_EQ(ndtest_pending(), 0) << g;
        ASSERT_EQ(lanes().size(), 6u) << g;
        EXPECT_EQ(bands_found(), (int)drawn[g].size()) << g;
        ASSERT_NE(zo_edit_band_window(), nullptr) << g;
        ndtest_press_child(zo_edit_band_window(), 1); // Done
        ND_WIDGET std_panel = zo_std_band_asgn_window();
        ASSERT_NE(std_panel, nullptr) << g;
        EXPECT_EQ(zo_get_state(), ASSIGN_STDS) << g;
        ndtest_choose(ndres_child(std_panel, kStdCurve), kStdLog);
        const int ladder_x = (int)std::lround(lanes()[0]->center_coords[0].x);
        for (const Drawn& d : drawn[g]) {
            if (d.lane != 0) continue;
            char text[32];
            std::snprintf(text, sizeof text, "%g", d.size);
            const std::string typed = text;
            ndtest_answer_modal([typed](ND_WIDGET w) {
                ndtest_type(ndres_child(w, 0), typed.c_str());
                ndtest_press_child(w, 1);
            });
            press(ladder_x, (int)std::lround(d.row));
            ASSERT_EQ(ndtest_pending(), 0) << g << " at " << d.row;
        }
        EXPECT_TRUE(ndtest_alerts().empty()) << g << ": " << ndtest_alerts()[0].text;
        ndtest_press_child(std_panel, kStdOk); // the report follows
    }
    // series: the whole run, the exports of Report_type report_type.
    void series(int report_type) {
        plan(report_type);
        open_gel(1, 0);
        answer_lane_panel();
        mainNfySelMenuBar(win, 10);
        ASSERT_EQ(S_tesk_mode, TESK_MODE_1D);
        for (int g = 1; g <= 3; g++) {
            if (g > 1) {
                ASSERT_EQ(info->img_edited, 1);
                open_gel(g, MH_YES);
            }
            ASSERT_NO_FATAL_FAILURE(steps(g));
            EXPECT_EQ(S_tesk_mode, g < 3 ? TESK_MODE_1D : TESK_MODE_NONE) << g;
        }
        mainNfySelMenuBar(win, ZO_CMD_SAVE);
        EXPECT_EQ(info->img_edited, 0);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    // rows: the export of gel g read by Python.
    std::vector<Row> rows(int g, const char* ext) {
        std::string out;
        EXPECT_EQ(run(kPython + "'" + kData + "mainwin/data/series_rows.py' " + (ext + 1) + " '" +
                          gel(g, ext) + "'",
                      &out),
                  0)
            << out;
        std::vector<Row> v;
        std::istringstream in(out);
        Row r{};
        while (in >> r.lane >> r.rf >> r.volume >> r.percent >> r.size)
            v.push_back(r);
        return v;
    }
    // check: the export rows of gel g against its drawing, with the lane
    // spans of the analysis (its lanes are still those the run found).
    void check(int g, const std::vector<Row>& got, const std::vector<double>& top,
               const std::vector<double>& span) {
        ASSERT_EQ(got.size(), drawn[g].size()) << g;
        ASSERT_EQ(top.size(), 6u) << g;
        double scale = 0;
        for (size_t i = 0; i < got.size(); i++)
            scale += got[i].volume / drawn[g][i].volume / (double)got.size();
        std::map<int, double> percent;
        for (size_t i = 0; i < got.size(); i++) {
            const Row& r = got[i];
            const Drawn& d = drawn[g][i];
            ASSERT_EQ(r.lane, d.lane + 1) << g << " row " << i;
            const double row = top[(size_t)d.lane] + r.rf * span[(size_t)d.lane];
            EXPECT_NEAR(row, d.row, 1.0) << g << " band " << i;
            EXPECT_NEAR(r.volume / (d.volume * scale), 1.0, 0.05) << g << " band " << i;
            EXPECT_NEAR(r.size / d.size, 1.0, 0.03) << g << " band " << i;
            percent[r.lane] += r.percent;
        }
        for (const auto& [lane, sum] : percent)
            EXPECT_NEAR(sum, 100.0, 0.05) << g << " lane " << lane;
    }
    // lane_spans: per lane the row before its first and its rows counted
    // inclusively, as Rf measures them (its first row has Rf 1 / span)
    void lane_spans(std::vector<double>* top, std::vector<double>* span) {
        for (LANE* l : lanes()) {
            const double first = l->center_coords[0].y;
            top->push_back(first - 1);
            span->push_back(l->center_coords[l->num_center_points - 1].y - first + 1);
        }
    }
    TempDir dir;
    std::map<int, std::vector<Drawn>> drawn;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};

TEST_F(TeskGelSeries, CsvReportsOfAThreeGelRun) {
    ASSERT_NO_FATAL_FAILURE(series(3));
    for (int g = 1; g <= 3; g++) {
        SCOPED_TRACE(g);
        // the analysis written when the next gel was opened (the last one
        // saved by the user) brings the run's lanes and bands back
        ASSERT_NO_FATAL_FAILURE(open_gel(g, 0));
        ASSERT_EQ(lanes().size(), 6u);
        EXPECT_EQ(bands_found(), (int)drawn[g].size());
        std::vector<double> top, span;
        lane_spans(&top, &span);
        check(g, rows(g, ".csv"), top, span);
        EXPECT_FALSE(std::ifstream(gel(g, ".xml")).good());
    }
}

TEST_F(TeskGelSeries, XmlReportsOfTheSameRunPassXmllint) {
    ASSERT_NO_FATAL_FAILURE(series(4));
    for (int g = 1; g <= 3; g++) {
        SCOPED_TRACE(g);
        std::string out;
        EXPECT_EQ(run("xmllint --noout '" + gel(g, ".xml") + "' 2>&1", &out), 0) << out;
        ASSERT_NO_FATAL_FAILURE(open_gel(g, 0));
        std::vector<double> top, span;
        lane_spans(&top, &span);
        check(g, rows(g, ".xml"), top, span);
        EXPECT_FALSE(std::ifstream(gel(g, ".csv")).good());
    }
}

} // namespace
