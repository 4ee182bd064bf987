// The chart control: every operation's contract (a table in, the get
// operations back), axes that are no axes (no points, one point, steps of
// 0 or less, empty ranges, values that are not numbers) ending and
// drawing, pixels where the axes map the data, the kinds drawn apart, the
// read-out, the parts, a chart loaded from the resource file, drawn over
// by its callback, printed, and refused through a stale handle.
//
// Expected pixels come from the mapping ndtkit.h writes down (the axis
// minimum on the plot's first column or bottom row, its maximum on the
// last column or top row, rounded to the nearest pixel), computed here
// from the plot rectangle, not from the chart's own arithmetic.

#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/printed_pages.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr ND_COLOR kWhite = 0xFFFFFF, kBlack = 0x000000, kBlue = 0x0000FF, kRed = 0xFF0000;

// Pixels: what a chart shows, as the test driver reads it.
struct Pixels {
    std::vector<ND_COLOR> v;
    int w = 0, h = 0;
    ND_COLOR at(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h ? v[(size_t)y * w + x] : 0xFF000000u;
    }
    long count(ND_COLOR c) const {
        long n = 0;
        for (ND_COLOR p : v)
            n += p == c;
        return n;
    }
    // near: c within `reach` pixels of (x, y)
    bool near(int x, int y, ND_COLOR c, int reach = 1) const {
        for (int dy = -reach; dy <= reach; dy++)
            for (int dx = -reach; dx <= reach; dx++)
                if (at(x + dx, y + dy) == c) return true;
        return false;
    }
};

Pixels pixels_of(ND_WIDGET chart) {
    Pixels p;
    EXPECT_EQ(ndtest_chart_pixels(chart, &p.v, &p.w, &p.h), 1);
    return p;
}

NdChartShown shown_of(ND_WIDGET chart) {
    NdChartShown s;
    EXPECT_EQ(ndtest_chart_shown(chart, &s), 1);
    return s;
}

ND_RECT part(ND_WIDGET chart, int which) {
    ND_RECT r{0, 0, 0, 0};
    ndtkit_chart_get_part(chart, which, &r);
    return r;
}

// The mapping of ndtkit.h, from the plot rectangle.
int column(const ND_RECT& plot, double v, double min, double max) {
    return plot.x + (int)std::floor((v - min) / (max - min) * (plot.w - 1) + 0.5);
}
int row(const ND_RECT& plot, double v, double min, double max) {
    return plot.y + plot.h - 1 - (int)std::floor((v - min) / (max - min) * (plot.h - 1) + 0.5);
}

std::string title_of(ND_WIDGET chart) {
    char buf[128];
    ndtkit_chart_get_title(chart, buf, sizeof buf);
    return buf;
}

// The tests' chart window ("chart_win" of the tests' resource file): a
// profile chart (child 0) and a plain one (child 1), shown.
class Chart : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
        win = ndvgm_load_window("tst", "chart_win");
        ASSERT_NE(win, nullptr);
        WIN_Init(win);
        ndvgm_window_show(win);
        chart = ndres_child(win, 0);
        plain = ndres_child(win, 1);
    }
    void TearDown() override {
        ndvgm_window_destroy(win);
        EXPECT_EQ(ndtest_pending(), 0);
    }

    // xy: a table of (x, y) rows as int32, handed to the profile chart.
    void xy(const std::vector<int32_t>& rows) {
        table = rows;
        ASSERT_EQ(
            ndtkit_chart_set_data(chart, table.data(), ND_CHART_S32, 4, 2, (int)table.size() / 2),
            1);
    }

    ND_WIDGET win = nullptr, chart = nullptr, plain = nullptr;
    std::vector<int32_t> table;
};

// ---------------------------------------------------------------------------
// The resource element and the operations' contracts

