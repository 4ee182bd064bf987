// zo_elisa_spots.h - the first steps of a strip image's analysis: the
// image prepared (its labels, the strip's right edge, the spot region and
// the finder's settings), its candidate dots found by the 2-D spot finder
// and set up for the dot test; then the candidates gathered, merged and
// filtered. The grid steps follow in assays/info/zo_elisa_grid.h.
#pragma once

struct ZO_INFO;
struct SPOT_FIND_SETTINGS;

// zo_elisa_spots: the current layout's rack type taken; the image's
// annotations replaced by the assay's and the patient's labels; the line
// cache made anew over the native image at its file's width; the strip's
// right edge found (left of the middle: a black strip, -1); except on
// IMMCO strips the image's width narrowed to that edge; the spot region
// set over the strip (x 100 on, below the 25-row pad) and, unless the rack
// type is 99, the spot finder run (minimum size 30, intensity 8, filter
// and minimum width 12, quantified); the dot test set up. The region's
// spot count, or -1 (no record, region or header; the cache cannot be
// made; a black strip; the finder failed). tag names the caller.
int zo_elisa_spots(const char* tag, ZO_INFO* info);
// zo_elisa_spots_prepare / zo_elisa_spots_finish: zo_elisa_spots's work
// before the finder (0, with the finder's settings in *settings and
// *search 0 for rack type 99; -1 as zo_elisa_spots) and after it, given
// the finder's result (0 or -1; 0 when nothing was searched).
int zo_elisa_spots_prepare(const char* tag, ZO_INFO* info, SPOT_FIND_SETTINGS* settings,
                           int* search);
int zo_elisa_spots_finish(ZO_INFO* info, int find_result);

// zo_elisa_filter: the candidate table built from info's spot bin, merged
// (zo_elisa_combine) and filtered (zo_elisa_cand.h), except on IMMCO
// strips; then the image repainted.
void zo_elisa_filter(ZO_INFO* info);
