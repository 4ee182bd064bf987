// zo_login.cpp - the password panel ("password_win" of module "login")
// that guards the two maintenance commands of the layout database. The
// password is fixed and compared exactly, case included; only the first
// 20 characters typed are read.

#include "assays/ui/zo_login.h"

#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cstring>

namespace {

enum { kField = 0, kOk = 1, kNotice = 2, kCancel = 3 };
constexpr const char* kPassword = "tovaLuri592";
constexpr size_t kTyped = 20;

int s_bCreate = 0;
char s_cTyped[kTyped + 1];

void initialise(ND_WIDGET window) {
    ndvgm_window_set_title(window, "Enter password for LayoutDB maintenance");
    ndtkit_text_clear(ndres_child(window, kField));
    ND_WIDGET notice = ndres_child(window, kNotice);
    ndvgm_hide(notice);
    if (s_bCreate) ndvgm_show(notice);
    ndvgm_set_focus(ndres_child(window, kField));
}

void read(ND_WIDGET window) {
    char* text = ndtkit_text_copy_out(ndres_child(window, kField));
    ndcore_strlcpy(s_cTyped, text ? text : "", sizeof s_cTyped);
    ndcore_free(text);
}

} // namespace

int zo_login_activate(ND_WIDGET window, int, int bCreateLayoutDB) {
    SLOG("zo_login_activate", SLOG_ENTRY, "create %d", bCreateLayoutDB);
    s_bCreate = bCreateLayoutDB;
    s_cTyped[0] = 0;
    static const ZO_PANEL_CHILD kChildren[] = {
        {kField, TEdNoEnterNfy}, {kOk, PButOkNfy}, {kCancel, PButCancelNfy}};
    int r = LOGIN_CANCELLED;
    if (zo_panel_modal_window(window, "login", "password_win", kChildren, initialise, read, 50,
                              50) &&
        s_cTyped[0])
        r = std::strcmp(s_cTyped, kPassword) == 0 ? LOGIN_ACCEPTED : LOGIN_WRONG;
    std::memset(s_cTyped, 0, sizeof s_cTyped);
    SLOG("zo_login_activate", SLOG_EXIT, "%d", r);
    return r;
}
