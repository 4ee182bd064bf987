// zo_elisa_metrics.h - the scores of a quantified strip: every cell of the
// strip's one-row grid scored against the strip's control cells, its
// score and its result (negative or positive) kept in the cell's flags.
#pragma once

#include <cstdint>

struct BLOT_CELL;
struct BLOT_HDR;

// Limits of a strip score (CELL_SCORE keeps 14 bits).
constexpr int ELISA_SCORE_MAX = 16000;
// Result codes of a strip cell (CELL_RESULT, two bits).
enum : int {
    ELISA_RESULT_NEG = 0,
    ELISA_RESULT_DUD = 1, // kept by the reports; the scoring never gives it
    ELISA_RESULT_POS = 2,
};

// zo_blot_cell_area: the pixels of the cell's own box,
// (lleft_y - uleft_y + 1) x (uright_x - uleft_x + 1); 0 for no cell and for
// a box whose corners are inverted on either axis (no box at all).
int64_t zo_blot_cell_area(const BLOT_CELL* cell);

// zo_elisa_metrics: scores the first num_cols cells of a strip grid (one
// row) for rack type rack with the cut-off percentage cutoff_pct (100 and
// more, see zo_elisa_cutoff). The negative control is hdr sel_norm_idx,
// or when it is -1 cell 2 (Mikrogen and IMMCO, rack types 2 and 3) or the
// last cell (AlphaDia and others).
// - Mikrogen and IMMCO: every scored cell's ii is first normalised to the
//   negative cell's box area and written back (a cell without a positive
//   area keeps its ii; with such a negative cell no ii changes); a cell at
//   least as bright as the negative scores 100 x ii / (cut-off x ii of the
//   negative), or 100 x ii when the negative's ii is 0.001 or less.
// - AlphaDia: cell 0 is the positive control; a cell scores
//   100 x (I - Neg) / (Pos - Neg) on rounded volumes, 0 when it is not
//   brighter than the negative or the positive is not brighter either. The
//   cut-off does not enter.
// Scores are rounded (+ 0.5, truncated) and limited to 0..16000; the
// result code is positive for a score above 0. The negative control always
// scores 0. Cells flagged absent or missing are left as they are.
// Returns 1 done; 0, with no cell changed, for a missing header or cells,
// a negative control index that is not a cell, or (Mikrogen and IMMCO) a
// cut-off percentage that is not positive.
int zo_elisa_metrics(int rack, int cutoff_pct, BLOT_HDR* hdr, BLOT_CELL* cells);
