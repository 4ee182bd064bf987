// std_spt.cpp - the 2-D spot standards assignment panel, window
// "std_spt_win" of module "std_spt" (see std_spt.h).
//
// Children by index: 0, 1 and 2 the instruction lines (2 set here, with or
// without Skip); 3 and 4 two option menus whose entries are kept from one
// opening to the next; 5 OK; 6 Cancel; 7 the standard set toggle; 8 Skip.
//
// The 2-D mouse handler collects the standards in the record's two working
// lists; the 2-D standards module merges them (OK) or drops them (Cancel,
// Skip). Every way the panel ends closes the standard set file; the
// buttons store its path for the next opening first, and only then hand on
// to the Tesk engine, whose next step may open this panel again.

#include "calibration/ui/std_spt.h"

#include "calibration/std_set.h"
#include "calibration/ui/std_asgn.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/ui/zo_spot_std.h"

namespace {

enum {
    SPT_LAST_LINE = 2,
    SPT_OPTION_A = 3,
    SPT_OPTION_B = 4,
    SPT_OK = 5,
    SPT_CANCEL = 6,
    SPT_SET = 7,
    SPT_SKIP = 8,
};

ZO_PANEL s_panel{nullptr, "std_spt"};
int s_in_tesk = 0;               // opened by a Tesk run
STD_SETFILE s_file{};            // the standard set file
int s_options[2] = {-1, -1};     // the entries of children 3 and 4; -1 none yet
constexpr long SPOT_LINE = 1024; // room for one line of the file

ND_WIDGET child(int index) {
    return ndres_child(s_panel.window, index);
}

// finish: the end every button shares: the file's path kept (when the
// panel ends with a file open) and the file closed, the panel closed; then
// the Tesk step is handed on (last_op) or the run cancelled (null).
void finish(ZO_INFO* info, const char* last_op) {
    std_asgn_store_path(&s_file, info->std_file_spots);
    std_asgn_close(&s_file);
    zo_set_state(SELECTING);
    zo_panel_close(&s_panel);
    if (last_op)
        std_asgn_dispatch(last_op);
    else
        std_asgn_cancel();
}

// OK: the 2-D standards merge the assignment.
int S_PBut5Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    ZO_INFO* info = zo_get_info_ptr();
    zo_spot_std_done(info);
    finish(info, "Spots Assign stds");
    return 0;
}

// Cancel: the assignment is dropped and the run ends.
int S_PBut6Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    ZO_INFO* info = zo_get_info_ptr();
    zo_spot_std_cancel(info);
    finish(info, nullptr);
    return 0;
}

// The standard set toggle.
int S_PBut7Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    std_asgn_toggle_file(w, &s_file);
    return 0;
}

// Skip: the assignment is dropped and the run goes on.
int S_PBut8Nfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    ZO_INFO* info = zo_get_info_ptr();
    zo_spot_std_cancel(info);
    finish(info, "Spots Skip Assign stds");
    return 0;
}

// The window: every close keeps the two option entries; a close by the
// user (close box, Escape) in a Tesk run ends the run, which would
// otherwise wait for a step that never ends. The standards assigned stay
// for the next opening.
int S_std_spt_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        const bool cancel = zo_panel_user_close(&s_panel) && s_in_tesk;
        s_options[0] = ndtkit_option_get_index(ndres_child(w, SPT_OPTION_A));
        s_options[1] = ndtkit_option_get_index(ndres_child(w, SPT_OPTION_B));
        return std_asgn_window_closed(w, message, &s_file, cancel);
    }
    int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

} // namespace

void zo_std_spot_asgn_activate(ND_WIDGET parent, int in_tesk) {
    SLOG("zo_std_spot_asgn_activate", SLOG_ENTRY, "parent %p, Tesk %d", (void*)parent, in_tesk);
    static const ZO_PANEL_CHILD kChildren[] = {
        {SPT_OPTION_A, CBoxPassNfy}, {SPT_OPTION_B, CBoxPassNfy}, {SPT_OK, S_PBut5Nfy},
        {SPT_CANCEL, S_PBut6Nfy},    {SPT_SET, S_PBut7Nfy},       {SPT_SKIP, S_PBut8Nfy},
    };
    if (!zo_panel_open(&s_panel, parent, S_std_spt_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0)) {
        SLOG("zo_std_spot_asgn_activate", SLOG_EXIT, "no panel");
        return;
    }
    // a file still open belonged to an instance that went with its owner
    std_asgn_close(&s_file);
    s_in_tesk = in_tesk;
    std_asgn_instructions(s_panel.window, SPT_LAST_LINE, SPT_SKIP, in_tesk);
    if (s_options[0] != -1) ndtkit_option_set_index(child(SPT_OPTION_A), s_options[0]);
    if (s_options[1] != -1) ndtkit_option_set_index(child(SPT_OPTION_B), s_options[1]);
    std_asgn_open(&s_file, zo_get_info_ptr()->std_file_spots);
    std_asgn_show_file(child(SPT_SET), &s_file);
    SLOG("zo_std_spot_asgn_activate", SLOG_EXIT, "open, file %d", std_asgn_is_open(&s_file));
}

void zo_std_spot_asgn_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_std_spot_asgn_window() {
    return ndvgm_window_is_alive(s_panel.window) ? s_panel.window : nullptr;
}

void zo_std_spot_next_values(char* first, size_t first_size, char* second, size_t second_size) {
    char line[SPOT_LINE];
    if (!std_asgn_next_line(&s_file, line, sizeof line)) return;
    std_set_spot_values(line, first, first_size, second, second_size);
}
