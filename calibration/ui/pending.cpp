// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "calibration/ui/std_bnd.h"
#include "calibration/ui/std_mod.h"
#include "calibration/ui/std_val.h"
#include "core/sl_code.h"

// Stands in for the standard value prompt: every prompt is cancelled.
void zo_std_val_prompt(ND_WIDGET, double* out) {
    SLOG("zo_std_val_prompt", SLOG_WARNING, "not built yet, cancelled");
    if (out) *out = STD_VAL_CANCELLED;
}

// Stands in for the band standards panel: it is never open, so there is no
// standard set file to repeat or to read.
int zo_std_band_file_repeat() {
    SLOG("zo_std_band_file_repeat", SLOG_WARNING, "not built yet, 0");
    return 0;
}
void zo_std_band_next_value(char*, long) {
    SLOG("zo_std_band_next_value", SLOG_WARNING, "not built yet, buffer unchanged");
}

// Stands in for the standards modification panel: it does not open and
// sets no state.
void zo_std_mod_activate(ND_WIDGET) {
    SLOG("zo_std_mod_activate", SLOG_WARNING, "not built yet, no panel");
}
