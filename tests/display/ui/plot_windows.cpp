// The profile, surface-plot and histogram windows on numpy-written native
// images (plot_oracle.py): chart values and titles read back through the
// chart's operations against numpy's samples and bins, the exported
// profile read by Python's csv, the surface plot's labels in its four
// views, degenerate boxes and windows, printing to a file that Ghostscript
// renders, and the windows' data freed however they close.

#include "display/ui/ui_hist.h"
#include "display/ui/ui_plot.h"

#include "core/ui_msg.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/display/plot_oracle.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives the three windows from outside: a test opens one through its activate function, finds it
// by module and window name, works its children by number and reads the chart or canvas back.
// Expected values come from oracle rows of strings, with the image name in field 1, the box in
// fields 2 to 5 and the answers after them. Since lookup goes by name, loops that reopen one kind
// of window get rid of the old one first, or the lookup could return it. Windows still open when a
// test ends are destroyed by the fixture.
class PlotWindows : public ::testing::Test {
  protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without the resource
    // file or with an oracle whose script failed. TearDown still runs.
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        ASSERT_EQ(oracle().status, 0);
    }
    // Runs after a failed assertion too, when a test has returned early with its window open. The
    // pending count is checked last, so that it also covers whatever destroying the windows leaves
    // behind.
    void TearDown() override {
        for (const char* m : {"ui_prof", "ui_plot", "ui_hist"}) {
            std::string win = std::string(m) + "_win";
            // Loops because several windows of one module can be open at once, as in the owner
            // test.
            while (ND_WIDGET w = ndtest_find_window(m, win.c_str()))
                ndvgm_window_destroy(w);
        }
        EXPECT_EQ(ndtest_pending(), 0);
    }
    static const PlotOracle& oracle() { return PlotOracle::get(); }
    static std::string file(const std::string& name) { return oracle().dir.file(name); }

    // The buffer starts empty, so a call that writes nothing gives an empty string and not stray
    // bytes.
    static std::string chart_title(ND_WIDGET chart) {
        char t[512] = "";
        ndtkit_chart_get_title(chart, t, sizeof t);
        return t;
    }
    static std::string window_title(ND_WIDGET window) {
        char t[512] = "";
        ndvgm_window_get_title(window, t, sizeof t);
        return t;
    }
    // The layout depends on the chart. A profile interleaves its two series, so sample j has its x
    // at 2 * j and its value at 2 * j + 1; a histogram has one series, so bin b is at b.
    static const int32_t* values(ND_WIDGET chart) {
        return (const int32_t*)ndtkit_chart_get_values(chart);
    }
    // Judges by the exit status alone, since the nullpage device draws nothing. The path stands
    // between single quotes in a shell command, so it must not contain one itself.
    static bool ghostscript_renders(const std::string& ps) {
        std::string cmd =
            "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage '" + ps + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    // open_plot: the surface plot of box on the image, its canvas sized for
    // a full drawing.
    static ND_WIDGET open_plot(const std::string& image, ND_POINT a, ND_POINT b) {
        // The result is looked up by name and may be null, which callers check. A plot window left
        // open from before could be found in place of the new one.
        ui_plot_activate(nullptr, file(image).c_str(), a, b, nullptr);
        ND_WIDGET w = ndtest_find_window("ui_plot", "ui_plot_win");
        if (w) {
            ND_POINT pos{0, 0}, size{640, 480};
            ndvgm_window_set_geometry(w, &pos, &size);
        }
        return w;
    }
    // Keeps the order in which the canvas reports its texts; the surface test relies on nine axis
    // labels coming first and the title last.
    static std::vector<std::string> texts(ND_WIDGET canvas) {
        std::vector<std::string> t;
        for (const NdDrawnText& d : ndtest_canvas_texts(canvas))
            t.push_back(d.text);
        return t;
    }
};

