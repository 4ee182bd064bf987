// blot_window.h - the main window of a blot installation with one of the
// dot blots of data/make_blots.py open at zoom 1 from the image's origin
// (an area point is an image pixel), and the steps a user takes on it.
#pragma once

#include "assays/bl_coord.h"
#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/assays/blot_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <string>

class BlotWindow : public MainWindow {
  public:
    ND_WIDGET window() const { return win; }
    std::string trace() const { return install->trace(); }
    // traced: how often text stands in the trace
    int traced(const std::string& text) const {
        const std::string t = trace();
        int n = 0;
        for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1))
            n++;
        return n;
    }
    void open_blot(const std::string& name) {
        ASSERT_FALSE(blot_fixture::folder().empty()) << "make_blots.py failed";
        open(SM_BLOT);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        path = blot_fixture::image(name);
        ndtest_answer_files({path});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        ASSERT_EQ(ndtest_pending(), 0);
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
        info->selection_mode = ZO_SEL_OBJECTS;
        ndtest_clear_alerts();
    }
    void TearDown() override {
        zo_close_all_panels();
        if (info && info->img_ptr && info->img_ptr->icon) {
            info->img_edited = 0;
            zo_unload_image();
        }
        MainWindow::TearDown();
    }
    void click(int x, int y, int button = 1, bool shift = false, bool twice = false) {
        ndtest_click(area, {x, y}, button, shift ? NDMOD_SHIFT : 0, twice);
    }
    void move(int x, int y) { ndtest_move(area, {x, y}); }
    // define: Define with the grid information panel answered (rows and
    // columns as typed, the manual background choice); false when the
    // panel did not come.
    void define(const char* rows, const char* cols, bool manual = false, bool no_quant = false) {
        ndtest_answer_modal([=](ND_WIDGET w) {
            ndtest_type(ndres_child(w, 0), rows);
            ndtest_type(ndres_child(w, 1), cols);
            ND_WIDGET group = ndres_child(w, 2);
            ndtest_press(ndres_child(group, manual ? 1 : 0));
            ND_WIDGET toggle = ndres_child(w, 5);
            if ((ndtkit_toggle_get(toggle) != 0) != no_quant) ndtest_press(toggle);
            ndtest_press_child(w, 3);
        });
        ndtest_menu(win, ZO_CMD_DEFINE);
    }
    // grid: Define, then the three corners clicked.
    void grid(const char* rows, const char* cols, int ulx, int uly, int urx, int ury, int lrx,
              int lry) {
        define(rows, cols);
        click(ulx, uly);
        click(urx, ury);
        click(lrx, lry);
    }
    // value: the next standard value prompt answered with text (null:
    // Cancel).
    static void value(const char* text) {
        ndtest_answer_modal([=](ND_WIDGET w) {
            if (!text) {
                ndtest_press_child(w, 2);
                return;
            }
            ndtest_type(ndres_child(w, 0), text);
            ndtest_press_child(w, 1);
        });
    }
    std::string alert_text(int n) const { return ndres_string("zo_msg", "StrL1", n); }
    int alerts_with(int n) const {
        int k = 0;
        for (const NdShownAlert& a : ndtest_alerts())
            k += a.text == alert_text(n);
        return k;
    }

    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
    std::string path;
};
