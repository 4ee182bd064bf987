// zo_state.cpp - the image state and the preferences state of ZO_INFO, and
// the packers of the filter sets and Tesk plans.
//
// The preferences name some plan and filter fields differently from the
// records that hold them. The tables PLAN_FLAGS, PLAN_SIZE, PLAN_FINDER,
// PLAN_TEXTS and FILTER_BITS below are the one place where the two are
// paired (record field, then the preferences' name): the packers and the
// unpackers both walk them, so a field cannot be packed under one pairing
// and read back under another. The pairs, by meaning and size:
//
//   TESK_PLAN field           preferences name
//   twain_source[256]         twain_ds
//   bAutoAcquire              bAutomatic
//   color_choice (0..3)       tesk_channel
//   bInUse                    in_use
//   bUseOffset                use_region_offset
//   EditObjs                  Edit
//   filter_width, min_width,  FW, MinW, MinS, MinV
//   size, intens
//   stdset_names[0], [1]      stdset_name1, stdset_name2 (256 each; 1-D and blot plans)
//   stdset_name2[31]          pref_name (the menu name; 2-D and colony plans)
//
//   FILT_PREFS field          preferences name
//   variable                  sort_by
//   bTooCloseMM               bExcludeMM
//   bStartWithPrefs           extra_flag
//   extra_choice              extra_choice (the reserved setting)
//
// Texts longer than their plan field are not cut: the field is left empty,
// as a cut name would name another data source or plan.

#include "core/info/zo_state.h"

#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "display/ih_cmap.h"

#include <cstring>

