// zo_state.h - the two saved copies of the information record's settings:
// ZO_IMG_STATE, which travels with each image as the image-state block of
// its analysis file, and ZO_PRF_STATE, the one block of the installation's
// preferences file. This module converts between them and ZO_INFO and
// packs the filter sets and Tesk plans into the preferences.
//
// Both records begin with the same fields (ZO_STATE_HEAD). Small settings
// share 32-bit words through ih_put_bits / ih_get_bits; ZO_STATE_BITS
// below gives each one's shift (_S) and width (_N). A new record is
// zero-filled and a field no converter writes stays 0. The on-disk layouts
// of both records are the block module's (imagefiles/io_zost).
#pragma once

#include "core/zo_init.h"

#include <cstdint>

enum {
    ZO_STATE_TEXT = 256,      // the long text fields
    ZO_STATE_NAME = 20,       // the eight short names
    ZO_STATE_SWITCHES = 15,   // display switches
    ZO_STATE_REMEMBERED = 12, // remembered panel settings
    ZO_STATE_FILTERS = 4,     // filter sets: 1-D, 2-D, blot, colony
    ZO_STATE_PLANS = 4,       // Tesk plans, in the order of tesk_plans
    ZO_STATE_MEASURES = 6,    // measures of a filter set
};

// ZO_STATE_KIND: the kind of a filter set or plan. For a filter set the kind
// is also the slot it is stored in.
enum ZO_STATE_KIND { ZO_KIND_1D = 0, ZO_KIND_2D = 1, ZO_KIND_COLONY = 2, ZO_KIND_BLOT = 3 };

// ZO_STATE_HEAD: the fields both records begin with (ZO_INFO fields they
// carry in brackets where the name differs).
struct ZO_STATE_HEAD {
    double reserved_real;  // not used
    int32_t reserved[4];   // not used
    int32_t analysis_mode; // ZO_ANALYSIS_MODE
    int32_t selection_mode;
    int32_t band_int_method;
    int32_t band_extrap_method;
    int32_t decimals;
    int32_t blot_int_method;
    int32_t blot_extrap_method;
    int32_t blot_precision;
    int32_t mw_int_method;
    int32_t mw_extrap_method;
    int32_t mw_precision;
    int32_t pi_int_method;
    int32_t pi_extrap_method;
    int32_t pi_precision;
    int32_t color_curr;
    int32_t reserved_a;    // 0
    int32_t stds_colors;   // color_stds 0-7, color_unquant 8-15, color_manquant 16-23
    int32_t reserved_b[2]; // 0
    int32_t color_bands;
    int32_t color_lanes;
    int32_t spot_colors; // color_spots 0-7, color_region 8-15, color_filtered 16-23
    int32_t grid_word;   // color_grid 0-7, DASprompt 8, DASdots 9, spot_filtered 10
    int32_t color_norm;
    int32_t colony_colors; // color_colonies 0-7, color_picked 8-15, color_manual_picked 16-23
};

// ZO_STATE_TEXTS: the text fields both records carry after their settings.
struct ZO_STATE_TEXTS {
    char std_file_cal[ZO_STATE_TEXT];
    char std_file_bands[ZO_STATE_TEXT];
    char std_file_spots[ZO_STATE_TEXT];
    char std_file_blots[ZO_STATE_TEXT];
    char equal_file[ZO_STATE_TEXT];
    char old_names[8][ZO_STATE_NAME];
    char loc_images[ZO_STATE_TEXT];
    char loc_import[ZO_STATE_TEXT];
};

