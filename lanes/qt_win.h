// qt_win.h - the square pixel window that band and 2-D spot quantification
// read their pixels through, and its release.
#pragma once

#include <cstdint>

// QT_WINDOW: a square window of pixels around a centre. Window coordinates
// run from 0 to size - 1, the centre being size / 2.
struct QT_WINDOW {
    int32_t x_right;  // image columns and rows of the part of the window
    int32_t y_bottom; // that holds image pixels
    int32_t x_left;   //
    int32_t y_top;    //
    int32_t cx;       // image column and row of the window centre
    int32_t cy;       //
    int32_t size;     // the side, odd
    uint8_t row_mode; // 0 own rows, 1 rows borrowed from a larger window,
                      // other values rows owned by the image line cache
    int32_t** rows;   // size + 1 pointers, the last null, each to size pixels
};

// qt_free_window: frees the window: its own rows up to the terminating null
// and the row array, or only the row-pointer array of a borrowed window;
// then the window itself. Null accepted. Returns 0.
int qt_free_window(QT_WINDOW* window);