namespace {

// Copies settings between the live ZO_INFO record and two saved records, the image state and the
// preferences. Both share helpers for the head, switches, remembered settings and texts, and
// tables of member pointers let saving and loading walk the same rows. The preferences add
// bit-packed words, then four filter sets and four plans, each filed by a kind. For plans that
// kind depends on g_SingleMode, so the mode must be settled before zo_prf_retrieve or zo_prf_init
// runs. Loading a head can also apply the saved colour map at once.
constexpr int ZO_SINGLE_COLONY = SM_COLONY;

// ---------------------------------------------------------------------------
// The fields of ZO_INFO the saved states carry, in their saved order.

using InfoInt = int32_t ZO_INFO::*;

// The position in this table is the position in the saved switches array, so moving a row changes
// what existing records mean. The size is fixed by ZO_STATE_SWITCHES: too many rows do not
// compile, while too few would leave null member pointers for the copy loops to follow.
constexpr InfoInt SWITCHES[ZO_STATE_SWITCHES] = {
    &ZO_INFO::show_annot,
    &ZO_INFO::band_stems,
    &ZO_INFO::show_band_bounds,
    &ZO_INFO::show_band_labels,
    &ZO_INFO::spot_circles,
    &ZO_INFO::show_spot_bounds,
    &ZO_INFO::show_spot_stds,
    &ZO_INFO::show_spot_numbers,
    &ZO_INFO::show_spot_names,
    &ZO_INFO::show_blot_axis_labels,
    &ZO_INFO::show_blot_cell_labels,
    &ZO_INFO::show_blot_cell_names,
    &ZO_INFO::colony_circles,
    &ZO_INFO::show_colony_numbers,
    &ZO_INFO::show_colony_names,
};

// Saved by position like SWITCHES. The first three rows load the colour map values that
// head_to_info tests after its loop over this table, so they have to stay in it for a saved map to
// be applied.
constexpr InfoInt REMEMBERED[ZO_STATE_REMEMBERED] = {
    &ZO_INFO::cmap_id,          &ZO_INFO::cmap_level,         &ZO_INFO::cmap_width,
    &ZO_INFO::lane_info_a,      &ZO_INFO::lane_info_b,        &ZO_INFO::remembered_reserved_a,
    &ZO_INFO::band_thick_saved, &ZO_INFO::band_dark_saved,    &ZO_INFO::find_bands_quantify,
    &ZO_INFO::add_band_choice,  &ZO_INFO::spt_det_size_saved, &ZO_INFO::spt_det_intensity_saved,
};

// The plain words of the head after the two modes, in order.
struct HeadWord {
    // Each row ties one field of the saved head to one field of ZO_INFO. Both are member pointers,
    // so the same row serves the assignment in either direction.
    int32_t ZO_STATE_HEAD::*state;
    InfoInt info;
};
// The order of these rows does not shape the saved record, because each row names its own field of
// ZO_STATE_HEAD. A new plain setting needs a field in both records and one row here, and both
// directions then carry it.
constexpr HeadWord HEAD_WORDS[] = {
    {&ZO_STATE_HEAD::analysis_mode, &ZO_INFO::analysis_mode},
    {&ZO_STATE_HEAD::selection_mode, &ZO_INFO::selection_mode},
    {&ZO_STATE_HEAD::band_int_method, &ZO_INFO::band_int_method},
    {&ZO_STATE_HEAD::band_extrap_method, &ZO_INFO::band_extrap_method},
    {&ZO_STATE_HEAD::decimals, &ZO_INFO::decimals},
    {&ZO_STATE_HEAD::blot_int_method, &ZO_INFO::blot_int_method},
    {&ZO_STATE_HEAD::blot_extrap_method, &ZO_INFO::blot_extrap_method},
    {&ZO_STATE_HEAD::blot_precision, &ZO_INFO::blot_precision},
    {&ZO_STATE_HEAD::mw_int_method, &ZO_INFO::mw_int_method},
    {&ZO_STATE_HEAD::mw_extrap_method, &ZO_INFO::mw_extrap_method},
    {&ZO_STATE_HEAD::mw_precision, &ZO_INFO::mw_precision},
    {&ZO_STATE_HEAD::pi_int_method, &ZO_INFO::pi_int_method},
    {&ZO_STATE_HEAD::pi_extrap_method, &ZO_INFO::pi_extrap_method},
    {&ZO_STATE_HEAD::pi_precision, &ZO_INFO::pi_precision},
};

// A colour word: three colours of 8 bits at bits 0, 8 and 16.
struct ColorWord {
    // The index in colors fixes the place in the word: entry 0 starts at bit 0, entry 1 at bit 8
    // and entry 2 at bit 16. Swapping two entries would swap those colours in records already
    // saved.
    int32_t ZO_STATE_HEAD::*word;
    InfoInt colors[3];
};
constexpr ColorWord SPOT_COLORS = {
    &ZO_STATE_HEAD::spot_colors,
    {&ZO_INFO::color_spots, &ZO_INFO::color_region, &ZO_INFO::color_filtered}};
constexpr ColorWord STDS_COLORS = {
    &ZO_STATE_HEAD::stds_colors,
    {&ZO_INFO::color_stds, &ZO_INFO::color_unquant, &ZO_INFO::color_manquant}};
constexpr ColorWord COLONY_COLORS = {
    &ZO_STATE_HEAD::colony_colors,
    {&ZO_INFO::color_colonies, &ZO_INFO::color_picked, &ZO_INFO::color_manual_picked}};

// Builds the word from zero, so the bits above the third colour stay clear. Colour i is put at bit
// 8 * i with 8 bits; the last one, i = 2, covers bits 16 to 23.
int32_t pack_colors(const ZO_INFO* info, const ColorWord& c) {
    int32_t w = 0;
    for (int i = 0; i < 3; i++)
        ih_put_bits(&w, 8 * i, 8, info->*c.colors[i]);
    return w;
}

// The inverse of pack_colors, reading with the same shifts and widths. The two must change
// together, or saved colours would land in the wrong fields.
void unpack_colors(ZO_INFO* info, const ZO_STATE_HEAD* head, const ColorWord& c) {
    for (int i = 0; i < 3; i++)
        info->*c.colors[i] = ih_get_bits(head->*c.word, 8 * i, 8);
}

// copy_text: a terminated text of at most size - 1 bytes from a field of
// size bytes that may lack its terminator.
void copy_text(char* out, const char* in, size_t size) {
    // Scanning at most size - 1 bytes keeps the read inside a field without a terminator and
    // leaves room for one. A full 31-byte field gives n = 30, so its last byte is replaced by
    // zero. size must be at least 1, as size - 1 would wrap at 0.
    size_t n = strnlen(in, size - 1);
    std::memcpy(out, in, n);
    // Clears the whole tail and not just one byte, so the saved record holds no leftovers of an
    // earlier, longer text. As n is at most size - 1, at least one zero is written.
    std::memset(out + n, 0, size - n);
}

// The texts of both saved states and their ZO_INFO fields.
template <class F> void each_text(ZO_INFO* info, ZO_STATE_TEXTS* t, F f) {
    // f gets the ZO_INFO text, the saved text and the size of the saved field, and decides the
    // direction of the copy. Keeping the pairs in this one list means that a text added here is
    // both saved and loaded, by the image state and by the preferences.
    f(info->std_file_cal, t->std_file_cal, sizeof t->std_file_cal);
    f(info->std_file_bands, t->std_file_bands, sizeof t->std_file_bands);
    f(info->std_file_spots, t->std_file_spots, sizeof t->std_file_spots);
    f(info->std_file_blots, t->std_file_blots, sizeof t->std_file_blots);
    f(info->equal_file, t->equal_file, sizeof t->equal_file);
    for (int i = 0; i < 8; i++)
        f(info->old_names[i], t->old_names[i], sizeof t->old_names[i]);
    f(info->loc_images, t->loc_images, sizeof t->loc_images);
    f(info->loc_import, t->loc_import, sizeof t->loc_import);
}
// each_text passes one size for both sides, taken from the saved field. If the ZO_INFO field were
// smaller, loading would write past its end, so a change of either length has to stop the build
// here.
static_assert(sizeof(ZO_INFO{}.std_file_cal) == ZO_STATE_TEXT);
static_assert(sizeof(ZO_INFO{}.old_names[0]) == ZO_STATE_NAME);
// These two directories are copied outside each_text, with the size of the destination in each
// direction. Equal lengths keep the read within the source field too.
static_assert(sizeof(ZO_INFO{}.loc_repdir) == ZO_STATE_TEXT);
static_assert(sizeof(ZO_INFO{}.dtool_dir) == ZO_STATE_TEXT);

// Saving direction: the lambda's i is the ZO_INFO text and s the saved one, and copy_text takes
// its destination first. info is only read here, but it is not const because each_text also serves
// the loading direction.
void texts_from_info(ZO_INFO* info, ZO_STATE_TEXTS* t) {
    each_text(info, t, [](char* i, char* s, size_t n) { copy_text(s, i, n); });
}
// Loading direction, with the arguments of copy_text swapped. A saved text that lacks its
// terminator still arrives terminated, since copy_text adds one.
void texts_to_info(ZO_INFO* info, ZO_STATE_TEXTS* t) {
    each_text(info, t, [](char* i, char* s, size_t n) { copy_text(i, s, n); });
}

// The head, switches and remembered settings, the same in both records.
void head_from_info(const ZO_INFO* info, ZO_STATE_HEAD* head, int32_t* switches,
                    int32_t* remembered) {
    // The callers hand over the switches and remembered arrays separately because those lie beside
    // the head in each record, not inside it. Both arrays must have room for ZO_STATE_SWITCHES and
    // ZO_STATE_REMEMBERED entries.
    for (const HeadWord& h : HEAD_WORDS)
        head->*h.state = info->*h.info;
    head->color_curr = info->color_curr;
    head->stds_colors = pack_colors(info, STDS_COLORS);
    head->color_bands = info->color_bands;
    head->color_lanes = info->color_lanes;
    head->spot_colors = pack_colors(info, SPOT_COLORS);
    // The grid colour shares its word with three one-bit settings: bits 0 to 7 are the colour, bit
    // 8 DASprompt, bit 9 DASdots and bit 10 spot_filtered. head_to_info repeats these positions as
    // plain numbers, so a change here must be made there as well.
    int32_t grid = 0;
    ih_put_bits(&grid, 0, 8, info->color_grid);
    ih_put_bits(&grid, 8, 1, info->DASprompt);
    ih_put_bits(&grid, 9, 1, info->DASdots);
    ih_put_bits(&grid, 10, 1, info->spot_filtered);
    head->grid_word = grid;
    head->color_norm = info->color_norm;
    head->colony_colors = pack_colors(info, COLONY_COLORS);
    for (int i = 0; i < ZO_STATE_SWITCHES; i++)
        switches[i] = info->*SWITCHES[i];
    for (int i = 0; i < ZO_STATE_REMEMBERED; i++)
        remembered[i] = info->*REMEMBERED[i];
}

// head_to_info: in the order the settings are applied; the colour map is
// applied at once when the saved one is complete.
void head_to_info(ZO_INFO* info, const ZO_STATE_HEAD* head, const int32_t* switches,
                  const int32_t* remembered) {
    // Overwrites the live settings without checking their ranges; the saved values are taken as
    // they come.
    for (const HeadWord& h : HEAD_WORDS)
        info->*h.info = head->*h.state;
    for (int i = 0; i < ZO_STATE_SWITCHES; i++)
        info->*SWITCHES[i] = switches[i];
    info->color_curr = head->color_curr;
    unpack_colors(info, head, SPOT_COLORS);
    unpack_colors(info, head, STDS_COLORS);
    info->color_bands = head->color_bands;
    info->color_lanes = head->color_lanes;
    info->color_grid = ih_get_bits(head->grid_word, 0, 8);
    info->DASprompt = ih_get_bits(head->grid_word, 8, 1);
    info->DASdots = ih_get_bits(head->grid_word, 9, 1);
    info->spot_filtered = ih_get_bits(head->grid_word, 10, 1);
    info->color_norm = head->color_norm;
    unpack_colors(info, head, COLONY_COLORS);
    for (int i = 0; i < ZO_STATE_REMEMBERED; i++)
        info->*REMEMBERED[i] = remembered[i];
    // This has to follow the loop over REMEMBERED, which has just loaded the three values. A -1 in
    // one of them marks the map as incomplete, and then ih_cmap_set is not called, though the
    // three fields of info have already been replaced.
    if (info->cmap_id != -1 && info->cmap_level != -1 && info->cmap_width != -1)
        ih_cmap_set(nullptr, info->cmap_id, info->cmap_level, info->cmap_width);
}

// The lane and finder settings of rows 20 to 22, the same in both records
// but for ln_prf_invlog (whole in the image state, a bit in the preferences).
struct LaneWord {
    // One ZO_INFO field with its place in each of the two saved records. The image state functions
    // use img and the preferences functions use prf, so one row covers four copies.
    int32_t ZO_IMG_STATE::*img;
    int32_t ZO_PRF_STATE::*prf;
    InfoInt info;
};
// A field belongs here only if both records keep it as a whole 32-bit word. ln_prf_invlog is
// handled by hand for that reason: the preferences put it in lane_word.
constexpr LaneWord LANE_WORDS[] = {
    {&ZO_IMG_STATE::grid_rows_saved, &ZO_PRF_STATE::grid_rows_saved, &ZO_INFO::grid_rows_saved},
    {&ZO_IMG_STATE::grid_cols_saved, &ZO_PRF_STATE::grid_cols_saved, &ZO_INFO::grid_cols_saved},
    {&ZO_IMG_STATE::col_det_size_saved, &ZO_PRF_STATE::col_det_size_saved,
     &ZO_INFO::col_det_size_saved},
    {&ZO_IMG_STATE::col_det_intensity_saved, &ZO_PRF_STATE::col_det_intensity_saved,
     &ZO_INFO::col_det_intensity_saved},
    {&ZO_IMG_STATE::lane_bkgd_a, &ZO_PRF_STATE::lane_bkgd_a, &ZO_INFO::lane_bkgd_a},
    {&ZO_IMG_STATE::lane_profile_a, &ZO_PRF_STATE::lane_profile_a, &ZO_INFO::lane_profile_a},
    {&ZO_IMG_STATE::lane_profile_b, &ZO_PRF_STATE::lane_profile_b, &ZO_INFO::lane_profile_b},
    {&ZO_IMG_STATE::lane_profile_c, &ZO_PRF_STATE::lane_profile_c, &ZO_INFO::lane_profile_c},
};

// A saved interp_mode of -1 (never chosen) means the default interpretation.
void fix_interp(int32_t* interp_mode) {
    // Changes the saved record itself, so the callers run it before they copy interp_mode to info.
    // A saved -1 thus arrives as 1, and other values pass unchanged.
    if (*interp_mode == -1) *interp_mode = 1;
}

// ---------------------------------------------------------------------------
// Plans and filter sets: the pairing tables (see the head of the file).

// A packed field of a record: its bits, the preferences' name of the field,
// and the accessors of the record's field.
template <class R> struct Field {
    // shift and count place the field in its packed word, while get and set reach it in the
    // record. pref_name is a label for the reader and takes no part in packing. A field with
    // wide_only set is passed over when pack or unpack is called with wide 0.
    int shift;
    int count;
    const char* pref_name;
    int32_t (*get)(const R*);
    void (*set)(R*, int32_t);
    int wide_only; // 1: only the 2-D and colony kinds store it
};

// The lambdas capture nothing, so they convert to the plain function pointers of Field. Both casts
// are needed because members may have other types than int32_t: get widens to the word's type, and
// set converts back to whatever type the member is declared with.
#define FIELD(R, S, N, member, name, wide)                                                         \
    Field<R> {                                                                                     \
        S, N, name, [](const R* r) { return (int32_t)r->member; },                                 \
            [](R* r, int32_t v) { r->member = (decltype(r->member))v; }, wide                      \
    }

// clang-format off
const Field<TESK_PLAN> PLAN_FLAGS[] = {
    FIELD(TESK_PLAN, ZO_TESK_SWA_S, ZO_TESK_SWA_N, tesk_switch_a, "tesk_switch_a", 0),
    FIELD(TESK_PLAN, ZO_TESK_OFFSET_S, ZO_TESK_OFFSET_N, bUseOffset, "use_region_offset", 0),
    FIELD(TESK_PLAN, ZO_TESK_OBTAIN_S, ZO_TESK_OBTAIN_N, How_obtain, "How_obtain", 0),
    FIELD(TESK_PLAN, ZO_TESK_COMBINE_S, ZO_TESK_COMBINE_N, Combine, "Combine", 0),
    FIELD(TESK_PLAN, ZO_TESK_GRIDDED_S, ZO_TESK_GRIDDED_N, Gridded, "Gridded", 0),
    FIELD(TESK_PLAN, ZO_TESK_INVERT_S, ZO_TESK_INVERT_N, Invert, "Invert", 0),
    FIELD(TESK_PLAN, ZO_TESK_ROTATE_S, ZO_TESK_ROTATE_N, Rotate, "Rotate", 0),
    FIELD(TESK_PLAN, ZO_TESK_FLIP_S, ZO_TESK_FLIP_N, Flip, "Flip", 0),
    FIELD(TESK_PLAN, ZO_TESK_DEFAUTO_S, ZO_TESK_DEFAUTO_N, bDefineAuto, "bDefineAuto", 0),
    FIELD(TESK_PLAN, ZO_TESK_SWC_S, ZO_TESK_SWC_N, tesk_switch_c, "tesk_switch_c", 0),
    FIELD(TESK_PLAN, ZO_TESK_AUTO_S, ZO_TESK_AUTO_N, bAutoAcquire, "bAutomatic", 0),
    FIELD(TESK_PLAN, ZO_TESK_EDIT_S, ZO_TESK_EDIT_N, EditObjs, "Edit", 0),
    FIELD(TESK_PLAN, ZO_TESK_SWD_S, ZO_TESK_SWD_N, tesk_switch_d, "tesk_switch_d", 0),
    FIELD(TESK_PLAN, ZO_TESK_MM_S, ZO_TESK_MM_N, bSizeInMM, "bSizeInMM", 0),
    FIELD(TESK_PLAN, ZO_TESK_REPORT_S, ZO_TESK_REPORT_N, Report_type, "Report_type", 0),
    FIELD(TESK_PLAN, ZO_TESK_OVERWRITE_S, ZO_TESK_OVERWRITE_N, bOverwrite, "bOverwrite", 0),
    FIELD(TESK_PLAN, ZO_TESK_CHANNEL_S, ZO_TESK_CHANNEL_N, color_choice, "tesk_channel", 0),
    FIELD(TESK_PLAN, ZO_TESK_FILTER_S, ZO_TESK_FILTER_N, Filter, "Filter", 0),
    FIELD(TESK_PLAN, ZO_TESK_COMMENTS_S, ZO_TESK_COMMENTS_N, Comments, "Comments", 0),
    FIELD(TESK_PLAN, ZO_TESK_PICKED_S, ZO_TESK_PICKED_N, MarkPicked, "MarkPicked", 0),
};

// The first three rows apply to each kind of plan, the rest only to the 2-D and colony kinds. For
// 1-D and blot plans the wide-only bits are saved as zero and are ignored on loading.
const Field<TESK_PLAN> PLAN_SIZE[] = {
    FIELD(TESK_PLAN, ZO_SIZE_DEFINE_S, ZO_SIZE_DEFINE_N, iDefineSize, "iDefineSize", 0),
    FIELD(TESK_PLAN, ZO_SIZE_IMAGES_S, ZO_SIZE_IMAGES_N, iNumImages, "iNumImages", 0),
    FIELD(TESK_PLAN, ZO_SIZE_INUSE_S, ZO_SIZE_INUSE_N, bInUse, "in_use", 0),
    FIELD(TESK_PLAN, ZO_SIZE_SAVE_S, ZO_SIZE_SAVE_N, ucDataSave, "ucDataSave", 1),
    FIELD(TESK_PLAN, ZO_SIZE_DELAY_S, ZO_SIZE_DELAY_N, ucDelay, "ucDelay", 1),
    FIELD(TESK_PLAN, ZO_SIZE_EXIT_S, ZO_SIZE_EXIT_N, bExitWhenDone, "bExitWhenDone", 1),
    FIELD(TESK_PLAN, ZO_SIZE_EDITFILT_S, ZO_SIZE_EDITFILT_N, bEditFiltered, "bEditFiltered", 1),
    FIELD(TESK_PLAN, ZO_SIZE_DETECT_S, ZO_SIZE_DETECT_N, Detect, "Detect", 1),
    FIELD(TESK_PLAN, ZO_SIZE_REPSW_S, ZO_SIZE_REPSW_N, report_switch, "report_switch", 1),
};

// Each row is wide-only, and the callers also skip this table for 1-D and blot plans, whose finder
// word is saved as 0.
const Field<TESK_PLAN> PLAN_FINDER[] = {
    FIELD(TESK_PLAN, ZO_FINDER_FW_S, ZO_FINDER_FW_N, filter_width, "FW", 1),
    FIELD(TESK_PLAN, ZO_FINDER_MINW_S, ZO_FINDER_MINW_N, min_width, "MinW", 1),
    FIELD(TESK_PLAN, ZO_FINDER_MINS_S, ZO_FINDER_MINS_N, size, "MinS", 1),
    FIELD(TESK_PLAN, ZO_FINDER_MINV_S, ZO_FINDER_MINV_N, intens, "MinV", 1),
};

// The filter word but the measure use flags (zo_prf_filter_pack).
const Field<FILT_PREFS> FILTER_BITS[] = {
    FIELD(FILT_PREFS, ZO_FILT_INIT_S, ZO_FILT_INIT_N, bInitialized, "bInitialized", 0),
    FIELD(FILT_PREFS, ZO_FILT_ASC_S, ZO_FILT_ASC_N, bAscending, "bAscending", 0),
    FIELD(FILT_PREFS, ZO_FILT_USECOUNT_S, ZO_FILT_USECOUNT_N, bUseCount, "bUseCount", 0),
    FIELD(FILT_PREFS, ZO_FILT_EXTRA_S, ZO_FILT_EXTRA_N, extra_choice, "extra_choice", 0),
    FIELD(FILT_PREFS, ZO_FILT_COUNT_S, ZO_FILT_COUNT_N, count, "count", 0),
    FIELD(FILT_PREFS, ZO_FILT_SORT_S, ZO_FILT_SORT_N, variable, "sort_by", 0),
    FIELD(FILT_PREFS, ZO_FILT_TOOCLOSE_S, ZO_FILT_TOOCLOSE_N, bUseTooClose, "bUseTooClose", 0),
    FIELD(FILT_PREFS, ZO_FILT_MM_S, ZO_FILT_MM_N, bTooCloseMM, "bExcludeMM", 0),
    FIELD(FILT_PREFS, ZO_FILT_FLAG_S, ZO_FILT_FLAG_N, bStartWithPrefs, "extra_flag", 0),
};
// clang-format on
#undef FIELD

// A plan text: the preferences' name of the slot and the plan's field.
struct PlanText {
    // field returns the start of the plan's text and size its full length with the terminator. The
    // accessor takes a non-const plan because zo_prf_tesk_init writes through it. pref_name
    // appears in the trace lines.
    const char* pref_name;
    char* (*field)(TESK_PLAN*);
    size_t size;
};
// The row number is the slot in the saved texts array. Slot 0 is the same in both tables, but
// slots 1 and 2 hold other fields in WIDE_TEXTS, so a plan must be loaded with the kind it was
// saved with.
const PlanText NARROW_TEXTS[3] = {
    {"twain_ds", [](TESK_PLAN* p) { return p->twain_source; }, sizeof(TESK_PLAN{}.twain_source)},
    {"stdset_name1", [](TESK_PLAN* p) { return p->stdset_names[0]; },
     sizeof(TESK_PLAN{}.stdset_names[0])},
    {"stdset_name2", [](TESK_PLAN* p) { return p->stdset_names[1]; },
     sizeof(TESK_PLAN{}.stdset_names[1])},
};
// Slot 2 goes to stdset_name2, which is much shorter than a saved slot. That is why
// zo_prf_tesk_retrieve clears the rest of the slot and zo_prf_tesk_init tests the length before it
// copies.
const PlanText WIDE_TEXTS[3] = {
    {"twain_ds", [](TESK_PLAN* p) { return p->twain_source; }, sizeof(TESK_PLAN{}.twain_source)},
    {"root_name", [](TESK_PLAN* p) { return p->root_name; }, sizeof(TESK_PLAN{}.root_name)},
    // the menu name; the trace keeps its older name
    {"stdset_name2", [](TESK_PLAN* p) { return p->stdset_name2; },
     sizeof(TESK_PLAN{}.stdset_name2)},
};
// zo_prf_tesk_retrieve clears ZO_STATE_TEXT - size bytes after each text. With a plan field larger
// than the slot, that unsigned difference would wrap to a huge length, so the build stops first.
static_assert(sizeof(TESK_PLAN{}.twain_source) <= ZO_STATE_TEXT);
static_assert(sizeof(TESK_PLAN{}.stdset_names[0]) <= ZO_STATE_TEXT);

// The 2-D and colony kinds keep the finder, the whole size word and the
// root and menu names.
int wide_kind(int kind) {
    // The result selects the text table, the wide-only fields and the use of the finder word, in
    // saving and loading alike. A kind outside the known ones counts as narrow.
    return kind == ZO_KIND_2D || kind == ZO_KIND_COLONY;
}

// Starts from a zero word, so the bits of skipped fields and those that no row claims are zero.
// The ranges of the rows in a table must not overlap, as they all share this one word.
template <class R> int32_t pack(const Field<R>* fields, size_t n, const R* r, int wide) {
    int32_t w = 0;
    for (size_t i = 0; i < n; i++)
        if (wide || !fields[i].wide_only)
            ih_put_bits(&w, fields[i].shift, fields[i].count, fields[i].get(r));
    return w;
}

// Skipped fields keep the value the record already had; they are not reset. Loading a 1-D plan
// therefore leaves its ucDelay, for example, as it was before the call.
template <class R> void unpack(const Field<R>* fields, size_t n, int32_t w, R* r, int wide) {
    for (size_t i = 0; i < n; i++)
        if (wide || !fields[i].wide_only)
            fields[i].set(r, ih_get_bits(w, fields[i].shift, fields[i].count));
}

// A filter set's slot and too-close group by kind; -1 for a bad kind.
int filter_slot(int kind) {
    // The slots follow the position of the sets, while the kinds are numbered with colony before
    // blot, so the last two entries are crossed. A blot set, kind 3, gets slot 2, and a colony
    // set, kind 2, gets slot 3.
    static const int slots[4] = {0, 1, 3, 2}; // kinds 1-D, 2-D, colony, blot
    return kind >= 0 && kind < 4 ? slots[kind] : -1;
}
// The groups have an order of their own with 2-D first, so the slot number cannot stand in for the
// group: a 1-D set uses slot 0 but group 1. This rejects the same kinds as filter_slot, so callers
// need to test only one of the two results.
int filter_group(int kind) {
    static const int groups[4] = {1, 0, 3, 2}; // groups are 2-D, 1-D, blot, colony
    return kind >= 0 && kind < 4 ? groups[kind] : -1;
}

// The kinds of the sets by position: 1-D, 2-D, blot, colony.
constexpr int POSITION_KIND[4] = {ZO_KIND_1D, ZO_KIND_2D, ZO_KIND_BLOT, ZO_KIND_COLONY};

// Reads the global at each call and keeps no copy, so the set names and plan kinds follow a change
// of mode immediately.
int colony_single() {
    return g_SingleMode == ZO_SINGLE_COLONY;
}

} // namespace

