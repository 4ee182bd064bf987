// road_fixture.h - the road gel of tests/mainwin/data/road_gel.py (360 x
// 300 pixels, six lanes: bodies of 50 on a ground of 20, Gaussian bands)
// opened in the program's main window with File Open, shown at zoom 1 from
// its origin (a point of the image area is an image pixel), and the
// block of six lanes a user makes over it with Define and Find Bands.
#pragma once

#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_wrinf.h"
#include "lanes/ui/ln_panels.h"
#include "mainwin/ui/fd_bnd.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class RoadGel : public MainWindow {
  protected:
    static constexpr int32_t kW = 360, kH = 300;

    // SetUp: the main window of an installation of every mode, the gel
    // written into the test's folder and opened in 1-D mode
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        const std::string script = TARVEX_SOURCE_DIR "/tests/mainwin/data/road_gel.py";
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.path() + "'").c_str()),
                  0);
        path = dir.file("road.tvx");
        info->analysis_mode = ZO_BANDS;
        open_image(path);
        info->selection_mode = ZO_SEL_OBJECTS;
    }
    void TearDown() override {
        zo_close_all_panels();
        unload_unsaved();
        MainWindow::TearDown();
    }
    // write_info: the image-information file of an image of the gel's size
    // at 85 x 10^-3 mm a pixel, with lookup when one is given
    static void write_info(const std::string& image, IMGINTINFO* lookup = nullptr) {
        IMG_INFO ii{};
        ii.width = ii.original_width = kW;
        ii.height = ii.original_height = kH;
        ii.bytes = 1;
        ii.x_resolution = ii.y_resolution = 85;
        ii.x_scale = ii.y_scale = -3;
        ii.max_value = 255;
        ANALYSIS_ITEM items[] = {{AT_IMG_INFO, &ii, nullptr}, {AT_IMG_LOOKUP, lookup, nullptr}};
        ANALYSIS_ITEM* list[] = {&items[0], &items[1]};
        ASSERT_EQ(io_write_inf(image.c_str(), list, lookup ? 2 : 1), 0);
    }
    // open_image: File Open of the native image at image (its information
    // written first), at zoom 1 from the origin; the alerts so far cleared
    void open_image(const std::string& image) {
        write_info(image);
        ndtest_answer_files({image});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
        ndtest_clear_alerts();
    }
    // find_bands: Define with a block of six lanes, its corners clicked
    // round the gel, then the Find Bands panel's OK
    void find_bands() {
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtest_press(ndres_child(ndres_child(w, LN_INFO_CHOICE), 1));
            ndtest_type(ndres_child(w, LN_INFO_COUNT), "6");
            ndtkit_toggle_set(ndres_child(w, LN_INFO_EVENLY), 0);
            ndtest_press(ndres_child(w, LN_INFO_OK));
        });
        ndtest_menu(win, ZO_CMD_DEFINE);
        for (ND_POINT p : {ND_POINT{15, 30}, {345, 30}, {345, 285}, {15, 285}})
            ndtest_click(area, p);
        ASSERT_NE(zo_fd_band_window(), nullptr);
        ndtest_press_child(zo_fd_band_window(), 0);
        ASSERT_EQ(info->find_bands_done, 1);
    }

    TempDir dir;
    std::string path;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};
