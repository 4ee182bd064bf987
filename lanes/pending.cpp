// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "lanes/ln_util.h"

// Stands in for the lane profiles: a lane read without baseline values
// keeps none, as it was stored.
void ln_baseline_values(LANE* lane) {
    SLOG("ln_baseline_values", SLOG_WARNING, "not built yet, lane %p left as read", (void*)lane);
}