// Gives each of the four positions its own kind and therefore its own filter slot: position 2 is
// the blot kind, which filter_slot turns back into slot 2. An index outside 0 to 3 gives the
// colony kind.
int zo_state_filter_kind(int i) {
    // in colony single mode too: each set keeps the slot of its position
    return i >= 0 && i < 4 ? POSITION_KIND[i] : ZO_KIND_COLONY;
}

// Unlike the filter kind, this one follows the mode. In colony single mode all four plans are
// colony plans, so each of them keeps its finder values, root name and menu name. They cannot
// overwrite one another, as plans are saved by position and not by kind.
int zo_state_plan_kind(int i) {
    if (colony_single()) return ZO_KIND_COLONY;
    return i >= 0 && i < 4 ? POSITION_KIND[i] : ZO_KIND_COLONY;
}

// The result is a static text that the caller must not free, and an index outside 0 to 3 gives an
// empty one. In this file the names serve the trace lines only; the slots come from the kinds.
const char* zo_state_set_name(int i) {
    static const char* const normal[4] = {"1-D", "2-D", "Blot", "Colony"};
    static const char* const colony[4] = {"F7", "F8", "F9", "F10"};
    if (i < 0 || i >= 4) return "";
    return colony_single() ? colony[i] : normal[i];
}

