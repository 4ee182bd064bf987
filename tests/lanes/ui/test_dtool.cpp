// The densitometry tool's window driven as a user drives it, on a small
// synthetic gel of one lane with three bands: what it opens with and what
// each ending writes back; Add peak and a click, Delete, the bound kind;
// the boundaries toggle with a good and a bad file; a dragged handle and
// the angle slider; the report saved and the window printed.

#include "lanes/ui/wb_dtool.h"

#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "calibration/ih_luval.h"
#include "display/ih_drw.h"
#include "lanes/dtool_calc.h"
#include "lanes/kx_scale.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/lanes/ui/small_gel.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The gel: 8 bits, 40 x 130 pixels, one lane down column 20 from row 10 to
// row 109 (profile positions 0..99), 17 columns wide, with bands at
// positions 20, 50 and 80 over its middle 9 columns.
using small_gel::BOTTOM;
using small_gel::H;
using small_gel::TOP;
using small_gel::W;

std::string gel_bytes() {
    return small_gel::bytes({20});
}

std::string text_of(ND_WIDGET w) {
    char* t = ndtkit_text_copy_out(w);
    std::string s = t ? t : "";
    kx_free(t); // NOLINT: the toolkit's block
    return s;
}

// band_rows: the report's band lines (after the line of equal signs).
std::vector<std::string> band_rows(const std::string& report) {
    std::vector<std::string> rows;
    std::istringstream in(report);
    std::string line;
    bool body = false;
    while (std::getline(in, line)) {
        if (body && !line.empty()) rows.push_back(line);
        if (line.rfind("=", 0) == 0) body = true;
    }
    return rows;
}

// cell: column c (0-based) of a report row.
std::string cell(const std::string& row, int c) {
    std::istringstream in(row);
    std::string s;
    for (int i = 0; i <= c; i++)
        in >> s;
    return s;
}

class DensitometryTool : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        gel = install->file("gel.tvx");
        write_file(gel, gel_bytes());
        head = ln_make_lane();
        lane = ln_make_lane();
        head->next_lane = lane;
        lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
        lane->center_coords[0] = {20, TOP};
        lane->center_coords[1] = {20, BOTTOM};
        lane->num_center_points = 2;
        lane->left_width = lane->right_width = 8;
        lane->lane_number = 1;
        std::strcpy(lane->lane_name, "one");
        lane->max_angle = 30;
        lane->f |= LANE_SELECTED;
        ASSERT_EQ(ln_load_data_values(gel.c_str(), &lane, 1, 100), 1);
        ln_auto_baselines(&lane, 1);
        ln_baseline_values(lane);
        info.precision = 3;
        info.band_thick = info.band_thick2 = 3;
        info.band_dark = 10;
        info.max_value = 255;
        info.y_res = 1;
        info.band_color = 1;
        info.lanes = head;
        std::strcpy(info.img_name, "gel");
        std::snprintf(info.img_path, sizeof info.img_path, "%s", gel.c_str());
        info.iLaneWidth = 60;
        ndtest_clear_alerts();
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_EQ(dtool_get_lane(), nullptr);
        ln_free_lanes(head);
        MainWindow::TearDown();
    }

    // run: opens the tool, runs steps inside it, and returns its result.
    int run(std::function<void(ND_WIDGET)> steps) {
        ndtest_answer_modal([&](ND_WIDGET w) {
            ndvgm_redraw(ndres_child(w, DTOOL_CHART), 1);
            steps(w);
        });
        return wb_dtool_activate(&info, install->path().c_str());
    }

    // chart_point: the chart pixel of profile position p on the y axis's
    // minimum row (where the drag handles are).
    static ND_POINT chart_point(ND_WIDGET w, int p) {
        ND_RECT plot{};
        ndtkit_chart_get_part(ndres_child(w, DTOOL_CHART), ND_CHART_PART_PLOT, &plot);
        const int n = BOTTOM - TOP + 1;
        return {plot.x + (int)std::lround((double)p * (plot.w - 1) / (n - 1)), plot.y + plot.h - 1};
    }
    static ND_WIDGET radio(ND_WIDGET w, int group, int k) {
        return ndres_child(ndres_child(w, group), k);
    }
    static std::string report(ND_WIDGET w) { return text_of(ndres_child(w, DTOOL_REPORT)); }

    std::string gel;
    LANE* head = nullptr;
    LANE* lane = nullptr;
    DT_INFO info{};
};

