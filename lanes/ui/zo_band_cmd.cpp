// zo_band_cmd.cpp - the band commands of the 1-D analysis (see
// zo_band_cmd.h).
//
// Band finding builds its list aside and puts it in place only when it
// worked, so a failure keeps what the user had. Whatever replaces or
// deletes bands also forgets every pointer of the record into the bands
// that went (the band in hand, the marked and copied bands) and counts the
// selection again: a pointer left at a freed band is a crash at the next
// click.

#include "lanes/ui/zo_band_cmd.h"

#include "calibration/std_int.h"
#include "calibration/std_list.h"
#include "calibration/std_sort.h"
#include "calibration/ui/std_mod.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui/zo_paint.h"
#include "lanes/ln_band.h"
#include "lanes/ln_bandset.h"
#include "lanes/ln_define.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_util.h"
#include "lanes/vy_quant.h"
#include "lanes/vy_result.h"
#include "mainwin/ui/name.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int PROFILE_PERCENT = 50; // the part of a lane's width its profile averages
constexpr int FIND_MAX_ANGLE = 30;  // the background angle band finding gives a lane
constexpr int REFIND_PCT = 20;      // the peak selection's threshold of a re-find
constexpr int STD_BAND_LIMIT = 10;  // how far a band may lie from a value line's row
// the most a command reads of the image at once for all its lanes; above it
// each lane's strip is read on its own
constexpr long long READ_ONCE_LIMIT = 256LL << 20;

void status(int text) {
    mh_status_message(zo_get_status_line(), 1, "%s", zo_msg(text));
}
void status_clear() {
    mh_status_clear(zo_get_status_line(), 1);
}

// lane_array: the first count lanes of head (at most those it holds).
std::vector<LANE*> lane_array(LANE* head, int count) {
    std::vector<LANE*> v;
    for (LANE* l = head ? head->next_lane : nullptr; l && (int)v.size() < count; l = l->next_lane)
        v.push_back(l);
    return v;
}

// forget_gone: the record's pointers into bands that are no longer in the
// list are cleared, and the selection is counted again.
void forget_gone(ZO_INFO* info) {
    SPOT** fields[] = {&info->curr_band, &info->mark_band, &info->axes_band, &info->copy_band};
    for (SPOT** f : fields)
        if (*f && !ln_band_in_list(info->bands, *f)) *f = nullptr;
    info->num_sel_bands = ln_count_selected(info->bands);
}