// ---------------------------------------------------------------------------
// Image state

void zo_state_retrieve(ZO_INFO* info, ZO_IMG_STATE* state) {
    SLOG("zo_state_retrieve", SLOG_ENTRY, "info %p state %p", (void*)info, (void*)state);
    if (!info || !state) {
        SLOG("zo_state_retrieve", SLOG_EXIT, "NULL ptr info 0p%p, state 0p%p", (void*)info,
             (void*)state);
        return;
    }
    ZO_STATE_HEAD* head = &state->head;
    // The reserved fields have no source in ZO_INFO. Setting them to zero makes the record
    // independent of what the caller's memory held before.
    head->reserved_real = 0.0;
    std::memset(head->reserved, 0, sizeof head->reserved);
    head->reserved_a = head->reserved_b[0] = head->reserved_b[1] = 0;
    state->reserved_c = 0;
    head_from_info(info, head, state->switches, state->remembered);
    state->find_choice = 0;
    // The word is cleared first because ih_put_bits sets just the named bits; the others would
    // otherwise keep the old content of the record.
    ih_put_bits(&state->find_choice, 0, 1, info->find_choice);
    state->add_spot_choice = 0;
    ih_put_bits(&state->add_spot_choice, 0, 1, info->add_spot_choice);
    // Three settings share this word: man_bg at bit 0, noquant_cells at bit 1 and elisa_algor in
    // the 8 bits from 2 to 9. zo_state_init reads them back with the same numbers.
    int32_t grid_type = 0;
    ih_put_bits(&grid_type, 0, 1, info->man_bg);
    ih_put_bits(&grid_type, 1, 1, info->noquant_cells);
    ih_put_bits(&grid_type, 2, 8, info->elisa_algor);
    state->def_grid_type = grid_type;
    for (const LaneWord& l : LANE_WORDS)
        state->*l.img = info->*l.info;
    state->ln_prf_invlog = info->ln_prf_invlog;
    state->interp_mode = info->interp_mode;
    state->band_asgn_choice = info->band_asgn_choice;
    state->reserved_flag = info->reserved_flag;
    texts_from_info(info, &state->texts);
    state->dtool_value = info->dtool_value;
    copy_text(state->dtool_dir, info->dtool_dir, sizeof state->dtool_dir);
    SLOG("zo_state_retrieve", SLOG_EXIT, "mode %d", head->analysis_mode);
}

