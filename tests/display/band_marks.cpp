// The marks of bands and standards: the colour of a band's tick by its
// state, its stem; the rows of a standards list (a lone marker's level line
// across the image, a row extended to both sides through hand-computed
// ends, a level end where two markers share a column, a steep end kept in
// 32 bits, the reference row left out, precisions from a damaged list); the
// reference curve, which draws nothing below two markers and leaves a
// sorted list dirty.

#include "calibration/std_int.h"
#include "calibration/std_list.h"
#include "calibration/std_sort.h"
#include "display/ih_band.h"
#include "display/ih_drw.h"
#include "lanes/sp_make.h"
#include "tests/display/draw_record.h"
#include "tests/display/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class BandMarks : public ImageView {
  protected:
    void SetUp() override {
        ImageView::SetUp();
        image.file_width = 300;
        image.file_height = 200;
    }
    void TearDown() override {
        std_free_list(list);
        ImageView::TearDown();
    }
    // add: a marker of value at (x, y) in lane, active unless told.
    void add(double x, double y, double value, int32_t lane, uint32_t flags = MARKER_ACTIVE) {
        if (!list) list = std_new_list();
        MARKER m{};
        m.x = x;
        m.y = y;
        m.value = value;
        m.lane_num = lane;
        m.flags = flags;
        ASSERT_EQ(std_add_marker(list, &m), 1);
    }
    // label: the value's text as the recorder shows it: centred over its
    // mark and clear of it, in the view's font, kept on the image.
    std::string label(int32_t x, int32_t y, const char* text) {
        int32_t w = 0, h = 0;
        ih_text_size(view, text, &image, &w, &h);
        EXPECT_GT(w, 0);
        return "text " + std::to_string(std::max(0, x - w / 2)) + " " +
               std::to_string(std::max(0, y - 6 - h)) + " 0 '" + text + "'";
    }
    Lines stds(double ref = -1.0, int lines = 1, int marks = 1) {
        DrawRecorder rec;
        ih_draw_stds(view, list, &image, lines, marks, ref, DRAW_GREEN, DRAW_RED);
        return rec.lines(true);
    }

    STDLIST* list = nullptr;
};

TEST_F(BandMarks, TheStateOfABandChoosesItsColour) {
    // a, b, c, d are 0, 1, 2, 3
    struct Case {
        uint32_t flags, flags2;
        int selected;
        DRAW_COLOR want;
    } cases[] = {
        // state 1 (deleted): c with bit 5 or 7 of the second word, else d
        {0x40, 0x20, 0, 2},
        {0x40, 0x80, 0, 2},
        {0x40, 0x00, 0, 3},
        {0x40, 0x06, 1, 3},
        // state 2 (labelled): b only for bit 0 with the selected flag
        {0x80, 0x01, 1, 1},
        {0x80, 0x01, 0, 0},
        {0x80, 0x00, 1, 0},
        {0x80, 0xA6, 1, 0},
        // states 0 and 3: a with bit 1; c with bit 5 or 7 or without bit 2;
        // else d
        {0x00, 0x02, 0, 0},
        {0x00, 0x22, 0, 0},
        {0x00, 0x24, 0, 2},
        {0x00, 0x84, 0, 2},
        {0x00, 0x00, 0, 2},
        {0x00, 0x04, 0, 3},
        {0xC0, 0x04, 1, 3},
        {0xC0, 0x00, 0, 2},
        {0xC2, 0x02, 0, 0}, // the kind bits do not matter
    };
    SPOT band{};
    band.x = 40;
    band.y = 30;
    for (const Case& c : cases) {
        band.flags = c.flags;
        band.flags2 = c.flags2;
        EXPECT_EQ(ih_band_color(&band, c.selected, 0, 1, 2, 3), c.want)
            << std::hex << c.flags << " " << c.flags2 << " selected " << c.selected;
        DrawRecorder rec;
        ih_draw_band(view, &band, &image, c.selected, 1, 0, 1, 2, 3);
        EXPECT_EQ(rec.lines(true), Lines{"tick 40 30 10 0 @" + std::to_string(c.want)});
    }
    // the stem shows for a band added by hand, and only when asked for
    DrawRecorder rec;
    band.flags = SPOT_ADDED;
    ih_draw_band(view, &band, &image, 0, 1, 5, 5, 5, 5);
    ih_draw_band(view, &band, &image, 0, 0, 5, 5, 5, 5);
    band.flags = 0;
    ih_draw_band(view, &band, &image, 0, 1, 5, 5, 5, 5);
    ih_draw_band(view, nullptr, &image, 0, 1, 5, 5, 5, 5);
    EXPECT_EQ(rec.lines(true),
              (Lines{"tick 40 30 10 1 @5", "tick 40 30 10 0 @5", "tick 40 30 10 0 @5"}));
}

TEST_F(BandMarks, ALoneMarkerDrawsALevelLineAcrossTheImage) {
    add(40.7, 30.2, 5.0, 0);
    list->precision = 2;
    image.res_factor = 2.0; // the right end is file_width x res_factor
    EXPECT_EQ(stds(),
              (Lines{"xmark 40 30 10 @5", label(40, 30, "5.00") + " @5", "line 0 30 600 30 @5"}));
    // without lines, the mark and its label; a selected marker in the
    // selected colour
    list->markers[0].flags |= MARKER_SELECTED;
    EXPECT_EQ(stds(-1.0, 0, 1), (Lines{"xmark 40 30 10 @0", label(40, 30, "5.00") + " @0"}));
}

