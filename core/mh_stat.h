// mh_stat.h - the status line of the main window: progress texts and the
// zoom and cursor read-out. While alerts are suppressed nothing is shown;
// status texts then go to the out-log when g_bLogMH is set.
#pragma once

#include "platform/toolkit/ndtypes.h"

// mh_status_message: formats the text (cut to 1023 bytes) and shows it in
// label; update 1 lets it reach the screen at once (before long work goes
// on). Suppressed: the text goes to the out-log when g_bLogMH. Returns 0.
int mh_status_message(ND_WIDGET label, int update, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// mh_status_clear: empties label (update 1: at once); nothing when
// suppressed.
void mh_status_clear(ND_WIDGET label, int update);
// mh_status_zoom: "zoom:1  (x,y)  value" for zoom above 0, else
// "1:-zoom  (x,y)  value"; x, y the image point under the pointer and value
// the caller's figure for it. Shown only when not suppressed. Returns 0.
int mh_status_zoom(ND_WIDGET label, long zoom, long x, long y, long value);
