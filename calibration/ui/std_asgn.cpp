// std_asgn.cpp - the parts the standards assignment panels share (see
// std_asgn.h): their standard set file and its toggle, the instruction line
// and Skip of a Tesk step, the working list, and the hand-over to the Tesk
// engine.
//
// A standard set file is read one line per standard, each line at most
// STD_LINE_BYTES long (the rest of a longer line is skipped): far more than
// any value the prompts take, so a cut line is refused there rather than
// misread.

#include "calibration/ui/std_asgn.h"

#include "core/io_name.h"
#include "core/io_pick.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <string>

namespace {

// Bounds the local buffer in std_asgn_next_line, terminator included. The caller's own size can
// cut the line shorter still.
constexpr long STD_LINE_BYTES = 1024;

// std_asgn_instructions picks between the two texts together with the button, so Skip is named
// only while it is shown.
const char* const LINE_TESK = "3.  Click OK when done, Skip to ignore, or Cancel to quit";
const char* const LINE_PLAIN = "3.  Click OK when done, or Cancel to quit";

// Each pointer is tested separately, so a test may replace the dispatch and leave the cancel with
// the step engine, or the reverse.
ZO_STD_DISPATCH s_dispatch = nullptr; // a test's own; null: the step engine
ZO_STD_CANCEL s_cancel = nullptr;

} // namespace

// Returns 1 only with the file open for reading by lines. Whatever was open is closed first, so on
// failure sf->file is null, while path and name keep the failed choice.
int std_asgn_open(STD_SETFILE* sf, const char* path) {
    if (!sf) return 0;
    std_asgn_close(sf);
    // the record's own path may be passed: copied before anything is cleared
    std::string p = path ? path : "";
    ndcore_strlcpy(sf->path, p.c_str(), sizeof sf->path);
    if (!io_path_file(sf->path, sf->name, sizeof sf->name)) sf->name[0] = 0;
    // An empty path means no file was chosen: it returns 0 without an alert, so a panel with no
    // remembered set opens quietly.
    if (!sf->path[0]) return 0;
    ND_FILE* f = FILE_New(sf->path);
    if (f && FILE_TryOpen(f, ND_READ, ND_LINES)) {
        sf->file = f;
        SLOG("std_asgn_open", SLOG_DETAIL4, "<%s> open", sf->path);
        return 1;
    }
    SLOG("std_asgn_open", SLOG_WARNING, "<%s> cannot be opened, error %d", sf->path,
         f ? ndcore_file_error(f) : -1);
    ndcore_file_free(f);
    mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_STD_SET_UNREADABLE), sf->name);
    return 0;
}

// Clears only the handle. The path and name stay, which lets std_asgn_reopen find the file again
// and the picker start in its folder. A second call does nothing.
void std_asgn_close(STD_SETFILE* sf) {
    if (!sf || !sf->file) return;
    ndcore_file_free(sf->file);
    sf->file = nullptr;
    SLOG("std_asgn_close", SLOG_DETAIL4, "<%s> closed", sf->path);
}

int std_asgn_is_open(const STD_SETFILE* sf) {
    return sf && sf->file ? 1 : 0;
}

// Returns 0 with the buffer unchanged when there is no file or no further line. A line too long
// for the caller is cut: with size 8, "1234567890" arrives as "1234567", and the next call goes on
// to the following line.
int std_asgn_next_line(STD_SETFILE* sf, char* buffer, long size) {
    if (!sf || !sf->file || !buffer || size <= 0) return 0;
    char line[STD_LINE_BYTES];
    if (ndcore_file_read_line(sf->file, line, sizeof line) < 0) return 0;
    ndcore_strlcpy(buffer, line, (size_t)size);
    return 1;
}

// Starts again at the first line by closing and opening the stored path, so it also revives a
// closed file. Failure gives the same alert as std_asgn_open.
int std_asgn_reopen(STD_SETFILE* sf) {
    if (!sf) return 0;
    std::string path = sf->path;
    return std_asgn_open(sf, path.c_str());
}

