// qt_win.cpp - the pixel windows of band and 2-D spot quantification.
//
// A window is a square of int32 pixels held as an array of row pointers
// (null-terminated), so that a band's own window can borrow the rows of the
// larger shared window it sits in without copying a pixel: borrowing sets
// one pointer per row, offset to the right column. Only a window that owns
// its rows frees them.
//
// Loading is on the path of every band quantified: the strip part is
// converted row by row, and the rest of the square repeats the nearest
// pixel of that part, so that the bound finder sees the image's own level
// past its edge, not a block as dark as the darkest value. Those pixels are
// never measured: the window's extents say which ones hold the image.

#include "lanes/qt_win.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "lanes/vy_quant.h"

#include <algorithm>

namespace {

// new_window: a zero-filled window record with its centre and size set, or
// null.
QT_WINDOW* new_window(int cx, int cy, int size) {
    QT_WINDOW* w = (QT_WINDOW*)kx_alloc_msg((long)sizeof(QT_WINDOW));
    if (!w) return nullptr;
    w->cx = cx;
    w->cy = cy;
    w->size = size;
    return w;
}

} // namespace

int kx_alloc_rows(int32_t** rows, long row_bytes, int count) {
    if (!rows || count < 0) return 0;
    rows[0] = nullptr;
    for (int i = 0; i < count; i++) {
        rows[i] = (int32_t*)kx_alloc_msg(row_bytes);
        if (!rows[i]) return 0; // rows[i] is null: the array ends after the rows made
        rows[i + 1] = nullptr;
    }
    return 1;
}

QT_WINDOW* qt_alloc_window(int cx, int cy, int size) {
    SLOG("qt_alloc_window", SLOG_ENTRY, "centre %d %d, size %d", cx, cy, size);
    if (size < 1) {
        SLOG("qt_alloc_window", SLOG_EXIT, "size %d, NULL", size);
        return nullptr;
    }
    QT_WINDOW* w = new_window(cx, cy, size);
    if (!w) return nullptr;
    w->row_mode = QT_OWN_ROWS;
    // until it is loaded every pixel counts as the image's
    w->x_left = cx - size / 2;
    w->x_right = cx + size / 2;
    w->y_top = cy - size / 2;
    w->y_bottom = cy + size / 2;
    w->rows = (int32_t**)kx_alloc_msg((long)(size + 1) * (long)sizeof(int32_t*));
    if (!w->rows || !kx_alloc_rows(w->rows, (long)size * (long)sizeof(int32_t), size)) {
        qt_free_window(w);
        SLOG("qt_alloc_window", SLOG_EXIT, "no memory, NULL");
        return nullptr;
    }
    SLOG("qt_alloc_window", SLOG_EXIT, "%p", (void*)w);
    return w;
}

int qt_free_window(QT_WINDOW* window) {
    SLOG("qt_free_window", SLOG_ENTRY, "%p", (void*)window);
    if (!window) return 0;
    if (window->rows) {
        if (window->row_mode == QT_OWN_ROWS) {
            for (int32_t** row = window->rows; *row; row++)
                kx_free(*row);
        }
        kx_free(window->rows);
    }
    kx_free(window);
    SLOG("qt_free_window", SLOG_EXIT, "0");
    return 0;
}

int qt_borrow_window(QT_WINDOW* window, const QT_WINDOW* large) {
    SLOG("qt_borrow_window", SLOG_ENTRY, "%p from %p", (void*)window, (const void*)large);
    if (!window || !large || !large->rows || window->size < 1) {
        SLOG("qt_borrow_window", SLOG_EXIT, "no window, no rows or no size, -1");
        return -1;
    }
    const int half = window->size / 2, large_half = large->size / 2;
    window->x_left = window->cx - half;
    window->x_right = window->cx + half;
    window->y_top = window->cy - half;
    window->y_bottom = window->cy + half;
    const int large_left = large->cx - large_half, large_top = large->cy - large_half;
    if (window->x_left < large_left || window->x_right > large->cx + large_half ||
        window->y_top < large_top || window->y_bottom > large->cy + large_half) {
        SLOG("qt_borrow_window", SLOG_EXIT, "does not fit, -1");
        return -1;
    }
    int32_t** rows = (int32_t**)kx_alloc_msg((long)(window->size + 1) * (long)sizeof(int32_t*));
    if (!rows) {
        SLOG("qt_borrow_window", SLOG_EXIT, "no memory, -1");
        return -1;
    }
    const int dx = window->x_left - large_left, dy = window->y_top - large_top;
    for (int i = 0; i < window->size; i++)
        rows[i] = large->rows[dy + i] + dx;
    rows[window->size] = nullptr;
    window->rows = rows;
    window->row_mode = QT_BORROWED_ROWS;
    SLOG("qt_borrow_window", SLOG_EXIT, "0");
    return 0;
}

