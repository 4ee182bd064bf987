// wb_dtool.h - the densitometry tool of one lane.
#pragma once

struct LANE;

// dtool_get_lane: the tool's lane copy while its window is open, else null.
LANE* dtool_get_lane();
