// The drawing primitives on the program's image view: the point transform
// at several zooms and scroll positions, box corners in any order, the
// negative-coordinate rule, coordinates beyond 16 bits, whole text labels,
// the shared pen, grids and lanes, every primitive drawn twice in the
// inverting colour leaving the pixels as they were, the recorder seeing
// each call as asked for, and a held port skipping only the set-ups that
// change nothing.

#include "assays/bl_coord.h"
#include "display/ih_drw.h"
#include "lanes/ln_lane.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/display/draw_record.h"
#include "tests/display/view_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Fixture that starts each test with a red, one-pixel pen and no background on the view. Many
// checks look for exactly that red, so a test that changes the colour or the pen and then looks
// for red must set them again.
class Drawing : public ImageView {
  protected:
    // The base set-up runs first, because the colour call needs the fixture's view.
    void SetUp() override {
        ImageView::SetUp();
        ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_1, 0);
    }
    // first_red: the leftmost red pixel of row y, or -1.
    int first_red(int y) const {
        for (int x = 0; x < W; x++)
            if (at(x, y) == ndvgm_color_red()) return x;
        return -1;
    }
};

TEST_F(Drawing, PointTransformFollowsZoomScrollAndResolution) {
    // Each row holds a point and the window pixel it must reach: divide by the resolution and cut,
    // apply the zoom, then take off the scroll origin. At zoom 10 with origin (30, 30), point (7,
    // 12) goes to (70 - 30, 120 - 30) = (40, 90). With resolution 2 and zoom 3, x = 21 gives 10
    // and then 30; zooming before dividing would give 31.
    const struct {
        // A positive zoom multiplies and a negative one divides, cutting the rest: at -3, x = 11
        // gives 3 and x = 12 gives 4.
        int32_t zoom;
        double res;
        int32_t sx, sy; // scroll origin
        int32_t x, y;   // image point
        int wx, wy;     // window point
    } cases[] = {
        {1, 1.0, 0, 0, 10, 10, 10, 10},  {2, 1.0, 0, 0, 10, 10, 20, 20},
        {2, 1.0, 5, 7, 10, 10, 15, 13},  {-3, 1.0, 0, 0, 10, 10, 3, 3},
        {-3, 1.0, 0, 0, 11, 14, 3, 4},   {-3, 1.0, 0, 0, 12, 9, 4, 3},
        {-2, 1.0, 0, 0, 51, 99, 25, 49}, {10, 1.0, 30, 30, 7, 12, 40, 90},
        {1, 2.0, 0, 0, 21, 40, 10, 20},  {3, 2.0, 0, 0, 21, 41, 30, 60},
    };
    for (const auto& c : cases) {
        clear();
        image.new_zoom = c.zoom;
        image.res_factor = c.res;
        scroll_to(c.sx, c.sy);
        // a horizontal line long enough to survive any reduction
        ih_draw_line(view, c.x, c.y, c.x + 60, c.y, &image);
        EXPECT_EQ(first_red(c.wy), c.wx) << "zoom " << c.zoom << " point " << c.x << "," << c.y;
        // The pen is one pixel wide, so an empty row above fixes y exactly. Each wy in the table
        // is at least 3, so the row looked at is inside the window.
        EXPECT_EQ(first_red(c.wy - 1), -1) << "zoom " << c.zoom;
    }
    // at zoom 2 the line (10, 10)-(20, 10) runs from (20, 20) to (40, 20)
    clear();
    image.new_zoom = 2;
    image.res_factor = 1.0;
    scroll_to(0, 0);
    ih_draw_line(view, 10, 10, 20, 10, &image);
    // Both ends of a line are drawn, so it covers the 21 pixels from 20 to 40.
    EXPECT_EQ(first_red(20), 20);
    EXPECT_EQ(at(40, 20), ndvgm_color_red());
    EXPECT_NE(at(41, 20), ndvgm_color_red());
}

TEST_F(Drawing, CoordinatesBeyondSixteenBitsLandInPlace) {
    // a 5000-row image at zoom 10 reaches window 50,000 before scrolling
    image.new_zoom = 10;
    // The scroll must be subtracted while the value still has its full width: 5000 x 10 = 50,000
    // does not fit a signed 16-bit coordinate, but 50,000 - 49,900 = 100 does. The far end, 5010,
    // lands on 200 in the same way.
    scroll_to(49900, 49900);
    ih_draw_line(view, 5000, 5000, 5010, 5000, &image);
    EXPECT_EQ(first_red(100), 100);
    EXPECT_EQ(at(200, 100), ndvgm_color_red());
    EXPECT_NE(at(201, 100), ndvgm_color_red());
    EXPECT_EQ(first_red(99), -1);
}

