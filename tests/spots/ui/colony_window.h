// colony_window.h - the main window in the colony mode with a rack of
// data/make_plates.py open at zoom 1 (a point of the image area is an image
// pixel), and the gestures of plates by hand: Define answered through the
// layout panel, circles and blocks dragged and clicked, the plates of the
// record read back.
#pragma once

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "spots/info/zo_colony.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline const std::string kPlateData = TARVEX_SOURCE_DIR "/tests/spots/data/make_plates.py";

// draw_plates: the plates named drawn into folder, each with a copy as
// NAMEb, the next image of its rack.
inline void draw_plates(const std::string& folder, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names)
        list += " " + n;
    ASSERT_EQ(std::system(
                  ("/usr/bin/python3 '" + kPlateData + "' '" + folder + "'" + list + " > /dev/null")
                      .c_str()),
              0);
    for (const std::string& n : names)
        for (const char* ext : {".tvx", ".tvi"})
            std::filesystem::copy_file(folder + "/" + n + ext, folder + "/" + n + "b" + ext,
                                       std::filesystem::copy_options::overwrite_existing);
}

class ColonyWindow : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_COLONY);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        zo_close_all_panels();
        unload_unsaved();
        MainWindow::TearDown();
    }
    // open_image: the image at path (any image there unloaded unsaved), at
    // zoom 1 from the origin, objects selection.
    void open_image(const std::string& path) {
        unload_unsaved();
        ndtest_answer_files({path});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
        ASSERT_EQ(info->analysis_mode, ZO_COLONIES);
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
        info->selection_mode = ZO_SEL_OBJECTS;
        ndtest_clear_alerts();
    }

    // define: Define with the layout panel answered by steps (null: the
    // panel is not expected).
    void define(std::function<void(ND_WIDGET)> steps) {
        if (steps) ndtest_answer_modal(std::move(steps));
        ndtest_menu(win, ZO_CMD_DEFINE);
    }
    // block_answer: the layout panel answered rows x columns, OK.
    static std::function<void(ND_WIDGET)> block_answer(const char* rows, const char* cols) {
        return [rows, cols](ND_WIDGET w) {
            ndtest_press(ndres_child(ndres_child(w, 3), 2));
            ndtest_type(ndres_child(w, 0), rows);
            ndtest_type(ndres_child(w, 4), cols);
            ndtest_press_child(w, 1);
        };
    }
    static std::function<void(ND_WIDGET)> choice_answer(int radio) {
        return [radio](ND_WIDGET w) {
            ndtest_press(ndres_child(ndres_child(w, 3), radio));
            ndtest_press_child(w, 1);
        };
    }
    // layout_answer: the layout panel's toggle pressed with path picked,
    // then OK; label: the toggle's text after the pick.
    static std::function<void(ND_WIDGET)> layout_answer(const std::string& path,
                                                        std::string* label) {
        return [path, label](ND_WIDGET w) {
            ndtest_answer_files({path});
            ndtest_press_child(w, 5);
            char text[256] = "";
            ndtkit_text_get(ndres_child(w, 5), text, sizeof text);
            if (label) *label = text;
            ndtest_press_child(w, 1);
        };
    }
    void drag(ND_POINT from, ND_POINT to, int modifiers = 0) {
        ND_POINT mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        ndtest_drag(area, {from, mid, to}, 1, modifiers);
    }
    // circle: a drag across the diameter of the circle at (x, y).
    void circle(int x, int y, int radius) { drag({x - radius, y}, {x + radius, y}); }
    void click(int x, int y, int button = 1, int modifiers = 0) {
        ndtest_click(area, {x, y}, button, modifiers);
    }
    ND_WIDGET block_panel() { return ndtest_find_window("col_block", "col_block_win"); }
    void ok_block() {
        ND_WIDGET p = block_panel();
        ASSERT_NE(p, nullptr);
        ndtest_press_child(p, 5);
    }
    // plates: x, y, radius and number of each plate, in list order.
    std::vector<std::array<int, 4>> plates() const {
        std::vector<std::array<int, 4>> v;
        if (!info->regions) return v;
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
            v.push_back({r->x_loc, r->y_loc, r->radius, r->region_number});
        return v;
    }
    // draw_rack_block: Define as a block of 2 x 3 with a drag over plate
    // (1, 1), a click on the top row's last centre and one on the bottom
    // row's first; radius: the plates' radius.
    void draw_rack_block(int radius = 56) {
        define(block_answer("2", "3"));
        ASSERT_EQ(zo_get_state(), ADDING_PLATES);
        circle(70, 75, radius);
        ASSERT_EQ(zo_get_state(), DEFINING_PLATE_BLOCK);
        click(350, 70);
        click(72, 225);
    }

    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};