TEST_F(DensitometryTool, OpensOnTheSelectedLaneAndWritesBackOnlyOnOk) {
    struct Ending {
        const char* how;
        int result;
    };
    for (const Ending e :
         {Ending{"ok", 1}, Ending{"cancel", 0}, Ending{"escape", 0}, Ending{"close box", 0}}) {
        SCOPED_TRACE(e.how);
        info.bLowestPts = info.bBandSize = 0;
        info.iLaneWidth = 60;
        const int32_t profile = lane->num_data_values;
        const int r = run([&](ND_WIDGET w) {
            ASSERT_NE(dtool_get_lane(), nullptr);
            EXPECT_NE(dtool_get_lane(), lane); // a copy
            const std::string rep = report(w);
            EXPECT_EQ(rep.rfind("gel : 1 : one\n\n", 0), 0u) << rep;
            EXPECT_EQ(band_rows(rep).size(), 3u) << rep;
            char title[128] = "";
            ndtkit_chart_get_title(ndres_child(w, DTOOL_CHART), title, sizeof title);
            EXPECT_STREQ(title, "gel:one");
            EXPECT_EQ(ndtkit_chart_get_point_count(ndres_child(w, DTOOL_CHART)), profile);
            EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, DTOOL_DELETE)));
            ndtest_press(radio(w, DTOOL_KIND, 1));
            ndtest_press(radio(w, DTOOL_LABELS, 1));
            ndtest_type(ndres_child(w, DTOOL_WIDTH), "250");
            if (!std::strcmp(e.how, "ok")) {
                std::filesystem::create_directories(TARVEX_BINARY_DIR "/artifacts/dtool");
                EXPECT_EQ(ndtest_grab(w, TARVEX_BINARY_DIR "/artifacts/dtool/window.png"), 1);
                ndtest_press(ndres_child(w, DTOOL_OK));
            }
            if (!std::strcmp(e.how, "cancel")) ndtest_press(ndres_child(w, DTOOL_CANCEL));
            if (!std::strcmp(e.how, "escape")) ndtest_key(w, NDKEY_ESCAPE);
            if (!std::strcmp(e.how, "close box")) ndtest_close(w);
        });
        EXPECT_EQ(r, e.result);
        EXPECT_EQ(info.bLowestPts, e.result);
        EXPECT_EQ(info.bBandSize, e.result);
        EXPECT_EQ(info.iLaneWidth, e.result ? 100 : 60);
        EXPECT_EQ(info.bUseBounds, 0);
        EXPECT_EQ(lane->num_data_values, profile); // the image's lane untouched
        EXPECT_EQ(dtool_get_lane(), nullptr);
    }
    // without a selected lane the tool does not open
    lane->f &= ~(uint32_t)LANE_SELECTED;
    EXPECT_EQ(wb_dtool_activate(&info, nullptr), 0);
}

TEST_F(DensitometryTool, AddPeakThenAClickDeleteAndTheBoundKind) {
    run([&](ND_WIDGET w) {
        const std::string found = report(w);
        ndtest_press(ndres_child(w, DTOOL_ADD));
        char msg[64] = "";
        ndtkit_text_get(ndres_child(w, DTOOL_MESSAGE), msg, sizeof msg);
        EXPECT_STREQ(msg, "Adding peak...");
        ndtest_click(ndres_child(w, DTOOL_CHART), chart_point(w, 35));
        std::vector<std::string> rows = band_rows(report(w));
        ASSERT_EQ(rows.size(), 4u);
        // the new band is the second by peak, 35 of 100 positions
        EXPECT_EQ(cell(rows[1], 4), "0.350");
        ndtkit_text_get(ndres_child(w, DTOOL_MESSAGE), msg, sizeof msg);
        EXPECT_STREQ(msg, "");
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, DTOOL_DELETE)));
        ndtest_press(ndres_child(w, DTOOL_DELETE));
        EXPECT_EQ(report(w), found);
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, DTOOL_DELETE)));
        // a click selects the nearest band, a second click deselects it
        ndtest_click(ndres_child(w, DTOOL_CHART), chart_point(w, 48));
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, DTOOL_DELETE)));
        ndtest_click(ndres_child(w, DTOOL_CHART), chart_point(w, 52));
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, DTOOL_DELETE)));
        // the valley bounds are wider: same bands, other widths
        ndtest_press(radio(w, DTOOL_KIND, 1));
        rows = band_rows(report(w));
        ASSERT_EQ(rows.size(), 3u);
        const std::vector<std::string> old = band_rows(found);
        for (size_t i = 0; i < 3; i++) {
            EXPECT_EQ(cell(rows[i], 4), cell(old[i], 4));
            EXPECT_GE(std::stod(cell(rows[i], 5)), std::stod(cell(old[i], 5)));
        }
        EXPECT_NE(report(w), found);
        ndtest_press(ndres_child(w, DTOOL_CANCEL));
    });
}

