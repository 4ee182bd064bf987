// Calibration from image regions through the program's main window and the
// test driver, on the 16-bit step-wedge strip of
// data/make_wedge_fixtures.py (pixels linear in transmittance, patches of
// known OD): boxes dragged and clicked over five steps with their values
// typed, or laid out from a standard set file; OK makes the lookup whose
// points are numpy's rounded box means and which gives the patches between
// the boxed steps their drawn ODs, before and after the image is saved and
// opened again. Then the refusals (small and 0-wide drags, 1- and 51-line
// automatic files, values against the digital values, a 51st box), the
// prompt's answers, every way of closing the panel, its standard set
// toggle, and the lookup of an existing image.

#include "calibration/ui/im_calib.h"

#include "calibration/ih_luval.h"
#include "calibration/im_calib.h"
#include "calibration/ui/cal_val.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ih_image.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_wrinf.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The strip: 1720 x 160 pixels of make_wedge_fixtures.py, its 21 steps in
// rows 0..103, patches of known OD below them.
constexpr int32_t kWidth = 1720, kHeight = 160;
// Five boxes of 40 x 40 over steps 2, 6, 10, 14 and 18 (OD 0.35 to 2.75),
// inside each step with a margin; the automatic row laid out from the first
// towards kRowEnd puts its boxes at x0 + floor(i (1401 - 264) / 4 + 0.5).
constexpr int kBoxedSteps[] = {2, 6, 10, 14, 18};
constexpr int32_t kBoxX[] = {264, 548, 832, 1116, 1400};
constexpr int32_t kRowX[] = {264, 548, 833, 1117, 1401};
constexpr int32_t kBoxY = 32, kBoxSize = 40;
constexpr ND_POINT kRowEnd{1401, kBoxY};

// A box over the strip with its drawn OD and numpy's rounded mean of its
// pixels.
struct FixtureBox {
    CAL_REGION_BOX box;
    double od;
    int32_t dig;
};

