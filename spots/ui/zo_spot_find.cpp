// zo_spot_find.cpp - the 2-D spot finder over the record's spot region
// (see zo_spot_find.h).
//
// A find replaces the record's spot analysis whole: the old spots are
// freed with the bin, and with them everything that points at them (the
// two standards networks, the current spot, the spots being marked); the
// standards lists go too, since their markers sat on the old spots. What
// the find cannot do leaves the record consistent: a find that fails
// before the old spots are freed changes nothing; one that fails after
// leaves no spots (the region's count 0) rather than a count of spots that
// do not exist.
//
// The busy pointer and the status line are the finder's for the whole
// find, and every return gives both back. The finder's statics (the rack
// type, the strip's right edge) assume one find at a time. GUI thread only.

#include "spots/ui/zo_spot_find.h"

#include "assays/info/zo_elisa_immco.h"
#include "assays/info/zo_elisa_mkg.h"
#include "assays/zo_elisa.h"
#include "calibration/td_net.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "mainwin/ui/zo_image.h"
#include "spots/info/zo_spot.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_findset.h"
#include "spots/td_find.h"
#include "spots/tq_quant.h"
#include "spots/ui/zo_spot_cmd.h"

#include <cmath>
#include <cstring>

namespace {

int s_rack_type = TDF_RACK_2D; // the rack type of the last find

// Mikrogen strips: a dark left end further in than this from the region's
// left edge, at both the top and the bottom, leaves no strip to profile.
constexpr int MKG_DARK_REACH = 600;

// FIND_GUARD: the busy pointer for the whole find, given back with the
// status line at every return.
struct FIND_GUARD {
    FIND_GUARD() { zo_busy(); }
    ~FIND_GUARD() {
        zo_status_clear();
        zo_unbusy();
    }
};

int failed(const char* why) {
    SLOG("zo_spot_find", SLOG_EXIT, "%s, -1", why);
    return -1;
}

// round_half: floor(v + 0.5).
int32_t round_half(double v) {
    return (int32_t)std::floor(v + 0.5);
}

// mikrogen: the Mikrogen band spots of the box: their number, or -1.
int mikrogen(ZO_INFO* info, int left, int right, int top, int bottom) {
    int top_left = -1, top_right = -1, bottom_left = -1, bottom_right = -1;
    if (zo_elisa_MKGdark(info, left, right, top + 2, &top_left, &top_right)) {
        SLOG("zo_spot_find", SLOG_EXIT, "failed to get Top Dark slice at %d, -1", top + 2);
        return -1;
    }
    if (zo_elisa_MKGdark(info, left, right, bottom - 2, &bottom_left, &bottom_right)) {
        SLOG("zo_spot_find", SLOG_EXIT, "failed to get Bottom Dark slice at %d, -1", bottom - 2);
        return -1;
    }
    const int reach = left + MKG_DARK_REACH;
    int first = top, last = bottom;
    if (top_left < reach && bottom_left < reach) {
        SLOG("zo_spot_find", SLOG_EXIT,
             "BIG TROUBLE: both top and bottom of left end are DARK!, -1");
        return -1;
    }
    const int middle = top + round_half((bottom - top) / 2.0);
    if (top_left < reach) first = middle;
    if (bottom_left < reach) last = middle;
    if (zo_elisa_Densitometry(info, left, right, first, last)) {
        SLOG("zo_spot_find", SLOG_EXIT, "failed to get Densitometry slice, =1");
        return -1;
    }
    zo_elisa_MKGbands(left, right, first, last - first);
    return zo_elisa_MKGspots(info);
}

// immco: the IMMCO steps over the found dots; 0, or -1 with the step that
// failed traced.
int immco(ZO_INFO* info, int left, int right_edge, int top, int bottom, int middle) {
    int darkest90 = 0;
    if (zo_elisa_HorizontalSlice(info, left, right_edge, middle, 1, &darkest90))
        return failed("MKG / IMMCO slice failed");
    if (zo_elisa_IMMCOinit(info)) return failed("IMMCO init failed");
    if (zo_elisa_IMMCOspacers(info, left, right_edge, top, bottom, darkest90))
        return failed("IMMCO spacers failed");
    zo_elisa_IMMCOsections(info);
    if (zo_elisa_IMMCOgrid(info)) return failed("IMMCO grid failed");
    return 0;
}

// drop_spots: the old spots freed, and everything of the record that
// points at them cleared.
void drop_spots(ZO_INFO* info) {
    zo_spot_forget(info);
    td_net_free(&info->mw_net);
    td_net_free(&info->pi_net);
    info->mw_net_size = info->pi_net_size = 0;
    info->num_sel_spots = 0;
    spb_bin_destroy(&info->spot_bin);
}

} // namespace

void slog_check(const char* text) {
    SLOG("slog_check", SLOG_DETAIL4, "%s", text ? text : "");
    if (!SlogMD5("slog_check")) SLOG("slog_check", SLOG_ERROR, "BIG TROUBLE: slog different");
}