// out must hold ZO_FILE_SIZE bytes. With no file open it becomes empty, so the next activation
// opens none.
void std_asgn_store_path(const STD_SETFILE* sf, char* out) {
    if (!out) return;
    ndcore_strlcpy(out, std_asgn_is_open(sf) ? sf->path : "", ZO_FILE_SIZE);
}

// Sets the toggle from the file's real state, so a cancelled pick or a failed open turns it back
// off.
void std_asgn_show_file(ND_WIDGET toggle, const STD_SETFILE* sf) {
    std::string label = zo_msg(ZO_MSG_STD_SET);
    if (std_asgn_is_open(sf)) label += std::string(": ") + sf->name;
    ndtkit_button_set_text(toggle, label.c_str());
    ndtkit_toggle_set(toggle, std_asgn_is_open(sf));
}

// Expects the toggle to hold its new state already: off closes the file, on asks for one.
// Cancelling the picker leaves no file open.
int std_asgn_toggle_file(ND_WIDGET toggle, STD_SETFILE* sf) {
    if (!sf) return 0;
    if (!ndtkit_toggle_get(toggle)) {
        std_asgn_close(sf);
    } else {
        char folder[ZO_FILE_SIZE] = "";
        if (sf->path[0]) io_path_dir(sf->path, folder, sizeof folder);
        char path[ZO_FILE_SIZE];
        // a path too long for the record is refused by the picker as a cancel
        if (io_win32_singlefile(path, sizeof path, "Select a Standard Set...",
                                folder[0] ? folder : nullptr, nullptr, "Standard Set Files (*.std)",
                                ".std", 0, 1))
            std_asgn_open(sf, path);
        else
            std_asgn_close(sf);
    }
    std_asgn_show_file(toggle, sf);
    return std_asgn_is_open(sf);
}

void std_asgn_instructions(ND_WIDGET window, int label, int skip, int in_tesk) {
    ND_WIDGET button = ndres_child(window, skip);
    if (in_tesk)
        ndvgm_show(button);
    else
        ndvgm_hide(button);
    ndtkit_label_set_text(ndres_child(window, label), in_tesk ? LINE_TESK : LINE_PLAIN);
}

// Releases the old list before making the new one, so pointers into it are dead afterwards. If
// none can be made, *list is null.
void std_asgn_renew(STDLIST** list) {
    if (!list) return;
    std_release_list(list);
    *list = std_new_list();
    if (!*list) SLOG("std_asgn_renew", SLOG_ERROR, "no new list of standards being assigned");
}

void std_asgn_dispatch(const char* last_op) {
    SLOG("std_asgn_dispatch", SLOG_DETAIL4, "<%s>", last_op ? last_op : "");
    if (s_dispatch)
        s_dispatch(last_op);
    else
        tesk_dispatch(last_op);
}

void std_asgn_cancel() {
    SLOG("std_asgn_cancel", SLOG_DETAIL4, "the run ends");
    if (s_cancel)
        s_cancel();
    else
        tesk_cancel();
}

void std_asgn_drop_assigned(ZO_INFO* info) {
    std_asgn_renew(&info->assign_stds);
}

// Returns 0 before touching the live record when the panel does not open. Otherwise the file is
// opened before the toggle is drawn, since the label and state come from it.
int std_asgn_activate(const ZO_PANEL_DESC& panel, ND_WIDGET parent, int in_tesk,
                      const char* caller) {
    const STD_ASGN_ROW& row = zo_panel_row<STD_ASGN_ROW>(panel);
    STD_ASGN_PANEL* live = row.live;
    SLOG(caller, SLOG_ENTRY, "parent %p, Tesk %d", (void*)parent, in_tesk);
    if (!zo_panel_activate(panel, parent)) {
        SLOG(caller, SLOG_EXIT, "no panel");
        return 0;
    }
    // a file still open belonged to an instance that went with its owner
    std_asgn_close(&live->file);
    live->in_tesk = in_tesk;
    ND_WIDGET window = live->panel.window;
    std_asgn_instructions(window, row.last_line, row.skip, in_tesk);
    if (row.restore) row.restore(window);
    // row.path is a pointer to a member of the image record, so each panel's row chooses the field
    // its path is kept in.
    std_asgn_open(&live->file, zo_get_info_ptr()->*row.path);
    std_asgn_show_file(ndres_child(window, row.set), &live->file);
    SLOG(caller, SLOG_EXIT, "open, file %d", std_asgn_is_open(&live->file));
    return 1;
}

