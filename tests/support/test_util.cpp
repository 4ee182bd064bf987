/*
 * Gives tests scratch folders, whole-file input and output, paths of a chosen length and the
 * results of shell commands. A TempDir owns its folder, so paths taken from it go stale once the
 * object is destroyed. The other helpers keep no state between calls, and a file that cannot be
 * opened reads as an empty string.
 */
#include "tests/support/test_util.h"

#include "platform/toolkit/ndcore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tarvex-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string long_path(const std::string& folder, size_t length, const std::string& name) {
    const size_t fixed = folder.size() + 1 + name.size(); // folder, '/', name
    if (length < fixed || length - fixed == 1) return "";
    // the rest is folders of "d...d/", each of 2 to 201 characters
    size_t rest = length - fixed;
    std::string path = folder;
    // Rounds up so that no part exceeds 201 characters with its slash; dividing by the parts still
    // to come spreads the remainder, so 403 becomes 134, 134 and 135.
    const size_t parts = (rest + 200) / 201;
    for (size_t i = 0; i < parts; i++) {
        const size_t take = rest / (parts - i);
        path += "/" + std::string(take - 1, (char)('a' + i % 26));
        rest -= take;
    }
    fs::create_directories(path);
    path += "/" + name;
    return path.size() == length ? path : "";
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

void test_app() {
    ndcore_init();
}

int run_command(const std::string& command, std::string* out) {
    if (out) out->clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char chunk[8192];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        if (out) out->append(chunk, got);
    const int status = pclose(p);
    // The exit code sits above the low byte of the wait status: 768 becomes 3, while 9, a death by
    // SIGKILL, becomes -1.
    return status == 0 ? 0 : (status > 0 && status % 256 == 0 ? status / 256 : -1);
}
