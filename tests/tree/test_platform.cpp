// The platform layers' boundary, checked over the source tree: only
// platform/ sees Qt, libxml2, SANE or the toolkit's inner headers, and only
// the TWAIN wrapper sees SANE and its call table. The system's modules, the
// benchmarks, the fuzz targets and the tests of the other layers include
// none of them; the public headers include none either (the toolkit's and
// the wrapper's own tests may look at Qt and SANE, not at the toolkit's
// inner records).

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

const std::regex kQtOrXml(R"(^\s*#\s*include\s*<(Q|libxml/|sane/))");
const std::regex
    kInner(R"(^\s*#\s*include\s*"platform/(toolkit/(nd_internal|nd_handle)|twain/eztw_sane)\.h")");
const std::regex kSane(R"(^\s*#\s*include\s*(<sane/|"platform/twain/eztw_sane\.h"))");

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
                               "tests/reports",
                               "tests/acquisition"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(includes(folder, kQtOrXml), std::vector<std::string>{});
        EXPECT_EQ(includes(folder, kInner), std::vector<std::string>{});
    }
    EXPECT_EQ(includes("tests/toolkit", kInner), std::vector<std::string>{});
    for (const char* folder : {"platform/toolkit", "platform/win", "tests/toolkit"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(includes(folder, kSane), std::vector<std::string>{});
    }
}

TEST(Layers, ThePublicPlatformHeadersIncludeNoQtNorSane) {
    int headers = 0;
    for (const char* folder : {"platform/toolkit", "platform/twain"}) {
        fs::path dir = fs::path(TARVEX_SOURCE_DIR) / folder;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (e.path().extension() != ".h" || name == "nd_internal.h" || name == "eztw_sane.h")
                continue;
            headers++;
            SCOPED_TRACE(name);
            std::ifstream in(e.path());
            std::string line;
            while (std::getline(in, line)) {
                EXPECT_FALSE(std::regex_search(line, kQtOrXml)) << line;
                EXPECT_FALSE(std::regex_search(line, kInner)) << line;
            }
        }
    }
    EXPECT_GE(headers, 10);
}

} // namespace
