/*
 * Builds a throwaway installation on disk and runs the main window inside it for tests. open()
 * creates the TestInstall, enters its directory, loads the resources, resets the shared ZO_INFO
 * and only then activates the window. TearDown() undoes this in reverse, while load_image() and
 * unload_unsaved() change the image held in that same ZO_INFO.
 */
#include "tests/mainwin/ui/mainwin_fixture.h"

#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/zo_argv.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TestInstall::TestInstall(const std::string& extra_ini, bool with_ini) {
    fs::create_directories(dir_.path() + "/writeable");
    fs::create_directories(dir_.path() + "/SLOG");
    if (with_ini)
        write_file(file("tarvex7.ini"), "[ZO34]\nCompany=Example Lab\nHelpDir=help/\n"
                                        "HomeDir=home/\nSplash=,\nTitle=Tarvex Test\n"
                                        "WriteDir=" +
                                            writeable() + "\n");
    write_file(file("writeable/tarvexw.ini"), "[ZO34]\n" + extra_ini + "\n");
    fs::copy_file(TARVEX_SOURCE_DIR "/resources/zo.dat", file("zo.dat"));
    write_file(file("SLOG/slgmtch.txt"), "0-7 *\n");
    setenv("HOME", dir_.path().c_str(), 1);
}

// Must run before relative names such as "zo.dat" are opened. The saved directory also tells the
// destructor that there is one to restore; with setup false the ini lookup is skipped and 1
// returned.
int TestInstall::enter(bool setup) {
    old_cwd_ = fs::current_path().string();
    fs::current_path(dir_.path());
    return setup ? SetupIniFileName() : 1;
}

TestInstall::~TestInstall() {
    // Leaves the directory before the member dir_ is destroyed.
    if (!old_cwd_.empty()) fs::current_path(old_cwd_);
}

void MainWindow::open(int single_mode, int elisa, int nsf, int zebra, int developer) {
    test_app();
    install = new TestInstall;
    ASSERT_TRUE(install->enter());
    ASSERT_TRUE(ndres_open("zo", "zo.dat"));
    g_SingleMode = single_mode;
    g_bElisa = elisa;
    g_bNSF = nsf;
    g_bZebra = zebra;
    g_bDeveloper = developer;
    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    zo_info_init(info);
    win = zo_main_activate(single_mode);
    ASSERT_NE(win, nullptr);
    // Modes 2 and 3 sit in swapped button positions: mode 2 takes child 3. A single_mode outside 0
    // to 3 selects mode 0 here, though zo_main_activate still gets the raw value.
    static const int kButton[4] = {0, 1, 3, 2};
    int mode = single_mode >= 0 && single_mode <= 3 ? single_mode : 0;
    zo_analysis_set(mode, child(ZO_MAIN_MODES, kButton[mode]));
}

void unload_unsaved() {
    ZO_INFO* info = zo_get_info_ptr();
    if (info->img_ptr && info->img_ptr->icon) {
        // Cleared first, so the unload does not see an edited image.
        info->img_edited = 0;
        zo_unload_image();
    }
}

void MainWindow::TearDown() {
    ZO_INFO* info = zo_get_info_ptr();
    if (info->img_ptr && info->img_ptr->icon) {
        ndres_pixmap_free(info->img_ptr->icon);
        info->img_ptr->icon = nullptr;
    }
    if (ndvgm_window_is_alive(win)) ndvgm_window_destroy(win);
    // Last, because it restores the working directory that the window ran in.
    delete install;
}

ND_WIDGET MainWindow::child(int i) {
    return ndres_child(win, i);
}

ND_WIDGET MainWindow::child(int i, int j) {
    return ndres_child(ndres_child(win, i), j);
}

void MainWindow::load_image(int32_t w, int32_t h, int32_t zoom, double res_factor) {
    ZO_INFO* info = zo_get_info_ptr();
    ASSERT_NE(info->img_ptr, nullptr);
    info->img_ptr->icon = ndvgm_pixmap_new();
    info->img_ptr->width = w;
    info->img_ptr->height = h;
    info->img_ptr->zoom = info->img_ptr->new_zoom = zoom;
    info->img_ptr->res_factor = res_factor;
    ND_WIDGET area = zo_get_image_area();
    SAREA_SCROLL rec{};
    // Negative zoom shrinks: 320 x 240 becomes 640 x 480 at 2 and 160 x 120 at -2. Zoom must not
    // be 0, which would divide by zero.
    int32_t zw = zoom >= 1 ? w * zoom : w / -zoom, zh = zoom >= 1 ? h * zoom : h / -zoom;
    rec.extent = {0, 0, zw, zh};
    ndtkit_sarea_set_extent(area, &rec);
}
