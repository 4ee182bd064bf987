// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "calibration/std_list.h"
#include "core/sl_code.h"

// Stands in for the full dump of a standards list: one trace line.
void std_slgstd(const STDLIST* list) {
    SLOG("std_slgstd", SLOG_DETAIL4, "list %p: %d points, clean %d", (const void*)list,
         list ? list->num_points : 0, list ? list->clean : 0);
}