class Calibrate : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        ASSERT_NE(area, nullptr);
        const std::string cmd = "/usr/bin/python3 " TARVEX_TEST_DATA "/make_wedge_fixtures.py '" +
                                dir.path() + "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        strip = dir.file("wedge16.tvx");
        read_manifest();
        std::vector<CAL_REGION_BOX> boxes, laid;
        for (int k = 0; k < 5; k++) {
            boxes.push_back({kBoxX[k], kBoxY, kBoxSize, kBoxSize});
            laid.push_back({kRowX[k], kBoxY, kBoxSize, kBoxSize});
        }
        steps = measured(boxes);
        row = measured(laid);
        ASSERT_EQ(steps.size(), 5u);
        ASSERT_EQ(row.size(), 5u);
        write_info(strip, 2, nullptr);
        // the boxed steps' ODs as a standard set file, text after each number
        std::string set;
        for (int k = 0; k < 5; k++)
            set += od_text(steps[k].od) + "  step " + std::to_string(kBoxedSteps[k]) + "\n";
        write_file(dir.file("steps5.std"), set);
        ndtest_clear_alerts();
    }
    void TearDown() override {
        im_calibrate_deactivate();
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        MainWindow::TearDown();
        EXPECT_EQ(ndtest_pending(), 0);
    }

    // read_manifest: the strip's steps and the patches whose ODs lie
    // between the boxed steps', from the fixture's manifest.
    void read_manifest() {
        std::ifstream in(dir.file("wedge_fixtures.txt"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind, name;
            s >> kind >> name;
            if (name != "wedge16") continue;
            if (kind == "step") {
                Step st{};
                s >> st.k >> st.first >> st.last >> st.top >> st.bottom >> st.od;
                wedge.push_back(st);
            } else if (kind == "patch") {
                int i, x1, y1, x2, y2;
                FixtureBox p{};
                s >> i >> x1 >> y1 >> x2 >> y2 >> p.od >> p.dig;
                p.box = {x1, y1, x2 - x1, y2 - y1};
                patches.push_back(p);
            }
        }
        ASSERT_EQ(wedge.size(), 21u);
        ASSERT_EQ(patches.size(), 8u);
    }
    // measured: the boxes with the OD of the step each lies inside and
    // numpy's rounded mean of its pixels (the script's --means).
    std::vector<FixtureBox> measured(const std::vector<CAL_REGION_BOX>& boxes) {
        std::string in;
        std::vector<FixtureBox> out;
        for (size_t i = 0; i < boxes.size(); i++) {
            const CAL_REGION_BOX& b = boxes[i];
            const Step& st = wedge.at(kBoxedSteps[i]);
            EXPECT_TRUE(b.x >= st.first && b.x + b.w - 1 <= st.last && b.y >= st.top &&
                        b.y + b.h - 1 <= st.bottom)
                << "box " << i << " leaves step " << st.k;
            in += std::to_string(b.x) + " " + std::to_string(b.y) + " " +
                  std::to_string(b.x + b.w) + " " + std::to_string(b.y + b.h) + "\n";
            out.push_back({b, st.od, -1});
        }
        write_file(dir.file("boxes.txt"), in);
        const std::string cmd =
            "/usr/bin/python3 " TARVEX_TEST_DATA "/make_wedge_fixtures.py --means '" + strip +
            "' < '" + dir.file("boxes.txt") + "' > '" + dir.file("means.txt") + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::istringstream means(read_file(dir.file("means.txt")));
        for (FixtureBox& b : out)
            means >> b.dig;
        return out;
    }
    // write_info: the image-information file of the native image at path:
    // its header (bytes per pixel), and a lookup when one is given.
    void write_info(const std::string& path, int bytes, IMGINTINFO* lookup) {
        IMG_INFO ii{};
        ii.width = ii.original_width = kWidth;
        ii.height = ii.original_height = kHeight;
        ii.bytes = bytes;
        ii.x_resolution = ii.y_resolution = 85; // 300 dpi
        ii.x_scale = ii.y_scale = -3;
        ii.max_value = bytes == 2 ? 65535 : 255;
        ANALYSIS_ITEM items[] = {{AT_IMG_INFO, &ii, nullptr}, {AT_IMG_LOOKUP, lookup, nullptr}};
        ANALYSIS_ITEM* list[] = {&items[0], &items[1]};
        ASSERT_EQ(io_write_inf(path.c_str(), list, lookup ? 2 : 1), 0);
    }
    // open_strip: File Open of the strip.
    void open_strip() {
        ndtest_answer_files({strip});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        ASSERT_GE(info->img_ptr->zoom, 1);
    }
    // activate: the panel, opened as the Calibrate command opens it.
    ND_WIDGET activate() {
        im_calibrate_activate(win);
        return im_calibrate_window();
    }
    ND_WIDGET panel_child(int i) { return ndres_child(im_calibrate_window(), i); }
    // at: the image area's window point of an image point, the view
    // scrolled first when the point lies outside it.
    ND_POINT at(int32_t x, int32_t y) {
        SAREA_SCROLL rec;
        ndtkit_sarea_get_scroll(area, &rec);
        const int32_t z = info->img_ptr->zoom;
        const ND_RECT& v = rec.view;
        if (x * z < v.x || x * z >= v.x + v.w || y * z < v.y || y * z >= v.y + v.h) {
            ND_POINT o{std::max(0, x * z - v.w / 2), std::max(0, y * z - v.h / 2)};
            ndtkit_sarea_set_origin(area, &o);
            ndtkit_sarea_get_scroll(area, &rec);
        }
        return {x * z - rec.view.x, y * z - rec.view.y};
    }
    void drag(const CAL_REGION_BOX& b) {
        ndtest_drag(area,
                    {at(b.x, b.y), at(b.x + b.w / 2, b.y + b.h / 2), at(b.x + b.w, b.y + b.h)});
    }
    void drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        ndtest_drag(area, {at(x0, y0), at(x1, y1)});
    }
    void click(int32_t x, int32_t y, int modifiers = 0) {
        ndtest_click(area, at(x, y), 1, modifiers);
    }
    // value: the next value prompt gets text and OK.
    static void value(const std::string& text) {
        ndtest_answer_modal([text](ND_WIDGET w) {
            ndtest_type(ndres_child(w, CAL_VAL_FIELD), text.c_str());
            ndtest_press_child(w, CAL_VAL_OK);
        });
    }
    static std::string od_text(double od) {
        char t[32];
        std::snprintf(t, sizeof t, "%.2f", od);
        return t;
    }
    static int count() { return im_calibrate_regions()->count; }
    static CAL_REGION_BOX box(int i) { return im_calibrate_regions()->boxes[i]; }
    static bool same(const CAL_REGION_BOX& a, const CAL_REGION_BOX& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    }
    // manual_five: the five step boxes, the first dragged, the rest clicked,
    // each with its OD typed.
    void manual_five() {
        value(od_text(steps[0].od));
        drag(steps[0].box);
        for (size_t k = 1; k < steps.size(); k++) {
            value(od_text(steps[k].od));
            click(steps[k].box.x, steps[k].box.y);
        }
    }
    void ok(int interp) {
        ndtest_choose(panel_child(IM_CALIB_INTERP), interp);
        ndtest_press_child(im_calibrate_window(), IM_CALIB_OK);
    }
    // expect_table: the lookup holds the boxes' ODs and numpy's rounded
    // means, and gives each patch between the boxed steps its drawn OD
    // within 0.01.
    void expect_table(const std::vector<FixtureBox>& boxes) {
        const IMGINTINFO* l = info->img_int_info;
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->wedge_count, (int)boxes.size());
        EXPECT_EQ(l->interp_type, 0);
        EXPECT_EQ(l->bHaveCalib, 0);
        int32_t lo = INT32_MAX, hi = 0;
        for (size_t k = 0; k < boxes.size(); k++) {
            EXPECT_NEAR(l->wedge_values[k], boxes[k].od, 1e-12) << k;
            EXPECT_EQ(l->dig_values[k], boxes[k].dig) << k;
            lo = std::min(lo, boxes[k].dig);
            hi = std::max(hi, boxes[k].dig);
        }
        EXPECT_EQ(l->dig_val_range, hi - lo);
        int between = 0;
        for (const FixtureBox& p : patches) {
            if (p.od < boxes.front().od || p.od > boxes.back().od) continue;
            EXPECT_NEAR(ih_lookup_val(l, (uint32_t)p.dig), p.od, 0.01) << "patch " << p.od;
            between++;
        }
        EXPECT_EQ(between, 6);
    }
    void write_std(const std::string& name, int lines) {
        std::string t;
        for (int i = 0; i < lines; i++)
            t += std::to_string(0.1 * (i + 1)) + "\n";
        write_file(dir.file(name), t);
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
    // a step of the strip: columns first..last, rows top..bottom
    struct Step {
        int k;
        int32_t first, last, top, bottom;
        double od;
    };
    std::string strip;
    std::vector<Step> wedge;
    std::vector<FixtureBox> steps, row, patches;
    const ND_POINT to = kRowEnd;
};

