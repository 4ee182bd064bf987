// zo_init.cpp - the information record: its one instance, its defaults, its
// per-image set-up and the bit fields of the saved states.
//
// zo_info_init replaces every block the record holds for the image. It
// releases what a block holds with the block's own destructor (a list with
// its elements, a lookup with its arrays), so that it leaves nothing behind
// whether or not the unload destroyers ran before it. The rest of the
// program relies on the blocks it makes (the display record, the headers,
// the standards holders): when one cannot be allocated the program ends
// rather than go on with a hole in the record.

#include "core/info/zo_init.h"

#include "core/info/zo_state.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "display/ih_cmap.h"
#include "display/info/zo_dib_bits.h"
#include "display/ui_illus.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// Static storage starts zeroed, so at the first zo_info_init the block pointers passed to the
// release calls are null. Later calls pass the blocks of the previous image.
ZO_INFO s_info;
ZO_INFO* S_info_ptr = &s_info;

ZO_PREFS_WRITER s_prefs_writer = nullptr;

void default_exit(int status) {
    std::exit(status);
}
ZO_EXIT_HOOK s_exit = default_exit;

// Packed finder settings used when nothing was remembered.
constexpr int32_t SPT_DET_SIZE_DEFAULT = 0x30014;      // size 20, filter width 3
constexpr int32_t SPT_DET_INTENSITY_DEFAULT = 0x60032; // value 50, minimum width 6

// Only -1 counts as unset. A stored 0 is a real choice and is returned: remembered(-1, 5) gives 5,
// remembered(0, 5) gives 0.
int32_t remembered(int32_t saved, int32_t fallback) {
    return saved == -1 ? fallback : saved;
}

// Allocation with the failure noted: the record is finished first, then
// the program ends (see fatal).
struct Maker {
    // Once set it stays set, so a single failure among the many blocks is enough for the final
    // test in zo_info_init.
    int failed = 0;
    // Returns null on failure and lets the caller go on. A caller that uses the block before the
    // final test must check it first.
    void* block(long size, const char* what) {
        void* p = kx_alloc_msg(size);
        if (!p) {
            SLOG("zo_info_init", SLOG_ERROR, "cannot alloc %s (%ld bytes)", what, size);
            failed = 1;
        }
        return p;
    }
    // The memory is only cast to T and no constructor runs, so T has to be a type that works
    // without one.
    template <class T> T* make(const char* what) { return (T*)block(sizeof(T), what); }
    // For objects that other functions allocate, such as regions and standards lists. They do not
    // pass through block, so their failure would otherwise go unnoticed.
    void check(const void* p, const char* what) {
        if (!p) {
            SLOG("zo_info_init", SLOG_ERROR, "cannot make %s", what);
            failed = 1;
        }
    }
};

// fatal: the record could not be made whole: save what the user set, say
// why, and end.
int fatal(ZO_INFO* info) {
    SLOG("zo_info_init", SLOG_ERROR, "out of memory, the program ends");
    // Must come before the exit, which normally does not return. At least one allocation has
    // failed by now, so the writer can meet null block pointers in the record.
    if (s_prefs_writer) s_prefs_writer(info);
    mh_alert(MH_ALERT_ERROR, "%s",
             "The program has run out of memory and cannot go on. It will now close.");
    s_exit(1);
    // Reached only when an installed hook returns. The 0 then becomes the result of zo_info_init.
    SLOG("zo_info_init", SLOG_EXIT, "exit hook returned, 0");
    return 0;
}

// A mask of the low count bits: 3 gives 8 - 1 = 7. The 32 case stands apart because shifting a
// 32-bit value by 32 is undefined in C++.
uint32_t bit_mask(int count) {
    if (count <= 0) return 0;
    if (count >= 32) return 0xFFFFFFFFu;
    return (1u << count) - 1u;
}

} // namespace

ZO_INFO* zo_get_info_ptr() {
    return S_info_ptr;
}

ZO_PREFS_WRITER zo_set_prefs_writer(ZO_PREFS_WRITER writer) {
    ZO_PREFS_WRITER old = s_prefs_writer;
    s_prefs_writer = writer;
    return old;
}

// A null hook is turned into default_exit, so s_exit is never null and fatal can call it without a
// test.
ZO_EXIT_HOOK zo_set_exit_hook(ZO_EXIT_HOOK hook) {
    ZO_EXIT_HOOK old = s_exit;
    s_exit = hook ? hook : default_exit;
    return old;
}

