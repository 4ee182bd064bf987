// zo_init.h - the information record: ZO_INFO, the one shared state of the
// whole program, with its set-up and the bit fields every saved-state
// packer uses.
//
// The record describes the current image (paths, header, lookup, display
// record, comment), the modes and the interaction state, the display
// switches and colours, the records of every analysis, the filter sets and
// Tesk plans, the remembered panel choices, a few folders and the
// installation settings. It is one static object, zero at start, reached
// through zo_get_info_ptr. zo_info_defaults sets the installation defaults
// once; zo_info_init makes the per-image blocks at start and again at the
// end of every unload, so that while the program runs the record always
// holds its blocks. GUI thread only.
//
// Integers are int32; a flag is an int32 used as 0/1; a colour is a
// DRAW_COLOR code (0 Red, 1 Yellow, 2 Cyan, 3 Blue, 4 Violet, 5 Green);
// strings are fixed arrays holding terminated text. Pointer fields own
// what they point to, except event_point.
#pragma once

#include "assays/bl_coord.h"
#include "calibration/ih_luval.h"
#include "calibration/std_list.h"
#include "calibration/td_net.h"
#include "display/ih_image.h"
#include "imagefiles/io_head.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "mainwin/tesk_plan.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/td_bkgd.h"
#include "spots/td_img.h"

#include <cstdint>

enum { ZO_PATH_SIZE = 257, ZO_FILE_SIZE = 256, ZO_OLD_NAME_SIZE = 20 };

// ZO_ANALYSIS_MODE and ZO_SELECTION_MODE: the values of analysis_mode and
// selection_mode.
enum ZO_ANALYSIS_MODE { ZO_BANDS = 0, ZO_SPOTS = 1, ZO_COLONIES = 2, ZO_BLOTS = 3 };
enum ZO_SELECTION_MODE {
    ZO_SEL_OBJECTS = 0,
    ZO_SEL_STANDARDS = 1,
    ZO_SEL_LANES = 2,
    ZO_SEL_PLATES = 3
};

// Sizes of the blocks zo_info_init makes for the clicked points.
enum { ZO_GRID_POINTS = 6, ZO_BLOCK_POINTS = 8 };

// Former names of the 1-D interaction's fields, and the record's names
// (the overlay painter reads these fields, so the handlers and panels of
// the lane and band tools use the record's names):
//   cursor_pt                        -> event_point
//   last_x, last_y                   -> drag_prev_x, drag_prev_y
//   the flags drag_lane, drag_point  -> lane_drag_all, lane_drag_point
//   hit_lane (from 0)                -> drag_lane = hit_lane + 1
//   edit_part, edit_point            -> lane_handle, lane_point
//   mod_lane                         -> edit_lane
//   block_pts                        -> block_points
//   block_step                       -> num_block_points, the same value: the
//                                       corner being placed, 1 to 4, 5 when the
//                                       block is complete; also the point count
//                                       lane bounds save
//   lane_pts, num_lane_pts           keep their names (the painter reads them
//                                       with single_lane_points, curr_coord)
//   band_stds                        -> band_stdp (the list in its slot 0)
//   band_precision                   -> decimals
//   quant_on                         -> quantify_on_find
//   show_bounds, show_labels         -> show_band_bounds, show_band_labels
//   mod_stds, value_list, std_value, value_line
//                                    -> ref_std_on, ref_std_list, ref_std_value,
//                                       ref_markers
//   bounds_band, bound_pts, axis_pts, num_marked
//                                    -> mark_band, mark_points, axes_points,
//                                       num_mark_points
//   copy_outline, copy_pos, copy_x, copy_y, copy_fresh, copy_recorded
//                                    -> copy_bounds, copy_anchors, copy_prev_x,
//                                       copy_prev_y, bounds_copied, copy_placed
//   num_copies                       -> copy_index, a count (the painter
//                                       outlines copy_anchors[copy_index - 1])
//   lane_info_single, lane_info_count -> lane_info_a, lane_info_b
//   bkgd_all_lanes, bkgd_requant     -> lane_bkgd_a, lane_bkgd_b
//   prf_opts                         -> lane_profile_a, lane_profile_b,
//                                       lane_profile_c, ln_prf_invlog (toggle 3)
//   the Find Bands preference        -> find_bands_quantify
//   (no former field)                   curr_band, curr_lane, num_sel_band_stds,
//                                       num_sel_band_lines, mod_marker,
//                                       recalc_stds, copy_band, copy_min_x,
//                                       copy_max_x, copy_min_y, copy_max_y
// None of the fields added last is stored with the image or in the
// preferences: zo_info_init resets them, and zo_band_reinit (the 1-D reset
// before lanes are defined anew) resets those of the bands and lanes.
struct ZO_INFO {
    // Block 1: the current image.
    char img_path[ZO_PATH_SIZE];    // native file of the current image; empty when none
    char img_name[ZO_PATH_SIZE];    // file part of img_path
    IMGINTINFO* img_int_info;       // intensity lookup
    IMG_INFO* img_info;             // image header
    IH_IMAGE* img_ptr;              // display record
    char* img_comments;             // image comment text; null = none
    IMG_BACKGROUND* img_background; // cell background table; null until computed
    IMG_CACHE* img_cache;           // pixel-line cache; null until first needed
    int32_t img_reserved;           // not used
    int32_t busy;                   // a long operation runs