TEST_F(Drawing, BoxCornersInAnyOrderDrawTheSameRectangle) {
    image.new_zoom = 2;
    ih_draw_box(view, 20, 30, 10, 10, &image);
    // Kept as the reference for the other two corner orders. At zoom 2 the box starts at (20, 20)
    // and is 20 wide and 40 high, so its last pixel is (39, 59).
    std::vector<ND_COLOR> one = pixels();
    // a w x h outline covers w x h pixels
    EXPECT_EQ(at(20, 20), ndvgm_color_red());
    EXPECT_EQ(at(39, 59), ndvgm_color_red());
    EXPECT_NE(at(40, 60), ndvgm_color_red());
    EXPECT_NE(at(30, 40), ndvgm_color_red()); // an outline
    clear();
    ih_draw_box(view, 10, 10, 20, 30, &image);
    EXPECT_EQ(pixels(), one);
    clear();
    ih_draw_box(view, 10, 30, 20, 10, &image);
    EXPECT_EQ(pixels(), one);
}

TEST_F(Drawing, NegativeCoordinatesDrawNothing) {
    image.new_zoom = 2;
    // A control for the list below: zero is still a valid coordinate, and this shows that the view
    // can be drawn on at all.
    ih_draw_ellipse(view, 0, 40, 20, 20, &image); // at x = 0 it is drawn
    EXPECT_GT(count_not_white({0, 0, W, H}), 0);
    clear();
    BLOT_HDR grid{};
    grid.num_rows = grid.num_cols = 2;
    // Only uleft_x is negative; one bad corner is enough to suppress the whole grid.
    grid.uleft_x = -1, grid.uleft_y = 10, grid.uright_x = 50, grid.uright_y = 10;
    grid.lright_x = 50, grid.lright_y = 50, grid.lleft_x = 0, grid.lleft_y = 50;
    // -1 means that nothing is selected. Zero would be a valid index, so clearing the header is
    // not enough.
    grid.sel_norm_idx = grid.norm_row_idx = grid.norm_col_idx = -1;
    // Each entry spoils a single argument. The rule also reaches beyond positions, to a box width,
    // the length of a tick and the start angle of an arc; the last two entries pass a null view
    // and a null image.
    const std::vector<std::function<void()>> draws = {
        [&] { ih_draw_ellipse(view, -1, 40, 20, 20, &image); },
        [&] { ih_draw_line(view, 10, 10, 20, -1, &image); },
        [&] { ih_draw_box(view, -5, 10, 20, 20, &image); },
        [&] { ih_draw_centred_box(view, 30, 30, -4, 10, &image); },
        [&] { ih_draw_arc(view, 30, 30, 20, 20, -90, 90, &image); },
        [&] { ih_draw_cross(view, 30, -2, 10, &image, 1); },
        [&] { ih_draw_tick(view, 30, 30, -10, &image, 1); },
        [&] { ih_draw_xmark(view, -30, 30, 10, &image); },
        [&] { ih_draw_text(view, -1, 30, "label", &image, 0); },
        [&] { ih_draw_value_marker(view, 30, -30, 10, &image, 1.5, 2, 1); },
        [&] { ih_draw_grid("test", view, &grid, nullptr, -1, &image, 0, 0, 0); },
        [&] { ih_draw_line(nullptr, 10, 10, 20, 20, &image); },
        [&] { ih_draw_line(view, 10, 10, 20, 20, nullptr); },
    };
    // The view is not cleared between draws, so once one leaves ink, all later indexes fail too;
    // the first index reported is the one to look at.
    for (size_t i = 0; i < draws.size(); i++) {
        draws[i]();
        EXPECT_EQ(count_not_white({0, 0, W, H}), 0) << "draw " << i;
    }
}

