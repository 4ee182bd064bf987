// The standard curves against an independent reference: the case table
// data/std_cases.txt (written by data/make_std_cases.py) is answered by
// std_oracle.py, which computes the curves the plain way with numpy and
// scipy, and by the program's own curves, band and blot-cell drivers,
// plane values and 4 x 4 inverse; the two must agree. The format of the
// table and of the answers, and the tolerance, are described at the top of
// the oracle.

#include "calibration/std_int.h"
#include "calibration/std_lane.h"
#include "calibration/std_rob.h"
#include "calibration/std_tint.h"
#include "core/kx_mem.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kOracle = TARVEX_SOURCE_DIR "/tests/calibration/std_oracle.py";
const std::string kCases = TARVEX_TEST_DATA "/std_cases.txt";

// One query of a case: its kind and its numbers as written.
struct Query {
    std::string kind; // query, cell, band, plane, invert4
    std::vector<double> args;
};

// One case of the table.
struct Case {
    std::string name;
    std::vector<std::vector<std::string>> records; // every record but the queries
    std::vector<Query> queries;
};

// read_cases: the cases of a table; a record the reader does not know
// fails the test.
std::vector<Case> read_cases(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::vector<Case> cases;
    Case cur;
    bool open = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> f;
        for (std::string w; words >> w;)
            f.push_back(w);
        if (f.empty() || f[0][0] == '#') continue;
        if (f[0] == "case") {
            EXPECT_FALSE(open) << line;
            cur = Case{f.at(1), {}, {}};
            open = true;
        } else if (f[0] == "end") {
            cases.push_back(cur);
            open = false;
        } else if (f[0] == "query" || f[0] == "cell" || f[0] == "band" || f[0] == "plane" ||
                   f[0] == "invert4") {
            Query q{f[0], {}};
            for (size_t i = 1; i < f.size(); i++)
                q.args.push_back(std::stod(f[i]));
            cur.queries.push_back(q);
        } else {
            cur.records.push_back(f);
        }
    }
    EXPECT_FALSE(open) << "the last case has no end";
    return cases;
}

// run: the standard output of a command, its exit status in *status.
std::string run(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    *status = pclose(p);
    return out;
}

// oracle_answers: the oracle's answer words for every query of the table,
// by case name and query number.
std::map<std::string, std::vector<std::vector<std::string>>> oracle_answers(int* status) {
    std::string out = run("/usr/bin/python3 " + kOracle + " " + kCases, status);
    std::map<std::string, std::vector<std::vector<std::string>>> answers;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        size_t k = 0;
        words >> name >> k;
        std::vector<std::string> rest;
        for (std::string w; words >> w;)
            rest.push_back(w);
        auto& list = answers[name];
        EXPECT_EQ(k, list.size()) << line;
        list.push_back(rest);
    }
    return answers;
}

// A lane record of a case: number, centre column, first and last row, tier.
struct LaneRec {
    int number, x, top, bottom, tier;
};

// The settings of a case, from its records.
struct CaseSetup {
    int method = 0, extrap = 1, repeat_length = 0, use_repeats = 0;
    int y_resolution = 1, y_scale = 0, slots = 1;
    double tol = -1; // the case's own tolerance; -1: by the method
    std::vector<MARKER> markers;
    std::vector<LaneRec> lanes;
};

CaseSetup setup_of(const Case& c) {
    CaseSetup s;
    for (const auto& r : c.records) {
        auto i = [&](size_t k) { return std::stoi(r.at(k)); };
        auto d = [&](size_t k) { return std::stod(r.at(k)); };
        if (r[0] == "method") {
            s.method = i(1);
        } else if (r[0] == "extrap") {
            s.extrap = i(1);
        } else if (r[0] == "repeat") {
            s.repeat_length = i(1);
            s.use_repeats = i(2);
        } else if (r[0] == "marker") {
            MARKER m{};
            m.x = d(1);
            m.y = d(2);
            m.value = d(3);
            m.lane_num = i(4);
            m.flags = (uint32_t)i(5);
            s.markers.push_back(m);
        } else if (r[0] == "image") {
            s.y_resolution = i(1);
            s.y_scale = i(2);
        } else if (r[0] == "slots") {
            s.slots = i(1);
        } else if (r[0] == "lane") {
            s.lanes.push_back(LaneRec{i(1), i(2), i(3), i(4), i(5)});
        } else if (r[0] == "tol") {
            s.tol = d(1);
        } else {
            ADD_FAILURE() << c.name << ": unknown record " << r[0];
        }
    }
    return s;
}

// new_list: the case's list, its markers added in the case's order.
STDLIST* new_list(const CaseSetup& s) {
    STDLIST* list = std_new_list();
    list->int_method = s.method;
    list->extrap_method = s.extrap;
    list->repeat_length = s.repeat_length;
    list->use_repeats = s.use_repeats;
    for (const MARKER& m : s.markers)
        EXPECT_EQ(std_add_marker(list, &m), 1);
    return list;
}

