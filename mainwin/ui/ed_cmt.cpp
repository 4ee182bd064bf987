// ed_cmt.cpp - the comment panel (see ed_cmt.h): a modal run of the panel
// framework (zo_panel_modal) over window "ed_cmt_win": child 0 the
// comment text, 1 OK, 2 Cancel; Escape cancels. The image comment is put
// into the text before the run and stored (marking the image edited) only
// by OK with a text that is not empty; an emptied text leaves the comment
// as it was.
//
// When a comment is required, OK is enabled only while the text holds at
// least one character: the text's callback checks it on every message
// while the run lasts. GUI thread only; the run is modal, so the module's
// statics serve one run at a time.

#include "mainwin/ui/ed_cmt.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

enum { ED_CMT_TEXT = 0, ED_CMT_OK = 1, ED_CMT_CANCEL = 2 };
enum { ED_CMT_X = 70, ED_CMT_Y = 50 }; // left of the tool panels

int s_required = 0; // the running panel needs a comment
int s_running = 0;  // 1 only while the modal run lasts

int has_text(ND_WIDGET text) {
    char first[2];
    return ndtkit_text_get(text, first, sizeof first) > 0;
}

// The text: OK follows whether there is a comment to store.
int S_TEdCommentNfy(ND_WIDGET text, int message) {
    if (s_running && s_required) {
        ND_WIDGET ok = ndres_child(ndvgm_window_of(text), ED_CMT_OK);
        ndvgm_set_sensitive(ok, has_text(text));
    }
    return ndtkit_text_default(text, message);
}

void initialise(ND_WIDGET window) {
    const char* comment = zo_get_comments();
    s_running = 1;
    ND_WIDGET ok = ndres_child(window, ED_CMT_OK);
    ndvgm_set_sensitive(ok, 1);
    if (s_required && (!comment || !comment[0])) ndvgm_set_sensitive(ok, 0);
    ndtkit_text_set(ndres_child(window, ED_CMT_TEXT), comment ? comment : "");
}

void read(ND_WIDGET window) {
    ND_WIDGET text = ndres_child(window, ED_CMT_TEXT);
    if (!has_text(text)) return;
    char* comment = ndtkit_text_copy_out(text);
    if (comment) zo_set_comments(comment, 1);
    ndcore_free(comment);
}

const ZO_PANEL_CHILD kChildren[] = {
    {ED_CMT_TEXT, S_TEdCommentNfy},
    {ED_CMT_OK, PButOkNfy},
    {ED_CMT_CANCEL, PButCancelNfy},
};
const ZO_PANEL_MODAL kPanel{.module = "ed_cmt",
                            .children = kChildren,
                            .initialise = initialise,
                            .read = read,
                            .x_percent = ED_CMT_X,
                            .y_percent = ED_CMT_Y};

} // namespace

int zo_edit_comments_activate(ND_WIDGET main_window, int bMustHaveComment) {
    SLOG("zo_edit_comments_activate", SLOG_ENTRY, "required %d", bMustHaveComment);
    s_required = bMustHaveComment;
    const int result = zo_panel_modal(main_window, kPanel);
    s_running = 0;
    SLOG("zo_edit_comments_activate", SLOG_EXIT, "%d", result);
    return result;
}