// ZO_IMG_STATE: the image state of one image.
struct ZO_IMG_STATE {
    ZO_STATE_HEAD head;
    int32_t reserved_c;                      // not stored in the block on disk
    int32_t switches[ZO_STATE_SWITCHES];     // show_annot .. show_colony_names
    int32_t remembered[ZO_STATE_REMEMBERED]; // cmap_id .. spt_det_intensity_saved
    int32_t find_choice;                     // bit 0 only; recorded, not applied
    int32_t add_spot_choice;                 // bit 0 only; recorded, not applied
    int32_t def_grid_type;                   // man_bg 0, noquant_cells 1, elisa_algor 2-9
    int32_t grid_rows_saved;
    int32_t grid_cols_saved;
    int32_t col_det_size_saved;
    int32_t col_det_intensity_saved;
    int32_t lane_bkgd_a;
    int32_t lane_profile_a;
    int32_t lane_profile_b;
    int32_t lane_profile_c;
    int32_t ln_prf_invlog; // whole word
    int32_t interp_mode;   // -1 applies as 1
    int32_t band_asgn_choice;
    int32_t reserved_flag; // whole word
    ZO_STATE_TEXTS texts;
    int32_t dtool_value;           // recorded, not applied
    char dtool_dir[ZO_STATE_TEXT]; // recorded, not applied
};

// ZO_PRF_FILTER: one filter set: the filter word and the (minimum, maximum)
// of the six measures.
struct ZO_PRF_FILTER {
    int32_t word; // ZO_FILT_* bits
    double range[ZO_STATE_MEASURES][2];
};

// ZO_PRF_PLAN: one Tesk plan: its three packed words and three texts
// (1-D and blot kinds: twain_ds, stdset_name1, stdset_name2; 2-D and colony
// kinds: twain_ds, root_name, pref_name).
struct ZO_PRF_PLAN {
    int32_t flags;  // ZO_TESK_* bits
    int32_t finder; // ZO_FINDER_* bits (2-D and colony kinds; else 0)
    int32_t size;   // ZO_SIZE_* bits
    char texts[3][ZO_STATE_TEXT];
};

// ZO_PRF_GROUP: the words kept with one kind's filter set.
struct ZO_PRF_GROUP {
    int32_t unset;     // no part of the system sets it
    int32_t too_close; // too-close distance of the kind's filter set
    int32_t reserved[2];
};

// ZO_PRF_STATE: the preferences of the installation mode.
struct ZO_PRF_STATE {
    ZO_STATE_HEAD head;
    int32_t switches[ZO_STATE_SWITCHES];     // as in ZO_IMG_STATE
    int32_t remembered[ZO_STATE_REMEMBERED]; // as in ZO_IMG_STATE
    int32_t scanner_word;                    // ZO_SCAN_* bits
    int32_t camera_word;                     // ZO_CAM_* bits
    int32_t cutoff_word;                     // ZO_CUT_* bits
    int32_t grid_rows_saved;
    int32_t grid_cols_saved;
    int32_t col_det_size_saved;
    int32_t col_det_intensity_saved;
    int32_t lane_bkgd_a;
    int32_t lane_profile_a;
    int32_t lane_profile_b;
    int32_t lane_profile_c;
    int32_t lane_word; // ZO_LANE_* bits
    int32_t interp_mode;
    int32_t band_asgn_choice;
    int32_t report_word; // ZO_REP_* bits; ZO_REPORT_LEGACY in old records
    ZO_STATE_TEXTS texts;
    char loc_repdir[ZO_STATE_TEXT];
    int32_t dtool_value;
    char dtool_dir[ZO_STATE_TEXT];
    ZO_PRF_FILTER filters[ZO_STATE_FILTERS]; // slots 1-D, 2-D, blot, colony
    ZO_PRF_PLAN plans[ZO_STATE_PLANS];       // in the order of tesk_plans
    ZO_PRF_GROUP groups[ZO_STATE_FILTERS];   // 2-D, 1-D, blot, colony
};

