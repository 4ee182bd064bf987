// ln_track.h - automatic lane finding: from a reduced image of a region
// and a lane count, a centre polyline and a width for each lane. Lanes are
// taken to be brighter than their surroundings in the image's digital
// values and to run roughly from top to bottom. Short horizontal fragments
// of lane pixels between a rising and a falling edge (pseudo lanes) are
// collected and the lanes followed down the region step by step, each step
// attaching the fragments that lie in a lane's slot to that lane.
#pragma once

#include "lanes/ln_lane.h"

#include <cstdint>

// PSEUDO_LANE: one fragment of lane pixels, reduced-image coordinates.
struct PSEUDO_LANE {
    int32_t x1, x2; // columns of its box
    int32_t y1, y2; // rows of its box
    int32_t cx, cy; // (x1 + x2) / 2, (y1 + y2) / 2
    int32_t lane;   // the lane it was given to, -1 while unassigned
};

// Values of the pseudo-lane image.
enum : uint8_t {
    LN_PSEUDO_BACKGROUND = 0,
    LN_PSEUDO_VISITED = 25, // taken by a fragment
    LN_PSEUDO_MARKED = 250, // between a rising and a falling edge
};

// ln_track_lanes: places the lanes of the set of head (num_lanes of them,
// in list order) on the reduced image: W x H pixels, W = floor(region_w / f
// + 0.5) and H = floor(region_h / f + 0.5), of bytes_pp bytes (1, or 2
// little-endian), rows packed top first, region_w and region_h being the
// region's size in image pixels and f the reduction factor. corners are the
// region's corners in image coordinates (left x from the first, right x
// from the second, top y from the first, bottom y from the fourth);
// x_off, y_off the image coordinates of the reduced image's top-left
// pixel. edge_cutoff is the percentage of reduced pixels whose gradient
// counts as an edge. Each lane gets num_center_points, center_coords (its
// old points freed), left_width and right_width. 0 on success; -1 with
// every lane unchanged when a work table cannot be allocated (reported
// with kx_dbg) or the arguments make no region (no lanes, f below 1, an
// empty reduced image).
int ln_track_lanes(LANE* head, int num_lanes, const void* image, int region_h, int region_w,
                   int bytes_pp, const LN_POINT corners[4], int f, int edge_cutoff, int x_off,
                   int y_off);

// ln_find_pseudo: collects the fragments of the marked pixels of the W x H
// pseudo-lane image: every pixel still marked in rows 1 .. H - 2 and
// columns 1 .. W - 2 starts one, grown over 4-neighbours that are marked
// and lie no more than 5 rows below its box's top (visited pixels become
// LN_PSEUDO_VISITED; the fill tries left, right, up, down in that order). A
// fragment is kept when it spans more than one row and min_width < x2 - x1
// < min_width + pitch; the scan then goes on after its width. The kept
// fragments, sorted by their top row (equal tops in the order found), are
// in ln_pseudo_lanes() and *count; *largest is the widest x2 - x1 of all
// fragments, kept or not. 0, or -1 when a table cannot be allocated
// (reported; *count 0).
int ln_find_pseudo(uint8_t* pseudo, int W, int H, int* count, int min_width, int pitch,
                   int* largest);
// ln_pseudo_lanes: the table of the last ln_find_pseudo (shared, static);
// null when there is none.
const PSEUDO_LANE* ln_pseudo_lanes();
// ln_free_pseudo: frees the shared fragment table.
void ln_free_pseudo();
