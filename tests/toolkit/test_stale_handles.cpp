// Stale handles: windows with their children are made and destroyed round
// after round with the widget records recycled, so each new window lands on
// the addresses of the ones before it. Every handle kept from a destroyed
// window (the window, its controls, its option menu's pop-up, its menu bar,
// a control's font) is then used with the operations that could reach or
// change another window, and each must be refused while the new windows
// stay exactly as they were. Objects the program frees itself (images,
// pixmaps, fills, alerts, print documents and jobs, resource fonts) are
// refused the same way after their free.

#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Messages that reached the live windows' callbacks, and whether any
// callback installed through a stale handle ran.
std::vector<int> s_seen;
bool s_hijacked = false;

int WinRecorder(ND_WIDGET w, int msg) {
    s_seen.push_back(msg);
    return ndvgm_window_default(w, msg);
}

int ChildRecorder(ND_WIDGET w, int msg) {
    s_seen.push_back(msg);
    return ndtkit_button_default(w, msg);
}

int Hijack(ND_WIDGET w, int msg) {
    s_hijacked = true;
    return ndtkit_button_default(w, msg);
}

std::array<int16_t, ND_FONT_METRICS> metrics(ND_FONT f) {
    std::array<int16_t, ND_FONT_METRICS> m{};
    ndvgm_font_metrics(f, m.data());
    return m;
}

// The widgets of a window's tree, the window first.
void collect(ND_WIDGET w, std::vector<ND_WIDGET>& out) {
    out.push_back(w);
    for (int i = 0; i < ndres_child_count(w); i++)
        collect(ndres_child(w, i), out);
}

// Everything of one widget the operations below could change, as text.
std::string widget_state(ND_WIDGET w) {
    char text[64] = "";
    ndtkit_widget_text(w, text, sizeof text);
    ND_COLOR fg = 0, bg = 0;
    ndvgm_port_get_colors(w, &fg, &bg);
    SAREA_SCROLL sc;
    ndtkit_sarea_get_scroll(w, &sc);
    int lo = 0, hi = 0;
    ndtkit_slider_get_range(w, &lo, &hi);
    char title[64] = "";
    ndvgm_window_get_title(w, title, sizeof title);
    std::string s = std::string(ndvgm_widget_name(w)) + "|" + text + "|" + title;
    for (long v :
         {(long)ndvgm_window_is_alive(w), (long)ndvgm_is_visible(w), (long)ndvgm_is_sensitive(w),
          (long)ndtkit_toggle_get(w), (long)ndtkit_slider_get_value(w), (long)lo, (long)hi,
          (long)ndtkit_option_get_index(w), (long)ndtkit_option_count(w), (long)fg, (long)bg,
          (long)sc.extent.w, (long)sc.extent.h, (long)ndres_child_count(w),
          (long)(ndvgm_get_user(w) != nullptr),
          (long)(ndres_get_callback(w) == ChildRecorder || ndres_get_callback(w) == WinRecorder)})
        s += "|" + std::to_string(v);
    return s;
}

// One live window with the handles its tree hands out.
struct Window {
    ND_WIDGET win = nullptr;
    std::vector<ND_WIDGET> widgets; // the window, its controls, the pop-up
    ND_MENU menu = nullptr;
    ND_FONT label_font = nullptr;
};

Window open_window(const char* name) {
    Window w;
    w.win = ndvgm_load_window("tst", name);
    if (!w.win) return w;
    collect(w.win, w.widgets);
    for (ND_WIDGET c : w.widgets)
        ndres_set_callback(c, c == w.win ? WinRecorder : ChildRecorder);
    WIN_Init(w.win);
    ndvgm_window_show(w.win);
    if (ndres_child_count(w.win) > 4)
        if (ND_WIDGET popup = ndtkit_option_menu(ndres_child(w.win, 4))) w.widgets.push_back(popup);
    w.menu = ndvgm_window_menubar(w.win);
    if (ndres_child_count(w.win) > 7) w.label_font = ndtkit_label_get_font(ndres_child(w.win, 7));
    return w;
}

