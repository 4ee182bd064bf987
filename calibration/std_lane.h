// std_lane.h - the standard values of bands and blot cells: after standards
// change or bands are added, edited or found, every band of every lane gets
// its value (molecular weight, isoelectric point, Rf, ...) from its tier's
// standard curve placed in its own lane, and every blot cell its
// concentration from the blot standards.
//
// The 1-D standards are an array of slots lists indexed by a lane's
// tier_num: entry 0 is always there and carries the methods of all tiers,
// entry t the markers of tier t. A value that cannot be computed is stored
// as the curve gives it (-STD_BIG_FLOAT, or -9999.99 for the nearest-
// standard methods); never a NaN or an infinity.
#pragma once

#include "assays/bl_coord.h"
#include "calibration/std_list.h"
#include "imagefiles/io_head.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"

// std_lane_spots_calc: sets value and flags2 SPOT2_STANDARD of every band
// of every lane of lane_head (bands of band_head, each lane's bands in
// increasing y), and int_method of every lane, by the method of entry 0;
// records the method used in the tier lists. Nothing happens when entry 0
// is missing or has fewer than 2 markers; a lane whose tier is not a slot
// of stds, or whose slot is empty, or that has no centre line keeps its
// bands as they are (traced). info gives the y resolution of the
// molecular-weight and isoelectric-point fits. 0.
int std_lane_spots_calc(const IMG_INFO* info, LANE* lane_head, SPOT* band_head, STDLIST** stds,
                        int slots);
// std_blot_conc_calc: sets conc of every cell of the grid (num_rows x
// num_cols of hdr, in array order) from its measured value ii: 0 below
// 0.0005, else the list's curve at (0, ii) (User: the outside program). 0.
int std_blot_conc_calc(const BLOT_HDR* hdr, BLOT_CELL* cells, STDLIST* list);
// std_mole_wgt_fit: the molecular-weight (method 10, rounded to 100) or
// isoelectric-point (11) values of one lane's bands (nbands of them in
// increasing y): a least-squares line of migration (Rf x lane length) on
// log10 of the working list's row values; bands that are standards take the
// row values from the top down. The lane's bands stay as they were when
// fewer than 2 or more than 20 rows are usable or the line is degenerate
// (traced). 1 when the bands were set, 0 when not.
int std_mole_wgt_fit(const STDLIST* work, const IMG_INFO* info, const LANE* lane, int nbands,
                     SPOT** bands, int method);
// std_lane_length: (last - first centre y) x the y resolution x
// 10^y_scale / 10; 0 for a missing lane, centre line or image record.
double std_lane_length(const IMG_INFO* info, const LANE* lane);
// std_lane_rf: (y - first centre y) / (last - first centre y); 0 for a lane
// whose first and last centre y are equal, or without centre line.
double std_lane_rf(const LANE* lane, double y);
// std_value_marker_xy: copies x and y of the last marker whose value equals
// value exactly into out. 1; 0 when there is none (out unchanged).
int std_value_marker_xy(double value, const STDLIST* list, MARKER* out);