TEST_F(DensitometryTool, TheBoundariesToggleFollowsTheFileAndFallsBackOnABadOne) {
    const std::string good = install->file("good.txt"), bad = install->file("bad.txt");
    write_file(good, "0.1, 0.2, a\n0.5, 0.6, b\n");
    write_file(bad, "0.3, 0.3, a\n");
    // a bad file switched on at the opening: the one alert, the found peaks
    std::snprintf(info.bounds_path, sizeof info.bounds_path, "%s", bad.c_str());
    info.bUseBounds = 1;
    ndtest_answer_alert(MH_OK);
    run([&](ND_WIDGET w) {
        EXPECT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtkit_toggle_get(ndres_child(w, DTOOL_USE_FILE)), 0);
        EXPECT_EQ(band_rows(report(w)).size(), 3u);
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, DTOOL_ADD)));
        char label[300] = "";
        ndtkit_widget_text(ndres_child(w, DTOOL_USE_FILE), label, sizeof label);
        EXPECT_STREQ(label, "Use bad.txt");
        // a path longer than the record holds is refused, not cut
        std::string deep = install->path();
        while (deep.size() < DT_BOUNDS_PATH_SIZE)
            deep += "/" + std::string(60, 'd');
        std::filesystem::create_directories(deep);
        write_file(deep + "/good.txt", read_file(good));
        ndtest_answer_files({deep + "/good.txt"});
        ndtest_answer_alert(MH_OK);
        ndtest_press(ndres_child(w, DTOOL_FILE));
        EXPECT_EQ(ndtest_alerts().size(), 2u);
        EXPECT_EQ(std::string(info.bounds_path), bad);
        // File... then the toggle: the file's bands, kept on Cancel
        ndtest_answer_files({good});
        ndtest_press(ndres_child(w, DTOOL_FILE));
        ndtest_press(ndres_child(w, DTOOL_USE_FILE));
        const std::vector<std::string> rows = band_rows(report(w));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(cell(rows[0], 4), "0.140"); // 9..19 of 100 positions, peak 14
        EXPECT_EQ(cell(rows[1], 4), "0.540"); // 49..59
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, DTOOL_ADD)));
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, DTOOL_REFIND)));
        ndtest_press(ndres_child(w, DTOOL_CANCEL));
    });
    EXPECT_EQ(info.bUseBounds, 1);
    EXPECT_EQ(std::string(info.bounds_path), good);
}

