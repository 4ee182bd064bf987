// zo_rescale.h - a new pixel size for an image that holds an analysis:
// the image header takes it and every size measured on the image follows,
// as a new find at that pixel size gives them for the same objects. This
// is how a lab scales a camera picture from a ruler after counting on it,
// so what was added or deleted by hand stays as the user left it: no
// object is found, added, deleted or moved here.
//
// Every area and volume the finders, the quantification and the hand
// tools store is a count of pixels (or a sum of optical densities over
// pixels) times the area of one pixel, so it follows the pixel by the
// ratio of the new pixel's area to the old one; what is not such a
// product (a colony's or an embryo's area to pi R^2 ratio, the area of a
// plate or of the 2-D region) is computed again from its pixels. GUI
// thread only.
#pragma once

#include <cstdint>

struct ZO_INFO;

// zo_set_pixel_size: the image header's pixel becomes x_value x 10^x_exp
// mm wide and y_value x 10^y_exp mm high, and with it, each by the ratio
// of the new pixel's area to the old one (both as zo_object_scale takes
// them):
// - every 2-D spot's area, volume (ii) and fitted volume (ii2);
// - every colony's or embryo's area and fitted volume, its area to pi
//   R^2 ratio computed again at the new size (zo_colony_fill_ratio);
// - every band's area and volume, the band header's normalising volume
//   (not a quantity read from a band's name, ln_norm_typed, which stays as
//   typed and gets SPOT_HDR_NORM_TYPED) and each lane's normalising volume;
// - the volumes of a blot or strip grid, its normalising volume and its
//   standards' volumes, by the ratio of the pixel's areas as the blot
//   quantification takes them (zo_blot_rescale).
// Each colony plate's area becomes that of its circle and the 2-D region's
// that of its rectangle at the new size (kept areas of a plate without a
// radius or a region without sides follow by the ratio). Then what passes
// the filters is decided again with the limits as the user left them
// (Filt_ApplyRegionFilters, for the 2-D spots and the colonies), and the
// record is marked changed. Returns 0; -1 without a record or image header
// (nothing changed).
int zo_set_pixel_size(ZO_INFO* info, int32_t x_value, int32_t x_exp, int32_t y_value,
                      int32_t y_exp);
