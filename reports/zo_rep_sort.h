// zo_rep_sort.h - the order of report rows: the sort choices of the module
// state, the comparison of two spots (2-D spots and colonies alike) and the
// sorted array of every spot of a spot bin that the spot and colony reports
// walk. GUI thread only, as the module state.
#pragma once

struct SPOT;
struct SPB_BIN;

// zo_set_sort_choices: stores s_iSortBy = key (0 number, 1 area, 2 net
// digital intensity, 3 volume; any other key sorts as 0) and s_iDirection =
// ascending (non-zero ascending, 0 descending).
void zo_set_sort_choices(int key, int ascending);

// zo_report_compare: a strict three-way comparison of two entries of an
// array of SPOT pointers (a and b point at the entries): negative when a
// goes first, 0 when they tie, positive when b goes first. Hand-picked
// spots (FILT_HAND_PICKED) go after the others; then the key of the sort
// choices, smaller first, a tie on the key falling back on the number; the
// whole result is reversed for a descending order. Usable with qsort, but
// zo_spot_list_sorted sorts stably so that equal spots keep walk order.
int zo_report_compare(const void* a, const void* b);

// zo_spot_list_sorted: a new array of count SPOT pointers in *array (freed
// by the caller with kx_free), filled with the spots of bin in walk order
// (spb_next_bin, chain by chain) until it is full, then sorted stably with
// zo_report_compare. The result is the number of entries filled and
// sorted: below count when the bin holds fewer spots (the rest of the array
// stays null), never above it. A count of 0 gives an empty array (not
// null). -1 with *array null for a negative count or when memory runs out;
// a null bin fills nothing.
int zo_spot_list_sorted(int count, SPB_BIN* bin, SPOT*** array);