std::vector<std::string> state_of(const std::vector<Window>& windows) {
    std::vector<std::string> out;
    for (const Window& w : windows) {
        for (ND_WIDGET c : w.widgets)
            out.push_back(widget_state(c));
        out.push_back(std::to_string(ndvgm_menu_find(w.menu, 101)) +
                      std::to_string(ndvgm_menu_is_enabled(w.menu, 101)) +
                      std::to_string(ndvgm_menu_selected_id(w.menu)));
        if (w.label_font) {
            auto m = metrics(ndtkit_label_get_font(ndres_child(w.win, 7)));
            out.push_back(std::to_string(m[5]) + "/" + std::to_string(m[6]));
        }
    }
    return out;
}

// The operations on a stale widget handle; each answers whether it gave
// its failure result (the operations that give none just must not act).
struct StaleOp {
    const char* what;
    std::function<bool(ND_WIDGET stale, const Window& a, const Window& b)> refused;
};

const std::vector<StaleOp>& stale_ops() {
    static int marker;
    static const std::vector<StaleOp> ops = {
        {"liveness and window of",
         [](ND_WIDGET s, const Window&, const Window&) {
             return !ndvgm_window_is_alive(s) && !ndvgm_window_of(s);
         }},
        {"child by index",
         [](ND_WIDGET s, const Window&, const Window&) {
             return !ndres_child(s, 0) && !ndres_child(s, 2) && ndres_child_count(s) == 0;
         }},
        {"callbacks",
         [](ND_WIDGET s, const Window&, const Window&) {
             ndres_set_callback(s, Hijack);
             return !ndres_get_callback(s) && ndvgm_send_message(s, NDMSG_ACTIVATE, 0) == 0;
         }},
        {"set and read texts",
         [](ND_WIDGET s, const Window&, const Window&) {
             ndtkit_text_set(s, "stale");
             ndtkit_label_set_text(s, "stale");
             ndtkit_button_set_text(s, "stale");
             ndtkit_text_set_caption(s, "stale");
             ndvgm_window_set_title(s, "stale");
             char text[16] = "x";
             return ndtkit_widget_text(s, text, sizeof text) == 0 && !text[0] &&
                    ndvgm_window_get_title(s, text, sizeof text) == 0;
         }},
        {"set values",
         [](ND_WIDGET s, const Window&, const Window&) {
             ndtkit_toggle_set(s, 0);
             ndtkit_slider_set_value(s, 42);
             ndtkit_slider_set_range(s, 1, 2);
             ndtkit_option_set_index(s, 1);
             ndtkit_option_append(s, "stale");
             ndtkit_list_first(s);
             ndtkit_list_insert(s, "stale");
             return ndtkit_toggle_get(s) == 0 && ndtkit_slider_get_value(s) == 0 &&
                    ndtkit_option_get_index(s) == -1 && ndtkit_option_count(s) == 0;
         }},
        {"clear an option menu",
         [](ND_WIDGET s, const Window&, const Window&) {
             ndtkit_option_clear(s);
             ndtkit_text_clear(s);
             return ndtkit_option_menu(s) == nullptr;
         }},
        {"pop-up items",
         [](ND_WIDGET s, const Window&, const Window&) {
             ndvgm_item_set_label(s, 0, "stale");
             ndvgm_item_set_data(s, 0, 7);
             ndvgm_item_set_highlight(s, 1);
             return ndvgm_item_index(s) == -1 && ndvgm_item_highlight(s) == 0;
         }},
        {"show, hide, sensitivity, user data",
         [](ND_WIDGET s, const Window&, const Window&) {
             ndvgm_hide(s);
             ndvgm_window_hide(s);
             ndvgm_set_sensitive(s, 0);
             ndvgm_set_user(s, &marker);
             ndvgm_set_border(s, ND_LINE_DASHED);
             return !ndvgm_is_visible(s) && !ndvgm_get_user(s) && ndvgm_get_border(s) == -1;
         }},
        {"drawing ports",
         [](ND_WIDGET s, const Window&, const Window&) {
             ndvgm_port_set_colors(s, ndvgm_color_red(), ndvgm_color_red());
             ndvgm_port_set_fill(s, ndvgm_fill_default());
             ndvgm_port_set_font(s, ndres_font("tst", "big"));
             ND_RECT r{0, 0, 10, 10};
             SAREA_SCROLL rec{};
             rec.extent = {0, 0, 5000, 5000};
             ndtkit_sarea_set_extent(s, &rec);
             ndvgm_draw_end(s);
             return ndvgm_draw_begin(s, &r) == 0 && ndvgm_port_pixel(s, 0, 0) == ND_COLOR_NONE &&
                    ndtkit_sarea_track(s) == 0;
         }},
        {"menu bar",
         [](ND_WIDGET s, const Window&, const Window&) { return !ndvgm_window_menubar(s); }},
        {"ownership and the main window",
         [](ND_WIDGET s, const Window& a, const Window& b) {
             ndvgm_window_set_owner(a.win, s);
             ndvgm_window_set_owner(b.win, s);
             ndvgm_window_set_owner(s, a.win);
             ndvgm_set_main_window(s);
             return true;
         }},
        {"destroy",
         [](ND_WIDGET s, const Window&, const Window&) {
             ndvgm_window_destroy(s);
             return true;
         }},
    };
    return ops;
}