TEST_F(Chart, TheResourceElementGivesTheChartsFirstState) {
    EXPECT_EQ(title_of(chart), "Lane '3'");
    char buf[32];
    EXPECT_EQ(ndtkit_chart_get_axis_title(chart, 0, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "Rf");
    ndtkit_chart_get_axis_title(chart, 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "O\nD");
    EXPECT_EQ(ndtkit_chart_get_kind(chart), ND_CHART_LINES);
    EXPECT_EQ(ndtkit_chart_get_flags(chart), ND_CHART_X_SERIES);

    // a bare element: bars, no options, no table, records as documented
    EXPECT_EQ(ndtkit_chart_get_kind(plain), ND_CHART_BARS);
    EXPECT_EQ(ndtkit_chart_get_flags(plain), 0);
    EXPECT_EQ(ndtkit_chart_get_title(plain, buf, sizeof buf), 0);
    EXPECT_EQ(ndtkit_chart_get_values(plain), nullptr);
    EXPECT_EQ(ndtkit_chart_get_label(plain), 0);
    for (auto get : {ndtkit_chart_get_x_axis, ndtkit_chart_get_y_axis}) {
        ND_CHART_AXIS_REC r;
        get(plain, &r);
        EXPECT_EQ(r.divisions, 0);
        EXPECT_EQ(r.decimals, -1);
        EXPECT_EQ(r.first, 0);
        EXPECT_EQ(r.width, 80);
        EXPECT_EQ(r.count, 0);
    }
    ND_CHART_AXIS a;
    EXPECT_EQ(ndtkit_chart_get_axis(plain, 0, &a), 0);
}

// Tables of every value type come back as handed over: the chart's own
// copy, which follows the program's array only on update.
TEST_F(Chart, TablesComeBackAsHandedOverInEveryValueType) {
    struct Case {
        int type, size, series, points;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    for (int type = 1; type <= 7; type++) {
        int size = type == 7 ? 8 : type == 3 || type == 6 ? 4 : type == 2 || type == 5 ? 2 : 1;
        Case c{type, size, 3, 4, {}};
        for (int i = 0; i < c.series * c.points * size; i++)
            c.bytes.push_back((unsigned char)(i * 37 + type));
        cases.push_back(c);
    }
    cases.push_back({ND_CHART_S32, 4, 1, 0, {}}); // a table of no points
    for (Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", points " + std::to_string(c.points));
        const void* data = c.bytes.empty() ? (const void*)&c : c.bytes.data();
        ASSERT_EQ(ndtkit_chart_set_data(chart, data, c.type, c.size, c.series, c.points), 1);
        EXPECT_EQ(ndtkit_chart_get_label(chart), c.type);
        EXPECT_EQ(ndtkit_chart_get_series_count(chart), c.series);
        EXPECT_EQ(ndtkit_chart_get_point_count(chart), c.points);
        const void* back = ndtkit_chart_get_values(chart);
        if (c.points == 0) {
            EXPECT_EQ(back, nullptr);
            continue;
        }
        ASSERT_NE(back, nullptr);
        EXPECT_NE(back, c.bytes.data());
        EXPECT_EQ(std::memcmp(back, c.bytes.data(), c.bytes.size()), 0);
        // refilled in place: the chart shows the old table until update
        std::vector<unsigned char> before = c.bytes;
        for (unsigned char& b : c.bytes)
            b ^= 0x5A;
        EXPECT_EQ(std::memcmp(ndtkit_chart_get_values(chart), before.data(), before.size()), 0);
        EXPECT_EQ(ndtkit_chart_update(chart), 1);
        EXPECT_EQ(std::memcmp(ndtkit_chart_get_values(chart), c.bytes.data(), c.bytes.size()), 0);
    }

    // refusals leave the chart without a table
    int32_t four[4] = {1, 2, 3, 4};
    struct Refused {
        const char* what;
        const void* values;
        int type, size, series, points;
    } refused[] = {
        {"type 0", four, 0, 4, 1, 4},
        {"type 8", four, 8, 4, 1, 4},
        {"size not the type's", four, ND_CHART_S32, 2, 1, 4},
        {"no series", four, ND_CHART_S32, 4, 0, 4},
        {"negative points", four, ND_CHART_S32, 4, 1, -1},
        {"no values for points", nullptr, ND_CHART_S32, 4, 1, 4},
        {"too many values", four, ND_CHART_U8, 1, 1 << 13, 1 << 12},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(ndtkit_chart_set_data(chart, four, ND_CHART_S32, 4, 2, 2), 1);
        EXPECT_EQ(ndtkit_chart_set_data(chart, r.values, r.type, r.size, r.series, r.points), 0);
        EXPECT_EQ(ndtkit_chart_get_values(chart), nullptr);
        EXPECT_EQ(ndtkit_chart_get_label(chart), 0);
        EXPECT_EQ(ndtkit_chart_get_series_count(chart), 0);
        EXPECT_EQ(ndtkit_chart_get_point_count(chart), 0);
        EXPECT_EQ(ndtkit_chart_update(chart), 1); // nothing to read: nothing read
    }
    // no values and no points: the chart emptied on purpose
    ASSERT_EQ(ndtkit_chart_set_data(chart, four, ND_CHART_S32, 4, 2, 2), 1);
    EXPECT_EQ(ndtkit_chart_set_data(chart, nullptr, 0, 0, 0, 0), 1);
    EXPECT_EQ(ndtkit_chart_get_label(chart), 0);
    // a widget that is not a chart has no table to take
    ND_WIDGET button = ndres_child(win, 2);
    EXPECT_EQ(ndtkit_chart_set_data(button, four, ND_CHART_S32, 4, 2, 2), 0);
    EXPECT_EQ(ndtkit_chart_get_values(button), nullptr);
    EXPECT_EQ(ndtkit_chart_update(button), 0);
}

TEST_F(Chart, TextsComeBackWholeOrCutOnACharacter) {
    struct Text {
        const char* what;
        std::function<void(const char*)> set;
        std::function<long(char*, long)> get;
    } texts[] = {
        {"title", [&](const char* t) { ndtkit_chart_set_title(chart, t); },
         [&](char* o, long n) { return ndtkit_chart_get_title(chart, o, n); }},
        {"x title", [&](const char* t) { ndtkit_chart_set_axis_title(chart, 0, t); },
         [&](char* o, long n) { return ndtkit_chart_get_axis_title(chart, 0, o, n); }},
        {"y title", [&](const char* t) { ndtkit_chart_set_axis_title(chart, 1, t); },
         [&](char* o, long n) { return ndtkit_chart_get_axis_title(chart, 1, o, n); }},
        {"series 3 label", [&](const char* t) { ndtkit_chart_set_series_label(chart, 3, t); },
         [&](char* o, long n) { return ndtkit_chart_get_series_label(chart, 3, o, n); }},
        {"tick 5 label", [&](const char* t) { ndtkit_chart_set_tick_label(chart, 5, t); },
         [&](char* o, long n) { return ndtkit_chart_get_tick_label(chart, 5, o, n); }},
    };
    const char* text = "Lane \xC3\xBC"; // "Lane ü": the ü takes bytes 5 and 6
    for (const Text& t : texts) {
        SCOPED_TRACE(t.what);
        t.set(text);
        char whole[32], cut[7];
        EXPECT_EQ(t.get(whole, sizeof whole), 7);
        EXPECT_STREQ(whole, text);
        EXPECT_EQ(t.get(cut, sizeof cut), 7);
        EXPECT_STREQ(cut, "Lane "); // not half a character
        EXPECT_EQ(t.get(nullptr, 0), 7);
        t.set(nullptr);
        EXPECT_EQ(t.get(whole, sizeof whole), 0);
        EXPECT_STREQ(whole, "");
    }
    // numbers outside their ranges are refused
    char buf[16];
    ndtkit_chart_set_series_label(chart, 0, "none");
    ndtkit_chart_set_axis_title(chart, 2, "none");
    EXPECT_EQ(ndtkit_chart_get_series_label(chart, 0, buf, sizeof buf), 0);
    EXPECT_EQ(ndtkit_chart_get_axis_title(chart, 2, buf, sizeof buf), 0);
    // tick 0 with null removes every tick label
    ndtkit_chart_set_tick_label(chart, 1, "a");
    ndtkit_chart_set_tick_label(chart, 9, "b");
    ndtkit_chart_set_tick_label(chart, 0, nullptr);
    EXPECT_EQ(ndtkit_chart_get_tick_label(chart, 1, buf, sizeof buf), 0);
    EXPECT_EQ(ndtkit_chart_get_tick_label(chart, 9, buf, sizeof buf), 0);
}

TEST_F(Chart, AxesRecordsKindsFlagsAndColoursComeBackAsSet) {
    ND_CHART_AXIS x{0, 120, 10, 20, 5}, back;
    ndtkit_chart_set_axis(chart, 0, &x);
    ASSERT_EQ(ndtkit_chart_get_axis(chart, 0, &back), 1);
    EXPECT_EQ(std::memcmp(&back, &x, sizeof x), 0);
    // the scale keeps the origin
    ndtkit_chart_set_axis_scale(chart, 0, -5, 5, 1, 0.5);
    ndtkit_chart_get_axis(chart, 0, &back);
    EXPECT_EQ(back.min, -5);
    EXPECT_EQ(back.max, 5);
    EXPECT_EQ(back.origin, 10);
    EXPECT_EQ(back.major, 1);
    EXPECT_EQ(back.minor, 0.5);
    EXPECT_EQ(ndtkit_chart_get_axis(chart, 1, &back), 0); // y follows the data
    ndtkit_chart_set_axis(chart, 0, nullptr);
    EXPECT_EQ(ndtkit_chart_get_axis(chart, 0, &back), 0);
    ndtkit_chart_set_axis(chart, 2, &x);
    EXPECT_EQ(ndtkit_chart_get_axis(chart, 2, &back), 0);

    // records: only the fields the mask chooses
    ND_CHART_AXIS_REC rec{};
    rec.divisions = 5;
    ndtkit_chart_set_y_axis(chart, ND_CHART_REC_DIVISIONS | ND_CHART_REC_DECIMALS, &rec);
    ND_CHART_AXIS_REC y;
    ndtkit_chart_get_y_axis(chart, &y);
    EXPECT_EQ(y.divisions, 5);
    EXPECT_EQ(y.decimals, 0);
    EXPECT_EQ(y.width, 80);
    ND_CHART_AXIS_REC xr;
    ndtkit_chart_get_x_axis(chart, &xr);
    xr.decimals = 0;
    xr.first = 0;
    xr.width = 100;
    xr.count = 250;
    ndtkit_chart_set_x_axis(chart, ND_CHART_REC_ALL, &xr);
    ndtkit_chart_get_x_axis(chart, &rec);
    EXPECT_EQ(std::memcmp(&rec, &xr, 5 * sizeof(int16_t)), 0);
    ndtkit_chart_get_y_axis(chart, &y);
    EXPECT_EQ(y.width, 80); // the x record is the x axis's alone

    // kinds: three known, others refused
    for (int kind : {0, 3, 4, 6, -1}) {
        EXPECT_EQ(ndtkit_chart_set_kind(chart, kind), 0) << kind;
        EXPECT_EQ(ndtkit_chart_get_kind(chart), ND_CHART_LINES);
    }
    for (int kind : {ND_CHART_MARKERS, ND_CHART_BARS, ND_CHART_LINES}) {
        EXPECT_EQ(ndtkit_chart_set_kind(chart, kind), 1);
        EXPECT_EQ(ndtkit_chart_get_kind(chart), kind);
    }
    // flags: on, then off; bits without a meaning are kept
    EXPECT_EQ(ndtkit_chart_set_flags(chart, 0x1000 | 0x0001, 0x4000),
              ND_CHART_X_SERIES | ND_CHART_LOG_Y | 0x0001);
    EXPECT_EQ(ndtkit_chart_set_flags(chart, 0, ND_CHART_X_SERIES | 0x0001), ND_CHART_LOG_Y);
    EXPECT_EQ(ndtkit_chart_get_flags(chart), ND_CHART_LOG_Y);

    // colours: the documented cycle until set
    const ND_COLOR cycle[] = {0x000000, 0xFF0000, 0x0000FF, 0x00A000, 0xEE82EE, 0x00FFFF, 0x808080};
    for (int s = 1; s <= 9; s++)
        EXPECT_EQ(ndtkit_chart_get_series_color(chart, s), cycle[(s - 1) % 7]) << s;
    ndtkit_chart_set_series_color(chart, 2, 0x123456);
    EXPECT_EQ(ndtkit_chart_get_series_color(chart, 2), 0x123456u);
}

// ---------------------------------------------------------------------------
// Axes that are no axes

// Each case ends, draws the axes, and shows ticks only where the contract
// gives some; no two ticks of an axis are closer than 4 pixels.
TEST_F(Chart, DegenerateAxesEndAndDraw) {
    std::vector<double> two = {0, 5, 1, 7}; // (x, y) rows as doubles
    auto table = [&](std::vector<double> rows) {
        static std::vector<double> keep;
        keep = std::move(rows);
        ndtkit_chart_set_data(chart, keep.data(), ND_CHART_DOUBLE, 8, 2, (int)keep.size() / 2);
    };
    auto x_axis = [&](double min, double max, double origin, double major, double minor) {
        ND_CHART_AXIS a{min, max, origin, major, minor};
        ndtkit_chart_set_axis(chart, 0, &a);
    };
    enum { NONE = 0, SOME = 1 };
    struct Case {
        const char* what;
        std::function<void()> setup;
        int x_ticks, y_ticks;
        double x_min, x_max; // the range drawn (NaN: not checked)
    } cases[] = {
        {"no table", [&] { ndtkit_chart_set_data(chart, nullptr, 0, 0, 0, 0); }, NONE, NONE, 0, 1},
        {"one point",
         [&] {
             table({3, 7});
         },
         NONE, NONE, 2.5, 3.5},
        {"two points on one x",
         [&] {
             table({3, 7, 3, 9});
         },
         SOME, SOME, 2.5, 3.5},
        {"x range min = max", [&] { table(two), x_axis(5, 5, 0, 1, 0); }, SOME, SOME, 0, 1},
        {"x range reversed", [&] { table(two), x_axis(9, 2, 0, 1, 0); }, SOME, SOME, 0, 1},
        {"x step 0", [&] { table(two), x_axis(0, 100, 0, 0, 0); }, NONE, SOME, 0, 100},
        {"x step negative", [&] { table(two), x_axis(0, 100, 0, -10, -5); }, NONE, SOME, 0, 100},
        {"x step NaN", [&] { table(two), x_axis(0, 100, 0, kNaN, kNaN); }, NONE, SOME, 0, 100},
        {"x origin infinite", [&] { table(two), x_axis(0, 100, kInf, 10, 0); }, NONE, SOME, 0, 100},
        {"x minimum NaN", [&] { table(two), x_axis(kNaN, 100, 0, 10, 0); }, SOME, SOME, 0, 1},
        {"x maximum infinite", [&] { table(two), x_axis(0, kInf, 0, 10, 0); }, SOME, SOME, 0, 1},
        {"x range wider than doubles", [&] { table(two), x_axis(-1e308, 1e308, 0, 1e307, 0); },
         SOME, SOME, 0, 1},
        {"x step 1e-300 over a million", [&] { table(two), x_axis(0, 1e6, 0, 1e-300, 1e-300); },
         SOME, SOME, 0, 1e6},
        {"x origin far off its range", [&] { table(two), x_axis(0, 100, 1e20, 1, 0.5); }, SOME,
         SOME, 0, 100},
        {"y values all NaN",
         [&] {
             table({0, kNaN, 1, kNaN});
         },
         SOME, SOME, 0, 1},
        {"y values at the doubles' ends",
         [&] {
             table({0, -1e300, 1, 1e300});
         },
         SOME, SOME, 0, 1},
        {"y values a whole double range apart",
         [&] {
             table({0, -1e308, 1, 1e308});
         },
         SOME, NONE, 0, 1},
        {"one y value beyond half a unit's precision",
         [&] {
             table({0, 1e300, 1, 1e300});
         },
         SOME, SOME, 0, 1},
        {"log y over values of 0 and below",
         [&] {
             table({0, 0, 1, -3}), ndtkit_chart_set_flags(chart, ND_CHART_LOG_Y, 0);
         },
         SOME, SOME, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ndtkit_chart_set_flags(chart, 0, ND_CHART_LOG_Y);
        ndtkit_chart_set_axis(chart, 0, nullptr);
        c.setup();
        NdChartShown s = shown_of(chart);
        ASSERT_GT(s.plot.w, 0);
        EXPECT_EQ(!s.x_ticks.empty(), c.x_ticks == SOME);
        EXPECT_EQ(!s.y_ticks.empty(), c.y_ticks == SOME);
        if (!std::isnan(c.x_min)) {
            EXPECT_DOUBLE_EQ(s.x_min, c.x_min);
            EXPECT_DOUBLE_EQ(s.x_max, c.x_max);
        }
        EXPECT_LT(s.y_min, s.y_max);
        for (const auto* ticks : {&s.x_ticks, &s.y_ticks})
            for (size_t i = 1; i < ticks->size(); i++)
                EXPECT_GE(std::abs((*ticks)[i].pixel - (*ticks)[i - 1].pixel), 4);
        EXPECT_LE(s.x_minor, s.plot.w / 3 + 1);
        // the axes are drawn: the corner where they meet, below left of the plot
        Pixels p = pixels_of(chart);
        EXPECT_EQ(p.at(s.plot.x - 1, s.plot.y + s.plot.h), kBlack);
    }

    // with a log axis over no positive value the range is 1 to 10
    table({0, 0, 1, -3});
    ndtkit_chart_set_flags(chart, ND_CHART_LOG_Y, 0);
    NdChartShown s = shown_of(chart);
    EXPECT_EQ(s.log_y, 1);
    EXPECT_EQ(s.y_min, 1);
    EXPECT_EQ(s.y_max, 10);
}

// A step far finer than a pixel is thinned on its own grid, the labels
// thinned further so they never overlap: a set x axis of 0..1000 with
// step 1 on a plot a few hundred pixels wide.
TEST_F(Chart, FineStepsAreThinnedOnTheirGrid) {
    xy({0, 0, 1000, 50});
    ND_CHART_AXIS a{0, 1000, 0, 1, 0.5};
    ndtkit_chart_set_axis(chart, 0, &a);
    NdChartShown s = shown_of(chart);
    ASSERT_GE(s.x_ticks.size(), 2u);
    double step = s.x_ticks[1].value - s.x_ticks[0].value;
    EXPECT_GT(step, 1);
    EXPECT_EQ(std::fmod(step, 1.0), 0); // still on the grid of 1
    EXPECT_EQ(s.x_minor, 0);
    int last_labelled = -1000;
    for (const NdChartTick& t : s.x_ticks) {
        EXPECT_EQ(std::fmod(t.value, step), 0);
        if (t.label.empty()) continue;
        EXPECT_EQ(t.label, std::to_string((int)t.value));
        EXPECT_GE(t.pixel - last_labelled, 8 + 4) << "labels overlap at " << t.value;
        last_labelled = t.pixel;
    }
}

// ---------------------------------------------------------------------------
// Pixels

// A line series lies where its axes map it: each point on its pixel, the
// line between them, nothing far from it; and minor ticks between majors.
TEST_F(Chart, ALineSeriesDrawsItsPointsWhereTheAxesMapThem) {
    xy({10, 5, 30, 40, 60, 20, 90, 45});
    ND_CHART_AXIS x{0, 100, 0, 20, 5}, y{0, 50, 0, 10, 0};
    ndtkit_chart_set_axis(chart, 0, &x);
    ndtkit_chart_set_axis(chart, 1, &y);
    ndtkit_chart_set_series_color(chart, 2, kBlue);
    ND_RECT plot = part(chart, ND_CHART_PART_PLOT);
    ASSERT_GT(plot.w, 100);
    Pixels p = pixels_of(chart);
    for (size_t i = 0; i < table.size(); i += 2) {
        int cx = column(plot, table[i], 0, 100), cy = row(plot, table[i + 1], 0, 50);
        EXPECT_EQ(p.at(cx, cy), kBlue) << "point " << i / 2 << " at " << cx << "," << cy;
    }
    // halfway between the first two points, the line passes within a pixel
    int mx = (column(plot, 10, 0, 100) + column(plot, 30, 0, 100)) / 2;
    int my = (row(plot, 5, 0, 50) + row(plot, 40, 0, 50)) / 2;
    EXPECT_TRUE(p.near(mx, my, kBlue, 1));
    // far from the line: white
    EXPECT_EQ(p.at(column(plot, 10, 0, 100), row(plot, 45, 0, 50)), kWhite);
    EXPECT_EQ(p.at(column(plot, 90, 0, 100), row(plot, 5, 0, 50)), kWhite);

    NdChartShown s = shown_of(chart);
    std::vector<std::string> labels;
    for (const NdChartTick& t : s.x_ticks) {
        EXPECT_EQ(t.pixel, column(plot, t.value, 0, 100));
        labels.push_back(t.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "20", "40", "60", "80", "100"}));
    EXPECT_EQ(s.x_minor, 15); // every 5 but the majors
    EXPECT_EQ(s.y_minor, 0);
    for (const NdChartTick& t : s.y_ticks)
        EXPECT_EQ(t.pixel, row(plot, t.value, 0, 50));
    EXPECT_EQ(s.series_drawn, 1); // series 1 holds the x values
}

// Far more points than columns: every column the line crosses shows its
// whole span, from the lowest point to the highest, and its own points.
TEST_F(Chart, ManyPointsAColumnDrawTheWholeSpanOfTheirColumn) {
    std::vector<int32_t> rows;
    for (int i = 0; i < 200000; i++)
        rows.insert(rows.end(), {i, i % 2 ? 40 : 10});
    rows[2 * 100001 + 1] = 48; // one high point, alone in its column
    xy(rows);
    ND_CHART_AXIS x{0, 199999, 0, 20000, 0}, y{0, 50, 0, 10, 0};
    ndtkit_chart_set_axis(chart, 0, &x);
    ndtkit_chart_set_axis(chart, 1, &y);
    ndtkit_chart_set_series_color(chart, 2, kBlue);
    ND_RECT plot = part(chart, ND_CHART_PART_PLOT);
    Pixels p = pixels_of(chart);
    for (int col : {plot.x + 1, plot.x + plot.w / 3, plot.x + plot.w - 2})
        for (int v = 10; v <= 40; v++)
            EXPECT_EQ(p.at(col, row(plot, v, 0, 50)), kBlue) << col << ", value " << v;
    EXPECT_EQ(p.at(column(plot, 100001, 0, 199999), row(plot, 48, 0, 50)), kBlue);
    EXPECT_EQ(p.at(plot.x + plot.w / 3, row(plot, 45, 0, 50)), kWhite);
}

TEST_F(Chart, ALogarithmicYAxisPutsTenHalfwayFromOneToAHundred) {
    xy({20, 10, 80, 10, 50, 100, 60, 1});
    ND_CHART_AXIS x{0, 100, 0, 10, 0}, y{1, 100, 0, 0, 0};
    ndtkit_chart_set_axis(chart, 0, &x);
    ndtkit_chart_set_axis(chart, 1, &y);
    ndtkit_chart_set_flags(chart, ND_CHART_LOG_Y, 0);
    ndtkit_chart_set_kind(chart, ND_CHART_MARKERS);
    ndtkit_chart_set_series_color(chart, 2, kBlue);
    ND_RECT plot = part(chart, ND_CHART_PART_PLOT);
    Pixels p = pixels_of(chart);
    int middle = plot.y + plot.h - 1 - (int)std::floor(0.5 * (plot.h - 1) + 0.5);
    EXPECT_EQ(p.at(column(plot, 20, 0, 100), middle), kBlue);
    EXPECT_EQ(p.at(column(plot, 80, 0, 100), middle), kBlue);
    EXPECT_EQ(p.at(column(plot, 50, 0, 100), plot.y), kBlue);              // 100: top row
    EXPECT_EQ(p.at(column(plot, 60, 0, 100), plot.y + plot.h - 1), kBlue); // 1: bottom row
    NdChartShown s = shown_of(chart);
    ASSERT_EQ(s.y_ticks.size(), 3u);
    EXPECT_EQ(s.y_ticks[1].value, 10);
    EXPECT_EQ(s.y_ticks[1].pixel, middle);
    EXPECT_EQ(s.y_ticks[2].label, "100");
    EXPECT_EQ(s.y_minor, 16); // 2..9 in each of the two decades
}

// The same table drawn as bars, markers and lines: bars fill from the base
// up, markers only around each point, lines join the points.
TEST_F(Chart, TheKindsDrawTheSameTableDifferently) {
    ndtkit_chart_set_flags(chart, 0, ND_CHART_X_SERIES);
    uint8_t values[] = {2, 8, 4};
    ASSERT_EQ(ndtkit_chart_set_data(chart, values, ND_CHART_U8, 1, 1, 3), 1);
    ndtkit_chart_set_series_color(chart, 1, kRed);
    ND_CHART_AXIS x{-0.5, 2.5, 0, 1, 0}, y{0, 10, 0, 2, 0};
    ndtkit_chart_set_axis(chart, 0, &x);
    ndtkit_chart_set_axis(chart, 1, &y);
    ND_RECT plot = part(chart, ND_CHART_PART_PLOT);
    const int c1 = column(plot, 1, -0.5, 2.5), r8 = row(plot, 8, 0, 10), r1 = row(plot, 1, 0, 10);
    const int half = (column(plot, 0, -0.5, 2.5) + c1) / 2, r5 = row(plot, 5, 0, 10);
    struct Expect {
        int kind;
        bool at_point, low_in_bar, between_points;
        long at_least, at_most; // red pixels
    } table[] = {
        {ND_CHART_BARS, true, true, false, 0, 0},
        {ND_CHART_MARKERS, true, false, false, 75, 75},
        {ND_CHART_LINES, true, false, true, 0, 0},
    };
    std::vector<long> counts;
    for (const Expect& e : table) {
        SCOPED_TRACE(e.kind);
        ndtkit_chart_set_kind(chart, e.kind);
        Pixels p = pixels_of(chart);
        EXPECT_EQ(p.at(c1, r8) == kRed, e.at_point);
        EXPECT_EQ(p.at(c1, r1) == kRed, e.low_in_bar);
        EXPECT_EQ(p.near(half, r5, kRed, 1), e.between_points);
        counts.push_back(p.count(kRed));
        if (e.at_least) {
            EXPECT_GE(counts.back(), e.at_least);
            EXPECT_LE(counts.back(), e.at_most);
        }
    }
    // bars cover most; each kind a different picture
    EXPECT_GT(counts[0], 10 * counts[2]);
    EXPECT_NE(counts[1], counts[2]);

    // bars of 80 % of their slot by default, as wide as the x record says
    // otherwise; measured on a row only the middle bar reaches
    ndtkit_chart_set_kind(chart, ND_CHART_BARS);
    const double slot = (plot.w - 1) / 3.0;
    const int r6 = row(plot, 6, 0, 10);
    for (int width : {0, 100, 30}) {
        ND_CHART_AXIS_REC r{};
        r.width = (int16_t)width;
        ndtkit_chart_set_x_axis(chart, ND_CHART_REC_WIDTH, &r);
        Pixels p = pixels_of(chart);
        long run = 0;
        for (int x = plot.x; x < plot.x + plot.w; x++)
            run += p.at(x, r6) == kRed;
        EXPECT_NEAR(run, slot * (width ? width : 80) / 100, 1) << width << " %";
    }
}

TEST_F(Chart, BarsStandOnEachOtherInSeriesOrder) {
    ndtkit_chart_set_flags(chart, 0, ND_CHART_X_SERIES);
    ndtkit_chart_set_kind(chart, ND_CHART_BARS);
    int32_t rows[] = {3, 4, 0, 6}; // point 0: 3 then 4; point 1: 0 then 6
    ASSERT_EQ(ndtkit_chart_set_data(chart, rows, ND_CHART_S32, 4, 2, 2), 1);
    ndtkit_chart_set_series_color(chart, 1, kRed);
    ndtkit_chart_set_series_color(chart, 2, kBlue);
    ND_CHART_AXIS y{0, 10, 0, 1, 0};
    ndtkit_chart_set_axis(chart, 1, &y);
    NdChartShown s = shown_of(chart);
    EXPECT_EQ(s.x_min, -0.5); // half a slot beyond the points
    EXPECT_EQ(s.x_max, 1.5);
    ND_RECT plot = part(chart, ND_CHART_PART_PLOT);
    Pixels p = pixels_of(chart);
    int c0 = column(plot, 0, -0.5, 1.5), c1 = column(plot, 1, -0.5, 1.5);
    EXPECT_EQ(p.at(c0, row(plot, 2, 0, 10)), kRed);
    EXPECT_EQ(p.at(c0, row(plot, 5, 0, 10)), kBlue); // on top of the red 3
    EXPECT_EQ(p.at(c0, row(plot, 7.5, 0, 10)), kWhite);
    EXPECT_EQ(p.at(c1, row(plot, 1, 0, 10)), kBlue); // nothing below: from the base
    EXPECT_EQ(p.at(c1, row(plot, 6.5, 0, 10)), kWhite);
}

// The x record's first and count choose the points shown; a followed x
// axis spans just those.
TEST_F(Chart, TheXRecordChoosesThePointsShown) {
    xy({0, 1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6});
    ND_CHART_AXIS_REC r{};
    r.first = 2;
    r.count = 3;
    ndtkit_chart_set_x_axis(chart, ND_CHART_REC_FIRST | ND_CHART_REC_COUNT, &r);
    NdChartShown s = shown_of(chart);
    EXPECT_EQ(s.x_min, 20);
    EXPECT_EQ(s.x_max, 40);
    r.count = 0; // the rest
    ndtkit_chart_set_x_axis(chart, ND_CHART_REC_COUNT, &r);
    s = shown_of(chart);
    EXPECT_EQ(s.x_max, 50);
    r.first = 5; // one point left: no ticks
    ndtkit_chart_set_x_axis(chart, ND_CHART_REC_FIRST, &r);
    s = shown_of(chart);
    EXPECT_TRUE(s.x_ticks.empty());
    EXPECT_TRUE(s.y_ticks.empty());
    r.first = 99; // past the end: nothing shown, and nothing read past the table
    ndtkit_chart_set_x_axis(chart, ND_CHART_REC_FIRST, &r);
    s = shown_of(chart);
    EXPECT_EQ(s.x_min, 0);
    EXPECT_EQ(s.x_max, 1);
}

// Ticks with labels of their own take the place of the stepped ticks: a
// histogram of 64 bins labelled at five of them.
TEST_F(Chart, TickLabelsReplaceTheSteppedTicks) {
    ndtkit_chart_set_flags(chart, 0, ND_CHART_X_SERIES);
    ndtkit_chart_set_kind(chart, ND_CHART_BARS);
    std::vector<int32_t> bins(64);
    for (int i = 0; i < 64; i++)
        bins[i] = 100 + i;
    ASSERT_EQ(ndtkit_chart_set_data(chart, bins.data(), ND_CHART_S32, 4, 1, 64), 1);
    const int ticks[] = {0, 16, 32, 47, 63};
    for (int t : ticks)
        ndtkit_chart_set_tick_label(chart, t + 1, std::to_string(4 * t).c_str());
    ND_RECT plot = part(chart, ND_CHART_PART_PLOT);
    NdChartShown s = shown_of(chart);
    ASSERT_EQ(s.x_ticks.size(), 5u);
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(s.x_ticks[i].value, ticks[i]);
        EXPECT_EQ(s.x_ticks[i].pixel, column(plot, ticks[i], -0.5, 63.5));
        EXPECT_EQ(s.x_ticks[i].label, std::to_string(4 * ticks[i]));
    }
    EXPECT_EQ(s.y_min, 0); // bars stand on 0
}

