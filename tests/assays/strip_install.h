// strip_install.h - what the strip data tests share: a strip installation
// in a fresh temporary folder (tarvex7.ini, a writeable folder with
// tarvexw.ini holding the extra lines given), made the current folder and
// set up in this process; the independent layout database reader run on a
// file; a shell command's output.
#pragma once

#include "core/kx_ini.h"
#include "tests/support/test_util.h"

#include <cstdio>
#include <filesystem>
#include <string>

class StripInstall {
  public:
    explicit StripInstall(const std::string& extra_ini = "") {
        std::filesystem::create_directories(dir_.file("writeable"));
        write_file(dir_.file("tarvex7.ini"),
                   "[ZO34]\nCompany=Example Lab\nHelpDir=help\nHomeDir=home/\n"
                   "Splash=DejaVu Sans,400,300\nTitle=Tarvex Test\nWriteDir=" +
                       dir_.file("writeable") + "/\n");
        write_file(dir_.file("writeable/tarvexw.ini"), "[ZO34]\n" + extra_ini);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        ok_ = SetupIniFileName();
    }
    ~StripInstall() { std::filesystem::current_path(old_); }
    int ok() const { return ok_; }
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string writeable(const std::string& name = "") const {
        return dir_.file("writeable/" + name);
    }

  private:
    TempDir dir_;
    std::filesystem::path old_;
    int ok_ = 0;
};

// shell: the standard output of a command, and its status in *status.
inline std::string shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int r = pclose(p);
    if (status) *status = r;
    return out;
}

inline const std::string kLayoutDbPy =
    "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/assays/layoutdb.py ";