// Image: where a command takes its lanes' strips from: the part of the
// image all its lanes cover, read once (a command quantifying many lanes
// reads the file once, not once a lane), or, when that would be too large,
// each lane's own strip.
struct Image {
    LN_STRIP all{};
    bool whole = false;
    Image(ZO_INFO* info, const std::vector<LANE*>& lanes) {
        whole =
            lanes.size() > 1 && ln_rd_lanes(lanes.data(), (int)lanes.size(), &all, info->img_info,
                                            info->img_path, READ_ONCE_LIMIT) == 0;
    }
    ~Image() { ln_free_strip(&all); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    int strip(ZO_INFO* info, const LANE* lane, LN_STRIP* out) const {
        if (whole && ln_strip_view(lane, &all, out, -1) == 0) return 0;
        return ln_rd_img(lane, out, info->img_info, info->img_path, -1);
    }
};

// marked_outline: the band's bounds were marked or copied by the user
// (state 11, failed or not) and it holds the outline they gave.
bool marked_outline(const SPOT* band) {
    if ((band->flags & SPOT_STATE_MASK & ~(uint32_t)SPOT_QT_FAILED) != SPOT_STATE_MARKED)
        return false;
    for (int k = 0; k < 36; k++)
        if (band->bnd_y[k] != -1) return true;
    return false;
}

// quantify_bands: quantifies the n bands of lane from one strip of the
// image around it: bounds found by the system (find 1) or kept (find 0);
// with requant each band's background is first taken from the lane's
// present baseline. A band whose outline the user marked or copied is
// measured inside that outline whatever find says, and stays marked: its
// bounds are the user's, never found again. A band quantified gets its
// bound points and state 2 (11 when marked); one that fails keeps its
// failure bits and is counted in *failed. When the strip cannot be read
// every band of the lane fails so (zo_band_not_read).
void quantify_bands(ZO_INFO* info, const Image& image, LANE* lane, SPOT** bands, int n, int find,
                    int requant, ZO_BAND_FAILED* failed) {
    if (n < 1) return;
    LN_STRIP strip{};
    const bool have_strip = image.strip(info, lane, &strip) == 0;
    if (!have_strip)
        SLOG("zo_band_quantify", SLOG_WARNING, "lane <%s>: no strip, %d bands failed",
             lane->lane_name, n);
    for (int i = 0; i < n; i++) {
        SPOT* band = bands[i];
        if (requant) {
            band->back_dv = ln_baseline_at(band->y, lane);
            if ((uint32_t)band->sig_dv < (uint32_t)band->back_dv) band->sig_dv = band->back_dv;
        }
        if (!have_strip) {
            zo_band_not_read(band, failed);
            continue;
        }
        const bool marked = marked_outline(band);
        const int ok = vy_doquant(band, lane, &strip, info->img_int_info, marked ? 0 : find);
        const VY_RESULT* res = (const VY_RESULT*)band->result;
        if (ok == 1 && res) {
            std::copy(res->img_bnd_x, res->img_bnd_x + 36, band->bnd_x);
            std::copy(res->img_bnd_y, res->img_bnd_y + 36, band->bnd_y);
            band->flags = (band->flags & ~(uint32_t)SPOT_STATE_MASK) |
                          (marked ? SPOT_STATE_MARKED : SPOT_STATE_FOUND);
        } else {
            zo_band_count_failed(band, failed);
        }
        vy_free_result(&band->result);
    }
    ln_free_strip(&strip);
}

// quantify_lanes: every band of every lane of head (or of one lane)
// quantified as quantify_bands says; the failures are counted in *failed.
void quantify_lanes(ZO_INFO* info, LANE* head, LANE* only, SPOT* bands, int find, int requant,
                    ZO_BAND_FAILED* failed) {
    SLOG("zo_band_quantify_lanes", SLOG_ENTRY, "find %d, requant %d", find, requant);
    if (!info || !bands) return;
    status(ZO_MSG_QUANTIFYING);
    zo_busy();
    info->img_edited = 1;
    std::vector<LANE*> lanes;
    if (only)
        lanes.push_back(only);
    else
        for (LANE* l = head ? head->next_lane : nullptr; l; l = l->next_lane)
            lanes.push_back(l);
    const Image image(info, lanes);
    for (LANE* lane : lanes) {
        SPOT** in_lane = nullptr;
        const int n = ln_fdinlane(bands, &in_lane, lane, nullptr, nullptr);
        quantify_bands(info, image, lane, in_lane, n, find, requant, failed);
        kx_free(in_lane);
    }
    status_clear();
    zo_unbusy();
}

// clip_profiles: the lanes' profiles read back from a file learn which of
// their rows lie outside the image (when the record knows its height).
void clip_profiles(ZO_INFO* info, const std::vector<LANE*>& lanes) {
    if (!info->img_info || info->img_info->height < 1) return;
    for (LANE* l : lanes)
        ln_profile_clip(l, info->img_info->height);
}

int band_selected(SPOT* band) {
    return (band->flags2 & SPOT2_SELECTED) ? 1 : 0;
}

STDLIST* band_stds(ZO_INFO* info) {
    return info->band_stdp ? info->band_stdp[0] : nullptr;
}

// empty_band_list: the band list of the record is never missing while
// lanes are defined or bands found: an empty head takes its place.
void empty_band_list(ZO_INFO* info) {
    if (!info->bands) info->bands = sp_make_spot();
}

// select_all: the Select All and Deselect All of the selection mode; every
// object drawn when all is set, else only those whose selection changed.
void select_all(ND_WIDGET area, ZO_INFO* info, int on, int all) {
    switch (info->selection_mode) {
    case ZO_SEL_OBJECTS: {
        info->num_sel_bands = 0;
        for (SPOT* b = info->bands ? info->bands->next : nullptr; b; b = b->next) {
            const int was = band_selected(b);
            b->flags2 = on ? (b->flags2 | SPOT2_SELECTED) : (b->flags2 & ~(uint32_t)SPOT2_SELECTED);
            if (on) info->num_sel_bands++;
            if (area && (all || was != on)) zo_band_draw(area, info, b, 1);
        }
        if (!on) info->curr_band = nullptr;
        break;
    }
    case ZO_SEL_LANES: {
        info->num_sel_lanes = 0;
        for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l; l = l->next_lane) {
            const int was = (l->f & LANE_SELECTED) ? 1 : 0;
            l->f = on ? (l->f | LANE_SELECTED) : (l->f & ~(uint32_t)LANE_SELECTED);
            if (on) info->num_sel_lanes++;
            if (area && (all || was != on)) zo_lane_draw(area, info, l);
        }
        if (!on) info->curr_lane = nullptr;
        break;
    }
    case ZO_SEL_STANDARDS: {
        STDLIST* list = band_stds(info);
        const int n = ln_select_markers(list, on);
        info->num_sel_band_stds = on ? n : 0;
        info->num_sel_band_lines = on && n > 0 ? ln_value_lines(list) : 0;
        if (area) zo_band_paint_stds(area, info);
        break;
    }
    default:
        break;
    }
}

} // namespace

