// The display enhancement panel on an open image: the spectrum map
// disables both sliders; a one-percent move leaves the display alone and a
// two-percent move gives the displayed image the palette of the new
// setting; Cancel shows the opening setting again, Escape keeps what is
// shown and stores nothing, Reset goes back to the first opening of the
// run; OK stores map, level and width.

#include "tests/mainwin/ui/mainwin_fixture.h"

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "display/ih_cmap.h"
#include "display/ih_image.h"
#include "display/info/zo_dib_bits.h"
#include "core/info/zo_prefs.h"
#include "mainwin/ui/enh_disp.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_menu.h"
#include "mainwin/ui/zo_image.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/image_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

enum { MAP = 0, WIDTH = 1, LEVEL = 3, OK = 5, RESET = 6, CANCEL = 7 };

struct SETTING {
    int map, level, width;
    bool operator==(const SETTING&) const = default;
};

SETTING shown() {
    SETTING s{};
    ih_cmap_get(&s.map, &s.level, &s.width);
    return s;
}

class DisplayEnhancement : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        std::snprintf(info->loc_images, sizeof info->loc_images, "%s/", dir.path().c_str());
        const std::string path = write_image(dir, "gel", 32, 24);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "gel.tvx");
        zo_load_image(win);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon && info->img_ptr->memory_image);
        ih_cmap_set(info->img_ptr->memory_image, 0, 50, 100);
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    // run: opens the panel with steps as the user's work in it; the panel
    // is shown once, never hidden and shown again to be made modal.
    static void run(std::function<void(ND_WIDGET)> steps) {
        ndtest_answer_modal([steps](ND_WIDGET w) {
            int hides = -1;
            EXPECT_EQ(ndtest_window_shows(w, &hides), 1);
            EXPECT_EQ(hides, 0);
            steps(w);
        });
        zo_enh_disp_activate();
        EXPECT_EQ(ndtest_count_windows("enh_disp", "enh_disp_win"), 0);
    }
    static int slider_value(int percent) { return percent; } // the sliders run 0..100
    // palette_is_shown: the displayed image, its zoomed view and the display
    // bitmap all carry ih_cmap_rgb of the current setting.
    void expect_palette_of_setting() {
        ND_IMAGE mem = info->img_ptr->memory_image;
        const auto* dib = (const ZO_DIB_INFO*)info->dib_info;
        ASSERT_NE(dib, nullptr);
        for (int i : {0, 1, 77, 128, 200, 255}) {
            RGB16 want;
            ih_cmap_rgb(&want, i);
            ND_RGB16 got{}, zoomed{};
            ndvgm_image_get_palette_entry(mem, i, &got);
            ndvgm_image_get_palette_entry(info->img_ptr->zoom_image, i, &zoomed);
            EXPECT_EQ(got.red, want.red) << i;
            EXPECT_EQ(got.green, want.green) << i;
            EXPECT_EQ(got.blue, want.blue) << i;
            EXPECT_EQ(zoomed.red, want.red) << i;
            EXPECT_EQ(dib->colors[i].red, want.red >> 8) << i;
            EXPECT_EQ(dib->colors[i].blue, want.blue >> 8) << i;
        }
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
};

TEST_F(DisplayEnhancement, TheSpectrumMapDisablesBothSliders) {
    run([](ND_WIDGET w) {
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, LEVEL)));
        ndtest_choose(ndres_child(w, MAP), CMAP_SPECTRUM);
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, LEVEL)));
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, WIDTH)));
        EXPECT_EQ(shown().map, CMAP_SPECTRUM);
        ndtest_choose(ndres_child(w, MAP), CMAP_HEAT);
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, LEVEL)));
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(w, WIDTH)));
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(shown().map, CMAP_HEAT);
}

