// Drawing ports: the inverting colour restores what it drew over, text is
// not clipped to its rectangle, and the scrolled area maps and drags.

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"
#include "tests/toolkit/fixture_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Fixture for the drawing tests, adding a snapshot of the port to the window, canvas and scrolled
// area it inherits. Tests compare a snapshot taken before drawing with one taken after it, so a
// single stray pixel in the 120 by 100 area makes them fail.
class Drawing : public FixtureWindow {
  protected:
    // Reads row by row, so pixel (x, y) lands at index y * 120 + x and two snapshots of 12,000
    // colours compare position by position.
    std::vector<ND_COLOR> pixels(ND_WIDGET port) {
        std::vector<ND_COLOR> v;
        for (int y = 0; y < 100; y++)
            for (int x = 0; x < 120; x++)
                v.push_back(ndvgm_port_pixel(port, x, y));
        return v;
    }
};

// Draws every outline primitive once in the port's current colours.
void draw_marks(ND_WIDGET port) {
    ND_RECT r{10, 10, 50, 30};
    // The last point repeats the first. Mode 0 leaves a polygon open, so the four-point call needs
    // the repeat to draw the third side, while the mode 7 call takes three points and closes the
    // shape itself.
    ND_POINT poly[] = {{5, 80}, {40, 60}, {70, 95}, {5, 80}};
    ndvgm_draw_line(port, 0, 0, 119, 99);
    ndvgm_draw_rect(port, &r);
    ndvgm_draw_oval(port, &r);
    ndvgm_draw_arc(port, &r, 0, 270);
    ndvgm_draw_polygon(port, 4, poly, 0);
    // Mode 7 would also fill the inside with the background colour. Both callers set no
    // background, so this adds an outline only.
    ndvgm_draw_polygon(port, 3, poly, 7);
    ndvgm_draw_text(port, &r, 68, "Xor");
}

TEST_F(Drawing, InvertingColourDrawnTwiceRestoresThePixels) {
    ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
    // a background with several colours, so inversion is visible everywhere
    for (int i = 0; i < 6; i++) {
        ndvgm_port_set_colors(canvas, ndvgm_color_rgb(40 * i, 255 - 30 * i, 90), ND_COLOR_NONE);
        // Six bands of 17 rows cover rows 0 to 101, so all 100 rows that pixels() reads have a
        // known colour.
        ND_RECT band{0, i * 17, 120, 17};
        ndvgm_fill_rect(canvas, &band);
    }
    ndvgm_draw_end(canvas);
    // The reference is taken before the inverting colour is set, and both pen widths are checked
    // against it.
    std::vector<ND_COLOR> before = pixels(canvas);

    // Where marks cross, one pass inverts a pixel several times. The second pass repeats the same
    // count, so the total is even: a pixel hit twice in each pass is inverted four times and comes
    // back. The wider pen makes more marks overlap.
    for (int width : {1, 3}) {
        ND_FILL pen = ndvgm_fill_pattern();
        ndvgm_pattern_set_bits(pen, width, width);
        ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
        ndvgm_port_set_fill(canvas, pen);
        ndvgm_port_set_colors(canvas, ndvgm_color_xor(), ndvgm_color_none());
        draw_marks(canvas);
        ndvgm_draw_end(canvas);
        // Without this check a pass that drew nothing would also satisfy the comparison after the
        // second pass.
        EXPECT_NE(pixels(canvas), before);
        // Fill and colours are not set again here, so the second pass relies on the port keeping
        // them from one begin/end pair to the next.
        ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
        draw_marks(canvas);
        ndvgm_draw_end(canvas);
        EXPECT_EQ(pixels(canvas), before) << "pen width " << width;
        // The pen is taken off the port before it is freed, so the port is not left set to a freed
        // fill, and the next width starts with a new one.
        ndvgm_port_set_fill(canvas, nullptr);
        ndvgm_fill_free(pen);
    }
}