TEST_F(Drawing, TextLabelIsDrawnWholeAndCentredOnRequest) {
    ih_ann_text_config(view, ANN_COURIER, ANN_12, ANN_PLAIN);
    ih_draw_text(view, 20, 40, "WWWWWWWW", &image, 0);
    int16_t m[ND_FONT_METRICS];
    ndvgm_font_metrics(ih_get_font(ANN_COURIER, ANN_12, ANN_PLAIN), m);
    int c = m[6], a = m[0], d = m[1];
    // A wider character than this is needed for the rectangles below, which are built from c and c
    // / 2, to have a useful size.
    ASSERT_GT(c, 2);
    // the rectangle is one character wide; the label goes on past it
    EXPECT_GT(count_not_white({20 + 6 * c, 40, 2 * c, a + d}), 0);
    // With the label starting at x = 20, nothing may lie to its left.
    EXPECT_EQ(count_not_white({0, 0, 20, H}), 0);
    EXPECT_EQ(count_not_white({0, 0, W, 40}), 0); // top-left at the point
    clear();
    ih_draw_text(view, 200, 40, "WWWWWWWW", &image, 1);
    // Centring shifts by half of one character cell, not by half of the label: the ink starts at
    // 200 - c / 2, where centring all eight characters would start at 200 - 4 * c. The text also
    // moves down by half its height.
    EXPECT_GT(count_not_white({200 - c / 2, 40 + (a + d) / 2, c, a + d}), 0);
    EXPECT_EQ(count_not_white({0, 0, 200 - c / 2, H}), 0);
}

TEST_F(Drawing, FontsAndTheSharedPen) {
    // The arguments are family, size and style; each of the three calls puts a different one out
    // of range.
    EXPECT_EQ(ih_get_font(3, 0, 0), nullptr);
    EXPECT_EQ(ih_get_font(0, 4, 0), nullptr);
    EXPECT_EQ(ih_get_font(0, 0, -1), nullptr);
    ND_FONT small = ih_get_font(ANN_HELVETICA, ANN_12, ANN_PLAIN);
    ND_FONT big = ih_get_font(ANN_HELVETICA, ANN_48, ANN_BOLD);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_NE(small, big);
    // Equal codes give the same handle, so fonts can be compared by handle, as the last check of
    // this test does.
    EXPECT_EQ(ih_get_font(ANN_TIMES, ANN_36, ANN_ITALIC), ih_get_font(2, 2, 2));
    int16_t ms[ND_FONT_METRICS], mb[ND_FONT_METRICS];
    ndvgm_font_metrics(small, ms);
    ndvgm_font_metrics(big, mb);
    EXPECT_GT(mb[0], 2 * ms[0]);

    ND_WIDGET other = ndres_child(win, 1);
    // Set on the other widget only. The next call asks the view to keep its pen and still ends
    // with width 3, though the fixture had given it 1: the pen belongs to all widgets together.
    ih_ann_color_config(other, DRAW_BLUE, DRAW_NONE, PEN_3, 0);
    EXPECT_EQ(ndvgm_port_pen_width(other), 3);
    ih_ann_color_config(view, DRAW_GREEN, -1, PEN_KEEP, 0); // keeps the pen
    EXPECT_EQ(ndvgm_port_pen_width(view), 3);
    ih_ann_color_config(view, DRAW_GREEN, -1, PEN_5, 0); // for every widget
    EXPECT_EQ(ndvgm_port_pen_width(view), 5);
    EXPECT_EQ(ndvgm_port_pen_width(other), 5);
    ND_COLOR fg, bg;
    ndvgm_port_get_colors(view, &fg, &bg);
    EXPECT_EQ(fg, ndvgm_color_green());
    EXPECT_EQ(bg, ndvgm_color_none()); // -1 kept the background
    // Code 12 keeps the foreground, as -1 keeps the background, so the green set above remains.
    ih_ann_color_config(view, 12, DRAW_XOR, PEN_KEEP, 0);
    ndvgm_port_get_colors(view, &fg, &bg);
    EXPECT_EQ(fg, ndvgm_color_green());
    EXPECT_EQ(bg, ndvgm_color_xor());
    ih_ann_text_config(view, ANN_TIMES, ANN_24, ANN_BOLD);
    // Setting a font puts the pen back to one pixel. Code that needs a wide pen must therefore set
    // the colour and pen after the font.
    EXPECT_EQ(ndvgm_port_pen_width(view), 1);
    EXPECT_EQ(ndvgm_port_font(view), ih_get_font(ANN_TIMES, ANN_24, ANN_BOLD));
}

