// zo_nsf.cpp - the NSF mode's work on the information record: the default
// resolution of NSF images, the whole-image spot region "z-level", and
// the hand-over of a finished composite's record (declared in zo_spot.h).
//
// A composite record starts as a copy of its source record, so it shares
// every block the source owns. Before the composite is written and
// destroyed, every pointer it still shares with the source is cleared in
// the composite (the chains hanging from the three list heads too), so
// that destroying the composite frees only what is its own.

#include "spots/info/zo_spot.h"

#include "acquisition/tik_kit.h"
#include "core/info/zo_init.h"
#include "core/info/zo_state.h"
#include "core/sl_code.h"

#include <cstring>

namespace {

constexpr int kRegionBorder = 2; // pixels left round the "z-level" region

// unshare: clears mine when it is the same block as theirs.
template <class T> void unshare(T*& mine, T* theirs) {
    if (mine && mine == theirs) mine = nullptr;
}

} // namespace

void zo_nsf_setresolution(ZO_INFO* info) {
    SLOG("zo_nsf_setresolution", SLOG_ENTRY, "info %p", (void*)info);
    if (!info || !info->img_info) {
        SLOG("zo_nsf_setresolution", SLOG_EXIT, "no image header");
        return;
    }
    // the installation's default pixel size, the one every image without a
    // resolution gets (a mantissa of 10^DefaultScaling mm, 0.085 mm when
    // not set), so that an NSF image and its composites agree
    const int size = tik_get_default_res(), scale = tik_get_default_scale();
    if (size <= 0) {
        SLOG("zo_nsf_setresolution", SLOG_EXIT, "pixel size %d, nothing changed", size);
        return;
    }
    IMG_INFO* h = info->img_info;
    // an image imported at the default already (as every NSF picture is)
    // has nothing to save
    if (h->x_resolution == size && h->y_resolution == size && h->x_scale == scale &&
        h->y_scale == scale) {
        SLOG("zo_nsf_setresolution", SLOG_EXIT, "%d x 10^%d mm already", size, scale);
        return;
    }
    h->x_resolution = h->y_resolution = size;
    h->x_scale = h->y_scale = scale;
    info->img_edited = 1;
    SLOG("zo_nsf_setresolution", SLOG_EXIT, "%d x 10^%d mm", size, scale);
}

void zo_nsf_defineregion(ZO_INFO* info) {
    SLOG("zo_nsf_defineregion", SLOG_ENTRY, "info %p", (void*)info);
    if (!info || !info->spot_region_hdr || !info->img_info) {
        SLOG("zo_nsf_defineregion", SLOG_EXIT, "no region, nothing done");
        return;
    }
    const int32_t w = info->img_info->width - 2 * kRegionBorder;
    const int32_t h = info->img_info->height - 2 * kRegionBorder;
    if (w < 1 || h < 1) {
        SLOG("zo_nsf_defineregion", SLOG_EXIT, "image %d x %d too small, nothing done",
             info->img_info->width, info->img_info->height);
        return;
    }
    SPOT_REGION* r = info->spot_region_hdr;
    r->x_loc = r->y_loc = kRegionBorder;
    r->width = w;
    r->height = h;
    r->region_number = 1;
    r->region_type = 0;
    std::memset(r->name, 0, sizeof r->name);
    std::memcpy(r->name, "z-level", 7);
    info->spot_region_done = 1;
    SLOG("zo_nsf_defineregion", SLOG_EXIT, "(%d, %d) %d x %d", r->x_loc, r->y_loc, w, h);
}

