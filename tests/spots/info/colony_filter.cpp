// The colony filters over the record's colony index: the edges of each
// measure's range, the too-close distance in pixels and millimetres, the
// preference filters and the Tesk filter step, and 2,000 random colonies
// filtered by ours and by the brute-force filter of colony_reference.py
// over the same dumped values.

#include "spots/info/zo_filt.h"

#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "lanes/sp_make.h"
#include "mainwin/tesk_plan.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/tq_quant.h"
#include "tests/spots/colony_records.h"
#include "tests/spots/spot_image.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Colony {
    int x, y;
    double area = 1.0;
    int sig = 100, back = 0;
    bool dropped = false;
};

// Index: the record with an image header of w x h pixels of mm x mm, an
// identity lookup, one plate and the colonies given.
struct Index {
    ZO_INFO* info = zo_get_info_ptr();
    IMGINTINFO lookup{};
    IMG_INFO img{};
    std::vector<SPOT*> spots;

    Index(const std::vector<Colony>& colonies, double mm = 0.1, int w = 1000, int h = 1000) {
        img.width = w;
        img.height = h;
        img.bytes = 1;
        img.x_resolution = img.y_resolution = (int32_t)std::lround(mm * 1000);
        img.x_scale = img.y_scale = -3;
        info->img_info = &img;
        info->img_int_info = &lookup;
        zo_colony_reinit(info);
        SPOT_REGION* plate = zo_colony_add_region(info);
        plate->num_spots = (int32_t)colonies.size();
        spb_bin_create(&info->colonies, w, h);
        int n = 0;
        for (const Colony& c : colonies) {
            SPOT* s = sp_make_spot();
            s->number = ++n;
            s->x = c.x;
            s->y = c.y;
            s->area = c.area;
            s->width = s->height = 10;
            s->sig_dv = c.sig;
            s->back_dv = c.back;
            if (c.dropped) s->flags = (s->flags & ~FILT_ADD_DEL) | FILT_DELETED;
            EXPECT_EQ(spb_add_spot(info->colonies, s), SPB_DONE);
            spots.push_back(s);
        }
    }
    ~Index() {
        free_colony_records(info);
        info->img_info = nullptr;
        info->img_int_info = nullptr;
    }
    std::set<int> passing() const {
        std::set<int> v;
        for (const SPOT* s : spots)
            if (s->flags2 & FILT_PASSES) v.insert(s->number);
        return v;
    }
};

