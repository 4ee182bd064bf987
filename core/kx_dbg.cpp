// kx_dbg.cpp - the null-pointer reporter: one information box (or out-log
// line in an unattended run) naming the function and the null variable.

#include "core/kx_dbg.h"

#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

void kx_dbg(const char* function, const char* variable) {
    char text[256];
    ndcore_sprintf(text, sizeof text,
                   "%s(): %s == NULL.  Program may become unstable.  Please report this problem "
                   "to K.X. Technical Support.",
                   function ? function : "", variable ? variable : "");
    SLOG("kx_dbg", SLOG_ERROR, "%s", text);
    mh_info_box(text);
}
