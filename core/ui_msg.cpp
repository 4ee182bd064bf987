// ui_msg.cpp - numbered file and dialog messages from the resource file.

#include "core/ui_msg.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndres.h"

const char* ui_msg(int n) {
    const char* text = ndres_string("ui_msg", "StrL1", n);
    SLOG("ui_msg", SLOG_DETAIL4, "%d <%s>", n, text);
    return text;
}