// Common end of a panel. A null last_op ends the run; any other value is handed to the engine as
// the step just done.
void std_asgn_finish(const ZO_PANEL_DESC& panel, const char* last_op) {
    const STD_ASGN_ROW& row = zo_panel_row<STD_ASGN_ROW>(panel);
    STD_ASGN_PANEL* live = row.live;
    // Must come before the close, because std_asgn_store_path writes an empty path once the file
    // is shut.
    std_asgn_store_path(&live->file, zo_get_info_ptr()->*row.path);
    std_asgn_close(&live->file);
    zo_set_state(SELECTING);
    zo_panel_close(&live->panel);
    if (row.repaint) zo_inval_img(row.repaint);
    // The hand-over comes last, when the state is back to SELECTING and this panel is closed, so
    // the engine can start its next step from there.
    if (last_op)
        std_asgn_dispatch(last_op);
    else
        std_asgn_cancel();
}

// The working list is dropped first, so the repaint in std_asgn_finish no longer finds the
// abandoned standards.
void std_asgn_cancel_press(const ZO_PANEL_DESC& panel) {
    zo_panel_row<STD_ASGN_ROW>(panel).drop(zo_get_info_ptr());
    std_asgn_finish(panel, nullptr);
}

// Drops the work as Cancel does, but passes the row's skip_op on so that the run continues.
void std_asgn_skip_press(const ZO_PANEL_DESC& panel) {
    const STD_ASGN_ROW& row = zo_panel_row<STD_ASGN_ROW>(panel);
    row.drop(zo_get_info_ptr());
    std_asgn_finish(panel, row.skip_op);
}

void std_asgn_set_press(const ZO_PANEL_DESC& panel) {
    const STD_ASGN_ROW& row = zo_panel_row<STD_ASGN_ROW>(panel);
    std_asgn_toggle_file(ndres_child(row.live->panel.window, row.set), &row.live->file);
}

// Rows without user_drops keep their working list when the user closes the window.
void std_asgn_user_close(const ZO_PANEL_DESC& panel) {
    const STD_ASGN_ROW& row = zo_panel_row<STD_ASGN_ROW>(panel);
    if (!row.user_drops) return;
    row.drop(zo_get_info_ptr());
    if (row.repaint) zo_inval_img(row.repaint);
}

// After std_asgn_finish the file is already shut and the close here does nothing; on other ways
// out it is what releases the file.
void std_asgn_every_close(const ZO_PANEL_DESC& panel, ND_WIDGET window) {
    const STD_ASGN_ROW& row = zo_panel_row<STD_ASGN_ROW>(panel);
    if (row.keep) row.keep(window);
    std_asgn_close(&row.live->file);
}

// Closing the window by hand during a Tesk step counts as cancelling the run; outside one, nothing
// is told to the engine.
void std_asgn_closed(const ZO_PANEL_DESC& panel, int by_user) {
    if (by_user && zo_panel_row<STD_ASGN_ROW>(panel).live->in_tesk) std_asgn_cancel();
}

// The stored handle can outlive its window, so it is checked before being given out.
ND_WIDGET std_asgn_window(const STD_ASGN_PANEL* live) {
    return ndvgm_window_is_alive(live->panel.window) ? live->panel.window : nullptr;
}

void zo_std_set_tesk(ZO_STD_DISPATCH dispatch, ZO_STD_CANCEL cancel) {
    s_dispatch = dispatch;
    s_cancel = cancel;
}