    // Block 2: modes and interaction.
    int32_t analysis_mode;  // ZO_ANALYSIS_MODE; survives unloads
    int32_t selection_mode; // ZO_SELECTION_MODE; survives unloads
    int32_t zo_state;       // ZO_STATE, written only by zo_set_state
    int32_t annot_off;      // analysis overlays switched off
    int32_t bounds_copied;  // copy-bounds template drawn
    int32_t quantify_on_find;
    int32_t img_edited;   // the analysis changed since loaded or saved
    int32_t* event_point; // the event position in image pixels (not owned)
    int32_t rubber_x;     // image points of rubber bands and drags; -1 none
    int32_t rubber_y;
    int32_t drag_x;
    int32_t drag_y;
    int32_t drag_points[4];
    int32_t drag_prev_x;
    int32_t drag_prev_y;
    int32_t drag_lane; // position from 1 of the lane being moved; 0 or -1 none

    // Block 3: display switches.
    int32_t show_annot;
    int32_t band_stems;
    int32_t show_band_bounds;
    int32_t show_band_labels;
    int32_t spot_circles;
    int32_t show_spot_bounds;
    int32_t show_spot_stds;
    int32_t show_spot_numbers;
    int32_t show_spot_names;
    int32_t show_blot_axis_labels;
    int32_t show_blot_cell_labels;
    int32_t show_blot_cell_names;
    int32_t colony_circles;
    int32_t show_colony_numbers;
    int32_t show_colony_names;
    int32_t DASprompt;
    int32_t DASdots;
    int32_t spot_filtered;

    // Block 4: drawing colours.
    int32_t color_curr;
    int32_t color_region;
    int32_t color_stds;
    int32_t color_unquant;
    int32_t color_manquant;
    int32_t color_bands;
    int32_t color_lanes;
    int32_t color_spots;
    int32_t color_grid;
    int32_t color_norm;
    int32_t color_colonies;
    int32_t color_picked;
    int32_t color_manual_picked;
    int32_t color_filtered;

    // Block 5: the 2-D spot analysis.
    int32_t spot_region_done;
    int32_t find_spots_done;
    int32_t num_spots;
    int32_t num_sel_spots;     // the 2-D editor's counters
    int32_t num_sel_spot_stds; //
    int32_t mw_net_size;       //
    int32_t pi_net_size;       //
    int32_t spot_edit_word;    //
    SPOT_REGION* spot_region_hdr;
    SPOT_HDR* spot_hdr;
    SPB_BIN* spot_bin;
    STDLIST* mw;
    STDLIST* pi;
    TD_TRIANGLE** mw_net; // triangle networks of the 2-D standards
    TD_TRIANGLE** pi_net;
    int32_t mw_int_method;
    int32_t mw_extrap_method;
    int32_t mw_precision;
    int32_t pi_int_method;
    int32_t pi_extrap_method;
    int32_t pi_precision;
    int32_t spt_det_size;      // minimum size in bits 0-15, filter width in bits 16-31
    int32_t spt_det_intensity; // minimum value in bits 0-15, minimum width in bits 16-31

    // Block 6: colonies, regions and embryos.
    SPOT_HDR* colony_hdr;
    REGION_HDR* region_hdr;
    SPB_BIN* colonies;
    int32_t colony_word;
    SPOT_REGION* regions; // head of the region list (not itself a region)
    int32_t col_det_size; // packed like spt_det_size (a zero high half means 3)
    int32_t col_det_intensity;
    int32_t colony_words[3];
    int32_t num_colony_regions;
    int32_t num_sel_regions;
    int32_t col_rows; // region grid of the region information panel
    int32_t col_cols;

