// zo_composite.h - the composite strip grid of a strip run: one row of
// cells per strip image, stacked as the strips are in the composite image.
// Each row keeps an info cell (column 30) whose corner fields hold the
// row's layout: lleft_x the last image row of the strip, lleft_y the end
// of its bottom pad, uleft_x its negative control column, uright_x its
// kit's algorithm + 1 (0 in a composite that did not record it), lright_x
// why the strip has no results (ELISA_NOT_ANALYSED; 0 when it has them, or
// in a composite that did not record it).
#pragma once

struct BLOT_CELL;

// Shape of the composite grid.
enum : int {
    ELISA_COMPOSITE_COLS = 31,     // 30 strip cells and the info cell
    ELISA_COMPOSITE_INFO_COL = 30, // the info cell's column
    ELISA_COMPOSITE_TOP_PAD = 25,  // white rows above each strip in the composite image
    ELISA_COMPOSITE_BOTTOM_PAD = 40,
};

// ELISA_NOT_ANALYSED: why a strip of a run has no results, as its row's
// info cell keeps it. A row holds cells only for a strip that was gridded
// and reported; the others go to the host as their assay without blots.
enum ELISA_NOT_ANALYSED : int {
    ELISA_ANALYSED = 0,
    ELISA_NO_POSITIVE = 1,  // the positive control (a Mikrogen strip's Reaktions band) not found
    ELISA_NO_IGG = 2,       // a Mikrogen strip's IgG band not found
    ELISA_NO_CUTOFF = 3,    // a Mikrogen strip's cut-off band not found
    ELISA_NO_GRID = 4,      // the grid could not be built on the controls found
    ELISA_NOT_REPORTED = 5, // gridded, but its report could not be written
    ELISA_NO_LAYOUT = 6,    // not in the layout database, and no layout chosen for it
};

// zo_elisa_not_analysed_text: what a strip without results is told by:
// "the positive control was not found" and so on; "" for ELISA_ANALYSED
// and codes outside the list.
const char* zo_elisa_not_analysed_text(int why);

// zo_elisa_infoblot: the info cell of row of a composite grid of columns
// columns (cell row x columns + 30), or null when there are no cells, row
// is negative or the grid has no info column. The caller must pass a row
// of the grid. caller names the caller in the trace.
BLOT_CELL* zo_elisa_infoblot(const char* caller, BLOT_CELL* cells, int row, int columns);
// zo_elisa_infoblot_algor: the kit algorithm (ELISA_ALGOR) an info cell
// records for its row; -1 for null or a cell that records none.
int zo_elisa_infoblot_algor(const BLOT_CELL* info);
// zo_elisa_infoblot_not_analysed: why the row of an info cell has no
// results (ELISA_NOT_ANALYSED); ELISA_ANALYSED for null, a row with
// results and a code outside the list.
int zo_elisa_infoblot_not_analysed(const BLOT_CELL* info);
// zo_elisa_slog_infoblot: traces an info cell (nothing for null).
void zo_elisa_slog_infoblot(const BLOT_CELL* info);
