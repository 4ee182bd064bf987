// zo_panel.cpp - panel placement by percentages of the screen.
//
// Positions and sizes are 16-bit values, as the window layer of the
// original installations kept them; the results are cut to that range.

#include "core/zo_panel.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndvgm.h"

#include <cmath>
#include <cstdint>

// Turns clamped percentages into window coordinates and applies them through the toolkit. Two
// functions do only the arithmetic, one for a window that keeps its size and one that also derives
// the size; the two placing functions read the screen, call the matching one and set the window's
// geometry.
static int clamp_percent(int p) {
    return p < 0 ? 0 : p > 100 ? 100 : p;
}

// Callers add 0.5 first, so the floor rounds halves up, for negative values too: -99.5 becomes
// -100.
static int16_t to16(double v) {
    return (int16_t)(long)std::floor(v);
}

ND_POINT zo_panel_position(int sw, int sh, int w, int h, int has_frame, int x_percent,
                           int y_percent, int centred) {
    double x = clamp_percent(x_percent), y = clamp_percent(y_percent);
    if (has_frame) {
        w += 4;
        h += 22;
    }
    ND_POINT p;
    if (centred) {
        // The left edge may go negative: at 0 percent a window 200 wide gets x -100.
        p.x = to16(x / 100.0 * sw - w * 0.5 + 0.5);
        // Height differs from width here: 0 percent puts the top at 18, not the middle at 0.
        p.y = to16((sh - h / 2) * y / 100.0 + h / 2 + 18 - h * 0.5 + 0.5);
    } else {
        p.x = to16((sw - w) * x / 100.0 + 0.5);
        p.y = to16((sh - h) * y / 100.0 + 0.5);
        // This adds 18 rather than raising to 18: 0 becomes 18, 17 becomes 35, and 18 stays.
        if (p.y < 18) p.y += 18;
        // At 100 percent this cancels the 4 counted for a frame.
        if (x > 95) p.x += 4;
    }
    return p;
}

ND_RECT zo_panel_sized(int sw, int sh, int x_percent, int y_percent, int width_percent,
                       int height_percent) {
    double x = clamp_percent(x_percent), y = clamp_percent(y_percent);
    double wp = clamp_percent(width_percent), hp = clamp_percent(height_percent);
    ND_RECT r;
    r.w = to16(sw * wp / 100.0 + 0.5);
    r.h = to16(sh * hp / 100.0 + 0.5);
    // The position uses the rounded size, so that must be set first: on a 1000 wide screen, 50 and
    // 50 percent give width 500, x 250.
    r.x = to16((sw - r.w) * x / 100.0 + 0.5);
    r.y = to16((sh - r.h) * y / 100.0 + 0.5);
    if (r.y < 18) r.y += 18;
    if (x > 95) r.x += 4;
    return r;
}

void zo_panel_place(ND_WIDGET window, int x_percent, int y_percent, int centred) {
    SLOG("zo_panel_place", SLOG_ENTRY, "x %d y %d centred %d", x_percent, y_percent, centred);
    ND_RECT screen, g;
    ndvgm_screen_rect(&screen);
    // The window's current size feeds the calculation, so it must be final before this call.
    ndvgm_window_get_geometry(window, &g);
    ND_POINT p = zo_panel_position(screen.w, screen.h, g.w, g.h, ndvgm_window_has_frame(window),
                                   x_percent, y_percent, centred);
    ndvgm_window_set_geometry(window, &p, nullptr);
    SLOG("zo_panel_place", SLOG_EXIT, "at (%d,%d)", p.x, p.y);
}

void zo_panel_place_size(ND_WIDGET window, int x_percent, int y_percent, int unused,
                         int width_percent, int height_percent) {
    (void)unused;
    SLOG("zo_panel_place_size", SLOG_ENTRY, "x %d y %d w %d h %d", x_percent, y_percent,
         width_percent, height_percent);
    ND_RECT screen;
    ndvgm_screen_rect(&screen);
    ND_RECT r =
        zo_panel_sized(screen.w, screen.h, x_percent, y_percent, width_percent, height_percent);
    ND_POINT pos{r.x, r.y}, size{r.w, r.h};
    ndvgm_window_set_geometry(window, &pos, &size);
    SLOG("zo_panel_place_size", SLOG_EXIT, "at (%d,%d) size %dx%d", r.x, r.y, r.w, r.h);
}
