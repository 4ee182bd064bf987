// fish.h - the embryo finder of zebrafish images: embryos grown from the
// darkest colonies of a plate, screened, and one chosen for picking. What
// the overlay painter reads of it.
#pragma once

#include <cstdint>

// fish_tailend: the tail end of an embryo relative to its head point, for
// its tail direction index (bits 16-23 of the embryo's first word; with
// display set the index counts steps of 5 degrees), in *dx, *dy. 1 with the
// offset; 0 with (0, 0) when there is no tail to draw.
int fish_tailend(int display, int index, int32_t* dx, int32_t* dy);

struct IMG_INFO;
struct IMG_CACHE;
struct SPB_BIN;
struct SPOT_REGION;

// FISH_MAX_DESTWELL: the embryos a destination-well transfer takes at most.
enum { FISH_MAX_DESTWELL = 200 };

// fish_initfish: starts the embryo finder on the plate of centre (x, y) and
// radius on the image of info read through cache, with the embryo lengths,
// the plate's background, the well number (the number of the plate's name)
// and the too-close distance. 1; 0 when the finder cannot start.
int fish_initfish(const IMG_INFO* info, IMG_CACHE* cache, int x, int y, int radius, int min_len,
                  int max_len, int background, int well, int too_close);
// fish_filter_fish: the embryos grown from the n candidates of bin on the
// plate started by fish_initfish; their number, also the plate's num_spots.
int fish_filter_fish(int n, SPB_BIN* bin, SPOT_REGION* plate);
// fish_filter_dw: the decision of the destination well the plate named name
// stands for, after a find of n colonies in bin; also the plate's num_spots.
int fish_filter_dw(const char* name, int n, SPB_BIN* bin, SPOT_REGION* plate);
// fish_destination_wells: the centres of the nine destination wells of the
// image in x[9], y[9] and whether each holds dark content in decision[9].
// 1; 0 when the wells cannot be found.
int fish_destination_wells(const IMG_INFO* info, IMG_CACHE* cache, int32_t* x, int32_t* y,
                           int32_t* decision);
// fish_clean_destwells: empties the list of embryos picked into the wells.
void fish_clean_destwells();
// fish_fish_destwells: the embryos of the destination-well list into x and
// y, which hold FISH_MAX_DESTWELL entries each; their number.
int fish_fish_destwells(int32_t* x, int32_t* y);

struct SPOT;

// fish_pickthis: the embryo chosen for picking by the last fish_filter_fish:
// its centre, body point and tail end; null with all six -1 when there is
// no pick. Any out pointer may be null.
SPOT* fish_pickthis(int* head_x, int* head_y, int* body_x, int* body_y, int* tail_x, int* tail_y);