void zo_band_find_ok(ZO_INFO* info) {
    SLOG("zo_band_find_ok", SLOG_ENTRY, "quantify %d", info ? info->quantify_on_find : -1);
    if (!info) return;
    status(info->quantify_on_find ? ZO_MSG_FINDING_QUANT : ZO_MSG_FINDING_BANDS);
    const int n = zo_band_find_all();
    if (n == 0) mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_NO_BANDS));
    empty_band_list(info);
    info->find_bands_done = 1;
    info->num_sel_bands = 0;
    info->num_sel_lanes = 0;
    info->img_edited = 1;
    status_clear();
    zo_set_state(SELECTING);
    zo_inval_img("zo_band_find_ok");
    SLOG("zo_band_find_ok", SLOG_EXIT, "%d bands", n);
    tesk_dispatch("Band Lanes OK");
}

int zo_band_find_all() {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_band_find_all", SLOG_ENTRY, "lanes %d, thick %d, dark %d", info->num_sel_lanes,
         info->band_thick, info->band_dark);
    status(ZO_MSG_FINDING_BANDS);
    zo_busy();
    std::vector<LANE*> lanes = lane_array(info->lanes, info->num_sel_lanes);
    const int count = (int)lanes.size();
    SPOT* fresh = sp_make_spot();
    auto fail = [&](const char* why) {
        SLOG("zo_band_find_all", SLOG_ERROR, "%s", why);
        sp_free_list(fresh);
        empty_band_list(info);
        status_clear();
        zo_unbusy();
        return 0;
    };
    if (!fresh) return fail("no band list");
    if (count < 1) return fail("no lanes");
    if (!info->lane_hdr) info->lane_hdr = (LANE_HDR*)kx_alloc_msg((long)sizeof(LANE_HDR));
    if (!info->band_hdr) info->band_hdr = (SPOT_HDR*)kx_alloc_msg((long)sizeof(SPOT_HDR));
    if (!info->lane_hdr || !info->band_hdr) return fail("no headers");

    LANE_HDR* lh = info->lane_hdr;
    lh->repeat_length = 0;
    lh->version_number = 5;
    lh->num_lanes = count;
    lh->allele_size = 0;
    lh->num_tiers = 1;
    lh->f &= ~1u;
    lh->dna_res_3 = lh->dna_res_4 = 0;
    SPOT_HDR* bh = info->band_hdr;
    bh->version = 4;
    bh->norm_band_ii = 0.0;
    bh->hdr_bits = 0;
    bh->reclen = bh->nadds = bh->ndels = 0;
    bh->res_a = bh->res_b = 0;
    bh->min_top_band_thick = bh->min_bot_band_thick = info->band_thick;
    bh->sens_level = info->band_dark;

    const int r =
        info->img_info ? ln_dark_factor(info->img_info->min_value, info->img_info->max_value) : 1;
    for (LANE* l : lanes) {
        l->min_top_band_thick = bh->min_top_band_thick;
        l->min_bot_band_thick = bh->min_bot_band_thick;
        l->band_threshold = bh->sens_level * r;
        l->band_threshold2 = 0;
        l->max_detect = 0;
        l->f &= ~(uint32_t)LANE_SPLIT_BANDS;
        l->max_angle = FIND_MAX_ANGLE;
        l->bckgrnd_type = 1;
    }
    if (!lanes[0]->data_values &&
        !ln_load_data_values(info->img_path, lanes.data(), count, PROFILE_PERCENT))
        return fail("profiles cannot be read");
    clip_profiles(info, lanes);
    if (!lanes[0]->base_ptrs || !lanes[0]->base_ptrs->next) ln_auto_baselines(lanes.data(), count);
    for (LANE* l : lanes)
        if (!l->baseline_values) ln_baseline_values(l);
    const int found = ln_find_bands(lanes.data(), count, -1, -1, fresh, 1);
    if (found < 0) return fail("band finding failed");
    bh->nrec = found;
    ln_set_areas(fresh, ln_pixel_area(info->img_info));
    ZO_BAND_FAILED failed;
    if (found > 0 && info->quantify_on_find == 1) {
        quantify_lanes(info, info->lanes, nullptr, fresh, 1, 0, &failed);
        status(ZO_MSG_FINDING_BANDS);
        zo_busy();
    }

    // the band standards start afresh with the record's settings
    STDLIST* stds = std_new_list();
    STDLIST* assign = std_new_list();
    if (stds) {
        stds->int_method = info->band_int_method;
        stds->extrap_method = info->band_extrap_method;
        stds->precision = info->decimals;
        std_release_holder(&info->band_stdp);
        info->band_stdp = (STDLIST**)kx_alloc_msg((long)sizeof(STDLIST*));
        if (info->band_stdp)
            info->band_stdp[0] = stds;
        else
            std_release_list(&stds);
    }
    if (assign) {
        std_release_list(&info->assign_stds);
        info->assign_stds = assign;
    }

    SPOT* old = info->bands;
    info->bands = fresh;
    if (old) {
        for (SPOT* b = old->next; b; b = b->next)
            vy_free_result(&b->result);
        sp_free_list(old);
    }
    forget_gone(info);
    info->band_thick = bh->min_top_band_thick;
    info->band_dark = bh->sens_level;
    status_clear();
    zo_unbusy();
    zo_band_failed_alert(&failed);
    SLOG("zo_band_find_all", SLOG_EXIT, "%d", bh->nrec);
    return bh->nrec;
}

