// zo_rescale.cpp - a new pixel size with the sizes found on the image
// following it (see zo_rescale.h). One pass over each object list; the
// filters, when they run, walk the bins once per filter switched on.

#include "spots/info/zo_rescale.h"

#include "assays/bl_quant.h"
#include "assays/info/zo_blot.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "lanes/ln_bandset.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "spots/info/zo_filt.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"

namespace {

// each_object: f on every object of bin.
template <typename F> void each_object(SPB_BIN* bin, F f) {
    SPOT* head = nullptr;
    void* cursor = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            f(s);
}

} // namespace

int zo_set_pixel_size(ZO_INFO* info, int32_t x_value, int32_t x_exp, int32_t y_value,
                      int32_t y_exp) {
    SLOG("zo_set_pixel_size", SLOG_ENTRY, "%d e%d x %d e%d mm", x_value, x_exp, y_value, y_exp);
    if (!info || !info->img_info) {
        SLOG("zo_set_pixel_size", SLOG_EXIT, "no record or image header, -1");
        return -1;
    }
    IMG_INFO* img = info->img_info;
    double old_x, old_y, x, y;
    zo_object_scale(img, &old_x, &old_y);
    // blot volumes take the header's pixel as it is (bl_pixel_area)
    const double old_blot_pixel = bl_pixel_area(img);
    img->x_resolution = x_value;
    img->x_scale = x_exp;
    img->y_resolution = y_value;
    img->y_scale = y_exp;
    info->img_edited = 1;
    zo_object_scale(img, &x, &y);
    // what one pixel's area becomes
    const double k = (x * y) / (old_x * old_y);

    // 2-D spots: area and both volumes are pixel counts or OD sums
    each_object(info->spot_bin, [k](SPOT* s) {
        s->area *= k;
        s->ii *= k;
        s->ii2 *= k;
    });
    if (SPOT_REGION* r = info->spot_region_hdr)
        r->area =
            r->width > 0 && r->height > 0 ? (double)r->width * r->height * x * y : r->area * k;

    // colonies and embryos: the ii is the ratio, the ii2 a volume
    each_object(info->colonies, [k, x, y](SPOT* s) {
        s->area *= k;
        s->ii2 *= k;
        zo_colony_fill_ratio(s, x, y);
    });
    for (SPOT_REGION* plate = info->regions ? info->regions->next : nullptr; plate;
         plate = plate->next)
        plate->area = plate->radius > 0 ? zo_plate_area(info, plate) : plate->area * k;

    // bands and the volumes they are normalised to; a quantity read from a
    // band's name is the user's and stays as typed (and is marked so, when
    // it comes from a list saved before the mark was kept)
    for (SPOT* b = info->bands ? info->bands->next : nullptr; b; b = b->next) {
        b->area *= k;
        b->ii *= k;
    }
    if (SPOT_HDR* h = info->band_hdr) {
        if (ln_norm_typed(h, info->bands))
            h->hdr_bits |= SPOT_HDR_NORM_TYPED;
        else
            h->norm_band_ii *= k;
    }
    for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l; l = l->next_lane)
        l->norm_ii *= k;

    // the cells of a blot or strip grid and the volumes kept with them
    zo_blot_rescale(info, old_blot_pixel, bl_pixel_area(img));

    // the limits stay as typed; what passes them is decided again
    const int spots = Filt_ApplyRegionFilters(info, 1);
    const int colonies = Filt_ApplyRegionFilters(info, 0);
    SLOG("zo_set_pixel_size", SLOG_EXIT, "sizes x %.9g; %d spots, %d colonies pass, 0", k, spots,
         colonies);
    return 0;
}