// A 3 x 4 blot grid with corners from the header, 200 x 120 pixels.
struct Grid {
    BLOT_HDR hdr{};
    // Cleared flags mean that no cell is deleted, absent or missing.
    BLOT_CELL cells[12]{};
    // The corners give cells of 50 x 40 pixels: 200 / 4 wide and 120 / 3 high. The expected
    // positions in the grid tests come from these two sizes.
    Grid() {
        hdr.num_rows = 3;
        hdr.num_cols = 4;
        hdr.uleft_x = 60, hdr.uleft_y = 60;
        hdr.uright_x = 260, hdr.uright_y = 60;
        hdr.lright_x = 260, hdr.lright_y = 180;
        hdr.lleft_x = 60, hdr.lleft_y = 180;
        // Must be set by hand, since the zero left by clearing the header would select cell 0.
        hdr.sel_norm_idx = hdr.norm_row_idx = hdr.norm_col_idx = -1;
    }
};

TEST_F(Drawing, GridLabelsRowsWithLettersAndColumnsWithNumbers) {
    Grid g;
    // The font comes before the colour because a font set-up changes the pen.
    ih_ann_text_config(view, ANN_COURIER, ANN_12, ANN_PLAIN);
    ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_1, 0);
    ih_draw_grid("test", view, &g.hdr, g.cells, -1, &image, 2, 1, 0);
    // row 0's label sits left of the grid, its middle on the row's, and
    // column 0's above it, its middle on the column's: neither reaches the
    // grid, so a column number never covers the labels of row A's cells
    ND_RECT row_label{0, 60, 59, 40}, col_label{70, 0, 40, 59};
    // Taken before the view is cleared; the labels drawn alone below are compared with this copy.
    std::vector<ND_COLOR> grid = pixels();
    // Copies a rectangle out of a saved picture, which is stored row by row, W pixels to a row.
    auto region = [&](const std::vector<ND_COLOR>& px, ND_RECT r) {
        std::vector<ND_COLOR> v;
        for (int y = r.y; y < r.y + r.h; y++)
            for (int x = r.x; x < r.x + r.w; x++)
                v.push_back(px[(size_t)(y * W + x)]);
        return v;
    };
    int32_t aw = 0, ah = 0, nw = 0, nh = 0;
    ih_text_size(view, "A", &image, &aw, &ah);
    ih_text_size(view, "1", &image, &nw, &nh);
    ASSERT_GT(ah, 0);
    clear();
    // The expected place has a gap of 3 pixels to the grid, with the middle of the text at y = 80,
    // half a row of 40 below the top edge.
    ih_draw_text(view, 60 - 3 - aw, 60 + 20 - ah / 2, "A", &image, 0);
    // The same gap above the grid, centred on x = 85, half a column of 50 from the left edge.
    ih_draw_text(view, 60 + 25 - nw / 2, 60 - 3 - nh, "1", &image, 0);
    std::vector<ND_COLOR> texts = pixels();
    // nothing of either label on or below the grid's first row line
    for (int y = 60; y < 100; y++)
        for (int x = 61; x < 110; x++)
            if (texts[(size_t)(y * W + x)] != ndvgm_color_white()) {
                ADD_FAILURE() << "label ink at " << x << "," << y;
                // The break leaves only the inner loop; this ends the outer one too, so a single
                // pixel is reported.
                y = 100;
                break;
            }
    // The view now holds the two labels alone. Without ink here, the comparison below could pass
    // on two blank rectangles.
    EXPECT_GT(count_not_white(row_label), 0);
    EXPECT_EQ(region(grid, row_label), region(texts, row_label));
    EXPECT_EQ(region(grid, col_label), region(texts, col_label));
    // the cell lines: the bottom of row 0 and the right of column 0
    EXPECT_EQ(grid[(size_t)(100 * W + 150)], ndvgm_color_red());
    // The point is taken between two row lines, which lie at y = 140 and 180, so only the column
    // line can colour it.
    EXPECT_EQ(grid[(size_t)(150 * W + 110)], ndvgm_color_red());
}