TEST_F(Drawing, NoColourDrawsNothingAndTextIsNotClipped) {
    ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
    ndvgm_port_set_colors(canvas, ndvgm_color_white(), ND_COLOR_NONE);
    ND_RECT all{0, 0, 120, 100};
    ndvgm_fill_rect(canvas, &all);
    // Read while drawing is still open, so the test also relies on the port showing finished
    // drawing before ndvgm_draw_end.
    std::vector<ND_COLOR> white = pixels(canvas);
    ndvgm_port_set_colors(canvas, ndvgm_color_none(), ND_COLOR_NONE);
    draw_marks(canvas);
    EXPECT_EQ(pixels(canvas), white);

    // a rectangle one pixel wide still shows the whole label
    ndvgm_port_set_colors(canvas, ndvgm_color_black(), ND_COLOR_NONE);
    // The rectangle covers column 10 only, in rows 40 to 59. The columns counted below start at
    // 30, well to its right, so ink found there cannot come from text cut off at the rectangle.
    ND_RECT narrow{10, 40, 1, 20};
    ndvgm_draw_text(canvas, &narrow, 1, "WWWW");
    ndvgm_draw_end(canvas);
    int dark_right = 0;
    // Only fully black pixels count. Softened glyph edges add nothing to the sum.
    for (int y = 40; y < 60; y++)
        for (int x = 30; x < 60; x++)
            dark_right += ndvgm_port_pixel(canvas, x, y) == 0;
    EXPECT_GT(dark_right, 0);
    EXPECT_FALSE(ndvgm_draw_begin(ndres_child(win, 0), nullptr)); // a push button has no port
}

TEST_F(Drawing, ScrolledAreaMapsContentAndFollowsADrag) {
    SAREA_SCROLL rec{};
    rec.extent = {0, 0, 100000, 50000}; // far beyond 16-bit coordinates
    rec.view = {70000, 40000, 0, 0};
    ndtkit_sarea_set_extent(area, &rec);
    SAREA_SCROLL now;
    ndtkit_sarea_get_scroll(area, &now);
    EXPECT_EQ(now.view.x, 70000);
    EXPECT_EQ(now.view.y, 40000);
    // A point in content coordinates, mapped in place to the visible area by taking off the view
    // origin: 70010 - 70000 = 10 and 40020 - 40000 = 20.
    ND_POINT p{70010, 40020};
    ndtkit_sarea_map_points(area, &p, 1);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);

    // Static because the callback is a lambda without captures and cannot reach a local variable.
    // It is cleared because a static keeps its contents if the test runs again in the same
    // process.
    static std::vector<ND_POINT> steps;
    steps.clear();
    ndres_set_callback(area, [](ND_WIDGET w, int msg) {
        // The press is handled here in full and does not reach the default handler. The loop stays
        // inside this one message until the drag ends, storing one position per step.
        if (msg == NDMSG_PRESS) {
            ndvgm_drag_begin(w);
            while (ndvgm_drag_continue(w)) {
                ND_POINT q;
                ndvgm_pointer_pos(w, &q);
                steps.push_back(q);
            }
            ndvgm_drag_end(w);
            return 0;
        }
        return ndtkit_sarea_default(w, msg);
    });
    ndtest_drag(area, {{1, 1}, {5, 6}, {9, 12}});
    // The first of the three positions is the press itself, so only the two moves after it arrive
    // as steps.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].x, 9);
    EXPECT_EQ(steps[1].y, 12);
    EXPECT_TRUE(ndtkit_sarea_track(area));
    ND_POINT t;
    ndtkit_sarea_tracked(area, &t);
    // The tracked point is in content coordinates: the last pointer column 9 plus the view origin
    // 70000.
    EXPECT_EQ(t.x, 70009);
}

TEST_F(Drawing, ScrolledAreaPaintsOnRequestAndHasNoSizeWhileHidden) {
    static int paints = 0, phase_one = 0;
    paints = phase_one = 0;
    // Counts the messages and still passes each one to the default handler, so the area goes on
    // painting and scrolling as usual.
    ndres_set_callback(area, [](ND_WIDGET w, int msg) {
        if (msg == NDMSG_PAINT) paints++;
        if (msg == NDMSG_SAREA_PAINTED && ndtkit_sarea_phase(w) == 1) phase_one++;
        return ndtkit_sarea_default(w, msg);
    });
    ndvgm_flush();
    SAREA_SCROLL rec{};
    rec.extent = {0, 0, 5000, 5000};
    ndtkit_sarea_set_extent(area, &rec);
    // Paints caused by the flush or by the new extent must not count, so both counters restart
    // just before the scroll under test.
    paints = phase_one = 0;
    // a program scroll is painted before ndvgm_scroll_sync returns
    ND_POINT o{100, 50};
    ndtkit_sarea_set_origin(area, &o);
    ndvgm_scroll_sync(area);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(phase_one, 1);
    ndvgm_scroll_sync(area); // up to date: nothing more
    EXPECT_EQ(paints, 1);
    // rec is filled afresh here. The width is checked while the window is shown, so that the zero
    // after hiding is known to be a change.
    ndtkit_sarea_get_scroll(area, &rec);
    EXPECT_GT(rec.view.w, 0);
    ndvgm_window_hide(win);
    ndtkit_sarea_get_scroll(area, &rec);
    EXPECT_EQ(rec.view.w, 0);
    EXPECT_EQ(rec.view.h, 0);
    EXPECT_EQ(rec.view.x, 100); // the origin stays
}

