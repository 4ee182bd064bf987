// The toolkit layer's boundary, checked over the source tree: only
// platform/ sees Qt, libxml2 or the toolkit's inner headers. The system's
// modules, the benchmarks, the fuzz targets and the tests of the other
// layers include none of them; the toolkit's public headers include none
// either (its own tests may look at Qt, but not at its inner records).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The lines of the C++ sources under root/folder that include a header
// matching pattern, as "path: line".
std::vector<std::string> includes(const std::string& folder, const std::regex& pattern) {
    std::vector<std::string> found;
    fs::path dir = fs::path(TARVEX_SOURCE_DIR) / folder;
    if (!fs::exists(dir)) return found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line))
            if (std::regex_search(line, pattern))
                found.push_back(fs::relative(e.path(), TARVEX_SOURCE_DIR).string() + ": " + line);
    }
    return found;
}

const std::regex kQtOrXml(R"(^\s*#\s*include\s*<(Q|libxml/))");
const std::regex kInner(R"(^\s*#\s*include\s*"platform/toolkit/(nd_internal|nd_handle)\.h")");

TEST(Layers, QtAndTheToolkitsInnerHeadersStayInPlatform) {
    for (const char* folder : {"core",
                               "imagefiles",
                               "display",
                               "mainwin",
                               "calibration",
                               "lanes",
                               "spots",
                               "assays",
                               "reports",
                               "acquisition",
                               "app",
                               "bench",
                               "fuzz",
                               "tests/support",
                               "tests/core",
                               "tests/imagefiles",
                               "tests/display",
                               "tests/mainwin",
                               "tests/calibration",
                               "tests/lanes",
                               "tests/spots",
                               "tests/assays",
                               "tests/reports"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(includes(folder, kQtOrXml), std::vector<std::string>{});
        EXPECT_EQ(includes(folder, kInner), std::vector<std::string>{});
    }
    EXPECT_EQ(includes("tests/toolkit", kInner), std::vector<std::string>{});
}

TEST(Layers, ThePublicToolkitHeadersIncludeNoQt) {
    fs::path dir = fs::path(TARVEX_SOURCE_DIR) / "platform/toolkit";
    int headers = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (e.path().extension() != ".h" || name == "nd_internal.h") continue;
        headers++;
        SCOPED_TRACE(name);
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            EXPECT_FALSE(std::regex_search(line, kQtOrXml)) << line;
            EXPECT_FALSE(std::regex_search(line, kInner)) << line;
        }
    }
    EXPECT_GE(headers, 8);
}

} // namespace