TEST_F(Calibrate, BoxesDrawnByHandBecomeTheLookup) {
    open_strip();
    ASSERT_NE(activate(), nullptr);
    EXPECT_EQ(zo_get_state(), CAL);
    EXPECT_EQ(count(), 0);
    manual_five();
    ASSERT_EQ(count(), 5);
    for (int k = 0; k < 5; k++) {
        EXPECT_TRUE(same(box(k), steps[k].box)) << k;
        EXPECT_DOUBLE_EQ(im_calibrate_regions()->values[k], steps[k].od) << k;
    }
    // the kept boxes are painted in red
    for (int k : {0, 4}) {
        ND_POINT edge = at(steps[k].box.x, steps[k].box.y + 10);
        ndtkit_sarea_repaint(area, 1);
        EXPECT_EQ(ndvgm_port_pixel(area, edge.x, edge.y), ndvgm_color_red()) << k;
    }

    info->img_edited = 0;
    ok(0);
    EXPECT_TRUE(ndtest_alerts().empty());
    expect_table(steps);
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(info->interp_mode, 0);
    EXPECT_STREQ(info->std_file_cal, "");
    EXPECT_EQ(im_calibrate_window(), nullptr);
    EXPECT_EQ(zo_get_state(), SELECTING);
    EXPECT_EQ(count(), 0);
}

