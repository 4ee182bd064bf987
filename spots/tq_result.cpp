// tq_result.cpp - making, hanging and freeing the working result of a 2-D
// spot.

#include "spots/tq_result.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "spots/tq_win.h"

// Builds a spot's result in stages and hangs it on the spot only once its window exists, so a
// failed build frees its own pieces; release runs in reverse, window before result.
TQ_RESULT* tq_alloc_result() {
    return (TQ_RESULT*)kx_alloc_msg((long)sizeof(TQ_RESULT));
}

TQ_RESULT* tq_attach_result(SPOT* spot, QT_WINDOW* quant_win) {
    SLOG("tq_attach_result", SLOG_ENTRY, "spot %p, window %p", (void*)spot, (void*)quant_win);
    if (!spot || !quant_win) {
        SLOG("tq_attach_result", SLOG_EXIT, "no spot or window, NULL");
        return nullptr;
    }
    // Null info and cache suffice here: the old result's window borrows its rows and was never
    // loaded, so it has no image lines to give back.
    if (spot->result) tq_free_result(&spot->result, nullptr, nullptr);
    TQ_RESULT* r = tq_alloc_result();
    if (!r) {
        SLOG("tq_attach_result", SLOG_EXIT, "no memory for the result, NULL");
        return nullptr;
    }
    r->spot_win = tq_spot_window(spot, quant_win);
    if (!r->spot_win) {
        kx_free(r);
        SLOG("tq_attach_result", SLOG_EXIT, "no spot window, NULL");
        return nullptr;
    }
    r->quant_win = quant_win;
    // Integer division gives the middle index of an odd size: 75 gives 37 in 0..74.
    r->cx = r->cy = r->spot_win->size / 2;
    for (int i = 0; i < TQ_POINTS; i++)
        r->bnd_x[i] = r->bnd_y[i] = r->img_bnd_x[i] = r->img_bnd_y[i] = -1;
    r->status = TQ_RESULT_MADE;
    spot->result = r;
    SLOG("tq_attach_result", SLOG_EXIT, "%p, window %d", (void*)r, r->spot_win->size);
    return r;
}

int tq_free_result(void** field, const IMG_INFO* info, IMG_CACHE* cache) {
    if (!field || !*field) return 0;
    TQ_RESULT* r = (TQ_RESULT*)*field;
    if (r->status < 0) {
        SLOG("tq_free_result", SLOG_WARNING, "status %d, kept", r->status);
        return r->status;
    }
    // Taken before r is freed; TQ_RESULT_MADE (1) becomes 0x80000001, so a successful free returns
    // a negative number.
    const int status = r->status | TQ_RESULT_FREED;
    tq_free_window(r->spot_win, info, cache);
    kx_free(r);
    *field = nullptr;
    return status;
}
