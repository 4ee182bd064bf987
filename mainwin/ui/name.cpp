// name.cpp - the name panel (see name.h): a modal run of the panel
// framework (zo_panel_modal) over window "name_win": child 0 the name
// field, which swallows Enter, 1 OK, 2 Cancel; Escape cancels. The name
// buffer is read into the field before the run and written only on OK, by
// the toolkit's bounded copy, which never splits a character. GUI thread
// only; the run is modal, so the module's two statics serve one run at a
// time.

#include "mainwin/ui/name.h"

#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdio>

namespace {

enum { NAME_FIELD = 0, NAME_OK = 1, NAME_CANCEL = 2 };

const char* s_title = nullptr; // the running panel's title
char* s_name = nullptr;        // its name buffer, ZO_NAME_SIZE bytes

void initialise(ND_WIDGET window) {
    ndvgm_window_set_title(window, s_title ? s_title : "");
    ND_WIDGET field = ndres_child(window, NAME_FIELD);
    ndtkit_text_clear(field);
    // the current name, read no further than its room
    char current[ZO_NAME_SIZE];
    std::snprintf(current, sizeof current, "%.*s", ZO_NAME_SIZE - 1, s_name);
    if (current[0]) ndtkit_text_set(field, current);
}

void read(ND_WIDGET window) {
    ndtkit_text_get(ndres_child(window, NAME_FIELD), s_name, ZO_NAME_SIZE);
}

const ZO_PANEL_CHILD kChildren[] = {
    {NAME_FIELD, TEdNoEnterNfy},
    {NAME_OK, PButOkNfy},
    {NAME_CANCEL, PButCancelNfy},
};
const ZO_PANEL_MODAL kPanel{
    .module = "name", .children = kChildren, .initialise = initialise, .read = read};

} // namespace

int zo_name_activate(ND_WIDGET parent, const char* title, char* name) {
    SLOG("zo_name_activate", SLOG_ENTRY, "title <%s>", title ? title : "");
    if (!name) {
        SLOG("zo_name_activate", SLOG_EXIT, "no name buffer, 0");
        return 0;
    }
    s_title = title;
    s_name = name;
    const int result = zo_panel_modal(parent, kPanel);
    s_title = nullptr;
    s_name = nullptr;
    SLOG("zo_name_activate", SLOG_EXIT, "%d", result);
    return result;
}
