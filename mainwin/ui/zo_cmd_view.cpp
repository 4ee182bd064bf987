// zo_cmd_view.cpp - the View menu's commands. The zoom commands step the
// image record's zoom through 10 .. 2, 1, -2 .. -10 (1 and -2 are
// neighbours; 0 and -1 are never stored) and apply it; at the ends of the
// range, or at the zoom asked for, nothing happens. The result-view
// options, the overlay switch, the tools and the help documents come with
// the rest of this group. GUI thread only.

#include "mainwin/ui/zo_cmd.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_image.h"

namespace {

bool zoom_command(int id) {
    return id == ZO_CMD_ZOOM_IN || id == ZO_CMD_ZOOM_OUT || id == ZO_CMD_ZOOM_1_1 ||
           (id >= ZO_CMD_ZOOM_TO_FIRST && id <= ZO_CMD_ZOOM_TO_LAST);
}

// zoom_target: the zoom command id asks for from zoom z.
int32_t zoom_target(int id, int32_t z) {
    static const int32_t kFactors[18] = {10, 9,  8,  7,  6,  5,  4,  3,  2,
                                         -2, -3, -4, -5, -6, -7, -8, -9, -10};
    if (id == ZO_CMD_ZOOM_IN) return z >= 10 ? z : z + 1 == -1 ? 1 : z + 1;
    if (id == ZO_CMD_ZOOM_OUT) return z <= -10 ? z : z - 1 == 0 ? -2 : z - 1;
    if (id == ZO_CMD_ZOOM_1_1) return 1;
    return kFactors[id - ZO_CMD_ZOOM_TO_FIRST];
}

} // namespace

void zo_cmd_view(ND_WIDGET, int id, int) {
    if (!zoom_command(id)) {
        SLOG("zo_cmd_view", SLOG_WARNING, "not built yet, id %d", id);
        return;
    }
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    if (!img || !img->icon) return;
    int32_t z = img->new_zoom, to = zoom_target(id, z);
    SLOG("zo_cmd_view", SLOG_DETAIL4, "id %d: zoom %d to %d", id, z, to);
    if (to == z) return;
    img->new_zoom = to;
    zo_apply_zoom();
}
