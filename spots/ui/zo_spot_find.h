// zo_spot_find.h - finding the 2-D spots of the current image's spot
// region with the record's find settings. The spot region panel calls it
// when Find is pressed outside a batch run.
#pragma once

struct ZO_INFO;
struct SPOT_FIND_SETTINGS;

// zo_spot_finder: finds the spots in info's spot region (with the wait
// pointer), quantifying them when quantify is 1. The number of spots found
// (0 or more), or a negative code when the find failed; sets the record's
// spots-found flag only on success.
int zo_spot_finder(ZO_INFO* info, int quantify);

// zo_spot_find: finds the spots of info's spot region with settings (the
// strip drivers give their rack type): 0 found (possibly none), -1 on
// failure.
int zo_spot_find(ZO_INFO* info, SPOT_FIND_SETTINGS settings);
