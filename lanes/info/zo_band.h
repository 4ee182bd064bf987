// zo_band.h - the 1-D analysis of the information record as a whole: the
// band list, the lane set and their working blocks, dropped and made anew.
#pragma once

struct ZO_INFO;

// zo_band_destroy: frees the 1-D part of info, each block only when present
// and its field then null: the bands' header, the band list (each band's
// quantification result first), the saved bands of a lane-bounds edit, the
// band standards holder with the list in its slot, the lane-block corners,
// the single-lane points, the lane header, the lane list and the saved
// centre points; then the value line of the standards, and the record's
// pointers to a band or lane (in hand, marked, copied, corrected) are
// cleared. Null accepted.
void zo_band_destroy(ZO_INFO* info);

// zo_band_reinit: makes the 1-D part of info anew for a new definition of
// lanes (after zo_band_destroy, or over what is left): empty band and lane
// lists with fresh headers, a one-slot point array for single lanes, the
// lane-block corners all -1, an empty band standards holder (band finding
// makes its list), no selection, no band or lane in hand, no lane being
// corrected and no value line. num_sel_lanes and num_block_points keep what
// the lane count panel set. 1; 0 when memory runs out (what could be made
// is in place, the rest null).
int zo_band_reinit(ZO_INFO* info);