TEST_F(Calibrate, AStandardSetLaysOutTheRowFromTheFirstBoxAndOneClick) {
    open_strip();
    std::snprintf(info->std_file_cal, sizeof info->std_file_cal, "%s",
                  dir.file("steps5.std").c_str());
    ASSERT_NE(activate(), nullptr);
    char label[256];
    ndtkit_widget_text(panel_child(IM_CALIB_STDSET), label, sizeof label);
    EXPECT_EQ(std::string(label), std::string(zo_msg(ZO_MSG_STD_SET)) + ": steps5.std");
    EXPECT_EQ(ndtkit_toggle_get(panel_child(IM_CALIB_STDSET)), 1);
    EXPECT_EQ(ndvgm_is_sensitive(panel_child(IM_CALIB_AUTO)), 1);
    EXPECT_EQ(ndtkit_toggle_get(panel_child(IM_CALIB_AUTO)), 0);
    ndtest_press_child(im_calibrate_window(), IM_CALIB_AUTO);
    ASSERT_EQ(im_calibrate_auto(), 1);
    EXPECT_EQ(im_calibrate_line_count(), 5);

    // the drag takes line 1 without a prompt
    drag(row[0].box);
    ASSERT_EQ(count(), 1);
    EXPECT_DOUBLE_EQ(im_calibrate_regions()->values[0], 0.35);
    // the pointer comes to the last step, and one click lays out the row
    ndtest_move(area, at(to.x, to.y));
    click(to.x, to.y);
    ASSERT_EQ(count(), 5);
    for (int k = 0; k < 5; k++) {
        EXPECT_TRUE(same(box(k), row[k].box))
            << k << ": " << box(k).x << "," << box(k).y << " want " << row[k].box.x;
        EXPECT_DOUBLE_EQ(im_calibrate_regions()->values[k], row[k].od) << k;
    }
    // Shift-click on a complete row keeps box 0; one more click lays it out
    click(to.x, to.y, NDMOD_SHIFT);
    ASSERT_EQ(count(), 1);
    EXPECT_TRUE(same(box(0), row[0].box));
    ndtest_move(area, at(to.x, to.y));
    click(to.x, to.y);
    ASSERT_EQ(count(), 5);

    ok(0);
    expect_table(row);
    EXPECT_STREQ(info->std_file_cal, dir.file("steps5.std").c_str());
    EXPECT_EQ(zo_get_state(), SELECTING);
}

TEST_F(Calibrate, TheCalibrationComesBackWithTheImage) {
    open_strip();
    ASSERT_NE(activate(), nullptr);
    manual_five();
    ok(0);
    expect_table(steps);
    ndtest_answer_alert(MH_YES);
    ASSERT_EQ(zo_save_ok_to_continue("Test"), 1);
    zo_unload_image();
    EXPECT_EQ(info->img_int_info->wedge_count, 0);
    open_strip();
    expect_table(steps);
}