// ---------------------------------------------------------------------------
// Texts, parts, the callback and the read-out

TEST_F(Chart, TheTextsAndTheLegendShow) {
    xy({0, 1, 1, 2});
    ndtkit_chart_set_title(chart, "Dynamic Range 3 to 9\n(12 total pixels)");
    ndtkit_chart_set_series_label(chart, 2, "Lane 1");
    NdChartShown s = shown_of(chart);
    EXPECT_EQ(s.texts, (std::vector<std::string>{"Dynamic Range 3 to 9", "(12 total pixels)", "Rf",
                                                 "O", "D", "Lane 1"}));
    ND_RECT legend = part(chart, ND_CHART_PART_LEGEND);
    ASSERT_GT(legend.h, 0);
    Pixels p = pixels_of(chart);
    EXPECT_GT(p.count(kRed), 10 * 10 - 1); // the legend's square, and the line
    // a label on series 1 names the x values, which are not drawn: no entry
    ndtkit_chart_set_series_label(chart, 2, nullptr);
    ndtkit_chart_set_series_label(chart, 1, "x");
    EXPECT_EQ(ndtkit_chart_get_part(chart, ND_CHART_PART_LEGEND, &legend), 0);
}

TEST_F(Chart, ThePartsTileTheChart) {
    xy({0, 1, 1, 2});
    ndtkit_chart_set_series_label(chart, 2, "Lane 1");
    ND_RECT all = part(chart, ND_CHART_PART_ALL), title = part(chart, ND_CHART_PART_TITLE);
    ND_RECT legend = part(chart, ND_CHART_PART_LEGEND), plot = part(chart, ND_CHART_PART_PLOT);
    ND_RECT ya = part(chart, ND_CHART_PART_Y_AXIS), xa = part(chart, ND_CHART_PART_X_AXIS);
    EXPECT_EQ(all.w, 420);
    EXPECT_EQ(all.h, 300);
    EXPECT_LE(title.y + title.h, legend.y);
    EXPECT_LE(legend.y + legend.h, plot.y);
    EXPECT_EQ(ya.x + ya.w, plot.x);
    EXPECT_EQ(ya.y, plot.y);
    EXPECT_EQ(ya.h, plot.h);
    EXPECT_EQ(xa.x, plot.x);
    EXPECT_EQ(xa.w, plot.w);
    EXPECT_EQ(xa.y, plot.y + plot.h); // the row below the plot
    EXPECT_LE(xa.y + xa.h, all.h);
    ND_RECT none;
    EXPECT_EQ(ndtkit_chart_get_part(chart, 7, &none), 0);
    EXPECT_EQ(none.w, 0);
    // too small for a plot: no plot, no axes, the rest still drawn
    ndtkit_chart_set_title(plain, "Title");
    EXPECT_EQ(ndtkit_chart_get_part(plain, ND_CHART_PART_PLOT, &none), 0);
    EXPECT_EQ(ndtkit_chart_get_part(plain, ND_CHART_PART_TITLE, &none), 1);
    NdChartShown s = shown_of(plain);
    EXPECT_EQ(s.plot.w, 0);
    EXPECT_EQ(s.texts, std::vector<std::string>{"Title"});
    EXPECT_EQ(ndtkit_chart_get_part(ndres_child(win, 2), ND_CHART_PART_ALL, &none), 0);
}

