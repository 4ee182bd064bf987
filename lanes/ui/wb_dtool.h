// wb_dtool.h - the densitometry tool of one lane.
#pragma once

// wb_dtool_deactivate: the tool's close hook before the image is replaced;
// the tool's window stays open.
void wb_dtool_deactivate();

struct LANE;

// dtool_get_lane: the tool's lane copy while its window is open, else null.
LANE* dtool_get_lane();