TEST_F(Calibrate, SmallAndFlatDragsAreRefusedAndBoxesStayInTheImage) {
    open_strip();
    ASSERT_NE(activate(), nullptr);
    struct Case {
        int32_t x0, y0, x1, y1;
    } refused[] = {
        {30, 20, 32, 22}, // 3 from corner to corner
        {30, 20, 30, 60}, // 40 long, 0 wide
        {30, 20, 90, 20}, // 60 long, 0 high
    };
    for (const Case& c : refused) {
        ndtest_clear_alerts();
        ndtest_answer_alert(MH_OK);
        drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(count(), 0) << c.x1 << "," << c.y1;
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_ERROR);
        EXPECT_EQ(ndtest_alerts()[0].text, "The defined region is too small");
    }
    // a box as far into the image's corner as the read-out lets a drag go
    // (one pixel short of the last); the pointer beyond the image is
    // pulled in so that a box of its size fits, on both sides
    ndtest_clear_alerts();
    value("1");
    drag(kWidth - 61, kHeight - 31, kWidth - 1, kHeight - 1);
    ASSERT_EQ(count(), 1);
    EXPECT_TRUE(same(box(0), CAL_REGION_BOX{kWidth - 61, kHeight - 31, 59, 29}));
    const CAL_REGION_BOX corner{kWidth - 60, kHeight - 30, 59, 29};
    ND_POINT past{kWidth + 500, kHeight + 500};
    calibrate_mousemove(area, &past, info);
    EXPECT_EQ(past.x, kWidth - 59 - 1);
    EXPECT_EQ(past.y, kHeight - 29 - 1);
    ND_POINT before{-40, -3};
    calibrate_mousemove(area, &before, info);
    EXPECT_EQ(before.x, 0);
    EXPECT_EQ(before.y, 0);
    // a click on the last pixel makes a box that still fits
    value("2");
    click(kWidth - 1, kHeight - 1);
    ASSERT_EQ(count(), 2);
    EXPECT_TRUE(same(box(1), corner));
}

TEST_F(Calibrate, ThePromptsAnswers) {
    open_strip();
    ASSERT_NE(activate(), nullptr);
    // an empty field and Cancel drop the box without a word
    value("");
    drag(steps[0].box);
    EXPECT_EQ(count(), 0);
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, CAL_VAL_CANCEL); });
    drag(steps[0].box);
    EXPECT_EQ(count(), 0);
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); });
    drag(steps[0].box);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
    // a text that is no number is said so, and the box dropped
    value("0,5");
    ndtest_answer_alert(MH_OK);
    drag(steps[0].box);
    EXPECT_EQ(count(), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_INFO);
    EXPECT_EQ(ndtest_alerts()[0].text, zo_msg(55));
    // a number: the box is kept; the same answers for a clicked box
    value("-.5");
    drag(steps[0].box);
    ASSERT_EQ(count(), 1);
    EXPECT_DOUBLE_EQ(im_calibrate_regions()->values[0], -0.5);
    value("");
    click(100, 20);
    value("x1");
    ndtest_answer_alert(MH_OK);
    click(100, 20);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(ndtest_alerts().size(), 2u);
    // the prompt shows the next line of an open standard set file; only 18
    // characters are read
    std::snprintf(info->std_file_cal, sizeof info->std_file_cal, "%s",
                  dir.file("steps5.std").c_str());
    ASSERT_NE(activate(), nullptr);
    std::string shown;
    ndtest_answer_modal([&](ND_WIDGET w) {
        char t[64];
        ndtkit_text_get(ndres_child(w, CAL_VAL_FIELD), t, sizeof t);
        shown = t;
        ndtest_press_child(w, CAL_VAL_OK);
    });
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    drag(steps[0].box);
    EXPECT_EQ(shown, "0.35  step 2");
    EXPECT_EQ(count(), 0);        // "0.35  step 2" is no number
    value("1.25000000000000009"); // the 19th character is not read
    drag(steps[0].box);
    ASSERT_EQ(count(), 1);
    EXPECT_DOUBLE_EQ(im_calibrate_regions()->values[0], 1.25);
}

TEST_F(Calibrate, TheFiftyFirstBoxIsIgnored) {
    open_strip();
    ASSERT_NE(activate(), nullptr);
    value("0");
    drag(0, 0, 5, 5);
    for (int i = 1; i < 50; i++) {
        value(std::to_string(i));
        click(6 * (i % 50), 60);
    }
    ASSERT_EQ(count(), 50);
    // no prompt is queued: one would fail the test
    click(100, 100);
    EXPECT_EQ(count(), 50);
    // Shift-click takes the last one away
    click(100, 100, NDMOD_SHIFT);
    EXPECT_EQ(count(), 49);
}

