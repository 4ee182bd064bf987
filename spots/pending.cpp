// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/fish.h"

// Stands in for the embryo finder: no embryo has a tail to draw.
int fish_tailend(int, int index, int32_t* dx, int32_t* dy) {
    SLOG("fish_tailend", SLOG_DETAIL4, "not built yet (%d), no tail", index);
    if (dx) *dx = 0;
    if (dy) *dy = 0;
    return 0;
}