void zo_band_find_cancel(ZO_INFO* info) {
    SLOG("zo_band_find_cancel", SLOG_ENTRY, "lanes %p", info ? (void*)info->lanes : nullptr);
    if (!info) return;
    if (info->lanes) {
        ln_free_lanes(info->lanes->next_lane);
        info->lanes->next_lane = nullptr;
    }
    empty_band_list(info);
    info->num_sel_lanes = 0;
    info->num_sel_bands = 0;
    info->curr_lane = nullptr;
    status_clear();
    zo_inval_img("zo_band_find_cancel");
    SLOG("zo_band_find_cancel", SLOG_EXIT, "done");
    tesk_cancel();
}

void zo_band_do_find(ZO_INFO* info, int band_thick, int band_dark, int dark_bands, int quantify) {
    SLOG("zo_band_do_find", SLOG_ENTRY, "thick %d, dark %d, max %d, quantify %d", band_thick,
         band_dark, dark_bands, quantify);
    if (!info) return;
    info->band_thick = band_thick;
    info->band_dark = band_dark;
    status(quantify ? ZO_MSG_FINDING_QUANT : ZO_MSG_FINDING_BANDS);
    zo_busy();
    empty_band_list(info);
    const int r =
        info->img_info ? ln_dark_factor(info->img_info->min_value, info->img_info->max_value) : 1;
    const double pixel_area = ln_pixel_area(info->img_info);
    int processed = 0;
    std::vector<LANE*> selected;
    for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l; l = l->next_lane)
        if (l->f & LANE_SELECTED) selected.push_back(l);
    clip_profiles(info, selected);
    const Image image(info, quantify ? selected : std::vector<LANE*>());
    ZO_BAND_FAILED failed;
    for (LANE* l : selected) {
        l->min_top_band_thick = l->min_bot_band_thick = band_thick;
        l->band_threshold = band_dark * r;
        l->band_threshold2 = 0;
        l->max_detect = dark_bands;
        l->pct_threshold = REFIND_PCT;
        LANE* one[1] = {l};
        ln_find_bands(one, 1, -1, -1, info->bands, 1);
        // the lane's old bands are gone: nothing may point at them
        forget_gone(info);
        SPOT** in_lane = nullptr;
        const int n = ln_fdinlane(info->bands, &in_lane, l, nullptr, nullptr);
        // the finder's areas are in pixels: in mm^2 like every other band's,
        // also for a band whose quantification fails and keeps its area
        for (int i = 0; i < n; i++)
            in_lane[i]->area = (double)in_lane[i]->width * in_lane[i]->height * pixel_area;
        if (quantify) {
            info->show_band_bounds = 1;
            quantify_bands(info, image, l, in_lane, n, 1, 0, &failed);
        }
        kx_free(in_lane);
        processed++;
    }
    if (processed > 0) {
        if (info->band_hdr) {
            info->band_hdr->min_top_band_thick = info->band_hdr->min_bot_band_thick = band_thick;
            info->band_hdr->sens_level = band_dark;
        }
        info->img_edited = 1;
        info->recalc_stds = 1;
        ln_select_bands(info->bands, 0);
        info->num_sel_bands = 0;
        info->curr_band = nullptr;
        info->curr_lane = nullptr;
    }
    status_clear();
    zo_unbusy();
    zo_inval_img("zo_band_do_find");
    zo_band_failed_alert(&failed);
    SLOG("zo_band_do_find", SLOG_EXIT, "%d lanes", processed);
}

