// pending.cpp - stand-ins for functions of modules not built yet that the
// report headers call, with the least behaviour that keeps them sound.
// Each is deleted when its module arrives.

#include "core/sl_code.h"
#include "reports/info/zo_rep_colony.h"
#include "reports/info/zo_report.h"
#include "spots/info/zo_colony.h"

// Stands in for the colony list of the reports: nothing passes.
int zo_process_colony_bin(ZO_INFO*, SPOT*** list, double* area_sum) {
    SLOG("zo_process_colony_bin", SLOG_WARNING, "not built yet, 0");
    if (list) *list = nullptr;
    if (area_sum) *area_sum = 0.0;
    return 0;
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
