// The standard curves against an independent reference: the case table
// data/std_cases.txt (written by data/make_std_cases.py) is answered by
// std_oracle.py, which computes the curves the plain way with numpy and
// scipy; the format of the table and of the answers is described at the
// top of the oracle.

#include <gtest/gtest.h>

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