TEST_F(BandMarks, ARowRunsOnToBothSidesThroughItsEndMarkers) {
    // three lanes carry the value 10: the row is extended through
    // (20, 40)-(60, 50) to x = 0 (y 35) and through (60, 50)-(100, 70) to
    // x = 300 (y 170)
    add(100, 70, 10.0, 3);
    add(20, 40, 10.0, 1);
    add(60, 50, 10.0, 2);
    list->precision = 1;
    EXPECT_EQ(stds(), (Lines{
                          "line 20 40 60 50 @5",
                          "xmark 60 50 10 @5",
                          "line 60 50 100 70 @5",
                          "xmark 100 70 10 @5",
                          label(20, 40, "10.0") + " @5",
                          "xmark 20 40 10 @5",
                          label(100, 70, "10.0") + " @5",
                          "line 20 40 0 35 @5",
                          "line 100 70 300 170 @5",
                      }));
    // every active marker selected: the row's lines in the selected colour;
    // an inactive one is not marked and does not count
    for (int i = 0; i < list->num_points; i++)
        if (list->markers[i].lane_num != 2)
            list->markers[i].flags |= MARKER_SELECTED;
        else
            list->markers[i].flags = 0;
    EXPECT_EQ(stds(), (Lines{
                          "line 20 40 60 50 @0",
                          "line 60 50 100 70 @0",
                          "xmark 100 70 10 @0",
                          label(20, 40, "10.0") + " @0",
                          "xmark 20 40 10 @0",
                          label(100, 70, "10.0") + " @0",
                          "line 20 40 0 35 @0",
                          "line 100 70 300 170 @0",
                      }));
    // the reference value's row is left out
    EXPECT_EQ(stds(10.00005), Lines{});
}

TEST_F(BandMarks, AnEndWhoseMarkersShareAColumnIsLevel) {
    struct Case {
        double x[3], y[3];
        std::string left, right;
    } cases[] = {
        {{20, 20, 100}, {40, 60, 70}, "line 20 40 0 40 @5", "line 100 70 300 95 @5"},
        {{20, 100, 100}, {40, 50, 70}, "line 20 40 0 37 @5", "line 100 70 300 70 @5"},
        // so steep that the far end lies beyond 32 bits
        {{20, 21, 22},
         {40, 50, 1.0e9},
         "line 20 40 0 -160 @5",
         "line 22 1000000000 300 " + std::to_string(INT_MAX) + " @5"},
    };
    for (const Case& c : cases) {
        std_free_list(list);
        list = nullptr;
        for (int i = 0; i < 3; i++)
            add(c.x[i], c.y[i], 7.0, i + 1);
        Lines got = stds();
        ASSERT_EQ(got.size(), 9u);
        EXPECT_EQ(got[7], c.left);
        EXPECT_EQ(got[8], c.right);
    }
}

TEST_F(BandMarks, PrecisionsOfADamagedListAreKeptToWhatALabelShows) {
    add(40, 30, 2.0 / 3.0, 0);
    for (auto [precision, text] : {std::pair{25, "0.6666666667"}, std::pair{-4, "1"},
                                   std::pair{0, "1"}, std::pair{3, "0.667"}}) {
        list->precision = precision;
        EXPECT_EQ(stds(-1.0, 0, 1)[1], this->label(40, 30, text) + " @5") << precision;
    }
    // a marker count beyond the array draws nothing
    list->num_points = list->capacity + 1;
    list->clean = 1;
    EXPECT_EQ(stds(), Lines{});
    list->num_points = 1;
}

TEST_F(BandMarks, TheReferenceCurveSortsItsListAndLeavesItDirty) {
    DrawRecorder rec;
    ih_draw_marker_curve(view, &image, nullptr);
    add(50, 10, 1.0, 0);
    ASSERT_EQ(std_clean(list), 1);
    ih_draw_marker_curve(view, &image, list); // one marker: nothing, the list as it was
    EXPECT_EQ(rec.lines(true), Lines{});
    EXPECT_EQ(list->clean, 1);

    add(10, 30, 2.0, 0, 0); // inactive: a line but no mark
    add(30, 20, 3.0, 0);
    ASSERT_EQ(std_clean(list), 1);
    ih_draw_marker_curve(view, &image, list);
    EXPECT_EQ(rec.lines(true),
              (Lines{"line 10 30 30 20 @-1", "xmark 30 20 10 @-1", "line 30 20 50 10 @-1"}));
    // the row links were those of the old order: the next reader cleans
    EXPECT_EQ(list->clean, 0);
    EXPECT_EQ(std_num_rows(list), 3);
    MARKER* m = ih_find_marker(list, 3.0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->x, 30);
}

TEST_F(BandMarks, TheFirstMarkerOfARowIsFoundBackAlongItsLinks) {
    // a clean list whose first marker of value 4 is the second of its row
    add(60, 50, 4.0, 2);
    add(20, 40, 4.0, 1);
    add(60, 90, 8.0, 2);
    MARKER* m = list->markers;
    m[1].next_val = &m[0];
    m[0].prev_val = &m[1];
    list->clean = 1;
    for (double v : {4.0, 4.00009}) {
        MARKER* first = ih_find_marker(list, v);
        ASSERT_NE(first, nullptr) << v;
        EXPECT_EQ(first->lane_num, 1) << v;
    }
    EXPECT_EQ(ih_find_marker(list, 8.0), &m[2]);
    EXPECT_EQ(ih_find_marker(list, 4.0002), nullptr);
    EXPECT_EQ(ih_find_marker(nullptr, 4.0), nullptr);
    // a chain that runs in a circle ends
    m[1].prev_val = &m[0];
    EXPECT_NE(ih_find_marker(list, 4.0), nullptr);
}

} // namespace