// Row layout: fields 2 to 5 are the points asked for, 6 to 9 the points after clamping, 10 the
// number of samples and 11 onwards the samples.
TEST_F(PlotWindows, ProfileChartsNumpysSamplesFromTheFirstPoint) {
    const auto cases = oracle().of("profile");
    // Without a minimum, an oracle that returned no rows would let the loop pass without testing
    // anything.
    ASSERT_GE(cases.size(), 18u);
    for (const auto& c : cases) {
        // A short row or a field that is not a number throws here, which gtest reports as a
        // failure of this test.
        auto at = [&](size_t k) { return std::stoi(c.at(k)); };
        SCOPED_TRACE(c[1] + " " + c[2] + "," + c[3] + " - " + c[4] + "," + c[5]);
        ui_prof_activate(nullptr, file(c[1]).c_str(), {at(2), at(3)}, {at(4), at(5)}, nullptr);
        ND_WIDGET w = ndtest_find_window("ui_prof", "ui_prof_win");
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(ndvgm_is_visible(w));
        // The title drops the last four characters of the name, the ".tvx" suffix.
        EXPECT_EQ(window_title(w), "Line Profile : " + c[1].substr(0, c[1].size() - 4));
        ND_WIDGET chart = ndres_child(w, 1);
        // the title gives the points as sampled, clamped into the image
        char want[96];
        std::snprintf(want, sizeof want, "(%d,%d) to (%d,%d)", at(6), at(7), at(8), at(9));
        EXPECT_EQ(chart_title(chart), want);
        const int n = at(10);
        // fewer than 2 samples leave the chart empty, the window open
        ASSERT_EQ(ndtkit_chart_get_point_count(chart), n);
        if (n > 0) {
            EXPECT_EQ(ndtkit_chart_get_series_count(chart), 2);
            EXPECT_EQ(ndtkit_chart_get_kind(chart), ND_CHART_LINES);
            // Masks two flags and expects one: the first series must serve as x values, and the
            // readout must start switched off.
            EXPECT_EQ(ndtkit_chart_get_flags(chart) & (ND_CHART_X_SERIES | ND_CHART_READOUT_ON),
                      ND_CHART_X_SERIES);
            // Series are counted from 1 here, so 2 is the sample values and 1 the x positions.
            EXPECT_EQ(ndtkit_chart_get_series_color(chart, 2), ndvgm_color_blue());
            ND_CHART_AXIS x{};
            ASSERT_EQ(ndtkit_chart_get_axis(chart, 0, &x), 1);
            EXPECT_EQ(x.max, n - 1.0);
            // The axis is split into ten steps without rounding: 50 samples end at 49 and give a
            // step of 4.9.
            EXPECT_DOUBLE_EQ(x.major, (n - 1) / 10.0);
            const int32_t* v = values(chart);
            for (int j = 0; j < n; j++) {
                EXPECT_EQ(v[2 * j], j);
                EXPECT_EQ(v[2 * j + 1], std::stoi(c.at(11 + j))) << "sample " << j;
            }
        }
        // a short profile (a major step below 1) paints and shows its samples
        if (n >= 2 && n <= 10) {
            // Ten samples give a step of 0.9 and eleven give 1.0, so the limit of 10 picks out the
            // steps below 1. Correct axis values alone would not show that such a chart still
            // draws a line.
            NdChartShown shown;
            ASSERT_EQ(ndtest_chart_shown(chart, &shown), 1);
            EXPECT_GE(shown.series_drawn, 1);
        }
        ndtest_press_child(w, 2); // Close
        EXPECT_EQ(ndtest_count_windows("ui_prof", "ui_prof_win"), 0);
    }
}

