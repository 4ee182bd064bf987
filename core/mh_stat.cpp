// mh_stat.cpp - the status line texts.
//
// Owns the status text buffer (static, reused by each call; GUI thread
// only). The label is the main window's status-line control, which callers
// obtain from the main window.

#include "core/mh_stat.h"

#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdarg>

static char s_status_text[MH_TEXT_SIZE];

int mh_status_message(ND_WIDGET label, int update, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    ndcore_vsprintf(s_status_text, sizeof s_status_text, format ? format : "", ap);
    va_end(ap);
    SLOG("mh_status_message", SLOG_DETAIL4, "<%s>", s_status_text);
    if (g_bSuppress) {
        if (g_bLogMH) mh_outlog(s_status_text);
        return 0;
    }
    ndtkit_label_set_text(label, s_status_text);
    if (update == 1) ndvgm_flush();
    return 0;
}

void mh_status_clear(ND_WIDGET label, int update) {
    if (g_bSuppress) return;
    ndtkit_label_set_text(label, "");
    if (update == 1) ndvgm_flush();
}

int mh_status_zoom(ND_WIDGET label, long zoom, long x, long y, long value) {
    if (g_bSuppress) return 0;
    if (zoom > 0)
        ndcore_sprintf(s_status_text, sizeof s_status_text, "%ld:1  (%ld,%ld)  %ld", zoom, x, y,
                       value);
    else
        ndcore_sprintf(s_status_text, sizeof s_status_text, "1:%ld  (%ld,%ld)  %ld", -zoom, x, y,
                       value);
    ndtkit_label_set_text(label, s_status_text);
    return 0;
}
