// test_util.h - small helpers shared by the tests: temporary folders and
// whole-file reads and writes.
#pragma once

#include <string>

// TempDir: a fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// test_app: makes the GUI application object (offscreen under ./test).
void test_app();
