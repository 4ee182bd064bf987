// zo_msg.cpp - numbered application messages from the resource file.

#include "core/zo_msg.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndres.h"

const char* zo_msg(int n) {
    const char* text = ndres_string("zo_msg", "StrL1", n);
    SLOG("zo_msg", SLOG_DETAIL4, "%d <%s>", n, text);
    return text;
}