// band_answers: value and standard bit of every band query of the case,
// all bands computed by one call over the case's lanes.
std::map<size_t, std::vector<double>> band_answers(const Case& c, const CaseSetup& s) {
    std::map<size_t, std::vector<double>> out;
    LANE* lanes = ln_make_lane();
    SPOT* bands = sp_make_spot();
    LANE* lane_tail = lanes;
    for (const LaneRec& r : s.lanes) {
        LANE* l = ln_make_lane();
        l->lane_number = r.number;
        l->tier_num = r.tier;
        l->left_width = l->right_width = 10;
        l->num_center_points = 2;
        l->center_coords = (LN_POINT*)kx_alloc_msg(2 * sizeof(LN_POINT));
        l->center_coords[0] = LN_POINT{r.x, r.top};
        l->center_coords[1] = LN_POINT{r.x, r.bottom};
        lane_tail->next_lane = l;
        lane_tail = l;
    }
    std::map<size_t, SPOT*> mine;
    SPOT* band_tail = bands;
    for (size_t k = 0; k < c.queries.size(); k++) {
        const Query& q = c.queries[k];
        if (q.kind != "band") continue;
        SPOT* b = sp_make_spot();
        b->x = (int)q.args.at(1);
        b->y = (int)q.args.at(2);
        b->value = q.args.at(3);
        band_tail->next = b;
        band_tail = b;
        mine[k] = b;
    }
    IMG_INFO info{};
    info.y_resolution = s.y_resolution;
    info.y_scale = s.y_scale;
    STDLIST* list = new_list(s);
    std::vector<STDLIST*> stds((size_t)s.slots, nullptr);
    stds[0] = list;
    EXPECT_EQ(std_lane_spots_calc(&info, lanes, bands, stds.data(), s.slots), 0) << c.name;
    for (const auto& [k, b] : mine)
        out[k] = {b->value, (b->flags2 & SPOT2_STANDARD) ? 1.0 : 0.0};
    std_free_list(list);
    sp_free_list(bands);
    ln_free_lanes(lanes);
    return out;
}

// cell_answers: the concentration of every cell query of the case, the
// cells making one grid row in query order.
std::map<size_t, double> cell_answers(const Case& c, const CaseSetup& s) {
    std::map<size_t, double> out;
    std::vector<size_t> which;
    for (size_t k = 0; k < c.queries.size(); k++)
        if (c.queries[k].kind == "cell") which.push_back(k);
    if (which.empty()) return out;
    std::vector<BLOT_CELL> cells(which.size());
    for (size_t i = 0; i < which.size(); i++) {
        cells[i] = BLOT_CELL{};
        cells[i].ii = c.queries[which[i]].args.at(0);
        cells[i].conc = -1.5;
    }
    BLOT_HDR hdr{};
    hdr.num_rows = 1;
    hdr.num_cols = (int)which.size();
    STDLIST* list = new_list(s);
    EXPECT_EQ(std_blot_conc_calc(&hdr, cells.data(), list), 0) << c.name;
    std_free_list(list);
    for (size_t i = 0; i < which.size(); i++)
        out[which[i]] = cells[i].conc;
    return out;
}

// program_answers: the program's numbers for every query of the case, in
// the form the oracle prints them (a band: value and bit; an inverse: 16
// entries, or -STD_BIG_FLOAT alone for a singular matrix).
std::vector<std::vector<double>> program_answers(const Case& c, const CaseSetup& s) {
    std::vector<std::vector<double>> out(c.queries.size());
    auto bands = band_answers(c, s);
    auto cells = cell_answers(c, s);
    STDLIST* list = new_list(s);
    for (size_t k = 0; k < c.queries.size(); k++) {
        const Query& q = c.queries[k];
        const auto& a = q.args;
        if (q.kind == "query") {
            out[k] = {std_rectangular_interp(list, a.at(0), a.at(1))};
        } else if (q.kind == "cell") {
            out[k] = {cells[k]};
        } else if (q.kind == "band") {
            out[k] = bands[k];
        } else if (q.kind == "plane") {
            MARKER m[3]{};
            for (int i = 0; i < 3; i++) {
                m[i].x = a.at(3 + 3 * i);
                m[i].y = a.at(4 + 3 * i);
                m[i].value = a.at(5 + 3 * i);
            }
            out[k] = {std_tint_plane_value(a.at(1), a.at(2), &m[0], &m[1], &m[2], (int)a.at(0))};
        } else if (q.kind == "invert4") {
            double in[4][4], inv[4][4];
            for (int i = 0; i < 16; i++)
                in[i / 4][i % 4] = a.at((size_t)i);
            if (mt_invert4(in, inv)) {
                for (int i = 0; i < 16; i++)
                    out[k].push_back(inv[i / 4][i % 4]);
            } else {
                out[k] = {-STD_BIG_FLOAT};
            }
        }
    }
    std_free_list(list);
    return out;
}