// Copies an image state into info. A null argument leaves info untouched. The state is not const
// because a saved interp_mode of -1 is corrected in place before it is copied.
void zo_state_init(ZO_INFO* info, ZO_IMG_STATE* state) {
    SLOG("zo_state_init", SLOG_ENTRY, "info %p state %p", (void*)info, (void*)state);
    if (!info || !state) {
        SLOG("zo_state_init", SLOG_EXIT, "NULL ptr info 0p%p, state 0p%p", (void*)info,
             (void*)state);
        return;
    }
    head_to_info(info, &state->head, state->switches, state->remembered);
    info->man_bg = ih_get_bits(state->def_grid_type, 0, 1);
    info->noquant_cells = ih_get_bits(state->def_grid_type, 1, 1);
    info->elisa_algor = ih_get_bits(state->def_grid_type, 2, 8);
    for (const LaneWord& l : LANE_WORDS)
        info->*l.info = state->*l.img;
    info->ln_prf_invlog = state->ln_prf_invlog;
    fix_interp(&state->interp_mode);
    info->interp_mode = state->interp_mode;
    info->band_asgn_choice = state->band_asgn_choice;
    info->reserved_flag = state->reserved_flag;
    texts_to_info(info, &state->texts);
    SLOG("zo_state_init", SLOG_EXIT, "mode %d", info->analysis_mode);
}

// ---------------------------------------------------------------------------
// Filter sets

int32_t zo_prf_filter_pack(const FILT_PREFS* filt) {
    if (!filt) return 0;
    // Each row of FILTER_BITS has wide_only 0, so the last argument drops nothing. The result
    // lacks the use flags of the measures, which zo_prf_filter_retrieve adds to the word
    // afterwards.
    return pack(FILTER_BITS, std::size(FILTER_BITS), filt, 1);
}

// Files one filter set by its kind: the packed word and the measure ranges go to its slot, the
// too-close distance to its group. With a null pointer or an unknown kind, nothing in prf changes.
void zo_prf_filter_retrieve(const char* name, int kind, FILT_PREFS* filt, ZO_PRF_STATE* prf) {
    SLOG("zo_prf_filter_retrieve", SLOG_ENTRY, "<%s> kind %d", name ? name : "", kind);
    int slot = filter_slot(kind), group = filter_group(kind);
    if (!filt || !prf || slot < 0) {
        SLOG("zo_prf_filter_retrieve", SLOG_EXIT, "nothing to store (kind %d)", kind);
        return;
    }
    ZO_PRF_FILTER* f = &prf->filters[slot];
    int32_t word = zo_prf_filter_pack(filt);
    for (int m = 0; m < ZO_STATE_MEASURES; m++) {
        // Measure m has its use flag at bit ZO_FILT_USE_S + m, so measure 2 sits two bits above
        // the first. The ranges are saved for unused measures too, so switching one off does not
        // lose its limits.
        ih_put_bits(&word, ZO_FILT_USE_S + m, 1, filt->measure[m].bInUse);
        f->range[m][0] = filt->measure[m].min;
        f->range[m][1] = filt->measure[m].max;
    }
    f->word = word;
    prf->groups[group].too_close = filt->too_close;
    SLOG("zo_prf_filter_retrieve", SLOG_EXIT, "slot %d word 0x%x too_close %d", slot,
         (unsigned)word, filt->too_close);
}

// Reads back what zo_prf_filter_retrieve stored for the same kind. Several sets may be loaded from
// one slot, as prf is only read; zo_prf_init relies on this for older files in colony single mode.
void zo_prf_filter_init(const char* name, int kind, FILT_PREFS* filt, ZO_PRF_STATE* prf) {
    SLOG("zo_prf_filter_init", SLOG_ENTRY, "<%s> kind %d", name ? name : "", kind);
    int slot = filter_slot(kind), group = filter_group(kind);
    if (!filt || !prf || slot < 0) {
        SLOG("zo_prf_filter_init", SLOG_EXIT, "nothing to read (kind %d)", kind);
        return;
    }
    const ZO_PRF_FILTER* f = &prf->filters[slot];
    unpack(FILTER_BITS, std::size(FILTER_BITS), f->word, filt, 1);
    // This must come after unpack, which has just written extra_choice from the word. A set that
    // was never initialised gets 3 here, whatever its saved bits say.
    if (!filt->bInitialized) filt->extra_choice = 3;
    for (int m = 0; m < ZO_STATE_MEASURES; m++) {
        filt->measure[m].bInUse = ih_get_bits(f->word, ZO_FILT_USE_S + m, 1);
        filt->measure[m].min = f->range[m][0];
        filt->measure[m].max = f->range[m][1];
    }
    filt->too_close = prf->groups[group].too_close;
    SLOG("zo_prf_filter_init", SLOG_EXIT, "slot %d word 0x%x too_close %d", slot, (unsigned)f->word,
         filt->too_close);
}

