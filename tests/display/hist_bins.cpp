// Histogram binning: boxes of numpy-written 8- and 16-bit native images
// against plot_oracle.py's bins, the tick labels, and the histology
// histogram's bins, cutoff and title.

#include "display/hist_bins.h"

#include "tests/display/plot_oracle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each oracle record is one row of text fields: 1 names the image file, 2 to 5 are the box
// corners, 6 to 10 are min, max, total, bin width and bin count, and the bins themselves start at
// 11.
TEST(HistBox, MatchesNumpyForEveryBox) {
    const auto& o = PlotOracle::get();
    ASSERT_EQ(o.status, 0);
    const auto cases = o.of("hist");
    // Guards against a short or empty oracle list, with which the loop below would pass having
    // checked little or nothing.
    ASSERT_GE(cases.size(), 7u);
    for (const auto& c : cases) {
        auto at = [&](size_t k) { return std::stol(c.at(k)); };
        SCOPED_TRACE(c[1] + " " + c[2] + "," + c[3] + " - " + c[4] + "," + c[5]);
        ND_POINT p1{(int32_t)at(2), (int32_t)at(3)}, p2{(int32_t)at(4), (int32_t)at(5)};
        UI_HIST_BOX h;
        ASSERT_EQ(ui_hist_of_box_bins(o.dir.file(c[1]).c_str(), &p1, &p2, &h), 0);
        EXPECT_EQ(h.min, at(6));
        EXPECT_EQ(h.max, at(7));
        EXPECT_EQ(h.total, at(8));
        EXPECT_EQ(h.width, at(9));
        // Must stop the test on a mismatch, because the count decides how many fields from 11 on
        // are read; c.at throws past the end of the row. Bins at or beyond the count have to be
        // zero.
        ASSERT_EQ(h.count, at(10));
        for (int b = 0; b < UI_HIST_MAX_BINS; b++)
            EXPECT_EQ(h.bins[b], b < h.count ? at(11 + b) : 0) << "bin " << b;
    }
}

TEST(HistBox, TheFixturesCoverTheNamedRanges) {
    // The oracle's boxes include a full 8-bit range, one grey level and a
    // 16-bit span of 1000 .. 1100; check the shapes those must give.
    const auto& o = PlotOracle::get();
    ASSERT_EQ(o.status, 0);
    struct Want {
        std::string file;
        long min, max;
        int width, count;
        long last_bin_lo; // first value the last bin holds
    };
    // The last bin starts at min + width * (count - 1): for the ramp 0 + 4 * 63 = 252. The 16-bit
    // span holds 101 values but gets 50 bins of 2, so its last bin starts at 1098 and 1100 has no
    // bin of its own.
    const Want wants[] = {
        {"ramp.tvx", 0, 255, 4, 64, 252},
        {"flat.tvx", 77, 77, 1, 1, 77},
        {"h16.tvx", 1000, 1100, 2, 50, 1098},
    };
    for (const auto& w : wants) {
        ND_POINT p1{0, 0}, p2{100, 100};
        UI_HIST_BOX h;
        ASSERT_EQ(ui_hist_of_box_bins(o.dir.file(w.file).c_str(), &p1, &p2, &h), 0) << w.file;
        EXPECT_EQ(h.min, w.min) << w.file;
        EXPECT_EQ(h.max, w.max) << w.file;
        EXPECT_EQ(h.width, w.width) << w.file;
        EXPECT_EQ(h.count, w.count) << w.file;
        EXPECT_EQ(h.min + (long)h.width * (h.count - 1), w.last_bin_lo) << w.file;
        // With a single grey level, every pixel of the box has to be in bin 0.
        if (w.count == 1) {
            EXPECT_EQ(h.bins[0], h.total);
        }
    }
}

