// zo_elisa_grid.h - the strip grid of the information record: the steps
// of a strip image's analysis that change the record. Candidates that
// belong to one dot are merged in the image's spot bin; the positive
// control is picked; the one-row blot grid is made, one cell per layout
// dot, boxed around the dots and named after the layout's blots, or made
// empty for a grid drawn by hand.
//
// The workflow runs, for one strip image: zo_elisa_spots and
// zo_elisa_filter (assays/ui/zo_elisa_spots.h), then zo_elisa_positive,
// zo_elisa_delete_left, zo_elisa_MKGIgG, zo_elisa_MKGcutoff and
// zo_elisa_create; each may end the try. GUI thread only.
#pragma once

struct ZO_INFO;

// zo_elisa_combine: merges each candidate with the next one when it lies
// within 3 columns of it (neither with failed bounds): the next one is
// taken out of info's spot bin and freed, the region's spot count drops
// and the spot header's record count grows by one, the record is marked
// changed, and the table closes the gap (the caller lowers the count by
// the result). A merged candidate is not compared again. The number of
// merges.
int zo_elisa_combine(ZO_INFO* info);
// zo_elisa_positive: the positive control of the strip's candidates
// (zo_elisa_find_positive, zo_elisa_ref.h). 1 found (IMMCO: nothing to
// find), 0 not.
int zo_elisa_positive(int layout_chosen, ZO_INFO* info);
// zo_elisa_create: the strip's grid: one row of s_iElisaDots cells (1..30;
// another count fails before anything is made), placed from the positive
// control at the layout's spacing, anchored on up to 50 further dots from
// the darkest on (AlphaDia), or on the Mikrogen bands; the cells the strip
// does not reach flagged CELL_MISSING after an alert (language text 45);
// each cell named after its layout blot; the negative control the
// normalisation cell. The cells are quantified when made, before they have
// their boxes: quantify them again (bl_quant_blots) to read them. 1 built
// (IMMCO: nothing to do), 0 failed.
int zo_elisa_create(ZO_INFO* info);
// zo_elisa_create_manual: the empty grid of s_iElisaDots cells for a grid
// drawn by hand, marked manual. 1; 0 when it cannot be made (also for a
// count outside 1..30).
int zo_elisa_create_manual(ZO_INFO* info);
// zo_elisa_MKG_manual: the Mikrogen manual grid needs no found bands: 1.
int zo_elisa_MKG_manual(ZO_INFO* info);