TEST_F(Drawing, FilledPolygonTakesTheBackgroundColour) {
    // Row 10 holds the flat top edge, so (35, 10) is on the outline. At row 20 the sides are near
    // x = 16 and x = 54, so (35, 20) lies well inside.
    ND_POINT tri[] = {{10, 10}, {60, 10}, {35, 50}};
    ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
    ndvgm_port_set_colors(canvas, ndvgm_color_white(), ND_COLOR_NONE);
    ND_RECT all{0, 0, 120, 100};
    ndvgm_fill_rect(canvas, &all);
    ndvgm_port_set_colors(canvas, ndvgm_color_red(), ndvgm_color_none());
    ndvgm_draw_polygon(canvas, 3, tri, 7); // no background: the outline only
    EXPECT_EQ(ndvgm_port_pixel(canvas, 35, 20), ndvgm_color_white());
    EXPECT_EQ(ndvgm_port_pixel(canvas, 35, 10), ndvgm_color_red());
    // The second polygon goes over the first without clearing. The inside turns from white to blue
    // while the edge stays red, so the fill does not cover the outline.
    ndvgm_port_set_colors(canvas, ndvgm_color_red(), ndvgm_color_blue());
    ndvgm_draw_polygon(canvas, 3, tri, 7);
    EXPECT_EQ(ndvgm_port_pixel(canvas, 35, 20), ndvgm_color_blue());
    EXPECT_EQ(ndvgm_port_pixel(canvas, 35, 10), ndvgm_color_red());
    ndvgm_draw_end(canvas);
}

TEST(Fills, PatternGettersGiveWhatWasSet) {
    ND_FILL f = ndvgm_fill_pattern();
    int w = 0, h = 0;
    // Both variables start at 0, so reading 1 shows that the getter wrote them and that a new
    // pattern is 1 by 1.
    ndvgm_pattern_get_bits(f, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    ndvgm_pattern_set_style(f, 3);
    ndvgm_pattern_set_kind(f, 2);
    ndvgm_pattern_set_colors(f, 0x123456, 0x654321);
    // Width and height differ, as do the two colours above, so a getter that swapped a pair would
    // be caught.
    ndvgm_pattern_set_bits(f, 5, 7);
    EXPECT_EQ(ndvgm_pattern_get_style(f), 3);
    EXPECT_EQ(ndvgm_pattern_get_kind(f), 2);
    ND_COLOR fg, bg;
    ndvgm_pattern_get_colors(f, &fg, &bg);
    EXPECT_EQ(fg, 0x123456u);
    EXPECT_EQ(bg, 0x654321u);
    ndvgm_pattern_get_bits(f, &w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 7);
    ndvgm_fill_free(f);
}

TEST(Colors, ColourListByIndex) {
    // Colours are packed as 0xRRGGBB, so index 5, 0xFF0000, is red. Black and white each appear
    // twice among the first four entries, so an index cannot be recovered from its colour.
    const ND_COLOR want[] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x808080, 0xFF0000,
                             0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xEE82EE, 0xC0C0C0};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(ndvgm_color_by_index(i), want[i]) << i;
    EXPECT_EQ(ndvgm_color_by_index(5), ndvgm_color_red());
    // One past the end and one before the start both give black, the same value as index 0, so a
    // caller cannot tell a bad index from black by the result.
    EXPECT_EQ(ndvgm_color_by_index(12), 0x000000u);
    EXPECT_EQ(ndvgm_color_by_index(-1), 0x000000u);
}

TEST(Fonts, CharacterExtentsAndAdvance) {
    test_app();
    int up = 0, down = 0, adv = 0;
    ndvgm_font_char_size(nullptr, 'M', &up, &down, &adv);
    EXPECT_GT(up, 0);
    EXPECT_EQ(down, 0); // 'M' sits on the baseline
    EXPECT_GT(adv, 0);
    ndvgm_font_char_size(nullptr, 'g', &up, &down, &adv);
    EXPECT_GT(down, 0);
    // A space has no ink above or below the baseline but must still move the next character along.
    ndvgm_font_char_size(nullptr, ' ', &up, &down, &adv);
    EXPECT_EQ(up, 0);
    EXPECT_EQ(down, 0);
    EXPECT_GT(adv, 0);
    ndvgm_font_char_size(nullptr, 0xB5, &up, &down, &adv); // the micro sign
    EXPECT_GT(down, 0);
}

} // namespace

