// sp_stdval.h - the molecular weight and isoelectric point of a 2-D spot
// from the standards around it, without the record: the standard spots
// lying on a list's markers (over which the triangle network of the list
// is built, calibration/td_net.h), and a spot's two values from the lists
// and their networks: the plane through the three standards of the
// network's triangle that holds the spot (or lies nearest), or without a
// network the plane through the three nearest standards
// (calibration/std_tint.h).
//
// A value that cannot be computed is -STD_BIG_FLOAT. The lists may be
// cleaned (reordered) by the nearest-marker search. GUI thread only (the
// bin walk of the search is not reentrant).
#pragma once

#include "calibration/std_list.h"
#include "calibration/td_net.h"

struct SPB_BIN;
struct SPOT;

// zo_spot_std_spots: the spots of bin lying exactly on the markers of
// list (each marker's x and y truncated to integers), in marker order,
// into a new array *out (kx_alloc_msg; freed by the caller with kx_free;
// null when none is found). Returns their count; 0 for a null list or bin
// or when the array cannot be had.
int zo_spot_std_spots(STDLIST* list, SPB_BIN* bin, SPOT*** out);

// sp_std_value: the value of list at the spot's centre: with a network
// (net non-null and size >= 1) the plane through the markers at the three
// corners of the network's triangle of the spot (-STD_BIG_FLOAT when a
// corner has no marker); without one the plane through the three markers
// nearest the centre (-STD_BIG_FLOAT when the list has fewer). The plane
// uses the list's int_method. -STD_BIG_FLOAT for a null list or spot.
double sp_std_value(STDLIST* list, TD_TRIANGLE* const* net, int size, const SPOT* spot);

// sp_std_spot_values: the spot's molecular weight (value) from mw when mw
// has more than 2 markers and the spot is no molecular-weight standard
// (flag SPOT_KEEP_VALUE), and its isoelectric point (value2) from pi when
// pi has more than 2 markers and the spot is no isoelectric-point standard
// (SPOT_KEEP_VALUE2); a value not computed stays as it was.
void sp_std_spot_values(SPOT* spot, STDLIST* mw, TD_TRIANGLE* const* mw_net, int mw_size,
                        STDLIST* pi, TD_TRIANGLE* const* pi_net, int pi_size);