// One pass of each measure from a fresh start, with the ranges' edges.
TEST(ColonyFilter, TheEdgesOfEachRange) {
    const struct {
        const char* what;
        int which;
        double min, max;
        std::vector<double> values;
        std::set<int> pass; // 1-based
    } rows[] = {
        {"area widened by half a percent", FILT_AREA, 10, 100, {100.4, 100.6, 10, 9.99}, {1, 3}},
        {"the third measure is not widened", FILT_THIRD, 10, 100, {100.4, 100, 10}, {2, 3}},
        {"a reversed range cuts the band out", FILT_AREA, 100, 10, {50, 10, 9, 101, 100}, {3, 4}},
        {"net intensity: signal less background", FILT_INTENSITY, 20, 50, {10, 30, 60}, {2}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<Colony> cs;
        for (size_t i = 0; i < r.values.size(); i++)
            cs.push_back(Colony{(int)(50 + 100 * i), 50, r.values[i]});
        Index idx(cs);
        Filt_InitSpotBin(idx.info, 1, 0);
        for (size_t i = 0; i < r.values.size(); i++) {
            SPOT* s = idx.spots[i];
            s->ii = r.values[i]; // after the statistics, which set the ratio
            s->sig_dv = 40 + (int)r.values[i];
            s->back_dv = 40;
        }
        EXPECT_EQ(Filt_ApplyFilter(idx.info, r.which, r.min, r.max, 0, 0, 0), (int)r.pass.size());
        EXPECT_EQ(idx.passing(), r.pass);
    }
}

// The too-close distance: in pixels, in millimetres over the mean pixel
// size, and in pixels again when that size is not a positive number.
TEST(ColonyFilter, TooCloseInPixelsAndMillimetres) {
    const struct {
        const char* what;
        int exclude, in_mm;
        double mm; // pixel size
        int apart; // of the first pair; the second pair one further apart
    } rows[] = {
        {"5 pixels", 5, 0, 0.1, 5},
        {"1 mm at 0.1 mm per pixel is 10 pixels", 1, 1, 0.1, 10},
        {"no pixel size: taken in pixels", 5, 1, 0.0, 5},
        {"a distance beyond the image is the image's side", 1000000, 0, 0.1, 999},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Index idx({{0, 10}, {r.apart, 10}, {0, 500}, {r.apart + 1, 500}}, r.mm, 1000, 1000);
        Filt_InitSpotBin(idx.info, 1, 0);
        const int left = Filt_ApplyFilter(idx.info, FILT_TOO_CLOSE, 0, 0, r.exclude, r.in_mm, 0);
        if (r.apart >= 999) {
            EXPECT_EQ(left, 0); // every colony is within the side of another
            continue;
        }
        EXPECT_EQ(left, 2);
        EXPECT_EQ(idx.passing(), (std::set<int>{3, 4}));
        for (int k : {0, 1})
            EXPECT_TRUE(idx.spots[k]->flags & FILT_TOO_CLOSE_BIT);
        for (int k : {2, 3})
            EXPECT_FALSE(idx.spots[k]->flags & FILT_TOO_CLOSE_BIT);
    }
}

// A dropped colony (add_del 1) is no colony: a filtering keeps it out
// without a pass bit, and it pushes no neighbour out as too close.
TEST(ColonyFilter, ADroppedColonyStaysOutAndIsNoNeighbour) {
    Index idx({{10, 10}, {12, 10, 1.0, 100, 0, true}});
    EXPECT_EQ(Filt_InitSpotBin(idx.info, 1, 0), 2);
    EXPECT_EQ(idx.spots[1]->flags2 & (FILT_PASSES | FILT_FILTERED), FILT_FILTERED);
    EXPECT_EQ(Filt_ApplyFilter(idx.info, FILT_TOO_CLOSE, 0, 0, 5, 0, 0), 1);
    EXPECT_FALSE(idx.spots[0]->flags & FILT_TOO_CLOSE_BIT);
    int passing = -1;
    EXPECT_EQ(zo_colony_counts(idx.info->colonies, &passing, nullptr), 1);
    EXPECT_EQ(passing, 1);
}

// The preferences: nothing runs without bInitialized (the plate's count
// comes back, nothing is marked); with it, the failing colonies are marked
// filtered out and the passing ones picked or selected as asked.
TEST(ColonyFilter, PreferenceFiltersAndTheTeskStep) {
    Index idx({{10, 10, 5}, {100, 10, 50}, {200, 10, 500}, {205, 10, 50}});
    FILT_PREFS prefs{};
    prefs.measure[0] = {1, 10, 100};
    prefs.bUseTooClose = 1;
    prefs.too_close = 6;
    EXPECT_EQ(Filt_ApplyPrefFilters(idx.info, &prefs, 1, 0, 0), 4); // the plate's count
    for (const SPOT* s : idx.spots)
        EXPECT_EQ(s->flags2 & FILT_FILTERED, 0u);

    prefs.bInitialized = 1;
    EXPECT_EQ(Filt_ApplyPrefFilters(idx.info, &prefs, 1, 0, 0), 1);
    const bool filtered[] = {true, false, true, true};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ((idx.spots[k]->flags2 & FILT_FILTERED) != 0, filtered[k]) << k;
        EXPECT_EQ((idx.spots[k]->flags & FILT_PICKED) != 0, !filtered[k]) << k;
    }

    // the Tesk step: Filter 1 selects exactly the passing colonies and
    // clears the hand picks; any other Filter leaves the colonies alone
    TESK_PLAN plan{};
    plan.Filter = 2;
    idx.spots[0]->flags |= FILT_HAND_PICKED;
    Filt_Tesk(idx.info, &plan, &prefs, 0);
    EXPECT_TRUE(idx.spots[0]->flags & FILT_HAND_PICKED);
    plan.Filter = 1;
    Filt_Tesk(idx.info, &plan, &prefs, 0);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ((idx.spots[k]->flags2 & FILT_SELECTED) != 0, !filtered[k]) << k;
    EXPECT_FALSE(idx.spots[0]->flags & FILT_HAND_PICKED);
    Filt_Tesk(nullptr, &plan, &prefs, 0);
    Filt_Tesk(idx.info, nullptr, &prefs, 0);
}

// Saving, filtering and restoring gives back the filtered-out and
// too-close marks of before; the pass bit is not restored.
TEST(ColonyFilter, SaveFilterRestore) {
    Index idx({{10, 10}, {13, 10}, {300, 300}});
    Filt_InitSpotBin(idx.info, 1, 0);
    Filt_ApplyFilter(idx.info, FILT_TOO_CLOSE, 0, 0, 5, 0, 0);
    Filt_SetFilteredFlag(idx.info->colonies, 0, 0);
    std::vector<uint32_t> before;
    for (const SPOT* s : idx.spots)
        before.push_back((s->flags & FILT_TOO_CLOSE_BIT) | (s->flags2 & FILT_FILTERED));
    EXPECT_EQ(Filt_SaveFilteredFlag(idx.info->colonies, 0), 3);
    Filt_InitSpotBin(idx.info, 1, 0);
    Filt_ApplyFilter(idx.info, FILT_AREA, 5, 6, 0, 0, 0); // every one fails
    Filt_SetFilteredFlag(idx.info->colonies, 0, 0);
    EXPECT_EQ(Filt_SaveFilteredFlag(idx.info->colonies, 1), 3);
    for (size_t k = 0; k < idx.spots.size(); k++) {
        const SPOT* s = idx.spots[k];
        EXPECT_EQ((s->flags & FILT_TOO_CLOSE_BIT) | (s->flags2 & FILT_FILTERED), before[k]) << k;
        EXPECT_EQ(s->flags2 & FILT_FILTERED_SAVE, 0u);
        EXPECT_EQ(s->flags2 & FILT_PASSES, 0u); // as the last pass left it
    }
    EXPECT_EQ(Filt_SaveFilteredFlag(nullptr, 0), 0);
    EXPECT_EQ(Filt_SetFilteredFlag(nullptr, 1, 1), 0);
}

