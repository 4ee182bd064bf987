// The export, colour-channel, resolution and border dialogs, run from the
// resource file and answered through the toolkit's test driver.

#include "core/mh_alert.h"
#include "core/zo_panel.h"
#include "imagefiles/ui/ui_edge.h"
#include "imagefiles/ui/ui_res.h"
#include "imagefiles/ui/ui_tifsv.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string text(ND_WIDGET w) {
    char t[256];
    ndtkit_widget_text(w, t, sizeof t);
    return t;
}
std::string caption(ND_WIDGET w) {
    char t[256];
    ndtkit_text_get_caption(w, t, sizeof t);
    return t;
}

class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    }
};

TEST_F(Dialogs, ExportDialogForms) {
    int code = -1, quality = -1;
    // an 8-bit image: no 16-bit form, 8-bit grey selected
    bool third_visible = true;
    ndtest_answer_modal([&](ND_WIDGET w) {
        ND_WIDGET radios = ndres_child(w, 0);
        third_visible = ndvgm_is_visible(ndres_child(radios, 2));
        EXPECT_TRUE(ndtkit_toggle_get(ndres_child(radios, 1)));
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(w, 1)));
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(ui_export_dialog(2, &code, &quality), 1);
    EXPECT_FALSE(third_visible);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(quality, 100);
    // JPEG at 75; the next dialog's slider starts there
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_press_child(w, 5);
        ND_WIDGET jpeg = ndres_child(w, 1);
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(jpeg, 0)));
        ndtest_slide(ndres_child(jpeg, 0), 75);
        EXPECT_EQ(text(ndres_child(jpeg, 5)), "75");
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(ui_export_dialog(3, &code, &quality), 1);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(quality, 75);
    int start = 0;
    std::string label;
    ndtest_answer_modal([&](ND_WIDGET w) {
        start = ndtkit_slider_get_value(ndres_child(ndres_child(w, 1), 0));
        label = text(ndres_child(ndres_child(w, 0), 2));
        // to JPEG and back to TIFF: a TIFF form
        ndtest_press_child(w, 5);
        ndtest_press_child(w, 4);
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(ui_export_dialog(5, &code, &quality), 1);
    EXPECT_EQ(start, 75);
    EXPECT_EQ(label, "Auto Gray-Scale");
    EXPECT_EQ(code, 5);
    // Cancel and Escape
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 3); });
    EXPECT_EQ(ui_export_dialog(3, &code, &quality), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(quality, 100);
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); });
    EXPECT_EQ(ui_export_dialog(1, &code, &quality), 0);
}

// Each dialog is shown once, where it is placed, and never hidden and
// shown again while it runs: a window manager may withdraw a top-level
// window unmapped and mapped again at once, and a modal dialog withdrawn
// leaves the program waiting for an answer nobody can give.
TEST_F(Dialogs, EachDialogIsShownOnceWhereItIsPlaced) {
    const struct {
        const char* what;
        std::function<void()> run;
        int x, y; // where it is placed, in percent of the screen; -1 nowhere
    } dialogs[] = {
        {"export",
         [] {
             int code, quality;
             ui_export_dialog(2, &code, &quality);
         },
         75, 50},
        {"colour channel", [] { ui_rgbcolor_dialog(UI_RGB_BMP); }, 50, 50},
        {"TIFF resolution",
         [] {
             double x = 0, y = 0;
             int def = 100;
             ui_res_activate(nullptr, &x, &y, 1, 3000, 2000, 1, &def);
         },
         75, 50},
        {"default resolution",
         [] {
             double x = 0, y = 0;
             int def = 100;
             ui_res_activate(nullptr, &x, &y, 0, 100, 100, 0, &def);
         },
         75, 50},
        {"border",
         [] {
             int border, e1, e2, e3, e4;
             ui_edge_activate(nullptr, 1005, 600, &border, &e1, &e2, &e3, &e4);
         },
         -1, -1},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        int shows = -1, hides = -1, frame = 0;
        bool visible = false;
        ND_RECT at{};
        ndtest_answer_modal([&](ND_WIDGET w) {
            shows = ndtest_window_shows(w, &hides);
            visible = ndvgm_is_visible(w);
            ndvgm_window_get_geometry(w, &at);
            frame = ndvgm_window_has_frame(w);
            ndtest_key(w, NDKEY_ESCAPE);
        });
        d.run();
        EXPECT_TRUE(visible);
        EXPECT_EQ(shows, 1);
        EXPECT_EQ(hides, 0);
        if (d.x < 0) continue;
        // placed for the size it shows at: its frame's corner where that
        // size puts it (the offscreen platform's frame is 2 pixels wide)
        ND_RECT screen;
        ndvgm_screen_rect(&screen);
        const ND_POINT p = zo_panel_position(screen.w, screen.h, at.w, at.h, frame, d.x, d.y, 0);
        EXPECT_EQ(at.x - 2, p.x);
        EXPECT_EQ(at.y - 2, p.y);
    }
}

