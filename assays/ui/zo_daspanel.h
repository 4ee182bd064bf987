// zo_daspanel.h - the strip (DAS) workflow buttons of the main window's DAS
// panel: previous, next, stop, manual, report and report with image.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

// g_bMustSaveCompositeReport: the composite report of a strip run must be
// saved (set on the first image of a run).
extern int32_t g_bMustSaveCompositeReport;

// The callbacks of the DAS panel's push buttons 0 to 5.
int DasPanelPrevious(ND_WIDGET button, int message);
int DasPanelNextNfy(ND_WIDGET button, int message);
int DasPanelStopNfy(ND_WIDGET button, int message);
int DasPanelManual(ND_WIDGET button, int message);
int DasPanelReport(ND_WIDGET button, int message);
int DasPanelReportBoth(ND_WIDGET button, int message);
