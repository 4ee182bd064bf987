// zo_cmd_view.cpp - the View menu's commands. The zoom commands step the
// image record's zoom through 10 .. 2, 1, -2 .. -10 (1 and -2 are
// neighbours; 0 and -1 are never stored) and apply it; at the ends of the
// range, or at the zoom asked for, nothing happens. The result-view
// options open the panel of the analysis mode; the overlay switch, the
// display tools, the display enhancement and About panels and the help
// documents complete the group. Help documents are opened by the desktop's
// handler; a document that cannot be opened is reported with the shell's
// code. GUI thread only.

#include "mainwin/ui/zo_cmd.h"

#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "display/ui/ui_tools.h"
#include "mainwin/ui/enh_disp.h"
#include "mainwin/ui/vw_blt.h"
#include "mainwin/ui/vw_bnd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndgw.h"
#include "platform/win/win_shell.h"
#include "spots/ui/vw_col.h"
#include "spots/ui/vw_spt.h"

#include <cstdio>
#include <string>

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

// view_options: the result-view panel of the analysis mode.
void view_options(ND_WIDGET window, ZO_INFO* info) {
    switch (info->analysis_mode) {
    case ZO_BANDS:
        zo_view_band_activate(window, info);
        break;
    case ZO_SPOTS:
        zo_view_spot_activate(window, info, g_bNSF);
        break;
    case ZO_COLONIES:
        zo_view_col_activate(window, info, 0);
        break;
    case ZO_BLOTS:
        zo_view_blot_activate(window, info, g_bElisa);
        break;
    default:
        SLOG("zo_cmd_view", SLOG_WARNING, "no view options in analysis mode %d",
             info->analysis_mode);
    }
}

// open_help: the help document of id (the user guide or the tutorial) in
// the help folder, opened by the desktop; its code shown when it cannot be.
void open_help(int id) {
    char folder[KX_INI_TEXT_SIZE] = "";
    int is_int = 0, value = 0;
    kx_get_inientry(10, &is_int, &value, folder);
    char name[64];
    tvx_app_2letter(name, sizeof name, 1);
    std::string path = folder;
    // a folder written without its trailing separator still names a folder
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    path += id == ZO_CMD_TUTORIAL ? "_Tutorial.chm" : "_User_Guide.chm";
    const intptr_t r =
        ShellExecuteA(zo_get_main_window(), nullptr, path.c_str(), nullptr, nullptr, 1);
    SLOG("zo_cmd_view", SLOG_DETAIL4, "help <%s>: %ld", path.c_str(), (long)r);
    if (r < 33) {
        char text[64];
        std::snprintf(text, sizeof text, "help error code: %d", (int)r);
        ndgw_alert_run(ndgw_alert_info(), text);
    }
}

} // namespace

void zo_cmd_view(ND_WIDGET window, int id, int) {
    ZO_INFO* info = zo_get_info_ptr();
    if (!zoom_command(id)) {
        IH_IMAGE* shown = info->img_ptr && info->img_ptr->icon ? info->img_ptr : nullptr;
        SLOG("zo_cmd_view", SLOG_ENTRY, "id %d", id);
        switch (id) {
        case ZO_CMD_PREFERENCES:
        case ZO_CMD_VIEW_OPTIONS:
            view_options(window, info);
            return;
        case ZO_CMD_ANNOTATION:
            if (!shown) return;
            info->annot_off = !info->annot_off;
            zo_inval_img("annotation switched");
            return;
        case ZO_CMD_ILLUSTRATOR:
            if (!shown) return;
            zo_inval_img("illustrator");
            ui_tools_activate(window, zo_get_image_area(), 4, nullptr, shown, nullptr);
            return;
        case ZO_CMD_SLICE:
        case ZO_CMD_SURFACE_PLOT:
        case ZO_CMD_HISTOGRAM:
            if (!shown) return;
            ui_tools_activate(window, zo_get_image_area(), id - ZO_CMD_SLICE, nullptr, shown,
                              nullptr);
            return;
        case ZO_CMD_DISPLAY_ENH:
            zo_enh_disp_activate();
            return;
        case ZO_CMD_ABOUT:
            zo_info_activate();
            return;
        case ZO_CMD_HELP:
        case ZO_CMD_USER_GUIDE:
        case ZO_CMD_TUTORIAL:
            open_help(id);
            return;
        default:
            SLOG("zo_cmd_view", SLOG_WARNING, "id %d is not a view command", id);
            return;
        }
    }
    IH_IMAGE* img = info->img_ptr;
    if (!img || !img->icon) return;
    int32_t z = img->new_zoom, to = zoom_target(id, z);
    SLOG("zo_cmd_view", SLOG_DETAIL4, "id %d: zoom %d to %d", id, z, to);
    if (to == z) return;
    img->new_zoom = to;
    zo_apply_zoom();
}