TEST_F(DensitometryTool, ADraggedHandleAndTheAngleSlider) {
    run([&](ND_WIDGET w) {
        ND_WIDGET chart = ndres_child(w, DTOOL_CHART);
        const std::vector<std::string> before = band_rows(report(w));
        ndtest_click(chart, chart_point(w, 50));
        ASSERT_TRUE(ndvgm_is_sensitive(ndres_child(w, DTOOL_DELETE)));
        // the shown bounds of band 2, from the tool's own lane copy
        DT_TOOL t{};
        dtool_init(&t, dtool_get_lane());
        ASSERT_EQ(build_band_array(&t, dtool_get_lane()), 1);
        int peak = 0, start = 0, end = 0;
        ASSERT_EQ(dtool_band_bounds(&t, 1, &peak, &start, &end), 1);
        dtool_free_bands(&t);
        ASSERT_LT(end, 70);
        // its end handle dragged to 70: the band spans its start to 70
        ndtest_drag(chart, {chart_point(w, end), chart_point(w, 62), chart_point(w, 70)});
        const std::vector<std::string> rows = band_rows(report(w));
        ASSERT_EQ(rows.size(), 3u);
        char width[16];
        std::snprintf(width, sizeof width, "%.2f", (70 - start) / 100.0);
        EXPECT_EQ(cell(rows[1], 5), width);
        EXPECT_GT(std::stod(cell(rows[1], 1)), std::stod(cell(before[1], 1)));
        EXPECT_EQ(cell(rows[0], 1), cell(before[0], 1)); // band 1 as it was
        // the angle slider: the background changes, the peaks stay
        const int32_t* v = (const int32_t*)ndtkit_chart_get_values(chart);
        const std::vector<int32_t> old(v, v + 3 * 100);
        ndtest_slide(ndres_child(w, DTOOL_ANGLE), 5);
        char angle[16] = "";
        ndtkit_text_get(ndres_child(w, DTOOL_ANGLE_LABEL), angle, sizeof angle);
        EXPECT_STREQ(angle, "5");
        v = (const int32_t*)ndtkit_chart_get_values(chart);
        const std::vector<int32_t> now(v, v + 3 * 100);
        bool background_moved = false;
        for (int i = 0; i < 100; i++) {
            EXPECT_EQ(now[3 * i + 1], old[3 * i + 1]);
            background_moved |= now[3 * i + 2] != old[3 * i + 2];
        }
        EXPECT_TRUE(background_moved);
        const std::vector<std::string> after = band_rows(report(w));
        ASSERT_EQ(after.size(), 3u);
        for (size_t i = 0; i < 3; i++)
            EXPECT_EQ(cell(after[i], 4), cell(rows[i], 4));
        ndtest_press(ndres_child(w, DTOOL_CANCEL));
    });
}

TEST_F(DensitometryTool, TheReportAndChartDataAreSavedAndTheWindowPrinted) {
    const std::string txt = install->file("report.txt");
    run([&](ND_WIDGET w) {
        ndtest_answer_files({txt});
        ndtest_choose(ndres_child(w, DTOOL_SAVE), 2);
        EXPECT_EQ(read_file(txt), report(w));
        // an existing file answered No stays as it was
        write_file(txt, "old");
        ndtest_answer_files({txt});
        ndtest_answer_alert(MH_NO);
        ndtest_choose(ndres_child(w, DTOOL_SAVE), 2);
        EXPECT_EQ(read_file(txt), "old");
        for (int entry : {1, 2, 3}) {
            SCOPED_TRACE(entry);
            const std::string ps = install->file("print" + std::to_string(entry) + ".ps");
            ndtest_answer_print(1, ND_DEST_FILE);
            ndtest_answer_files({ps});
            ndtest_choose(ndres_child(w, DTOOL_PRINT), entry);
            ASSERT_TRUE(std::filesystem::exists(ps));
            EXPECT_EQ(read_file(ps).compare(0, 4, "%!PS"), 0);
            const std::string cmd =
                "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage '" + ps + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
        // the chart data, read back by Python's csv: position, relative
        // position, profile, background
        const std::string csv = install->file("chart.csv");
        ndtest_answer_files({csv});
        ndtest_choose(ndres_child(w, DTOOL_SAVE), 1);
        const std::string cmd = "python3 -c \"import csv,sys\n"
                                "for r in csv.reader(open(sys.argv[1])):\n"
                                " print(r[0], r[2], r[3], int(abs(float(r[1]) - int(r[0]) / 100) "
                                "< 6e-4))\" '" +
                                csv + "'";
        std::FILE* py = popen(cmd.c_str(), "r");
        ASSERT_NE(py, nullptr);
        std::vector<int32_t> read;
        for (int a, b, c, ok; std::fscanf(py, "%d %d %d %d", &a, &b, &c, &ok) == 4;) {
            read.insert(read.end(), {a, b, c});
            EXPECT_EQ(ok, 1) << a;
        }
        pclose(py);
        ND_WIDGET chart = ndres_child(w, DTOOL_CHART);
        const int32_t* v = (const int32_t*)ndtkit_chart_get_values(chart);
        ASSERT_EQ(read.size(), 300u);
        EXPECT_EQ(read, std::vector<int32_t>(v, v + 300));
        // the children hidden for the window's print are back
        EXPECT_TRUE(ndvgm_is_visible(ndres_child(w, DTOOL_STRIP)));
        ndtest_press(ndres_child(w, DTOOL_OK));
    });
}

TEST_F(DensitometryTool, TheLaneStripSelectsAndAddsByRow) {
    run([&](ND_WIDGET w) {
        ND_WIDGET strip = ndres_child(w, DTOOL_STRIP);
        ndtkit_sarea_repaint(strip, 1);
        SAREA_SCROLL sc{};
        ndtkit_sarea_get_scroll(strip, &sc);
        ASSERT_GT(sc.document.h, 1);
        auto row = [&](int p) {
            return ND_POINT{sc.document.w / 2,
                            1 + (int)std::lround(p * (sc.document.h - 1) / 99.0)};
        };
        ndtest_click(strip, row(50));
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, DTOOL_DELETE)));
        ndtest_click(strip, row(50));
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, DTOOL_DELETE)));
        ndtest_press(ndres_child(w, DTOOL_ADD));
        ndtest_click(strip, row(35), 2); // any button adds on the strip
        const std::vector<std::string> rows = band_rows(report(w));
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_NEAR(std::stod(cell(rows[1], 4)), 0.35, 0.015);
        ndtest_press(ndres_child(w, DTOOL_CANCEL));
    });
}

