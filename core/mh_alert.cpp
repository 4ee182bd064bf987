// mh_alert.cpp - the alert routine and the suppress switches.
//
// Owns the alert text buffer (static, reused by every call, so mh_alert is
// not reentrant) and the out-log writer pointer. Kind 0 uses the toolkit's
// own information alert; the other kinds make an alert of their kind and
// free it after it ran. GUI thread only.

#include "core/mh_alert.h"

#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"

#include <cstdarg>

int g_bSuppress = 0;
int g_bLogMH = 0;

static char s_alert_text[MH_TEXT_SIZE];

static MH_OUTLOG s_outlog = OutLogLog;

void mh_outlog(const char* text) {
    s_outlog("", "%s", text ? text : "");
}

MH_OUTLOG mh_set_outlog(MH_OUTLOG writer) {
    MH_OUTLOG old = s_outlog;
    s_outlog = writer ? writer : OutLogLog;
    return old;
}

int mh_alert(int kind, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    ndcore_vsprintf(s_alert_text, sizeof s_alert_text, format ? format : "", ap);
    va_end(ap);
    SLOG("mh_alert", SLOG_ENTRY, "kind %d <%s>", kind, s_alert_text);

    if (g_bLogMH) mh_outlog(s_alert_text);
    if (g_bSuppress) {
        SLOG("mh_alert", SLOG_EXIT, "suppressed, %d", (int)MH_SUPPRESSED);
        return MH_SUPPRESSED;
    }
    int answer = 0;
    switch (kind) {
    case MH_ALERT_INFO:
        answer = ndgw_alert_run(ndgw_alert_info(), s_alert_text);
        break;
    case MH_ALERT_ERROR:
    case MH_ALERT_YES_NO:
    case MH_ALERT_YES_NO_CANCEL:
    case MH_ALERT_CONTINUE_CANCEL: {
        ND_ALERT a = ndgw_alert_new(kind);
        ndgw_alert_configure(a, nullptr, kind == MH_ALERT_ERROR);
        answer = ndgw_alert_run(a, s_alert_text);
        ndgw_alert_free(a);
        break;
    }
    default:
        SLOG("mh_alert", SLOG_WARNING, "BIG TROUBLE: unknown kind %d", kind);
        break;
    }
    SLOG("mh_alert", SLOG_EXIT, "answer %d", answer);
    return answer;
}

void mh_alert_not_written(const char* path) {
    mh_alert(MH_ALERT_ERROR, "%s:\n%s", path ? path : "", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
}

void mh_info_box(const char* text) {
    if (!text) text = "";
    if (g_bLogMH) mh_outlog(text);
    if (g_bSuppress) return;
    ndgw_alert_run(ndgw_alert_info(), text);
}

void mh_set_suppress(int suppress, int log) {
    SLOG("mh_set_suppress", SLOG_ENTRY, "suppress %d log %d", suppress, log);
    g_bSuppress = suppress;
    g_bLogMH = log;
}

int mh_get_suppress() {
    return g_bSuppress;
}

int mh_get_logmh() {
    return g_bLogMH;
}