int s_keep_paint = 0;

// Draws a green square over the chart after the chart drew itself, or
// keeps the paint back.
int MarkingChart(ND_WIDGET w, int message) {
    if (message == NDMSG_PAINT && s_keep_paint) return 0;
    int r = ndtkit_chart_default(w, message);
    if (message == NDMSG_PAINT && ndvgm_draw_begin(w, nullptr)) {
        ND_RECT box{0, 0, 8, 8};
        ndvgm_port_set_colors(w, 0x00FF00, ND_COLOR_NONE);
        ndvgm_fill_rect(w, &box);
        ndvgm_draw_end(w);
    }
    return r;
}

TEST_F(Chart, ACallbackDrawsOverTheChartOrKeepsItsPaintBack) {
    xy({0, 1, 1, 2});
    ndres_set_callback(chart, MarkingChart);
    s_keep_paint = 0;
    Pixels p = pixels_of(chart);
    EXPECT_EQ(p.at(3, 3), 0x00FF00u);
    EXPECT_GT(p.count(kBlack), 100); // the chart under it
    s_keep_paint = 1;
    ndtkit_chart_update(chart);
    p = pixels_of(chart);
    EXPECT_EQ(p.count(kWhite), (long)p.w * p.h);
    s_keep_paint = 0;
}

