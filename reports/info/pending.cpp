// pending.cpp - stand-ins for functions of modules not built yet that the
// report headers call, with the least behaviour that keeps them sound.
// Each is deleted when its module arrives.

#include "core/sl_code.h"
#include "reports/info/zo_rep_colony.h"
#include "spots/info/zo_colony.h"

// Stands in for the colony region lookup: no plate, so the colony header
// prints counts and areas of 0.
SPOT_REGION* zo_colony_region(const ZO_INFO*) {
    SLOG("zo_colony_region", SLOG_WARNING, "not built yet, no region");
    return nullptr;
}

// Stands in for the colony report: nothing can be written yet.
int zo_report_colonies(const char* folder, char** text_name, char** xml_name, ZO_INFO*, int, int,
                       int, int) {
    SLOG("zo_report_colonies", SLOG_WARNING, "not built yet, folder <%s>: -1",
         folder ? folder : "");
    if (text_name) *text_name = nullptr;
    if (xml_name) *xml_name = nullptr;
    return -1;
}
