// plot_oracle.h - runs plot_oracle.py into a fresh folder once per test
// program and hands its answer lines, split into words, to the profile,
// view and histogram tests.
#pragma once

#include "tests/support/test_util.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct PlotOracle {
    TempDir dir;
    std::vector<std::vector<std::string>> lines; // every answer line
    int status = -1;                             // the oracle's exit status

    PlotOracle() {
        std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/display/plot_oracle.py '" +
                          dir.path() + "'";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return;
        std::string out;
        char chunk[4096];
        for (size_t got; (got = fread(chunk, 1, sizeof chunk, p)) > 0;)
            out.append(chunk, got);
        status = pclose(p);
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string s; words >> s;)
                w.push_back(s);
            if (!w.empty()) lines.push_back(w);
        }
    }

    // of: the answer lines whose first word is kind.
    std::vector<std::vector<std::string>> of(const std::string& kind) const {
        std::vector<std::vector<std::string>> r;
        for (const auto& l : lines)
            if (l[0] == kind) r.push_back(l);
        return r;
    }

    static const PlotOracle& get() {
        static PlotOracle oracle;
        return oracle;
    }
};
