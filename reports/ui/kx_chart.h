// kx_chart.h - export of a chart's data to a CSV file the user chooses.
#pragma once

#include "platform/toolkit/ndtypes.h"

// kx_ch_as: asks for a CSV file (default name "chart.csv" in folder, or
// the pickers' folder when null; an existing file only on Yes to the
// overwrite question) and writes the chart's values into it, one line per
// point, the series separated by ","; mode 1 inserts each line's relative
// position (0 to 1, "%.3lf") after its first value. Numbers are written
// with '.' whatever the locale. Nothing is written when the user cancels
// or the chart holds no values.
void kx_ch_as(ND_WIDGET chart, const char* folder, int mode);