// ---------------------------------------------------------------------------
// Tesk plans

int32_t zo_prf_tesk_pack(const TESK_PLAN* plan) {
    if (!plan) return 0;
    // PLAN_FLAGS has no wide-only rows, so this word means the same for each kind of plan and the
    // kind is not needed.
    return pack(PLAN_FLAGS, std::size(PLAN_FLAGS), plan, 1);
}

// The inverse of zo_prf_tesk_pack. It writes only the fields listed in PLAN_FLAGS and leaves the
// sizes, finder values and texts of the plan alone; a null plan is ignored.
void zo_prfflags_to_tesk(int32_t flags, TESK_PLAN* plan) {
    if (plan) unpack(PLAN_FLAGS, std::size(PLAN_FLAGS), flags, plan, 1);
}

// Saves one plan as three words and three texts. The kind must be the one later given to
// zo_prf_tesk_init: slot 1 of a 1-D plan holds stdset_names[0], which a wide kind would read back
// as root_name.
void zo_prf_tesk_retrieve(const char* name, int kind, const TESK_PLAN* plan, int32_t* flags,
                          int32_t* size, int32_t* finder, char texts[3][ZO_STATE_TEXT]) {
    SLOG("zo_prf_tesk_retrieve", SLOG_ENTRY, "<%s> kind %d", name ? name : "", kind);
    if (!plan || !flags || !size || !finder || !texts) {
        SLOG("zo_prf_tesk_retrieve", SLOG_EXIT, "NULL ptr");
        return;
    }
    int wide = wide_kind(kind);
    *flags = zo_prf_tesk_pack(plan);
    *size = pack(PLAN_SIZE, std::size(PLAN_SIZE), plan, wide);
    *finder = wide ? pack(PLAN_FINDER, std::size(PLAN_FINDER), plan, 1) : 0;
    const PlanText* t = wide ? WIDE_TEXTS : NARROW_TEXTS;
    // The const_cast only satisfies the shared accessor; the plan is not written here. For a
    // 31-byte field, copy_text fills bytes 0 to 30 of the slot, and the memset after it clears
    // everything from byte 31 on.
    for (int i = 0; i < 3; i++) {
        // the plan's field is no larger than the slot
        copy_text(texts[i], t[i].field(const_cast<TESK_PLAN*>(plan)), t[i].size);
        std::memset(texts[i] + t[i].size, 0, ZO_STATE_TEXT - t[i].size);
        SLOG("zo_prf_tesk_retrieve", SLOG_DETAIL4, "%s <%s>", t[i].pref_name, texts[i]);
    }
    SLOG("zo_prf_tesk_retrieve", SLOG_EXIT, "flags 0x%x size 0x%x finder 0x%x", (unsigned)*flags,
         (unsigned)*size, (unsigned)*finder);
}

// Replaces zeros only, so a value that was really chosen stays. A plan with all six fields at 0
// comes out with finder values 4, 6, 10 and 30, a size of 1 and 1 image. The consequence is that 0
// cannot be kept as a setting in a plan that passes through here.
void zo_plan_unset_defaults(TESK_PLAN* plan) {
    if (!plan) return;
    // a finder value or size never chosen is the panel's default
    if (plan->filter_width == 0) plan->filter_width = 4;
    if (plan->min_width == 0) plan->min_width = 6;
    if (plan->size == 0) plan->size = 10;
    if (plan->intens == 0) plan->intens = 30;
    if (plan->iDefineSize == 0) plan->iDefineSize = 1;
    if (plan->iNumImages == 0) plan->iNumImages = 1;
}

// Loads one plan from the words and texts that zo_prf_tesk_retrieve made. For 1-D and blot plans
// the finder word is ignored, and the finder fields and wide-only sizes of the plan stay as they
// were.
void zo_prf_tesk_init(const char* name, int kind, TESK_PLAN* plan, int32_t flags, int32_t size,
                      int32_t finder, const char texts[3][ZO_STATE_TEXT]) {
    SLOG("zo_prf_tesk_init", SLOG_ENTRY, "<%s> kind %d", name ? name : "", kind);
    if (!plan || !texts) {
        SLOG("zo_prf_tesk_init", SLOG_EXIT, "NULL ptr");
        return;
    }
    int wide = wide_kind(kind);
    unpack(PLAN_SIZE, std::size(PLAN_SIZE), size, plan, wide);
    if (wide) {
        unpack(PLAN_FINDER, std::size(PLAN_FINDER), finder, plan, 1);
        // Has to follow both unpack calls, because they would put the saved zeros back over the
        // defaults.
        zo_plan_unset_defaults(plan);
        plan->tesk_clear_word = 0;
        SLOG("zo_prf_tesk_init", SLOG_DETAIL4,
             "ucDataSave %d, ucDelay %d, bExitWhenDone %d, bEditFiltered %d", plan->ucDataSave,
             plan->ucDelay, plan->bExitWhenDone, plan->bEditFiltered);
    }
    const PlanText* t = wide ? WIDE_TEXTS : NARROW_TEXTS;
    for (int i = 0; i < 3; i++) {
        char* field = t[i].field(plan);
        // The limit keeps the scan inside a slot that has no terminator. Such a slot gives n =
        // ZO_STATE_TEXT, which fails the test below and empties the field. For the 31-byte menu
        // name, 30 characters still fit with their terminator, and 31 do not.
        size_t n = strnlen(texts[i], ZO_STATE_TEXT);
        if (n < t[i].size) {
            std::memcpy(field, texts[i], n);
            std::memset(field + n, 0, t[i].size - n);
        } else {
            std::memset(field, 0, t[i].size); // a cut text would name something else
            SLOG("zo_prf_tesk_init", SLOG_WARNING, "%s of %zu characters does not fit, emptied",
                 t[i].pref_name, n);
        }
        SLOG("zo_prf_tesk_init", SLOG_DETAIL4, "%s <%s>", t[i].pref_name, field);
    }
    zo_prfflags_to_tesk(flags, plan);
    SLOG("zo_prf_tesk_init", SLOG_EXIT, "flags 0x%x size 0x%x finder 0x%x", (unsigned)flags,
         (unsigned)size, (unsigned)finder);
}

// ---------------------------------------------------------------------------
// Preferences state

namespace {

// toggle_bit: a remembered toggle as its one stored bit; never set (-1) is
// off.
int32_t toggle_bit(int32_t choice) {
    // Only a value of exactly 1 sets the bit. Passing the toggle on directly would store a bit of
    // -1 instead of a plain off.
    return choice == 1 ? 1 : 0;
}

} // namespace