TEST_F(Drawing, OpenAndHidingPolygonModes) {
    // a square whose closing edge (left side) tells open from closed
    ND_POINT sq[] = {{20, 20}, {80, 20}, {80, 70}, {20, 70}};
    // The two probes are independent: the left edge tells whether the outline was closed, the
    // inside whether the background was painted.
    struct Case {
        int mode;
        ND_COLOR left_edge, inside; // pixels at (20, 45) and (50, 45)
    };
    const Case cases[] = {
        {0, 0xFFFFFF, 0x00FF00}, // open outline
        {4, 0xFFFFFF, 0x00FF00}, // open outline, whatever its fill bit says
        {1, 0xFF0000, 0x00FF00}, // closed outline
        {5, 0xFF0000, 0x0000FF}, // closed, hiding what lies inside
        {7, 0xFF0000, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
        ndvgm_port_set_colors(canvas, ndvgm_color_white(), ND_COLOR_NONE);
        ND_RECT all{0, 0, 120, 100};
        ndvgm_fill_rect(canvas, &all);
        ndvgm_port_set_colors(canvas, ndvgm_color_green(), ND_COLOR_NONE);
        // Covers columns 40 to 59 and rows 30 to 59, so the inner probe (50, 45) starts green and
        // the edge probe (20, 45) starts white. An unchanged colour then means that nothing was
        // drawn there.
        ND_RECT behind{40, 30, 20, 30};
        ndvgm_fill_rect(canvas, &behind);
        ndvgm_port_set_colors(canvas, ndvgm_color_red(), ndvgm_color_blue());
        // The four points do not repeat the first one, so the left side appears only if the mode
        // closes the shape.
        ndvgm_draw_polygon(canvas, 4, sq, c.mode);
        EXPECT_EQ(ndvgm_port_pixel(canvas, 20, 45), c.left_edge);
        EXPECT_EQ(ndvgm_port_pixel(canvas, 50, 45), c.inside);
        // The top side is drawn in each mode, which rules out a missing polygon as the cause of a
        // white left edge.
        EXPECT_EQ(ndvgm_port_pixel(canvas, 50, 20), ndvgm_color_red());
        ndvgm_draw_end(canvas);
    }
}

namespace {

// A canvas callback that labels its paint, as a plot labels its axes.
int labelled_canvas(ND_WIDGET canvas, int message) {
    // The default runs first, so the labels land on top of what it paints, and its result is
    // returned on each path.
    const int r = ndvgm_canvas_default(canvas, message);
    if (message != NDMSG_PAINT || !ndvgm_draw_begin(canvas, nullptr)) return r;
    ndvgm_port_set_colors(canvas, ndvgm_color_black(), ndvgm_color_white());
    // Width and height can be zero because text is not clipped to its rectangle; the point alone
    // places it.
    ND_RECT at{100, 10, 0, 0};
    ndvgm_draw_text(canvas, &at, 2, "MMM");
    at = {10, 50, 0, 0};
    ndvgm_draw_text(canvas, &at, 1, "MMM");
    ndvgm_draw_end(canvas);
    return r;
}

// ink_columns: the first and last column of dark pixels in rows y0..y1.
std::pair<int, int> ink_columns(ND_WIDGET port, int y0, int y1) {
    // If no pixel is dark the result is {1000, -1}, which fails the range checks in the test
    // below. The lowest byte of the colour is enough to tell black ink from white paper.
    int lo = 1000, hi = -1;
    for (int y = y0; y <= y1; y++)
        for (int x = 0; x < 120; x++)
            if ((ndvgm_port_pixel(port, x, y) & 0xFF) < 128) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

} // namespace

TEST_F(Drawing, CanvasPaintReachesItsCallbackAndTheDriverReadsItsTexts) {
    ndres_set_callback(canvas, labelled_canvas);
    // This call has the canvas painted through the callback, so the pixel checks further down
    // depend on it coming first. The texts are listed in drawing order.
    std::vector<NdDrawnText> texts = ndtest_canvas_texts(canvas);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "MMM");
    EXPECT_EQ(texts[0].x, 100);
    EXPECT_EQ(texts[0].flags, 2);
    EXPECT_EQ(texts[1].y, 50);
    // flag 2 ends the text at its point, flag 1 starts it there
    auto right = ink_columns(canvas, 10, 30);
    auto left = ink_columns(canvas, 50, 70);
    // The few columns of slack allow for blank space beside the letters: the last ink may fall in
    // columns 96 to 100, and the left text may start in columns 10 to 13.
    EXPECT_LE(right.second, 100);
    EXPECT_GE(right.second, 96);
    EXPECT_LT(right.first, 90);
    EXPECT_GE(left.first, 10);
    EXPECT_LE(left.first, 13);
    // a repaint starts the list afresh
    EXPECT_EQ(ndtest_canvas_texts(canvas).size(), 2u);
}
