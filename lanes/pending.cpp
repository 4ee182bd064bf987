// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "lanes/qt_win.h"

// Stands in for the pixel windows: nothing can make one yet, so there is
// nothing to free.
int qt_free_window(QT_WINDOW* window) {
    SLOG("qt_free_window", SLOG_WARNING, "not built yet, window %p left alone", (void*)window);
    return 0;
}
