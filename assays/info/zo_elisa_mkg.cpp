// zo_elisa_mkg.cpp - the Mikrogen band steps on the strip image (see
// zo_elisa_mkg.h): each reads whole lines of the record's image through
// its line cache into a buffer of the image's width, and hands them to the
// profile arithmetic of assays/zo_mikrogen.cpp, which cuts them to its
// profile length.
//
// The band spots are made the way a spot placed by hand is, without the
// busy pointer or the alert of the window: the spot finder runs them in
// the middle of its own work.

#include "assays/info/zo_elisa_mkg.h"

#include "assays/zo_mikrogen.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"
#include "spots/tq_quant.h"

#include <vector>

namespace {

// read_line: line of info's image into values (resized to the width). 1;
// 0 when the record has no image or the line cannot be read.
int read_line(ZO_INFO* info, int line, int a, int b, std::vector<int32_t>& values) {
    if (!info || !info->img_info || !info->img_cache || info->img_info->width <= 0) return 0;
    values.assign((size_t)info->img_info->width, 0);
    return tdi_das_horizontal(info->img_info, info->img_cache, line, a, b, values.data());
}

} // namespace

int zo_elisa_MKGdark(ZO_INFO* info, int left_x, int right_x, int line, int* dark_left,
                     int* dark_right) {
    std::vector<int32_t> values;
    if (!read_line(info, line, left_x, right_x, values)) {
        if (dark_left) *dark_left = -1;
        if (dark_right) *dark_right = -1;
        SLOG("zo_elisa_MKGdark", SLOG_EXIT, "slice failed, TRUE");
        return 1;
    }
    int l = -1, r = -1;
    zo_mkg_dark(values.data(), (int)values.size(), left_x, right_x, &l, &r);
    if (dark_left) *dark_left = l;
    if (dark_right) *dark_right = r;
    SLOG("zo_elisa_MKGdark", SLOG_EXIT, "line %d dark %d - %d, FALSE", line, l, r);
    return 0;
}

int zo_elisa_Densitometry(ZO_INFO* info, int left_x, int right_x, int top, int bottom) {
    zo_mkg_density_clear();
    std::vector<int32_t> values;
    for (int line = top; line <= bottom; line++) {
        if (!read_line(info, line, left_x, right_x, values)) {
            SLOG("zo_elisa_Densitometry", SLOG_EXIT, "slice %d failed, TRUE", line);
            return 1;
        }
        zo_mkg_density_add(values.data(), (int)values.size(), left_x, right_x);
    }
    zo_mkg_density_finish(bottom - top + 1);
    return 0;
}

int zo_elisa_MKGbands(int left_x, int right_x, int top, int height) {
    return zo_mkg_find_bands(left_x, right_x, top, height);
}

int zo_elisa_MKGspots(ZO_INFO* info) {
    if (!info || !info->spot_bin) {
        SLOG("zo_elisa_MKGspots", SLOG_EXIT, "no spot bin, iNumCreated 0");
        return 0;
    }
    int made = 0;
    const MKG_BAND* bands = zo_mkg_bands();
    for (int i = 0; i < zo_mkg_num_bands(); i++) {
        const MKG_BAND& b = bands[i];
        SPOT* s = sp_make_spot();
        if (!s) break;
        s->x = b.x;
        s->y = b.y;
        s->number = info->num_spots + 1;
        s->flags = SPOT_ADDED;
        if (info->img_info && info->img_cache)
            tq_estimate_size(s, info->img_info, info->img_cache, info->img_int_info);
        s->sig_dv = b.dv;
        s->back_dv = b.back;
        s->height = b.height;
        s->width = b.width;
        if (spb_add_spot(info->spot_bin, s) != SPB_DONE) {
            SLOG("zo_elisa_MKGspots", SLOG_WARNING, "band at (%d, %d) not binned", b.x, b.y);
            sp_free_spot(s);
            continue;
        }
        info->num_spots++;
        if (info->spot_region_hdr) info->spot_region_hdr->num_spots++;
        if (info->spot_hdr) info->spot_hdr->nrec++;
        info->img_edited = 1;
        made++;
    }
    SLOG("zo_elisa_MKGspots", SLOG_EXIT, "iNumCreated %d", made);
    return made;
}