TEST(HistBox, RefusesEmptyOrUnreadableInput) {
    UI_HIST_BOX h;
    // The fill makes count nonzero beforehand, so the zero expected after the first refusal must
    // have been written by the call.
    std::memset(&h, 0x5A, sizeof h);
    const uint8_t px[] = {1};
    EXPECT_EQ(ui_hist_bins(px, 8, 0, &h), -1);
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(ui_hist_bins(px, 12, 1, &h), -1);
    TempDir dir;
    ND_POINT p1{0, 0}, p2{4, 4};
    // The temporary directory is new and nothing is written to it, so the file cannot be opened.
    EXPECT_EQ(ui_hist_of_box_bins(dir.file("none.tvx").c_str(), &p1, &p2, &h), -1);
    EXPECT_EQ(h.count, 0);
}

TEST(HistTicks, FiveLabelsSpreadOverTheBins) {
    struct Case {
        int count, width;
        long base;
        int32_t tick[5];
        long label[5];
    };
    // Ticks are 1-based bin positions, 1 + k * (count - 1) / 4 rounded to nearest, and a label is
    // the first value of that bin, base + width * (tick - 1). For 64 bins of 4, k = 2 gives 32.5,
    // so tick 33 and label 32 * 4 = 128. A single bin puts all five ticks on it.
    const Case cases[] = {
        {64, 4, 0, {1, 17, 33, 48, 64}, {0, 64, 128, 188, 252}},
        {50, 2, 1000, {1, 13, 26, 38, 50}, {1000, 1024, 1050, 1074, 1098}},
        {1, 1, 77, {1, 1, 1, 1, 1}, {77, 77, 77, 77, 77}},
        {37, 4, 10, {1, 10, 19, 28, 37}, {10, 46, 82, 118, 154}},
    };
    for (const auto& c : cases) {
        int32_t tick[5];
        long label[5];
        ui_hist_ticks(c.count, c.width, c.base, tick, label);
        for (int k = 0; k < 5; k++) {
            EXPECT_EQ(tick[k], c.tick[k]) << c.count << " tick " << k;
            EXPECT_EQ(label[k], c.label[k]) << c.count << " label " << k;
        }
    }
}

TEST(HistLevels, BinsCutoffAndCollapse) {
    struct Case {
        const char* name;
        int lo, hi; // levels given a count of level + 1
        int cutoff;
        int count, width, cutoff_bin;
    };
    // The cutoff bin is (cutoff - lo) / width: (100 - 10) / 4 = 22. It is not clamped, so a cutoff
    // of 20 under a lowest level of 170 gives -150. A single occupied level still gets 35 bins of
    // width 2.
    const Case cases[] = {
        {"lowest 200", 200, 230, 210, 31, 1, 10},
        {"lowest 10", 10, 255, 100, 37, 4, 22},
        {"one level", 90, 90, 90, 35, 2, 0},
        {"cutoff below lo", 170, 180, 20, 11, 1, -150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t hist[256] = {};
        // Giving each level its own count means that a level put in the wrong bin changes the
        // sums.
        for (int i = c.lo; i <= c.hi; i++)
            hist[i] = (uint32_t)i + 1;
        UI_HIST_LEVELS h;
        ASSERT_EQ(ui_hist_levels_bins(hist, c.cutoff, &h), 0);
        EXPECT_EQ(h.lo, c.lo);
        EXPECT_EQ(h.hi, c.hi);
        EXPECT_EQ(h.count, c.count);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.cutoff_bin, c.cutoff_bin);
        // Every level lands in exactly one bin: in the first value of its
        // pair, or the second in the cutoff bin; the last bin takes the
        // collapsed tail.
        std::vector<long> want(UI_HIST_MAX_BINS, 0);
        // Levels past the last bin are clamped into it: from 10 with width 4, level 255 would be
        // bin 61 and goes to bin 36 of 37.
        for (int i = c.lo; i <= c.hi; i++)
            want[std::min((i - c.lo) / c.width, c.count - 1)] += hist[i];
        for (int b = 0; b < UI_HIST_MAX_BINS; b++) {
            // A negative cutoff bin matches no b, so every count is then expected in the first
            // value.
            long first = b == c.cutoff_bin ? 0 : want[b];
            long second = b == c.cutoff_bin ? want[b] : 0;
            EXPECT_EQ(h.pairs[b][0], first) << "bin " << b;
            EXPECT_EQ(h.pairs[b][1], second) << "bin " << b;
        }
    }
    // Level 154 opens the last of 37 bins when the lowest level is 10.
    uint32_t hist[256] = {};
    hist[10] = 1;
    hist[153] = 2;
    hist[154] = 4;
    hist[255] = 8;
    UI_HIST_LEVELS h;
    // Level 153 falls in bin 143 / 4 = 35, while 154 falls in bin 36 and shares it with the
    // clamped 255, hence 4 + 8 = 12. Cutoff 0 lies below the lowest level, so both sums stay in
    // the first value of their pair.
    ASSERT_EQ(ui_hist_levels_bins(hist, 0, &h), 0);
    EXPECT_EQ(h.pairs[35][0], 2);
    EXPECT_EQ(h.pairs[36][0], 12);
}