std::vector<ND_CHART_READOUT> s_readouts;
int s_pass_readout = 0;

int ReadingChart(ND_WIDGET w, int message) {
    if (message != NDMSG_CHART_READOUT) return ndtkit_chart_default(w, message);
    if (s_pass_readout) ndtkit_chart_default(w, message);
    ND_CHART_READOUT r;
    EXPECT_EQ(ndtkit_chart_get_readout(w, &r), 1);
    s_readouts.push_back(r);
    if (!s_pass_readout) {
        char text[32];
        std::snprintf(text, sizeof text, "%c %.0f", r.axis ? 'y' : 'x', r.value);
        ndtkit_chart_set_readout(w, text);
    }
    return 0;
}

// The read-out asks the callback for each axis's text at the pointer, and
// shows what it set; the default text has the axis's decimals.
TEST_F(Chart, ThePointerReadOutAsksForEachAxisAndShowsTheTexts) {
    xy({0, 0, 100, 50});
    ND_CHART_AXIS x{0, 100, 0, 10, 0}, y{0, 50, 0, 10, 0};
    ndtkit_chart_set_axis(chart, 0, &x);
    ndtkit_chart_set_axis(chart, 1, &y);
    ndres_set_callback(chart, ReadingChart);
    ND_RECT plot = part(chart, ND_CHART_PART_PLOT);
    ND_POINT at{column(plot, 25, 0, 100), row(plot, 10, 0, 50)};
    s_readouts.clear();
    s_pass_readout = 0;

    ndtest_move(chart, at); // off: nothing asked
    EXPECT_TRUE(s_readouts.empty());
    ndtkit_chart_set_flags(chart, ND_CHART_READOUT_ON, 0);
    ndtest_move(chart, at);
    ASSERT_EQ(s_readouts.size(), 2u);
    EXPECT_EQ(s_readouts[0].axis, 0);
    EXPECT_NEAR(s_readouts[0].value, 25, 100.0 / (plot.w - 1) / 2);
    EXPECT_EQ(s_readouts[1].axis, 1);
    EXPECT_NEAR(s_readouts[1].value, 10, 50.0 / (plot.h - 1) / 2);
    NdChartShown s = shown_of(chart);
    ASSERT_GE(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[s.texts.size() - 2], "x 25");
    EXPECT_EQ(s.texts.back(), "y 10");

    // off the plot, and leaving the chart, take it away
    ndtest_move(chart, ND_POINT{plot.x - 3, plot.y});
    EXPECT_EQ(shown_of(chart).texts.back(), "D");
    ndtest_move(chart, at);
    ndtest_hover(chart, 0);
    EXPECT_EQ(shown_of(chart).texts.back(), "D");

    // passed on, the text is the value with the axis's decimals
    s_pass_readout = 1;
    s_readouts.clear();
    ndtest_move(chart, at);
    ASSERT_EQ(s_readouts.size(), 2u);
    EXPECT_STREQ(s_readouts[0].text, "25");
    EXPECT_STREQ(s_readouts[1].text, "10");
    s_pass_readout = 0;
}