// Takes the address of the caller's pointer so that it can be nulled. A second call on the same
// field then returns at the first test.
void zo_free_image_record(IH_IMAGE** image) {
    if (!image || !*image) return;
    ih_image_reset(*image);
    // Has to happen before the record itself is freed, because the record holds the only pointer
    // used here to reach the zoom image.
    ndvgm_object_free((*image)->zoom_image); // the fresh one the reset made
    kx_free(*image);
    *image = nullptr;
}

void zo_free_background(IMG_BACKGROUND** background) {
    if (!background || !*background) return;
    // The levels go first, since their pointer lives inside the table freed on the next line.
    kx_free((*background)->values);
    kx_free(*background);
    *background = nullptr;
}

// Leaves the block pointers alone and puts -1 in the saved finder settings, which zo_info_init
// later turns into working values through remembered. Run after the preferences were read, it
// would wipe the choices they brought.
void zo_info_defaults(ZO_INFO* info) {
    SLOG("zo_info_defaults", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    info->color_manquant = info->color_bands = info->color_spots = info->color_colonies = 5;

    info->show_annot = 1;
    info->band_stems = 1;
    info->show_band_bounds = 1;
    info->show_band_labels = 0;
    info->spot_circles = 1;
    info->show_spot_bounds = 1;
    info->show_spot_stds = info->show_spot_numbers = info->show_spot_names = 0;
    info->show_blot_axis_labels = 1;
    info->show_blot_cell_labels = 1;
    info->show_blot_cell_names = 0;
    info->colony_circles = 1;
    info->show_colony_numbers = info->show_colony_names = 0;
    info->DASprompt = info->DASdots = info->spot_filtered = 0;

    info->color_curr = 0;
    info->color_stds = info->color_unquant = 1;
    info->color_lanes = info->color_region = 3;
    info->color_filtered = 0;
    info->color_grid = 3;
    info->color_norm = 2;
    info->color_picked = info->color_manual_picked = 4;
    info->band_int_method = 0;

    info->cmap_id = 0;
    info->cmap_level = 50;
    info->cmap_width = 100;
    ih_cmap_set(nullptr, info->cmap_id, info->cmap_level, info->cmap_width);

    // the twelve remembered words from lane_info_a on
    int32_t* remembered_words[] = {
        &info->lane_info_a,      &info->lane_info_b,        &info->remembered_reserved_a,
        &info->band_thick_saved, &info->band_dark_saved,    &info->find_bands_quantify,
        &info->add_band_choice,  &info->spt_det_size_saved, &info->spt_det_intensity_saved,
        &info->find_choice,      &info->add_spot_choice,    &info->remembered_reserved_b};
    // 0 can be a genuine choice, so unset needs a value of its own. Four of these words, the band
    // thickness and darkness and the two spot finder settings, are later tested for -1 by
    // remembered.
    for (int32_t* w : remembered_words)
        *w = -1;
    // Also cleared by zo_info_init, so unlike noquant_cells beside it this flag does not carry
    // over from one image to the next.
    info->man_bg = 0;
    info->noquant_cells = 0;
    info->elisa_algor = 99;
    info->ADcutoff = info->IMCcutoff = info->MKGcutoff = 0;
    info->grid_rows_saved = info->grid_cols_saved = -1;
    info->col_det_size_saved = info->col_det_intensity_saved = -1;
    info->lane_bkgd_a = -1;
    info->lane_profile_a = info->lane_profile_b = info->lane_profile_c = -1;
    info->ln_prf_invlog = 0;
    info->lane_bkgd_b = -1;
    info->interp_mode = 1;
    info->band_asgn_choice = -1;
    info->reserved_flag = -1;

    char* strings[] = {info->std_file_cal,   info->std_file_bands, info->std_file_spots,
                       info->std_file_blots, info->equal_file,     info->loc_images,
                       info->loc_import,     info->loc_repdir,     info->loc_layoutadd,
                       info->dtool_dir};
    // Clearing the first byte is enough for terminated text. The bytes behind it keep whatever
    // they held.
    for (char* s : strings)
        s[0] = 0;
    for (char* name : info->old_names)
        name[0] = 0;
    info->dtool_value = 0;

    info->DTOOL_bBandSize = info->DTOOL_bLowestPts = 0;
    info->bCSVNoCol = info->iCSVColDelim = info->iCSVDecPt = 0;
    info->bTextBandName = 1;
    info->SCAN_Bright = info->SCAN_DPI = info->SCAN_Trans = info->SCAN_Rotate = 0;
    info->SCAN_Rot_Deg = 1;
    info->CAM_AutoExpo = 0;
    info->CAM_ShortExp = 1;
    info->iBackAngle = 30;
    info->iLaneWidth = 100;
    info->SCAN_Width = 21;
    info->SCAN_Length = 26;
    info->CAM_Exposure = 100;
    // The plans that keep finder values (2-D and colony) start with the
    // values a stored plan without them reads back with: an unattended spot
    // finding with a filter width of 0 fails, and the first run of a new
    // installation would be cancelled at its first image.
    for (int i = 0; i < 4; i++) {
        // The kind is asked for rather than read off the index, so the choice follows the plan
        // order that zo_state_plan_kind knows. Plans of other kinds are left as they are.
        const int kind = zo_state_plan_kind(i);
        if (kind == ZO_KIND_2D || kind == ZO_KIND_COLONY)
            zo_plan_unset_defaults(&info->tesk_plans[i]);
    }
    SLOG("zo_info_defaults", SLOG_EXIT, "done");
}

// Works block by block: release the old one, then store the new one or null in the same field.
// Failures are collected in the Maker and acted on once at the end. A null info returns 0 without
// ending the program.
int zo_info_init(ZO_INFO* info) {
    SLOG("zo_info_init", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) {
        SLOG("zo_info_init", SLOG_EXIT, "info NULL, 0");
        return 0;
    }
    Maker m;

    // the current image
    info->img_path[0] = 0;
    info->img_name[0] = 0;
    lookup_free(info->img_int_info);
    info->img_int_info = m.make<IMGINTINFO>("img_int_info");
    kx_free(info->img_info);
    info->img_info = m.make<IMG_INFO>("img_info");
    kx_free(info->img_comments);
    info->img_comments = nullptr;
    zo_free_background(&info->img_background);
    tdi_destroy(&info->img_cache);
    info->img_reserved = 0;
    info->busy = 0;
    zo_free_image_record(&info->img_ptr);
    info->img_ptr = m.make<IH_IMAGE>("img_ptr");
    if (info->img_ptr) {
        ih_image_reset(info->img_ptr);
        // The reset makes the zoom image itself, outside the Maker, so this check is what brings a
        // failure there to the final test.
        m.check(info->img_ptr->zoom_image, "img_ptr->zoom_image");
        info->img_ptr->zoom = info->img_ptr->new_zoom;
    }

    // modes and interaction; analysis_mode and selection_mode are kept
    info->zo_state = info->annot_off = info->bounds_copied = 0;
    info->quantify_on_find = info->img_edited = 0;
    // Not owned by the record, so it is dropped and not freed.
    info->event_point = nullptr;
    int32_t* points[] = {&info->rubber_x,       &info->rubber_y,       &info->drag_x,
                         &info->drag_y,         &info->drag_points[0], &info->drag_points[1],
                         &info->drag_points[2], &info->drag_points[3], &info->drag_prev_x,
                         &info->drag_prev_y,    &info->drag_lane};
    // 0 is a valid image coordinate, so -1 marks a point that is not set.
    for (int32_t* p : points)
        *p = -1;

    // 2-D spots
    info->spot_region_done = info->find_spots_done = info->num_spots = 0;
    info->num_sel_spots = info->num_sel_spot_stds = 0;
    info->mw_net_size = info->pi_net_size = info->spot_edit_word = 0;
    zo_free_region_chain(info->spot_region_hdr);
    info->spot_region_hdr = sp_make_region();
    m.check(info->spot_region_hdr, "spot_region_hdr");
    // A failed allocation does not stop the function here, so the region must be tested before its
    // fields are written.
    if (info->spot_region_hdr) {
        info->spot_region_hdr->radius = 0;
        info->spot_region_hdr->area = 0.0;
    }
    kx_free(info->spot_hdr);
    info->spot_hdr = m.make<SPOT_HDR>("spot_hdr");
    spb_bin_destroy(&info->spot_bin);
    std_release_list(&info->mw);
    std_release_list(&info->pi);
    td_net_free(&info->mw_net);
    td_net_free(&info->pi_net);
    info->mw_int_method = 6;
    info->mw_extrap_method = 2;
    info->mw_precision = 3;
    info->pi_int_method = 5;
    info->pi_extrap_method = 2;
    info->pi_precision = 3;
    // With nothing remembered this becomes 0x30014: the low 16 bits, 0x14, are the minimum size 20
    // and the high 16 bits the filter width 3. A remembered word is taken whole, both halves
    // together.
    info->spt_det_size = remembered(info->spt_det_size_saved, SPT_DET_SIZE_DEFAULT);
    info->spt_det_intensity = remembered(info->spt_det_intensity_saved, SPT_DET_INTENSITY_DEFAULT);

    // colonies
    info->num_sel_regions = 0;
    info->num_colony_regions = 0;
    kx_free(info->colony_hdr);
    info->colony_hdr = m.make<SPOT_HDR>("colony_hdr");
    spb_bin_destroy(&info->colonies);
    kx_free(info->region_hdr);
    info->region_hdr = m.make<REGION_HDR>("region_hdr"); // version and num_regions 0
    zo_free_region_chain(info->regions);                 // the head and any plates left
    info->regions = m.make<SPOT_REGION>("regions");
    // The fallback 10 has a zero high half, which for this field stands for a filter width of 3.
    info->col_det_size = remembered(info->col_det_size_saved, 10);
    info->col_det_intensity = remembered(info->col_det_intensity_saved, 60);

    // blot
    kx_free(info->blot_hdr);
    info->blot_hdr = m.make<BLOT_HDR>("blot_hdr");
    info->define_grid_done = info->man_bg = 0;
    info->num_sel_cells = info->num_sel_blot_stds = 0;
    kx_free(info->grid_points);
    // The constant counts words, not points: 6 words of 4 bytes make 24 bytes, enough for x and y
    // of three corners.
    info->grid_points = (int32_t*)m.block(ZO_GRID_POINTS * sizeof(int32_t), "grid_points");
    info->num_grid_points = 0;
    info->blot_int_method = 1;
    info->blot_extrap_method = 2;
    info->blot_precision = 3;
    for (int32_t& w : info->grid_bg_box)
        w = -1;
    info->grid_rows = info->grid_cols = 0;
    kx_free(info->blot_grid);
    info->blot_grid = nullptr;
    bl_hdr_reset(info->blot_hdr);
    std_release_holder(&info->blot_cstdp);
    // The block is an array with one slot for a list pointer, not a list. It is released through
    // std_release_holder, where the plain lists use std_release_list.
    info->blot_cstdp = (STDLIST**)m.block(sizeof(STDLIST*), "blot_cstdp");

    // bands and lanes
    info->find_bands_done = info->lane_drag_all = info->lane_drag_point = 0;
    info->lane_handle = info->lane_point = 0;
    kx_free(info->block_points);
    // 8 words hold x and y of the four corners of a lane block.
    info->block_points = (int32_t*)m.block(ZO_BLOCK_POINTS * sizeof(int32_t), "block_points");
    info->num_block_points = info->band_word = info->num_sel_bands = info->num_sel_lanes = 0;
    info->curr_coord = info->single_lane_points = info->ref_std_on = 0;
    kx_free(info->band_hdr);
    info->band_hdr = m.make<SPOT_HDR>("band_hdr");
    kx_free(info->lane_hdr);
    info->lane_hdr = m.make<LANE_HDR>("lane_hdr");
    sp_free_list(info->bands);
    info->bands = m.make<SPOT>("bands");
    info->band_edit_word = 0;
    ln_free_lanes(info->lanes);
    info->lanes = m.make<LANE>("lanes");
    for (int32_t& w : info->lane_bounds_words)
        w = 0;
    // The lanes were freed just above, and this pointer may have referred to one of them. It is
    // cleared, not freed, because the record does not own the lane.
    info->edit_lane = nullptr;
    std_release_list(&info->ref_markers);
    std_release_holder(&info->band_stdp);
    info->band_stdp = (STDLIST**)m.block(sizeof(STDLIST*), "band_stdp");
    // the lane editor's blocks of an edit that never ended
    kx_free(info->lane_pts);
    info->lane_pts = nullptr;
    info->num_lane_pts = 0;
    // Frees the array of pointers only. The bands its entries refer to are not released through
    // it.
    kx_free(info->saved_lane_bands);
    info->saved_lane_bands = nullptr;
    info->saved_lane_nbands = 0;
    kx_free(info->saved_center_coords);
    info->saved_center_coords = nullptr;
    info->ref_std_list = nullptr;
    info->band_extrap_method = 2;
    info->decimals = 3;
    info->band_thick = remembered(info->band_thick_saved, 5);
    info->band_dark = remembered(info->band_dark_saved, 10);
    info->ref_std_value = -1.0;
    info->copy_placed = 0;
    // These only refer to bands and spots that belong elsewhere. The old band list is already
    // gone, so keeping the pointers would leave them dangling.
    info->mark_band = info->axes_band = info->mark_spot = info->axes_spot = nullptr;
    info->axes_points[0] = info->axes_points[1] = 0;
    // the selection and the standards work of the last image's bands
    info->curr_band = nullptr;
    info->curr_spot = nullptr;
    info->curr_lane = nullptr;
    info->num_sel_band_stds = info->num_sel_band_lines = 0;
    info->mod_marker = MARKER{};
    // The empty marker would sit at 0, 0, which is a possible position, so x and y are set to -1.0
    // to say that no marker is placed.
    info->mod_marker.x = info->mod_marker.y = -1.0;
    info->recalc_stds = 0;
    info->copy_band = nullptr;

    // the lists being assigned
    STDLIST** assigning[] = {&info->assign_stds, &info->assign_mw, &info->assign_pi};
    for (STDLIST** list : assigning) {
        // The old list is released before its field is overwritten on the next line, since the
        // field is the record's hold on it.
        std_release_list(list);
        *list = std_new_list();
        m.check(*list, "a standards list being assigned");
    }

    // the marking and copying tools
    info->num_mark_points = info->copy_prev_x = info->copy_prev_y = info->copy_index = -1;
    for (int32_t& w : info->tool_words)
        w = -1;
    info->copy_min_x = info->copy_max_x = info->copy_min_y = info->copy_max_y = -1;

    // Testing only here means that each failed block has its own line in the log and the plain
    // fields are all reset before the preferences writer reads the record.
    if (m.failed) return fatal(info);
    SLOG("zo_info_init", SLOG_EXIT, "1");
    return 1;
}

// Leaves img_ptr, img_info and img_int_info null, so code that relies on these blocks must wait
// until zo_info_init has made them again. The lists assign_mw and assign_pi are not touched here;
// zo_info_init releases them.
void zo_misc_destroy(ZO_INFO* info) {
    SLOG("zo_misc_destroy", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    std_release_list(&info->assign_stds);
    lookup_free(info->img_int_info);
    info->img_int_info = nullptr;
    kx_free(info->img_info);
    info->img_info = nullptr;
    kx_free(info->img_comments);
    info->img_comments = nullptr;
    zo_free_background(&info->img_background);
    tdi_destroy(&info->img_cache);
    zo_dib_free(info);
    if (IH_IMAGE* img = info->img_ptr) {
        // the annotation list, then the pixmap; the reset releases the images
        ui_illus_reset(img);
        // The pixmap must go while the display record still exists. Its field is then nulled so
        // that the reset inside zo_free_image_record does not meet a freed pixmap.
        ndres_pixmap_free(img->icon);
        img->icon = nullptr;
    }
    zo_free_image_record(&info->img_ptr);
    SLOG("zo_misc_destroy", SLOG_EXIT, "done");
}

namespace {
ZO_BUSY_POINTER s_busy_pointer = nullptr;
} // namespace

// The flag is raised before the hook runs, so the hook already sees busy as 1. g_bAutoTesk is read
// at each call, so a zo_busy and its zo_unbusy should run under the same value, or the hook hears
// only one of them.
void zo_busy() {
    zo_get_info_ptr()->busy = 1;
    if (!g_bAutoTesk && s_busy_pointer) s_busy_pointer(1);
}

void zo_unbusy() {
    zo_get_info_ptr()->busy = 0;
    if (!g_bAutoTesk && s_busy_pointer) s_busy_pointer(0);
}

// The new hook is not told the present state: installed while busy is 1, it is first called at the
// next zo_busy or zo_unbusy.
ZO_BUSY_POINTER zo_set_busy_pointer(ZO_BUSY_POINTER hook) {
    ZO_BUSY_POINTER previous = s_busy_pointer;
    s_busy_pointer = hook;
    return previous;
}

namespace {
ZO_STATUS_HOOK s_status_hook = nullptr;
ZO_RUN_STATE_HOOK s_run_state_hook = nullptr;
} // namespace

ZO_STATUS_HOOK zo_set_status_hook(ZO_STATUS_HOOK hook) {
    ZO_STATUS_HOOK previous = s_status_hook;
    s_status_hook = hook;
    return previous;
}

void zo_status_text(const char* format, ...) {
    char text[MH_TEXT_SIZE];
    va_list ap;
    va_start(ap, format);
    // A null format gives an empty text, which an installed hook takes as a request to clear the
    // line.
    ndcore_vsprintf(text, sizeof text, format ? format : "", ap);
    va_end(ap);
    if (s_status_hook) {
        // The text lives in this function's stack buffer, so a hook that wants to keep it must
        // copy it before returning.
        s_status_hook(text);
        return;
    }
    SLOG("zo_status_text", SLOG_DETAIL4, "<%s>", text);
    if (g_bLogMH) mh_outlog(text);
}

void zo_status_clear() {
    if (s_status_hook) s_status_hook("");
}

ZO_RUN_STATE_HOOK zo_set_run_state_hook(ZO_RUN_STATE_HOOK hook) {
    ZO_RUN_STATE_HOOK previous = s_run_state_hook;
    s_run_state_hook = hook;
    return previous;
}

int zo_tesk_running() {
    // Any non-zero answer of the hook is brought down to 1, so callers may compare the result with
    // 1.
    return s_run_state_hook ? (s_run_state_hook() ? 1 : 0) : 0;
}

// The new copy is complete before the old comment is freed, so text may be the very pointer
// zo_get_comments returned. With a null text the copy stays null, which removes the comment.
void zo_set_comments(const char* text, int edited) {
    SLOG("zo_set_comments", SLOG_ENTRY, "edited %d", edited);
    ZO_INFO* info = zo_get_info_ptr();
    char* copy = nullptr;
    if (text) {
        size_t n = std::strlen(text);
        // One byte more than the length, for the terminator: "abc" takes 4 bytes. The memcpy below
        // copies that terminator too.
        copy = (char*)kx_alloc_msg((long)n + 1);
        // out of memory: the old comment stays rather than being lost
        if (!copy) {
            SLOG("zo_set_comments", SLOG_EXIT, "no memory, comment kept");
            return;
        }
        std::memcpy(copy, text, n + 1);
    }
    kx_free(info->img_comments);
    info->img_comments = copy;
    // Zero leaves the flag as it was and does not clear it. When the copy could not be allocated
    // this line is not reached, so an unchanged comment does not mark the image as edited.
    if (edited) info->img_edited = 1;
    SLOG("zo_set_comments", SLOG_EXIT, "done");
}

const char* zo_get_comments() {
    // The pointer is good only until the comment is next replaced or freed, by zo_set_comments,
    // zo_info_init or zo_misc_destroy.
    return zo_get_info_ptr()->img_comments;
}

// Clears the field, then puts the value in. Word 0xFF, shift 4, count 3, value 2: the mask is 7,
// clearing 0x70 leaves 0x8F, and adding 0x20 gives 0xAF. Bits that would land above bit 31 are
// lost, so shift 30 with count 4 stores only two.
void ih_put_bits(int32_t* word, int shift, int count, int32_t value) {
    if (!word) return;
    // Keeps the shift within 0 to 31, as a larger one would be undefined: 33 acts as 1 and -1 as
    // 31.
    const unsigned s = (unsigned)shift & 31u;
    const uint32_t mask = bit_mask(count);
    uint32_t w = (uint32_t)*word;
    // The value is masked before it is shifted, so a negative or too large one cannot spill into
    // neighbouring fields: -1 with count 3 stores 7.
    w = (w & ~(mask << s)) | (((uint32_t)value & mask) << s);
    *word = (int32_t)w;
}

// Reads back what ih_put_bits stored, without a sign: 0xAF, shift 4, count 3 gives 0xA & 7 = 2,
// and a -1 stored in 3 bits comes back as 7. A caller that needs negative values from a short
// field must extend the sign itself.
int32_t ih_get_bits(int32_t word, int shift, int count) {
    const unsigned s = (unsigned)shift & 31u;
    // the shift is arithmetic: the sign bit fills the bits above 31
    return (int32_t)((uint32_t)(word >> s) & bit_mask(count));
}