class StaleHandles : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
        ndtest_recycle_records(1);
        s_seen.clear();
        s_hijacked = false;
    }
    void TearDown() override {
        ndtest_recycle_records(0);
        EXPECT_EQ(ndtest_pending(), 0);
    }
};

TEST_F(StaleHandles, DestroyedWindowsHandlesNeverReachTheWindowsThatReuseTheirRecords) {
    std::vector<ND_WIDGET> stale;
    std::vector<ND_MENU> stale_menus;
    std::vector<ND_FONT> stale_fonts;
    std::set<const void*> freed; // addresses of the records destroyed so far
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        Window a = open_window("tst_win"), b = open_window("cap_win");
        ASSERT_TRUE(a.win && b.win);
        ASSERT_EQ(a.widgets.size(), 13u);
        if (round > 0) {
            // the new records really lie where destroyed ones lay
            for (const Window* w : {&a, &b})
                for (ND_WIDGET c : w->widgets)
                    EXPECT_TRUE(freed.count(ndtest_record_address(c)))
                        << ndvgm_widget_name(c) << " got a fresh address";
        }
        for (ND_WIDGET s : stale)
            EXPECT_EQ(ndtest_record_address(s), nullptr);

        const std::vector<std::string> before = state_of({a, b});
        s_seen.clear();
        for (ND_WIDGET s : stale)
            for (const StaleOp& op : stale_ops())
                EXPECT_TRUE(op.refused(s, a, b)) << op.what;
        for (ND_MENU m : stale_menus) {
            ndvgm_menu_enable(m, 101, 0);
            ndvgm_menu_set_visible(m, 101, 0);
            ndvgm_menu_set_check(m, 101, 1);
            EXPECT_EQ(ndvgm_menu_find(m, 101), 0);
            EXPECT_EQ(ndvgm_menu_selected_id(m), 0);
        }
        for (ND_FONT f : stale_fonts) {
            ndvgm_font_set_name(f, "DejaVu Sans Mono");
            ndtkit_label_set_font(ndres_child(a.win, 7), f);
            EXPECT_EQ(metrics(f), metrics(ndvgm_font_default())); // a stale font is no font
        }
        // a stale main window would have made the loop wait for steps
        ndvgm_main_loop();
        // a modal run ends with its own window's result only
        ndtest_answer_modal([&](ND_WIDGET) {
            for (ND_WIDGET s : stale)
                ndvgm_window_end_modal(s, 99);
            ndvgm_window_end_modal(a.win, 1);
        });
        EXPECT_EQ(ndvgm_window_run_modal(a.win), 1);
        EXPECT_EQ(state_of({a, b}), before);
        EXPECT_TRUE(s_seen.empty()) << "a stale handle reached a live window's callback";
        EXPECT_FALSE(s_hijacked);

        // neither window came to own the other: each goes alone
        for (const Window* w : {&b, &a}) {
            for (ND_WIDGET c : w->widgets)
                freed.insert(ndtest_record_address(c));
            ndvgm_window_destroy(w->win);
            EXPECT_FALSE(ndvgm_window_is_alive(w->win));
            if (w == &b) {
                EXPECT_TRUE(ndvgm_window_is_alive(a.win));
            }
        }
        for (const Window* w : {&a, &b})
            stale.insert(stale.end(), w->widgets.begin(), w->widgets.end());
        stale_menus.push_back(a.menu);
        stale_fonts.push_back(a.label_font);
        ndvgm_flush();
    }
}