// ---------------------------------------------------------------------------
// Printing and stale handles

// A chart prints as painted, through the toolkit's print route: its red
// series and its callback's green mark reach the page.
TEST_F(Chart, PrintsAsPaintedWithTheCallbacksMarks) {
    ndtkit_chart_set_flags(chart, 0, ND_CHART_X_SERIES);
    ndtkit_chart_set_kind(chart, ND_CHART_BARS);
    int32_t bins[] = {5, 9, 7};
    ASSERT_EQ(ndtkit_chart_set_data(chart, bins, ND_CHART_S32, 4, 1, 3), 1);
    ndtkit_chart_set_series_color(chart, 1, kRed);
    ndres_set_callback(chart, MarkingChart);
    TempDir dir;
    std::string ps = dir.file("chart.ps");
    ND_PRINT_DOC doc = ndvgm_print_doc_new();
    ndvgm_print_doc_add_widget(doc, chart);
    ND_PRINT_JOB job = ndvgm_print_job_new(doc);
    ndtest_answer_print(1, ND_DEST_FILE);
    ASSERT_EQ(ndvgm_print_dialog(job), 1);
    ND_PRINT_DEST dest;
    ndvgm_print_job_get_dest(job, &dest);
    std::strncpy(dest.path, ps.c_str(), sizeof dest.path - 1);
    ndvgm_print_job_set_dest(job, &dest);
    ASSERT_EQ(ndvgm_print_job_run(job), ND_PRINT_OK);
    ndvgm_print_job_free(job);
    ndvgm_print_doc_free(doc);
    std::vector<PrintedPage> pages = printed_pages(ps, "chart");
    ASSERT_EQ(pages.size(), 1u);
    PageBox ink = find_ink(pages[0]), red = find_red(pages[0]);
    PageBox green = find_colour(pages[0], 0x00FF00, 40);
    ASSERT_GT(red.count, 0);
    ASSERT_GT(green.count, 0);
    // the mark at the chart's top left, the bars well inside it
    EXPECT_LE(green.x0, ink.x0 + 2);
    EXPECT_GT(red.x0, green.x1);
    EXPECT_GT(red.y0, green.y1);
}

