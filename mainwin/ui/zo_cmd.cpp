// zo_cmd.cpp - the command dispatcher and its table of command ids.
//
// Each id has a pre-check group and a handler. The table is searched by id
// (ranges for the zoom factors); an id that is not in it passes the
// idle+image check and does nothing. The dispatcher is re-entered: handlers
// chain to other commands and modal panels run the event loop, from which
// further commands arrive; the pre-check keeps most of them out while a
// panel holds the interaction state. GUI thread only.

#include "mainwin/ui/zo_cmd.h"

#include "core/info/zo_init.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndvgm.h"

namespace {

struct CMD_ROW {
    int first, last; // ids first..last
    int check;       // ZO_CMD_CHECK
    ZO_CMD_HANDLER handler;
};

// Rows in id order. Ids not listed: idle+image, no handler.
const CMD_ROW kCommands[] = {
    {10, 13, ZO_CHECK_IDLE, zo_cmd_tesk_result},
    {14, 14, ZO_CHECK_IDLE_IMAGE, zo_cmd_objects},
    {101, 101, ZO_CHECK_IDLE, zo_cmd_file},
    {103, 105, ZO_CHECK_IDLE_IMAGE, zo_cmd_file},
    {107, 109, ZO_CHECK_IDLE_IMAGE, zo_cmd_file},
    {110, 110, ZO_CHECK_NONE, zo_cmd_exit},
    {112, 113, ZO_CHECK_IDLE_IMAGE, zo_cmd_objects},
    {114, 114, ZO_CHECK_NONE, zo_cmd_view},
    {115, 115, ZO_CHECK_IDLE, zo_cmd_file},
    {119, 120, ZO_CHECK_IDLE_IMAGE, zo_cmd_file},
    {123, 124, ZO_CHECK_IDLE_IMAGE, zo_cmd_imgproc},
    {125, 125, ZO_CHECK_IDLE_IMAGE, zo_cmd_imgproc},
    {126, 127, ZO_CHECK_IDLE_IMAGE, zo_cmd_imgproc},
    {128, 128, ZO_CHECK_NONE, zo_cmd_imgproc},
    {129, 129, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {130, 130, ZO_CHECK_IDLE_IMAGE, zo_cmd_view},
    {133, 133, ZO_CHECK_IDLE_IMAGE, zo_cmd_objects},
    {136, 138, ZO_CHECK_IDLE_IMAGE, zo_cmd_objects},
    {140, 140, ZO_CHECK_IDLE_IMAGE, zo_cmd_imgproc},
    {141, 142, ZO_CHECK_IDLE_IMAGE, zo_cmd_view},
    {150, 150, ZO_CHECK_IDLE_IMAGE, zo_cmd_report},
    {151, 151, ZO_CHECK_REPORT, zo_cmd_report},
    {153, 153, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {154, 156, ZO_CHECK_IDLE_IMAGE, zo_cmd_view},
    {157, 157, ZO_CHECK_IDLE_IMAGE, zo_cmd_report},
    {161, 162, ZO_CHECK_NONE, zo_cmd_view},
    {163, 163, ZO_CHECK_IDLE_IMAGE, zo_cmd_view},
    {1001, 1001, ZO_CHECK_IDLE, zo_cmd_file},
    {1002, 1002, ZO_CHECK_IDLE_IMAGE, nullptr}, // a retired import: does nothing
    {1003, 1004, ZO_CHECK_IDLE, zo_cmd_file},
    {1011, 1014, ZO_CHECK_IDLE, zo_cmd_acquire},
    {1031, 1032, ZO_CHECK_IDLE_IMAGE, zo_cmd_imgproc},
    {1041, 1042, ZO_CHECK_IDLE_IMAGE, zo_cmd_imgproc},
    {1051, 1054, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {1061, 1063, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {1071, 1076, ZO_CHECK_IDLE_IMAGE, zo_cmd_objects},
    {1077, 1077, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {1081, 1083, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {1091, 1094, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {1101, 1103, ZO_CHECK_IMAGE, zo_cmd_view},
    {1111, 1112, ZO_CHECK_REPORT, zo_cmd_report},
    {1114, 1115, ZO_CHECK_IDLE_IMAGE, zo_cmd_report},
    {1120, 1120, ZO_CHECK_NONE, zo_cmd_report},
    {1127, 1127, ZO_CHECK_IDLE_IMAGE, zo_cmd_imgproc},
    {1129, 1132, ZO_CHECK_IDLE_IMAGE, zo_cmd_imgproc},
    {1370, 1370, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {1530, 1530, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {2014, 2014, ZO_CHECK_IDLE_IMAGE, zo_cmd_objects},
    {2171, 2172, ZO_CHECK_IDLE_IMAGE, zo_cmd_mode},
    {2181, 2182, ZO_CHECK_NONE, zo_cmd_mode},
    {2184, 2184, ZO_CHECK_NONE, zo_cmd_mode},
    {7161, 7162, ZO_CHECK_NONE, zo_cmd_view},
    {10001, 10018, ZO_CHECK_IMAGE, zo_cmd_view},
};

ZO_CMD_HANDLER s_hook = nullptr;

const CMD_ROW* find_row(int id) {
    for (const CMD_ROW& r : kCommands)
        if (id >= r.first && id <= r.last) return &r;
    return nullptr;
}

int image_open(const ZO_INFO* info) {
    return info->img_ptr && info->img_ptr->icon;
}

} // namespace

const char* zo_colony_msg(int id) {
    if (!g_bZebra) return zo_msg(id);
    switch (id) {
    case ZO_MSG_REFIND_COLONIES:
        return "Embryos have been found on the selected plates. Finding them again replaces "
               "them, with any embryos added or removed by hand.\nGo on?";
    case ZO_MSG_REDEFINE_PLATES:
        return "This image already has plates and embryos.\nDelete them and start the "
               "plates anew?";
    case ZO_MSG_DELETE_PLATES:
        return "Delete the selected plates and every embryo on them?";
    default:
        return zo_msg(id);
    }
}

int zo_cmd_check(int id) {
    const CMD_ROW* r = find_row(id);
    return r ? r->check : ZO_CHECK_IDLE_IMAGE;
}

int zo_cmd_allowed(int id) {
    ZO_INFO* info = zo_get_info_ptr();
    int open = image_open(info);
    switch (zo_cmd_check(id)) {
    case ZO_CHECK_IDLE:
        return zo_in_ok_mode();
    case ZO_CHECK_IMAGE:
        return open;
    case ZO_CHECK_NONE:
        return 1;
    case ZO_CHECK_REPORT:
        // a colony run, and an ELISA blot run, report while a panel holds the state
        if (S_tesk_mode != TESK_MODE_NONE &&
            (info->analysis_mode == ZO_COLONIES || (info->analysis_mode == ZO_BLOTS && g_bElisa)))
            return open;
        return zo_in_ok_mode() && open;
    default:
        return zo_in_ok_mode() && open;
    }
}

void mainNfySelMenuBar(ND_WIDGET widget, int id) {
    SLOG("mainNfySelMenuBar", SLOG_ENTRY, "widget %p, id %d", (void*)widget, id);
    zo_DasPanelVisible("mainNfySelMenuBar", 1, 1, 1, 0);
    char shortname[16];
    tvx_app_shortname("", shortname, sizeof shortname, 0, "");
    if (id == 0) id = ndvgm_menu_selected_id(ndvgm_window_menubar(widget)) & 0xFFFF;
    if (!zo_cmd_allowed(id)) {
        SLOG("mainNfySelMenuBar", SLOG_EXIT, "id %d refused by its pre-check", id);
        return;
    }
    int bOverwrite = S_tesk_mode != TESK_MODE_NONE && S_tesk_ptr && S_tesk_ptr->ucDataSave != 2;
    const CMD_ROW* row = find_row(id);
    if (s_hook)
        s_hook(widget, id, bOverwrite);
    else if (row && row->handler)
        row->handler(widget, id, bOverwrite);
    SLOG("mainNfySelMenuBar", SLOG_EXIT, "id %d done (%s), bOverwrite %d", id, shortname,
         bOverwrite);
}

void zo_cmd_exit(ND_WIDGET widget, int id, int bOverwrite) {
    SLOG("zo_cmd_exit", SLOG_ENTRY, "id %d, bOverwrite %d", id, bOverwrite);
    ND_WIDGET status = zo_get_status_line();
    mh_status_clear(status, 1);
    mh_status_message(status, 1, "Exiting can take up to 15 seconds...");
    // the close request writes the preferences and may keep the window open
    ndvgm_window_destroy(widget ? widget : zo_get_main_window());
    SLOG("zo_cmd_exit", SLOG_EXIT, "done");
}

ZO_CMD_HANDLER zo_cmd_set_hook(ZO_CMD_HANDLER hook) {
    ZO_CMD_HANDLER old = s_hook;
    s_hook = hook;
    return old;
}
