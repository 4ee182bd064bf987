// Pixel windows: rows of their own, rows borrowed from a larger window,
// empty copies, and loading from a lane's image strip at the strip's edges.

#include "core/kx_mem.h"
#include "lanes/qt_win.h"
#include "lanes/vy_quant.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {

// image_value: the pixel value the fixtures give image point (x, y).
int32_t image_value(int x, int y) {
    return 1000 * y + x;
}

// filled_window: a window with its own rows holding image_value of the
// image points it covers.
QT_WINDOW* filled_window(int cx, int cy, int size) {
    QT_WINDOW* w = qt_alloc_window(cx, cy, size);
    for (int r = 0; r < size; r++)
        for (int c = 0; c < size; c++)
            w->rows[r][c] = image_value(cx - size / 2 + c, cy - size / 2 + r);
    return w;
}

// Strip: a strip of image columns x0..x1 and rows y0..y1 holding
// image_value (low 8 or 16 bits), its pixels kept by the fixture.
struct Strip {
    std::vector<uint8_t> bytes;
    LN_STRIP strip{};
    Strip(int x0, int x1, int y0, int y1, int depth) {
        strip.x_first = x0;
        strip.x_last = x1;
        strip.y_first = y0;
        strip.y_last = y1;
        strip.bytes = depth;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                int32_t v = value(x, y);
                bytes.push_back((uint8_t)(v & 0xFF));
                if (depth == 2) bytes.push_back((uint8_t)(v >> 8));
            }
        strip.pixels = bytes.data();
    }
    int32_t value(int x, int y) const {
        return strip.bytes == 2 ? (image_value(x, y) * 7) & 0xFFFF : image_value(x, y) & 0xFF;
    }
};

} // namespace

TEST(PixelWindow, AllocRowsAndFree) {
    int32_t* rows[4] = {(int32_t*)1, (int32_t*)1, (int32_t*)1, (int32_t*)1};
    ASSERT_EQ(kx_alloc_rows(rows, 12, 3), 1);
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(rows[i], nullptr);
        EXPECT_EQ(rows[i][0] | rows[i][1] | rows[i][2], 0);
        kx_free(rows[i]);
    }
    EXPECT_EQ(rows[3], nullptr);

    EXPECT_EQ(qt_alloc_window(5, 5, 0), nullptr);
    EXPECT_EQ(qt_alloc_window(5, 5, -3), nullptr);
    QT_WINDOW* w = qt_alloc_window(10, 20, 5);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->row_mode, QT_OWN_ROWS);
    EXPECT_EQ(w->cx, 10);
    EXPECT_EQ(w->cy, 20);
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 5; c++)
            EXPECT_EQ(w->rows[r][c], 0);
    EXPECT_EQ(w->rows[5], nullptr);
    EXPECT_EQ(qt_free_window(w), 0);
    EXPECT_EQ(qt_free_window(nullptr), 0);
}

// A window borrows rows only when its whole square lies inside the large
// one; its pixels are then the large window's pixels of the same image
// points, and freeing it leaves the large window's rows alone.
TEST(PixelWindow, Borrow) {
    QT_WINDOW* large = filled_window(50, 40, 11); // columns 45..55, rows 35..45
    struct Case {
        int cx, cy, size, result;
    } cases[] = {
        {50, 40, 11, 0},  // exactly the large window
        {51, 40, 11, -1}, // one pixel right
        {50, 39, 11, -1}, // one pixel up
        {49, 40, 11, -1}, // one pixel left
        {50, 41, 11, -1}, // one pixel down
        {53, 43, 5, 0},   // touches the bottom right corner from inside
        {54, 43, 5, -1},  // one past it
        {47, 37, 5, 0},   // touches the top left corner
        {46, 37, 5, -1},  //
        {50, 40, 13, -1}, // larger than the large window
        {50, 40, 0, -1},  // no size
    };
    for (const Case& c : cases) {
        QT_WINDOW* w = (QT_WINDOW*)kx_alloc_msg((long)sizeof(QT_WINDOW));
        w->cx = c.cx;
        w->cy = c.cy;
        w->size = c.size;
        EXPECT_EQ(qt_borrow_window(w, large), c.result) << c.cx << " " << c.cy << " " << c.size;
        if (c.result == 0) {
            EXPECT_EQ(w->row_mode, QT_BORROWED_ROWS);
            EXPECT_EQ(w->x_left, c.cx - c.size / 2);
            EXPECT_EQ(w->x_right, c.cx + c.size / 2);
            EXPECT_EQ(w->y_top, c.cy - c.size / 2);
            EXPECT_EQ(w->y_bottom, c.cy + c.size / 2);
            EXPECT_EQ(w->rows[c.size], nullptr);
            for (int r = 0; r < c.size; r++)
                for (int k = 0; k < c.size; k++)
                    ASSERT_EQ(w->rows[r][k], image_value(w->x_left + k, w->y_top + r));
        } else {
            EXPECT_EQ(w->rows, nullptr);
        }
        qt_free_window(w);
    }
    // the large window is whole after its borrowers went
    EXPECT_EQ(large->rows[10][10], image_value(55, 45));

    // a large window without rows lends none
    QT_WINDOW bare{};
    bare.cx = 50;
    bare.cy = 40;
    bare.size = 11;
    QT_WINDOW* w = (QT_WINDOW*)kx_alloc_msg((long)sizeof(QT_WINDOW));
    w->cx = 50;
    w->cy = 40;
    w->size = 11;
    EXPECT_EQ(qt_borrow_window(w, &bare), -1);
    qt_free_window(w);
    qt_free_window(large);
}

