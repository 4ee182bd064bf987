// zo_mark_track.cpp - the pointer and the plain clicks while marking by
// hand (see zo_mark_track.h).

#include "mainwin/ui/zo_mark_track.h"

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/zo_msg.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"

#include <algorithm>
#include <cstdint>

// With 100 points marked, the point under the pointer is still written, at index 100, so the array
// needs the extra element.
static_assert(sizeof(ZO_INFO::mark_points) / sizeof(ZO_INFO::mark_points[0]) ==
              ZO_MARK_MAX_POINTS + 1);
static_assert(sizeof(ZO_INFO::axes_points) / sizeof(ZO_INFO::axes_points[0]) ==
              2 * ZO_MARK_AXIS_POINTS);

bool zo_mark_track(ZO_INFO* info, int x, int y) {
    const int32_t n = std::max(info->num_mark_points, 0);
    int32_t* next = nullptr; // the point after the last marked one
    switch (info->zo_state) {
    case MARKING_BOUNDS:
        if (n <= ZO_MARK_MAX_POINTS) next = info->mark_points[n];
        break;
    case MARKING_AXES:
        // Coordinates lie flat as x, y pairs: n = 3 fills elements 6 and 7, and at n = 4 nothing
        // is left to move.
        if (n < ZO_MARK_AXIS_POINTS) next = &info->axes_points[2 * n];
        break;
    case COPYING_BOUNDS: {
        int64_t x0 = info->copy_min_x, x1 = info->copy_max_x;
        int64_t y0 = info->copy_min_y, y1 = info->copy_max_y;
        // A minimum above the maximum leaves no room on that axis, so both limits collapse to the
        // previous position; std::clamp requires ordered limits.
        if (x0 > x1) x0 = x1 = info->copy_prev_x;
        if (y0 > y1) y0 = y1 = info->copy_prev_y;
        info->drag_x = (int32_t)std::clamp<int64_t>(x, x0, x1);
        info->drag_y = (int32_t)std::clamp<int64_t>(y, y0, y1);
        return true;
    }
    default:
        return false;
    }
    if (!next) return false;
    // The old place must be saved before the overwrite below.
    if (n > 0) {
        info->rubber_x = next[0];
        info->rubber_y = next[1];
    }
    next[0] = x;
    next[1] = y;
    return true;
}

void zo_mark_bound_click(ZO_INFO* info, int x, int y, int shift, const char* caller) {
    const int32_t n = std::max(info->num_mark_points, 0);
    if (shift) {
        if (n > 0) {
            // Only the count drops, the coordinates stay stored; a count above 100 is capped first
            // and becomes 99.
            info->num_mark_points = std::min(n, ZO_MARK_MAX_POINTS) - 1;
            zo_inval_img(caller);
        }
    } else if (n >= ZO_MARK_MAX_POINTS) {
        mh_alert(MH_ALERT_INFO, "%s", zo_msg(ZO_MSG_TOO_MANY_POINTS));
    } else {
        info->rubber_x = info->rubber_y = -1;
        // The hundredth click has n = 99 and fills elements 99 and 100, the array's last.
        info->mark_points[n][0] = info->mark_points[n + 1][0] = x;
        info->mark_points[n][1] = info->mark_points[n + 1][1] = y;
        info->num_mark_points = n + 1;
    }
}