int zo_band_quantify(ZO_INFO* info, int lanes) {
    SLOG("zo_band_quantify", SLOG_ENTRY, "lanes %d", lanes);
    if (!info) return 1;
    status(ZO_MSG_QUANTIFYING);
    info->img_edited = 1;
    zo_busy();
    // the lanes holding a band to quantify, and those bands
    std::vector<LANE*> with;
    std::vector<std::pair<SPOT**, int>> bands;
    for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l; l = l->next_lane) {
        if (lanes && !(l->f & LANE_SELECTED)) continue;
        SPOT** in_lane = nullptr;
        const int n =
            ln_fdinlane(info->bands, &in_lane, l, nullptr, lanes ? nullptr : band_selected);
        if (n < 1) {
            kx_free(in_lane);
            continue;
        }
        with.push_back(l);
        bands.push_back({in_lane, n});
    }
    const Image image(info, with);
    ZO_BAND_FAILED failed;
    for (size_t i = 0; i < with.size(); i++) {
        quantify_bands(info, image, with[i], bands[i].first, bands[i].second, 1, 0, &failed);
        kx_free(bands[i].first);
    }
    zo_unbusy();
    status_clear();
    zo_inval_img("zo_band_quantify");
    zo_band_failed_alert(&failed);
    SLOG("zo_band_quantify", SLOG_EXIT, "1");
    return 1;
}

void zo_band_quantify_lanes(ZO_INFO* info, LANE* head, SPOT* bands) {
    ZO_BAND_FAILED failed;
    quantify_lanes(info, head, nullptr, bands, 1, 0, &failed);
    zo_inval_img("zo_band_quantify_lanes");
    zo_band_failed_alert(&failed);
}

void zo_band_requant_lanes(ZO_INFO* info, LANE* head, SPOT* bands) {
    ZO_BAND_FAILED failed;
    quantify_lanes(info, head, nullptr, bands, 0, 1, &failed);
    // outlines and states changed: drawn as they are now
    zo_inval_img("zo_band_requant_lanes");
    zo_band_failed_alert(&failed);
}

void zo_band_requant_lane(ZO_INFO* info, LANE* lane, SPOT* bands) {
    if (!lane) return;
    ZO_BAND_FAILED failed;
    quantify_lanes(info, nullptr, lane, bands, 0, 1, &failed);
    zo_inval_img("zo_band_requant_lane");
    zo_band_failed_alert(&failed);
}

