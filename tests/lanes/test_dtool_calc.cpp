// The densitometry tool without its window: the band array built from a
// lane's feature lists, the bounds it shows, clicks, added, deleted and
// dragged peaks, the search of peaks with the tool's thresholds, the
// volumes and report (against an independent computation and reader,
// dtool_reference.py), the boundaries file, the read-outs, the chart's
// axes and the lane strip's conversion and fit.

#include "calibration/ih_luval.h"
#include "calibration/std_list.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "lanes/dtool_calc.h"
#include "lanes/ln_feat.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "tests/lanes/lane_build.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lane_build;

const std::string PYTHON = "/usr/bin/python3 ";
const std::string LANE_TESTS = TARVEX_SOURCE_DIR "/tests/lanes/";

// Gathers the command's standard output in out and returns its exit code, or -1 when it cannot be
// started or does not exit normally. The output is read to its end before pclose, so a talkative
// command cannot block on a full pipe.
int run(const std::string& cmd, std::string* out) {
    out->clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out->append(chunk, got);
    int status = pclose(p);
    // pclose hands back a wait status with the exit code in its second byte: exit code 2 arrives
    // as 512 and is returned as 2. A status with low bits set, as after a signal, becomes -1 and
    // cannot be taken for an exit code.
    return status == 0 ? 0 : (status > 0 && status % 256 == 0 ? status / 256 : -1);
}

// Band: a band as the table writes it.
struct Band {
    // The order matters: the tables below fill a Band by position, and show prints its numbers in
    // the same order.
    int start, end, low_start, low_end, peak;
    bool operator==(const Band&) const = default;
};

// Copies the numbers out of the tool's array, so a result taken earlier stays comparable after the
// array has been reallocated or freed. Band names are not carried over.
std::vector<Band> bands_of(const DT_TOOL& t) {
    std::vector<Band> v;
    for (int i = 0; i < t.count; i++) {
        const DTBand& b = t.bands[i];
        v.push_back({b.start, b.end, b.low_start, b.low_end, b.peak});
    }
    return v;
}

// The tests compare these strings instead of the vectors, so that a failure prints every band of
// both sides.
std::string show(const std::vector<Band>& v) {
    std::ostringstream o;
    for (const Band& b : v)
        o << "(" << b.start << "," << b.end << "," << b.low_start << "," << b.low_end << ","
          << b.peak << ")";
    return o.str();
}

// Tool: a tool over its own lane of a given profile, freed with it.
struct Tool {
    // The destructor releases the lane itself, so a test must not free it, and whatever a test
    // hangs on it (a baseline, a replaced profile) belongs to the lane from then on.
    LANE* lane;
    DT_TOOL t;
    explicit Tool(const std::vector<int>& profile) {
        // The centre line runs straight down from row 100 with one row per profile value, so
        // position p lies at image row 100 + p. The size standards test depends on that offset.
        // The widths 3 and 4 make a lane of 3 + 4 + 1 = 8 columns.
        lane = lane_build::lane({{50, 100}, {50, 100 + (int)profile.size() - 1}}, 3, 4);
        set_profile(lane, profile);
        dtool_init(&t, lane);
    }
    ~Tool() {
        dtool_free_bands(&t);
        ln_free_lane(lane);
    }
    // Replaces the lane's three feature lists by nodes at the given positions, in the given order,
    // with 0 as each node's value. The band array does not change until build_band_array is
    // called.
    void lists(const std::vector<int>& peaks, const std::vector<int>& infl,
               const std::vector<int>& valleys) {
        auto pairs = [](const std::vector<int>& v) {
            std::vector<std::pair<int, int>> p;
            for (int y : v)
                p.push_back({y, 0});
            return p;
        };
        fill(lane->peak, pairs(peaks));
        fill(lane->infl_pt, pairs(infl));
        fill(lane->valley, pairs(valleys));
    }
    // Returns start, peak, end, in the order they lie on the profile, whereas dtool_band_bounds
    // takes the peak first. The -9 is a value no bound in these tests has, so an output left
    // unwritten shows up in the comparison.
    std::vector<int> shown(int i) {
        int p = -9, s = -9, e = -9;
        dtool_band_bounds(&t, i, &p, &s, &e);
        return {s, p, e};
    }
};

// ramp: n positions whose largest value in any span is at its middle
// index m (a tent around m), so each peak is where the table says.
std::vector<int> tent(int n, const std::vector<int>& tops) {
    // Every top reaches 1000 and the sides fall by 10 a position, never below 0; where two tents
    // meet the higher one counts. With tops 10 and 25, position 17 gets max(930, 920) = 930. As
    // the tops are equally high, a search spanning two of them has to settle a tie.
    std::vector<int> v(n, 0);
    for (int i = 0; i < n; i++)
        for (int t : tops)
            v[i] = std::max(v[i], 1000 - 10 * std::abs(i - t));
    return v;
}

struct ArrayCase {
    const char* what;
    int n;
    // The tops shape the profile, while peaks is the list handed to the lane. They differ where a
    // case checks that the peak is looked up in the profile again: top 7 with a listed peak of 12
    // ends as a peak at 7.
    std::vector<int> tops, peaks, infl, valleys;
    std::vector<Band> bands;
};

