// zo_daspanel.h - the strip (DAS) workflow buttons of the main window's DAS
// panel: previous, next, stop, manual, report and report with image.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ZO_INFO;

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
