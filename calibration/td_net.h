// td_net.h - the triangle networks of the 2-D standards: a network is an
// array of triangles ending with a null entry, each triangle its own block.
//
// The 2-D analysis covers the standard spots of one standards list with
// triangles (one network for molecular weight, one for isoelectric point),
// finds the triangle holding a spot, or the nearest one, and takes the value
// of the plane through the three standards at its corners (std_tint.h).
// Triangles point at the caller's spots, which must outlive the network.
#pragma once

#include <cstdint>

struct SPOT;

// TD_LINE: an edge between two spots, a work record of the construction.
struct TD_LINE {
    SPOT* first;   // the end that is smaller by x, then by y
    SPOT* second;  // the other end
    double length; // Euclidean distance of the two centres, pixels
    double key;    // sort key: |dx| (type 1), |dy| (type 2) or the length
};

// TD_TRIANGLE: a triangle of a network.
struct TD_TRIANGLE {
    int32_t ref_x;   // integer mean of the corners' x (sum / 3, truncated)
    int32_t ref_y;   // integer mean of the corners' y
    int32_t vnum[3]; // each corner's colony_number, negated when its flags hold
                     // TD_VERTEX_NEGATE
    SPOT* vertex[3]; // the corners V1, V2, V3 in the order of construction
};

// TD_VERTEX_NEGATE: the bit of a spot's flags that negates its vertex number.
constexpr uint32_t TD_VERTEX_NEGATE = 0x1000;
// TD_NET_STEP: the network array grows by this many entries.
constexpr int TD_NET_STEP = 20;

// td_net_calc_network: builds the network over count spots (an array of
// pointers; only their integer centre, flags and colony_number are read)
// into *network and returns the number of triangles. Edges are taken
// shortest key first (type 1: |dx|, type 2: |dy|, other: length) unless
// they cross one taken before; triangles are made of three taken edges,
// hold no other spot inside or on them, and have no angle above
// (180 - angle) degrees. *network is left unchanged when no triangle is
// found or memory runs out (reported with kx_dbg; 0 returned); the caller
// frees any earlier network first. Equal keys keep the order of the pairs
// (i < j, i outer), so one spot array always gives one network. Centres
// must lie within +-2^30. Time grows as count^3: meant for the tens of
// standards of a gel, not for thousands.
int td_net_calc_network(SPOT* const* spots, int count, double angle, int type,
                        TD_TRIANGLE*** network);

// td_net_find_triangle: *out = the first triangle of network (count
// entries, or fewer when a null entry comes first) that holds the spot's
// centre inside or on its border; when none does, the triangle whose
// reference point is nearest the centre by mt_distance (the earlier on
// ties). Null when the network is null or empty.
void td_net_find_triangle(const SPOT* spot, TD_TRIANGLE* const* network, int count,
                          TD_TRIANGLE** out);

// td_net_inside: 1 when the point (x, y) lies inside the triangle or on its
// border, else 0.
int td_net_inside(const TD_TRIANGLE* triangle, int x, int y);

// td_net_free: frees every triangle of *network up to the null entry, then
// the array, and clears *network. A null pointer or network is ignored.
void td_net_free(TD_TRIANGLE*** network);