// Fills the whole preferences record from info and returns 0 only for a null argument, in which
// case zo_prep_prefs_and_write reports a failed save and writes no preferences file. Each packed
// word is built in a local that starts at zero and is stored once complete.
int zo_prf_retrieve(ZO_INFO* info, ZO_PRF_STATE* prf) {
    SLOG("zo_prf_retrieve", SLOG_ENTRY, "info %p prf %p", (void*)info, (void*)prf);
    if (!info || !prf) {
        SLOG("zo_prf_retrieve", SLOG_EXIT, "FALSE: NULL ptr info 0p%p, state 0p%p", (void*)info,
             (void*)prf);
        return 0;
    }
    ZO_STATE_HEAD* head = &prf->head;
    head->reserved_real = 0.0;
    std::memset(head->reserved, 0, sizeof head->reserved);
    head->reserved_a = head->reserved_b[0] = head->reserved_b[1] = 0;
    head_from_info(info, head, prf->switches, prf->remembered);

    // The find and add-spot toggles keep one bit each: a toggle the user
    // never set (-1) is kept off, so that it does not come back ticked.
    int32_t scan = 0;
    ih_put_bits(&scan, ZO_SCAN_FIND_S, ZO_SCAN_FIND_N, toggle_bit(info->find_choice));
    ih_put_bits(&scan, ZO_SCAN_TRANS_S, ZO_SCAN_TRANS_N, info->SCAN_Trans);
    ih_put_bits(&scan, ZO_SCAN_DPI_S, ZO_SCAN_DPI_N, info->SCAN_DPI);
    // The brightness is stored with ZO_SCAN_BRIGHT_OFFSET added, and zo_prf_init takes the same
    // offset off again. Changing the constant would shift the brightness in existing files.
    ih_put_bits(&scan, ZO_SCAN_BRIGHT_S, ZO_SCAN_BRIGHT_N,
                info->SCAN_Bright + ZO_SCAN_BRIGHT_OFFSET);
    ih_put_bits(&scan, ZO_SCAN_ROTATE_S, ZO_SCAN_ROTATE_N, info->SCAN_Rotate);
    ih_put_bits(&scan, ZO_SCAN_ROTDEG_S, ZO_SCAN_ROTDEG_N, info->SCAN_Rot_Deg);
    ih_put_bits(&scan, ZO_SCAN_WIDTH_S, ZO_SCAN_WIDTH_N, info->SCAN_Width);
    ih_put_bits(&scan, ZO_SCAN_LENGTH_S, ZO_SCAN_LENGTH_N, info->SCAN_Length);
    prf->scanner_word = scan;

    // This word does not hold camera settings alone: the add-spot toggle and SCAN_Color are in it
    // as well. zo_prf_init has to read both from here and not from the scanner word.
    int32_t cam = 0;
    ih_put_bits(&cam, ZO_CAM_ADDSPOT_S, ZO_CAM_ADDSPOT_N, toggle_bit(info->add_spot_choice));
    ih_put_bits(&cam, ZO_CAM_EXPO_S, ZO_CAM_EXPO_N, info->CAM_Exposure);
    ih_put_bits(&cam, ZO_CAM_AUTO_S, ZO_CAM_AUTO_N, info->CAM_AutoExpo);
    ih_put_bits(&cam, ZO_CAM_SHORT_S, ZO_CAM_SHORT_N, info->CAM_ShortExp);
    ih_put_bits(&cam, ZO_CAM_SCANCOL_S, ZO_CAM_SCANCOL_N, info->SCAN_Color);
    ih_put_bits(&cam, ZO_CAM_COLOR_S, ZO_CAM_COLOR_N, info->CAM_Color);
    prf->camera_word = cam;

    int32_t cut = 0;
    ih_put_bits(&cut, ZO_CUT_RESERVED_S, ZO_CUT_RESERVED_N, info->remembered_reserved_b);
    ih_put_bits(&cut, ZO_CUT_AD_S, ZO_CUT_AD_N, info->ADcutoff);
    ih_put_bits(&cut, ZO_CUT_IMC_S, ZO_CUT_IMC_N, info->IMCcutoff);
    ih_put_bits(&cut, ZO_CUT_MKG_S, ZO_CUT_MKG_N, info->MKGcutoff);
    prf->cutoff_word = cut;

    for (const LaneWord& l : LANE_WORDS)
        prf->*l.prf = info->*l.info;
    // ln_prf_invlog is one of several fields packed into this word, whereas the image state gives
    // it a word of its own.
    int32_t lane = 0;
    ih_put_bits(&lane, ZO_LANE_INVLOG_S, ZO_LANE_INVLOG_N, info->ln_prf_invlog);
    ih_put_bits(&lane, ZO_LANE_BANDSIZE_S, ZO_LANE_BANDSIZE_N, info->DTOOL_bBandSize);
    ih_put_bits(&lane, ZO_LANE_LOWEST_S, ZO_LANE_LOWEST_N, info->DTOOL_bLowestPts);
    ih_put_bits(&lane, ZO_LANE_ANGLE_S, ZO_LANE_ANGLE_N, info->iBackAngle);
    ih_put_bits(&lane, ZO_LANE_WIDTH_S, ZO_LANE_WIDTH_N, info->iLaneWidth);
    prf->lane_word = lane;
    prf->interp_mode = info->interp_mode;
    prf->band_asgn_choice = info->band_asgn_choice;

    int32_t rep = 0;
    // The image state keeps reserved_flag whole, but here it is a field of the report word. It
    // therefore falls under the ZO_REPORT_LEGACY case when it is loaded.
    ih_put_bits(&rep, ZO_REP_RESERVED_S, ZO_REP_RESERVED_N, info->reserved_flag);
    ih_put_bits(&rep, ZO_REP_NOCOL_S, ZO_REP_NOCOL_N, info->bCSVNoCol);
    ih_put_bits(&rep, ZO_REP_DELIM_S, ZO_REP_DELIM_N, info->iCSVColDelim);
    ih_put_bits(&rep, ZO_REP_DECPT_S, ZO_REP_DECPT_N, info->iCSVDecPt);
    ih_put_bits(&rep, ZO_REP_BANDNAME_S, ZO_REP_BANDNAME_N, info->bTextBandName);
    ih_put_bits(&rep, ZO_REP_SQMM_S, ZO_REP_SQMM_N, info->bHM_AreaInSqMM);
    ih_put_bits(&rep, ZO_REP_MMLINE_S, ZO_REP_MMLINE_N, info->iHM_MMLine);
    ih_put_bits(&rep, ZO_REP_REDCUT_S, ZO_REP_REDCUT_N, info->iHM_RedCutoff);
    prf->report_word = rep;

    texts_from_info(info, &prf->texts);
    // loc_repdir is not in each_text because the image state functions do not carry it, so it is
    // copied here and in zo_prf_init.
    copy_text(prf->loc_repdir, info->loc_repdir, sizeof prf->loc_repdir);
    prf->dtool_value = info->dtool_value;
    copy_text(prf->dtool_dir, info->dtool_dir, sizeof prf->dtool_dir);

    for (int i = 0; i < 4; i++)
        zo_prf_filter_retrieve(zo_state_set_name(i), zo_state_filter_kind(i), &info->filt_prefs[i],
                               prf);
    // The plan record is chosen by position i, while the kind only decides how its fields are
    // used. This differs from the filter sets above, where the kind picks the slot.
    for (int i = 0; i < 4; i++) {
        ZO_PRF_PLAN* p = &prf->plans[i];
        zo_prf_tesk_retrieve(zo_state_set_name(i), zo_state_plan_kind(i), &info->tesk_plans[i],
                             &p->flags, &p->size, &p->finder, p->texts);
    }
    SLOG("zo_prf_retrieve", SLOG_EXIT, "1");
    return 1;
}