// Bit fields of the packed words: shift and width.
// clang-format off
enum ZO_STATE_BITS : int {
    // scanner word
    ZO_SCAN_FIND_S = 0,    ZO_SCAN_FIND_N = 1,   // bit 0 of find_choice
    ZO_SCAN_TRANS_S = 1,   ZO_SCAN_TRANS_N = 1,
    ZO_SCAN_DPI_S = 2,     ZO_SCAN_DPI_N = 3,
    ZO_SCAN_BRIGHT_S = 5,  ZO_SCAN_BRIGHT_N = 12, // SCAN_Bright + ZO_SCAN_BRIGHT_OFFSET
    ZO_SCAN_ROTATE_S = 17, ZO_SCAN_ROTATE_N = 1,
    ZO_SCAN_ROTDEG_S = 18, ZO_SCAN_ROTDEG_N = 2,
    ZO_SCAN_WIDTH_S = 20,  ZO_SCAN_WIDTH_N = 5,
    ZO_SCAN_LENGTH_S = 25, ZO_SCAN_LENGTH_N = 6,
    // camera word
    ZO_CAM_ADDSPOT_S = 0,  ZO_CAM_ADDSPOT_N = 1, // bit 0 of add_spot_choice
    ZO_CAM_EXPO_S = 1,     ZO_CAM_EXPO_N = 22,
    ZO_CAM_AUTO_S = 23,    ZO_CAM_AUTO_N = 1,
    ZO_CAM_SHORT_S = 24,   ZO_CAM_SHORT_N = 1,
    ZO_CAM_SCANCOL_S = 25, ZO_CAM_SCANCOL_N = 3,
    ZO_CAM_COLOR_S = 28,   ZO_CAM_COLOR_N = 3,
    // cut-off word
    ZO_CUT_RESERVED_S = 0, ZO_CUT_RESERVED_N = 1, // bit 0 of the reserved remembered word
    ZO_CUT_AD_S = 10,      ZO_CUT_AD_N = 5,
    ZO_CUT_IMC_S = 15,     ZO_CUT_IMC_N = 5,
    ZO_CUT_MKG_S = 20,     ZO_CUT_MKG_N = 5,
    // lane word
    ZO_LANE_INVLOG_S = 0,  ZO_LANE_INVLOG_N = 1,
    ZO_LANE_BANDSIZE_S = 1, ZO_LANE_BANDSIZE_N = 1,
    ZO_LANE_LOWEST_S = 2,  ZO_LANE_LOWEST_N = 1,
    ZO_LANE_ANGLE_S = 3,   ZO_LANE_ANGLE_N = 7,
    ZO_LANE_WIDTH_S = 10,  ZO_LANE_WIDTH_N = 7,
    // report word
    ZO_REP_RESERVED_S = 0, ZO_REP_RESERVED_N = 1,
    ZO_REP_NOCOL_S = 1,    ZO_REP_NOCOL_N = 1,
    ZO_REP_DELIM_S = 2,    ZO_REP_DELIM_N = 3,
    ZO_REP_DECPT_S = 5,    ZO_REP_DECPT_N = 2,
    ZO_REP_BANDNAME_S = 7, ZO_REP_BANDNAME_N = 1,
    ZO_REP_SQMM_S = 8,     ZO_REP_SQMM_N = 1,
    ZO_REP_MMLINE_S = 9,   ZO_REP_MMLINE_N = 14,
    ZO_REP_REDCUT_S = 23,  ZO_REP_REDCUT_N = 8,
    // filter word
    ZO_FILT_INIT_S = 0,    ZO_FILT_INIT_N = 1,
    ZO_FILT_ASC_S = 1,     ZO_FILT_ASC_N = 1,
    ZO_FILT_USECOUNT_S = 2, ZO_FILT_USECOUNT_N = 1,
    ZO_FILT_EXTRA_S = 3,   ZO_FILT_EXTRA_N = 3,
    ZO_FILT_COUNT_S = 6,   ZO_FILT_COUNT_N = 10,
    ZO_FILT_USE_S = 16,    ZO_FILT_USE_N = 6,     // one bit per measure, first measure lowest
    ZO_FILT_SORT_S = 22,   ZO_FILT_SORT_N = 4,
    ZO_FILT_TOOCLOSE_S = 26, ZO_FILT_TOOCLOSE_N = 1,
    ZO_FILT_MM_S = 27,     ZO_FILT_MM_N = 1,
    ZO_FILT_FLAG_S = 28,   ZO_FILT_FLAG_N = 1,
    // Tesk flags word
    ZO_TESK_SWA_S = 0,     ZO_TESK_SWA_N = 1,
    ZO_TESK_OFFSET_S = 1,  ZO_TESK_OFFSET_N = 1,
    ZO_TESK_OBTAIN_S = 2,  ZO_TESK_OBTAIN_N = 4,
    ZO_TESK_COMBINE_S = 6, ZO_TESK_COMBINE_N = 3,
    ZO_TESK_GRIDDED_S = 9, ZO_TESK_GRIDDED_N = 1,
    ZO_TESK_INVERT_S = 10, ZO_TESK_INVERT_N = 1,
    ZO_TESK_ROTATE_S = 11, ZO_TESK_ROTATE_N = 2,
    ZO_TESK_FLIP_S = 13,   ZO_TESK_FLIP_N = 2,
    ZO_TESK_DEFAUTO_S = 15, ZO_TESK_DEFAUTO_N = 1,
    ZO_TESK_SWC_S = 16,    ZO_TESK_SWC_N = 1,
    ZO_TESK_AUTO_S = 17,   ZO_TESK_AUTO_N = 1,
    ZO_TESK_EDIT_S = 18,   ZO_TESK_EDIT_N = 1,
    ZO_TESK_SWD_S = 19,    ZO_TESK_SWD_N = 1,
    ZO_TESK_MM_S = 20,     ZO_TESK_MM_N = 1,
    ZO_TESK_REPORT_S = 21, ZO_TESK_REPORT_N = 3,
    ZO_TESK_OVERWRITE_S = 24, ZO_TESK_OVERWRITE_N = 1,
    ZO_TESK_CHANNEL_S = 25, ZO_TESK_CHANNEL_N = 2,
    ZO_TESK_FILTER_S = 27, ZO_TESK_FILTER_N = 2,
    ZO_TESK_COMMENTS_S = 29, ZO_TESK_COMMENTS_N = 2,
    ZO_TESK_PICKED_S = 31, ZO_TESK_PICKED_N = 1,
    // Tesk size word
    ZO_SIZE_DEFINE_S = 0,  ZO_SIZE_DEFINE_N = 12,
    ZO_SIZE_IMAGES_S = 12, ZO_SIZE_IMAGES_N = 7,
    ZO_SIZE_INUSE_S = 19,  ZO_SIZE_INUSE_N = 1,
    ZO_SIZE_SAVE_S = 20,   ZO_SIZE_SAVE_N = 3,    // this and the rest: 2-D and colony kinds
    ZO_SIZE_DELAY_S = 23,  ZO_SIZE_DELAY_N = 4,
    ZO_SIZE_EXIT_S = 27,   ZO_SIZE_EXIT_N = 1,
    ZO_SIZE_EDITFILT_S = 28, ZO_SIZE_EDITFILT_N = 1,
    ZO_SIZE_DETECT_S = 29, ZO_SIZE_DETECT_N = 2,
    ZO_SIZE_REPSW_S = 31,  ZO_SIZE_REPSW_N = 1,
    // Tesk finder word (2-D and colony kinds)
    ZO_FINDER_FW_S = 0,    ZO_FINDER_FW_N = 5,
    ZO_FINDER_MINW_S = 5,  ZO_FINDER_MINW_N = 7,
    ZO_FINDER_MINS_S = 12, ZO_FINDER_MINS_N = 6,
    ZO_FINDER_MINV_S = 18, ZO_FINDER_MINV_N = 7,
};
// clang-format on

