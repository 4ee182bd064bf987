// The discriminant analysis against lda_reference.py (exact fractions,
// numpy and scikit-learn on the built-in table, 13 against 5), a small
// inversion that needs interchanges and breaks a tie, and the bad inputs
// and the singular matrix with what each writes to the trace.

#include "spots/lda.h"

#include "core/sl_code.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string REFERENCE = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/spots/lda_reference.py";

// reference: the reference's output, flattened by a one-line reader into
// lines of numbers (fields in the order asked for).
std::vector<std::vector<double>> reference(const std::string& args,
                                           const std::vector<std::string>& fields) {
    std::string expr;
    for (const std::string& f : fields)
        expr += "p(d['" + f + "']); ";
    std::string out;
    const std::string cmd =
        REFERENCE + " " + args +
        " | /usr/bin/python3 -c \"import json, sys\nd = json.load(sys.stdin)\n"
        "def p(v):\n    v = v if isinstance(v, list) else [v]\n"
        "    print(*[x for r in v for x in (r if isinstance(r, list) else [r])])\n" +
        expr + "\"";
    std::vector<std::vector<double>> lines;
    if (run_command(cmd, &out) != 0) return lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::vector<double> v;
        for (double x; l >> x;)
            v.push_back(x);
        lines.push_back(v);
    }
    return lines;
}

// Tracing into a folder of the test's own, every name at every level.
class Traced : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(dir.file("slgmtch.txt"), "0-7 *\n");
        SlogIni(dir.path().c_str());
    }
    void TearDown() override { SlogReset(); }
    std::string trace() const { return read_file(dir.file("slglog.txt")); }
    int lines_with(const std::string& text) const {
        std::istringstream in(trace());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(text) != std::string::npos;
        return n;
    }
    int lines_matching(const char* pattern) const {
        const std::regex re(pattern);
        std::istringstream in(trace());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += std::regex_search(line, re);
        return n;
    }
    TempDir dir;
};

// The built-in table, 13 against 5: the projections equal the exact ones
// and scikit-learn's within 1e-6 relative; the exact covariance inverts to
// the exact determinant and inverse; the trace holds the table, both
// matrices, 18 projection lines and the verdict.
TEST_F(Traced, TheBuiltInTableAgreesWithExactArithmeticAndScikitLearn) {
    const auto ref =
        reference("", {"det", "proj", "proj_sklearn", "proj_numpy", "covariance", "inverse"});
    ASSERT_EQ(ref.size(), 6u) << "lda_reference.py failed";
    ASSERT_EQ(lda_main(), LDA_DONE);
    const LDA_DATA* d = lda_data();
    for (int i = 0; i < LDA_MAX_OBS; i++) {
        for (int k = 1; k < 4; k++)
            EXPECT_NEAR(d->proj[i], ref[(size_t)k][(size_t)i], 1e-6 * std::fabs(ref[1][(size_t)i]))
                << "observation " << i << " against "
                << (k == 1   ? "exact"
                    : k == 2 ? "sklearn"
                             : "numpy");
        EXPECT_EQ(d->data[0][i], d->proj[i]);
    }
    // our inverse of our covariance against the exact inverse
    double biggest = 0.0;
    for (double x : ref[5])
        biggest = std::max(biggest, std::fabs(x));
    for (int k = 0; k < LDA_MAX_VARS; k++)
        for (int l = 0; l < LDA_MAX_VARS; l++)
            EXPECT_NEAR(d->matrix[k][l], ref[5][(size_t)(k * LDA_MAX_VARS + l)], 1e-6 * biggest);
    EXPECT_EQ(lines_with("Variance/Covariance Matrix"), 1);
    EXPECT_EQ(lines_with("Inverse Var/Cov Matrix"), 1);
    EXPECT_EQ(lines_with("Projections of Row-Points"), 1);
    EXPECT_EQ(lines_with("iErr 0"), 1);
    // the table's 18 rows and the matrices' 2 x 16, then 18 projections
    EXPECT_EQ(lines_matching(R"(^\s*4:\s+\[[ \d]\d\] )"), 18 + 2 * 16);
    EXPECT_EQ(lines_matching(R"(^\s*4:\s+\d+\s+-?\d+\.\d{4}$)"), 18);
    EXPECT_NE(trace().find("[17] 2   770.0   740.0"), std::string::npos);
    EXPECT_NE(trace().find("[ 0] 1     3.0     3.0"), std::string::npos);

    // the exact covariance (as doubles) inverts to the exact determinant
    LDA_DATA* w = lda_data();
    for (int k = 0; k < LDA_MAX_VARS; k++)
        for (int l = 0; l < LDA_MAX_VARS; l++)
            w->matrix[k][l] = ref[4][(size_t)(k * LDA_MAX_VARS + l)];
    const double D = lda_lmtinv(LDA_MAX_VARS, w->pivot_row, w->pivot_col);
    EXPECT_NEAR(D, ref[0][0], 1e-6 * ref[0][0]);
    EXPECT_NEAR(D, 48235.702238020, 1e-6 * 48235.7);
}

