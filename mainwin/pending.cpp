// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "platform/toolkit/ndvgm.h"

// The menu configuration is not built yet: the menu bar keeps every item
// of the resource file, and the dispatcher's own checks still apply.
#include "mainwin/zo_menu.h"
int zo_menu_config(ND_WIDGET, ZO_INFO*) {
    SLOG("zo_menu_config", SLOG_WARNING, "not built yet, 0");
    return 0;
}

// The Tesk engine is not built yet: a plan gives no ops, and an unattended
// run cannot run (it reports that it ended early).
#include "mainwin/tesk_ops.h"
int tesk_load_ops(int uiWhich) {
    SLOG("tesk_load_ops", SLOG_WARNING, "not built yet, uiWhich %d, 0 ops", uiWhich);
    return 0;
}
int tesk_dispatchNG() {
    SLOG("tesk_dispatchNG", SLOG_WARNING, "not built yet, the run cannot run");
    return 1;
}

// The command handlers of the file, acquisition, image-processing, Tesk
// result, object, mode, report and view groups are not built yet: a
// command that passes its pre-check does nothing.
#include "mainwin/tesk_ops.h"
#include "mainwin/zo_cmd.h"
#include "mainwin/zo_image.h"
// Of the file commands, Open and the three imports already bring in an
// image through the shared sequence (without the batch engine's steps).
#include "imagefiles/zo_import.h"
static int import_tiff(void*) {
    return zo_get_tiff(0);
}
static int import_bitmap(void*) {
    return zo_get_bitmap(0);
}
static int import_jpeg(void*) {
    return zo_get_jpeg(0, 0, 0);
}
void zo_cmd_file(ND_WIDGET widget, int id, int) {
    ND_WIDGET window = ndvgm_window_of(widget);
    if (id == ZO_CMD_OPEN) {
        zo_open_image(window);
    } else if (id == ZO_CMD_IMPORT_TIFF) {
        zo_bring_in_image(window, "TIFF", import_tiff, nullptr, 0);
    } else if (id == ZO_CMD_IMPORT_JPEG) {
        zo_bring_in_image(window, "JPEG", import_jpeg, nullptr, 0);
    } else if (id == ZO_CMD_IMPORT_BMP) {
        zo_bring_in_image(window, "Bitmap", import_bitmap, nullptr, 0);
    } else {
        SLOG("zo_cmd_file", SLOG_WARNING, "not built yet, id %d", id);
        return;
    }
    s_bOpenInTesk = S_tesk_mode != 0;
}
void zo_cmd_acquire(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_acquire", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_imgproc(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_imgproc", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_tesk_result(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_tesk_result", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_objects(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_objects", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_mode(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_mode", SLOG_WARNING, "not built yet, id %d", id);
}
void zo_cmd_report(ND_WIDGET, int id, int) {
    SLOG("zo_cmd_report", SLOG_WARNING, "not built yet, id %d", id);
}
// Of the view commands, the zoom commands already zoom: in and out by one
// step (-2 and 1 are neighbours), 1:1 and the fixed factors; at the ends of
// the range, or at the zoom asked for, nothing happens.
#include "core/zo_init.h"
void zo_cmd_view(ND_WIDGET, int id, int) {
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    bool zoom_id = id == ZO_CMD_ZOOM_IN || id == ZO_CMD_ZOOM_OUT || id == ZO_CMD_ZOOM_1_1 ||
                   (id >= ZO_CMD_ZOOM_TO_FIRST && id <= ZO_CMD_ZOOM_TO_LAST);
    if (!zoom_id) {
        SLOG("zo_cmd_view", SLOG_WARNING, "not built yet, id %d", id);
        return;
    }
    if (!img || !img->icon) return;
    static const int32_t factors[18] = {10, 9,  8,  7,  6,  5,  4,  3,  2,
                                        -2, -3, -4, -5, -6, -7, -8, -9, -10};
    int32_t z = img->new_zoom, to = z;
    if (id == ZO_CMD_ZOOM_IN && z < 10) to = z + 1 == -1 ? 1 : z + 1;
    if (id == ZO_CMD_ZOOM_OUT && z > -10) to = z - 1 == 0 ? -2 : z - 1;
    if (id == ZO_CMD_ZOOM_1_1) to = 1;
    if (id >= ZO_CMD_ZOOM_TO_FIRST && id <= ZO_CMD_ZOOM_TO_LAST)
        to = factors[id - ZO_CMD_ZOOM_TO_FIRST];
    if (to == z) return;
    img->new_zoom = to;
    zo_apply_zoom();
}

// The Tesk step engine is not built yet: no batch channel choice, and no
// strip's dot count.
#include "mainwin/tesk_step.h"
int tesk_color() {
    return 0;
}
int s_iElisaDots = 0;