TEST_F(StaleHandles, OwnershipTiesWindowsAndNeverLoops) {
    Window a = open_window("tst_win"), b = open_window("cap_win");
    ASSERT_TRUE(a.win && b.win);
    ndvgm_window_set_owner(a.win, a.win);        // itself: refused
    ndvgm_window_set_owner(b.win, a.win);        // b goes with a
    ndvgm_window_set_owner(a.win, b.widgets[1]); // would close a loop through b: refused
    ndvgm_window_destroy(b.win);
    EXPECT_TRUE(ndvgm_window_is_alive(a.win));
    b = open_window("cap_win");
    // a control stands for its window, on either side
    ndvgm_window_set_owner(b.widgets[1], ndres_child(a.win, 3));
    ndvgm_window_destroy(a.win);
    EXPECT_FALSE(ndvgm_window_is_alive(b.win));
}

// A document keeps its widget's handle, a job its document's: a widget
// destroyed (its record reused by the next window) or a document freed
// before the job runs make the job fail and leave the destination alone.
TEST_F(StaleHandles, PrintJobsRefuseWhatWentBeforeTheyRan) {
    TempDir dir;
    std::string ps = dir.file("page.ps");
    ND_PRINT_DEST dest{};
    dest.kind = ND_DEST_FILE;
    std::strncpy(dest.path, ps.c_str(), sizeof dest.path - 1);

    Window first = open_window("tst_win");
    ND_PRINT_DOC doc = ndvgm_print_doc_new();
    ndvgm_print_doc_add_widget(doc, ndres_child(first.win, 3));
    ND_PRINT_JOB job = ndvgm_print_job_new(doc);
    ndvgm_print_job_set_dest(job, &dest);
    ndvgm_window_destroy(first.win);
    Window next = open_window("tst_win");
    EXPECT_EQ(ndvgm_print_job_run(job), -1);
    EXPECT_FALSE(std::filesystem::exists(ps));

    ndvgm_print_doc_add_widget(doc, ndres_child(next.win, 3));
    ndvgm_print_doc_free(doc);
    ND_PRINT_DOC other = ndvgm_print_doc_new(); // may take the freed document's place
    ndvgm_print_doc_add_widget(other, ndres_child(next.win, 3));
    EXPECT_EQ(ndvgm_print_job_run(job), -1);
    EXPECT_FALSE(std::filesystem::exists(ps));
    EXPECT_EQ(ndvgm_print_job_new(doc), nullptr);
    ndvgm_print_job_free(job);
    ndvgm_print_job_free(job); // twice: the second is refused
    ndvgm_print_job_get_dest(job, &dest);
    EXPECT_EQ(dest.kind, 0);
    ndvgm_print_doc_free(doc);
    ndvgm_print_doc_free(other);
    ndvgm_window_destroy(next.win);
}

