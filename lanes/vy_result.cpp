// vy_result.cpp - making, attaching and releasing band results.
//
// A band's own window borrows its rows from a shared band window, so a
// result must be released before that window moves to another band; the
// band commands release each result right after copying its bound points.

#include "lanes/vy_result.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "spots/tq_win.h"

#include <algorithm>

VY_RESULT* vy_alloc_result() {
    SLOG("vy_alloc_result", SLOG_ENTRY, " ");
    VY_RESULT* result = (VY_RESULT*)kx_alloc_msg((long)sizeof(VY_RESULT));
    SLOG("vy_alloc_result", SLOG_EXIT, "%p", (void*)result);
    return result;
}

VY_RESULT* vy_attach_result(SPOT* spot, QT_WINDOW* shared) {
    SLOG("vy_attach_result", SLOG_ENTRY, "spot %p, shared %p", (void*)spot, (void*)shared);
    if (!spot || !shared) {
        SLOG("vy_attach_result", SLOG_EXIT, "NULL spot or window, NULL");
        return nullptr;
    }
    QT_WINDOW* own = tq_spot_window(spot, shared);
    if (!own) {
        SLOG("vy_attach_result", SLOG_EXIT, "window does not fit, NULL");
        return nullptr;
    }
    VY_RESULT* result = vy_alloc_result();
    if (!result) {
        qt_free_window(own);
        SLOG("vy_attach_result", SLOG_EXIT, "no memory, NULL");
        return nullptr;
    }
    // only what the shared window loaded holds image pixels
    own->x_left = std::max(own->x_left, shared->x_left);
    own->x_right = std::min(own->x_right, shared->x_right);
    own->y_top = std::max(own->y_top, shared->y_top);
    own->y_bottom = std::min(own->y_bottom, shared->y_bottom);
    result->status |= VY_BORROWED;
    result->own_win = own;
    result->shared_win = shared;
    result->left_ext = spot->left_ext;
    result->right_ext = spot->right_ext;
    spot->result = result;
    SLOG("vy_attach_result", SLOG_EXIT, "%p", (void*)result);
    return result;
}

int vy_free_result(void** field) {
    SLOG("vy_free_result", SLOG_ENTRY, "%p", (void*)field);
    if (!field || !*field) {
        SLOG("vy_free_result", SLOG_EXIT, "no result, 0");
        return 0;
    }
    VY_RESULT* result = (VY_RESULT*)*field;
    if (result->status < 0) {
        SLOG("vy_free_result", SLOG_EXIT, "status %d, kept", result->status);
        return result->status;
    }
    int status = (int)((uint32_t)result->status | 0x80000000u);
    qt_free_window(result->own_win);
    kx_free(result);
    *field = nullptr;
    SLOG("vy_free_result", SLOG_EXIT, "0x%x", (unsigned)status);
    return status;
}
