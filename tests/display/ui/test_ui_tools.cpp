// The tools panel, driven on the program's main window with a real image
// opened: the window of each mode, one drag per tool (too short closes the
// panel without a window, long enough opens the profile, surface plot or
// histogram, a click is a drag of no length), a secondary press ignored,
// the rubber band removed again, Crop telling its callback every box and
// the reset box at the close, the 32-bit pointer clamped at the image
// edge, the cursor read-out, the palette closed by Slice, the histology
// histogram, and a slice dragged over a numpy-written image charting
// numpy's samples.

#include "display/ui/ui_tools.h"

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "display/ih_drw.h"
#include "display/ih_image.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/display/draw_record.h"
#include "tests/display/plot_oracle.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

enum { SLICE = 0, SURFACE = 1, HISTOGRAM = 2, PRINT = 3, ANNOTATE = 4, CROP = 5 };
constexpr int IW = 160, IH = 120; // the image's size

// Box: a box the callback was told, and whether the tools window showed
// meanwhile.
struct Box {
    ND_POINT a, b;
    bool shown;
};
std::vector<Box> s_boxes;

void Remember(ND_POINT* a, ND_POINT* b) {
    ND_WIDGET w = ndtest_find_window("ui_tools", "ui_tools_win");
    s_boxes.push_back({*a, *b, w && ndvgm_is_visible(w)});
}

class ToolsPanel : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        ndtest_clear_alerts();
        s_boxes.clear();
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        ndtest_answer_files({image()});
        ndtest_menu(win, ZO_CMD_OPEN);
        img = info->img_ptr;
        ASSERT_NE(img->icon, nullptr);
        ASSERT_NE(img->memory_image, nullptr);
        ASSERT_GE(img->zoom, 1) << "the points below are exact only when magnified";
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
    }
    // image: the image to open, written into dir.
    virtual std::string image() { return write_image(dir, "gel", IW, IH); }
    void TearDown() override {
        ui_tools_deactivate();
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        MainWindow::TearDown();
    }
    // at: the window point of the image area over image point (x, y).
    ND_POINT at(int32_t x, int32_t y) const { return {x * img->zoom, y * img->zoom}; }
    void start(int mode, UI_TOOLS_BOX_FN cb = Remember) {
        ui_tools_activate(win, area, mode, cb, img, nullptr);
    }
    void drag(ND_POINT a, ND_POINT b) { ndtest_drag(area, {at(a.x, a.y), at(b.x, b.y)}); }
    static ND_WIDGET tools() { return ndtest_find_window("ui_tools", "ui_tools_win"); }
    std::string readout() const {
        char t[128];
        ndtkit_widget_text(zo_get_readout(), t, sizeof t);
        return t;
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
    IH_IMAGE* img = nullptr;
    ND_WIDGET area = nullptr;
};

TEST_F(ToolsPanel, EachModeShowsItsTitleButtonsAndPointer) {
    struct {
        int mode;
        const char* title;
        bool cancel, done, printing;
    } rows[] = {
        {SLICE, "Slice", true, false, false},
        {SURFACE, "Surface Plot", true, false, false},
        {HISTOGRAM, "Histogram", true, false, false},
        {PRINT, "Print Image", true, false, true},
        {CROP, "Crop", false, true, false},
        {9, "", true, false, false}, // an unknown mode: a window, but no tool
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        start(r.mode);
        ASSERT_EQ(ndtest_count_windows("ui_tools", "ui_tools_win"), 1); // the one before went
        char title[32];
        ndvgm_window_get_title(tools(), title, sizeof title);
        EXPECT_STREQ(title, r.title);
        EXPECT_EQ(ndvgm_is_visible(ndres_child(tools(), 3)) != 0, r.cancel);
        EXPECT_EQ(ndvgm_is_visible(ndres_child(tools(), 4)) != 0, r.done);
        EXPECT_EQ(ui_tools_active() != 0, r.mode != 9);
        EXPECT_EQ(ui_tools_printing() != 0, r.printing);
        EXPECT_EQ(ui_tools_annotating(), 0);
        EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_CROSSHAIR);
    }
    ui_tools_deactivate();
    EXPECT_EQ(tools(), nullptr);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_OWN);
    EXPECT_EQ(ui_tools_active(), 0);
}