int zo_spot_find(ZO_INFO* info, const SPOT_FIND_SETTINGS* st) {
    slog_check("below SLGenter");
    SLOG("zo_spot_find", SLOG_ENTRY,
         "size %d, intensity %d, filter %d, width %d, rack %d, quantify %d", st ? st->min_size : 0,
         st ? st->min_intensity : 0, st ? st->filter_width : 0, st ? st->min_width : 0,
         st ? st->rack_type : 0, st ? st->quantify : 0);
    if (!info || !st || !info->img_info) return failed("no record, settings or image");
    s_rack_type = st->rack_type;
    FIND_GUARD guard;
    SPOT_REGION* region = info->spot_region_hdr;
    if (!region) return failed("no spot region");
    if (!info->img_cache) {
        slog_check("above tdi_init");
        // nothing is changed when the pixels cannot be read
        if (!zo_image_cache(info)) return failed("bad return from tdi_init");
    }
    drop_spots(info);
    const int created =
        spb_bin_create(&info->spot_bin, info->img_info->width, info->img_info->height);
    if (created != SPB_DONE) {
        info->spot_bin = nullptr;
        info->num_spots = 0;
        region->num_spots = 0;
        SLOG("zo_spot_find", SLOG_EXIT, "rtn -1, bad return from spb_bin_create (%d)", created);
        return -1;
    }
    std_release_list(&info->mw);
    std_release_list(&info->pi);
    info->num_sel_spot_stds = 0;

    double mmpp_x = 0, mmpp_y = 0;
    tq_mm_per_pixel(info->img_info, &mmpp_x, &mmpp_y);
    std::snprintf(region->name, sizeof region->name, "%s", "region 1");
    region->radius = 0;
    region->num_sel_spots = 0;
    region->min_spot_size = st->min_size;
    region->min_spot_inten = st->min_intensity;
    const int left = region->x_loc, top = region->y_loc;
    const int right = (int)std::min<int64_t>((int64_t)left + region->width, INT32_MAX);
    const int bottom = (int)std::min<int64_t>((int64_t)top + region->height, INT32_MAX);
    const int middle = round_half((top + (double)bottom) * 0.5);
    zo_status_text("%s", zo_msg(ZO_MSG_FINDING_SPOTS));

    int count = 0, right_edge = info->img_info->width - 1;
    if (st->rack_type == TDF_RACK_MKG) {
        count = mikrogen(info, left, right, top, bottom);
        if (count < 0) {
            region->num_spots = info->num_spots = 0;
            return -1;
        }
    } else {
        slog_check("above tdf_find_spots");
        const TDF_BOX box{left, top, right, bottom};
        count = tdf_find_spots(info->img_info, info->img_cache, info->spot_bin, mmpp_x, mmpp_y,
                               &box, st->min_size, st->min_intensity, st->filter_width,
                               st->min_width, 1, st->rack_type, &right_edge);
    }
    // a failed detection counts no spot; its bin is left empty
    region->num_spots = count < 0 ? 0 : count;
    s_iImgWid = g_bElisa && st->rack_type != TDF_RACK_IMMCO ? right_edge : info->img_info->width;
    info->num_sel_spots = 0;
    info->curr_spot = nullptr;
    info->img_edited = 1;
    info->num_spots = 0;
    if (count < 0) return failed("the detector failed");
    if (count < 1) {
        if (!g_bElisa) mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_NO_SPOTS));
        zo_status_clear();
    } else {
        info->num_spots = count;
        if (st->rack_type != TDF_RACK_MKG) zo_spot_background(info);
        zo_status_text("%s", zo_msg(ZO_MSG_SPOTS_FOUND));
        const bool immco_strip = g_bElisa && st->rack_type == TDF_RACK_IMMCO;
        if (immco_strip && immco(info, left, right_edge, top, bottom, middle) < 0) return -1;
        if (st->quantify && !immco_strip) zo_spot_quantify(info, 0);
    }
    if (!(g_bElisa && st->rack_type == TDF_RACK_IMMCO)) zo_inval_img("zo_spot_find");
    SLOG("zo_spot_find", SLOG_EXIT, "%d spots, right edge %d, 0", info->num_spots, s_iImgWid);
    return 0;
}

int zo_spot_finder(ZO_INFO* info, int quantify) {
    SLOG("zo_spot_finder", SLOG_ENTRY, "quantify %d", quantify);
    if (!info) return -1;
    SPOT_FIND_SETTINGS st{};
    sp_findset_unpack(info->spt_det_size, info->spt_det_intensity, 0, &st);
    st.rack_type = TDF_RACK_2D;
    st.quantify = quantify;
    zo_busy();
    const int r = zo_spot_find(info, &st);
    zo_unbusy();
    if (r < 0) {
        SLOG("zo_spot_finder", SLOG_EXIT, "find failed, %d", r);
        return r;
    }
    info->find_spots_done = 1;
    SLOG("zo_spot_finder", SLOG_EXIT, "%d", info->num_spots);
    return info->num_spots;
}

int zo_spot_refind(ZO_INFO* info, int min_size, int min_intensity, int filter_width, int min_width,
                   int quantify) {
    SLOG("zo_spot_refind", SLOG_ENTRY, "size %d, intensity %d, filter %d, width %d, quantify %d",
         min_size, min_intensity, filter_width, min_width, quantify);
    if (!info) return -1;
    SPOT_FIND_SETTINGS st{min_size, min_intensity, filter_width, min_width, TDF_RACK_2D, quantify};
    zo_busy();
    const int r = zo_spot_find(info, &st);
    zo_unbusy();
    SLOG("zo_spot_refind", SLOG_EXIT, "%d", r < 0 ? r : info->num_spots);
    return r < 0 ? r : info->num_spots;
}