void zo_nsf_compositefini(const char* caller, ZO_INFO* source, ZO_INFO* composite,
                          ZO_IMG_STATE* state) {
    SLOG("zo_nsf_compositefini", SLOG_ENTRY, "%s, info %p, composite %p", caller ? caller : "",
         (void*)source, (void*)composite);
    if (!source || !composite || !state || source == composite) {
        SLOG("zo_nsf_compositefini", SLOG_EXIT, "BIG TROUBLE: null or the same record");
        return;
    }
    ZO_INFO* c = composite;
    // the settings the composite's 2-D standards lists are made with
    c->mw_int_method = source->mw_int_method;
    c->mw_extrap_method = source->mw_extrap_method;
    c->mw_precision = source->mw_precision;
    c->pi_int_method = source->pi_int_method;
    c->pi_extrap_method = source->pi_extrap_method;
    c->pi_precision = source->pi_precision;
    // the chains of the list heads, where only the heads are the
    // composite's own
    if (c->regions && source->regions && c->regions != source->regions)
        unshare(c->regions->next, source->regions->next);
    if (c->bands && source->bands && c->bands != source->bands)
        unshare(c->bands->next, source->bands->next);
    if (c->lanes && source->lanes && c->lanes != source->lanes)
        unshare(c->lanes->next_lane, source->lanes->next_lane);
    // every block still shared, owned or pointed into (keep this list
    // complete when ZO_INFO gains a pointer)
    unshare(c->img_int_info, source->img_int_info);
    unshare(c->img_info, source->img_info);
    unshare(c->img_ptr, source->img_ptr);
    unshare(c->img_comments, source->img_comments);
    unshare(c->img_background, source->img_background);
    unshare(c->img_cache, source->img_cache);
    unshare(c->event_point, source->event_point);
    unshare(c->spot_region_hdr, source->spot_region_hdr);
    unshare(c->spot_hdr, source->spot_hdr);
    unshare(c->spot_bin, source->spot_bin);
    unshare(c->mw, source->mw);
    unshare(c->pi, source->pi);
    unshare(c->mw_net, source->mw_net);
    unshare(c->pi_net, source->pi_net);
    unshare(c->colony_hdr, source->colony_hdr);
    unshare(c->region_hdr, source->region_hdr);
    unshare(c->colonies, source->colonies);
    unshare(c->regions, source->regions);
    unshare(c->grid_points, source->grid_points);
    unshare(c->blot_hdr, source->blot_hdr);
    unshare(c->blot_grid, source->blot_grid);
    unshare(c->blot_cstdp, source->blot_cstdp);
    unshare(c->block_points, source->block_points);
    unshare(c->band_hdr, source->band_hdr);
    unshare(c->lane_hdr, source->lane_hdr);
    unshare(c->bands, source->bands);
    unshare(c->lanes, source->lanes);
    unshare(c->edit_lane, source->edit_lane);
    unshare(c->ref_markers, source->ref_markers);
    unshare(c->band_stdp, source->band_stdp);
    unshare(c->lane_pts, source->lane_pts);
    unshare(c->saved_lane_bands, source->saved_lane_bands);
    unshare(c->saved_center_coords, source->saved_center_coords);
    unshare(c->ref_std_list, source->ref_std_list);
    unshare(c->mark_band, source->mark_band);
    unshare(c->axes_band, source->axes_band);
    unshare(c->mark_spot, source->mark_spot);
    unshare(c->axes_spot, source->axes_spot);
    unshare(c->curr_band, source->curr_band);
    unshare(c->curr_lane, source->curr_lane);
    unshare(c->copy_band, source->copy_band);
    unshare(c->assign_stds, source->assign_stds);
    unshare(c->assign_mw, source->assign_mw);
    unshare(c->assign_pi, source->assign_pi);
    unshare(c->dib_info, source->dib_info);
    unshare(c->dib_palette, source->dib_palette);
    unshare(c->dib_bits, source->dib_bits);
    // what counted the blocks that went
    if (!c->regions) c->num_colony_regions = 0;
    if (!c->spot_bin) c->find_spots_done = 0;
    zo_state_retrieve(source, state);
    SLOG("zo_nsf_compositefini", SLOG_EXIT, "done");
}