TEST_F(ToolsPanel, OneDragEndsTheToolHoweverLong) {
    struct {
        int mode;
        ND_POINT a, b;
        const char* opens; // the module of the window the drag opens, or ""
    } rows[] = {
        {SLICE, {10, 10}, {14, 14}, ""},            // too short both ways
        {SLICE, {10, 10}, {15, 10}, "ui_prof"},     // long enough across
        {SLICE, {10, 10}, {10, 10}, ""},            // a click
        {HISTOGRAM, {10, 10}, {110, 14}, ""},       // too short one way
        {HISTOGRAM, {10, 10}, {15, 15}, "ui_hist"}, // just long enough
        {SURFACE, {40, 40}, {36, 80}, ""},          // too short across
        {SURFACE, {40, 40}, {35, 35}, "ui_plot"},   // drawn up and left
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.mode) + ": (" + std::to_string(r.b.x) + ", " +
                     std::to_string(r.b.y) + ")");
        s_boxes.clear();
        start(r.mode);
        drag(r.a, r.b);
        for (const char* m : {"ui_prof", "ui_plot", "ui_hist"}) {
            const std::string name = std::string(m) + "_win";
            EXPECT_EQ(ndtest_count_windows(m, name.c_str()), std::string(m) == r.opens) << m;
            while (ND_WIDGET w = ndtest_find_window(m, name.c_str()))
                ndvgm_window_destroy(w);
        }
        EXPECT_EQ(tools(), nullptr);
        EXPECT_EQ(ui_tools_active(), 0);
        EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_OWN);
        // closing tells the caller the reset box, once
        ASSERT_EQ(s_boxes.size(), 1u);
        EXPECT_EQ(s_boxes[0].a.x, -1);
        EXPECT_EQ(s_boxes[0].b.y, -1);
    }
}

TEST_F(ToolsPanel, ASecondaryPressLeavesTheToolOn) {
    info->zo_state = EDITING; // where the other buttons reach the tools too
    start(SLICE);
    ndtest_drag(area, {at(10, 10), at(40, 40)}, 2);
    EXPECT_EQ(ui_tools_active(), 1);
    EXPECT_NE(tools(), nullptr);
    EXPECT_TRUE(s_boxes.empty());
}

TEST_F(ToolsPanel, TheRubberBandIsRemovedAgainExceptPrintImagesBox) {
    struct {
        int mode;
        IH_DRAW_OP op;
        bool kept;
    } rows[] = {
        {SLICE, IH_OP_LINE, false},
        {HISTOGRAM, IH_OP_BOX, false},
        {CROP, IH_OP_BOX, false},
        {PRINT, IH_OP_BOX, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        start(r.mode);
        DrawRecorder rec;
        ndtest_drag(area, {at(10, 10), at(20, 12), at(30, 40), at(50, 60)});
        std::vector<DrawnCall> marks = rec.of(r.op);
        // each step's figure, the one before it removed, the last removed
        ASSERT_EQ(marks.size(), r.kept ? 5u : 6u);
        for (const DrawnCall& m : marks) {
            EXPECT_EQ(m.color, DRAW_XOR);
            EXPECT_EQ(m.v[0], 10);
            EXPECT_EQ(m.v[1], 10);
        }
        std::vector<ND_POINT> ends = {{20, 12}, {20, 12}, {30, 40}, {30, 40}, {50, 60}, {50, 60}};
        for (size_t i = 0; i < marks.size(); i++)
            EXPECT_EQ(marks[i].v[2], ends[i].x) << i;
        if (r.op == IH_OP_BOX) {
            EXPECT_TRUE(rec.of(IH_OP_LINE).empty());
        }
    }
    EXPECT_EQ(ui_tools_printing(), 1); // Print Image stays on with its box
}

TEST_F(ToolsPanel, CropTellsEveryBoxAndTheResetBoxAtTheClose) {
    start(CROP);
    drag({10, 10}, {40, 30});
    EXPECT_TRUE(ui_tools_active());
    ASSERT_NE(tools(), nullptr);
    EXPECT_TRUE(ndvgm_is_visible(tools()));
    drag({50, 60}, {20, 5});
    ndtest_click(area, at(7, 8)); // no drag step: a box of no size
    ndtest_close(tools());
    ASSERT_EQ(s_boxes.size(), 4u);
    const int32_t want[4][4] = {{10, 10, 40, 30}, {50, 60, 20, 5}, {7, 8, 7, 8}, {-1, -1, -1, -1}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s_boxes[i].a.x, want[i][0]);
        EXPECT_EQ(s_boxes[i].a.y, want[i][1]);
        EXPECT_EQ(s_boxes[i].b.x, want[i][2]);
        EXPECT_EQ(s_boxes[i].b.y, want[i][3]);
        if (i < 3) {
            EXPECT_FALSE(s_boxes[i].shown); // out of the way while a box is cropped
        }
    }
    EXPECT_EQ(ui_tools_active(), 0);
    EXPECT_EQ(tools(), nullptr);
}