// ZO_SCAN_BRIGHT_OFFSET: the scanner brightness is stored with this added,
// so that -1000..3095 fits its 12 unsigned bits.
constexpr int32_t ZO_SCAN_BRIGHT_OFFSET = 1000;
// ZO_REPORT_LEGACY: the report word of records older than the report
// settings; it reads as the legacy settings.
constexpr int32_t ZO_REPORT_LEGACY = 127;

// zo_state_retrieve: fills state from info (the record as allocated, zero
// or not: every field it carries is written, the reserved ones 0). Null
// pointers are traced and nothing is done.
void zo_state_retrieve(ZO_INFO* info, ZO_IMG_STATE* state);
// zo_state_init: applies an image state read from an image's analysis
// file to info: modes, standards settings, switches, colours (and the colour
// map at once when id, level and width are all set), remembered settings,
// the grid type word, the lane settings and the texts. An interp_mode of -1
// is first made 1 in state. find_choice, add_spot_choice, dtool_value and
// dtool_dir are recorded but not applied. Null pointers are traced and
// nothing is done.
void zo_state_init(ZO_INFO* info, ZO_IMG_STATE* state);

// zo_prf_retrieve: fills prf from info, the filter sets and plans included
// (in colony single mode the four filter sets each keep their own slot).
// 1, or 0 (traced) when either pointer is null.
int zo_prf_retrieve(ZO_INFO* info, ZO_PRF_STATE* prf);
// zo_prf_init: applies preferences read at start to info. An interp_mode of
// -1 is first made 1 in prf; a report word of ZO_REPORT_LEGACY gives the
// legacy report settings. In colony single mode a filter set whose slot was
// never initialised (files written before each set had its own) takes the
// colony slot's values. Null pointers are traced and nothing is done.
void zo_prf_init(ZO_INFO* info, ZO_PRF_STATE* prf);

