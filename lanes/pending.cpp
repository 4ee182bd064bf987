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

// The 1-D mouse handling and the densitometry tool are not built yet:
// moves and clicks are ignored and there is no tool to close.
#include "lanes/wb_dtool.h"
#include "lanes/zo_band.h"
void zo_band_mousemove(ND_WIDGET, ZO_INFO*) {}
void zo_band_doubleclick(ND_WIDGET, ZO_INFO*, int) {}
void zo_band_mouseclick(ND_WIDGET, ND_WIDGET, ZO_INFO*, int) {}
void wb_dtool_deactivate() {}