TEST_F(Drawing, GridsFromDamagedHeadersDrawNothingOrIgnoreTheBadIndex) {
    Grid g;
    ih_draw_grid("test", view, &g.hdr, g.cells, -1, &image, 1, 1, 0);
    std::vector<ND_COLOR> plain = pixels();
    // With 3 x 4 cells the valid indexes are 0 to 11: 12 is the first one past the end, and -7 is
    // negative without being the usual -1.
    for (int32_t idx : {12, 100, -7}) {
        clear();
        g.hdr.sel_norm_idx = idx;
        ih_draw_grid("test", view, &g.hdr, g.cells, DRAW_RED, &image, 1, 1, 0);
        EXPECT_EQ(pixels(), plain) << idx;
    }
    g.hdr.sel_norm_idx = 5; // row 1, column 1 outlined in blue
    clear();
    // Cell 5 is row 5 / 4 = 1, column 5 % 4 = 1.
    ih_draw_grid("test", view, &g.hdr, g.cells, DRAW_BLUE, &image, 1, 1, 0);
    EXPECT_EQ(at(110, 120), ndvgm_color_blue()); // its left side, x = 60 + 50
    g.hdr.sel_norm_idx = -1;
    // The row is chosen by the index of a cell in it: 9 / 4 = 2.
    g.hdr.norm_row_idx = 9; // row 2
    clear();
    ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_1, 0); // the grid's own colour
    ih_draw_grid("test", view, &g.hdr, g.cells, DRAW_BLUE, &image, 1, 1, 0);
    // y = 180 is the bottom of row 2; y = 100, checked next, is the bottom of row 0 and must keep
    // the grid's colour.
    EXPECT_EQ(at(200, 180), ndvgm_color_blue());
    EXPECT_NE(at(200, 100), ndvgm_color_blue());

    // A count of zero or less must stop the drawing before any cell size is worked out; the row
    // index left at 9 must not matter either.
    for (auto [rows, cols] : {std::pair{0, 4}, std::pair{3, 0}, std::pair{-1, 4}}) {
        clear();
        g.hdr.num_rows = rows;
        g.hdr.num_cols = cols;
        ih_draw_grid("test", view, &g.hdr, g.cells, DRAW_BLUE, &image, 1, 1, 0);
        EXPECT_EQ(count_not_white({0, 0, W, H}), 0) << rows << " x " << cols;
    }
}

TEST_F(Drawing, StripGridSkipsDeletedPaddingAndMissingCells) {
    Grid g;
    g.hdr.num_rows = 1;
    g.hdr.num_cols = 4;
    for (int i = 0; i < 4; i++) {
        // Gives each cell corners of its own, 40 pixels wide and 10 apart: x runs 20 to 60, 70 to
        // 110, 120 to 160 and 170 to 210. Cell 0 is the only one left without flags.
        BLOT_CELL& c = g.cells[i];
        c.uleft_x = c.lleft_x = 20 + 50 * i;
        c.uright_x = c.lright_x = 60 + 50 * i;
        c.uleft_y = c.uright_y = 50;
        c.lleft_y = c.lright_y = 90;
    }
    g.cells[1].flags = CELL_DELETED;
    g.cells[2].flags = CELL_ABSENT;
    g.cells[3].flags = CELL_MISSING | CELL_STRIPE;
    ih_draw_grid("test", view, &g.hdr, g.cells, -1, &image, 0, 0, 1);
    // This pixel shows that the strip uses the cells' corners: the grid in the header begins at
    // (60, 60), so it could not reach (40, 50).
    EXPECT_EQ(at(40, 50), ndvgm_color_red());
    // Cell 0 ends at x = 60, so everything from 65 on belongs to the three cells that must be
    // skipped.
    EXPECT_EQ(count_not_white({65, 0, W - 65, H}), 0);
}

TEST_F(Drawing, LanesWithAndWithoutOutline) {
    LANE lane{};
    LN_POINT pts[] = {{100, 40}, {110, 240}};
    // The lane only points at the local array, which must stay alive for as long as the lane is
    // drawn.
    lane.center_coords = pts;
    lane.num_center_points = 2;
    lane.left_width = 20;
    lane.right_width = 30;
    std::strcpy(lane.lane_name, "L7");
    ih_draw_lane(view, &lane, &image, 1, 0, 0);
    // The first centre point is (100, 40), so the edges lie at 100 - 20 = 80 and 100 + 30 = 130.
    EXPECT_EQ(at(80, 40), ndvgm_color_red());     // left edge at the top
    EXPECT_EQ(at(130, 40), ndvgm_color_red());    // right edge
    EXPECT_EQ(at(105, 140), ndvgm_color_white()); // not filled: the background is no colour
    clear();
    ih_draw_lane(view, &lane, &image, 0, 1, 1);
    // Halfway between (100, 40) and (110, 240), so it is on the centre line. The check above uses
    // the same pixel to show that this line is not drawn when it is not asked for.
    EXPECT_EQ(at(105, 140), ndvgm_color_red()); // the centre line
    EXPECT_EQ(at(80, 40), ndvgm_color_white());
    EXPECT_GT(count_not_white({97, 0, 40, 38}), 0); // the name above the first point
    clear();
    // No points with a valid array, then two points with a null array: either one alone must stop
    // the drawing, even with every part requested.
    lane.num_center_points = 0;
    ih_draw_lane(view, &lane, &image, 1, 1, 1);
    lane.num_center_points = 2;
    lane.center_coords = nullptr;
    ih_draw_lane(view, &lane, &image, 1, 1, 1);
    EXPECT_EQ(count_not_white({0, 0, W, H}), 0);
}