// Loads the preferences into info, reversing zo_prf_retrieve with the same shift and count
// constants. Numbers and texts are copied, so info keeps no pointer into prf and the caller may
// free the record afterwards. A null argument leaves info as it is.
void zo_prf_init(ZO_INFO* info, ZO_PRF_STATE* prf) {
    SLOG("zo_prf_init", SLOG_ENTRY, "info %p prf %p", (void*)info, (void*)prf);
    if (!info || !prf) {
        SLOG("zo_prf_init", SLOG_EXIT, "NULL ptr info 0p%p, state 0p%p", (void*)info, (void*)prf);
        return;
    }
    head_to_info(info, &prf->head, prf->switches, prf->remembered);
    for (const LaneWord& l : LANE_WORDS)
        info->*l.info = prf->*l.prf;
    fix_interp(&prf->interp_mode);
    info->interp_mode = prf->interp_mode;
    info->band_asgn_choice = prf->band_asgn_choice;
    texts_to_info(info, &prf->texts);
    copy_text(info->loc_repdir, prf->loc_repdir, sizeof info->loc_repdir);
    info->dtool_value = prf->dtool_value;
    copy_text(info->dtool_dir, prf->dtool_dir, sizeof info->dtool_dir);

    int32_t lane = prf->lane_word;
    info->ln_prf_invlog = ih_get_bits(lane, ZO_LANE_INVLOG_S, ZO_LANE_INVLOG_N);
    info->DTOOL_bBandSize = ih_get_bits(lane, ZO_LANE_BANDSIZE_S, ZO_LANE_BANDSIZE_N);
    info->DTOOL_bLowestPts = ih_get_bits(lane, ZO_LANE_LOWEST_S, ZO_LANE_LOWEST_N);
    info->iBackAngle = ih_get_bits(lane, ZO_LANE_ANGLE_S, ZO_LANE_ANGLE_N);
    info->iLaneWidth = ih_get_bits(lane, ZO_LANE_WIDTH_S, ZO_LANE_WIDTH_N);

    for (int i = 0; i < 4; i++) {
        // In colony single mode a set whose own slot was never initialised is read from the colony
        // slot and its group instead. For i = 0 that means slot 3 in place of slot 0; for i = 3
        // the kind is colony already and nothing changes. The test must look at the saved word,
        // since filt_prefs[i] is not loaded yet.
        int kind = zo_state_filter_kind(i);
        // files written before each colony set had a slot of its own kept
        // all four in the colony slot
        if (colony_single() &&
            !ih_get_bits(prf->filters[filter_slot(kind)].word, ZO_FILT_INIT_S, ZO_FILT_INIT_N))
            kind = ZO_KIND_COLONY;
        zo_prf_filter_init(zo_state_set_name(i), kind, &info->filt_prefs[i], prf);
    }
    for (int i = 0; i < 4; i++) {
        const ZO_PRF_PLAN* p = &prf->plans[i];
        zo_prf_tesk_init(zo_state_set_name(i), zo_state_plan_kind(i), &info->tesk_plans[i],
                         p->flags, p->size, p->finder, p->texts);
    }

    int32_t rep = prf->report_word;
    // The whole word is compared before a bit of it is used. A match means that its fields are not
    // read at all, and fixed values are set instead, among them a text band name of 1, an
    // iHM_MMLine of 200 and an iHM_RedCutoff of 90.
    if (rep == ZO_REPORT_LEGACY) {
        info->reserved_flag = 1;
        info->bCSVNoCol = 0;
        info->iCSVColDelim = 0;
        info->iCSVDecPt = 0;
        info->bTextBandName = 1;
        info->bHM_AreaInSqMM = 0;
        info->iHM_MMLine = 200;
        info->iHM_RedCutoff = 90;
    } else {
        info->reserved_flag = ih_get_bits(rep, ZO_REP_RESERVED_S, ZO_REP_RESERVED_N);
        info->bCSVNoCol = ih_get_bits(rep, ZO_REP_NOCOL_S, ZO_REP_NOCOL_N);
        // The delimiter and decimal settings are checked on loading, unlike their neighbours. A
        // delimiter outside 1 to 3 becomes 0, and a decimal setting other than 1 becomes 0, so a
        // stored 2 is read as 0. zo_prf_writexml then finds only 0 or 1 there after a load.
        int32_t delim = ih_get_bits(rep, ZO_REP_DELIM_S, ZO_REP_DELIM_N);
        info->iCSVColDelim = delim >= 1 && delim <= 3 ? delim : 0;
        int32_t decpt = ih_get_bits(rep, ZO_REP_DECPT_S, ZO_REP_DECPT_N);
        info->iCSVDecPt = decpt == 1 ? 1 : 0;
        info->bTextBandName = ih_get_bits(rep, ZO_REP_BANDNAME_S, ZO_REP_BANDNAME_N);
        info->bHM_AreaInSqMM = ih_get_bits(rep, ZO_REP_SQMM_S, ZO_REP_SQMM_N);
        info->iHM_MMLine = ih_get_bits(rep, ZO_REP_MMLINE_S, ZO_REP_MMLINE_N);
        info->iHM_RedCutoff = ih_get_bits(rep, ZO_REP_REDCUT_S, ZO_REP_REDCUT_N);
    }

    int32_t scan = prf->scanner_word, cam = prf->camera_word, cut = prf->cutoff_word;
    // The toggles come back as the stored bit, so one that was never set (-1) before saving is
    // read as 0. The difference between never set and off does not survive the preferences file.
    info->add_spot_choice = ih_get_bits(cam, ZO_CAM_ADDSPOT_S, ZO_CAM_ADDSPOT_N);
    info->find_choice = ih_get_bits(scan, ZO_SCAN_FIND_S, ZO_SCAN_FIND_N);
    info->remembered_reserved_b = ih_get_bits(cut, ZO_CUT_RESERVED_S, ZO_CUT_RESERVED_N);
    info->SCAN_Trans = ih_get_bits(scan, ZO_SCAN_TRANS_S, ZO_SCAN_TRANS_N);
    info->SCAN_DPI = ih_get_bits(scan, ZO_SCAN_DPI_S, ZO_SCAN_DPI_N);
    info->SCAN_Bright =
        ih_get_bits(scan, ZO_SCAN_BRIGHT_S, ZO_SCAN_BRIGHT_N) - ZO_SCAN_BRIGHT_OFFSET;
    info->SCAN_Rotate = ih_get_bits(scan, ZO_SCAN_ROTATE_S, ZO_SCAN_ROTATE_N);
    info->SCAN_Rot_Deg = ih_get_bits(scan, ZO_SCAN_ROTDEG_S, ZO_SCAN_ROTDEG_N);
    info->SCAN_Width = ih_get_bits(scan, ZO_SCAN_WIDTH_S, ZO_SCAN_WIDTH_N);
    info->SCAN_Length = ih_get_bits(scan, ZO_SCAN_LENGTH_S, ZO_SCAN_LENGTH_N);
    info->CAM_Exposure = ih_get_bits(cam, ZO_CAM_EXPO_S, ZO_CAM_EXPO_N);
    info->CAM_AutoExpo = ih_get_bits(cam, ZO_CAM_AUTO_S, ZO_CAM_AUTO_N);
    info->CAM_ShortExp = ih_get_bits(cam, ZO_CAM_SHORT_S, ZO_CAM_SHORT_N);
    info->SCAN_Color = ih_get_bits(cam, ZO_CAM_SCANCOL_S, ZO_CAM_SCANCOL_N);
    info->CAM_Color = ih_get_bits(cam, ZO_CAM_COLOR_S, ZO_CAM_COLOR_N);
    info->ADcutoff = ih_get_bits(cut, ZO_CUT_AD_S, ZO_CUT_AD_N);
    info->IMCcutoff = ih_get_bits(cut, ZO_CUT_IMC_S, ZO_CUT_IMC_N);
    info->MKGcutoff = ih_get_bits(cut, ZO_CUT_MKG_S, ZO_CUT_MKG_N);
    SLOG("zo_prf_init", SLOG_EXIT, "mode %d", info->analysis_mode);
}