    // Block 7: blot grid and strips.
    int32_t define_grid_done;
    int32_t man_bg;
    int32_t noquant_cells;
    int32_t elisa_algor; // ELISA_ALGOR; 99 unknown
    int32_t ADcutoff;    // 0..31
    int32_t IMCcutoff;
    int32_t MKGcutoff;
    int32_t num_sel_cells;
    int32_t num_sel_blot_stds;
    int32_t* grid_points; // ZO_GRID_POINTS words: three clicked corners, x then y
    int32_t num_grid_points;
    int32_t blot_int_method;
    int32_t blot_extrap_method;
    int32_t blot_precision;
    int32_t grid_bg_box[4]; // x1, y1, x2, y2; -1 none
    int32_t grid_rows;
    int32_t grid_cols;
    BLOT_HDR* blot_hdr;
    BLOT_CELL* blot_grid; // grid rows x columns cells; null when none
    STDLIST** blot_cstdp; // one-slot holder of the blot standards list
    int32_t cell_names_changed; // a cell was named; in memory only, read by nothing

    // Block 8: bands and lanes.
    int32_t find_bands_done;
    int32_t lane_drag_all;
    int32_t lane_drag_point;
    int32_t lane_handle;
    int32_t lane_point;
    int32_t* block_points; // ZO_BLOCK_POINTS words: lane-block corners, x then y
    int32_t num_block_points;
    int32_t band_word;
    int32_t num_sel_bands;
    int32_t num_sel_lanes;
    int32_t curr_coord; // points of the single lane being defined, at most 100
    int32_t single_lane_points;
    int32_t ref_std_on;
    SPOT_HDR* band_hdr;
    LANE_HDR* lane_hdr;
    SPOT* bands; // head of the band list
    int32_t band_edit_word;
    LANE* lanes; // head lane; its next_lane is the first lane
    int32_t lane_bounds_words[6];
    LANE* edit_lane;      // the lane being modified (not owned)
    STDLIST* ref_markers; // the selected value line's markers across the image, drawn as
                          // the reference curve; owned (std_release_list)
    STDLIST** band_stdp;  // standards lists by lane tier; slot 0 always there
    LN_POINT* lane_pts;   // points of the single lane being drawn
    int32_t num_lane_pts;
    SPOT** saved_lane_bands;       // the edited lane's bands when lane bounds began
    int32_t saved_lane_nbands;     //
    LN_POINT* saved_center_coords; // copy of the edited lane's centre points
    int32_t saved_left_width;
    int32_t saved_right_width;
    STDLIST* ref_std_list; // reference standards list (not owned)
    int32_t band_int_method;
    int32_t band_extrap_method;
    int32_t decimals;
    int32_t band_thick;
    int32_t band_dark;
    double ref_std_value; // -1.0 none
    int32_t copy_placed;
    SPOT* mark_band; // the band or spot whose bounds or axes are marked (not owned)
    SPOT* axes_band;
    SPOT* mark_spot;
    SPOT* axes_spot;
    int32_t axes_points[8];
    SPOT* curr_band;            // the band selected last; null none (not owned)
    SPOT* curr_spot;            // the 2-D spot selected last; null none (not owned, not
                                // stored)
    LANE* curr_lane;            // the lane selected last; null none (not owned)
    int32_t num_sel_band_stds;  // selected markers of the band standards list
    int32_t num_sel_band_lines; // selected value lines of the band standards
    MARKER mod_marker;          // the marker placed while standards are modified; x, y -1.0 none
    int32_t recalc_stds;        // band standards changed: standard values to recompute
    SPOT* copy_band;            // template band of a bounds copy; null none (not owned)

    // Block 9: working arrays of the axis, bounds and copy-bounds tools.
    int32_t mark_points[101][2];
    int32_t copy_anchors[500][2];
    int32_t copy_bounds[72];
    int32_t copy_bounds_2d[72];

    // Block 10: standards lists and tool counters.
    STDLIST* assign_stds;
    STDLIST* assign_mw;
    STDLIST* assign_pi;
    int32_t num_mark_points;
    int32_t copy_prev_x;
    int32_t copy_prev_y;
    int32_t copy_index;
    int32_t tool_words[6];
    // where the centre of a copied outline may go, so that the outline stays
    // in the image (image pixels); -1 until a copy sets them
    int32_t copy_min_x;
    int32_t copy_max_x;
    int32_t copy_min_y;
    int32_t copy_max_y;

