// zo_histmetrics.h - the histology metrics of a microscope image: the
// settings panel and the measurement.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_histmetrics_activate: the modal settings panel owned by window; 1
// when confirmed (the settings stored in info), 0 when cancelled.
int zo_histmetrics_activate(ND_WIDGET window, ZO_INFO* info);
// zo_histology_metrics: measures the current image with the settings of
// info and repaints the image area.
void zo_histology_metrics(ND_WIDGET window, ZO_INFO* info);