TEST_F(Dialogs, ColourChannel) {
    std::string label;
    ndtest_answer_modal([&](ND_WIDGET w) {
        label = text(ndres_child(w, 0));
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(ui_rgbcolor_dialog(UI_RGB_BMP), 2);
    EXPECT_EQ(label, "This is a color BMP image.\nYou must either import one of the colors,");
    // Escape gives 0 even after an earlier choice of 2
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); });
    EXPECT_EQ(ui_rgbcolor_dialog(UI_RGB_JPEG), 0);
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 4); });
    EXPECT_EQ(ui_rgbcolor_dialog(UI_RGB_TWAIN), 4);
}

TEST_F(Dialogs, ResolutionOfATiffWithoutOne) {
    double x = 0, y = 0;
    int def = 100;
    // 3,000 x 2,000: "300" in both fields, the millimetre texts kept for
    // the millimetre mode; "Default" keeps everything
    std::string mm_x, mm_y, cancel;
    ndtest_answer_modal([&](ND_WIDGET w) {
        EXPECT_EQ(text(ndres_child(w, 0)), "300");
        EXPECT_EQ(text(ndres_child(w, 1)), "300");
        EXPECT_EQ(caption(ndres_child(w, 0)), "X dpi:");
        cancel = text(ndres_child(w, 3));
        ndtest_press_child(w, 5);
        mm_x = text(ndres_child(w, 0));
        mm_y = text(ndres_child(w, 1));
        EXPECT_EQ(caption(ndres_child(w, 1)), "Height in mm:");
        ndtest_press_child(w, 3);
    });
    EXPECT_EQ(ui_res_activate(nullptr, &x, &y, 1, 3000, 2000, 1, &def), 0);
    EXPECT_EQ(cancel, "Default");
    EXPECT_EQ(mm_x, "254.0");
    EXPECT_EQ(mm_y, "169.3");
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(def, 100);
    // typed values are clamped to 1..4,799.5
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_type(ndres_child(w, 0), "5000");
        ndtest_type(ndres_child(w, 1), "0.5");
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(ui_res_activate(nullptr, &x, &y, 1, 3000, 2000, 1, &def), 1);
    EXPECT_EQ(x, 4799.5);
    EXPECT_EQ(y, 1.0);
    // a field that is not a number gives 300
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_type(ndres_child(w, 0), "abc");
        ndtest_type(ndres_child(w, 1), "150");
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(ui_res_activate(nullptr, &x, &y, 1, 3000, 2000, 1, &def), 1);
    EXPECT_EQ(x, 300.0);
    EXPECT_EQ(y, 150.0);
}

TEST_F(Dialogs, ResolutionCommand) {
    double x = 200, y = 200;
    int def = 85;
    // millimetres: 100 mm across 1,000 pixels is 254 dpi, 50 mm down 500 too
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_press_child(w, 5);
        ndtest_type(ndres_child(w, 0), "100");
        ndtest_type(ndres_child(w, 1), " 50 ");
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(ui_res_activate(nullptr, &x, &y, 0, 1000, 500, 1, &def), 1);
    EXPECT_DOUBLE_EQ(x, 254.0);
    EXPECT_DOUBLE_EQ(y, 254.0);
    // a size of 0 mm has no resolution: refused, said, nothing changed
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_type(ndres_child(w, 0), "100");
        ndtest_type(ndres_child(w, 1), "0");
        ndtest_press_child(w, 2);
    });
    x = y = 200;
    EXPECT_EQ(ui_res_activate(nullptr, &x, &y, 0, 1000, 500, 1, &def), 0);
    EXPECT_DOUBLE_EQ(x, 200.0);
    EXPECT_DOUBLE_EQ(y, 200.0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, NDGW_ALERT_ERROR);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "The width and height are numbers of millimetres above 0, such as 25.4, written "
              "without separators: \"0\" is not one.\nThe image's resolution is not changed.");
    // the next run opens in millimetres, "Cancel" leaves the values
    std::string unit;
    ndtest_answer_modal([&](ND_WIDGET w) {
        unit = caption(ndres_child(w, 0));
        ndtest_press_child(w, 3);
    });
    EXPECT_EQ(ui_res_activate(nullptr, &x, &y, 0, 1000, 500, 1, &def), 0);
    EXPECT_EQ(unit, "Width in mm:");
    EXPECT_DOUBLE_EQ(x, 200.0);
    // without an image: the default resolution, a whole number from 1 to
    // 25,400 with blanks around it allowed; anything else is refused whole
    const struct {
        const char* typed;
        int result, def; // def: what *iDefaultRes is after
    } defaults[] = {{"150", 1, 150},
                    {" 600 ", 1, 600},
                    {"25400", 1, 25400},
                    {"0600", 1, 600},
                    {"000000000600", 1, 600},
                    {"1,200", 0, 85},
                    {"2 400", 0, 85},
                    {"0", 0, 85},
                    {"-5", 0, 85},
                    {"abc", 0, 85},
                    {"", 0, 85},
                    {"25401", 0, 85},
                    {"600.0", 0, 85},
                    {"1e3", 0, 85}};
    for (const auto& d : defaults) {
        SCOPED_TRACE(std::string("\"") + d.typed + "\"");
        ndtest_clear_alerts();
        if (!d.result) ndtest_answer_alert(MH_OK);
        bool y_shown = true;
        std::string shown;
        ndtest_answer_modal([&](ND_WIDGET w) {
            y_shown = ndvgm_is_visible(ndres_child(w, 1));
            shown = text(ndres_child(w, 0));
            EXPECT_EQ(caption(ndres_child(w, 0)), "dpi:");
            ndtest_type(ndres_child(w, 0), d.typed);
            ndtest_press_child(w, 2);
        });
        def = 85;
        x = y = 200;
        EXPECT_EQ(ui_res_activate(nullptr, &x, &y, 0, 100, 100, 0, &def), d.result);
        EXPECT_FALSE(y_shown);
        EXPECT_EQ(shown, "85");
        EXPECT_EQ(def, d.def);
        EXPECT_DOUBLE_EQ(x, 200.0);
        ASSERT_EQ(ndtest_alerts().size(), d.result ? 0u : 1u);
        if (!d.result) {
            EXPECT_EQ(ndtest_alerts()[0].text,
                      std::string("The default resolution is a whole number of dots per inch "
                                  "from 1 to 25,400, such as 300, written without separators: "
                                  "\"") +
                          d.typed + "\" is not one.\nThe default resolution stays 85 dpi.");
        }
        EXPECT_EQ(ndtest_pending(), 0);
    }
}

