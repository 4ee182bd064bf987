// zo_mikrogen.h - the Mikrogen steps of the strip grid: after the
// reference bands are picked, the layout's spacing is re-scaled to a dark
// band found where the cut-off band's distance predicts one, and the
// antigen cells are placed on the bands nearest to their expected places.
#pragma once

struct SPOT;

// zo_elisa_MKGadjust: the band right of start_x (2 x cut-off x - positive
// x), up to just beyond the last blot's place, that the spacing is
// re-scaled to; null when none qualifies.
SPOT* zo_elisa_MKGadjust(int start_x, SPOT* cutoff);
// zo_elisa_adjustMKGadjust: re-scales the positions of blots 3 .. count - 1
// to band, found near blot index's position within width (dark: 3 x
// width). 1 re-scaled, 0 not.
int zo_elisa_adjustMKGadjust(int count, int index, int width, SPOT* band);
// zo_elisa_cell_adjustMKG: cells 3 .. count - 1 placed on the bands nearest
// to their positions. 1; 0 on failure.
int zo_elisa_cell_adjustMKG(int count);
