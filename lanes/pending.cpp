// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "lanes/qt_win.h"

// Nothing can make a window yet, so there is nothing to free.
int qt_free_window(QT_WINDOW* window) {
    SLOG("qt_free_window", SLOG_WARNING, "not built yet, window %p left alone", (void*)window);
    return 0;
}

// The profile code is not built yet: a lane read without baseline values
// keeps none, as it was stored.
#include "lanes/ln_util.h"
void ln_baseline_values(LANE* lane) {
    SLOG("ln_baseline_values", SLOG_WARNING, "not built yet, lane %p left as read", (void*)lane);
}

// The densitometry tool is not built yet: it never shows a lane.
#include "lanes/wb_dtool.h"
LANE* dtool_get_lane() {
    return nullptr;
}
