// Strip scores: a table of cases computed by hand from the scoring rules,
// the cell area, and a numpy reading of the same rules
// (strip_score_oracle.py) over random one-row grids with exact ties and
// values on rounding boundaries.

#include "assays/bl_coord.h"
#include "assays/zo_elisa_metrics.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A positive result already shifted into place, for cells that start out positive: a scored cell
// must have it overwritten, a skipped one must still hold it afterwards.
constexpr uint32_t POS = (uint32_t)ELISA_RESULT_POS << CELL_RESULT_SHIFT;

// C: a cell of box w x h at column x with volume ii; negative w or h
// inverts the box on that axis.
struct C {
    double ii;
    // With the default 10 x 10 box, cells given only an ii share one area, so scaling to the
    // negative's area leaves their volumes as they were.
    int w = 10;
    int h = 10;
    uint32_t flags = 0;
};

// Corners are inclusive, hence the - 1: w = 10 in column 0 spans x 100 to 109, w = 0 ends at 99
// and w = -4 at 95, left of its own start. Columns start 20 apart.
BLOT_CELL cell_of(const C& c, int column) {
    BLOT_CELL b{};
    b.ii = c.ii;
    b.flags = c.flags;
    b.uleft_x = b.lleft_x = 100 + 20 * column;
    b.uright_x = b.lright_x = b.uleft_x + c.w - 1;
    b.uleft_y = b.uright_y = 30;
    b.lleft_y = b.lright_y = 30 + c.h - 1;
    return b;
}

std::vector<BLOT_CELL> row_of(const std::vector<C>& cs) {
    std::vector<BLOT_CELL> cells;
    for (size_t i = 0; i < cs.size(); i++)
        cells.push_back(cell_of(cs[i], (int)i));
    return cells;
}

// A one-row header. A norm of -1 leaves the negative to the rack's default: the third cell for
// racks 2 and 3, the last cell for 0 and 1.
BLOT_HDR header(int cols, int norm) {
    BLOT_HDR h{};
    h.num_rows = 1;
    h.num_cols = cols;
    h.sel_norm_idx = norm;
    h.norm_row_idx = h.norm_col_idx = -1;
    return h;
}

int score_of(const BLOT_CELL& c) {
    return (int)((c.flags & CELL_SCORE) >> CELL_SCORE_SHIFT);
}
int result_of(const BLOT_CELL& c) {
    return (int)((c.flags & CELL_RESULT) >> CELL_RESULT_SHIFT);
}

} // namespace

