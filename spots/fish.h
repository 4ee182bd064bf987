// fish.h - the embryo finder of zebrafish images: embryos grown from the
// darkest colonies of a plate, screened, and one chosen for picking. What
// the overlay painter reads of it.
#pragma once

#include <cstdint>

// fish_tailend: the tail end of an embryo relative to its head point, for
// its tail direction index (bits 16-23 of the embryo's first word; with
// display set the index counts steps of 5 degrees), in *dx, *dy. 1 with the
// offset; 0 with (0, 0) when there is no tail to draw.
int fish_tailend(int display, int index, int32_t* dx, int32_t* dy);
