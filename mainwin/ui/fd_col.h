// fd_col.h - the automatic colony plate: a circular plate of a preset size
// centred on the image and moved by the offsets file, made without a
// panel for batch runs (with their panels or unattended).
#pragma once

struct ZO_INFO;
struct TESK_PLAN;

// zo_check_col_defineauto: 1 when an automatic plate of the plan's size
// can be made on info's image, else 0 (after an alert).
int zo_check_col_defineauto(ZO_INFO* info, TESK_PLAN* plan);
// zo_col_defineauto: makes the automatic circular plate; 1 when made, 0
// when not (the plate is not touched).
int zo_col_defineauto(ZO_INFO* info, TESK_PLAN* plan, int bZebra);
