// An NSF installation started in this process as the program starts,
// every name traced: the discriminant analysis of start-up writes the
// built-in table, the determinant, both matrices and the projections of
// the 13/5 grouping to the trace, and they agree with lda_reference.py's
// exact arithmetic.

#include "core/zo_argv.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndtest.h"
#include "spots/lda.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The exact results, flattened: det, then the covariance, the inverse and
// the projections, one line each.
std::vector<std::vector<double>> exact() {
    std::string out;
    run_command("/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/spots/lda_reference.py --exact | "
                "/usr/bin/python3 -c \"import json, sys\nd = json.load(sys.stdin)\n"
                "print(d['det'])\nfor k in ('covariance', 'inverse'):\n"
                "    print(*[x for r in d[k] for x in r])\nprint(*d['proj'])\"",
                &out);
    std::vector<std::vector<double>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        lines.emplace_back();
        for (double x; l >> x;)
            lines.back().push_back(x);
    }
    return lines;
}

// The numbers of the n trace lines that follow the first line holding
// after: each line's text after its level ("4:"), from its "] " on where it
// has one (the table's and the matrices' row labels).
std::vector<std::vector<double>> traced(const std::string& trace, const std::string& after, int n) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(trace);
    bool on = false;
    for (std::string line; std::getline(in, line) && (int)rows.size() < n;) {
        if (!on) {
            on = line.find(after) != std::string::npos;
            continue;
        }
        size_t at = line.find("] ");
        at = at == std::string::npos ? line.find(':') + 1 : at + 2;
        std::istringstream l(line.substr(at));
        rows.emplace_back();
        for (double x; l >> x;)
            rows.back().push_back(x);
    }
    return rows;
}

TEST(NsfStartUp, TheDiscriminantAnalysisIsTraced) {
    const auto ref = exact();
    ASSERT_EQ(ref.size(), 4u) << "lda_reference.py failed";
    TestInstall inst("SingleMode=nsf");
    inst.enter(false);
    ndtest_at_main_loop([] { ndtest_close(zo_get_main_window()); });
    char arg0[] = "tarvex";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(zo_main(1, argv), ZO_EXIT_OK);
    EXPECT_EQ(g_bNSF, 1);
    const std::string trace = inst.trace();

    // the 18 rows of the table: group and 16 values (first and last shown)
    const auto table = traced(trace, "lda_main: ", 18);
    ASSERT_EQ(table.size(), 18u);
    for (size_t i = 0; i < 18; i++) {
        ASSERT_EQ(table[i].size(), 17u) << i;
        EXPECT_EQ(table[i][0], i < 7 ? 1 : 2) << i;
    }
    EXPECT_EQ(table[0][1], 3.0);
    EXPECT_EQ(table[17][16], 72.7);
    // the determinant, %12.6f
    std::smatch d;
    ASSERT_TRUE(std::regex_search(trace, d, std::regex(R"(\n\s*4:\s+D\s+(-?[0-9.]+)\n)")));
    const double D = std::stod(d[1].str());
    EXPECT_NEAR(D, ref[0][0], 1e-6 * ref[0][0]);
    // both matrices, 16 rows of 16 values each, to the 4 decimals printed
    const auto cov = traced(trace, "Variance/Covariance Matrix", 16);
    const auto inv = traced(trace, "Inverse Var/Cov Matrix", 16);
    ASSERT_EQ(cov.size(), 16u);
    ASSERT_EQ(inv.size(), 16u);
    for (size_t k = 0; k < 16; k++) {
        ASSERT_EQ(cov[k].size(), 16u);
        ASSERT_EQ(inv[k].size(), 16u);
        for (size_t l = 0; l < 16; l++) {
            const double c = ref[1][k * 16 + l], v = ref[2][k * 16 + l];
            EXPECT_NEAR(cov[k][l], c, 5.01e-5 + 1e-9 * std::fabs(c)) << k << ", " << l;
            EXPECT_NEAR(inv[k][l], v, 5.01e-5 + 1e-6 * std::fabs(v)) << k << ", " << l;
        }
    }
    // 18 projection lines (observation, projection to 4 decimals); the
    // projections themselves within 1e-6 relative
    const auto proj = traced(trace, " ------  --------", 18);
    ASSERT_EQ(proj.size(), 18u);
    for (size_t i = 0; i < 18; i++) {
        ASSERT_EQ(proj[i].size(), 2u);
        EXPECT_EQ(proj[i][0], (double)i);
        EXPECT_NEAR(proj[i][1], ref[3][i], 5.01e-5) << i;
        EXPECT_NEAR(lda_data()->proj[i], ref[3][i], 1e-6 * std::fabs(ref[3][i])) << i;
    }
    EXPECT_NE(trace.find("iErr 0"), std::string::npos);
    EXPECT_NE(trace.find("lda_main 0"), std::string::npos);
}

} // namespace