TEST(PixelWindow, CopyIsAnEmptyGrid) {
    QT_WINDOW* w = filled_window(30, 30, 7);
    w->x_left = 28;
    w->x_right = 33;
    w->y_top = 27;
    w->y_bottom = 31;
    QT_WINDOW* grid = qt_copy_window(w);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->row_mode, QT_OWN_ROWS);
    EXPECT_EQ(grid->size, 7);
    EXPECT_EQ(grid->cx, 30);
    EXPECT_EQ(grid->cy, 30);
    EXPECT_EQ(grid->x_left, 28);
    EXPECT_EQ(grid->x_right, 33);
    EXPECT_EQ(grid->y_top, 27);
    EXPECT_EQ(grid->y_bottom, 31);
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 7; c++)
            EXPECT_EQ(grid->rows[r][c], 0);
    EXPECT_EQ(qt_copy_window(nullptr), nullptr);
    qt_free_window(grid);
    qt_free_window(w);
}

// Loading copies the strip's pixels into their window positions and fills
// the part outside the strip with the nearest strip pixel (the image's own
// level, not a dark block), white only when nothing of the strip lies
// inside; the extents show the clipped part.
TEST(PixelWindow, LoadAtTheStripEdges) {
    struct Case {
        int depth, cx, cy, size;
        int left, right, top, bottom; // expected extents
    } cases[] = {
        {1, 10, 100, 9, 10, 14, 100, 104}, // top left corner of the strip
        {2, 10, 100, 9, 10, 14, 100, 104},
        {1, 40, 130, 9, 36, 40, 126, 130}, // bottom right corner
        {2, 40, 130, 9, 36, 40, 126, 130},
        {2, 25, 115, 5, 23, 27, 113, 117},  // wholly inside
        {1, 25, 115, 61, 10, 40, 100, 130}, // larger than the strip
        {2, 60, 115, 9, 56, 40, 111, 119},  // beside the strip: nothing inside
    };
    for (const Case& c : cases) {
        Strip s(10, 40, 100, 130, c.depth);
        QT_WINDOW* w = qt_alloc_window(c.cx, c.cy, c.size);
        ASSERT_EQ(vy_load_window(w, &s.strip), 1);
        EXPECT_EQ(w->x_left, c.left) << c.cx << " " << c.cy;
        EXPECT_EQ(w->x_right, c.right) << c.cx << " " << c.cy;
        EXPECT_EQ(w->y_top, c.top) << c.cx << " " << c.cy;
        EXPECT_EQ(w->y_bottom, c.bottom) << c.cx << " " << c.cy;
        const int32_t white = c.depth == 2 ? 65535 : 255;
        for (int r = 0; r < c.size; r++) {
            for (int k = 0; k < c.size; k++) {
                const int x = c.cx - c.size / 2 + k, y = c.cy - c.size / 2 + r;
                const bool any = c.left <= c.right && c.top <= c.bottom;
                const int nx = std::clamp(x, 10, 40), ny = std::clamp(y, 100, 130);
                ASSERT_EQ(w->rows[r][k], any ? s.value(nx, ny) : white)
                    << "window " << c.cx << " " << c.cy << " at " << x << " " << y;
            }
        }
        qt_free_window(w);
    }

    Strip s(0, 3, 0, 3, 1);
    EXPECT_EQ(vy_load_window(nullptr, &s.strip), 0);
    QT_WINDOW* w = qt_alloc_window(1, 1, 3);
    EXPECT_EQ(vy_load_window(w, nullptr), 0);
    LN_STRIP empty{};
    EXPECT_EQ(vy_load_window(w, &empty), 0);
    qt_free_window(w);
}
