// zo_colony_find.h - finding the colonies (or embryos) of the plates of a
// colony image again with given finder settings.
#pragma once

struct ZO_INFO;

// zo_colony_refind: finds the colonies of every selected plate of info
// again (the embryos with bZebra). The total number found, or the negative
// code of the first find that failed.
int zo_colony_refind(ZO_INFO* info, int min_size, int min_intensity, int filter_width,
                     int min_width, int bZebra, int gridded);
