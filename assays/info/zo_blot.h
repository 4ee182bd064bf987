// zo_blot.h - the blot grid of the information record as a whole.
#pragma once

struct ZO_INFO;
struct BLOT_HDR;
struct BLOT_CELL;
struct STDLIST;

// zo_blot_destroy: frees the cells of the grid, the blot standards holder
// with the list in its slot and the grid-point block, setting each field
// to null; the grid header stays. Null accepted.
void zo_blot_destroy(ZO_INFO* info);

// zo_blot_create_grid: makes the cells of the grid from the header's rows,
// columns and corners (bElisa: a strip row), resets the blot standards and
// quantifies every cell; reason names the caller in the trace.
void zo_blot_create_grid(ZO_INFO* info, int bElisa, const char* reason);
// zo_blot_reinit: empties the grid of the image: no grid defined, nothing
// selected, no clicked corner and no dragged background rectangle, no
// cells, the header's rows, columns, manual background, normalisation and
// its three references reset and its first flag cleared, and a fresh
// standards holder with no list. The grid-point block is made when
// missing; a block that cannot be allocated is traced and stays null.
void zo_blot_reinit(ZO_INFO* info);
// zo_blot_grid_reset: forgets the clicked grid points (all 1: every one)
// before a new grid is clicked.
void zo_blot_grid_reset(ZO_INFO* info, int all);
// zo_blot_std_cells_unmark: clears the standard flag of the cells under
// the selected markers of list (a grid of header's rows x columns cells).
void zo_blot_std_cells_unmark(BLOT_HDR* header, BLOT_CELL* cells, STDLIST* list);
