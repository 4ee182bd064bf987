// zo_state.h - the two saved copies of the information record's settings:
// ZO_IMG_STATE, which travels with each image as the image-state block of
// its analysis file, and ZO_PRF_STATE, the one block of the installation's
// preferences file. This module converts between them and ZO_INFO and
// packs the filter sets and Tesk plans into the preferences.
//
// Both records begin with the same fields (ZO_STATE_HEAD). Small settings
// share 32-bit words through ih_put_bits / ih_get_bits; ZO_STATE_BITS
// below gives each one's shift (_S) and width (_N). A new record is
// zero-filled and a field no converter writes stays 0. Both records and
// their on-disk layouts are the block module's (imagefiles/io_zost).
#pragma once

#include "core/info/zo_init.h"
#include "imagefiles/io_zost.h"

#include <cstdint>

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
// zo_plan_unset_defaults: a finder value or size of plan that is 0 (never
// chosen) becomes its default: filter width 4, least width 6, least size
// 10, least intensity 30, plate size 1, image count 1.
void zo_plan_unset_defaults(TESK_PLAN* plan);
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
