// zo_strip_modal.cpp - see zo_strip_modal.h.

#include "assays/ui/zo_strip_modal.h"

#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

// Runs one panel from loading to destruction within a single call, so a caller exchanges data with
// its widgets through the two hooks: initialise fills them before the modal loop, and read copies
// them out after it. The hooks receive only the window, so any other state they need must be kept
// outside.
int zo_strip_modal(ND_WIDGET parent, const char* module, const char* window,
                   std::span<const ZO_PANEL_CHILD> children, void (*initialise)(ND_WIDGET window),
                   void (*read)(ND_WIDGET window), int x_percent, int y_percent) {
    ND_WIDGET w = ndvgm_load_window(module, window);
    if (!w) {
        SLOG("zo_strip_modal", SLOG_ERROR, "BIG TROUBLE: no window <%s> of module <%s>", window,
             module);
        mh_alert(MH_ALERT_ERROR,
                 "The window \"%s\" cannot be built from the program's resource file, so it "
                 "cannot be opened. The resource file may be damaged: please reinstall the "
                 "program.",
                 window);
        return 0;
    }
    ndres_set_callback(w, ModalWinNfy);
    for (const ZO_PANEL_CHILD& c : children)
        ndres_set_callback(ndres_child(w, c.child), c.callback);
    if (parent) ndvgm_window_set_owner(w, parent);
    ndvgm_window_set_auto_dispose(w, 1);
    WIN_Init(w);
    if (initialise) initialise(w);
    zo_panel_place(w, x_percent, y_percent, 0);
    const int r = ndvgm_window_run_modal(w);
    // Must come before the destroy below, while the children still hold what was entered. The
    // window may already be gone when the loop ends, hence the check.
    if (r == 1 && read && ndvgm_window_is_alive(w)) read(w);
    ndvgm_window_destroy(w);
    SLOG("zo_strip_modal", SLOG_EXIT, "<%s> result %d", window, r);
    // Any other result of the modal run, negative ones included, becomes 0.
    return r == 1 ? 1 : 0;
}