TEST_F(Drawing, EveryPrimitiveDrawnTwiceInTheInvertingColourLeavesNoTrace) {
    Grid g;
    Grid strip;
    // One row of four columns, so only the first four of the twelve cells are used.
    strip.hdr.num_rows = 1;
    for (int i = 0; i < 4; i++) {
        BLOT_CELL& c = strip.cells[i];
        c.uleft_x = c.lleft_x = 20 + 30 * i;
        c.uright_x = c.lright_x = 45 + 30 * i;
        c.uleft_y = c.uright_y = 200;
        c.lleft_y = c.lright_y = 260;
    }
    LANE lane{};
    LN_POINT pts[] = {{300, 30}, {310, 150}, {305, 280}};
    lane.center_coords = pts;
    lane.num_center_points = 3;
    lane.left_width = 15;
    lane.right_width = 12;
    lane.lane_number = 4;
    // Run twice for each pen width, so it must draw exactly the same both times and must not set
    // colours or fonts itself.
    auto everything = [&] {
        ih_draw_line(view, 5, 5, 390, 290, &image);
        ih_draw_box(view, 30, 20, 90, 70, &image);
        ih_draw_centred_box(view, 60, 45, 20, 16, &image);
        ih_draw_ellipse(view, 60, 45, 50, 30, &image);
        ih_draw_arc(view, 150, 150, 80, 60, 0, 270, &image);
        ih_draw_cross(view, 200, 50, 12, &image, 1);
        ih_draw_cross(view, 230, 50, 12, &image, 0);
        ih_draw_tick(view, 260, 50, 14, &image, 1);
        ih_draw_tick(view, 260, 80, 14, &image, 0);
        ih_draw_xmark(view, 290, 50, 12, &image);
        // The point arrays are made afresh on each run because ih_draw_poly converts the points in
        // place; reusing them could feed it window coordinates.
        ND_POINT open[] = {{10, 100}, {60, 130}, {20, 160}, {70, 170}};
        ih_draw_poly(view, open, 4, 0, 0, &image);
        ND_POINT closed[] = {{100, 100}, {160, 110}, {120, 170}};
        ih_draw_poly(view, closed, 3, 1, 0, &image);
        ND_POINT filled[] = {{170, 180}, {230, 190}, {190, 250}};
        ih_draw_poly(view, filled, 3, 1, 1, &image);
        // A hundred scattered points whose edges cross many times. The remainders keep x within
        // 200 to 349 and y within 200 to 289, and both runs get the same points.
        std::vector<ND_POINT> many;
        for (int i = 0; i < 100; i++)
            many.push_back({200 + (i * 37) % 150, 200 + (i * 53) % 90});
        ih_draw_poly(view, many.data(), (int)many.size(), 1, 0, &image);
        ih_draw_text(view, 120, 20, "Text 12.5", &image, 0);
        ih_draw_text(view, 200, 120, "Centred", &image, 1);
        ih_draw_value_marker(view, 340, 200, 10, &image, 3.14159, 3, 1);
        // Asks for 40 decimals, so the label's text must also be the same in both runs at an
        // extreme precision.
        ih_draw_value_marker(view, 340, 240, 10, &image, 2.5, 40, 0);
        ih_draw_grid("test", view, &g.hdr, g.cells, -1, &image, 2, 1, 0);
        ih_draw_grid("test", view, &strip.hdr, strip.cells, -1, &image, 0, 0, 1);
        ih_draw_lane(view, &lane, &image, 1, 1, 1);
        ih_draw_lane(view, &lane, &image, 0, 1, 1);
    };
    for (int32_t width : {PEN_1, PEN_5}) {
        // A striped ground lets the inverting colour meet more than one pixel value.
        stripes();
        std::vector<ND_COLOR> before = pixels();
        ih_ann_text_config(view, ANN_HELVETICA, ANN_12, ANN_BOLD);
        // Set after the font, which would otherwise put the pen back to one pixel and make the
        // second round repeat the first.
        ih_ann_color_config(view, DRAW_XOR, DRAW_XOR, width, 0);
        everything();
        // Without this check, primitives that drew nothing would pass the next one.
        EXPECT_NE(pixels(), before);
        everything();
        // Inverting a pixel twice restores it. This holds where primitives overlap too: a pixel
        // touched n times in one run is touched 2n times in all, an even number.
        EXPECT_EQ(pixels(), before) << "pen code " << width;
    }
}

