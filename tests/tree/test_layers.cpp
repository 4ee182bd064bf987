// test_layers.cpp - the code's layers hold: every source folder is in the
// layer table (layers.txt), no include points into a higher layer, and no
// library appears twice on a link line of the build.

#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// LAYERS: the table: folder -> layer rank (0 = bottom), and the names.
struct LAYERS {
    std::map<std::string, int> rank;
    std::vector<std::string> names;
};

LAYERS read_table(const std::string& text) {
    LAYERS t;
    std::istringstream in(text);
    std::string line;
    static const std::regex kRow(R"(^([a-z]+):(.*)$)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, kRow)) continue;
        t.names.push_back(m[1]);
        std::istringstream folders(m[2].str());
        std::string f;
        while (folders >> f)
            t.rank[f] = (int)t.names.size() - 1;
    }
    return t;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// VIOLATION: one include that points up, or a folder not in the table.
struct VIOLATION {
    std::string where, what;
};

// check_tree: the violations of the sources below root (the folders of the
// table's layers and any other folder holding .cpp or .h files, except the
// tests, benchmarks, fuzz targets and build trees, which may include any
// layer).
std::vector<VIOLATION> check_tree(const fs::path& root, const LAYERS& t) {
    static const std::set<std::string> kFree = {"tests", "bench", "fuzz", "build", "scripts",
                                               "docs",  "cmake", "resources"};
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<VIOLATION> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path rel = fs::relative(it->path(), root);
        const std::string first = rel.begin()->string();
        if (it->is_directory() && (kFree.count(first) || first[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string folder = rel.parent_path().generic_string();
        auto own = t.rank.find(folder);
        if (own == t.rank.end()) {
            out.push_back({rel.generic_string(), "its folder " + folder + " is in no layer"});
            continue;
        }
        std::istringstream lines(read(it->path()));
        std::string line;
        for (int n = 1; std::getline(lines, line); n++) {
            std::smatch m;
            if (!std::regex_search(line, m, kInclude)) continue;
            const std::string header = m[1];
            const std::string hfolder = fs::path(header).parent_path().generic_string();
            auto target = t.rank.find(hfolder);
            if (target == t.rank.end()) continue; // not one of ours (checked where it lives)
            if (target->second > own->second)
                out.push_back({rel.generic_string() + ":" + std::to_string(n),
                               "includes \"" + header + "\" of layer " + t.names[target->second] +
                                   " from layer " + t.names[own->second]});
        }
    }
    return out;
}

std::string describe(const std::vector<VIOLATION>& v) {
    std::string s;
    for (const VIOLATION& x : v)
        s += "  " + x.where + ": " + x.what + "\n";
    return s;
}

TEST(Layers, NoIncludePointsIntoAHigherLayer) {
    LAYERS t = read_table(read(fs::path(TARVEX_SOURCE_DIR) / "layers.txt"));
    ASSERT_GE(t.names.size(), 3u) << "layers.txt holds no layers";
    std::vector<VIOLATION> v = check_tree(TARVEX_SOURCE_DIR, t);
    EXPECT_TRUE(v.empty()) << v.size() << " violations:\n" << describe(v);
}

// The check itself: a small tree with one include up, one down, one within
// a layer and one folder the table does not name.
TEST(Layers, TheCheckFindsWhatPointsUp) {
    TempDir dir;
    fs::path root = dir.path();
    auto put = [&](const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    };
    put("low/a.h", "#pragma once\n");
    put("low/a.cpp", "#include \"low/a.h\"\n#include \"high/b.h\"\n");
    put("high/b.h", "#include \"low/a.h\"\n#include <vector>\n");
    put("high/ui/c.cpp", "  #  include \"high/b.h\"\n#include \"other/x.h\"\n");
    put("stray/d.cpp", "#include \"low/a.h\"\n");
    put("tests/t.cpp", "#include \"high/ui/c.h\"\n");
    LAYERS t = read_table("# comment\nlow: low\nhigh: high high/ui\n");
    std::vector<VIOLATION> v = check_tree(root, t);
    ASSERT_EQ(v.size(), 2u) << describe(v);
    std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.where < b.where; });
    EXPECT_EQ(v[0].where, "low/a.cpp:2");
    EXPECT_EQ(v[0].what, "includes \"high/b.h\" of layer high from layer low");
    EXPECT_EQ(v[1].where, "stray/d.cpp");
}

// No library of ours appears twice on any link line of the build (the
// layer libraries form a chain, so none needs repeating).
TEST(Layers, NoLibraryIsLinkedTwice) {
    fs::path ninja = fs::path(TARVEX_BINARY_DIR) / "build.ninja";
    if (!fs::exists(ninja)) GTEST_SKIP() << "not a Ninja build";
    std::istringstream lines(read(ninja));
    std::string line;
    int checked = 0;
    static const std::regex kLib(R"(([A-Za-z0-9_/.-]+\.a)\b)");
    while (std::getline(lines, line)) {
        if (line.rfind("  LINK_LIBRARIES = ", 0) != 0) continue;
        checked++;
        std::map<std::string, int> seen;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), kLib);
             it != std::sregex_iterator(); ++it)
            seen[(*it)[1]]++;
        for (auto& [lib, n] : seen)
            EXPECT_EQ(n, 1) << lib << " appears " << n << " times on: " << line;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