// scale_of: the magnitude a query's error is measured against when its
// answer is small: the largest |value| of the case's markers (a plane's
// markers, an inverse's entries), 1 when there is none.
double scale_of(const CaseSetup& s, const Query& q, const std::vector<double>& oracle) {
    double scale = 0;
    if (q.kind == "plane") {
        for (int i = 0; i < 3; i++)
            scale = std::max(scale, std::fabs(q.args.at(5 + 3 * i)));
    } else if (q.kind == "invert4") {
        for (double v : oracle)
            scale = std::max(scale, std::fabs(v));
    } else {
        for (const MARKER& m : s.markers)
            scale = std::max(scale, std::fabs(m.value));
    }
    return scale > 0 ? scale : 1.0;
}

// oracle_number: one answer word of the oracle as a number.
double oracle_number(const std::string& word) {
    return word == "BIG" ? -STD_BIG_FLOAT : std::stod(word);
}

} // namespace

// The oracle's own check: values worked out by hand, and its robust fit
// against scipy's least squares on sigmoid data.
TEST(StdOracle, ChecksItself) {
    int status = 0;
    std::string out = run("/usr/bin/python3 " + kOracle + " --self-check 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}

// Every query of the table gets an answer of the form its kind has.
TEST(StdOracle, AnswersEveryCase) {
    std::vector<Case> cases = read_cases(kCases);
    ASSERT_GT(cases.size(), 100u);
    int status = 0;
    auto answers = oracle_answers(&status);
    ASSERT_EQ(status, 0) << "the oracle refused the table";
    for (const Case& c : cases) {
        ASSERT_EQ(answers[c.name].size(), c.queries.size()) << c.name;
        for (size_t k = 0; k < c.queries.size(); k++) {
            const auto& a = answers[c.name][k];
            const std::string& kind = c.queries[k].kind;
            size_t want = kind == "band" ? 2 : kind == "invert4" && a.at(0) != "BIG" ? 16 : 1;
            EXPECT_EQ(a.size(), want) << c.name << " " << k;
        }
    }
}

// The program's curves, band values, blot concentrations, plane values and
// inverses agree with the oracle on every query of the table: to 1e-9
// relative (1e-4 for the robust fit, the case's own tolerance where it has
// one), exactly -STD_BIG_FLOAT where the oracle has no value, the band's
// standard bit alike, and never a NaN or an infinity.
TEST(StdOracle, ProgramAgreesWithTheOracle) {
    std::vector<Case> cases = read_cases(kCases);
    int status = 0;
    auto answers = oracle_answers(&status);
    ASSERT_EQ(status, 0) << "the oracle refused the table";
    int failures = 0;
    size_t compared = 0;
    auto fail = [&](const std::string& what) {
        if (++failures <= 40) ADD_FAILURE() << what;
    };
    for (const Case& c : cases) {
        CaseSetup s = setup_of(c);
        double rel = s.tol > 0 ? s.tol : s.method == STD_ROBUST ? 1e-4 : 1e-9;
        std::vector<std::vector<double>> ours = program_answers(c, s);
        const auto& theirs = answers[c.name];
        ASSERT_EQ(theirs.size(), c.queries.size()) << c.name;
        for (size_t k = 0; k < c.queries.size(); k++) {
            std::vector<double> want;
            for (const std::string& w : theirs[k])
                want.push_back(oracle_number(w));
            std::ostringstream head;
            head.precision(17);
            head << c.name << " query " << k << " (" << c.queries[k].kind;
            for (double a : c.queries[k].args)
                head << " " << a;
            head << "): ";
            if (ours[k].size() != want.size()) {
                fail(head.str() + "the program gives " + std::to_string(ours[k].size()) +
                     " numbers, the oracle " + std::to_string(want.size()));
                continue;
            }
            double scale = scale_of(s, c.queries[k], want);
            for (size_t i = 0; i < want.size(); i++) {
                compared++;
                double got = ours[k][i], expected = want[i];
                std::ostringstream msg;
                msg.precision(17);
                msg << head.str();
                if (want.size() > 1) msg << "[" << i << "] ";
                msg << "program " << got << ", oracle " << theirs[k][i];
                if (!std::isfinite(got)) {
                    fail(msg.str() + " (not finite)");
                } else if (theirs[k][i] == "BIG" || got == -STD_BIG_FLOAT ||
                           (c.queries[k].kind == "band" && i == 1)) {
                    if (got != expected) fail(msg.str());
                } else if (std::fabs(got - expected) > rel * std::max(std::fabs(expected), scale)) {
                    fail(msg.str());
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << failures << " of " << compared << " numbers disagree";
    EXPECT_GT(compared, 3000u);
}
