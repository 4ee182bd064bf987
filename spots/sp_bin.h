// sp_bin.h - the spatial spot bins: the index that holds every found 2-D
// spot, colony, embryo candidate and strip dot of an image, and the test of
// which circular regions (plates, destination wells) hold a point.
//
// SPB_BIN is a fixed grid of 32 x 32 bins over the image. Each bin holds a
// chain of SPOT records linked through the spots' own `next`, in the order
// they were added; a spot is in exactly one chain, placed by its centre, and
// the bin owns it. No two spots of a chain share a centre. Positions outside
// the image are clamped to its edge when binned, never refused.
//
// The area walk and the chain walk keep their position in static state of
// their own: at most one walk of each kind is in progress (walks of the two
// kinds may nest). GUI thread only.
#pragma once

#include "lanes/sp_make.h"

#include <cstdint>

constexpr int SPB_BINS = 32; // bins along each axis

// SPB_BIN: the index, one allocation.
struct SPB_BIN {
    SPOT* bins[SPB_BINS][SPB_BINS]; // chain heads by [bin column][bin row]; null empty
    int32_t max_x;                  // image width - 1
    int32_t max_y;                  // image height - 1
    int32_t shift_x;                // a bin is 2^shift_x pixels wide
    int32_t shift_y;                // and 2^shift_y pixels high
    int32_t num_bins_x;             // bin columns in use
    int32_t num_bins_y;             // bin rows in use
};

// SPB_STATUS: the results of the bin operations.
enum SPB_STATUS {
    SPB_DONE = 1,      // done, found, or the next element given
    SPB_NOT_FOUND = 2, // not found
    SPB_TAKEN = 4,     // the position is already taken
    SPB_NO_MEMORY = 5, // no memory
    END_OF_LIST = 6,   // the walk is finished
};

// NEAREST_REGION: a region with its distance, while regions are ordered.
struct NEAREST_REGION {
    int32_t distance;
    SPOT_REGION* region;
};

// spb_bin_create: a new bin for an image of width x height pixels in *bin,
// every chain empty. An axis of d pixels gets the shift 4 when
// ceil(log2 d) <= 9, else ceil(log2 d) - 5, and (d - 1) div 2^shift + 1 bins
// (a size below 1 counts as 1). 1, or 5 with *bin null when memory runs out.
int spb_bin_create(SPB_BIN** bin, int width, int height);
// spb_bin_destroy: frees every spot of every chain (sp_free_list), then the
// bin, and clears *bin. 1; a null pointer or bin is ignored.
int spb_bin_destroy(SPB_BIN** bin);
// spb_add_spot: puts spot at the tail of the chain of its centre's bin and
// clears its link. 1; 4 with the chain unchanged when a spot of that chain
// has exactly the same x and y (the caller keeps the spot); 2 for a null bin
// or spot.
int spb_add_spot(SPB_BIN* bin, SPOT* spot);
// spb_remove_spot: unlinks spot from the chain of its centre's bin (not
// freed). 1; 2 when it is not in that chain: the spot is then not the bin's
// to give away and must not be freed by the caller while it may still be
// in another chain.
int spb_remove_spot(SPB_BIN* bin, SPOT* spot);
// spb_move_spot: moves a binned spot to the centre (x, y): removes it,
// re-centres it and adds it again. 1 moved; 2 when it is not in the chain
// of its centre's bin (nothing changed); 4 when a spot already sits at
// (x, y): the spot keeps its old centre and is back in the bin (at the tail
// of its chain). Every change of a binned spot's centre goes through here.
int spb_move_spot(SPB_BIN* bin, SPOT* spot, int x, int y);
// spb_find_spot: the first spot of the chain of (x, y) whose centre is
// exactly (x, y) and that filter accepts (null: all), in *spot with 1; 2
// with *spot null when there is none.
int spb_find_spot(SPB_BIN* bin, SPOT** spot, int x, int y, SP_FILTER filter);
// spb_nearest_spot: the nearest accepted spot in *spot with 1, searched in
// growing blocks of bins around the bin of (x, y) and stopped after the
// first block that holds one: the nearest among the bins searched, not
// necessarily in the whole image; of equal distances the first visited.
// 2 with *spot null when the bin holds no accepted spot.
int spb_nearest_spot(SPB_BIN* bin, SPOT** spot, int x, int y, SP_FILTER filter);
// spb_next_in_area: walk of the accepted spots inside a circle (height 0:
// centre (x, y), radius r_or_w; a spot is inside when its rounded distance
// is not above the radius) or a rectangle (height non-zero: corner (x, y),
// width r_or_w; x <= spot x <= x + width and y <= spot y <= y + height).
// Set *cursor to null before the first call and pass it on unchanged; each
// call gives the next spot with 1; at the end it gives null with 6 and sets
// *cursor to null. 5 (with null, *cursor null) when memory runs out. The
// spots are chosen on the first call. A walk whose cursor no longer belongs
// to the walk in progress (another walk was started) ends with 6.
int spb_next_in_area(SPB_BIN* bin, SPOT** spot, void** cursor, int x, int y, int r_or_w, int height,
                     SP_FILTER filter);
// spb_next_bin: walk of all 32 x 32 chains, bin row by bin row: the n-th
// call (n = 0..1023) gives the chain head (possibly null) of bin column
// n mod 32 and bin row n div 32 with 1; then null with 6 and *cursor null.
// Set *cursor to null before the first call; a null bin ends at once with 6.
int spb_next_bin(SPB_BIN* bin, SPOT** head, void** cursor);
// spb_get_stats: the number of spots in all chains and the geometry; any
// out pointer may be null. 1; 2 with every out 0 for a null bin.
int spb_get_stats(const SPB_BIN* bin, int* count, int* max_x, int* max_y, int* shift_x,
                  int* shift_y, int* num_bins_x, int* num_bins_y);

// sp_xyinregion: 1 when the circular region holds (x, y): its rounded
// distance from (x_loc, y_loc) is not above the radius; *distance is then
// that distance. 0 when not and -1 for a null region, *distance -1.
int sp_xyinregion(int x, int y, const SPOT_REGION* region, int* distance);
// sp_xyinregions: the number n of the regions after head that hold (x, y),
// with a new array in *regions (freed by the caller with kx_free) whose
// first n entries are those regions by ascending distance (the other
// regions follow). -1 with *regions null for a null head or when memory
// runs out.
int sp_xyinregions(int x, int y, SPOT_REGION* head, SPOT_REGION*** regions);