TEST_F(DisplayEnhancement, OnePercentLeavesTheDisplayTwoPercentRepaintsIt) {
    run([this](ND_WIDGET w) {
        // the controls show the display's setting
        EXPECT_EQ(ndtkit_option_get_index(ndres_child(w, MAP)), 0);
        EXPECT_EQ(ndtkit_slider_get_value(ndres_child(w, LEVEL)), 50);
        EXPECT_EQ(ndtkit_slider_get_value(ndres_child(w, WIDTH)), 100);
        ndtest_slide(ndres_child(w, LEVEL), slider_value(51));
        EXPECT_EQ(shown(), (SETTING{0, 50, 100}));
        ndtest_slide(ndres_child(w, WIDTH), slider_value(99));
        EXPECT_EQ(shown(), (SETTING{0, 50, 100}));
        ndtest_slide(ndres_child(w, LEVEL), slider_value(52));
        EXPECT_EQ(shown(), (SETTING{0, 52, 99}));
        expect_palette_of_setting();
        ndtest_key(w, NDKEY_ESCAPE);
    });
}

TEST_F(DisplayEnhancement, PercentIsThePositionWithinTheSlidersRange) {
    run([](ND_WIDGET w) {
        ndtkit_slider_set_range(ndres_child(w, LEVEL), 20, 220);
        ndtest_slide(ndres_child(w, LEVEL), 140); // 60 % of the way
        EXPECT_EQ(shown().level, 60);
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(zo_get_info_ptr()->cmap_level, 60);
}

TEST_F(DisplayEnhancement, CancelRestoresEscapeKeepsAndNeitherStores) {
    info->cmap_id = info->cmap_level = info->cmap_width = -1;
    run([](ND_WIDGET w) {
        ndtest_choose(ndres_child(w, MAP), CMAP_WHITE_RED);
        ndtest_slide(ndres_child(w, LEVEL), 30);
        ndtest_slide(ndres_child(w, WIDTH), 60);
        EXPECT_EQ(shown(), (SETTING{CMAP_WHITE_RED, 30, 60}));
        ndtest_press_child(w, CANCEL);
    });
    EXPECT_EQ(shown(), (SETTING{0, 50, 100}));
    expect_palette_of_setting();
    run([](ND_WIDGET w) {
        ndtest_choose(ndres_child(w, MAP), CMAP_GREY);
        ndtest_slide(ndres_child(w, WIDTH), 40);
        ndtest_key(w, NDKEY_ESCAPE);
    });
    EXPECT_EQ(shown(), (SETTING{CMAP_GREY, 50, 40}));
    EXPECT_EQ(info->cmap_id, -1);
    EXPECT_EQ(info->cmap_level, -1);
    EXPECT_EQ(info->cmap_width, -1);
}

TEST_F(DisplayEnhancement, ResetGoesBackToTheFirstOpeningOfTheRun) {
    run([](ND_WIDGET w) { // first opening at 0/50/100
        ndtest_choose(ndres_child(w, MAP), CMAP_HEAT);
        ndtest_press_child(w, OK);
    });
    run([](ND_WIDGET w) { // second opening at heat
        EXPECT_EQ(ndtkit_option_get_index(ndres_child(w, MAP)), CMAP_HEAT);
        ndtest_slide(ndres_child(w, LEVEL), 20);
        ndtest_press_child(w, RESET);
        EXPECT_EQ(shown(), (SETTING{0, 50, 100}));
        EXPECT_EQ(ndtkit_option_get_index(ndres_child(w, MAP)), 0);
        EXPECT_EQ(ndtkit_slider_get_value(ndres_child(w, LEVEL)), 50);
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(info->cmap_id, 0);
}

TEST_F(DisplayEnhancement, OkStoresMapLevelAndWidth) {
    run([](ND_WIDGET w) {
        ndtest_choose(ndres_child(w, MAP), CMAP_DARK_3_33);
        ndtest_slide(ndres_child(w, LEVEL), 35);
        ndtest_slide(ndres_child(w, WIDTH), 70);
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(info->cmap_id, CMAP_DARK_3_33);
    EXPECT_EQ(info->cmap_level, 35);
    EXPECT_EQ(info->cmap_width, 70);
    EXPECT_EQ(shown(), (SETTING{CMAP_DARK_3_33, 35, 70}));
    expect_palette_of_setting();
}

// The 1-D installation's road: Ctrl-E in the main window opens the panel,
// OK keeps a map, closing the window writes it to the preferences file
// (read back by state_check.py, which shares no code with ours), and the
// next start reads it back and shows the image with it.
class DisplayEnhancementRoad : public DisplayEnhancement {
  protected:
    void SetUp() override {} // the test opens its own window
    // saved: the type, version and remembered settings of the preferences
    // file's block as the independent reader gives them.
    static std::map<std::string, std::string> saved(const std::string& path) {
        const std::string cmd =
            "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/imagefiles/state_check.py '" + path + "'";
        std::map<std::string, std::string> out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            ADD_FAILURE() << "python3 did not start";
            return out;
        }
        char line[2048];
        while (std::fgets(line, sizeof line, p)) {
            std::string l(line);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            const size_t eq = l.find('=');
            if (l.compare(0, 6, "block ") == 0)
                out["block"] = l.substr(6, l.rfind(' ') - 6); // type and version
            else if (l.compare(0, 11, "remembered_") == 0 && eq != std::string::npos)
                out[l.substr(0, eq)] = l.substr(eq + 1);
        }
        EXPECT_EQ(pclose(p), 0) << "state_check.py refused " << path;
        return out;
    }
};

TEST_F(DisplayEnhancementRoad, TheChosenMapIsThereAtTheNextStart) {
    open(SM_1D);
    info = zo_get_info_ptr();
    // as the start-up: the window shown, its menus and shortcuts set
    ndvgm_window_show(win);
    ASSERT_EQ(zo_menu_config(win, info), 0);
    const std::string path = write_image(dir, "gel", 32, 24);
    auto show = [&] {
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "gel.tvx");
        zo_load_image(win);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
    };
    show();
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_choose(ndres_child(w, MAP), CMAP_WHITE_BLUE);
        ndtest_slide(ndres_child(w, LEVEL), 40);
        ndtest_slide(ndres_child(w, WIDTH), 70);
        ndtest_press_child(w, OK);
    });
    ndtest_window_key(win, NDKEY_CHAR, 'e', NDMOD_CTRL);
    EXPECT_EQ(ndtest_pending(), 0); // the shortcut opened the panel
    EXPECT_EQ(ndtest_count_windows("enh_disp", "enh_disp_win"), 0);
    EXPECT_EQ(info->cmap_id, CMAP_WHITE_BLUE);
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_choose(ndres_child(w, MAP), CMAP_HEAT); // shown, not kept
        ndtest_key(w, NDKEY_ESCAPE);
    });
    mainNfySelMenuBar(win, ZO_CMD_DISPLAY_ENH);
    ndtest_close(win);
    ASSERT_FALSE(ndvgm_window_is_alive(win));
    char prefs[ZO_PATH_SIZE];
    zo_prefs_path(prefs, sizeof prefs);
    const std::map<std::string, std::string> want = {
        {"block", "55 5"},
        {"remembered_0", std::to_string(CMAP_WHITE_BLUE)},
        {"remembered_1", "40"},
        {"remembered_2", "70"}};
    auto got = saved(prefs);
    for (const auto& [name, value] : want)
        EXPECT_EQ(got[name], value) << name;

    // the next start: defaults, then the preferences file
    zo_info_defaults(info);
    ASSERT_EQ(shown(), (SETTING{0, 50, 100}));
    zo_read_and_prep_prefs(prefs, info);
    EXPECT_EQ(info->cmap_id, CMAP_WHITE_BLUE);
    EXPECT_EQ(info->cmap_level, 40);
    EXPECT_EQ(info->cmap_width, 70);
    EXPECT_EQ(shown(), (SETTING{CMAP_WHITE_BLUE, 40, 70}));
    win = zo_main_activate(SM_1D);
    ASSERT_NE(win, nullptr);
    show();
    expect_palette_of_setting();
}

} // namespace