// A 3 x 3 matrix whose first pivot is off the diagonal and wins a tie of
// magnitude 4: interchanges on both sides, the exact inverse and the
// determinant with its sign.
TEST(LdaInverse, InterchangesAndTiesGiveTheExactInverse) {
    const auto ref = reference("--matrix", {"matrix", "det", "inverse"});
    ASSERT_EQ(ref.size(), 3u) << "lda_reference.py failed";
    LDA_DATA* d = lda_data();
    for (int k = 0; k < 3; k++)
        for (int l = 0; l < 3; l++)
            d->matrix[k][l] = ref[0][(size_t)(3 * k + l)];
    const double D = lda_lmtinv(3, d->pivot_row, d->pivot_col);
    EXPECT_EQ(d->pivot_row[0], 1); // the later of the two 4s
    EXPECT_EQ(d->pivot_col[0], 2);
    EXPECT_NEAR(D, ref[1][0], 1e-12);
    EXPECT_LT(D, 0.0);
    for (int k = 0; k < 3; k++)
        for (int l = 0; l < 3; l++)
            EXPECT_NEAR(d->matrix[k][l], ref[2][(size_t)(3 * k + l)], 1e-12) << k << ", " << l;
    // a matrix of zeros has no pivot
    for (int k = 0; k < 2; k++)
        for (int l = 0; l < 2; l++)
            d->matrix[k][l] = 0.0;
    EXPECT_EQ(lda_lmtinv(2, d->pivot_row, d->pivot_col), 0.0);
}

// Bad input and a singular matrix, each with what it leaves in the trace.
TEST_F(Traced, BadInputAndASingularMatrix) {
    struct CASE {
        const char* what;
        int N, M, iPrint;
        void (*change)(LDA_DATA*);
        int result;
        const char* verdict; // in the trace; null: none to look for
        bool covariance, inverse, projections, det;
    };
    const CASE cases[] = {
        {"all groups 0", 18, 16, 3, [](LDA_DATA* d) { std::fill(d->group, d->group + 18, 0); },
         LDA_BAD_INPUT, "Bad input, NEFF = 0, 1", false, false, false, false},
        {"a group 3", 18, 16, 3, [](LDA_DATA* d) { d->group[4] = 3; }, LDA_BAD_INPUT,
         "Bad input GP[ 4], 1", false, false, false, false},
        {"a group -1", 18, 16, 3, [](LDA_DATA* d) { d->group[0] = -1; }, LDA_BAD_INPUT,
         "Bad input GP[ 0], 1", false, false, false, false},
        {"group 2 empty", 18, 16, 3, [](LDA_DATA* d) { std::fill(d->group, d->group + 18, 1); },
         LDA_BAD_INPUT, "group 2 empty, 1", false, false, false, false},
        {"N 19", 19, 16, 3, nullptr, LDA_BAD_INPUT, "Bad input N 19, M 16, 1", false, false, false,
         false},
        {"M 17", 18, 17, 3, nullptr, LDA_BAD_INPUT, "Bad input N 18, M 17, 1", false, false, false,
         false},
        {"two identical variables", 18, 3, 3,
         [](LDA_DATA* d) {
             for (int i = 0; i < 18; i++)
                 d->data[2][i] = d->data[1][i];
         },
         LDA_SINGULAR, "Singular Var/Covar, 2", true, false, false, true},
        {"iPrint 0", 18, 16, 0, nullptr, LDA_DONE, nullptr, false, false, false, true},
    };
    for (const CASE& c : cases) {
        lda_main(); // the table and its groups, then the case's change
        write_file(dir.file("slglog.txt"), "");
        SlogReset();
        SlogIni(dir.path().c_str());
        LDA_DATA* d = lda_data();
        if (c.change) c.change(d);
        EXPECT_EQ(lda(c.N, c.M, c.iPrint), c.result) << c.what;
        if (c.verdict) {
            EXPECT_EQ(lines_with(c.verdict), 1) << c.what << "\n" << trace();
        }
        EXPECT_EQ(lines_with("Variance/Covariance Matrix"), c.covariance ? 1 : 0) << c.what;
        EXPECT_EQ(lines_with("Inverse Var/Cov Matrix"), c.inverse ? 1 : 0) << c.what;
        EXPECT_EQ(lines_with("Projections of Row-Points"), c.projections ? 1 : 0) << c.what;
        EXPECT_EQ(lines_matching(R"(^\s*4:\s+D )"), c.det ? 1 : 0) << c.what;
        for (int i = 0; i < 18; i++)
            EXPECT_FALSE(std::isnan(d->proj[i])) << c.what;
    }
}

} // namespace