QT_WINDOW* qt_copy_window(const QT_WINDOW* window) {
    SLOG("qt_copy_window", SLOG_ENTRY, "%p", (const void*)window);
    if (!window) return nullptr;
    QT_WINDOW* copy = qt_alloc_window(window->cx, window->cy, window->size);
    if (copy) {
        copy->x_left = window->x_left;
        copy->x_right = window->x_right;
        copy->y_top = window->y_top;
        copy->y_bottom = window->y_bottom;
    }
    SLOG("qt_copy_window", SLOG_EXIT, "%p", (void*)copy);
    return copy;
}

int vy_load_window(QT_WINDOW* window, const LN_STRIP* strip) {
    SLOG("vy_load_window", SLOG_ENTRY, "%p from %p", (void*)window, (const void*)strip);
    if (!window || !window->rows || !strip || !strip->pixels || window->size < 1) {
        SLOG("vy_load_window", SLOG_EXIT, "no window rows or strip pixels, 0");
        return 0;
    }
    const int n = window->size, half = n / 2;
    const int32_t white = strip->bytes == 2 ? 65535 : 255;
    const int left = window->cx - half, top = window->cy - half;
    // the part of the square that lies inside the strip
    const int x0 = std::max(left, strip->x_first), x1 = std::min(left + n - 1, strip->x_last);
    const int y0 = std::max(top, strip->y_first), y1 = std::min(top + n - 1, strip->y_last);
    window->x_left = x0;
    window->x_right = x1;
    window->y_top = y0;
    window->y_bottom = y1;

    if (x0 > x1 || y0 > y1) {
        // nothing of the strip: no pixel to repeat
        for (int r = 0; r < n; r++)
            std::fill(window->rows[r], window->rows[r] + n, white);
        SLOG("vy_load_window", SLOG_EXIT, "1, nothing of the strip inside");
        return 1;
    }
    const long stride = ln_strip_stride(strip);
    const int bytes = strip->bytes == 2 ? 2 : 1;
    const int a = x0 - left, b = x1 - left; // the strip's columns in the window
    for (int r = y0 - top; r <= y1 - top; r++) {
        int32_t* out = window->rows[r];
        const uint8_t* in = strip->pixels + (long)(top + r - strip->y_first) * stride +
                            (long)(x0 - strip->x_first) * bytes;
        int32_t* to = out + a;
        const int count = x1 - x0 + 1;
        if (bytes == 1) {
            for (int j = 0; j < count; j++)
                to[j] = in[j];
        } else {
            for (int j = 0; j < count; j++)
                to[j] = (int32_t)in[2 * j] | (int32_t)in[2 * j + 1] << 8;
        }
        // the nearest edge pixel left and right of the strip's part
        std::fill(out, out + a, out[a]);
        std::fill(out + b + 1, out + n, out[b]);
    }
    // rows above and below repeat the nearest loaded row
    for (int r = 0; r < y0 - top; r++)
        std::copy(window->rows[y0 - top], window->rows[y0 - top] + n, window->rows[r]);
    for (int r = y1 - top + 1; r < n; r++)
        std::copy(window->rows[y1 - top], window->rows[y1 - top] + n, window->rows[r]);
    SLOG("vy_load_window", SLOG_EXIT, "1, extents %d..%d x %d..%d", x0, x1, y0, y1);
    return 1;
}