// zo_prf_filter_pack: the filter word of filt without the measure use
// flags (bits 0-15 and 22-28).
int32_t zo_prf_filter_pack(const FILT_PREFS* filt);
// zo_prf_filter_retrieve: stores filt in the slot and too-close group of
// kind (name is only traced).
void zo_prf_filter_retrieve(const char* name, int kind, FILT_PREFS* filt, ZO_PRF_STATE* prf);
// zo_prf_filter_init: fills filt from the slot and group of kind; a slot
// never initialised gives extra_choice 3.
void zo_prf_filter_init(const char* name, int kind, FILT_PREFS* filt, ZO_PRF_STATE* prf);

// zo_prf_tesk_pack: the flags word of plan.
int32_t zo_prf_tesk_pack(const TESK_PLAN* plan);
// zo_prfflags_to_tesk: unpacks a flags word into plan.
void zo_prfflags_to_tesk(int32_t flags, TESK_PLAN* plan);
// zo_prf_tesk_retrieve: packs plan for kind into the three words and the
// three texts (each ZO_STATE_TEXT bytes). Every output is written.
void zo_prf_tesk_retrieve(const char* name, int kind, const TESK_PLAN* plan, int32_t* flags,
                          int32_t* size, int32_t* finder, char texts[3][ZO_STATE_TEXT]);
// zo_prf_tesk_init: fills plan from the words and texts of kind. For the
// 2-D and colony kinds a finder value or size of 0 reads as its default
// and tesk_clear_word is cleared. A text longer than its plan field leaves
// that field empty.
void zo_prf_tesk_init(const char* name, int kind, TESK_PLAN* plan, int32_t flags, int32_t size,
                      int32_t finder, const char texts[3][ZO_STATE_TEXT]);

// zo_state_filter_kind / zo_state_plan_kind / zo_state_set_name: the kind
// and (traced) name of filter set and plan i (0..3) in the installation's
// mode. In colony single mode every plan is of the colony kind and named
// "F7".."F10", and filter set i keeps the slot of its position.
int zo_state_filter_kind(int i);
int zo_state_plan_kind(int i);
const char* zo_state_set_name(int i);
