// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/tq_win.h"

// No window can be borrowed yet: callers treat null as "does not fit".
QT_WINDOW* tq_spot_window(const SPOT* spot, QT_WINDOW* large) {
    SLOG("tq_spot_window", SLOG_WARNING, "not built yet, spot %p, window %p, NULL",
         (const void*)spot, (void*)large);
    return nullptr;
}
