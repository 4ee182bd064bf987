// ui_twainsel.cpp - the TWAIN source dialog ("twainsel_win" of module
// "ui_acquire": child 0 the option menu of sources, 1 OK, 2 Cancel) and
// the source chosen in it (see ui_acquire.h). The dialog is modal; it is
// not shown at all when no source is installed. GUI thread only.

#include "acquisition/tik_kit.h"
#include "acquisition/ui/ui_acquire.h"
#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/twain/eztw.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum { TS_SOURCES = 0, TS_OK = 1, TS_CANCEL = 2 };

// The chosen source ("" before any choice).
char s_chosen[EZTW_NAME_SIZE];

void choose(ND_WIDGET option) {
    if (ndtkit_option_get_index(option) < 0) return;
    char text[EZTW_NAME_SIZE];
    ndtkit_widget_text(option, text, sizeof text);
    std::snprintf(s_chosen, sizeof s_chosen, "%s", text);
}

// The option menu: a choice becomes the chosen source at once.
int S_TwainSelOptNfy(ND_WIDGET option, int message) {
    int r = ndtkit_option_default(option, message);
    if (message == NDMSG_OPTION) choose(option);
    return r;
}

} // namespace

int ui_twainsel_activate(ND_WIDGET window, int exclude_cal_scanner, int exclude_own_devices,
                         int list_test_devices) {
    SLOG("ui_twainsel_activate", SLOG_ENTRY, "exclude calibration %d own %d test %d",
         exclude_cal_scanner, exclude_own_devices, list_test_devices);
    int count = 0;
    char** list = MakeTwainDevList(&count);
    if (!list) {
        SLOG("ui_twainsel_activate", SLOG_EXIT, "no sources, 0");
        return 0;
    }
    int shown = 0, chosen_at = -1;
    for (int i = 0; i < count; i++)
        shown += !twain_source_excluded(list[i], exclude_cal_scanner, exclude_own_devices);
    if (shown == 0) {
        ReleaseTwainDevList(list, count);
        SLOG("ui_twainsel_activate", SLOG_EXIT, "no sources after exclusions, 0");
        return 0;
    }
    ND_WIDGET win = ndvgm_load_window("ui_acquire", "twainsel_win");
    if (!win) {
        ReleaseTwainDevList(list, count);
        SLOG("ui_twainsel_activate", SLOG_EXIT, "no window, 0");
        return 0;
    }
    ndres_set_callback(win, ModalWinNfy);
    ND_WIDGET option = ndres_child(win, TS_SOURCES);
    ndres_set_callback(option, S_TwainSelOptNfy);
    ndres_set_callback(ndres_child(win, TS_OK), PButOkNfy);
    ndres_set_callback(ndres_child(win, TS_CANCEL), PButCancelNfy);
    if (window) ndvgm_window_set_owner(win, window);
    ndvgm_window_set_auto_dispose(win, 1);
    WIN_Init(win);
    ndtkit_option_clear(option);
    const std::string last = ui_SelectedTWAINSource();
    for (int i = 0, k = 0; i < count; i++) {
        if (twain_source_excluded(list[i], exclude_cal_scanner, exclude_own_devices)) continue;
        ndtkit_option_append(option, list[i]);
        if (chosen_at < 0 && last == list[i]) chosen_at = k;
        k++;
    }
    ndtkit_option_set_index(option, chosen_at >= 0 ? chosen_at : 0);
    zo_panel_place(win, 75, 50, 0);
    const int r = ndvgm_window_run_modal(win);
    if (r == 1 && ndvgm_window_is_alive(win) && ndtkit_option_get_index(option) >= 0) {
        choose(option);
        tik_set_source(s_chosen);
    }
    ReleaseTwainDevList(list, count);
    if (ndvgm_window_is_alive(win)) ndvgm_window_destroy(win);
    SLOG("ui_twainsel_activate", SLOG_EXIT, "<%s>, %d", s_chosen, r == 1);
    return r == 1;
}

const char* ui_SelectedTWAINSource() {
    // after a restart the source an earlier run stored, when it is there
    if (!s_chosen[0] && tik_source_selected()) tik_stored_source(s_chosen, sizeof s_chosen);
    return s_chosen;
}