// A field the user typed is a value given, even when typed as the very
// figure the dialog showed (the rounded "299" of 299.4 dpi); one left as
// shown is told to the caller as such, in either unit.
TEST_F(Dialogs, ResolutionTellsAFieldTypedFromOneLeftAsShown) {
    const struct {
        const char* what;
        bool mm, x_typed, y_typed; // typed anew as shown
        int as_shown;
    } cases[] = {
        {"dpi, left", false, false, false, UI_RES_X_AS_SHOWN | UI_RES_Y_AS_SHOWN},
        {"dpi, X typed anew", false, true, false, UI_RES_Y_AS_SHOWN},
        {"dpi, both typed anew", false, true, true, 0},
        {"mm, left", true, false, false, UI_RES_X_AS_SHOWN | UI_RES_Y_AS_SHOWN},
        {"mm, Y typed anew", true, false, true, UI_RES_X_AS_SHOWN},
    };
    int def = 85;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double x = 299.4, y = 149.4;
        std::string x_shown, y_shown;
        ndtest_answer_modal([&](ND_WIDGET w) {
            ND_WIDGET unit = ndres_child(w, 5);
            if ((ndtkit_toggle_get(unit) != 0) != c.mm) ndtest_press(unit);
            x_shown = text(ndres_child(w, 0));
            y_shown = text(ndres_child(w, 1));
            if (c.x_typed) ndtest_type(ndres_child(w, 0), x_shown.c_str());
            if (c.y_typed) ndtest_type(ndres_child(w, 1), y_shown.c_str());
            ndtest_press_child(w, 2);
        });
        int shown = -1;
        EXPECT_EQ(ui_res_activate(nullptr, &x, &y, 0, 1000, 500, 1, &def, &shown), 1);
        EXPECT_EQ(shown, c.as_shown);
        // (the first run may open in millimetres: the rows after it open in dpi)
        if (!c.mm && (c.x_typed || c.y_typed)) {
            EXPECT_EQ(x_shown, "299");
            EXPECT_DOUBLE_EQ(x, 299.0);
        }
    }
}

