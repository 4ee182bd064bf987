// mainwin_fixture.h - a test installation in a fresh temporary folder (its
// read-only ini file, writeable folder, the program's resource file and a
// trace match file), and the program's real main window built in it for
// an installation mode.
#pragma once

#include "tests/support/test_util.h"

#include "platform/toolkit/ndtypes.h"

#include <gtest/gtest.h>

#include <string>

// TestInstall: the folder with tarvex7.ini (the six required entries and
// an empty splash), writeable/tarvexw.ini (with the extra lines given, e.g.
// "SingleMode=colony"), zo.dat and SLOG/slgmtch.txt (every name traced).
// HOME points into the folder, so traces stay there.
class TestInstall {
  public:
    explicit TestInstall(const std::string& extra_ini = "", bool with_ini = true);
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string writeable() const { return dir_.path() + "/writeable/"; }
    std::string trace() const { return read_file(file("SLOG/slglog.txt")); }
    // enter: makes the folder the current folder (until the object goes)
    // and, with setup, sets up its ini files in this process; 1 when they
    // are usable.
    int enter(bool setup = true);
    ~TestInstall();

  private:
    TempDir dir_;
    std::string old_cwd_;
};

// An installation kind: the mode globals a start-up gives it.
struct INSTALL_KIND {
    const char* name; // the SingleMode word, "none" for no entry
    int single_mode, zebra, elisa, nsf;
};

// unload_unsaved: unloads the image shown, dropping its changes without a
// question; nothing when no image is shown.
void unload_unsaved();

// MainWindow: the main window of one installation kind, built with
// zo_main_activate in a test installation, its mode set as start-up sets
// it. The window is closed (if still open) when the test ends.
class MainWindow : public ::testing::Test {
  protected:
    void open(int single_mode, int elisa = 0, int nsf = 0, int zebra = 0, int developer = 0);
    void TearDown() override;
    // child i of the window, and child j of child i
    ND_WIDGET child(int i);
    ND_WIDGET child(int i, int j);
    // load_image: makes the record look as if an image of w x h pixels is
    // loaded at zoom, shown in the image area.
    void load_image(int32_t w, int32_t h, int32_t zoom, double res_factor = 1.0);

    TestInstall* install = nullptr;
    ND_WIDGET win = nullptr;
};
