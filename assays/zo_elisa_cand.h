// zo_elisa_cand.h - the candidate dots of a strip image: gathered from the
// image's spot bin into one table sorted left to right, measured (mean
// radius, roundness, outline variance, darkness) and given a status that
// says whether each is a usable dot and, if not, why. The tests depend on
// the kit: AlphaDia dots must be round and pass the dot test; Mikrogen
// bands must have straight sides and be dark enough. The table and the
// statuses are the state of zo_elisa.h; the filter's steps that change
// the information record (merging, repainting) sit above this module.
#pragma once

#include "imagefiles/io_head.h"
#include "spots/td_img.h"

struct SPOT;
struct SPB_BIN;

// zo_elisa_fill_table: the table cleared and filled with the spots of
// every chain of bin, in chain order, then sorted by x and, for equal x,
// by y (equal positions keep their chain order). A bin of more than 200
// spots keeps the 200 leftmost. The count (also s_iNumElisaSpots).
int zo_elisa_fill_table(SPB_BIN* bin);
// zo_elisa_candidate_before: the table's order, strict: a before b when
// its x is smaller, or its x is equal and its y smaller.
bool zo_elisa_candidate_before(const SPOT* a, const SPOT* b);

// zo_elisa_prepare_candidates: every candidate gets status 0 and loses the
// spacer bit; a missing bound point 0 becomes (x + width / 2, y), a bound
// point 17 without its y (x - width / 2 - 0.5, y) (both + 0.5 truncated);
// the mean of the valid points' rounded distances to the centre is its
// mean radius (0 without points). Fewer than 30 valid points (racks 0 and
// 1; 25 for the others) give status 1, else a missing point 0 or 17
// status 2.
void zo_elisa_prepare_candidates();

// zo_elisa_merge: merges next into current (two candidates within 3
// columns): next's outline reversed when the two run opposite ways, ii
// summed, height spanning both, width, back_dv, x and y the rounded means,
// bound points 0 and 17 the rounded means where both are set, points 18 to
// 35 next's where both are set. next itself is not touched beyond its
// outline's order.
void zo_elisa_merge(SPOT* current, SPOT* next);
// zo_elisa_clockwise: 1 when some bound point among 4 to 8 has a set y
// greater than point 0's y.
int zo_elisa_clockwise(const SPOT* spot);

// zo_elisa_test_candidates: the tests after the merge, on the strip image
// of the dot test (das_init): a status-0 candidate with ii below 1 gets
// status 3; every candidate whose status is not 1 or 2 is tested: racks 0
// and 1 (unless status 3) for roundness (status 4) and the dot test
// (status 5), the others for a dark rectangle (status 6 not a rectangle,
// 7 too faint). Then the dot size (twice the largest rounded mean radius
// of the candidates with status other than 1 and 2, and on racks 0 and 1
// also 3), and those candidates lose ELISA_ASSIGNED.
void zo_elisa_test_candidates();

// zo_elisa_round: 1 when at least 20 of the spot's bound points lie within
// 0.8 to 1.2 times their mean rounded distance to the centre (stored as
// its mean radius); the other points, missing ones included, are then
// moved onto the circle of the kept points' mean radius. 0 otherwise, and
// for a spot without bound points. The variance is computed either way
// (not for a spot without points).
int zo_elisa_round(SPOT* spot);
// zo_elisa_variance: the outline's variance against its width W (x of
// point 0 - x of point 17 + 1): racks 0 and 1 over the rounded distances of
// the 17 opposite pairs k, k + 17; other racks over the x spans of the
// near-horizontal pairs (k, 17 - k) for k 0..5 and (k, 53 - k) for k 35
// down to 30 (IMMCO: 0..4 and 35..31). sum (d - W)^2 / (n - 1), 99999 for
// fewer than 2 pairs; stored in the spot's ii2 and returned.
double zo_elisa_variance(SPOT* spot, int rack_type);
// zo_elisa_rectangle: the band's mean darkness above its background over
// its columns (bound point 17 to 0) and lines (Mikrogen: y +- height / 2;
// other racks: 2 to the strip's height) through the dot test's image;
// *is_rectangle = variance below 8. 1 when that darkness is above 100.
int zo_elisa_rectangle(int rack_type, SPOT* spot, int* is_rectangle);
// zo_elisa_delete_left: status 6 for every candidate left of the positive
// control (IMMCO: left of the first spacer).
void zo_elisa_delete_left();
// slog_elisa_spots: the table in the trace under title.
void slog_elisa_spots(const char* title);