TEST_F(DensitometryTool, TheLaneWidthIsClampedAndReloadsTheProfile) {
    struct Typed {
        const char* text;
        const char* shown;
    };
    run([&](ND_WIDGET w) {
        ND_WIDGET field = ndres_child(w, DTOOL_WIDTH), chart = ndres_child(w, DTOOL_CHART);
        const int rows = (int)band_rows(report(w)).size();
        std::vector<int32_t> last;
        for (const Typed t :
             {Typed{"5", "10"}, Typed{"250", "100"}, Typed{"x", "100"}, Typed{"40", "40"}}) {
            SCOPED_TRACE(t.text);
            ndtest_type(field, t.text);
            ndtest_key(field, NDKEY_ENTER);
            char shown[16] = "";
            ndtkit_text_get(field, shown, sizeof shown);
            EXPECT_STREQ(shown, t.shown);
            const int32_t* v = (const int32_t*)ndtkit_chart_get_values(chart);
            ASSERT_EQ(ndtkit_chart_get_point_count(chart), 100);
            const std::vector<int32_t> now(v, v + 300);
            // a narrower lane averages fewer columns of the bands' edges
            if (!last.empty() && std::strcmp(t.shown, "100") != 0) {
                EXPECT_NE(now, last);
            }
            last = now;
            EXPECT_EQ((int)band_rows(report(w)).size(), rows); // peaks not searched again
        }
        ndtest_press(ndres_child(w, DTOOL_OK));
    });
    EXPECT_EQ(info.iLaneWidth, 40);
}

// The pointer over the plot: the x read-out is the relative position
// (not the default's position number), the y read-out the lookup's value
// of the rounded value under the pointer; off the plot nothing is read.
TEST_F(DensitometryTool, TheReadOutShowsTheRelativePositionAndTheLookedUpValue) {
    IMGINTINFO lookup{};
    int32_t dig[2] = {0, 255};
    double od[2] = {0.0, 2.55};
    lookup.interp_type = 1;
    lookup.wedge_count = 2;
    lookup.dig_values = dig;
    lookup.wedge_values = od;
    info.img_int_info = &lookup;
    run([&](ND_WIDGET w) {
        ND_WIDGET chart = ndres_child(w, DTOOL_CHART);
        ND_RECT plot{};
        ASSERT_EQ(ndtkit_chart_get_part(chart, ND_CHART_PART_PLOT, &plot), 1);
        for (double at : {0.0, 0.25, 0.6, 1.0}) {
            SCOPED_TRACE(at);
            const ND_POINT p{plot.x + (int)std::lround(at * (plot.w - 1)), plot.y + plot.h / 2};
            ndtest_move(chart, p);
            NdChartShown shown;
            ASSERT_EQ(ndtest_chart_shown(chart, &shown), 1);
            ASSERT_GE(shown.texts.size(), 2u);
            const std::string x = shown.texts[shown.texts.size() - 2];
            const std::string y = shown.texts.back();
            // one pixel of the plot is at most 1 / (w - 1) of the profile
            EXPECT_NEAR(std::stod(x), at, 0.005 + 1.0 / (plot.w - 1)) << x;
            EXPECT_EQ(x.size(), 4u) << x; // "%.2f" of a value in 0..1
            ND_CHART_READOUT last{};
            ASSERT_EQ(ndtkit_chart_get_readout(chart, &last), 1);
            ASSERT_EQ(last.axis, 1);
            char want[32];
            std::snprintf(want, sizeof want, "%.2f",
                          ih_lookup_val(&lookup, (uint32_t)std::floor(last.value + 0.5)));
            EXPECT_EQ(y, want);
        }
        ndtest_press(ndres_child(w, DTOOL_CANCEL));
    });
    info.img_int_info = nullptr;
}