TEST_F(Drawing, TheRecorderSeesEveryCallAsAskedFor) {
    // Recording starts here, so the colour set by the fixture is not in the list below.
    DrawRecorder rec;
    LANE lane{};
    LN_POINT pts[] = {{100, 40}, {110, 240}};
    lane.center_coords = pts;
    lane.num_center_points = 2;
    lane.left_width = 20;
    lane.right_width = 30;
    lane.lane_number = 3;
    ND_POINT poly[] = {{10, 20}, {30, 20}, {30, 40}};
    ih_ann_color_config(view, DRAW_GREEN, DRAW_NONE, PEN_1, 0);
    ih_ann_text_config(view, ANN_HELVETICA, ANN_24, ANN_PLAIN);
    ih_draw_line(view, 1, 2, 3, 4, &image);
    ih_draw_box(view, 5, 6, 7, 8, &image);
    ih_draw_centred_box(view, 9, 10, 11, 12, &image);
    ih_draw_ellipse(view, 13, 14, 15, 16, &image);
    ih_draw_arc(view, 17, 18, 19, 20, 0, 90, &image);
    // Recorded as asked, with 12 and -1, while the primitives after it still carry @5, the green
    // actually in force.
    ih_ann_color_config(view, 12, -1, PEN_KEEP, 0); // keeps green
    ih_draw_cross(view, 21, 22, 6, &image, 1);
    ih_draw_tick(view, 23, 24, 10, &image, 0);
    ih_ann_color_config(view, DRAW_XOR, DRAW_NONE, PEN_1, 0);
    ih_draw_xmark(view, -25, 26, 10, &image); // recorded, though it draws nothing
    ih_draw_poly(view, poly, 3, 1, 1, &image);
    ih_draw_text(view, 27, 28, "3 : 2.50", &image, 1);
    ih_draw_value_marker(view, 29, 30, 10, &image, 1.5, 2, 0);
    ih_draw_lane(view, &lane, &image, 0, 1, 0);
    const std::vector<std::string> want = {
        "color 5 10 0 0",
        "font 1 1 0",
        "line 1 2 3 4 @5",
        "box 5 6 7 8 @5",
        "cbox 9 10 11 12 @5",
        "ellipse 13 14 15 16 @5",
        "arc 17 18 19 20 0 90 @5",
        "color 12 -1 -1 0",
        "cross 21 22 6 1 @5",
        "tick 23 24 10 0 @5",
        "color 11 10 0 0",
        "xmark -25 26 10 @11",
        "poly 3 1 1 [10,20 30,20 30,40] @11",
        "text 27 28 1 '3 : 2.50' @11",
        "vmark 29 30 10 2 0 =1.5 @11",
        "lane 0 1 0 @11",
    };
    // Only the outer calls are listed; what the value marker and the lane draw for themselves is
    // checked separately below.
    EXPECT_EQ(rec.lines(), want);
    // the calls the value marker and the lane make are recorded one deeper
    std::vector<std::string> nested;
    // Depth 1 holds the parts: the marker's cross and its text, then the lane's number 3 near both
    // ends and its centre line. The two numbers stand at x = 97 and 107, 3 left of the end points
    // at 100 and 110.
    for (const DrawnCall& c : rec.calls)
        if (c.depth == 1) nested.push_back(describe(c));
    const std::vector<std::string> inner = {
        "xmark 29 30 10 @11",     "text 36 30 0 '1.50' @11", "text 97 27 0 '3' @11",
        "text 107 240 0 '3' @11", "line 100 40 110 240 @11",
    };
    EXPECT_EQ(nested, inner);
    // The record is the address of the caller's own lane, not of a copy, so it is of use only
    // while that lane exists.
    EXPECT_EQ(rec.of(IH_OP_LANE)[0].record, &lane);
    // the poly's points were recorded before the primitive converted them
    image.new_zoom = 2;
    rec.clear();
    ND_POINT twice[] = {{10, 20}, {30, 20}};
    ih_draw_poly(view, twice, 2, 0, 0, &image);
    EXPECT_EQ(rec.lines(), std::vector<std::string>{"poly 2 0 0 [10,20 30,20] @11"});
    // The caller's array now holds window coordinates, 30 x 2 = 60. Drawing it again at this zoom
    // would scale it a second time.
    EXPECT_EQ(twice[1].x, 60);
}