void zo_band_count_failed(const SPOT* band, ZO_BAND_FAILED* failed) {
    if (!band || !failed) return;
    failed->count++;
    if (band->qt_status == QT_NO_WINDOW_SIZE) failed->too_wide++;
}

void zo_band_not_read(SPOT* band, ZO_BAND_FAILED* failed) {
    if (!band) return;
    band->flags |= SPOT_QT_FAILED;
    band->qt_status = QT_WINDOW_NOT_LOADED;
    zo_band_count_failed(band, failed);
}

void zo_band_failed_alert(const ZO_BAND_FAILED* failed) {
    if (!failed || failed->count < 1) return;
    if (failed->too_wide > 0)
        mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_BANDS_TOO_WIDE), failed->count, failed->too_wide);
    else
        mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_BANDS_NOT_MEASURED), failed->count);
}

void zo_band_select_all(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_band_select_all", SLOG_ENTRY, "mode %d", info ? info->selection_mode : -1);
    if (info) select_all(area, info, 1, 0);
}

void zo_band_autoselect_all(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_band_autoselect_all", SLOG_ENTRY, "mode %d", info ? info->selection_mode : -1);
    if (info) select_all(area, info, 1, 1);
}

void zo_band_clear_all(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_band_clear_all", SLOG_ENTRY, "mode %d", info ? info->selection_mode : -1);
    if (info) select_all(area, info, 0, 0);
}

void zo_band_mod_std(ND_WIDGET main_window, ZO_INFO* info) {
    SLOG("zo_band_mod_std", SLOG_ENTRY, "value %g", info ? info->ref_std_value : -1.0);
    if (!info) return;
    // the value line is this command's own list
    std_release_list(&info->ref_markers);
    const int width = info->img_info ? info->img_info->width : 0;
    const double factor = info->img_ptr ? info->img_ptr->res_factor : 1.0;
    info->ref_markers =
        std_value_line(info->ref_std_list, info->ref_std_value, (int)(width * factor), 0);
    if (!info->ref_markers) {
        SLOG("zo_band_mod_std", SLOG_EXIT, "no value line");
        return;
    }
    info->ref_std_on = 1;
    zo_std_mod_activate(main_window);
    zo_inval_img("zo_band_mod_std");
}

void zo_band_mod_std_auto() {
    ZO_INFO* info = zo_get_info_ptr();
    STDLIST* line = info->ref_markers;
    SLOG("zo_band_mod_std_auto", SLOG_ENTRY, "line %p", (void*)line);
    if (!line || line->num_points < 1) return;
    zo_busy();
    int number = 0;
    for (LANE* l = info->lanes ? info->lanes->next_lane : nullptr; l; l = l->next_lane) {
        number++;
        int x = -1, y = -1, found = 0;
        ln_std_band(l, &x, &y, STD_BAND_LIMIT, &found, line, info->bands);
        if (!found) continue;
        MARKER m = info->mod_marker;
        m.x = x;
        m.y = y;
        m.value = line->markers[0].value;
        m.lane_num = number;
        m.flags = (m.flags | MARKER_ACTIVE) & ~(uint32_t)(MARKER_SELECTED | MARKER_ASSIGNED);
        info->mod_marker = m;
        std_set_marker(line, &info->mod_marker);
    }
    zo_unbusy();
    zo_inval_img("zo_band_mod_std_auto");
}

void zo_band_mod_std_end() {
    ZO_INFO* info = zo_get_info_ptr();
    STDLIST* line = info->ref_markers;
    STDLIST* stds = band_stds(info);
    SLOG("zo_band_mod_std_end", SLOG_ENTRY, "line %p, stds %p", (void*)line, (void*)stds);
    zo_busy();
    if (line && stds) {
        // the line's last point is its right end, in no lane
        const int n = line->num_points;
        std::vector<MARKER> keep(line->markers, line->markers + std::max(0, n - 1));
        for (MARKER& m : keep) {
            LANE* first = nullptr;
            if (ln_lanes_at((int)m.x, (int)m.y, info->lanes, &first) < 1 || !first) continue;
            m.lane_num = (int32_t)std::strtol(first->lane_name, nullptr, 10);
            m.flags |= MARKER_SELECTED;
            std_set_marker(stds, &m);
        }
    }
    info->mod_marker.x = info->mod_marker.y = -1.0;
    info->ref_std_on = 0;
    if (stds) std_purge_inactive(stds);
    info->img_edited = 1;
    info->recalc_stds = 1;
    status_clear();
    zo_unbusy();
    zo_inval_img("zo_band_mod_std_end");
}