TEST_F(ToolsPanel, ClosingTellsTheResetBoxUnlessDone) {
    struct {
        const char* how;
        int mode;
        size_t calls;
    } rows[] = {
        {"Cancel", SLICE, 1},           {"Done", CROP, 0},
        {"Escape", SURFACE, 1},         {"frame", CROP, 1},
        {"another tool", HISTOGRAM, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.how);
        start(r.mode);
        s_boxes.clear();
        const std::string how = r.how;
        if (how == "Cancel") ndtest_press(ndres_child(tools(), 3));
        if (how == "Done") ndtest_press(ndres_child(tools(), 4));
        if (how == "Escape") ndtest_key(tools(), NDKEY_ESCAPE);
        if (how == "frame") ndtest_close(tools());
        if (how == "another tool") start(SLICE, nullptr);
        ASSERT_EQ(s_boxes.size(), r.calls);
        if (r.calls) {
            EXPECT_EQ(s_boxes[0].a.x, -1);
            EXPECT_EQ(s_boxes[0].b.y, -1);
        }
        EXPECT_EQ(ui_tools_active() != 0, how == "another tool");
        ui_tools_deactivate();
        EXPECT_EQ(tools(), nullptr);
    }
}

TEST_F(ToolsPanel, APointerFarBeyondTheViewStaysBeyondTheImage) {
    start(CROP);
    // 65,536 window pixels on, a 16-bit point would wrap back into the image
    ndtest_drag(area, {at(10, 10), {65536 + 20 * img->zoom, 65536 + 30 * img->zoom}});
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0].b.x, IW - 2);
    EXPECT_EQ(s_boxes[0].b.y, IH - 2);
}

TEST_F(ToolsPanel, ReadoutShowsZoomPointAndPixelOrClampsSilently) {
    struct {
        int32_t zoom;
        double res;
        ND_POINT p, out;
        const char* text;
    } rows[] = {
        {2, 1.0, {10, 20}, {10, 20}, "2:1  (10,20)  70"},
        {-2, 1.0, {10, 20}, {10, 20}, "1:2  (10,20)  70"},
        {1, 2.0, {150, 60}, {150, 60}, "1:1  (150,60)  165"}, // pixel (75, 30)
        {1, 1.0, {0, 5}, {1, 5}, ""},
        {1, 1.0, {IW - 1, 5}, {IW - 2, 5}, ""},
        {1, 1.0, {5, -3}, {5, 1}, ""},
        {1, 1.0, {5, 100000}, {5, IH - 2}, ""},
        {1, 2.0, {2 * IW - 1, 5}, {2 * IW - 2, 5}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        img->new_zoom = r.zoom;
        img->res_factor = r.res;
        ndtkit_label_set_text(zo_get_readout(), "");
        ND_POINT p = r.p;
        ui_tools_pixel_readout(img->icon, img, zo_get_readout(), &p);
        EXPECT_EQ(p.x, r.out.x);
        EXPECT_EQ(p.y, r.out.y);
        EXPECT_EQ(readout(), r.text);
    }
}

TEST_F(ToolsPanel, APressAtTheLeftEdgeShowsNothingAndIsTakenAtOne) {
    start(CROP);
    ndtkit_label_set_text(zo_get_readout(), "");
    ndtest_click(area, at(0, 5));
    EXPECT_EQ(readout(), "");
    ND_POINT tracked;
    ndtkit_sarea_tracked(area, &tracked);
    EXPECT_EQ(tracked.x, 1);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0].a.x, 1);
    EXPECT_EQ(s_boxes[0].b.x, 1);
    ndtest_move(area, at(6, 5));
    char want[64];
    std::snprintf(want, sizeof want, "%d:1  (6,5)  21", img->new_zoom);
    EXPECT_EQ(readout(), want);
}

