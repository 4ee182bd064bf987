// td_net.h - the triangle networks of the 2-D standards: a network is an
// array of triangles ending with a null entry, each triangle its own block.
#pragma once

struct TD_TRIANGLE;

// td_net_free: frees every triangle of *network up to the null entry, then
// the array, and clears *network. A null pointer or network is ignored.
void td_net_free(TD_TRIANGLE*** network);
