// zo_elisa_ref.h - the reference dots of a strip image and the searches
// for dots near expected places. Every strip grid is anchored on the
// strip's positive control, its first dot; Mikrogen strips also carry an
// IgG band and a cut-off band at known relative distances. They are picked
// from the filtered candidate table (zo_elisa.h) by each kit's rules; the
// grid builders then look for further dots near the cells' expected
// centres. Positions are x along the strip; candidates are in x order.
#pragma once

struct SPOT;

// zo_elisa_find_positive: the positive control of the candidates (the
// work of zo_elisa_positive, zo_elisa_grid.h): resets the reference dots;
// 0 without a chosen layout or without candidates; IMMCO 1 at once.
// AlphaDia: the first status-0 candidate from the left whose ii is at
// least 20 or whose area is at least 25 (0 when none). Mikrogen: among
// the status-0 candidates of variance below 4.5 in the left quarter (the
// first 30), a pair 55 +- 6 apart gives its left dot, else the darkest
// unless a second darkest to its left is more than 2/3 as dark; without
// such candidates the darkest of the left quarter, unmarked. The positive
// is marked ELISA_ASSIGNED (Mikrogen: also 0x40 set, 0x80 cleared), and
// the next-darkest search starts 20 right of it. 1 found.
int zo_elisa_find_positive(int layout_chosen);
// zo_elisa_MKGIgG: Mikrogen's IgG band: the darkest candidate of variance
// at most 18 from positive x + 40 up to positive x + 70. 1 found or not
// Mikrogen; 0 without positive, candidates or such a band.
int zo_elisa_MKGIgG();
// zo_elisa_MKGcutoff: Mikrogen's cut-off band: the darkest candidate of
// variance at most 18 within 30 of the place the layout's locations 1 and
// 2 put it (IgG distance / loc(1) x loc(2), in floating point, + 0.5
// truncated). 1 found or not Mikrogen; 0 without positive, IgG,
// candidates, IgG distance, a loc(1) above 0, or such a band.
int zo_elisa_MKGcutoff();
// zo_elisa_next_darkest: the darkest candidate not yet given to a cell,
// without failed bounds, from the search start on (Mikrogen: not beyond
// the last blot's expected place); the search then starts 20 right of it.
// Null when none is left.
SPOT* zo_elisa_next_darkest();
// zo_elisa_cell_nearest: the free Das-to-Spot entry (below s_iElisaDots
// and 30) nearest to spot; within 50 pixels the entry takes the spot, its
// centre and ELISA_ASSIGNED, and its index is returned; else -1.
int zo_elisa_cell_nearest(SPOT* spot);
// zo_elisa_spot_nearest: the candidate nearest to (x, y) among those
// within 300 columns, within the faint distance, or the dark distance for
// a dot darker than reference with less than 2 (from x 1200 on) or 5 times
// its variance, or with ii / variance above 0.02. Assigned candidates
// only with allow_assigned; with low_variance_check none whose ii /
// variance is below 0.01. Null when none is within its distance.
SPOT* zo_elisa_spot_nearest(int x, int y, int faint, int dark, const SPOT* positive,
                            const SPOT* reference, int allow_assigned, int low_variance_check);
// zo_elisa_spot_darkest: among the candidates from reference's x up to
// 850 right of positive's x that are darker than reference, the one of
// least variance; null when none.
SPOT* zo_elisa_spot_darkest(const SPOT* positive, const SPOT* reference);