TEST_F(PlotWindows, ExportedProfileReadsBackWithPythonsCsv) {
    TempDir dir;
    const std::string csv = dir.file("profile.csv");
    ui_prof_activate(nullptr, file("prof8.tvx").c_str(), {0, 0}, {30, 40}, nullptr);
    ND_WIDGET w = ndtest_find_window("ui_prof", "ui_prof_win");
    ASSERT_NE(w, nullptr);
    // The answer has to be waiting before the button is pressed, because the press itself brings
    // up the file picker that takes it.
    ndtest_answer_files({csv});
    ndtest_press_child(w, 3);
    ASSERT_TRUE(std::filesystem::exists(csv));
    // Python prints the fields of a row with a space between them, so a CSV row of 3 and 120 comes
    // back as "3 120" and a newline. The expected strings below are built in that form.
    const std::string cmd = "/usr/bin/python3 -c \"import csv,sys\n"
                            "for row in csv.reader(open(sys.argv[1])): print(*row)\" '" +
                            csv + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> rows;
    char line[256];
    while (fgets(line, sizeof line, p))
        rows.emplace_back(line);
    // A nonzero status means Python could not read the file, and the rows collected so far would
    // prove nothing.
    ASSERT_EQ(pclose(p), 0);
    std::vector<std::string> want;
    for (const auto& c : oracle().of("profile"))
        if (c[1] == "prof8.tvx" && c[2] == "0" && c[3] == "0" && c[4] == "30" && c[5] == "40")
            for (int j = 0; j < std::stoi(c[10]); j++)
                want.push_back(std::to_string(j) + " " + c[11 + j] + "\n");
    // The points (0,0) and (30,40) lie 50 apart and give 50 samples. The count also catches a
    // missing oracle row, which would leave nothing to compare, and a repeated one, which would
    // give 100.
    ASSERT_EQ(want.size(), 50u);
    // Compares the whole file, so a heading or an extra row in the export would fail as well.
    EXPECT_EQ(rows, want);
}

// Row layout: field 6 is the lowest value, 7 the highest, 8 the number of pixels, 9 the values per
// bin, 10 the number of bins and 11 onwards the bin counts.
TEST_F(PlotWindows, HistogramChartsNumpysBinsWithTitleAndTicks) {
    const auto cases = oracle().of("hist");
    ASSERT_GE(cases.size(), 7u);
    for (const auto& c : cases) {
        auto at = [&](size_t k) { return std::stol(c.at(k)); };
        SCOPED_TRACE(c[1] + " " + c[2] + "," + c[3] + " - " + c[4] + "," + c[5]);
        ui_hist_activate(nullptr, 0, file(c[1]).c_str(), {(int32_t)at(2), (int32_t)at(3)},
                         {(int32_t)at(4), (int32_t)at(5)}, nullptr);
        ND_WIDGET w = ndtest_find_window("ui_hist", "ui_hist_win");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(window_title(w), "Histogram : " + c[1].substr(0, c[1].size() - 4));
        ND_WIDGET chart = ndres_child(w, 1);
        const long min = at(6), max = at(7), total = at(8), width = at(9), count = at(10);
        char want[160];
        std::snprintf(want, sizeof want,
                      "Dynamic Range %ld to %ld\n(%ld total pixels, %ld values per bin)", min, max,
                      total, width);
        EXPECT_EQ(chart_title(chart), want);
        // Fatal on a mismatch, because the loop below reads as many values as the oracle has bins
        // and could run past the chart's own.
        ASSERT_EQ(ndtkit_chart_get_point_count(chart), count);
        EXPECT_EQ(ndtkit_chart_get_series_count(chart), 1);
        for (int b = 0; b < count; b++)
            EXPECT_EQ(values(chart)[b], at(11 + b)) << "bin " << b;
        ND_CHART_AXIS_REC rec{};
        ndtkit_chart_get_x_axis(chart, &rec);
        EXPECT_EQ(rec.divisions, 5);
        EXPECT_EQ(rec.decimals, 0);
        for (int k = 0; k < 5; k++) {
            // Five ticks spread evenly over the bins, rounded to the nearest bin. With 64 bins the
            // positions 0, 15.75, 31.5, 47.25 and 63 become bins 0, 16, 32, 47 and 63.
            const long t = (long)(k * 0.25 * (count - 1) + 0.5);
            char label[24] = "";
            // Tick labels are asked for by point number, counted from 1, while t counts bins from
            // 0.
            ndtkit_chart_get_tick_label(chart, (int)t + 1, label, sizeof label);
            // A label is the lowest value of its bin: with 4 values per bin and a minimum of 0,
            // bin 47 reads 188.
            EXPECT_EQ(std::stol(label), width * t + min) << "tick " << k;
        }
        ndtest_key(w, NDKEY_ESCAPE); // Escape closes
        EXPECT_EQ(ndtest_count_windows("ui_hist", "ui_hist_win"), 0);
    }
    // the whole 0..255 ramp: 64 bins of 4, ticks 0, 64, 128, 188, 252
    ui_hist_activate(nullptr, 0, file("ramp.tvx").c_str(), {0, 0}, {15, 15}, nullptr);
    ND_WIDGET chart = ndres_child(ndtest_find_window("ui_hist", "ui_hist_win"), 1);
    std::vector<std::string> ticks;
    // The point numbers are the bins 0, 16, 32, 47 and 63 plus one. Fixed labels here check the
    // rounding without the formula used in the loop above.
    for (int t : {1, 17, 33, 48, 64}) {
        char label[24] = "";
        ndtkit_chart_get_tick_label(chart, t, label, sizeof label);
        ticks.push_back(label);
    }
    EXPECT_EQ(ticks, (std::vector<std::string>{"0", "64", "128", "188", "252"}));
}

