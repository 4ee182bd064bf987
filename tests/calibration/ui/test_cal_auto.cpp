// The wedge annotation: nothing while it is off; once a search found the
// wedge and the boxes were mapped, the mid-line at the annotation's row,
// a tick at each wedge end and the outline of every step box, in red,
// mirrored with the boxes in a turned image. The strip is a small 8-bit
// ramp (4 steps of 20 pixels at 200 dpi) ending in a light margin.

#include "calibration/ui/cal_auto.h"

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "display/ih_drw.h"
#include "tests/display/draw_record.h"
#include "tests/display/view_fixture.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int STRIP_W = 200, STRIP_H = 80, DARK_END = 150;

// write_strip: an 8-bit native image: columns 0..149 rising from 10 to
// about 200, the rest 5.
void write_strip(const std::string& path) {
    std::string bytes = "II";
    auto put = [&bytes](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            bytes += (char)(v >> (8 * i) & 0xFF);
    };
    put(1, 2);
    put(STRIP_W, 4);
    put(STRIP_H, 4);
    for (int y = 0; y < STRIP_H; y++)
        for (int x = 0; x < STRIP_W; x++)
            bytes += (char)(x < DARK_END ? 10 + 190 * x / DARK_END : 5);
    write_file(path, bytes);
}

class WedgeAnnotation : public ImageView {
  protected:
    void SetUp() override {
        ImageView::SetUp();
        cal_sets_forget();
        write_file(dir.file("t.std"), "1, 254, 0.1\n2, 254, 0.5\n3, 254, 1.0\n4, 254, 1.5\n");
        CalData* set = CurrentCalScanSet(1);
        set->bValid = cal_readValues(dir.file("t.std").c_str(), set);
        ASSERT_EQ(set->bValid, 1);
        write_strip(dir.file("strip.tvx"));
        lookup = IMGINTINFO{};
        ASSERT_EQ(GetCalScanODSet(1, &lookup), 1);
        ASSERT_EQ(cal_auto_bounds(dir.file("strip").c_str(), STRIP_W, STRIP_H, 8, 200, &lookup),
                  CAL_OK);
    }
    void TearDown() override {
        cal_sets_forget();
        for (void* a : {(void*)lookup.wedge_values, (void*)lookup.dig_values, (void*)lookup.ori_x,
                        (void*)lookup.ori_y, (void*)lookup.ext_x, (void*)lookup.ext_y})
            kx_free(a);
        ImageView::TearDown();
    }
    // expected: the marks of the annotation at row y, wedge ends e0 and e1,
    // mid-line from l to r, and the state's boxes.
    std::vector<std::string> expected(int y, int l, int r, int e0, int e1) const {
        auto s = [](int a, int b, int c, int d) {
            return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
                   std::to_string(d);
        };
        std::vector<std::string> v = {"line " + s(l, y, r, y) + " @0",
                                      "line " + s(e0, y - 10, e0, y + 10) + " @0",
                                      "line " + s(e1, y - 10, e1, y + 10) + " @0"};
        const CAL_AUTO_STATE* st = cal_auto_state();
        for (int i = 0; i < st->num_wedges; i++) {
            const CAL_BOX& b = st->boxes[i];
            v.push_back("box " + s(b.x1, b.y1, b.x2, b.y2) + " @0");
        }
        return v;
    }

    TempDir dir;
    IMGINTINFO lookup{};
};

TEST_F(WedgeAnnotation, DrawsWhereTheWedgeWasFoundOnlyWhileSwitchedOn) {
    ASSERT_EQ(cal_auto_state()->num_wedges, 4);
    DrawRecorder rec;
    cal_auto_Annotate(view, &image);
    EXPECT_TRUE(rec.calls.empty());

    // unturned: the mid-line at half the strip, the wedge ends at the dark
    // end and one wedge length (80 pixels) before it
    cal_auto_setBoxDisplay(0, STRIP_H, 300, 400);
    cal_auto_Annotate(view, &image);
    EXPECT_EQ(rec.lines(true), expected(STRIP_H / 2, 10, STRIP_W - 10, DARK_END, DARK_END - 80));
    const std::vector<DrawnCall> colors = rec.of(IH_OP_COLOR);
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0].v, std::vector<int32_t>({DRAW_RED, DRAW_RED, PEN_1, 0}));
    EXPECT_EQ(colors[1].v, std::vector<int32_t>({DRAW_RED, DRAW_NONE, PEN_KEEP, 0}));
    EXPECT_GT(count_not_white({0, 0, STRIP_W, STRIP_H}), 0);

    // turned over in a 400 x 300 image: everything mirrored
    rec.clear();
    cal_auto_setBoxDisplay(180, STRIP_H, 300, 400);
    cal_auto_Annotate(view, &image);
    EXPECT_EQ(rec.lines(true), expected(300 - STRIP_H / 2, 400 - 10, 400 - (STRIP_W - 10),
                                        400 - DARK_END, 400 - DARK_END + 80));
    EXPECT_EQ(cal_auto_state()->boxes[0].x1, 400 - (DARK_END - 112 + 5));

    rec.clear();
    cal_auto_clearAnnotate();
    cal_auto_Annotate(view, &image);
    cal_auto_Annotate(nullptr, &image);
    EXPECT_TRUE(rec.calls.empty());
}

} // namespace
