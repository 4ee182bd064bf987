// zo_composite.h - the composite strip grid of a strip run: one row of
// cells per strip image, stacked as the strips are in the composite image.
// Each row keeps an info cell (column 30) whose corner fields hold the
// row's layout: where its cell names go and its normalisation column.
#pragma once

struct BLOT_CELL;

// zo_elisa_infoblot: the info cell of row of a composite grid of columns
// columns (cell row x columns + 30), or null when the row has none. caller
// names the caller in the trace.
BLOT_CELL* zo_elisa_infoblot(const char* caller, BLOT_CELL* cells, int row, int columns);
