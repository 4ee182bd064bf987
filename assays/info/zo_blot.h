// zo_blot.h - the blot grid of the information record as a whole.
#pragma once

struct ZO_INFO;

// zo_blot_destroy: frees the cells of the grid, the blot standards holder
// with the list in its slot and the grid-point block, setting each field
// to null; the grid header stays. Null accepted.
void zo_blot_destroy(ZO_INFO* info);

// zo_blot_create_grid: makes the cells of the grid from the header's rows,
// columns and corners (bElisa: a strip row), resets the blot standards and
// quantifies every cell; reason names the caller in the trace.
void zo_blot_create_grid(ZO_INFO* info, int bElisa, const char* reason);