// A chart's handle kept after its window went reaches no chart made
// since, even one whose records took the old ones' places.
TEST(ChartHandles, AStaleChartHandleIsRefusedAndReachesNoNewChart) {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
    ndtest_recycle_records(1);
    ND_WIDGET old_win = ndvgm_load_window("tst", "chart_win");
    ASSERT_NE(old_win, nullptr);
    ND_WIDGET stale = ndres_child(old_win, 0);
    const void* where = ndtest_record_address(stale);
    ndvgm_window_destroy(old_win);
    ndvgm_flush();
    ND_WIDGET win = ndvgm_load_window("tst", "chart_win");
    ND_WIDGET live = ndres_child(win, 0);
    std::vector<ND_WIDGET> fresh = {win, live, ndres_child(win, 1), ndres_child(win, 2)};
    bool reused = false;
    for (ND_WIDGET w : fresh)
        reused = reused || ndtest_record_address(w) == where;
    EXPECT_TRUE(reused) << "no new record took the chart's place";
    int32_t rows[] = {1, 2, 3, 4};
    ASSERT_EQ(ndtkit_chart_set_data(live, rows, ND_CHART_S32, 4, 2, 2), 1);

    int32_t other[] = {9, 9};
    ND_CHART_AXIS a{0, 1, 0, 1, 0};
    ND_CHART_AXIS_REC rec{};
    EXPECT_EQ(ndtkit_chart_set_data(stale, other, ND_CHART_S32, 4, 1, 2), 0);
    EXPECT_EQ(ndtkit_chart_update(stale), 0);
    EXPECT_EQ(ndtkit_chart_set_kind(stale, ND_CHART_MARKERS), 0);
    EXPECT_EQ(ndtkit_chart_set_flags(stale, ND_CHART_LOG_Y, ND_CHART_X_SERIES), 0);
    ndtkit_chart_set_axis(stale, 0, &a);
    ndtkit_chart_set_axis_scale(stale, 1, 0, 1, 1, 0);
    ndtkit_chart_set_x_axis(stale, ND_CHART_REC_ALL, &rec);
    ndtkit_chart_set_y_axis(stale, ND_CHART_REC_ALL, &rec);
    ndtkit_chart_set_title(stale, "stale");
    ndtkit_chart_set_axis_title(stale, 0, "stale");
    ndtkit_chart_set_series_label(stale, 2, "stale");
    ndtkit_chart_set_series_color(stale, 2, kBlue);
    ndtkit_chart_set_tick_label(stale, 1, "stale");
    ndtkit_chart_set_readout(stale, "stale");
    EXPECT_EQ(ndtkit_chart_default(stale, NDMSG_PAINT), 0);
    ND_RECT r;
    ND_CHART_READOUT ro;
    char buf[16];
    EXPECT_EQ(ndtkit_chart_get_values(stale), nullptr);
    EXPECT_EQ(ndtkit_chart_get_series_count(stale), 0);
    EXPECT_EQ(ndtkit_chart_get_point_count(stale), 0);
    EXPECT_EQ(ndtkit_chart_get_label(stale), 0);
    EXPECT_EQ(ndtkit_chart_get_kind(stale), 0);
    EXPECT_EQ(ndtkit_chart_get_part(stale, ND_CHART_PART_ALL, &r), 0);
    EXPECT_EQ(ndtkit_chart_get_readout(stale, &ro), 0);
    EXPECT_EQ(ndtkit_chart_get_axis(stale, 0, &a), 0);
    EXPECT_EQ(ndtkit_chart_get_title(stale, buf, sizeof buf), 0);

    // the live chart is as it was
    EXPECT_EQ(ndtkit_chart_get_point_count(live), 2);
    EXPECT_EQ(std::memcmp(ndtkit_chart_get_values(live), rows, sizeof rows), 0);
    EXPECT_EQ(ndtkit_chart_get_kind(live), ND_CHART_LINES);
    EXPECT_EQ(ndtkit_chart_get_flags(live), ND_CHART_X_SERIES);
    EXPECT_EQ(title_of(live), "Lane '3'");
    EXPECT_EQ(ndtkit_chart_get_axis(live, 0, &a), 0);
    EXPECT_EQ(ndtkit_chart_get_series_color(live, 2), kRed);
    EXPECT_EQ(ndtkit_chart_get_series_label(live, 2, buf, sizeof buf), 0);
    EXPECT_EQ(ndtkit_chart_get_tick_label(live, 1, buf, sizeof buf), 0);
    ndvgm_window_destroy(win);
    ndtest_recycle_records(0);
}

