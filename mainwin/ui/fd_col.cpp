// fd_col.cpp - the automatic colony plate (see fd_col.h): the plan's
// plate of a preset diameter, centred on the image and moved by the
// offsets file (ini entry TeskOffsets), made without a panel by the Define
// command of a batch run and by the unattended run. The geometry and the
// file are the headless spots/col_auto module's; this module holds the
// offsets table between the check, which reads the file, and the
// definition, which uses it, and applies the result to the record.
//
// A size that cannot be had in pixels (a zero, negative or unknown image
// resolution with a size in millimetres) is refused as too small, so the
// plate is never made of an undefined number. GUI thread (or the
// unattended run's single thread) only.

#include "mainwin/ui/fd_col.h"

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "imagefiles/io_head.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mode.h"
#include "spots/col_auto.h"
#include "spots/info/zo_colony.h"

namespace {

COL_OFFSETS s_offsets; // read by the check when the plan moves the plate

void mm_per_pixel(const IMG_INFO* img, double* x, double* y) {
    *x = col_mm_per_pixel(img->x_resolution, img->x_scale);
    *y = col_mm_per_pixel(img->y_resolution, img->y_scale);
}

} // namespace

int zo_check_col_defineauto(ZO_INFO* info, TESK_PLAN* plan) {
    if (!plan || !plan->bDefineAuto) {
        SLOG("zo_check_col_defineauto", SLOG_EXIT, "not automatic, 0");
        return 0;
    }
    const IMG_INFO* img = info ? info->img_info : nullptr;
    if (!img) {
        SLOG("zo_check_col_defineauto", SLOG_EXIT, "no image header, 0");
        return 0;
    }
    double mmpp_x, mmpp_y;
    mm_per_pixel(img, &mmpp_x, &mmpp_y);
    if (plan->bUseOffset) col_offsets_read(g_cTeskOffsetsFile, &s_offsets);
    const int fit =
        col_plate_fit(plan->iDefineSize, plan->bSizeInMM, mmpp_x, mmpp_y, img->width, img->height);
    SLOG("zo_check_col_defineauto", SLOG_EXIT, "size %u%s on %d x %d, fit %d", plan->iDefineSize,
         plan->bSizeInMM ? " mm" : "", img->width, img->height, fit);
    if (fit == COL_PLATE_OK) return 1;
    mh_alert(MH_ALERT_ERROR, "%s",
             zo_msg(fit == COL_PLATE_TOO_BIG ? ZO_MSG_PLATE_TOO_BIG : ZO_MSG_REGION_TOO_SMALL));
    return 0;
}

int zo_col_defineauto(ZO_INFO* info, TESK_PLAN* plan, int bZebra) {
    SLOG("zo_col_defineauto", SLOG_ENTRY, "zebra %d", bZebra);
    const IMG_INFO* img = info ? info->img_info : nullptr;
    if (!plan || !img) {
        SLOG("zo_col_defineauto", SLOG_EXIT, "no plan or image header, 0");
        return 0;
    }
    double mmpp_x, mmpp_y;
    mm_per_pixel(img, &mmpp_x, &mmpp_y);
    int32_t radius;
    if (!col_plate_radius(plan->iDefineSize, plan->bSizeInMM, mmpp_x, mmpp_y, &radius)) {
        SLOG("zo_col_defineauto", SLOG_EXIT, "no size in pixels, 0");
        return 0;
    }
    // the run's "-offset" image, else the plan's current image; only a
    // plan that moves its plate uses the table the check read for it
    int32_t dx = 0, dy = 0;
    const int64_t index = g_iTeskOffset != 0 ? g_iTeskOffset : (int64_t)plan->iCurrImage;
    if (plan->bUseOffset) col_offset_lookup(&s_offsets, index, &dx, &dy);
    int32_t x, y;
    col_plate_centre(img->width, img->height, dx, dy, &x, &y);

    SPOT_REGION* plate = zo_colony_region(info);
    if (!plate) {
        SLOG("zo_col_defineauto", SLOG_EXIT, "no plate, 0");
        return 0;
    }
    plate->x_loc = x;
    plate->y_loc = y;
    plate->width = plate->height = -1;
    plate->radius = radius;
    plate->region_number = 1; // the only plate, numbered as a drawn one is
    plate->f |= 1u;           // selected
    info->img_edited = 1;
    zo_set_state(SELECTING);
    zo_inval_img("zo_col_defineauto");
    plate->area = col_plate_area(radius, mmpp_x, mmpp_y);
    SLOG("zo_col_defineauto", SLOG_EXIT, "image %lld moved %d, %d: centre %d, %d, radius %d, 1",
         (long long)index, dx, dy, x, y, radius);
    return 1;
}