TEST_F(Calibrate, AutomaticStepsNeedTwoToFiftyLines) {
    open_strip();
    for (int lines : {0, 1, 51}) {
        write_std("set.std", lines);
        std::snprintf(info->std_file_cal, sizeof info->std_file_cal, "%s",
                      dir.file("set.std").c_str());
        ASSERT_NE(activate(), nullptr) << lines;
        ndtest_press_child(im_calibrate_window(), IM_CALIB_AUTO);
        ASSERT_EQ(im_calibrate_auto(), 1);
        drag(steps[0].box);
        ASSERT_EQ(count(), 1) << lines;
        EXPECT_DOUBLE_EQ(im_calibrate_regions()->values[0], lines ? 0.1 : 0.0);
        ndtest_clear_alerts();
        ndtest_answer_alert(MH_OK);
        ndtest_move(area, at(to.x, to.y));
        click(to.x, to.y);
        EXPECT_EQ(count(), 1) << lines;
        EXPECT_TRUE(same(box(0), steps[0].box)) << lines;
        ASSERT_EQ(ndtest_alerts().size(), 1u) << lines;
        EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_ERROR);
        EXPECT_NE(ndtest_alerts()[0].text.find("2 to 50 lines"), std::string::npos);
    }
    // 50 lines are enough
    write_std("set.std", 50);
    ASSERT_NE(activate(), nullptr);
    ndtest_press_child(im_calibrate_window(), IM_CALIB_AUTO);
    drag(0, 0, 4, 4);
    ndtest_move(area, at(300, 100));
    click(300, 100);
    EXPECT_EQ(count(), 50);
}

