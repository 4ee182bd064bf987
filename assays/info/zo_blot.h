// zo_blot.h - the blot grid of the information record as a whole.
#pragma once

struct ZO_INFO;

// zo_blot_destroy: frees the cells of the grid, the blot standards holder
// with the list in its slot and the grid-point block, setting each field
// to null; the grid header stays. Null accepted.
void zo_blot_destroy(ZO_INFO* info);

// zo_blot_reinit: empties the grid of the image: no grid defined, nothing
// selected, no clicked corner and no dragged background rectangle, no
// cells, the header's rows, columns, manual background, normalisation and
// its three references reset and its first flag cleared, and a fresh
// standards holder with no list. The grid-point block is made when
// missing; a block that cannot be allocated is traced and stays null.
void zo_blot_reinit(ZO_INFO* info);
