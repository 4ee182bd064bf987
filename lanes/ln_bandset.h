// ln_bandset.h - the headless pieces of the band commands: the band
// darkness scale of an image, calibrated band areas, selecting a whole band
// list or the active markers of a standards list with their value lines,
// and the reference a band's name gives the normalised values.
#pragma once

#include "calibration/std_list.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"

// ln_dark_factor: the band darkness is given in percent of the image's value
// range: a lane's threshold is the darkness times |max_value - min_value| /
// 100 (integer division), at least 1. So 0 .. 255 gives 2 and a range below
// 100 gives 1.
int ln_dark_factor(int min_value, int max_value);

// ln_pixel_area: the area of one pixel, mm^2, from the image header's pixel
// size: (x_resolution x 10^x_scale) x (y_resolution x 10^y_scale); 0 for a
// null header.
double ln_pixel_area(const IMG_INFO* info);

// ln_set_areas: every band of the list of head gets area = width x height x
// pixel_area.
void ln_set_areas(SPOT* head, double pixel_area);

// ln_select_bands: sets (on 1) or clears (0) the selected bit of every band
// of the list of head; returns the number of bands.
int ln_select_bands(SPOT* head, int on);
// ln_count_selected: the selected bands of the list of head.
int ln_count_selected(const SPOT* head);
// ln_band_in_list: 1 when band is one of the bands of the list of head.
int ln_band_in_list(const SPOT* head, const SPOT* band);

// ln_select_markers: sets (on 1) or clears (0) the selected bit of every
// active marker of list; returns the number of active markers (0 for null).
int ln_select_markers(STDLIST* list, int on);
// ln_value_lines: the value lines the markers of list form: 1 plus one for
// every marker (in list order) whose value differs from the one before it;
// 0 for an empty or null list. 10, 10, 20, 30 form three.
int ln_value_lines(const STDLIST* list);

// ln_norm_reference: the value a band of volume ii named name gives the
// normalised values: the number the name begins with (its leading digits
// and points, "50 kDa" gives 50, "25.5ng" 25.5), or ii when the name is
// empty, begins with another character or its leading characters hold no
// digit (".").
double ln_norm_reference(const char* name, double ii);

// ln_norm_typed: 1 when the reference the band list of head is normalised
// to (hdr->norm_band_ii, above 0) is a quantity read from a band's name
// rather than a band's volume: hdr has SPOT_HDR_NORM_TYPED, or, for a list
// saved without the bit, the name of one of its bands begins with exactly
// that number (a volume is practically never a number typed as a name);
// else 0 (also for null).
int ln_norm_typed(const SPOT_HDR* hdr, const SPOT* head);