TEST_F(ToolsPanel, SliceClosesAnOpenPalette) {
    start(ANNOTATE);
    EXPECT_EQ(ui_tools_annotating(), 1);
    EXPECT_EQ(ui_tools_active(), 1);
    EXPECT_EQ(tools(), nullptr); // the palette is its window
    EXPECT_NE(ndtest_find_window("ui_illus", "ui_illus_win"), nullptr);
    start(SLICE);
    EXPECT_EQ(ndtest_find_window("ui_illus", "ui_illus_win"), nullptr);
    EXPECT_EQ(ui_tools_annotating(), 0);
    EXPECT_EQ(ui_tools_active(), 1);
    EXPECT_NE(tools(), nullptr);
}

TEST_F(ToolsPanel, TheHistologyHistogramOpensWithoutATool) {
    ui_tools_HMhist_activate(win, area, 6, nullptr);
    ND_WIDGET hist = ndtest_find_window("ui_hist", "ui_hist_win");
    EXPECT_NE(hist, nullptr);
    EXPECT_EQ(tools(), nullptr);
    EXPECT_EQ(ui_tools_active(), 0);
    if (hist) ndvgm_window_destroy(hist);
}

// SliceEndToEnd: the numpy-written 8-bit image of the plot oracle, opened
// in the main window.
class SliceEndToEnd : public ToolsPanel {
  protected:
    std::string image() override {
        EXPECT_EQ(PlotOracle::get().status, 0);
        std::string path = dir.file("prof8.tvx");
        std::filesystem::copy_file(PlotOracle::get().dir.file("prof8.tvx"), path);
        IMG_INFO ii{};
        ii.width = ii.original_width = 48;
        ii.height = ii.original_height = 44;
        ii.bytes = 1;
        ii.x_resolution = ii.y_resolution = 85;
        ii.x_scale = ii.y_scale = -3;
        ii.max_value = 255;
        ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
        ANALYSIS_ITEM* list[] = {&item};
        EXPECT_EQ(io_write_inf(path.c_str(), list, 1), 0);
        return path;
    }
};

TEST_F(SliceEndToEnd, ASliceDragOpensAProfileEqualToNumpysSamples) {
    std::vector<std::string> want;
    for (const auto& c : PlotOracle::get().of("profile"))
        if (c[1] == "prof8.tvx" && c[2] == "2" && c[3] == "40" && c[4] == "33" && c[5] == "3")
            want = c;
    ASSERT_FALSE(want.empty());
    const int n = std::stoi(want.at(10));
    ASSERT_GE(n, 2);
    start(SLICE);
    ndtest_drag(area, {at(2, 40), at(20, 20), at(33, 3)});
    EXPECT_EQ(tools(), nullptr);
    ND_WIDGET w = ndtest_find_window("ui_prof", "ui_prof_win");
    ASSERT_NE(w, nullptr);
    ND_WIDGET chart = ndres_child(w, 1);
    char title[96] = "";
    ndtkit_chart_get_title(chart, title, sizeof title);
    EXPECT_STREQ(title, "(2,40) to (33,3)");
    ASSERT_EQ(ndtkit_chart_get_point_count(chart), n);
    ASSERT_EQ(ndtkit_chart_get_series_count(chart), 2);
    ASSERT_EQ(ndtkit_chart_get_label(chart), ND_CHART_S32);
    const auto* v = static_cast<const int32_t*>(ndtkit_chart_get_values(chart));
    for (int j = 0; j < n; j++)
        EXPECT_EQ(v[2 * j + 1], std::stoi(want.at(11 + j))) << "sample " << j;
    ndvgm_window_destroy(w);
}

} // namespace
