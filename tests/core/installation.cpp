/*
 * Sets up a throwaway installation for tests and catches out-log lines. The constructor copies the
 * fixture and moves the whole process into the copy, which setup depends on. Caught lines gather
 * in one static list until outlog_capture_start empties it.
 */
#include "tests/core/installation.h"

#include "core/kx_ini.h"
#include "core/mh_alert.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

Installation::Installation() {
    fs::copy(TARVEX_TEST_DATA "/ini", dir_.path(), fs::copy_options::recursive);
    old_cwd_ = fs::current_path().string();
    fs::current_path(dir_.path());
}

Installation::~Installation() {
    // Leaves the folder before dir_ is destroyed, since members go after this body.
    fs::current_path(old_cwd_);
}

void Installation::set_write_dir(const std::string& write_dir) {
    std::string ini = "[ZO34]\nCompany=Example Lab\nHelpDir=help\nHomeDir=home/\n"
                      "Splash=DejaVu Sans,400,300\nTitle=Tarvex Test\n";
    if (!write_dir.empty()) ini += "WriteDir=" + write_dir + "\n";
    write_file(file("tarvex7.ini"), ini);
}

int Installation::setup() {
    return SetupIniFileName();
}

static std::vector<std::string> s_lines;

static void capture(const char*, const char* format, ...) {
    char line[2048];
    va_list ap;
    va_start(ap, format);
    // Cuts a line at 2047 characters.
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    s_lines.push_back(line);
}

void outlog_capture_start() {
    s_lines.clear();
    mh_set_outlog(capture);
}

const std::vector<std::string>& outlog_lines() {
    return s_lines;
}