    // Block 11: remembered settings; -1 until a panel stores a choice.
    int32_t cmap_id;
    int32_t cmap_level; // percent
    int32_t cmap_width; // percent
    int32_t lane_info_a;
    int32_t lane_info_b;
    int32_t remembered_reserved_a;
    int32_t band_thick_saved;
    int32_t band_dark_saved;
    int32_t find_bands_quantify;
    int32_t add_band_choice;
    int32_t spt_det_size_saved;
    int32_t spt_det_intensity_saved;
    int32_t find_choice;
    int32_t add_spot_choice;
    int32_t remembered_reserved_b;
    int32_t grid_rows_saved;
    int32_t grid_cols_saved;
    int32_t def_regions_type; // 0 one region, 1 single regions, 2 a grid, 3 from a file
    int32_t def_regions_word;
    int32_t col_det_size_saved;
    int32_t col_det_intensity_saved;
    int32_t lane_bkgd_a;
    int32_t lane_bkgd_b;
    int32_t lane_profile_a;
    int32_t lane_profile_b;
    int32_t lane_profile_c;
    int32_t ln_prf_invlog;
    int32_t interp_mode; // interpretation given to new lookups
    int32_t band_asgn_choice;
    int32_t reserved_flag;

    // Block 12: files and folders.
    char std_file_cal[ZO_FILE_SIZE];
    char std_file_bands[ZO_FILE_SIZE];
    char std_file_spots[ZO_FILE_SIZE];
    char std_file_blots[ZO_FILE_SIZE];
    char equal_file[ZO_FILE_SIZE];
    char old_names[8][ZO_OLD_NAME_SIZE]; // carried in the saved states, read by nothing
    char loc_images[ZO_FILE_SIZE];
    char loc_import[ZO_FILE_SIZE];
    char loc_repdir[ZO_FILE_SIZE];
    char loc_layoutadd[ZO_FILE_SIZE];
    void* dib_info; // display bitmap of the image (the display code's)
    void* dib_palette;
    void* dib_bits;
    int32_t dtool_value;
    char dtool_dir[ZO_FILE_SIZE];

    // Block 13: filter sets, 1-D, 2-D, blot, colony.
    FILT_PREFS filt_prefs[4];
    // Block 14: Tesk plans in the same order.
    TESK_PLAN tesk_plans[4];

    // Block 15: installation settings.
    int32_t bCSVNoCol;
    int32_t iCSVColDelim;
    int32_t iCSVDecPt;
    int32_t bTextBandName;
    int32_t SCAN_Bright;
    int32_t SCAN_DPI;
    int32_t SCAN_Trans;
    int32_t SCAN_Rotate;
    int32_t SCAN_Rot_Deg;
    int32_t SCAN_Width;
    int32_t SCAN_Length;
    int32_t SCAN_Color;
    int32_t CAM_Exposure;
    int32_t CAM_AutoExpo;
    int32_t CAM_ShortExp;
    int32_t CAM_Color;
    int32_t bHM_AreaInSqMM;
    int32_t iHM_MMLine;
    int32_t iHM_RedCutoff;
    int32_t iBackAngle;
    int32_t iLaneWidth;
    int32_t DTOOL_bBandSize;
    int32_t DTOOL_bLowestPts;

    // Block 16: kept in memory only, never stored.
    char tesk_image_path[ZO_PATH_SIZE]; // the existing image a batch run starts from
};

// zo_get_info_ptr: the one record (never null).
ZO_INFO* zo_get_info_ptr();

// zo_info_defaults: the installation defaults of the display switches,
// colours, strip settings, remembered settings, files and installation
// settings; applies the colour map 0 at level 50 %, width 100 %. Called
// once at start, before the preferences are read.
void zo_info_defaults(ZO_INFO* info);

// zo_info_init: (re)makes the per-image part of info: every block it holds
// is released (with everything hanging from it) and replaced by a fresh
// one, the per-image counters and interaction state reset; the modes,
// band_int_method and the installation settings are kept. Called at start
// after the preferences and at the end of every unload. 1. When any block
// cannot be allocated the program cannot go on: the preferences are
// written (zo_set_prefs_writer), an alert says that memory ran out and the
// program ends with status 1 (zo_set_exit_hook); 0 only when the exit hook
// returns.
int zo_info_init(ZO_INFO* info);

