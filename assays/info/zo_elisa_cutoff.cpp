// zo_elisa_cutoff.cpp - the strip cut-off by kit (see zo_elisa_cutoff.h).

#include "assays/info/zo_elisa_cutoff.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"

// Turns the kit's stored code into the percentage that zo_report_elisa hands to zo_elisa_metrics
// when it scores a single strip again.
int zo_elisa_cutoff(const ZO_INFO* info, int rack) {
    if (!info) {
        SLOG("zo_elisa_cutoff", SLOG_WARNING, "no record, code 0");
        return 100;
    }
    int code = rack == 3 ? info->IMCcutoff : rack == 2 ? info->MKGcutoff : info->ADcutoff;
    // A code out of range is reset, not clamped: 20 gives 200, but 21 gives 100.
    if (code < 0 || code > ELISA_CUTOFF_CODE_MAX) {
        SLOG("zo_elisa_cutoff", SLOG_WARNING, "rack %d: code %d out of range, 0", rack, code);
        code = 0;
    }
    return 100 + 5 * code;
}