TEST_F(PlotWindows, HistologyHistogramWithNothingQuantifiedOpensEmpty) {
    // The second argument selects the histology histogram, which is opened here without an image
    // name and with a box of zeros.
    ui_hist_activate(nullptr, 1, nullptr, {0, 0}, {0, 0}, nullptr);
    ND_WIDGET w = ndtest_find_window("ui_hist", "ui_hist_win");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ndvgm_is_visible(w));
    ND_WIDGET chart = ndres_child(w, 1);
    EXPECT_EQ(ndtkit_chart_get_point_count(chart), 0);
    const std::string title = chart_title(chart);
    EXPECT_NE(title.find("Total cell pixels 0 "), std::string::npos) << title;
    // With no cell pixels the share must still print as a number; dividing zero by zero would
    // print as nan and fail here.
    EXPECT_NE(title.find("(0.0% of Total)"), std::string::npos) << title;
    NdChartShown shown;
    // A chart without points must still paint.
    EXPECT_EQ(ndtest_chart_shown(chart, &shown), 1);
}

TEST_F(PlotWindows, SurfacePlotLabelsFollowTheView) {
    // every "surface" answer: a 60 x 40 box of an 8-bit image and a box of
    // a 16-bit one, whose value axis starts at its lowest value
    const auto cases = oracle().of("surface");
    // Two boxes in four views each. The rows of a box must begin with view 0, since that row opens
    // the window the other three reuse.
    ASSERT_EQ(cases.size(), 8u);
    for (const auto& f : cases) {
        auto at = [&](size_t k) { return std::stol(f.at(k)); };
        const int v = (int)at(6);
        SCOPED_TRACE(f[1] + " view " + f[6]);
        if (v == 0) {
            ND_WIDGET old = ndtest_find_window("ui_plot", "ui_plot_win");
            // The plot of the previous box is still open at this point, and open_plot finds its
            // window by name.
            if (old) ndvgm_window_destroy(old);
            ASSERT_NE(
                open_plot(f[1], {(int32_t)at(2), (int32_t)at(3)}, {(int32_t)at(4), (int32_t)at(5)}),
                nullptr);
        }
        ND_WIDGET w = ndtest_find_window("ui_plot", "ui_plot_win");
        EXPECT_EQ(window_title(w), "Surface Plot : " + f[1].substr(0, f[1].size() - 4));
        // Switches the open window to view v, so views 1 to 3 also test redrawing after a change.
        ndtest_choose(ndres_child(w, 1), v);
        const long nx = at(11), ny = at(12), vmin = at(13), vmax = at(14);
        // the 60 x 40 box: width and height swap in the quarter turns
        if (f[1] == "surf.tvx") {
            // The odd views are the quarter turns: views 0 and 2 have 60 columns, views 1 and 3
            // have 40.
            EXPECT_EQ(nx, v % 2 ? 40 : 60);
        }
        const long bottom = f[1] == "surf.tvx" ? 0 : vmin;
        const std::vector<std::string> t = texts(ndres_child(w, 2));
        // Nine axis labels and the title. Fatal on a mismatch, because the code below takes the
        // first nine texts and then t[9].
        ASSERT_EQ(t.size(), 10u);
        // column axis 0, middle, last; row axis 0, middle, last; values; title
        const std::vector<std::string> want_axes = {"0",
                                                    std::to_string((nx - 1) / 2),
                                                    std::to_string(nx - 1),
                                                    "0",
                                                    std::to_string((ny - 2) / 2),
                                                    std::to_string(ny - 2),
                                                    std::to_string(bottom),
                                                    std::to_string((bottom + vmax) / 2),
                                                    std::to_string(vmax)};
        // Columns run to nx - 1 but rows to ny - 2. For the 60 x 40 box in view 0 that gives 0,
        // 29, 59 for the columns and 0, 19, 38 for the rows; middle values are cut to whole
        // numbers.
        EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 9), want_axes);
        char title[256];
        // The title names the last row before the last column. Adding v to the first view name's
        // number needs the four names to have consecutive message numbers in view order.
        std::snprintf(title, sizeof title, ui_msg(UI_MSG_PLOT_TITLE), ny - 2, nx - 1, vmax,
                      ui_msg(UI_MSG_VIEW_NAME + v));
        EXPECT_EQ(t[9], title);
        // labels ending at their point stay on the canvas (a digit is wider
        // than 6 pixels in the plot's font)
        for (const NdDrawnText& d : ndtest_canvas_texts(ndres_child(w, 2)))
            if (d.flags == 2) {
                // Flag 2 marks a label that ends at its point, so its text extends to the left of
                // d.x. A three-digit label such as 255 therefore needs x to be at least 18.
                EXPECT_GE(d.x, 6 * (int)d.text.size()) << d.text;
            }
        // the front rows hide the ones behind: the plot is not one dark mass
        std::vector<ND_COLOR> px;
        int pw = 0, ph = 0;
        ASSERT_EQ(ndtest_widget_pixels(ndres_child(w, 2), &px, &pw, &ph), 1);
        // Any colour other than 0 counts as white here, so the two counts add up to all pixels.
        size_t white = 0, black = 0;
        for (ND_COLOR c : px)
            (c == 0 ? black : white) += 1;
        // More than 2 percent black shows that the surface was drawn; more than a quarter not
        // black shows that its lines have not filled the canvas.
        EXPECT_GT(black, px.size() / 50);
        EXPECT_GT(white, px.size() / 4);
    }
}

