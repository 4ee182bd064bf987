// io_zost.h - the blocks of the saved settings: type 30, the image state
// (ZO_IMG_STATE) of an image's analysis file, and type 55, the preferences
// state (ZO_PRF_STATE), the one block of the preferences file. Both are
// reached through the container's dispatch (io_blocks.cpp); the layouts are
// in io_zost.cpp.
#pragma once

#include <cstdint>

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// The two records, as the program holds them (core/info/zo_state.h fills
// them from the information record and back).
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

// Sizes of the blocks as written, and the layout versions.
constexpr long IO_IMG_STATE_SIZE = 2504;
constexpr long IO_PRF_STATE_SIZE = 6344;
constexpr int IO_IMG_STATE_VERSION = 2;
constexpr int IO_PRF_STATE_VERSION = 5;

// io_wr_zo_img_state / io_wr_zo_prf_state: set the token's version (2 or
// 5) and record_count 0, then write the item's record as one block of 2504
// or 6344 bytes at the file's position. IO_OK, also with nothing written
// when the item holds no record; IO_NO_MEMORY when no buffer can be had;
// IO_WRITE_FAILED on a short write; IO_MISSING for a null item or token.
int io_wr_zo_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
int io_wr_zo_prf_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);

// io_rd_zo_img_state / io_rd_zo_prf_state: read the block of token
// (big-endian when swap is 1) into a new zero-filled record in
// item->analysis_ptr (kx_alloc_msg; the caller's). Every version that was
// ever written is read; what an older version lacks gets the values the
// settings had before they were saved (see io_zost.cpp). Nothing beyond the
// block is read: IO_SHORT_READ when the block is shorter than what its
// version always holds, or an optional part starts inside the block and
// runs past its end. Texts are always terminated. IO_OK; IO_NO_MEMORY;
// IO_MISSING for a null argument.
int io_rd_zo_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
int io_rd_zo_prf_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
