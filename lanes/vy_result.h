// vy_result.h - the quantification result of a band, owned by its SPOT
// (field `result`) from quantification until it is released. The result
// owns the band's own window, whose rows it borrows from a shared band
// window that outlives it and is never freed here.
#pragma once

#include "lanes/qt_win.h"
#include "lanes/sp_make.h"

#include <cstdint>

// VY_RESULT: the cross-sections and bound points of one band.
struct VY_RESULT {
    int32_t xsec_col[13];  // columns of the vertical cross-sections, window
                           // coordinates: the centre, six right, six left
    int32_t xsec_row[13];  // the middle of the band on each cross-section
    int32_t win_bnd_x[36]; // the 36 bound points, window coordinates
    int32_t win_bnd_y[36];
    int32_t img_bnd_x[36]; // the same points, image coordinates
    int32_t img_bnd_y[36];
    QT_WINDOW* shared_win; // the shared band window the rows come from (not owned)
    QT_WINDOW* own_win;    // the band's own window (owned; rows borrowed)
    int32_t status;        // VY_BORROWED
    int32_t left_ext;      // columns from the band's centre to its left and right
    int32_t right_ext;     // bounds, where the cross-sections go: the band's own
                           // left_ext and right_ext are bytes and keep at most 127
};

enum : int32_t {
    VY_BORROWED = 0x1, // the own window borrows its rows
};

// vy_alloc_result: a zero-filled VY_RESULT, or null.
VY_RESULT* vy_alloc_result();
// vy_attach_result: makes the band's own window, of the shared window's size
// and centred on the spot, borrowing its rows (tq_spot_window), and a result
// holding both windows with VY_BORROWED set and the spot's left_ext and
// right_ext; stores it in the spot's result and returns it. The own
// window's extents become the part of it that the shared window loaded
// from the image. Null, with the spot unchanged, when the spot or the
// shared window is null, the own window does not fit or memory runs out.
VY_RESULT* vy_attach_result(SPOT* spot, QT_WINDOW* shared);
// vy_free_result: releases the band result in *field (a SPOT's `result`): 0 when there is none;
// when its status is negative returns the status and leaves the result in place; otherwise frees
// the own window (qt_free_window) and the result, clears *field and returns the status with bit 31
// set.
int vy_free_result(void** field);
