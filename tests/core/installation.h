// installation.h - a test installation: the fixture ini folder copied into
// a fresh temporary folder, which is the current folder while the object
// lives (the read-only ini file is read from the current folder).
#pragma once

#include "tests/support/test_util.h"

#include <string>
#include <vector>

class Installation {
  public:
    Installation();
    ~Installation();
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // The writeable folder as the ini files name it, with its '/'.
    std::string writeable() const { return dir_.path() + "/writeable/"; }
    // set_write_dir: replaces tarvex7.ini with the fixture's entries and
    // write_dir as WriteDir ("" leaves WriteDir out).
    void set_write_dir(const std::string& write_dir);
    // setup: SetupIniFileName in this installation.
    int setup();

  private:
    TempDir dir_;
    std::string old_cwd_;
};

// Out-log lines caught in place of the real out-log.
void outlog_capture_start();
const std::vector<std::string>& outlog_lines();