TEST(HistLevels, AllZeroChartsNothing) {
    uint32_t hist[256] = {};
    UI_HIST_LEVELS h;
    // Dirties the record so that the zero count and width can only come from the refusing call.
    std::memset(&h, 0x5A, sizeof h);
    EXPECT_EQ(ui_hist_levels_bins(hist, 128, &h), -1);
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.width, 0);
}

TEST(HistLevels, TitleAreasNeverReadZero) {
    // the histology pixel, 653595e-9 mm square: 469 white pixels are
    // 0.0002 mm^2, shown with the 7 decimals one pixel's area needs; a
    // pixel of 1 / 1000 mm^2 or more keeps 3
    const double pixel = 653595e-9 * 653595e-9;
    struct Case {
        long total, white;
        double pixel;
        const char *total_text, *white_text;
    };
    // The decimals follow the area of one pixel, not the area printed: the first total is large
    // enough to read with 3 decimals but still gets 7.
    const Case cases[] = {
        {126780, 469, pixel, "(0.0541587 Sq mm)", "(0.0002004 Sq mm)"},
        {126780, 1, pixel, "(0.0541587 Sq mm)", "(0.0000004 Sq mm)"},
        {1000, 2, 0.0015, "( 1.500 Sq mm)", "( 0.003 Sq mm)"},
    };
    for (const auto& c : cases) {
        char buf[256];
        ui_hist_levels_title(buf, sizeof buf, c.total, c.total * c.pixel, c.white,
                             c.white * c.pixel, 100, 4);
        const std::string t(buf);
        EXPECT_NE(t.find(c.total_text), std::string::npos) << t;
        EXPECT_NE(t.find(c.white_text), std::string::npos) << t;
    }
}

TEST(HistLevels, TitleShareOfWhite) {
    struct Case {
        long total, white;
        const char* share;
    };
    // The share is white / total with one decimal, 55 of 1000 giving 5.5%. A total of zero must
    // read 0.0% rather than the result of a division by zero.
    const Case cases[] = {
        {0, 0, "(0.0% of Total)"},         {1000, 0, "(0.0% of Total)"},
        {1000, 55, "(5.5% of Total)"},     {1000, 123, "(12.3% of Total)"},
        {1000, 1000, "(100.0% of Total)"},
    };
    for (const auto& c : cases) {
        char buf[256];
        ui_hist_levels_title(buf, sizeof buf, c.total, 1.5, c.white, 0.25, 120, 4);
        std::string t(buf);
        EXPECT_NE(t.find(c.share), std::string::npos) << t;
        // Searching backwards from position 0 can match only at the start, so this requires the
        // title to open with the total line.
        EXPECT_EQ(
            t.rfind("Total cell pixels " + std::to_string(c.total) + "   ( 1.500 Sq mm)\n", 0), 0u)
            << t;
        EXPECT_NE(t.find("Red Cutoff 120,  4 values per bin"), std::string::npos) << t;
    }
}

} // namespace