void zo_band_mod_std_abandon() {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_band_mod_std_abandon", SLOG_ENTRY, "start");
    info->mod_marker.x = info->mod_marker.y = -1.0;
    info->ref_std_on = 0;
    status_clear();
    zo_inval_img("zo_band_mod_std_abandon");
}

void zo_band_norm_band(ZO_INFO* info, int clear) {
    SLOG("zo_band_norm_band", SLOG_ENTRY, "clear %d", clear);
    if (!info || !info->band_hdr) return;
    SPOT_HDR* hdr = info->band_hdr;
    if (clear) {
        hdr->norm_band_ii = 0.0;
        hdr->hdr_bits &= ~SPOT_HDR_NORM_TYPED;
        info->img_edited = 1;
        return;
    }
    if (info->selection_mode != ZO_SEL_OBJECTS) return;
    // A band whose last quantification failed keeps the volume of the image
    // as it was (another scan, lookup or outline): as the 100 % it would
    // make every band's normalised volume a wrong number shown as current.
    // It is passed over unless its name gives the reference (a quantity),
    // and when it is all there is the normalisation stays as it was.
    bool stale = false;
    for (SPOT* b = info->bands ? info->bands->next : nullptr; b; b = b->next) {
        if (!band_selected(b) || b->ii <= 0.00001) continue;
        const double reference = ln_norm_reference(b->name, -1.0);
        if ((b->flags & SPOT_QT_FAILED) && reference < 0) {
            stale = true;
            continue;
        }
        // a quantity typed as the name stays as typed when the pixel
        // changes; a volume follows it
        hdr->norm_band_ii = reference < 0 ? b->ii : reference;
        if (reference < 0)
            hdr->hdr_bits &= ~SPOT_HDR_NORM_TYPED;
        else
            hdr->hdr_bits |= SPOT_HDR_NORM_TYPED;
        info->img_edited = 1;
        SLOG("zo_band_norm_band", SLOG_EXIT, "%g%s", hdr->norm_band_ii,
             reference < 0 ? "" : ", typed");
        return;
    }
    if (stale) {
        mh_alert(MH_ALERT_INFO, "%s", zo_msg(ZO_MSG_NORM_BAND_FAILED));
        SLOG("zo_band_norm_band", SLOG_EXIT, "the band failed, %g kept", hdr->norm_band_ii);
        return;
    }
    hdr->norm_band_ii = 0.0;
    hdr->hdr_bits &= ~SPOT_HDR_NORM_TYPED;
    SLOG("zo_band_norm_band", SLOG_EXIT, "%g", hdr->norm_band_ii);
}

void zo_name_band(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info) {
    if (!info) return;
    SPOT* band = info->bands ? info->bands->next : nullptr;
    while (band && !band_selected(band))
        band = band->next;
    SLOG("zo_name_band", SLOG_ENTRY, "band %p", (void*)band);
    if (!band) return;
    // the old label goes while the panel is open
    band->flags2 &= ~(uint32_t)SPOT2_SELECTED;
    if (area) zo_band_draw(area, info, band, 0);
    band->flags2 |= SPOT2_SELECTED;
    const int had_name = band->name[0] != 0;
    if (zo_name_activate(main_window, zo_msg(ZO_MSG_BAND_NAME), band->name) == 1) {
        info->img_edited = 1;
        info->show_band_labels = 1;
        if (had_name) zo_inval_img("zo_name_band");
    }
    if (area) zo_band_draw(area, info, band, 0);
    SLOG("zo_name_band", SLOG_EXIT, "<%s>", band->name);
}
