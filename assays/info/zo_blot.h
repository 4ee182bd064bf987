// zo_blot.h - the blot grid of the information record as a whole.
#pragma once

struct ZO_INFO;

// zo_blot_destroy: frees the cells of the grid, the blot standards holder
// with the list in its slot and the grid-point block, setting each field
// to null; the grid header stays. Null accepted.
void zo_blot_destroy(ZO_INFO* info);
