// tq_result.h - the working result of a 2-D spot or colony while it is
// outlined and measured, hung on its SPOT (field `result`) from
// tq_attach_result to tq_free_result. It holds the spot's 36 bound points
// and the spot's own window, whose rows it borrows from one of the
// persisting windows of tq_win (never freed here). Memory only.
#pragma once

#include "imagefiles/io_head.h"
#include "lanes/qt_win.h"
#include "lanes/sp_make.h"
#include "spots/td_img.h"

#include <cstdint>

enum { TQ_POINTS = 36 };

// TQ_RESULT: the outline of one spot. Point i lies on the ray at 10 x i
// degrees, counter-clockwise as seen on the screen (0 right, 90 up).
struct TQ_RESULT {
    int32_t cx;                   // the spot's centre, window coordinates
    int32_t cy;                   //
    int32_t bnd_x[TQ_POINTS];     // window x of point i; in estimate mode the radius of ray i
    int32_t bnd_y[TQ_POINTS];     // window y of point i; -1 missing
    int32_t img_bnd_x[TQ_POINTS]; // image x of point i; -1 missing
    int32_t img_bnd_y[TQ_POINTS]; // image y of point i; -1 missing
    QT_WINDOW* quant_win;         // the persisting window the rows come from (not owned)
    QT_WINDOW* spot_win;          // the spot's own window (owned; rows borrowed)
    int32_t status;               // TQ_RESULT_MADE
};

enum : int32_t {
    TQ_RESULT_MADE = 0x1,
    TQ_RESULT_FREED = (int32_t)0x80000000u, // tq_free_result's result: the status with this set
};

// tq_alloc_result: a zero-filled TQ_RESULT, or null.
TQ_RESULT* tq_alloc_result();

// tq_attach_result: a new result for spot whose own window, of quant_win's
// size and centred on the spot, borrows quant_win's rows; the centre is the
// window's middle (size div 2 on both axes), every point -1, status
// TQ_RESULT_MADE; it is hung on the spot (a result the spot still held is
// freed first). Null, the spot without a result, when either argument is
// null, the window does not fit in quant_win or memory runs out.
TQ_RESULT* tq_attach_result(SPOT* spot, QT_WINDOW* quant_win);

// tq_free_result: frees the result in *field (a SPOT's `result`) with its
// own window and clears *field: its status with TQ_RESULT_FREED set. A
// result whose status is negative is left in place and its status
// returned; 0 when there is none. info and cache are those the spot was
// measured with (the own window holds no image lines of its own).
int tq_free_result(void** field, const IMG_INFO* info, IMG_CACHE* cache);