TEST_F(Drawing, AHeldPortSkipsOnlyTheSetUpsThatChangeNothing) {
    // set-ups in every order, with pen widths the default fill of the font
    // set-up would undo; drawn held and not held, the pixels must agree
    auto drawing = [&] {
        // Ten set-ups, some of them repeats, with lines drawn between them so that a wrongly
        // skipped one shows in the pixels.
        ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_5, 0);
        ih_draw_line(view, 10, 10, 200, 10, &image);
        ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_5, 0);
        ih_ann_text_config(view, ANN_HELVETICA, ANN_12, ANN_PLAIN);
        ih_draw_line(view, 10, 30, 200, 30, &image); // one pixel: the default fill
        ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_5, 0);
        ih_draw_line(view, 10, 50, 200, 50, &image); // five again
        ih_ann_text_config(view, ANN_HELVETICA, ANN_12, ANN_PLAIN);
        ih_draw_line(view, 10, 70, 200, 70, &image); // one
        ih_ann_color_config(view, DRAW_BLUE, DRAW_NONE, PEN_1, 0);
        ih_ann_text_config(view, ANN_HELVETICA, ANN_12, ANN_PLAIN);
        ih_draw_text(view, 10, 90, "label", &image, 0);
        ih_ann_color_config(view, DRAW_BLUE, -1, PEN_KEEP, 0);
        ih_draw_line(view, 10, 130, 200, 130, &image);
        ih_ann_color_config(view, 12, DRAW_NONE, PEN_1, 0);
        ih_draw_line(view, 10, 150, 200, 150, &image);
        ih_ann_text_config(view, ANN_COURIER, ANN_24, ANN_BOLD);
        ih_draw_text(view, 10, 170, "other", &image, 0);
    };
    drawing();
    std::vector<ND_COLOR> plain = pixels();
    // A five-pixel line at y = 10 reaches y = 12. The same offset tells the widths apart at 30,
    // where the font set-up has made the pen thin, and at 50, where it is wide again.
    EXPECT_EQ(at(100, 12), ndvgm_color_red());
    EXPECT_NE(at(100, 32), ndvgm_color_red());
    EXPECT_EQ(at(100, 52), ndvgm_color_red());
    clear();
    // Made after the first drawing, so it records only the one under hold.
    DrawRecorder rec;
    ASSERT_EQ(ih_draw_hold(view), 1);
    ASSERT_EQ(ih_draw_hold(view), 1); // holds nest
    drawing();
    // One release for each hold; the port stays held until the last.
    ih_draw_release(view);
    ih_draw_release(view);
    EXPECT_EQ(pixels(), plain);
    std::vector<std::string> setups;
    for (const DrawnCall& c : rec.calls)
        if (c.op == IH_OP_COLOR || c.op == IH_OP_FONT) setups.push_back(describe(c));
    // Six of the ten remain. The second red set-up repeats the first and is dropped, but the third
    // is kept because the font between them had reset the pen; the second font set-up is kept
    // because the pen was five again. The third changes neither font nor pen and is dropped. So
    // are the blue one that keeps the pen and the one with code 12, which ask for what is already
    // set.
    const std::vector<std::string> want = {
        "color 0 10 2 0", "font 1 0 0",     "color 0 10 2 0",
        "font 1 0 0",     "color 3 10 0 0", "font 0 1 1",
    };
    EXPECT_EQ(setups, want);
    // released, every set-up reaches the port again
    rec.clear();
    // Two equal set-ups in a row: under a hold the second would be dropped, here both are
    // recorded.
    ih_ann_color_config(view, DRAW_BLUE, DRAW_NONE, PEN_1, 0);
    ih_ann_color_config(view, DRAW_BLUE, DRAW_NONE, PEN_1, 0);
    EXPECT_EQ(rec.of(IH_OP_COLOR).size(), 2u);
    // a widget that cannot be drawn on is not held
    EXPECT_EQ(ih_draw_hold(nullptr), 0);
}

} // namespace
