// zo_blotspacing.h - where each blot of the current layout lies along a
// strip image: the x positions worked out from the strip's reference dots
// and the layout's blot locations, and the small questions the grid
// builders ask of them (a position, the distance between two blots, the
// blot nearest to an x).
//
// The table holds 30 positions (a layout has at most 30 blots); indexes
// outside 0..29 are refused. It belongs to the strip being analysed; GUI
// thread only.
#pragma once

struct SPOT;

enum { BLOT_POSITIONS = 30, BLOT_EDGE_MARGIN = 20 };

// BlotSpacingSetup: the positions of the current layout's n blots along a
// strip whose finders see image_width (W) columns, from the x of the dots
// (only x is read). Mikrogen (algorithm 2): positions 0, 1 and 2 are the
// positive dot, the IgG band and the cut-off band (both needed), then blot
// i at round(loc(i) x mkg_distance / loc(2)) + position 0. Any other
// algorithm: blot i at d + round((loc(i) - loc(0)) / (loc(n - 1) -
// loc(0)) x span), d the positive dot's x, span = round(loc(n - 1) /
// strip length x W) - d. round is floor(t + 0.5). The walk stops at the
// first position W - 20 or beyond; that position and every later one up
// to 29 become W - 20, so that a cell the strip does not reach still has
// a place at its right end. Returns the number of positions the walk set
// (the blots that fit); 0 without a positive dot, or on Mikrogen without
// both bands. A layout that would divide by zero (strip length 0 or less,
// more than one blot with loc(n - 1) = loc(0), a Mikrogen loc(2) of 0)
// gives 1: position 0 only.
int BlotSpacingSetup(const SPOT* positive, const SPOT* igg, const SPOT* cutoff, int image_width,
                     int mkg_distance, int algorithm);
// BlotSpacing: position[other] - position[first] (a negative first counts
// as 0); 0 when either index is outside the table. width is not used.
int BlotSpacing(int first, int other, int width);
// BlotSpacingClosest: the index among the first count (at most 30)
// positions nearest to x, the first of equal distances; -1 for a count of
// 0 or less.
int BlotSpacingClosest(int count, int x);
// BlotSpacingGet / BlotSpacingSet: position i; Get gives 0 and Set does
// nothing for an index outside the table.
int BlotSpacingGet(int i);
void BlotSpacingSet(int i, int x);
// zo_elisa_last_blot_x: the position of the current layout's last blot; 0
// without a current layout.
int zo_elisa_last_blot_x();
// BlotSpacingReset: every position 0 (for tests).
void BlotSpacingReset();
