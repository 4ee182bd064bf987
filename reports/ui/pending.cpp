// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "reports/ui/kx_chart.h"
#include "reports/ui/ui_rep.h"

// Stands in for the report window: there is nothing to set up or to close.
void ui_rep_set_elisa(int flag) {
    SLOG("ui_rep_set_elisa", SLOG_WARNING, "not built yet, flag %d", flag);
}
void ui_rep_close_win() {}

// Stands in for the chart export: nothing is written.
void kx_ch_as(ND_WIDGET, const char*, int mode) {
    SLOG("kx_ch_as", SLOG_WARNING, "not built yet, mode %d, nothing written", mode);
}