// The labels on the lane strip are annotations: drawn in the annotation
// font (helvetica, the second size, plain) and the band colour.
struct Recorded {
    ND_WIDGET strip;
    std::set<std::vector<int32_t>> fonts, colors;
    int texts = 0;
};
void Record(const IH_DRAW_CALL* c, void* context) {
    Recorded* r = (Recorded*)context;
    if (c->widget != r->strip) return;
    const std::vector<int32_t> v(c->v, c->v + c->nv);
    if (c->op == IH_OP_FONT) r->fonts.insert(v);
    if (c->op == IH_OP_COLOR) r->colors.insert(v);
}

TEST_F(DensitometryTool, TheStripLabelsAreDrawnInTheAnnotationFont) {
    info.band_color = DRAW_BLUE;
    run([&](ND_WIDGET w) {
        Recorded r{ndres_child(w, DTOOL_STRIP), {}, {}, 0};
        IH_DRAW_RECORDER was = ih_draw_set_recorder(Record, &r);
        std::vector<ND_COLOR> pixels;
        int pw = 0, ph = 0;
        EXPECT_EQ(ndtest_widget_pixels(r.strip, &pixels, &pw, &ph), 1);
        ih_draw_set_recorder(was, nullptr);
        EXPECT_EQ(r.fonts, (std::set<std::vector<int32_t>>{{ANN_HELVETICA, ANN_24, ANN_PLAIN}}));
        EXPECT_EQ(r.colors, (std::set<std::vector<int32_t>>{{DRAW_BLUE, DRAW_NONE, PEN_1, 0}}));
        // the port draws its texts in that font
        EXPECT_EQ(ndvgm_port_font(r.strip), ih_get_font(ANN_HELVETICA, ANN_24, ANN_PLAIN));
        ndtest_press(ndres_child(w, DTOOL_CANCEL));
    });
}

// case_json: the lane copy's profile, the settings of its background and
// the bands' shown bounds, as the reference script reads them.
std::string case_json(const DT_TOOL& t, const DT_INFO& info) {
    const LANE* l = t.lane;
    std::ostringstream o;
    auto list = [&](const int32_t* v) {
        o << "[";
        for (int i = 0; i < l->num_data_values; i++)
            o << (i ? "," : "") << (v ? v[i] : 0);
        o << "]";
    };
    // the tool's background is computed again by the reference, from the
    // settings the tool made it with: the copy's angle and the thicknesses
    // of the lane it copied
    const LANE* source = info.lanes->next_lane;
    while (source && !(source->f & LANE_SELECTED))
        source = source->next_lane;
    o << "{\"profile\":";
    list(l->data_values);
    o << ",\"background\":{\"max_angle\":" << l->max_angle << ",\"thick\":["
      << source->min_top_band_thick << "," << source->min_bot_band_thick << "]}";
    o << ",\"left\":" << l->left_width << ",\"right\":" << l->right_width
      << ",\"y_res\":" << info.y_res << ",\"y_scale\":" << info.y_scale
      << ",\"lookup\":null,\"bands\":[";
    for (int i = 0; i < t.count; i++) {
        int p = 0, s = 0, e = 0;
        dtool_band_bounds(&t, i, &p, &s, &e);
        o << (i ? "," : "") << "[" << s << "," << p << "," << e << "]";
    }
    o << "]}";
    return o.str();
}