TEST_F(PlotWindows, DegenerateBoxesAndWindowsDrawWhatTheyCan) {
    struct Case {
        const char* image;
        ND_POINT a, b;
        int width; // the window's width
        // Texts expected on the canvas: 10 for nine axis labels and the title, 1 for the title
        // alone.
        size_t texts;
    };
    const Case cases[] = {
        {"prof8.tvx", {3, 4}, {40, 4}, 640, 10},    // one row: axes and labels only
        {"thin.tvx", {0, 3}, {4, 15}, 640, 10},     // an image one pixel wide
        {"surf.tvx", {0, 0}, {59, 39}, 60, 1},      // no room for the scales: the title
        {"prof8.tvx", {5, 5}, {5, 5}, 640, 1},      // one pixel: the title
        {"prof8.tvx", {-9, -9}, {99, 99}, 640, 10}, // clamped into the image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " width " + std::to_string(c.width));
        ND_WIDGET w = open_plot(c.image, c.a, c.b);
        ASSERT_NE(w, nullptr);
        ND_POINT pos{0, 0}, size{c.width, 300};
        // Replaces the 640 x 480 that open_plot has set, so the texts counted below belong to this
        // size.
        ndvgm_window_set_geometry(w, &pos, &size);
        // A quarter turn swaps rows and columns, so a box one pixel high becomes one pixel wide;
        // the count must hold both ways.
        for (int v = 0; v < 4; v++) {
            ndtest_choose(ndres_child(w, 1), v);
            EXPECT_EQ(texts(ndres_child(w, 2)).size(), c.texts) << "view " << v;
        }
        // Sends a close request instead of destroying the window, so the window's own way of
        // closing is tested and the next case finds no old plot.
        ndtest_close(w);
        EXPECT_EQ(ndtest_count_windows("ui_plot", "ui_plot_win"), 0);
    }
    // an unreadable file opens a plot that draws nothing
    ND_WIDGET w = open_plot("none.tvx", {0, 0}, {10, 10});
    ASSERT_NE(w, nullptr);
    // Not even the title is drawn, unlike the one-pixel box above, which still shows it.
    EXPECT_TRUE(texts(ndres_child(w, 2)).empty());
}

