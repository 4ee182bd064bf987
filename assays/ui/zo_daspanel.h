// zo_daspanel.h - the strip (DAS) workflow buttons of the main window's DAS
// panel: previous, next, stop, manual, report and report with image.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ZO_INFO;

// s_bManual: set by the Manual button, cleared by Previous, Next and Stop;
// while set every grid definition of a run opens the manual grid.
extern int32_t s_bManual;
// S_bDASReportBoth: set by ReportBoth, cleared by Report; the composite
// report run then also writes its second report.
extern int32_t S_bDASReportBoth;

// The callbacks of the DAS panel's push buttons 0 to 5.
int DasPanelPrevious(ND_WIDGET button, int message);
int DasPanelNextNfy(ND_WIDGET button, int message);
int DasPanelStopNfy(ND_WIDGET button, int message);
int DasPanelManual(ND_WIDGET button, int message);
int DasPanelReport(ND_WIDGET button, int message);
int DasPanelReportBoth(ND_WIDGET button, int message);

// zo_das_positive_activate: the modal positive cut-off panel owned by
// window; bInTesk is 1 while a batch run goes on. Non-zero when confirmed.
int zo_das_positive_activate(ND_WIDGET window, ZO_INFO* info, int bInTesk);