// Objects the program frees itself: a use after the free, or a second
// free, acts on nothing, even when a new object of the kind took the
// freed one's place.
TEST_F(StaleHandles, FreedObjectsAreRefused) {
    Window w = open_window("tst_win");
    ND_WIDGET canvas = ndres_child(w.win, 3);

    ND_IMAGE old_image = ndvgm_image_new();
    ndvgm_object_free(old_image);
    ND_IMAGE image = ndvgm_image_new();
    ndvgm_image_set_size(image, 2, 1);
    void* px = ndcore_huge_alloc(2);
    ASSERT_NE(px, nullptr);
    std::memset(px, 0, 2);
    ndvgm_image_set_pixels(image, px);
    ndvgm_image_set_size(old_image, 9, 9);
    ndvgm_image_set_depth(old_image, 16);
    ndvgm_image_set_palette_size(old_image, 4);
    ndvgm_image_free_pixels(old_image);
    ndvgm_object_free(old_image);
    int32_t iw = 0, ih = 0;
    ndvgm_image_get_size(image, &iw, &ih);
    EXPECT_EQ(iw, 2);
    EXPECT_EQ(ndvgm_image_get_depth(image), 8);
    EXPECT_EQ(ndvgm_image_palette_size(image), 0);
    EXPECT_NE(ndvgm_image_pixels(image), nullptr);
    EXPECT_EQ(ndvgm_image_get_depth(old_image), 0);

    ND_PIXMAP old_pixmap = ndvgm_pixmap_new();
    ndres_pixmap_free(old_pixmap);
    ND_PIXMAP pixmap = ndvgm_pixmap_new();
    ASSERT_EQ(ndvgm_pixmap_load(pixmap, image), 1);
    EXPECT_EQ(ndvgm_pixmap_load(old_pixmap, image), 0);
    ndres_pixmap_free(old_pixmap);
    int32_t pw = 0, ph = 0;
    ndvgm_pixmap_size(pixmap, &pw, &ph);
    EXPECT_EQ(pw, 2);
    ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
    ND_RECT r{0, 0, 20, 20};
    ndvgm_draw_image(canvas, &r, old_pixmap);
    ndvgm_draw_end(canvas);
    EXPECT_EQ(ndvgm_port_pixel(canvas, 5, 5), ndvgm_color_white()); // nothing drawn

    // a port keeps its fill's handle: a fill freed meanwhile is no fill
    ND_FILL old_fill = ndvgm_fill_pattern();
    ndvgm_pattern_set_bits(old_fill, 3, 3);
    ndvgm_port_set_fill(canvas, old_fill);
    EXPECT_EQ(ndvgm_port_pen_width(canvas), 3);
    ndvgm_fill_free(old_fill);
    ND_FILL fill = ndvgm_fill_pattern();
    ndvgm_pattern_set_bits(fill, 5, 5);
    EXPECT_EQ(ndvgm_port_pen_width(canvas), 1);
    ndvgm_pattern_set_bits(old_fill, 7, 7);
    ndvgm_fill_free(old_fill);
    int bw = 0, bh = 0;
    ndvgm_pattern_get_bits(fill, &bw, &bh);
    EXPECT_EQ(bw, 5);

    ND_ALERT old_alert = ndgw_alert_new(NDGW_ALERT_YES_NO);
    ndgw_alert_free(old_alert);
    ND_ALERT alert = ndgw_alert_new(NDGW_ALERT_ERROR);
    ndgw_alert_configure(old_alert, "stale", 1);
    ndgw_alert_free(old_alert);
    ndtest_clear_alerts();
    ndtest_answer_alert(NDGW_OK);
    ndtest_answer_alert(NDGW_OK);
    ndgw_alert_run(old_alert, "stale");
    ndgw_alert_run(alert, "live");
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[0].kind, NDGW_ALERT_INFO); // as a null alert
    EXPECT_EQ(ndtest_alerts()[1].kind, NDGW_ALERT_ERROR);

    // the resource file's fonts go when it is read again
    ND_FONT big = ndres_font("tst", "big");
    ndvgm_port_set_font(canvas, big);
    EXPECT_EQ(ndvgm_port_font(canvas), big);
    ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
    EXPECT_EQ(ndvgm_port_font(canvas), ndvgm_font_default());
    EXPECT_EQ(metrics(big), metrics(ndvgm_font_default()));
    EXPECT_NE(ndres_font("tst", "big"), big);

    ndgw_alert_free(alert);
    ndvgm_fill_free(fill);
    ndres_pixmap_free(pixmap);
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
    ndvgm_window_destroy(w.win);
}

} // namespace