TEST_F(PlotWindows, PrintToFileRendersUnderGhostscript) {
    struct Case {
        const char* module;
        int print, printed; // the Print button and the widget it prints
    };
    const Case cases[] = {{"ui_prof", 0, 1}, {"ui_hist", 0, 1}, {"ui_plot", 0, 2}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        const std::string ps = dir.file(std::string(c.module) + ".ps");
        const char* folder = dir.path().c_str();
        if (std::string(c.module) == "ui_prof")
            ui_prof_activate(nullptr, file("prof8.tvx").c_str(), {0, 0}, {30, 40}, folder);
        else if (std::string(c.module) == "ui_hist")
            ui_hist_activate(nullptr, 0, file("ramp.tvx").c_str(), {0, 0}, {15, 15}, folder);
        else
            ui_plot_activate(nullptr, file("surf.tvx").c_str(), {0, 0}, {59, 39}, folder);
        ND_WIDGET w = ndtest_find_window(c.module, (std::string(c.module) + "_win").c_str());
        ASSERT_NE(w, nullptr);
        // Both answers are set before the press, since printing asks for the destination and then
        // for the file name while the press is being handled.
        ndtest_answer_print(1, ND_DEST_FILE);
        ndtest_answer_files({ps});
        ndtest_press_child(w, c.print);
        ASSERT_TRUE(std::filesystem::exists(ps));
        // A PostScript file begins with these four characters; checking them first tells a wrong
        // file type from a page that Ghostscript rejects.
        EXPECT_EQ(read_file(ps).compare(0, 4, "%!PS"), 0);
        EXPECT_TRUE(ghostscript_renders(ps));
        // the file picker started in the folder the window was opened with
        ASSERT_FALSE(ndtest_pickers().empty());
        // The last picker is the one this print opened, as earlier cases have left theirs in the
        // list.
        EXPECT_EQ(ndtest_pickers().back().folder, dir.path());
    }
}

TEST_F(PlotWindows, WindowsGoWithTheirOwnerAndFreeTheirData) {
    // The owner is loaded straight from the profile window's resource and not through
    // ui_prof_activate, so it has the same name as the profile it will own.
    ND_WIDGET owner = ndvgm_load_window("ui_prof", "ui_prof_win");
    ASSERT_NE(owner, nullptr);
    WIN_Init(owner);
    ui_prof_activate(owner, file("prof8.tvx").c_str(), {0, 0}, {30, 40}, nullptr);
    ui_plot_activate(owner, file("surf.tvx").c_str(), {0, 0}, {59, 39}, nullptr);
    ui_hist_activate(owner, 0, file("ramp.tvx").c_str(), {0, 0}, {15, 15}, nullptr);
    // Two because the owner itself counts as a profile window beside the one it owns.
    EXPECT_EQ(ndtest_count_windows("ui_prof", "ui_prof_win"), 2);
    // no close request reaches the owned windows; the leak check sees the rest
    ndvgm_window_destroy(owner);
    // Zero and not one: the owner has gone together with its profile.
    EXPECT_EQ(ndtest_count_windows("ui_prof", "ui_prof_win"), 0);
    EXPECT_EQ(ndtest_count_windows("ui_plot", "ui_plot_win"), 0);
    EXPECT_EQ(ndtest_count_windows("ui_hist", "ui_hist_win"), 0);
}

} // namespace
