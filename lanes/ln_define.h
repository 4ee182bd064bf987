// ln_define.h - the headless work of defining a lane set: the rectangle
// and reduction of a block of lanes for the tracker, lanes laid out evenly
// across a block, a single lane made from drawn points and put among the
// others from left to right, and a corrected lane made symmetric about its
// centre line. Lane numbers follow list order from 1; a lane's name is its
// number in decimal, so the commands that read a lane's number from its
// name and those that read lane_number agree.
#pragma once

#include "lanes/ln_lane.h"

#include <cstdint>

// LN_BLOCK: the rectangle a block of lanes spans, image pixels.
struct LN_BLOCK {
    int32_t left, top;     // min(x1, x4), min(y1, y2)
    int32_t width, height; // max(x3, x2) - left, max(y3, y4) - top
};

// ln_block_rect: the rectangle of the block of corners (eight values: x1 y1
// x2 y2 x3 y3 x4 y4, top left, top right, bottom right, bottom left).
LN_BLOCK ln_block_rect(const int32_t* corners);

// ln_reduction_factor: how much a block width pixels wide is reduced before
// count lanes are tracked in it, so that a lane is about 20 reduced pixels
// wide: width / count / 20 (real division) truncated, at least 1 (also for
// a count below 1).
int ln_reduction_factor(int width, int count);

// ln_reduce_block: the block (width x height pixels of bytes_pp bytes, 1 or
// 2 little-endian, rows packed top first) reduced by f: reduced pixel
// (r, c) is the integer mean (floor) of the pixels in rows r f .. r f + f - 1
// and columns c f .. c f + f - 1 that lie in the block (a partial block at
// the right and bottom when the size rounds up). The reduced size,
// floor(width / f + 0.5) x floor(height / f + 0.5), goes to *out_w and
// *out_h; the reduced pixels, packed as the block's, are returned from
// kx_huge_alloc_msg (the caller frees them with kx_huge_free_msg). Null
// when an argument is out of range (a side below 1, f below 1, bytes_pp
// neither 1 nor 2) or memory runs out.
uint8_t* ln_reduce_block(const uint8_t* pixels, int width, int height, int bytes_pp, int f,
                         int* out_w, int* out_h);

// ln_lane_count: the lanes of the list of head (not counting the head); 0
// for null.
int ln_lane_count(const LANE* head);

// ln_append_lanes: appends count new lanes (ln_make_lane) at the end of the
// list of head, named and numbered by their position in the list ("1" for
// the first lane). The first of them goes to *first (may be null). 0; -1
// when memory runs out, with none of them appended.
int ln_append_lanes(LANE* head, int count, LANE** first);

// ln_even_lanes: lays out the count lanes from first (in list order) as
// evenly spaced straight lanes across the block of corners: with the top
// pitch pt = (x2 - x1) / count and the bottom pitch pb = (x3 - x4) / count
// (reals), the half width half = min(trunc(pt), trunc(pb)) / 2 (integer
// division) each side; lane q (from 0) runs from (x1 + floor(q pt + 0.5) +
// half, top) to (x4 + floor(q pb + 0.5) + half, bottom), top = min(y1, y2)
// and bottom = max(y3, y4), through 8 centre points at floor(i / 7 of the
// way + 0.5) in x and y (i = 0 .. 7); lane_number q + 1; tier 0. 0; -1 when
// the list holds fewer than count lanes from first, count is below 1 or a
// centre line cannot be allocated (reported with kx_dbg; the lanes laid
// out so far keep theirs).
int ln_even_lanes(LANE* first, int count, const int32_t* corners);

// ln_single_lane: a new lane along the count points drawn (rows strictly
// increasing): its centre points a copy of them, tier 0, its widths those
// of the first lane of head when there is one, else 10 and 10. Null when
// count is below 2 or memory runs out. Not yet in the list: see
// ln_insert_lane.
LANE* ln_single_lane(const LANE* head, const LN_POINT* points, int count);

// ln_insert_lane: puts lane among the lanes of head so that they stay
// ordered left to right: the lanes are walked from the first to the first
// lane L whose first centre point is not left of the new lane's first point
// (new x <= L's x) while the new lane begins no lower than L ends (new
// first y <= L's last y), or to the last lane; the new lane goes after L
// when L's first x is less than its own, else before L. It and every lane
// after it are then named and numbered by their position in the list.
// Returns its number (1 for the first lane); 0 for a null argument or a
// lane without centre points (nothing changes).
int ln_insert_lane(LANE* head, LANE* lane);

// ln_renumber: names and numbers every lane of head by its position in the
// list ("1", "2", ...).
void ln_renumber(LANE* head);

// ln_lane_symmetric: makes lane symmetric about a new centre line after its
// edges were dragged apart unevenly: every centre x moves by s =
// (right_width - left_width + 1) x 0.5 truncated towards zero, and both
// widths become (left_width + right_width + 1) / 2 (integer division). So
// 7 and 5 give 6 and 6 with the centre unmoved; 5 and 7 give 6 and 6 with
// the centre 1 to the right.
void ln_lane_symmetric(LANE* lane);
