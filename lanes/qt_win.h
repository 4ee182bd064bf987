// qt_win.h - the square pixel window that band and 2-D spot quantification
// read their pixels through: making one with its own rows, borrowing the
// rows of a larger window, copying one as an empty grid, loading one from a
// lane's image strip, and its release.
#pragma once

#include <cstdint>

struct LN_STRIP;

// QT_WINDOW: a square window of pixels around a centre. Window coordinates
// run from 0 to size - 1, the centre being size / 2; window point (0, 0) is
// the image pixel (cx - size / 2, cy - size / 2).
struct QT_WINDOW {
    int32_t x_right;  // image columns and rows of the part of the window
    int32_t y_bottom; // that holds image pixels
    int32_t x_left;   //
    int32_t y_top;    //
    int32_t cx;       // image column and row of the window centre
    int32_t cy;       //
    int32_t size;     // the side, odd
    uint8_t row_mode; // QT_OWN_ROWS, QT_BORROWED_ROWS; other values mark rows
                      // owned by the image line cache
    int32_t** rows;   // size + 1 pointers, the last null, each to size pixels
};

enum : uint8_t {
    QT_OWN_ROWS = 0,      // the window allocated its rows and frees them
    QT_BORROWED_ROWS = 1, // the rows point into a larger window's rows
};

// kx_alloc_rows: allocates count zero-filled rows of row_bytes bytes each
// into rows[0 .. count - 1] and sets rows[count] to null; rows must hold
// count + 1 pointers. 1; 0 when an allocation fails (the rows made so far
// stay in the array, which is null-terminated after them, so the caller
// frees them as it frees complete rows).
int kx_alloc_rows(int32_t** rows, long row_bytes, int count);

// qt_alloc_window: a window centred on (cx, cy) with its own size rows of
// size zero pixels; its extents are the whole square until it is loaded.
// Null for a size below 1 or when memory runs out.
QT_WINDOW* qt_alloc_window(int cx, int cy, int size);

// qt_free_window: frees the window: its own rows up to the terminating null
// and the row array, or only the row-pointer array of a window whose rows
// are borrowed or belong to the image line cache; then the window itself.
// Null accepted. Returns 0.
int qt_free_window(QT_WINDOW* window);

// qt_borrow_window: makes window (whose cx, cy and size the caller has set)
// a view into large: its extents become cx +- size / 2 and cy +- size / 2,
// and, when that square lies inside large's square on both axes, it gets
// size row pointers into large's rows at the matching column offset and
// row_mode QT_BORROWED_ROWS: 0. -1 when the square does not lie inside,
// large has no rows, size is below 1 or the pointer array cannot be
// allocated (the window then holds no rows).
int qt_borrow_window(QT_WINDOW* window, const QT_WINDOW* large);

// qt_copy_window: a new window with window's centre, size and four extents
// and its own zero-filled rows (an empty grid the size of the window).
// Null for a null window or when memory runs out.
QT_WINDOW* qt_copy_window(const QT_WINDOW* window);

// vy_load_window: fills the window from the strip: the part of the square
// cx +- size / 2, cy +- size / 2 that lies inside the strip's columns and
// rows is copied from it, and the extents record that part; every other
// pixel repeats the nearest pixel of that part (left, right, above, below,
// corners). When nothing of the strip lies inside (left > right, or top >
// bottom) every pixel is white (255 for an 8-bit strip, 65535 for a
// 16-bit one). 1; 0 when the window has no rows or the strip no pixels.
int vy_load_window(QT_WINDOW* window, const LN_STRIP* strip);
