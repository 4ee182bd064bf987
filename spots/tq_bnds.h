// tq_bnds.h - the outline of a 2-D spot: 36 bound points, one on every ray
// 10 degrees apart from the spot's centre, each where the grey-level
// profile along the ray bends from the spot into the background.
//
// Each ray's profile runs through the centre from the opposite side, is
// filtered with the second-derivative kernel of the spot's expected radius
// along that ray (the radius of the ellipse of its width and height), and
// the bound is the filter's best positive-to-non-positive crossing near
// that radius. Used by quantification (tq_quant), and by the embryo shape
// code through the same window machinery.
#pragma once

#include "lanes/sp_make.h"
#include "spots/tq_result.h"

// tq_expected_radius: the radius of the ellipse of width W and height H at
// angle degrees: trunc(sqrt(w2 h2 / (sin^2 a w2 + cos^2 a h2))) with
// w2 = (W / 2)^2 and h2 = (H / 2)^2, at least 2; 2 when the denominator is
// 0 (a width or height of 0).
int tq_expected_radius(int width, int height, int angle);

// tq_2df_bnds: the 36 bound points of spot in its own window (size n,
// centre n div 2) into result. For ray i at a = 10 i degrees, with E the
// expected radius and k = (2E - 3) div 2 within 0..6: L = n div 2 samples
// outwards at a and at the opposite angle (qt_radial_xsec), the opposite
// ones reversed before the forward ones; the first 2L - 1 filtered with the
// kernel of index k; crossings counted from the centre (the first forward
// sample, position 0) within L - (2k + 3) div 2 values. The radius: in
// estimate mode the last crossing reached while their depths do not
// decrease; otherwise, of the crossings up to 2E, the one of largest
// positive score floor(f x depth + 0.5) (f: 1 within 0.85E..1.15E, falling
// off linearly outside), the first on ties; none: 0. The 36 radii are
// smoothed by a circular median of 5. Estimate mode stores the radii in
// result->bnd_x and -1 in every other coordinate; otherwise a radius r
// becomes the point (floor(r cos / 65536 + 0.5) + n div 2, floor(r (-sin)
// / 65536 + 0.5) + n div 2) in window coordinates, plus the window's
// top-left pixel in image coordinates, and a radius 0 the point -1 in all
// four. Returns the number of rays with radius 0; TQ_POINTS when the
// window or result is missing.
int tq_2df_bnds(const SPOT* spot, const QT_WINDOW* window, TQ_RESULT* result, int estimate);

// tq_FdBnds: tq_2df_bnds on the spot's result and its own window. 1; 0
// when the spot has no result ("trouble, can't create result, 0").
int tq_FdBnds(SPOT* spot, int estimate);