// Builds the array from hand-made lists and compares it whole. In the first case the inflection
// points around peak 10, at 6 and 13, become start and end, and the valleys around it, 3 and 18,
// the lowest start and end. Where the first band has nothing before it the bound is -1, and where
// the last band has nothing after it the bound is the last position, 29 of 30.
TEST(DtoolBands, BuildBandArrayTable) {
    // Two cases need tracing. Where both neighbours claim inflection point 12, it would close the
    // first band and open the second, so the first is cut back to the valley at 11. Where the sole
    // valley, 25, lies beyond the second peak, the first band has no lowest end, and its end
    // becomes -1 along with it. The peak is then the largest value in what remains, 0 to 6, and as
    // the tent still rises towards 8 that is position 6.
    const ArrayCase cases[] = {
        {"two separate bands",
         40,
         {10, 25},
         {10, 25},
         {6, 13, 22, 29},
         {3, 18, 34},
         {{6, 13, 3, 18, 10}, {22, 29, 18, 34, 25}}},
        {"no inflection before the peak, no valleys", 30, {2}, {2}, {5}, {}, {{-1, 5, -1, 29, 2}}},
        {"no inflection after the peak", 30, {20}, {20}, {4}, {1}, {{4, 29, 1, 29, 20}}},
        {"neighbours overlap: the next band's valley bounds the first",
         30,
         {10, 14},
         {10, 14},
         {8, 12, 16},
         {5, 11, 20},
         {{8, 11, 5, 11, 10}, {12, 16, 11, 20, 14}}},
        {"an inflection point at the peak starts the band",
         30,
         {10},
         {10},
         {10, 15},
         {10, 20},
         {{10, 15, 10, 20, 10}}},
        {"the peak moves to the largest value between the bounds",
         30,
         {7},
         {12},
         {5, 14},
         {2, 25},
         {{5, 14, 2, 25, 7}}},
        {"a valley between the bands",
         30,
         {8, 20},
         {8, 20},
         {6, 10, 18, 22},
         {12},
         {{6, 10, -1, 12, 8}, {18, 22, 12, 29, 20}}},
        {"no valley before the next band",
         30,
         {8, 20},
         {8, 20},
         {6, 10, 18, 22},
         {25},
         {{6, -1, -1, -1, 6}, {18, 22, -1, 25, 20}}},
        {"no peaks", 30, {5}, {}, {3, 8}, {1, 9}, {}},
    };
    for (const ArrayCase& c : cases) {
        Tool tool(tent(c.n, c.tops));
        tool.lists(c.peaks, c.infl, c.valleys);
        // Set to a band beforehand so that the check below sees the rebuild itself drop the
        // selection.
        tool.t.selected = 0;
        ASSERT_EQ(build_band_array(&tool.t, tool.lane), 1) << c.what;
        EXPECT_EQ(show(bands_of(tool.t)), show(c.bands)) << c.what;
        EXPECT_EQ(tool.t.selected, -1) << c.what;
        // An array without bands is a null pointer, not an allocation of length zero.
        EXPECT_EQ(tool.t.bands == nullptr, c.bands.empty()) << c.what;
    }
}