// ZO_PREFS_WRITER: writes the installation's preferences from the record.
using ZO_PREFS_WRITER = void (*)(ZO_INFO* info);
// zo_set_prefs_writer: the writer the out-of-memory end calls; null (the
// start) writes nothing. Returns the previous writer.
ZO_PREFS_WRITER zo_set_prefs_writer(ZO_PREFS_WRITER writer);
// ZO_EXIT_HOOK: ends the program with status.
using ZO_EXIT_HOOK = void (*)(int status);
// zo_set_exit_hook: how the out-of-memory end leaves the program; null
// puts back the default (std::exit). Returns the previous hook.
ZO_EXIT_HOOK zo_set_exit_hook(ZO_EXIT_HOOK hook);

// zo_busy / zo_unbusy: raise and drop the record's busy flag and, outside
// an unattended run, show and take away the busy pointer through the hook
// installed with zo_set_busy_pointer (none: the flag only). Not counted:
// one zo_unbusy ends any number of zo_busy.
void zo_busy();
void zo_unbusy();
// ZO_BUSY_POINTER: shows (1) or takes away (0) the busy pointer.
using ZO_BUSY_POINTER = void (*)(int busy);
// zo_set_busy_pointer: the hook zo_busy and zo_unbusy call; the main window
// installs its own when it is made. Returns the previous hook.
ZO_BUSY_POINTER zo_set_busy_pointer(ZO_BUSY_POINTER hook);

// The two routes by which record and engine work below the window layer
// reaches the main window: a status-line text and the question whether a
// batch run goes on. The main window installs both when it is made; a
// program without a window (tests, tools) installs none.
//
// ZO_STATUS_HOOK: shows text on the status line; an empty text clears it.
using ZO_STATUS_HOOK = void (*)(const char* text);
// zo_set_status_hook: the hook zo_status_text and zo_status_clear call.
// Returns the previous hook.
ZO_STATUS_HOOK zo_set_status_hook(ZO_STATUS_HOOK hook);
// zo_status_text: formats a text (cut to 1023 bytes) and shows it through
// the status hook. With none installed the text goes to the trace, and to
// the out-log when g_bLogMH, as a suppressed status line does.
void zo_status_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// zo_status_clear: empties the status line through the hook (none: nothing).
void zo_status_clear();
// ZO_RUN_STATE_HOOK: 1 while a batch (Tesk) run goes on, else 0.
using ZO_RUN_STATE_HOOK = int (*)();
// zo_set_run_state_hook: the hook zo_tesk_running asks. Returns the
// previous hook.
ZO_RUN_STATE_HOOK zo_set_run_state_hook(ZO_RUN_STATE_HOOK hook);
// zo_tesk_running: 1 while a batch run goes on (as the installed hook
// says), 0 with no hook installed.
int zo_tesk_running();

// zo_set_comments: a copy of text (null: none) becomes the image comment,
// the old one freed; edited non-zero also marks the image as edited.
void zo_set_comments(const char* text, int edited);
// zo_get_comments: the image comment, or null; owned by the record.
const char* zo_get_comments();

// zo_free_image_record: releases a display record with its toolkit images
// (ih_image_reset, then the fresh zoom image) and sets *image to null.
void zo_free_image_record(IH_IMAGE** image);
// zo_misc_destroy: frees the image blocks of info and sets each field to
// null, each step skipped when its field is null already: the standards
// list being assigned (assign_stds), the intensity lookup with its arrays,
// the image header, the comment text, the background table, the line
// cache, the display bitmap and the display record with its images, its
// displayed pixmap and its annotation list. Null accepted.
void zo_misc_destroy(ZO_INFO* info);
// zo_free_background: releases a background table with its levels and sets
// *background to null.
void zo_free_background(IMG_BACKGROUND** background);

// ih_put_bits: stores the low count bits of value at bit shift of *word,
// the other bits unchanged. Shifts are taken modulo 32; count 0 or less
// stores nothing, 32 or more the whole word.
void ih_put_bits(int32_t* word, int shift, int count, int32_t value);
// ih_get_bits: the count bits of word from bit shift (modulo 32). The shift
// is arithmetic: a field that reaches past bit 31 takes copies of the sign
// bit there, so count 32 gives word >> shift with its sign (-256, 8, 32 is
// -1) and a shorter count keeps only its low count bits of that (-256, 28,
// 8 is 0xFF). Count 0 or less gives 0.
int32_t ih_get_bits(int32_t word, int shift, int count);