TEST(StripScores, HandComputedCases) {
    // An absent cell with a stale score of 7 and a positive result, so that clearing or rescoring
    // it by mistake shows up in the flags.
    const uint32_t kept = CELL_ABSENT | (7u << CELL_SCORE_SHIFT) | POS;
    const struct {
        const char* what;
        // Racks 2 and 3 divide by the negative times pct: 50 against 10 at 120 gives 50 / 12 x 100
        // = 416.7, stored as 417, while a cell below the negative gets 0. Racks 0 and 1
        // interpolate rounded volumes between the first and last cell: 59.5 between 110.4 and 10.5
        // is (60 - 11) / (110 - 11), which scores 49.
        int rack, pct, norm;
        std::vector<C> cells;
        int done;
        std::vector<int> scores;   // -1: the cell keeps its flags
        // Racks 2 and 3 rescale ii to the negative's area: 10 on a 10 x 5 box becomes 10 x 100 /
        // 50 = 20 when the negative covers 100, and 10 on a 10 x 20 box becomes 5.
        std::vector<double> after; // volumes after scoring; empty: as before
    } rows[] = {
        {"code 0: as bright as the negative scores 100",
         2,
         100,
         -1,
         {{12}, {10}, {10}, {9.99}, {30}},
         1,
         {120, 100, 0, 0, 300},
         {}},
        {"code 4: twice the negative scores 167, the negative itself 0",
         2,
         120,
         -1,
         {{50}, {30}, {10}, {20}, {5}},
         1,
         {417, 250, 0, 167, 0},
         {}},
        {"IMMCO scores alike",
         3,
         120,
         -1,
         {{50}, {30}, {10}, {20}, {5}},
         1,
         {417, 250, 0, 167, 0},
         {}},
        {"half the negative's area with equal ii scores as twice",
         2,
         100,
         -1,
         {{10, 10, 5}, {10, 5, 10}, {10}, {10, 20, 10}},
         1,
         {200, 200, 0, 0},
         {20, 20, 10, 5}},
        {"an inverted cell keeps its ii and is scored on it",
         2,
         100,
         -1,
         {{30, -4, 10}, {30, 10, -3}, {10}},
         1,
         {300, 300, 0},
         {30, 30, 10}},
        {"an inverted negative: no ii is normalised",
         2,
         100,
         -1,
         {{10, 10, 5}, {30}, {10, -10, 10}},
         1,
         {100, 300, 0},
         {10, 30, 10}},
        {"a negative of ii 0 scores cells on their own ii; negative ii scores 0",
         2,
         150,
         -1,
         {{3.2}, {0.5}, {0}, {-1}, {0.004}},
         1,
         {320, 50, 0, 0, 0},
         {}},
        {"a negative of 0.001 still scores on the cell's own ii",
         2,
         100,
         -1,
         {{0.5}, {0.001}, {0.001}},
         1,
         {50, 0, 0},
         {}},
        {"a score above 16000 is stored as 16000",
         2,
         100,
         -1,
         {{1e6}, {160.01}, {1}},
         1,
         {16000, 16000, 0},
         {}},
        {"absent and missing cells keep flags, scores and ii",
         2,
         100,
         -1,
         {{50, 10, 5, kept}, {50, 5, 5, CELL_MISSING | POS}, {10}, {30}},
         1,
         {-1, -1, 0, 300},
         {50, 50, 10, 30}},
        {"the negative's result is cleared",
         2,
         100,
         -1,
         {{20}, {5}, {10, 10, 10, POS | (40u << CELL_SCORE_SHIFT)}},
         1,
         {200, 0, 0},
         {}},
        {"sel_norm_idx picks the negative", 2, 100, 0, {{10}, {25}, {5}}, 1, {0, 250, 0}, {}},
        {"AlphaDia: linear between the controls, last cell negative, cut-off ignored",
         0,
         200,
         -1,
         {{110}, {60}, {10.4}, {10.6}, {9.6}},
         1,
         {100, 50, 0, 1, 0},
         {}},
        {"AlphaDia on rounded volumes",
         1,
         100,
         -1,
         {{110.4}, {59.5}, {10.49}, {10.5}},
         1,
         {100, 49, 0, 0},
         {}},
        {"AlphaDia with the positive not brighter: all 0",
         0,
         100,
         -1,
         {{10.2}, {50}, {60}, {10}},
         1,
         {0, 0, 0, 0},
         {}},
        {"AlphaDia above 16000", 0, 100, -1, {{11}, {1000}, {10}}, 1, {100, 16000, 0}, {}},
        {"AlphaDia keeps ii and ignores areas",
         0,
         100,
         -1,
         {{110, 5, 5}, {60, -3, 10}, {10}},
         1,
         {100, 50, 0},
         {110, 60, 10}},
        {"negative index past the cells", 0, 100, 3, {{110}, {60}, {10}}, 0, {}, {}},
        {"Mikrogen default negative past two cells", 2, 100, -1, {{110}, {60}}, 0, {}, {}},
        {"negative index below -1", 2, 100, -2, {{110}, {60}, {10}}, 0, {}, {}},
        {"no columns", 0, 100, -1, {}, 0, {}, {}},
        {"Mikrogen cut-off not positive", 2, 0, -1, {{110}, {60}, {10}}, 0, {}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<BLOT_CELL> cells = row_of(r.cells);
        // Scoring works in place, so the untouched copy is what kept volumes and flags are
        // compared with.
        const std::vector<BLOT_CELL> before = cells;
        BLOT_HDR hdr = header((int)cells.size(), r.norm);
        // An empty vector may return a null data(), and a null cell pointer is refused on its own
        // account. The dummy makes the row without columns test the column count instead.
        BLOT_CELL dummy{};
        EXPECT_EQ(zo_elisa_metrics(r.rack, r.pct, &hdr, cells.empty() ? &dummy : cells.data()),
                  r.done);
        for (size_t i = 0; i < cells.size(); i++) {
            SCOPED_TRACE("cell " + std::to_string(i));
            // A refused strip must keep its volumes as well as its flags, whatever the row lists.
            const double ii = r.after.empty() || !r.done ? before[i].ii : r.after[i];
            EXPECT_DOUBLE_EQ(cells[i].ii, ii);
            // Refused rows have an empty scores list, so done has to be tested before scores[i] is
            // read.
            if (!r.done || r.scores[i] < 0) {
                EXPECT_EQ(cells[i].flags, before[i].flags);
                continue;
            }
            EXPECT_EQ(score_of(cells[i]), r.scores[i]);
            // The result follows from the score alone: anything above 0 is positive, and 0 is
            // negative.
            EXPECT_EQ(result_of(cells[i]), r.scores[i] > 0 ? ELISA_RESULT_POS : ELISA_RESULT_NEG);
            // Scoring may change only the result and score bits; the rest of the flags must
            // survive.
            EXPECT_EQ(cells[i].flags & ~(CELL_RESULT | CELL_SCORE),
                      before[i].flags & ~(CELL_RESULT | CELL_SCORE));
        }
    }
    BLOT_HDR hdr = header(3, -1);
    BLOT_CELL cells[3]{};
    EXPECT_EQ(zo_elisa_metrics(2, 100, nullptr, cells), 0);
    EXPECT_EQ(zo_elisa_metrics(2, 100, &hdr, nullptr), 0);
}

// Width and height are each right - left + 1 or bottom - top + 1. The -4 x -4 box guards the sign
// check: a bare product of the two sides would be +16 instead of 0.
TEST(StripScores, CellArea) {
    const struct {
        int w, h;
        int64_t area;
    } boxes[] = {{10, 5, 50}, {1, 1, 1}, {-4, 5, 0}, {5, -4, 0}, {-4, -4, 0}, {0, 5, 0}};
    for (const auto& b : boxes) {
        const BLOT_CELL c = cell_of({1.0, b.w, b.h}, 0);
        EXPECT_EQ(zo_blot_cell_area(&c), b.area) << b.w << " x " << b.h;
    }
    EXPECT_EQ(zo_blot_cell_area(nullptr), 0);
    // Corners 0 and 100000 make 100001 pixels a side, and the product of about 10^10 does not fit
    // in 32 bits. The cast keeps the expected value in 64 bits too.
    BLOT_CELL far{};
    far.uright_x = 100000;
    far.lleft_y = 100000;
    EXPECT_EQ(zo_blot_cell_area(&far), (int64_t)100001 * 100001);
}

// Random one-row grids per rack type, scored by us and by the oracle.
TEST(StripScores, RandomGridsEqualTheNumpyOracle) {
    // A fixed seed repeats the same grids on each run with the same standard library. Adding,
    // removing or reordering a pick changes all the draws after it.
    std::mt19937 rng(46127);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    TempDir dir;
    std::ostringstream in;
    std::vector<std::vector<BLOT_CELL>> grids;
    std::vector<BLOT_HDR> hdrs;
    std::vector<int> racks, pcts, done;
    for (int rack = 0; rack <= 3; rack++)
        for (int g = 0; g < 250; g++) {
            // At least three columns, because the default negative of racks 2 and 3 is cell 2.
            const int cols = pick(3, 30);
            const int norm = pick(0, 5) == 0 ? pick(0, cols - 1) : -1;
            const int pct = 100 + 5 * pick(0, 20);
            std::vector<C> cs(cols);
            for (C& c : cs) {
                // About one cell in nine gets a width of 0 to -3, an empty or inverted box;
                // heights stay positive.
                c.w = pick(0, 8) == 0 ? -pick(0, 3) : pick(1, 24);
                c.h = pick(1, 24);
                // A quarter of the volumes end in .5, where the rounding of racks 0 and 1 is
                // decided; the others are 97ths, some of them negative.
                c.ii = pick(0, 3) == 0 ? pick(-20, 400) + 0.5 : pick(-2000, 400000) / 97.0;
                c.flags = pick(0, 9) == 0   ? CELL_ABSENT | POS
                          : pick(0, 9) == 0 ? (uint32_t)CELL_MISSING
                                            : 0u;
                // Every cell starts with a stale score, which scoring must replace and skipped
                // cells must keep.
                c.flags |= (uint32_t)pick(0, 16000) << CELL_SCORE_SHIFT;
            }
            // The same choice of negative as the scorer's, needed here to build ties against the
            // right cell.
            const int neg = norm >= 0 ? norm : (rack >= 2 ? 2 : cols - 1);
            const C n = cs[neg];
            for (int i = 0; i < cols; i++) {
                // The halved cell needs an even width so that its area halves exactly and its
                // rescaled volume equals the negative's. The boundary cell aims at a score ending
                // in .5: a negative of 10 at 120 with a pick of 150 gives 10 x 1.2 x 1.505 =
                // 18.06, a score of 150.5.
                const int kind = pick(0, 5);
                // A negative without a positive width has no area to tie with, so its grid keeps
                // the random cells.
                if (i == neg || n.w <= 0) continue;
                if (kind == 0) // an exact tie with the negative
                    cs[i].ii = n.ii, cs[i].w = n.w, cs[i].h = n.h;
                else if (kind == 1 && n.w % 2 == 0) // half its area, half its volume
                    cs[i].ii = n.ii / 2, cs[i].w = n.w / 2, cs[i].h = n.h;
                else if (kind == 2) // on a rounding boundary of a score
                    cs[i].ii = n.ii * pct / 100.0 * (pick(100, 300) + 0.5) / 100.0, cs[i].w = n.w,
                    cs[i].h = n.h;
            }
            // Done after the ties, which were built from the negative's earlier volume; one grid
            // in ten gets a negative at or near 0.
            if (pick(0, 9) == 0) cs[neg].ii = pick(0, 1) ? 0.0 : 0.001;
            grids.push_back(row_of(cs));
            hdrs.push_back(header(cols, norm));
            racks.push_back(rack);
            pcts.push_back(pct);
            in << rack << ' ' << pct << ' ' << norm << ' ' << cols << '\n';
            char line[200];
            for (const BLOT_CELL& b : grids.back()) {
                // 17 significant digits bring a double back exactly, so the oracle sees the same
                // ties and boundaries. These four coordinates fix the box; the other corners
                // repeat them.
                std::snprintf(line, sizeof line, "%.17g %d %d %d %d %u\n", b.ii, b.uleft_x,
                              b.uleft_y, b.uright_x, b.lleft_y, b.flags);
                in << line;
            }
        }
    const std::string grids_path = dir.file("grids.txt");
    write_file(grids_path, in.str());
    std::string out;
    ASSERT_EQ(run_command("/usr/bin/python3 " TARVEX_SOURCE_DIR
                          "/tests/assays/strip_score_oracle.py " +
                              grids_path,
                          &out),
              0);
    std::istringstream want(out);
    int positives = 0;
    for (size_t g = 0; g < grids.size(); g++) {
        SCOPED_TRACE("grid " + std::to_string(g) + " rack " + std::to_string(racks[g]));
        // If the output has run out, the read leaves -1, which matches neither return value.
        int want_done = -1;
        want >> want_done;
        ASSERT_EQ(zo_elisa_metrics(racks[g], pcts[g], &hdrs[g], grids[g].data()), want_done);
        for (size_t i = 0; i < grids[g].size(); i++) {
            uint32_t flags = 0;
            double ii = 0;
            want >> flags >> ii;
            ASSERT_TRUE(want) << "oracle output ends early";
            EXPECT_EQ(grids[g][i].flags, flags) << "cell " << i;
            // Flags must match exactly, but volumes may differ by rounding in the rescaling. The
            // tolerance is relative, so a volume of 0 must be exactly 0.
            EXPECT_NEAR(grids[g][i].ii, ii, 1e-12 * std::fabs(ii)) << "cell " << i;
            positives += result_of(grids[g][i]) == ELISA_RESULT_POS;
        }
    }
    // The grids reach both results.
    EXPECT_GT(positives, 500);
}
