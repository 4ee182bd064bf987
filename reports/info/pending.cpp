// pending.cpp - stand-ins for functions of modules not built yet that the
// report headers call, with the least behaviour that keeps them sound.
// Each is deleted when its module arrives.

#include "core/sl_code.h"
#include "reports/info/zo_rep_col.h"
#include "spots/info/zo_colony.h"

// Stands in for the sorted list of the colony report: no colony passes,
// so nothing is listed or marked.
int zo_process_colony_bin(ZO_INFO*, SPOT*** list, double* area_sum) {
    SLOG("zo_process_colony_bin", SLOG_WARNING, "not built yet, 0");
    if (list) *list = nullptr;
    if (area_sum) *area_sum = 0.0;
    return 0;
}
