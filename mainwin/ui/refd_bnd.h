// refd_bnd.h - the band re-find panel ("refd_bnd"): finds the bands of the
// selected lanes again with new sensitivity and thickness, tried with
// Apply and kept by OK; and the automatic colony re-find of batch runs.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_refd_band_activate: runs the re-find panel owned by main_window.
void zo_refd_band_activate(ND_WIDGET main_window, ZO_INFO* info);
// The panel's callbacks: OK, Cancel and Apply (each on a press) and the
// sliders (each shows its value in its field).
int zo_refd_band_ok(ND_WIDGET button, int message);
int zo_refd_band_cancel(ND_WIDGET button, int message);
int zo_refd_band_apply(ND_WIDGET button, int message);
int SlidrValueNfy(ND_WIDGET slider, int message);
int SlidrValue2Nfy(ND_WIDGET slider, int message);

// zo_refd_col_detectauto: finds the colonies of the plates without a
// panel; acknowledge shows the count found. 1 when found, else 0.
int zo_refd_col_detectauto(ZO_INFO* info, int acknowledge, int bZebra);