// From the gel to the saved report: a bound moved in the window, the report
// saved, and its volumes read back by the independent reference.
// A band's area in the chart is outlined dotted, a selected one dashed:
// down the first band's start, between its profile value and its
// background, the outline leaves gaps (a solid line would leave none).
TEST_F(DensitometryTool, BandAreasAreOutlinedDottedOrDashed) {
    run([&](ND_WIDGET w) {
        ND_WIDGET chart = ndres_child(w, DTOOL_CHART);
        LANE* copy = dtool_get_lane();
        DT_TOOL t{};
        dtool_init(&t, copy);
        ASSERT_EQ(build_band_array(&t, copy), 1);
        int peak = 0, start = 0, end = 0;
        ASSERT_EQ(dtool_band_bounds(&t, 0, &peak, &start, &end), 1);
        dtool_free_bands(&t);
        // the chart's scales, as the tool makes them
        ND_CHART_AXIS x{}, y{};
        ndtkit_chart_get_axis(chart, 0, &x);
        ndtkit_chart_get_axis(chart, 1, &y);
        ND_RECT plot{}, yaxis{};
        ndtkit_chart_get_part(chart, ND_CHART_PART_PLOT, &plot);
        ndtkit_chart_get_part(chart, ND_CHART_PART_Y_AXIS, &yaxis);
        AXIS_SCALE sx{}, sy{};
        kx_scale_init(&sx, 0, x.min, x.max, (int16_t)plot.x, (int16_t)(plot.x + plot.w - 1));
        kx_scale_init(&sy, 0, y.max, y.min, (int16_t)yaxis.y, (int16_t)(yaxis.y + yaxis.h - 1));
        const int column = kx_scale_to_pixel(&sx, start);
        const int top = kx_scale_to_pixel(&sy, copy->data_values[start]) + 3;
        const int bottom = kx_scale_to_pixel(&sy, copy->baseline_values[start]) - 3;
        ASSERT_GT(bottom - top, 12);
        auto gaps = [&]() {
            std::vector<ND_COLOR> px;
            int cw = 0, ch = 0;
            EXPECT_EQ(ndtest_chart_pixels(chart, &px, &cw, &ch), 1);
            const ND_COLOR ground = px[(size_t)(top * cw + column + 4)];
            int n = 0;
            for (int r = top; r <= bottom; r++)
                n += px[(size_t)(r * cw + column)] == ground;
            return n;
        };
        EXPECT_GT(gaps(), 0) << "unselected";
        ndtest_click(chart, chart_point(w, peak));
        ASSERT_TRUE(ndvgm_is_sensitive(ndres_child(w, DTOOL_DELETE))); // selected
        EXPECT_GT(gaps(), 0) << "selected";
        ndtest_press(ndres_child(w, DTOOL_CANCEL));
    });
}

TEST_F(DensitometryTool, ASavedReportAfterADragAgreesWithTheReference) {
    const std::string txt = install->file("denstmty.txt"), json = install->file("case.json");
    run([&](ND_WIDGET w) {
        DT_TOOL t{};
        dtool_init(&t, dtool_get_lane());
        ASSERT_EQ(build_band_array(&t, dtool_get_lane()), 1);
        int peak = 0, start = 0, end = 0;
        ASSERT_EQ(dtool_band_bounds(&t, 0, &peak, &start, &end), 1);
        ndtest_click(ndres_child(w, DTOOL_CHART), chart_point(w, peak));
        ndtest_drag(ndres_child(w, DTOOL_CHART), {chart_point(w, start), chart_point(w, 5)});
        dtool_move_bound(&t, 5, 0, 1); // what the drag did
        write_file(json, case_json(t, info));
        dtool_free_bands(&t);
        ndtest_answer_files({txt});
        ndtest_choose(ndres_child(w, DTOOL_SAVE), 2);
        ndtest_press(ndres_child(w, DTOOL_OK));
    });
    const std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR
                            "/tests/lanes/dtool_reference.py '" +
                            json + "' '" + txt + "' >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(txt);
    EXPECT_NE(read_file(txt).find("     1 "), std::string::npos);
}

} // namespace