// Each form of the resolution prompt: its prompts are whole (line breaks
// as breaks, nothing cut off, inside the window), and the general prompt
// does not repeat the unit prompt under it.
TEST_F(Dialogs, TheResolutionPromptShowsItsWholeText) {
    const struct {
        const char* what;
        int convert, image, millimetres;
    } forms[] = {{"TIFF without a resolution", 1, 1, 0},
                 {"TIFF, millimetres chosen", 1, 1, 1},
                 {"Resolution command", 0, 1, 0},
                 {"Resolution command in millimetres", 0, 1, 1},
                 {"default resolution", 0, 0, 0}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        std::vector<std::string> shown; // the texts of the prompts shown
        ndtest_answer_modal([&](ND_WIDGET w) {
            if (f.millimetres != ndtkit_toggle_get(ndres_child(w, 5)) &&
                ndvgm_is_visible(ndres_child(w, 5)))
                ndtest_press_child(w, 5);
            for (int i : {6, 4}) {
                ND_WIDGET label = ndres_child(w, i);
                if (!ndvgm_is_visible(label)) continue;
                shown.push_back(text(label));
                EXPECT_TRUE(ndtest_text_shown(label)) << "label " << i << ": " << shown.back();
            }
            for (int i : {0, 1, 2, 3, 5}) {
                if (ndvgm_is_visible(ndres_child(w, i))) {
                    EXPECT_TRUE(ndtest_text_shown(ndres_child(w, i))) << "child " << i;
                }
            }
            ndtest_press_child(w, 3);
        });
        double x = 0, y = 0;
        int def = 100;
        ui_res_activate(nullptr, &x, &y, f.convert, 3000, 2000, f.image, &def);
        ASSERT_FALSE(shown.empty());
        for (const std::string& t : shown) {
            EXPECT_EQ(t.find("\\n"), std::string::npos) << t; // no escape shows as typed
            EXPECT_NE(t.find('\n'), std::string::npos) << t;  // a prompt of two lines or more
        }
        if (shown.size() == 2) {
            // no line of the general prompt is repeated by the unit prompt
            std::string general = shown[0] + "\n";
            for (size_t at = 0, nl; (nl = general.find('\n', at)) != std::string::npos; at = nl + 1)
                EXPECT_EQ(shown[1].find(general.substr(at, nl - at)), std::string::npos)
                    << shown[0] << " | " << shown[1];
        }
    }
}

// Return confirms the prompt as OK does: from the window and from a field,
// once; Return on the Cancel button is Cancel.
TEST_F(Dialogs, ReturnConfirmsTheResolution) {
    const struct {
        const char* where;
        int child; // -1 the window itself
        int result;
    } cases[] = {{"window", -1, 1},
                 {"X field", 0, 1},
                 {"Y field", 1, 1},
                 {"toggle", 5, 1},
                 {"Cancel button", 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        double x = 0, y = 0;
        int def = 100;
        ndtest_answer_modal([&](ND_WIDGET w) {
            ndtest_type(ndres_child(w, 0), "150");
            ndtest_type(ndres_child(w, 1), "600");
            ndtest_key(c.child < 0 ? w : ndres_child(w, c.child), NDKEY_ENTER);
        });
        EXPECT_EQ(ui_res_activate(nullptr, &x, &y, 1, 3000, 2000, 1, &def), c.result);
        EXPECT_EQ(x, c.result ? 150.0 : 0.0);
        EXPECT_EQ(y, c.result ? 600.0 : 0.0);
    }
}

TEST_F(Dialogs, BorderWidthAndEdges) {
    int border = -1, e1 = -1, e2 = -1, e3 = -1, e4 = -1;
    // OK is refused while all four edges are off
    bool open_after_ok = false;
    ndtest_answer_modal([&](ND_WIDGET w) {
        for (int i = 5; i <= 8; i++)
            ndtest_press_child(w, i);
        ndtest_press_child(w, 1);
        open_after_ok = ndvgm_window_is_alive(w) && ndvgm_is_visible(w);
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(ui_edge_activate(nullptr, 1005, 600, &border, &e1, &e2, &e3, &e4), 0);
    EXPECT_TRUE(open_after_ok);
    EXPECT_EQ(border, -1);
    // 10 % of a width of 1,005 is 101 (100.5 rounds up); left and top only
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_press_child(w, 7);
        ndtest_press_child(w, 8);
        ndtest_press_child(w, 1);
    });
    EXPECT_EQ(ui_edge_activate(nullptr, 1005, 600, &border, &e1, &e2, &e3, &e4), 1);
    EXPECT_EQ(border, 101);
    EXPECT_EQ(e1 + 2 * e2 + 4 * e3 + 8 * e4, 3);
    // 20 % of the height; the percentage is kept for the next run
    std::string shown;
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_slide(ndres_child(w, 11), 20);
        shown = text(ndres_child(w, 0));
        ndtest_press_child(w, 10);
        ndtest_press_child(w, 1);
    });
    EXPECT_EQ(ui_edge_activate(nullptr, 1005, 600, &border, &e1, &e2, &e3, &e4), 1);
    EXPECT_EQ(shown, "20");
    EXPECT_EQ(border, 120);
    ndtest_answer_modal([&](ND_WIDGET w) {
        shown = text(ndres_child(w, 0));
        ndtest_press_child(w, 2);
    });
    EXPECT_EQ(ui_edge_activate(nullptr, 10, 10, &border, &e1, &e2, &e3, &e4), 0);
    EXPECT_EQ(shown, "20");
}

} // namespace