// A look at a chart in its window, kept as artifacts/chart/profile.png of
// the build tree: a profile and its background over 200 positions, as the
// lane windows draw them.
TEST_F(Chart, APictureOfAProfileChartIsKept) {
    std::vector<int32_t> rows;
    for (int i = 0; i < 200; i++) {
        double base = 20 + 0.1 * i;
        double peaks = 120 * std::exp(-std::pow((i - 50) / 6.0, 2)) +
                       80 * std::exp(-std::pow((i - 120) / 9.0, 2)) +
                       40 * std::exp(-std::pow((i - 170) / 4.0, 2));
        rows.insert(rows.end(), {i, (int32_t)(base + peaks), (int32_t)base});
    }
    ASSERT_EQ(ndtkit_chart_set_data(chart, rows.data(), ND_CHART_S32, 4, 3, 200), 1);
    ND_CHART_AXIS x{0, 200, 0, 20, 5};
    ndtkit_chart_set_axis(chart, 0, &x);
    ndtkit_chart_set_series_label(chart, 2, "Profile");
    ndtkit_chart_set_series_label(chart, 3, "Background");
    ndtkit_chart_set_axis_title(chart, 1, "I\nn\nt");
    std::string dir = TARVEX_BINARY_DIR "/artifacts/chart";
    std::filesystem::create_directories(dir);
    EXPECT_EQ(ndtest_grab(win, (dir + "/profile.png").c_str()), 1);
    NdChartShown s = shown_of(chart);
    EXPECT_EQ(s.series_drawn, 2);
    // from 20 to 145 rounded out to the step the chart chose: 125 / 5 divisions
    // gives 25, rounded up to 50
    EXPECT_EQ(s.y_min, 0);
    EXPECT_EQ(s.y_max, 150);
}

} // namespace