TEST_F(Calibrate, OkCasesOfTheRegions) {
    open_strip();
    const IMGINTINFO* l = info->img_int_info;
    ASSERT_EQ(l->wedge_count, 0); // the strip comes without a lookup
    // one region changes only the interpolation type
    ASSERT_NE(activate(), nullptr);
    value("0.2");
    drag(steps[0].box);
    info->img_edited = 0;
    ok(1);
    EXPECT_EQ(info->img_int_info, l);
    EXPECT_EQ(l->interp_type, 1);
    EXPECT_EQ(l->wedge_count, 0);
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(info->interp_mode, 1);
    EXPECT_TRUE(ndtest_alerts().empty());

    // rising values on darkening steps taken from the dark end: refused
    // with text 110, the lookup left as it was
    ASSERT_NE(activate(), nullptr);
    EXPECT_EQ(ndtkit_option_get_index(panel_child(IM_CALIB_INTERP)), 1);
    value("0.2");
    drag(steps[4].box);
    value("0.7");
    click(steps[3].box.x, steps[3].box.y);
    info->img_edited = 0;
    ndtest_answer_alert(MH_OK);
    ok(0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_INFO);
    EXPECT_EQ(ndtest_alerts()[0].text, zo_msg(ZO_MSG_CAL_DIRECTION));
    EXPECT_EQ(l->wedge_count, 0);
    EXPECT_EQ(l->interp_type, 1);
    EXPECT_EQ(info->img_edited, 0);

    // an image file that can no longer be read: said so, lookup untouched
    ASSERT_NE(activate(), nullptr);
    manual_five();
    write_file(strip, "II");
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    ok(0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_NE(ndtest_alerts()[0].text.find("cannot be read"), std::string::npos);
    EXPECT_EQ(l->wedge_count, 0);
    EXPECT_EQ(zo_get_state(), SELECTING);
}

TEST_F(Calibrate, EveryCloseEndsTheMarking) {
    open_strip();
    struct Case {
        const char* how;
        void (*close)(ND_WIDGET panel);
    } cases[] = {
        {"Cancel", [](ND_WIDGET w) { ndtest_press_child(w, IM_CALIB_CANCEL); }},
        {"close box", [](ND_WIDGET w) { ndtest_close(w); }},
        {"Escape", [](ND_WIDGET w) { ndtest_key(w, NDKEY_ESCAPE); }},
    };
    for (const Case& c : cases) {
        std::snprintf(info->std_file_cal, sizeof info->std_file_cal, "%s",
                      dir.file("steps5.std").c_str());
        ND_WIDGET w = activate();
        ASSERT_NE(w, nullptr) << c.how;
        value("0.2");
        drag(steps[0].box);
        ASSERT_EQ(count(), 1) << c.how;
        c.close(w);
        EXPECT_FALSE(ndvgm_window_is_alive(w)) << c.how;
        EXPECT_EQ(im_calibrate_window(), nullptr) << c.how;
        EXPECT_EQ(zo_get_state(), SELECTING) << c.how;
        EXPECT_EQ(count(), 0) << c.how;
        EXPECT_EQ(info->img_int_info->wedge_count, 0) << c.how;
        // the standard set file went with the panel
        char line[CAL_LINE_SIZE] = "none";
        im_calibrate_next_line(line, sizeof line);
        EXPECT_STREQ(line, "none") << c.how;
    }
    // closing every panel closes it too, leaving the rest to the caller
    ASSERT_NE(activate(), nullptr);
    zo_close_all_panels();
    EXPECT_EQ(im_calibrate_window(), nullptr);
    char line[CAL_LINE_SIZE] = "none";
    im_calibrate_next_line(line, sizeof line);
    EXPECT_STREQ(line, "none");
    // opening twice leaves one panel
    ND_WIDGET first = activate();
    ND_WIDGET second = activate();
    EXPECT_FALSE(ndvgm_window_is_alive(first));
    EXPECT_EQ(im_calibrate_window(), second);
    EXPECT_EQ(zo_get_state(), CAL);
}

TEST_F(Calibrate, TheStandardSetToggle) {
    open_strip();
    // a file of the record that cannot be opened: said so, none open
    std::snprintf(info->std_file_cal, sizeof info->std_file_cal, "%s",
                  dir.file("gone.std").c_str());
    ndtest_answer_alert(MH_OK);
    ASSERT_NE(activate(), nullptr);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_ERROR);
    char want[512];
    std::snprintf(want, sizeof want, zo_msg(ZO_MSG_STD_SET_UNREADABLE), "gone.std");
    EXPECT_EQ(ndtest_alerts()[0].text, want);
    ND_WIDGET toggle = panel_child(IM_CALIB_STDSET), automatic = panel_child(IM_CALIB_AUTO);
    EXPECT_EQ(ndtkit_toggle_get(toggle), 0);
    EXPECT_EQ(ndvgm_is_sensitive(automatic), 0);
    char label[256];
    ndtkit_widget_text(toggle, label, sizeof label);
    EXPECT_STREQ(label, zo_msg(ZO_MSG_STD_SET));

    // on, the picker cancelled: off again
    ndtest_answer_files({});
    ndtest_press(toggle);
    EXPECT_EQ(ndtkit_toggle_get(toggle), 0);
    EXPECT_EQ(ndvgm_is_sensitive(automatic), 0);
    EXPECT_EQ(ndtest_pickers().back().title, "Select a Standard Set...");
    EXPECT_EQ(ndtest_pickers().back().filter, "Standard Set Files (*.std)");
    // on, a file chosen: named on the toggle, automatic steps offered
    ndtest_answer_files({dir.file("steps5.std")});
    ndtest_press(toggle);
    EXPECT_EQ(ndtkit_toggle_get(toggle), 1);
    EXPECT_EQ(ndvgm_is_sensitive(automatic), 1);
    ndtkit_widget_text(toggle, label, sizeof label);
    EXPECT_EQ(std::string(label), std::string(zo_msg(ZO_MSG_STD_SET)) + ": steps5.std");
    ndtest_press(automatic);
    EXPECT_EQ(im_calibrate_line_count(), 5);
    // off: closed, automatic steps off and disabled
    ndtest_press(toggle);
    EXPECT_EQ(ndtkit_toggle_get(automatic), 0);
    EXPECT_EQ(ndvgm_is_sensitive(automatic), 0);
    EXPECT_EQ(im_calibrate_auto(), 0);
    ndtkit_widget_text(toggle, label, sizeof label);
    EXPECT_STREQ(label, zo_msg(ZO_MSG_STD_SET));
    // OK without a file forgets the record's path
    ok(0);
    EXPECT_STREQ(info->std_file_cal, "");
}