// Missing records filter nothing.
TEST(ColonyFilter, MissingRecordsGiveNothing) {
    EXPECT_EQ(Filt_InitSpotBin(nullptr, 1, 0), 0);
    EXPECT_EQ(Filt_ApplyFilter(nullptr, FILT_AREA, 0, 1, 0, 0, 0), 0);
    FILT_PREFS prefs{};
    EXPECT_EQ(Filt_ApplyPrefFilters(nullptr, &prefs, 1, 1, 0), 0);
    Index idx({{10, 10}});
    idx.info->img_int_info = nullptr;
    EXPECT_EQ(Filt_ApplyFilter(idx.info, FILT_AREA, 0, 10, 0, 0, 0), 0);
    EXPECT_EQ(Filt_ApplyPrefFilters(idx.info, nullptr, 1, 1, 0), 0);
}

// 2,000 random colonies (crowded, some on one point's neighbours, a few
// dropped) through a sequence of passes, ours against the brute force.
TEST(ColonyFilter, RandomColoniesAgreeWithTheBruteForce) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> pos(0, 799), sig(0, 200), pct(0, 99);
    std::uniform_real_distribution<double> area(0.0, 50.0);
    std::vector<Colony> cs;
    std::set<std::pair<int, int>> taken;
    while (cs.size() < 2000) {
        const Colony c{pos(rng), pos(rng), area(rng), sig(rng), 20, pct(rng) < 3};
        if (taken.insert({c.x, c.y}).second) cs.push_back(c);
    }
    struct Pass {
        int which;
        double min, max;
        int exclude, mm;
    };
    const std::vector<std::vector<Pass>> sequences = {
        {{FILT_TOO_CLOSE, 0, 0, 9, 0}},
        {{FILT_TOO_CLOSE, 0, 0, 1, 1}}, // 1 mm at 0.2 mm: 5 pixels
        {{FILT_AREA, 10, 30, 0, 0}, {FILT_INTENSITY, 150, 40, 0, 0}},
        {{FILT_THIRD, 0.02, 0.3, 0, 0}, {FILT_TOO_CLOSE, 0, 0, 7, 0}},
    };
    TempDir dir;
    for (size_t q = 0; q < sequences.size(); q++) {
        SCOPED_TRACE(q);
        Index idx(cs, 0.2, 800, 800);
        Filt_InitSpotBin(idx.info, 1, 0);
        std::string text;
        char line[256];
        for (const Pass& p : sequences[q]) {
            std::snprintf(line, sizeof line, "set %d %.17g %.17g %d %d 0.2 0.2 800 800\n", p.which,
                          p.min, p.max, p.exclude, p.mm);
            text += line;
        }
        for (const SPOT* s : idx.spots) {
            std::snprintf(line, sizeof line, "obj %d %d %d %.17g %.17g %.17g %d\n", s->number, s->x,
                          s->y, s->area, (double)(s->sig_dv - s->back_dv), s->ii,
                          (s->flags & FILT_ADD_DEL) == FILT_DELETED ? 1 : 0);
            text += line;
        }
        const std::string in = dir.file("objects.txt"), out = dir.file("passed.txt");
        write_file(in, text);
        ASSERT_EQ(std::system(("/usr/bin/python3 '" TARVEX_SOURCE_DIR
                               "/tests/spots/colony_reference.py' filter '" +
                               in + "' > '" + out + "'")
                                  .c_str()),
                  0);
        std::set<int> want_pass, want_close;
        std::istringstream res(read_file(out));
        for (std::string w; res >> w;) {
            int n;
            res >> n;
            (w == "pass" ? want_pass : want_close).insert(n);
        }
        int left = 0;
        for (const Pass& p : sequences[q])
            left = Filt_ApplyFilter(idx.info, p.which, p.min, p.max, p.exclude, p.mm, 0);
        EXPECT_EQ(idx.passing(), want_pass);
        EXPECT_EQ(left, (int)want_pass.size());
        EXPECT_GT(want_pass.size(), 0u);
        if (sequences[q].size() == 1) { // a first pass marks every close pair
            std::set<int> close;
            for (const SPOT* s : idx.spots)
                if (s->flags & FILT_TOO_CLOSE_BIT) close.insert(s->number);
            EXPECT_EQ(close, want_close);
            EXPECT_GT(close.size(), 100u);
        }
    }
}

} // namespace
