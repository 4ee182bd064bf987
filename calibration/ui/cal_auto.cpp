// cal_auto.cpp - the wedge annotation: where the automatic calibration
// found the wedge and measured its steps, drawn over the calibrated image.
// The repaint calls it only while the trace log is switched on, so a user
// who traces a doubtful calibration sees what was measured. The geometry
// comes from the automatic calibration's state (calibration/cal_scan.h),
// already mapped into the final image; the marks go through the drawing
// primitives in image coordinates. GUI thread only.

#include "calibration/ui/cal_auto.h"

#include "core/sl_code.h"
#include "display/ih_drw.h"

#include <algorithm>

namespace {

constexpr int TICK_HALF = 10; // half the height of a wedge-end tick, pixels

} // namespace

void cal_auto_Annotate(ND_WIDGET area, IH_IMAGE* image) {
    const CAL_AUTO_STATE* st = cal_auto_state();
    if (!st->annotate || !area || !image) return;
    SLOG("cal_auto_Annotate", SLOG_ENTRY, "mid-line at %d, %d boxes", st->annotate_y,
         st->num_wedges);
    const int held = ih_draw_hold(area);
    const int32_t y = st->annotate_y;
    ih_ann_color_config(area, DRAW_RED, DRAW_RED, PEN_1, 0);
    ih_draw_line(area, st->mid_left.x, y, st->mid_right.x, y, image);
    for (const CAL_POINT& mark : st->wedge_end)
        ih_draw_line(area, mark.x, y - TICK_HALF, mark.x, y + TICK_HALF, image);
    ih_ann_color_config(area, DRAW_RED, DRAW_NONE, PEN_KEEP, 0);
    const int count = std::clamp<int>(st->num_wedges, 0, CAL_MAX_STEPS);
    for (int i = 0; i < count; i++) {
        const CAL_BOX& b = st->boxes[i];
        ih_draw_box(area, b.x1, b.y1, b.x2, b.y2, image);
    }
    if (held) ih_draw_release(area);
    SLOG("cal_auto_Annotate", SLOG_EXIT, "drawn");
}