TEST_F(Calibrate, TheLookupOfAnExistingImage) {
    open_strip();
    // another image whose information file holds a three-point lookup
    const std::string other = dir.file("other.tvx");
    write_file(other, read_file(strip));
    IMGINTINFO* theirs = (IMGINTINFO*)ndcore_alloc(sizeof(IMGINTINFO));
    theirs->version = 1;
    theirs->wedge_count = 3;
    theirs->dig_val_range = 40000;
    theirs->wedge_values = (double*)ndcore_alloc(3 * sizeof(double));
    theirs->dig_values = (int32_t*)ndcore_alloc(3 * sizeof(int32_t));
    const double v[] = {0.1, 1.0, 2.0};
    const int32_t d[] = {10000, 50000, 50000};
    for (int i = 0; i < 3; i++) {
        theirs->wedge_values[i] = v[i];
        theirs->dig_values[i] = d[i];
    }
    write_info(other, 2, theirs);
    lookup_free(theirs);

    const IMGINTINFO* mine = info->img_int_info;
    // an image without a lookup: the toggle goes off again
    ASSERT_NE(activate(), nullptr);
    ND_WIDGET toggle = panel_child(IM_CALIB_IMAGE);
    ndtest_answer_files({strip});
    ndtest_press(toggle);
    EXPECT_EQ(ndtkit_toggle_get(toggle), 0);
    EXPECT_EQ(ndvgm_is_sensitive(panel_child(IM_CALIB_INTERP)), 1);
    EXPECT_EQ(ndvgm_is_sensitive(panel_child(IM_CALIB_STDSET)), 1);
    // a picker cancelled: the same
    ndtest_answer_files({});
    ndtest_press(toggle);
    EXPECT_EQ(ndtkit_toggle_get(toggle), 0);
    EXPECT_EQ(ndtest_pickers().back().title, "Select an existing image...");

    // taken, then given back (off, Cancel, the close box): the image's own
    // lookup stays, and the copy goes (the leak checker sees it)
    for (int how = 0; how < 3; how++) {
        if (!im_calibrate_window()) {
            ASSERT_NE(activate(), nullptr);
        }
        toggle = panel_child(IM_CALIB_IMAGE);
        ndtest_answer_files({other});
        ndtest_press(toggle);
        ASSERT_EQ(ndtkit_toggle_get(toggle), 1) << how;
        EXPECT_EQ(ndvgm_is_sensitive(panel_child(IM_CALIB_INTERP)), 0);
        EXPECT_EQ(ndvgm_is_sensitive(panel_child(IM_CALIB_STDSET)), 0);
        EXPECT_EQ(ndvgm_is_sensitive(panel_child(IM_CALIB_AUTO)), 0);
        if (how == 0) {
            ndtest_press(toggle);
            EXPECT_EQ(ndtkit_toggle_get(toggle), 0);
            EXPECT_EQ(ndvgm_is_sensitive(panel_child(IM_CALIB_INTERP)), 1);
            EXPECT_EQ(ndvgm_is_sensitive(panel_child(IM_CALIB_AUTO)), 0);
            ndtest_press_child(im_calibrate_window(), IM_CALIB_OK); // no regions
        } else if (how == 1) {
            ndtest_press_child(im_calibrate_window(), IM_CALIB_CANCEL);
        } else {
            ndtest_close(im_calibrate_window());
        }
        EXPECT_EQ(info->img_int_info, mine) << how;
        EXPECT_EQ(mine->wedge_count, 0) << how;
    }

    // taken and OK: the image gets a copy of it
    ASSERT_NE(activate(), nullptr);
    ndtest_answer_files({other});
    ndtest_press(panel_child(IM_CALIB_IMAGE));
    info->img_edited = 0;
    ndtest_press_child(im_calibrate_window(), IM_CALIB_OK);
    const IMGINTINFO* l = info->img_int_info;
    ASSERT_EQ(l->wedge_count, 3);
    EXPECT_EQ(l->wedge_values[2], 2.0);
    EXPECT_EQ(l->dig_values[1], 50000);
    EXPECT_EQ(l->dig_val_range, 40000);
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(zo_get_state(), SELECTING);
}

} // namespace