TEST(DtoolBands, ShownBounds) {
    Tool tool(tent(30, {2, 20}));
    tool.lists({2, 20}, {5, 18, 23}, {12});
    build_band_array(&tool.t, tool.lane);
    EXPECT_EQ(tool.shown(0), (std::vector<int>{0, 2, 5})); // a start of -1 is shown from 0
    EXPECT_EQ(tool.shown(1), (std::vector<int>{18, 20, 23}));
    // With lowest set the same bands are shown from valley to valley: the first from 0 to 12, the
    // second from 12 to the last position, 29.
    tool.t.lowest = 1;
    EXPECT_EQ(tool.shown(0), (std::vector<int>{0, 2, 12}));
    EXPECT_EQ(tool.shown(1), (std::vector<int>{12, 20, 29}));
    // An index outside the array returns 0 before any output is written, which is why null outputs
    // do here.
    EXPECT_EQ(dtool_band_bounds(&tool.t, 2, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(dtool_band_bounds(&tool.t, -1, nullptr, nullptr, nullptr), 0);

    // bounds in any disorder: end raised to start, peak lowered to end
    tool.t.lowest = 0;
    // The profile ends at 29, so start 40 and peak 50 both come down to 29, and the end, 25, is
    // raised to the start.
    tool.t.bands[1] = DTBand{40, 25, 0, 0, 50, ""};
    EXPECT_EQ(tool.shown(1), (std::vector<int>{29, 29, 29}));
    // Here nothing exceeds the profile and the order alone is mended: the end, 3, rises to the
    // start at 12, and the peak, 28, falls to that end.
    tool.t.bands[1] = DTBand{12, 3, 0, 0, 28, ""};
    EXPECT_EQ(tool.shown(1), (std::vector<int>{12, 12, 12}));
}

TEST(DtoolBands, ClickSelectsNearestAndToggles) {
    Tool tool(tent(40, {10, 20, 30}));
    tool.lists({10, 20, 30}, {8, 12, 18, 22, 28, 32}, {5, 15, 25, 35});
    build_band_array(&tool.t, tool.lane);
    EXPECT_EQ(dtool_click(&tool.t, 15), 1);  // halfway: the later band
    EXPECT_EQ(dtool_click(&tool.t, 16), -1); // the same band again: none
    EXPECT_EQ(dtool_click(&tool.t, 14), 0);
    EXPECT_EQ(dtool_click(&tool.t, 0), -1); // before the first peak: band 0, selected already
    EXPECT_EQ(dtool_click(&tool.t, 39), 2); // after the last: the last band
    // With the boundaries file in use the click at 10 would be nearest to band 0, yet the result
    // is still 2, the selection made just before.
    tool.t.use_file = 1;                    // the boundaries file ignores clicks
    EXPECT_EQ(dtool_click(&tool.t, 10), 2);
    // An index outside the array, on either side, leaves no band selected.
    EXPECT_EQ(dtool_select_band(&tool.t, 3), -1);
    EXPECT_EQ(dtool_select_band(&tool.t, -4), -1);
    EXPECT_EQ(dtool_select_band(&tool.t, 2), 2);

    // No array is built for this tool, so there is no band to be nearest to, and a click selects
    // nothing.
    Tool none(tent(10, {5}));
    EXPECT_EQ(dtool_nearest_band(&none.t, 5), -1);
    EXPECT_EQ(dtool_click(&none.t, 5), -1);
}

// Every position of a 60-band profile against a plain scan of the shown
// peaks: the nearest, of two equally near the later.
TEST(DtoolBands, NearestBandEqualsLinearScan) {
    const int n = 1000;
    std::vector<int> tops, infl, valleys;
    int p = 5;
    for (int i = 0; i < 60; i++) {
        tops.push_back(p);
        infl.push_back(p - 2);
        infl.push_back(p + 2);
        valleys.push_back(p - 4);
        // The gaps run from 10 to 22. Even ones have a position exactly halfway between two peaks,
        // which exercises the tie; odd ones have none.
        p += 10 + (i * 7) % 13; // uneven gaps, some odd, some even
    }
    // p is now one gap past the last top: 5 + 600 + 352 = 957. Being below n, it proves that every
    // top lies inside the profile.
    ASSERT_LT(p, n);
    Tool tool(tent(n, tops));
    tool.lists(tops, infl, valleys);
    build_band_array(&tool.t, tool.lane);
    ASSERT_EQ(tool.t.count, 60);
    for (int lowest : {0, 1})
        for (int pos = -3; pos < n + 3; pos++) {
            tool.t.lowest = lowest;
            int best = 0;
            // The <= lets a later band replace an equally near earlier one, which is the tie rule
            // the search under test has to match.
            for (int i = 0; i < 60; i++)
                if (std::abs(pos - tool.shown(i)[1]) <= std::abs(pos - tool.shown(best)[1]))
                    best = i;
            ASSERT_EQ(dtool_nearest_band(&tool.t, pos), best) << pos;
        }
}

TEST(DtoolBands, AddDeleteAndMove) {
    Tool tool(tent(101, {20, 60}));
    tool.lists({20, 60}, {15, 25, 55, 65}, {5, 40, 80});
    build_band_array(&tool.t, tool.lane);
    EXPECT_EQ(dtool_add_half(101), 2);
    EXPECT_EQ(dtool_add_half(1), 0);
    EXPECT_EQ(dtool_add_half(50), 0);

    // a peak at 0: a negative start is stored, 0 shown; it goes first
    int h = dtool_add_half(101);
    // The start of -2 is kept as given, in both kinds of bounds, and is raised to 0 when the
    // bounds are read. The added band becomes the selected one.
    ASSERT_EQ(dtool_add_peak(&tool.t, 0, -h, h), 1);
    EXPECT_EQ(tool.t.selected, 0);
    EXPECT_EQ(tool.t.bands[0].start, -2);
    EXPECT_EQ(tool.t.bands[0].low_start, -2);
    EXPECT_EQ(tool.shown(0), (std::vector<int>{0, 0, 2}));
    // before the first band whose peak is at least p
    ASSERT_EQ(dtool_add_peak(&tool.t, 60, 58, 62), 1);
    // The peaks were 0, 20 and 60, so the second 60 goes in at index 2 and moves the earlier one,
    // recognised by its start at 55, to index 3.
    EXPECT_EQ(tool.t.selected, 2);
    EXPECT_EQ(tool.t.count, 4);
    EXPECT_EQ(tool.t.bands[3].peak, 60);
    EXPECT_EQ(tool.t.bands[3].start, 55);
    ASSERT_EQ(dtool_add_peak(&tool.t, 100, 98, 102), 1);
    // The end was given as 102; the profile's last position is 100, so that is what is shown.
    EXPECT_EQ(tool.shown(4), (std::vector<int>{98, 100, 100}));

    // a failed allocation keeps the array as it was
    Tool other(tent(101, {20}));
    // A different lane with a single peak, so that a rebuild which failed halfway would leave
    // visible traces in the array.
    other.lists({20}, {}, {});
    mh_set_suppress(1, 0);
    std::string before = show(bands_of(tool.t));
    // Makes the next allocation fail. It is set again before each of the three calls, so that each
    // meets the failure on its own, and -1 lifts it afterwards.
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(dtool_add_peak(&tool.t, 40, 38, 42), 0);
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(dtool_delete_peak(&tool.t, 1), 0);
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(build_band_array(&tool.t, other.lane), 0);
    ndcore_fail_alloc_after(-1);
    mh_set_suppress(0, 0);
    EXPECT_EQ(show(bands_of(tool.t)), before);

    // delete: an index outside is clamped into the array
    ASSERT_EQ(dtool_delete_peak(&tool.t, 99), 1);
    // Index 99 is taken as the last band, the one at 100, so the 60 that started at 55 is now
    // last. The selection is dropped.
    EXPECT_EQ(tool.t.count, 4);
    EXPECT_EQ(tool.t.selected, -1);
    EXPECT_EQ(tool.t.bands[3].peak, 60);
    ASSERT_EQ(dtool_delete_peak(&tool.t, -5), 1);
    // Index -5 is taken as the first band, which was the one at 0.
    EXPECT_EQ(tool.t.bands[0].peak, 20);

    // the start dragged past the end: the span runs from the old end to
    // the new position, both kinds, the peak the largest value inside
    tool.t.lowest = 1;
    // The last argument picks the bound, 1 for the start and 2 for the end. The start goes to 80,
    // past the end at 62, so the band becomes 62 to 80. Both pairs change although lowest is set,
    // and the peak moves to 62, where the tent around 60 is highest within the span.
    dtool_move_bound(&tool.t, 80, 1, 1); // band 1 spans 58..62
    // Keeps referring to the same band through the three moves, which relies on a move changing
    // the array in place.
    const DTBand& b = tool.t.bands[1];
    EXPECT_EQ(std::vector<int>({b.start, b.end, b.low_start, b.low_end, b.peak}),
              std::vector<int>({62, 80, 62, 80, 62}));
    dtool_move_bound(&tool.t, 500, 1, 2); // the end beyond the profile
    EXPECT_EQ(std::vector<int>({b.start, b.end, b.peak}), std::vector<int>({62, 100, 62}));
    // The end falls before the start at 62, so the band becomes 0 to 62, with -7 raised to 0. It
    // now holds two tops of 1000, at 20 and 60, and the first of equals becomes the peak.
    dtool_move_bound(&tool.t, -7, 1, 2); // the end before the start
    EXPECT_EQ(std::vector<int>({b.start, b.end, b.peak}), std::vector<int>({0, 62, 20}));
    before = show(bands_of(tool.t));
    dtool_move_bound(&tool.t, 5, 9, 1); // no such band
    EXPECT_EQ(show(bands_of(tool.t)), before);

    // deleting the last band leaves an empty array
    while (tool.t.count)
        ASSERT_EQ(dtool_delete_peak(&tool.t, 0), 1);
    // With the last band gone the pointer is null again, as after a build without bands, and a
    // further delete reports 0.
    EXPECT_EQ(tool.t.bands, nullptr);
    EXPECT_EQ(dtool_delete_peak(&tool.t, 0), 0);
}

TEST(DtoolBands, MaxIndex) {
    // The value 9 stands at 1, 2 and 4, so each span below shows which of the equals is taken.
    // Bounds are put in order and cut to the profile first: 5 and 2 search 2 to 5, and 3 and 70
    // search 3 to 5.
    Tool tool({5, 9, 9, 3, 9, 1});
    EXPECT_EQ(dtool_max_index(tool.lane, 0, 5), 1); // the first of equals
    EXPECT_EQ(dtool_max_index(tool.lane, 5, 2), 2); // in order first
    EXPECT_EQ(dtool_max_index(tool.lane, -4, 0), 0);
    EXPECT_EQ(dtool_max_index(tool.lane, 3, 70), 4);
    Tool empty({});
    // An empty profile has no index to return, hence -1.
    EXPECT_EQ(dtool_max_index(empty.lane, 0, 3), -1);
}

// The search with the tool's settings: thresholds into the lane, bands
// around the peaks of a profile of three Gaussians, the standards' method
// put back first.
TEST(DtoolBands, FindPeaksAndBoundaries) {
    std::vector<int> prof(200, 1000);
    gauss(prof, 40, 4, 3000);
    gauss(prof, 100, 5, 5000);
    gauss(prof, 150, 4, 2000);
    Tool tool(prof);
    STDLIST* list = std_new_list();
    DT_INFO info{};
    // The info holds the address of the list pointer, so the tool sees whichever list the pointer
    // names at the time of the call.
    info.std_list = &list;
    info.band_thick = 6;
    info.band_thick2 = 7;
    info.band_dark = 10;
    info.min_value = 0;
    info.max_value = 4095;
    list->extrap_method = 2;
    // Remembers method 2 before the next line overwrites it. The search below has to put it back,
    // which the check for 2 after the call confirms.
    dtool_save_extrap(&tool.t, &info);
    list->extrap_method = 0; // a curve changed it
    ASSERT_EQ(re_find_peaks_and_boundaries(&tool.t, &info, "test"), 1);
    EXPECT_EQ(list->extrap_method, 2);
    EXPECT_EQ(tool.lane->min_top_band_thick, 6);
    EXPECT_EQ(tool.lane->min_bot_band_thick, 7);
    EXPECT_EQ(tool.lane->band_threshold, 410); // floor(40.95 x 10 + 0.5)
    EXPECT_EQ(tool.lane->pct_threshold, 20);
    EXPECT_EQ(tool.t.selected, -1);
    // The three bumps stand on a flat 1000, so exactly three bands are expected, each with its
    // peak on the drawn centre and a bound on either side.
    ASSERT_EQ(tool.t.count, 3);
    const int tops[] = {40, 100, 150};
    for (int i = 0; i < 3; i++) {
        std::vector<int> s = tool.shown(i);
        EXPECT_EQ(s[1], tops[i]) << i;
        EXPECT_LT(s[0], s[1]) << i;
        EXPECT_GT(s[2], s[1]) << i;
    }
    // a small range still gives a threshold of band_dark
    info.max_value = 50;
    re_find_peaks_and_boundaries(&tool.t, &info, "test");
    // A hundredth of the range would be 0.5 and the threshold 5; the result is 10 because the
    // factor does not go below 1.
    EXPECT_EQ(tool.lane->band_threshold, 10);

    // without a list nothing is saved or put back
    STDLIST* none = nullptr;
    info.std_list = &none;
    // A fresh tool, so that nothing saved by the first one can be mistaken for its own. It needs
    // no freeing, as no bands are built in it.
    DT_TOOL t2;
    dtool_init(&t2, tool.lane);
    dtool_save_extrap(&t2, &info);
    EXPECT_EQ(t2.extrap_saved, 0);
    info.std_list = &list;
    list->extrap_method = 0;
    // The list is available again, but nothing was saved while it was missing, so the method stays
    // at the 0 set just before.
    dtool_restore_extrap(&t2, &info);
    EXPECT_EQ(list->extrap_method, 0);
    std_release_list(&list);
}

// A click's pixel to a profile position: the nearest position, whatever
// the scale gives.
TEST(DtoolInput, PositionAtPixel) {
    AXIS_SCALE s;
    // Values 0 to 99 lie on pixels 10 to 208, hence 198 / 99 = 2 pixels a position. Pixel 0 is (0
    // - 10) / 2 = -5: positions outside the profile are returned as they are, and limiting them is
    // left to the caller.
    kx_scale_init(&s, 0, 0, 99, 10, 208); // two pixels a position
    EXPECT_EQ(dtool_position_at(&s, 10), 0);
    EXPECT_EQ(dtool_position_at(&s, 11), 1); // 0.5 rounds up
    EXPECT_EQ(dtool_position_at(&s, 12), 1);
    EXPECT_EQ(dtool_position_at(&s, 208), 99);
    EXPECT_EQ(dtool_position_at(&s, 0), -5);
    // One pixel spans 1e300, far beyond an int, so the conversion has to stop at INT_MAX; casting
    // such a double to int would be undefined.
    kx_scale_init(&s, 0, 0, 1e300, 0, 1);
    EXPECT_EQ(dtool_position_at(&s, 32767), INT_MAX);
    // The second argument makes the scale logarithmic. Far to the right the value becomes infinite
    // and is held at INT_MAX, far to the left it shrinks towards zero and rounds to 0.
    kx_scale_init(&s, 1, 1, 1e300, 0, 1);
    EXPECT_EQ(dtool_position_at(&s, 32767), INT_MAX); // exp overflows
    EXPECT_EQ(dtool_position_at(&s, -32768), 0);
}

// The width is held between 10 and 100. Leading blanks and trailing letters are accepted, while
// text without a number, an empty text and a null pointer all give 100.
TEST(DtoolInput, LaneWidthText) {
    const struct {
        const char* text;
        int width;
    } cases[] = {{"5", 10},   {"250", 100}, {"x", 100},    {"", 100},
                 {" 42", 42}, {"-3", 10},   {"55abc", 55}, {"99999999999999999999", 100}};
    for (const auto& c : cases)
        EXPECT_EQ(dtool_lane_width(c.text), c.width) << c.text;
    EXPECT_EQ(dtool_lane_width(nullptr), 100);
}

TEST(DtoolChart, DataRangeAndReadouts) {
    Tool tool({7, 3, 12, 9, 4, 4, 8, 2, 5, 6, 11, 16});
    tool.lane->baseline_values = ints({1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3});
    // Three numbers per position: the position, its profile value and its baseline. The -1 marks
    // entries that were not written.
    std::vector<int32_t> data(36, -1);
    dtool_fill_chart_data(tool.lane, data.data());
    EXPECT_EQ((std::vector<int32_t>(data.begin() + 6, data.begin() + 9)),
              (std::vector<int32_t>{2, 12, 2}));
    EXPECT_EQ(data[33], 11);
    DT_CHART_RANGE r;
    dtool_chart_range(tool.lane, &r);
    // The y range covers the profile, 2 to 16; the baseline's lower value of 1 does not widen it.
    EXPECT_EQ(
        std::vector<int>({r.x_max, r.x_major, r.x_minor, r.y_min, r.y_max, r.y_major, r.y_minor}),
        std::vector<int>({11, 1, 0, 2, 16, 2, 1}));

    DT_INFO info{};
    char text[32];
    // On the x axis the read-out is the position over the last one, so 5.5 of 11 gives 0.50, and
    // outside 0 to 11 the text is empty. On the y axis the value is rounded to a whole number,
    // 12.5 to 13, and a negative one reads 0.00.
    const struct {
        int axis;
        double v;
        const char* text;
    } cases[] = {{DT_AXIS_X, 0, "0.00"},     {DT_AXIS_X, 5.5, "0.50"}, {DT_AXIS_X, 11, "1.00"},
                 {DT_AXIS_X, -1, ""},        {DT_AXIS_X, 11.5, ""},    {DT_AXIS_Y, 12.4, "12.00"},
                 {DT_AXIS_Y, 12.5, "13.00"}, {DT_AXIS_Y, -8, "0.00"}};
    for (const auto& c : cases) {
        dtool_readout_text(&info, tool.lane, c.axis, c.v, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.axis << " " << c.v;
    }

    // a one-position profile: relative position 0, no ticks
    Tool one({42});
    dtool_readout_text(&info, one.lane, DT_AXIS_X, 0, text, sizeof text);
    EXPECT_STREQ(text, "0.00");
    dtool_chart_range(one.lane, &r);
    EXPECT_EQ(std::vector<int>({r.x_max, r.x_major, r.x_minor, r.y_min, r.y_max, r.y_major}),
              std::vector<int>({0, 0, 0, 42, 42, 5}));
    Tool flat({3, 3, 3});
    dtool_chart_range(flat.lane, &r);
    EXPECT_EQ(r.y_major, 0); // small values: no ticks either
}

// --- volumes and report ---------------------------------------------------

// lookup: a lookup of the given interpolation over (digital, value) points.
IMGINTINFO* lookup(int interp, const std::vector<std::pair<int, double>>& points) {
    IMGINTINFO* l = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
    l->interp_type = interp;
    l->version = 1;
    l->wedge_count = (int)points.size();
    l->wedge_values = (double*)kx_alloc_msg((long)(points.size() * sizeof(double)));
    l->dig_values = (int32_t*)kx_alloc_msg((long)(points.size() * sizeof(int32_t)));
    for (size_t i = 0; i < points.size(); i++) {
        l->dig_values[i] = points[i].first;
        l->wedge_values[i] = points[i].second;
    }
    return l;
}

// Writes what the reference script needs to compute the volumes by itself. The bands go in as
// shown, cut to the profile and following lowest, so both sides sum over the same positions.
std::string json_case(const Tool& tool, const DT_INFO& info) {
    std::ostringstream o;
    // 17 significant digits carry a double through text unchanged; with fewer, the comparison to
    // 1e-9 could fail on the printing alone.
    o.precision(17);
    const LANE* l = tool.lane;
    auto list = [&](const int32_t* v) {
        o << "[";
        for (int i = 0; i < l->num_data_values; i++)
            o << (i ? "," : "") << v[i];
        o << "]";
    };
    o << "{\"profile\":";
    list(l->data_values);
    o << ",\"baseline\":";
    list(l->baseline_values);
    o << ",\"left\":" << l->left_width << ",\"right\":" << l->right_width
      << ",\"y_res\":" << info.y_res << ",\"y_scale\":" << info.y_scale << ",\"lookup\":";
    if (const IMGINTINFO* k = info.img_int_info) {
        o << "{\"interp\":" << k->interp_type << ",\"dig\":[";
        for (int i = 0; i < k->wedge_count; i++)
            o << (i ? "," : "") << k->dig_values[i];
        o << "],\"val\":[";
        for (int i = 0; i < k->wedge_count; i++)
            o << (i ? "," : "") << k->wedge_values[i];
        o << "]}";
    } else {
        o << "null";
    }
    o << ",\"bands\":[";
    for (int i = 0; i < tool.t.count; i++) {
        int p, s, e;
        dtool_band_bounds(&tool.t, i, &p, &s, &e);
        o << (i ? "," : "") << "[" << s << "," << p << "," << e << "]";
    }
    o << "]}";
    return o.str();
}

const char* const HEADERS[DT_REPORT_COLUMNS] = {"Band", "Volume", "% Lane", "% Bands",
                                                "Rf",   "Width",  "Size"};

// A found profile of 5000 positions through a linear and a transmittance
// lookup: volumes, totals and percentages as the reference computes them,
// and the report as the reference reads it.
TEST(DtoolReport, VolumesAgainstReference) {
    std::vector<int> prof(3000, 600), base(3000);
    // Twelve bumps from position 150 to 2680, with sigmas of 6 to 9 and heights of 800 to 2000, so
    // that no single width or height decides the result.
    for (int k = 0; k < 12; k++)
        gauss(prof, 150 + 230 * k, 6 + k % 4, 800 + 300 * (k % 5));
    // The baseline climbs from 550 to 599 under a profile of 600, and every seventh position is
    // 100 higher, which puts it above the profile wherever no bump stands.
    for (int i = 0; i < 3000; i++)
        base[i] = 550 + i / 60 + (i % 7 == 0 ? 100 : 0); // above the profile at places
    Tool tool(prof);
    tool.lane->baseline_values = ints(base);
    tool.lane->left_width = 10;
    tool.lane->right_width = 10; // a lane 21 pixels wide
    DT_INFO info{};
    info.band_thick = info.band_thick2 = 6;
    info.band_dark = 10;
    info.max_value = 4095;
    std::strcpy(info.img_name, "gel");
    ASSERT_EQ(re_find_peaks_and_boundaries(&tool.t, &info, "test"), 1);
    ASSERT_GE(tool.t.count, 10);
    // The given end, 3040, lies past the last position, 2999, so the volumes and the report have
    // to stop at the profile's end.
    dtool_add_peak(&tool.t, 2990, 2980, 3040); // runs past the end

    TempDir dir;
    IMGINTINFO* lookups[] = {
        lookup(1, {{0, 0.0}, {4095, 3.0}}),
        lookup(0, {{100, 0.05}, {700, 0.4}, {1500, 1.2}, {4095, 3.1}}),
        nullptr,
    };
    const int scales[][2] = {{50, -6}, {1, 0}, {3, -4}};
    for (int k = 0; k < 3; k++)
        for (int lowest : {0, 1}) {
            SCOPED_TRACE("lookup " + std::to_string(k) + " lowest " + std::to_string(lowest));
            tool.t.lowest = lowest;
            info.img_int_info = lookups[k];
            info.y_res = scales[k][0];
            info.y_scale = scales[k][1];
            DT_VOLUMES vol;
            ASSERT_EQ(dtool_volumes(&tool.t, &info, &vol), 1);
            char* report = dtool_report_text(&tool.t, &info, HEADERS);
            ASSERT_TRUE(report);
            // Written while lowest, the lookup and the scales are those the volumes and the report
            // were just made with; the reference must see the same state.
            write_file(dir.file("case.json"), json_case(tool, info));
            write_file(dir.file("report.txt"), report);
            kx_free(report);
            std::string out;
            // Error output is merged into out, so a complaint of the script appears in the failure
            // message.
            EXPECT_EQ(run(PYTHON + LANE_TESTS + "dtool_reference.py " + dir.file("case.json") +
                              " " + dir.file("report.txt") + " 2>&1",
                          &out),
                      0)
                << out;
            std::istringstream in(out);
            std::string word;
            double lane = 0, bands = 0;
            in >> word >> lane >> word >> bands;
            EXPECT_NEAR(vol.lane_total, lane, 1e-9 * lane);
            EXPECT_NEAR(vol.band_total, bands, 1e-9 * bands);
            EXPECT_GT(vol.band_total, 0);
            for (int i = 0; i < tool.t.count; i++) {
                int index;
                // The two percentages are read to bring the stream to the next band's line; the
                // comparison below uses the volume.
                double v, pl, pb;
                in >> word >> index >> v >> pl >> pb;
                ASSERT_EQ(index, i);
                // The tolerance is relative to the reference value, and the tiny floor keeps it
                // from being exactly zero for a volume of 0.
                EXPECT_NEAR(vol.band[i], v, 1e-9 * std::max(v, 1e-300)) << i;
            }
            dtool_free_volumes(&vol);
        }
    for (IMGINTINFO* l : lookups)
        lookup_free(l);
}

// The numbers can be checked by hand. Band 1 rises above the baseline by 2 + 4 + 2 = 8, band 2 by
// 1 + 3 + 3 + 1 = 8, and times five columns each gives 40. The 5 at position 16 adds 25 to the
// lane, so % Lane is 40 / 105 = 38.1 and % Bands 40 / 80 = 50. Rf is the peak over the number of
// positions, 3 / 20 = 0.150.
TEST(DtoolReport, GoldenTwoBands) {
    std::vector<int> prof(20, 10);
    prof[2] = 12, prof[3] = 14, prof[4] = 12;
    prof[10] = 11, prof[11] = 13, prof[12] = 13, prof[13] = 11;
    prof[16] = 15; // outside the bands: in the lane total only
    Tool tool(prof);
    tool.lane->baseline_values = ints(std::vector<int>(20, 10));
    tool.lane->left_width = tool.lane->right_width = 2; // five columns
    tool.lane->lane_number = 3;
    std::strcpy(tool.lane->lane_name, "L3");
    dtool_add_peak(&tool.t, 3, 2, 4);
    dtool_add_peak(&tool.t, 11, 10, 13);
    DT_INFO info{};
    info.y_res = 1;
    info.precision = 3;
    std::strcpy(info.img_name, "gel");
    char* report = dtool_report_text(&tool.t, &info, HEADERS);
    ASSERT_TRUE(report);
    EXPECT_STREQ(report, "gel : 3 : L3\n"
                         "\n"
                         "  Band     Volume  % Lane % Bands      Rf      Width      Size \n"
                         "====== ========== ======= ======= ======= ========== ========= \n"
                         "     1     40.000    38.1    50.0   0.150       0.10       n/a \n"
                         "     2     40.000    38.1    50.0   0.550       0.15       n/a \n");
    kx_free(report);

    // no bands: the header only; long headers cut to their widths; a
    // zero total gives n/a
    Tool empty(std::vector<int>(20, 10));
    // Profile and baseline are equal, so every volume is 0 and the percentages have no total to
    // divide by.
    empty.lane->baseline_values = ints(std::vector<int>(20, 10));
    const char* const longer[DT_REPORT_COLUMNS] = {"Number", "Volume of band", "", "", "", "", ""};
    report = dtool_report_text(&empty.t, &info, longer);
    // The second header is cut to its column's 10 characters. The 46 blanks are the five empty
    // columns, 7 + 7 + 7 + 10 + 9 = 40, and six separators.
    EXPECT_EQ(std::string(report), "gel : 0 : \n\nNumber Volume of " + std::string(46, ' ') +
                                       "\n====== ========== ======= ======= ======= ========== "
                                       "========= \n");
    kx_free(report);
    dtool_add_peak(&empty.t, 5, 4, 6);
    report = dtool_report_text(&empty.t, &info, HEADERS);
    EXPECT_NE(
        std::strstr(report, "     1      0.000     n/a     n/a   0.250       0.10       n/a "),
        nullptr)
        << report;
    kx_free(report);

    // a failed allocation gives no report
    mh_set_suppress(1, 0);
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(dtool_report_text(&tool.t, &info, HEADERS), nullptr);
    ndcore_fail_alloc_after(-1);
    mh_set_suppress(0, 0);
}

// The headers come from the resource file, one per column.
TEST(DtoolReport, HeadersFromResources) {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    const char* h[DT_REPORT_COLUMNS];
    dtool_report_headers(h);
    for (int c = 0; c < DT_REPORT_COLUMNS; c++) {
        EXPECT_GT(std::strlen(h[c]), 0u) << c;
        // The report cuts a header that is too long, so a resource text wider than its column
        // would lose its end there.
        EXPECT_LE(std::strlen(h[c]), (size_t)DT_REPORT_WIDTH[c]) << h[c];
    }
    ndres_close();
}

TEST(DtoolReport, SizeStandardsDecideTheSizeColumn) {
    STDLIST* list = std_new_list();
    DT_INFO info{};
    // Without a list pointer there are no standards, and a list without markers counts no more
    // than that; it takes an active marker and a method other than robust.
    EXPECT_EQ(dtool_has_size_stds(&info), 0);
    info.std_list = &list;
    EXPECT_EQ(dtool_has_size_stds(&info), 0); // no marker
    MARKER m{};
    m.flags = MARKER_ACTIVE;
    std_add_marker(list, &m);
    EXPECT_EQ(dtool_has_size_stds(&info), 1);
    list->int_method = 2; // robust
    EXPECT_EQ(dtool_has_size_stds(&info), 0);
    std_release_list(&list);
}

// With size standards the size column and the position read-out give the
// standard value at the peak (a straight line through two rows: 1000 at
// the lane's first row, falling by 9 a row); where it is not positive,
// n/a. A robust curve is not a size standard.
TEST(DtoolReport, SizesFromTheStandards) {
    STDLIST* list = std_new_list();
    // Markers lie at image rows while the tool works in positions, and the lane starts at row 100.
    // Position 50 is thus row 150 and gives 1000 - 9 x 50 = 550. Position 150 is row 250, beyond
    // the second marker, where the line has fallen to -350.
    for (auto [y, value] : {std::pair{100.0, 1000.0}, {200.0, 100.0}}) {
        MARKER m{};
        m.y = y;
        m.value = value;
        m.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
        std_add_marker(list, &m);
    }
    list->int_method = 3; // linear
    list->extrap_method = 1;
    Tool tool(tent(200, {50, 150}));
    tool.lane->baseline_values = ints(std::vector<int>(200, 0));
    dtool_add_peak(&tool.t, 50, 45, 55);
    dtool_add_peak(&tool.t, 150, 145, 155);
    DT_INFO info{};
    info.std_list = &list;
    info.precision = 2;
    info.y_res = 1;
    char* report = dtool_report_text(&tool.t, &info, HEADERS);
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    kx_free(report);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4].substr(lines[4].size() - 10), "   550.00 ");
    EXPECT_EQ(lines[5].substr(lines[5].size() - 10), "      n/a ");

    char text[32];
    // Position 111.2 lies just past the line's zero, 1000 - 1000.8 = -0.8, and so gives n/a.
    // Position -5, before the lane's start, still has a positive value, 1045.
    const struct {
        double v;
        const char* text;
    } cases[] = {{50, "550.00"}, {0, "1000.00"}, {150, "n/a"}, {111.2, "n/a"}, {-5, "1045.00"}};
    for (const auto& c : cases) {
        dtool_readout_text(&info, tool.lane, DT_AXIS_X, c.v, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.v;
    }
    // With a robust curve the read-out falls back to the relative position, 50 / 199 = 0.25.
    list->int_method = 2;
    dtool_readout_text(&info, tool.lane, DT_AXIS_X, 50, text, sizeof text);
    EXPECT_STREQ(text, "0.25");
    std_release_list(&list);
}

// --- boundaries file -------------------------------------------------------

struct BoundsFile : ::testing::Test {
    TempDir dir;
    // With 101 positions the last is 100, so a fraction in the file reads directly as a percentage
    // of the profile.
    Tool tool{std::vector<int>(101, 5)};
    STDLIST* list = nullptr;
    void SetUp() override {
        test_app();
        dtool_add_peak(&tool.t, 30, 25, 35); // the bands a failed read keeps
    }
    void TearDown() override { std_release_list(&list); }
    // Each call overwrites the same file, so its text is valid until the next call.
    std::string file(const std::string& text) {
        write_file(dir.file("b.txt"), text);
        return dir.file("b.txt");
    }
    void expect_valid() {
        ASSERT_EQ(
            bReadBoundariesFile(&tool.t, file("0.1, 0.2, a\n0.5,0.6,b\n0.29, 0.3, c\n").c_str()),
            1);
        // Fractions are multiplied by 100 and truncated: 0.29 x 100 is a hair below 29 in binary
        // and becomes 28. The peak is the middle of the span, not the largest value, which on this
        // flat profile would be the first position. The bands keep the order of the file, and the
        // band from SetUp is gone.
        EXPECT_EQ(show(bands_of(tool.t)),
                  show({{10, 20, 10, 20, 15}, {50, 60, 50, 60, 55}, {28, 30, 28, 30, 29}}));
        EXPECT_STREQ(tool.t.bands[1].name, "b");
        EXPECT_EQ(tool.t.selected, -1);
        EXPECT_TRUE(ndtest_alerts().empty());
    }
};

TEST_F(BoundsFile, FractionsBecomePositions) {
    expect_valid();
}

TEST_F(BoundsFile, SameWithSizeStandards) {
    list = std_new_list();
    MARKER m{};
    m.flags = MARKER_ACTIVE;
    std_add_marker(list, &m);
    expect_valid();
}

TEST_F(BoundsFile, SameUnderADecimalCommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the text returned. The
    // locale holds for the whole process, so it has to be put back for the tests that follow.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // The C library looks in this directory when the locale is set, so the variable has to be in
    // place before that call.
    setenv("LOCPATH", TARVEX_BINARY_DIR "/locale", 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "./test builds this locale";
    expect_valid();
    std::setlocale(LC_NUMERIC, old.c_str());
}

TEST_F(BoundsFile, InvalidFilesKeepTheBands) {
    std::string lines51;
    for (int i = 0; i < 51; i++)
        lines51 += "0.1, 0.2, n" + std::to_string(i) + "\n";
    // The last "0.1" begins the 51st line, so cutting there leaves 50 complete lines.
    std::string lines50 = lines51.substr(0, lines51.rfind("0.1"));
    // One bad line rejects the whole file, even after a valid first line, and the bands stay as
    // they were.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"start equal to end", "0.1, 0.2, a\n0.3, 0.3, b\n"},
        {"start after end", "0.4, 0.3, b\n"},
        {"two numbers", "0.1, 0.2\n"},
        {"two numbers and a comma", "0.1, 0.2, \n"},
        {"empty", ""},
        {"a blank line", "0.1, 0.2, a\n\n0.3, 0.4, b\n"},
        {"51 lines", lines51},
        {"a 21-character name", "0.1, 0.2, abcdefghijklmnopqrstu\n"},
        {"a blank before the comma", "0.1 , 0.2, a\n"},
        {"decimal commas", "0,1; 0,2; a\n"},
        {"not a number", "nan, 0.2, a\n"},
        {"infinite", "0.1, inf, a\n"},
        {"a line too long to read", "0.1, 0.2, a" + std::string(2000, ' ') + "\n"},
    };
    for (const auto& c : cases) {
        std::string before = show(bands_of(tool.t));
        // Cleared for each case so that the count of 1 below means one alert per failed read. The
        // answer is set before the call because the alert comes up inside it.
        ndtest_clear_alerts();
        ndtest_answer_alert(1);
        EXPECT_EQ(bReadBoundariesFile(&tool.t, file(c.text).c_str()), 0) << c.what;
        EXPECT_EQ(show(bands_of(tool.t)), before) << c.what;
        ASSERT_EQ(ndtest_alerts().size(), 1u) << c.what;
        EXPECT_EQ(ndtest_alerts()[0].text, DT_BOUNDS_INVALID) << c.what;
    }
    ndtest_answer_alert(1);
    EXPECT_EQ(bReadBoundariesFile(&tool.t, dir.file("missing.txt").c_str()), 0);
    ndtest_answer_alert(1);
    EXPECT_EQ(bReadBoundariesFile(&tool.t, nullptr), 0);
    // Still the single band added in SetUp, after every failed read including the missing file and
    // the null path.
    EXPECT_EQ(tool.t.count, 1);

    // the limits themselves are valid: 50 lines, a 20-character name,
    // a line without its final line end, text after the name
    EXPECT_EQ(dtool_read_boundaries(&tool.t, file(lines50).c_str()), 1);
    EXPECT_EQ(tool.t.count, 50);
    EXPECT_EQ(dtool_read_boundaries(&tool.t, file("0.1, 0.2, abcdefghijklmnopqrst").c_str()), 1);
    EXPECT_STREQ(tool.t.bands[0].name, "abcdefghijklmnopqrst");
    // Signs, a missing leading zero, exponents, tabs and a CR LF line end are accepted, and what
    // follows the name is ignored. The fractions 0.5 and 1 give 50 and 100, with the peak at 75.
    EXPECT_EQ(dtool_read_boundaries(&tool.t, file("+.5,  1e-0,\tx tail\r\n").c_str()), 1);
    EXPECT_EQ(show(bands_of(tool.t)), show({{50, 100, 50, 100, 75}}));
}

TEST(DtoolBoundsPath, LengthAndLabel) {
    DT_INFO info{};
    std::strcpy(info.bounds_path, "/old/b.txt");
    // 1 + 250 + 5 = 256 characters, one more than is accepted. The refused path leaves the old one
    // in place, and dropping one character makes it fit.
    std::string p255 = "/" + std::string(250, 'd') + "/b.tx"; // 256 characters
    EXPECT_EQ(dtool_set_bounds_path(&info, p255.c_str()), 0);
    EXPECT_STREQ(info.bounds_path, "/old/b.txt");
    p255.pop_back();
    EXPECT_EQ(dtool_set_bounds_path(&info, p255.c_str()), 1);
    EXPECT_EQ(info.bounds_path, p255);
    char label[300];
    // The label shows the part after the last slash or backslash, and a plain "File" when there is
    // no path.
    dtool_bounds_label("/data/gels/limits.txt", label, sizeof label);
    EXPECT_STREQ(label, "Use limits.txt");
    dtool_bounds_label("", label, sizeof label);
    EXPECT_STREQ(label, "Use File");
    dtool_bounds_label("C:\\gels\\b.bnd", label, sizeof label);
    EXPECT_STREQ(label, "Use b.bnd");
}

// --- lane strip -----------------------------------------------------------

TEST(DtoolStrip, SixteenToEightBits) {
    const uint16_t in[] = {0, 99, 100, 101, 611, 1123, 1124, 60000, 65535};
    uint8_t out[9];
    // The range 100 to 1123 is spread over 256 steps and truncated: 611 gives 511 / 4 = 127.
    // Values below the range become 0, those above it 255.
    dtool_strip_to_8bit(in, out, 9, 100, 1123); // 1024 values: 4 per step
    EXPECT_EQ(std::vector<int>(out, out + 9),
              std::vector<int>({0, 0, 0, 0, 127, 255, 255, 255, 255}));
    dtool_strip_to_8bit(in, out, 9, 0, 65535);
    EXPECT_EQ(std::vector<int>(out, out + 9), std::vector<int>({0, 0, 0, 0, 2, 4, 4, 234, 255}));
    // A range of one value has no width to spread, so every pixel becomes 0, even those above the
    // range.
    dtool_strip_to_8bit(in, out, 9, 500, 500);
    EXPECT_EQ(std::vector<int>(out, out + 9), std::vector<int>(9, 0));
}

TEST(DtoolStrip, FitAndRectangle) {
    int w = -1, h = -1;
    // The strip keeps its proportions and the tighter side decides. Here the height halves, 400 to
    // 200, and the width follows from 40 to 20. The next call enlarges: width 30 to 100, height 10
    // to 33.
    EXPECT_EQ(dtool_strip_fit(40, 400, 200, 200, &w, &h), 1);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({20, 200}));
    EXPECT_EQ(dtool_strip_fit(30, 10, 100, 400, &w, &h), 1);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({100, 33}));
    // Without room in either direction the call returns 0 and leaves w and h untouched, as the -1
    // values show.
    for (auto v : {std::vector<int>{0, 200}, {200, 0}, {-5, 10}}) {
        w = h = -1;
        EXPECT_EQ(dtool_strip_fit(40, 400, v[0], v[1], &w, &h), 0);
        EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({-1, -1}));
    }
    EXPECT_EQ(dtool_strip_fit(0, 400, 100, 100, &w, &h), 0);

    LANE* lane = lane_build::lane({{30, 10}, {36, 80}, {33, 120}}, 8, 5);
    DT_STRIP_RECT r;
    ASSERT_EQ(dtool_strip_rect(lane, 100, &r), 1);
    // Each side takes the lane's width and half as much again, truncated: left 30 - (8 + 4) = 18
    // from the leftmost centre, right 36 + (5 + 2) = 43 from the rightmost. Top and bottom are the
    // rows of the first and last centre points.
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({18, 10, 43, 120}));
    ASSERT_EQ(dtool_strip_rect(lane, 40, &r), 1);
    // In an image 40 wide the right side stops at the last column, 39.
    EXPECT_EQ(r.right, 39);
    lane->center_coords[0].x = lane->center_coords[1].x = lane->center_coords[2].x = 5;
    ASSERT_EQ(dtool_strip_rect(lane, 100, &r), 1);
    // 5 - 12 would be -7; the left side is held at 1, not at 0.
    EXPECT_EQ(r.left, 1);
    lane->num_center_points = 0;
    EXPECT_EQ(dtool_strip_rect(lane, 100, &r), 0);
    ln_free_lane(lane);
}

} // namespace
