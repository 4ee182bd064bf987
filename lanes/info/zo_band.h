// zo_band.h - the 1-D analysis of the information record as a whole: the
// band list, the lane set and their working blocks.
#pragma once

struct ZO_INFO;

// zo_band_destroy: frees the 1-D part of info, each block only when present
// and its field then null: the bands' header, the band list (each band's
// quantification result first), the saved bands of a lane-bounds edit, the
// band standards holder with the list in its slot, the lane-block corners,
// the single-lane points, the lane header, the lane list and the saved
// centre points. Null accepted.
void zo_band_destroy(ZO_INFO* info);
