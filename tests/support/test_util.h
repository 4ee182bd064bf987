// test_util.h - small helpers shared by the tests: temporary folders,
// whole-file reads and writes, and running a helper program.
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
// long_path: a path of exactly length characters naming name in folder or
// in folders made below it (none longer than 200 characters), so that a
// path too long for a record's field still names a place that can be
// written. Empty when length leaves no room for it.
std::string long_path(const std::string& folder, size_t length, const std::string& name);
void write_file(const std::string& path, const std::string& bytes);
// test_app: makes the GUI application object (offscreen under ./test).
void test_app();
// run_command: runs a shell command; its exit status (-1 when it could not
// run or was killed) and, when out is given, its standard output.
int run_command(const std::string& command, std::string* out);
