// zo_blot_norm.h - the blot grid's normalisation references and its cell
// names read from a file.
#pragma once

struct ZO_INFO;

// zo_blot_norm_cell / _row / _col: normalise the blot volumes to the cell
// index, to its row or to its column (one reference at a time).
void zo_blot_norm_cell(ZO_INFO* info, int cell);
void zo_blot_norm_row(ZO_INFO* info, int cell);
void zo_blot_norm_col(ZO_INFO* info, int cell);
// zo_blot_norm_clear: drops the normalisation reference.
void zo_blot_norm_clear(ZO_INFO* info);
// zo_load_cell_names: reads the cells' names, one a line in row order,
// from a file the user chooses.
void zo_load_cell_names(ZO_INFO* info);
