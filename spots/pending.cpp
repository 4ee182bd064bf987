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

// Stand in for the rest of the embryo finder: it cannot start, so no plate
// of a zebrafish image gets embryos, and no embryo is listed for the wells.
int fish_initfish(const IMG_INFO*, IMG_CACHE*, int x, int y, int radius, int, int, int, int well,
                  int) {
    SLOG("fish_initfish", SLOG_WARNING, "not built yet, plate %d %d %d, well %d: 0", x, y, radius,
         well);
    return 0;
}
int fish_filter_fish(int n, SPB_BIN*, SPOT_REGION*) {
    SLOG("fish_filter_fish", SLOG_WARNING, "not built yet, %d candidates: 0", n);
    return 0;
}
void fish_clean_destwells() {
    SLOG("fish_clean_destwells", SLOG_WARNING, "not built yet, nothing to empty");
}
int fish_fish_destwells(int32_t*, int32_t*) {
    SLOG("fish_fish_destwells", SLOG_WARNING, "not built yet, 0");
    return 0;
}
