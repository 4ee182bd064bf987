// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "lanes/ln_util.h"
#include "lanes/qt_win.h"

// Stands in for the pixel windows: nothing can make one yet, so there is
// nothing to free.
int qt_free_window(QT_WINDOW* window) {
    SLOG("qt_free_window", SLOG_WARNING, "not built yet, window %p left alone", (void*)window);
    return 0;
}

// Stands in for the lane profiles: a lane read without baseline values
// keeps none, as it was stored.
void ln_baseline_values(LANE* lane) {
    SLOG("ln_baseline_values", SLOG_WARNING, "not built yet, lane %p left as read", (void*)lane);
}
