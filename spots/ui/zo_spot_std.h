// zo_spot_std.h - the 2-D spot standards: ending the assignment of
// molecular-weight and isoelectric-point standards that the 2-D
// standards panel began.
#pragma once

struct ZO_INFO;

// zo_spot_std_done: merges the two working lists (assign_mw, assign_pi)
// into the final lists, marks their spots as standards, and recomputes
// every spot's molecular weight and isoelectric point from them.
void zo_spot_std_done(ZO_INFO* info);
// zo_spot_std_cancel: drops the two working lists and repaints.
void zo_spot_std_cancel(ZO_INFO* info);
