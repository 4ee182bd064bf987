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

// The triangle networks cannot be built yet: the 2-D standards stay without
// them, as on a record that never had standards assigned.
#include "spots/zo_spot.h"
void zo_spot_std_networks(ZO_INFO* info) {
    SLOG("zo_spot_std_networks", SLOG_WARNING, "not built yet, info %p: no networks", (void*)info);
}
