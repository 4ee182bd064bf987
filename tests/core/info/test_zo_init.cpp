// The information record: its defaults, what zo_info_init keeps and
// resets, the bit fields, the end of the program when its blocks cannot be
// made, and unload cycles with every record filled (AddressSanitizer and
// LeakSanitizer see every block that is lost or freed twice).

#include "core/info/zo_init.h"

#include "assays/info/zo_blot.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "display/ih_cmap.h"
#include "imagefiles/io_tvx.h"
#include "lanes/info/zo_band.h"
#include "mainwin/ui/zo_image.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot.h"
#include "tests/core/installation.h"
#include "tests/support/test_util.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A record as start-up leaves it: defaults, then zo_info_init.
ZO_INFO* started() {
    // The defaults have to go in before zo_info_init, which keeps the settings it finds and reads
    // the remembered finder values, where -1 stands for nothing remembered. The record returned is
    // the shared one of the program, so a test gets it in whatever state the test before left it,
    // and this sequence is what brings it back to a known state.
    test_app();
    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    EXPECT_EQ(zo_info_init(info), 1);
    return info;
}

// unload: the destroyers of an image unload, then zo_info_init.
void unload(ZO_INFO* info) {
    // The five destroyers leave fields such as bands, img_ptr and img_int_info null, so the record
    // cannot be used again until zo_info_init has made new blocks.
    zo_band_destroy(info);
    spot_destroy(info);
    zo_blot_destroy(info);
    zo_colony_destroy_all(info);
    zo_misc_destroy(info);
    EXPECT_EQ(zo_info_init(info), 1);
}

// A block for count records of type T, sized as count * sizeof(T) in bytes and taken from
// kx_alloc_msg, not from new. No constructor runs, so T has to be a plain record. Blocks hung on
// the record become its property; the tests do not free them themselves.
template <class T> T* block(long count = 1) {
    return (T*)kx_alloc_msg(count * (long)sizeof(T));
}

// Markers get the values 0 to markers - 1 and are flagged active, so list_of(3) holds 0, 1 and 2.
// The caller hands the list to a field of the record, whose destroyer then has to free it.
STDLIST* list_of(int markers) {
    STDLIST* list = std_new_list();
    for (int i = 0; i < markers; i++) {
        MARKER m{};
        m.value = i;
        m.flags = MARKER_ACTIVE;
        std_add_marker(list, &m);
    }
    return list;
}

// The spot carries a second allocation, its character array, and num_spot_chars has to match the
// two entries allocated. A destroyer that frees the spot alone would lose the array, which
// LeakSanitizer reports.
SPOT* spot_at(int x, int y) {
    SPOT* s = sp_make_spot();
    s->x = x;
    s->y = y;
    s->num_spot_chars = 2;
    s->spot_chars = block<SP_CHAR>(2);
    return s;
}

// Spots are laid out on a slanting line inside the 500 by 400 area given to spb_bin_create. For n
// = 5 the last one, i = 4, lies at 10 + 37 * 4 = 158 and 20 + 11 * 4 = 64.
SPB_BIN* bins_of(int n) {
    SPB_BIN* bin = nullptr;
    spb_bin_create(&bin, 500, 400);
    for (int i = 0; i < n; i++)
        spb_add_spot(bin, spot_at(10 + 37 * i, 20 + 11 * i));
    return bin;
}

// Like spot_at, a region with an array of its own, so that freeing a chain of regions has
// something to lose at each link.
SPOT_REGION* region_with_chars() {
    SPOT_REGION* r = sp_make_region();
    r->num_img_chars = 3;
    r->img_chars = block<SP_CHAR>(3);
    return r;
}

// The array has n + 1 slots for n entries. The loop leaves the last slot as kx_alloc_msg returned
// it, and fill stores no count beside mw_net or pi_net. Each entry is a separate 48-byte block, so
// the array and its entries must be freed one by one.
TD_TRIANGLE** network(int n) {
    auto** net = block<TD_TRIANGLE*>(n + 1);
    for (int i = 0; i < n; i++)
        net[i] = (TD_TRIANGLE*)kx_alloc_msg(48);
    return net;
}

// fill: every record of the record holds something, as after a load and
// an analysis of every kind.
void fill(ZO_INFO* info, const std::string& tvx) {
    // Needs a record that zo_info_init has just set up, because the header blocks, list heads and
    // one-slot holders written to below must exist. The ASSERT macros return from fill alone; the
    // calling test runs on after such a failure.
    std::strcpy(info->img_path, tvx.c_str());
    std::strcpy(info->img_name, "img.tvx");
    IMGINTINFO* l = info->img_int_info;
    ASSERT_EQ(lookup_init(l), 1);
    l->bHaveCalib = 1;
    // Four separate arrays hang on the lookup block, so freeing only the block would leak them.
    l->ori_x = block<int32_t>(2);
    l->ori_y = block<int32_t>(2);
    l->ext_x = block<int32_t>(2);
    l->ext_y = block<int32_t>(2);
    *info->img_info = IMG_INFO{};
    // These sizes have to agree with the file write_tvx makes, 40 by 30 pixels of one byte, and
    // must be in place before tdi_init is given img_info to open that file with.
    info->img_info->width = 40;
    info->img_info->height = 30;
    info->img_info->bytes = 1;
    info->img_comments = ndcore_str_dup("a comment");
    info->img_background = block<IMG_BACKGROUND>();
    info->img_background->values = block<int32_t>(64);
    ASSERT_EQ(tdi_init(&info->img_cache, tvx.c_str(), info->img_info), TDI_OK);
    // Asking for a line makes the cache do some work before it is unloaded, so more than a freshly
    // opened cache is freed.
    ASSERT_NE(tdi_get_line(info->img_cache, 3, 0), nullptr);
    info->img_ptr->memory_image = io_create_image(IO_SIZE{40, 30}, 8);

    info->spot_region_hdr->num_img_chars = 1;
    info->spot_region_hdr->img_chars = block<SP_CHAR>(1);
    info->spot_bin = bins_of(5);
    info->mw = list_of(3);
    // 2000 markers is well above the capacity of 1024 that InitKeepsAndResets finds in
    // assign_stds.
    info->pi = list_of(2000); // a grown marker array
    info->mw_net = network(3);
    info->pi_net = network(1);

    info->colonies = bins_of(4);
    SPOT_REGION* a = region_with_chars();
    SPOT_REGION* b = region_with_chars();
    // The first region is a head that zo_info_init makes and that stays in the record, so loaded
    // regions are chained behind it. The count of 2 covers a and b and leaves out the head.
    info->regions->next = a;
    a->next = b;
    info->num_colony_regions = 2;

    // The cell array has num_rows * num_cols = 2 * 3 = 6 entries; the header and the grid have to
    // be changed together.
    info->blot_hdr->num_rows = 2;
    info->blot_hdr->num_cols = 3;
    info->blot_grid = block<BLOT_CELL>(6);
    // blot_cstdp and band_stdp are holders: the record points to a slot, and the slot points to
    // the list. Both levels are allocated and both have to be freed.
    info->blot_cstdp[0] = list_of(4);

    for (int i = 0; i < 3; i++)
        sp_add_spot(spot_at(5, 10 * i), info->bands);
    info->band_stdp[0] = list_of(5);
    // The point and value counts must match the arrays beside them, two centre points and ten
    // values. As with the regions, the new lane goes behind the head in info->lanes, and its three
    // arrays go with it.
    LANE* lane = ln_make_lane();
    lane->num_center_points = 2;
    lane->center_coords = block<LN_POINT>(2);
    lane->num_data_values = 10;
    lane->data_values = block<int32_t>(10);
    lane->baseline_values = block<int32_t>(10);
    info->lanes->next_lane = lane;
    info->lane_pts = block<LN_POINT>(4);
    // Only the array of pointers is allocated; no band is put into it, so no spot gets a second
    // owner here.
    info->saved_lane_bands = block<SPOT*>(2);
    info->saved_center_coords = block<LN_POINT>(2);

    // The three assign lists already exist, since zo_info_init makes them, so they are added to
    // and not replaced. Assigning a new list here would lose the old one. The marker passed is the
    // list's own first slot, which spares building one.
    std_add_marker(info->assign_stds, &info->assign_stds->markers[0]);
    std_add_marker(info->assign_mw, &info->assign_mw->markers[0]);
    std_add_marker(info->assign_pi, &info->assign_pi->markers[0]);
}

// Writes a 12-byte header and 40 * 30 = 1200 bytes of pixels, 1212 in all. The header is "II", a
// one, a zero, then the width 0x28 = 40 and the height 0x1e = 30 as 32-bit numbers with the low
// byte first. The explicit length 8 is needed because the literal contains zero bytes, at the
// first of which a string built without a length would end.
std::string write_tvx(const TempDir& dir) {
    std::string bytes = std::string("II") + '\1' + '\0' + std::string("\x28\0\0\0\x1e\0\0\0", 8);
    bytes += std::string(40 * 30, '\x11');
    write_file(dir.file("img.tvx"), bytes);
    return dir.file("img.tvx");
}

// -1 means that the exit hook has not been called; the exit status the tests expect is 1.
int s_exit_status = -1;
// Unlike a real exit this returns, so zo_info_init goes on to return to the test, which can then
// look at what a failed set-up left behind.
void record_exit(int status) {
    s_exit_status = status;
}
// A count and not a flag, so that writing the preferences twice for one failure would show.
int s_prefs_written = 0;
void record_prefs(ZO_INFO*) {
    s_prefs_written++;
}

} // namespace

// The values are read after zo_info_init has run as well, so this also shows that the set-up
// leaves the defaults alone.
TEST(InfoRecord, Defaults) {
    ZO_INFO* info = started();
    ASSERT_EQ(info, zo_get_info_ptr());
    struct Case {
        const char* name;
        int32_t got, want;
    } cases[] = {
        {"show_annot", info->show_annot, 1},
        {"band_stems", info->band_stems, 1},
        {"show_band_labels", info->show_band_labels, 0},
        {"show_blot_cell_labels", info->show_blot_cell_labels, 1},
        {"colony_circles", info->colony_circles, 1},
        {"spot_filtered", info->spot_filtered, 0},
        {"color_curr", info->color_curr, 0},
        {"color_region", info->color_region, 3},
        {"color_stds", info->color_stds, 1},
        {"color_manquant", info->color_manquant, 5},
        {"color_norm", info->color_norm, 2},
        {"color_manual_picked", info->color_manual_picked, 4},
        {"cmap_level", info->cmap_level, 50},
        {"cmap_width", info->cmap_width, 100},
        {"lane_info_a", info->lane_info_a, -1},
        {"spt_det_size_saved", info->spt_det_size_saved, -1},
        {"remembered_reserved_b", info->remembered_reserved_b, -1},
        {"elisa_algor", info->elisa_algor, 99},
        {"interp_mode", info->interp_mode, 1},
        {"ln_prf_invlog", info->ln_prf_invlog, 0},
        {"reserved_flag", info->reserved_flag, -1},
        {"bTextBandName", info->bTextBandName, 1},
        {"SCAN_Rot_Deg", info->SCAN_Rot_Deg, 1},
        {"SCAN_Width", info->SCAN_Width, 21},
        {"SCAN_Length", info->SCAN_Length, 26},
        {"CAM_Exposure", info->CAM_Exposure, 100},
        {"CAM_ShortExp", info->CAM_ShortExp, 1},
        {"iBackAngle", info->iBackAngle, 30},
        {"iLaneWidth", info->iLaneWidth, 100},
        {"SCAN_Color", info->SCAN_Color, 0},
    };
    // Each row is checked with EXPECT and labelled with its field name, so one run reports every
    // field that is off.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    // The three start at -1, which is none of the expected values, so a call that wrote nothing
    // would fail. Level 50 and width 100 are the same as cmap_level and cmap_width in the table:
    // the display's colour map has to agree with the record.
    int id = -1, level = -1, width = -1;
    ih_cmap_get(&id, &level, &width);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(level, 50);
    EXPECT_EQ(width, 100);
}

TEST(InfoRecord, InitKeepsAndResets) {
    // Each value written below differs from the one started() left, otherwise a kept field could
    // not be told from a reset one. CAM_Exposure goes from 100 to 250 and must stay 250; decimals
    // becomes 1 and must return to 3.
    ZO_INFO* info = started();
    // what the preferences may have restored, and what an image left behind
    info->analysis_mode = ZO_COLONIES;
    info->selection_mode = ZO_SEL_PLATES;
    info->band_int_method = 4;
    info->show_band_labels = 1;
    info->color_bands = 2;
    info->interp_mode = 0;
    info->CAM_Exposure = 250;
    std::strcpy(info->loc_images, "/images");
    info->filt_prefs[3].count = 17;
    info->tesk_plans[1].Rotate = 2;
    info->mw_int_method = 9;
    info->blot_precision = 7;
    info->zo_state = 5;
    info->busy = 1;
    info->img_edited = 1;
    info->rubber_x = 33;
    info->drag_lane = 2;
    info->num_colony_regions = 4;
    info->ref_std_value = 2.5;
    info->decimals = 1;
    // Three remembered finder values are set and the others stay at -1, so a single zo_info_init
    // takes both ways: spt_det_intensity becomes the remembered 0x70040, while spt_det_size, with
    // -1 remembered, becomes its default 0x30014.
    info->spt_det_intensity_saved = 0x70040;
    info->col_det_size_saved = 12;
    info->band_dark_saved = 22;
    // the 1-D selection and tool state an image left behind
    SPOT band{};
    LANE lane{};
    // band and lane live on this test's stack. zo_info_init has to drop these pointers without
    // freeing what they point to, and must not leave them behind, as they would dangle once the
    // test returns.
    info->curr_band = info->copy_band = &band;
    info->curr_lane = &lane;
    info->num_sel_band_stds = 3;
    info->num_sel_band_lines = 1;
    info->mod_marker.x = 40.0;
    info->mod_marker.y = 12.0;
    info->mod_marker.value = 50.0;
    info->mod_marker.lane_num = 2;
    info->recalc_stds = 1;
    info->copy_min_x = 4;
    info->copy_max_x = 290;
    info->copy_min_y = 6;
    info->copy_max_y = 190;
    ASSERT_EQ(zo_info_init(info), 1);
    // The table is built after the second zo_info_init, so got holds the state after the reset.
    // Rows with values set above show what is kept or reset; the others check blocks that were
    // made anew.
    struct Case {
        const char* name;
        long long got, want;
    } cases[] = {
        {"analysis_mode", info->analysis_mode, ZO_COLONIES},
        {"selection_mode", info->selection_mode, ZO_SEL_PLATES},
        {"band_int_method", info->band_int_method, 4},
        {"show_band_labels", info->show_band_labels, 1},
        {"color_bands", info->color_bands, 2},
        {"interp_mode", info->interp_mode, 0},
        {"CAM_Exposure", info->CAM_Exposure, 250},
        {"filt_prefs[3].count", info->filt_prefs[3].count, 17},
        {"tesk_plans[1].Rotate", info->tesk_plans[1].Rotate, 2},
        {"mw_int_method", info->mw_int_method, 6},
        {"pi_int_method", info->pi_int_method, 5},
        {"blot_precision", info->blot_precision, 3},
        {"band_extrap_method", info->band_extrap_method, 2},
        {"zo_state", info->zo_state, 0},
        {"busy", info->busy, 0},
        {"img_edited", info->img_edited, 0},
        {"rubber_x", info->rubber_x, -1},
        {"drag_lane", info->drag_lane, -1},
        {"num_colony_regions", info->num_colony_regions, 0},
        {"decimals", info->decimals, 3},
        {"num_mark_points", info->num_mark_points, -1},
        // finder settings: the remembered value, or the default when -1
        {"spt_det_size", info->spt_det_size, 0x30014},
        {"spt_det_intensity", info->spt_det_intensity, 0x70040},
        {"col_det_size", info->col_det_size, 12},
        {"col_det_intensity", info->col_det_intensity, 60},
        {"band_thick", info->band_thick, 5},
        {"band_dark", info->band_dark, 22},
        {"grid_bg_box[2]", info->grid_bg_box[2], -1},
        {"blot_hdr->norm_row_idx", info->blot_hdr->norm_row_idx, -1},
        {"blot_hdr->bg_x1", info->blot_hdr->bg_x1, -1},
        {"spot_region_hdr->radius", info->spot_region_hdr->radius, 0},
        {"spot_region_hdr->min_spot_size", info->spot_region_hdr->min_spot_size, 6},
        {"img_ptr->zoom", info->img_ptr->zoom, 1},
        {"assign_stds->capacity", info->assign_stds->capacity, 1024},
        {"num_sel_band_stds", info->num_sel_band_stds, 0},
        {"num_sel_band_lines", info->num_sel_band_lines, 0},
        {"mod_marker.lane_num", info->mod_marker.lane_num, 0},
        {"recalc_stds", info->recalc_stds, 0},
        {"copy_min_x", info->copy_min_x, -1},
        {"copy_max_x", info->copy_max_x, -1},
        {"copy_min_y", info->copy_min_y, -1},
        {"copy_max_y", info->copy_max_y, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_STREQ(info->loc_images, "/images");
    // The floating-point fields are compared outside the table, whose columns are integers.
    // ref_std_value was 2.5 before the call.
    EXPECT_EQ(info->ref_std_value, -1.0);
    EXPECT_EQ(info->blot_hdr->norm_ii, -1.0);
    EXPECT_EQ(info->spot_region_hdr->area, 0.0);
    // no marker being placed, and nothing left pointing at the old bands
    EXPECT_EQ(info->mod_marker.x, -1.0);
    EXPECT_EQ(info->mod_marker.y, -1.0);
    EXPECT_EQ(info->mod_marker.value, 0.0);
    EXPECT_EQ(info->curr_band, nullptr);
    EXPECT_EQ(info->curr_lane, nullptr);
    EXPECT_EQ(info->copy_band, nullptr);
    // fresh blocks; the one-slot holders start empty
    EXPECT_NE(info->grid_points, nullptr);
    // ASSERT is used for the holders, because the next line reads through the pointer.
    ASSERT_NE(info->blot_cstdp, nullptr);
    EXPECT_EQ(info->blot_cstdp[0], nullptr);
    ASSERT_NE(info->band_stdp, nullptr);
    EXPECT_EQ(info->band_stdp[0], nullptr);
    for (const void* p :
         {(const void*)info->img_int_info, (const void*)info->img_info, (const void*)info->spot_hdr,
          (const void*)info->colony_hdr, (const void*)info->region_hdr, (const void*)info->regions,
          (const void*)info->band_hdr, (const void*)info->lane_hdr, (const void*)info->bands,
          (const void*)info->lanes, (const void*)info->block_points,
          (const void*)info->img_ptr->zoom_image})
        EXPECT_NE(p, nullptr);
    // These belong to a loaded image or to an analysis of it, so they stay null until one puts
    // them there.
    for (const void* p :
         {(const void*)info->img_comments, (const void*)info->img_background,
          (const void*)info->img_cache, (const void*)info->spot_bin, (const void*)info->colonies,
          (const void*)info->mw, (const void*)info->blot_grid, (const void*)info->mw_net})
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(info->region_hdr->version + info->region_hdr->num_regions, 0);
    EXPECT_EQ(info->regions->next, nullptr);
}

TEST(InfoRecord, BitFields) {
    // ih_put_bits keeps the low count bits of value, moves them up by shift modulo 32 and replaces
    // just those bits of the word. In the last row -1000 is 0xFFFFFC18; its low 12 bits are 0xC18,
    // which moved up by 2 give 0x3060, so 0xFFFF0000 becomes 0xFFFF3060. With shift 40 the field
    // starts at bit 8, so 0xA is stored as 0xA00.
    struct Put {
        int32_t word;
        int shift, count;
        int32_t value, want;
    } puts[] = {
        {0, 8, 1, 3, 0x100},                                      // only bit 8 changes
        {-1, 8, 1, 0, (int32_t)0xFFFFFEFF},                       //
        {0x12345678, 4, 0, 0xF, 0x12345678},                      // count 0 stores nothing
        {0x12345678, 0, 32, 7, 7},                                // the whole word
        {0, 31, 1, 1, (int32_t)0x80000000},                       // the top bit
        {0, 31, 4, 0xF, (int32_t)0x80000000},                     // bits past 31 are dropped
        {0, 40, 4, 0xA, 0xA00},                                   // shifts modulo 32
        {(int32_t)0xFFFF0000, 2, 12, -1000, (int32_t)0xFFFF3060}, // a negative value masked
    };
    for (const Put& p : puts) {
        int32_t w = p.word;
        ih_put_bits(&w, p.shift, p.count, p.value);
        EXPECT_EQ(w, p.want) << p.shift << "/" << p.count;
    }
    // ih_get_bits shifts the word down with its sign and then masks to count bits. For 0x80000000
    // with shift 28 and count 8, the shift gives 0xFFFFFFF8 and the mask leaves 0xF8. Shift 44
    // counts as 12, which brings 0x0000F000 down to 0xF.
    struct Get {
        int32_t word;
        int shift, count;
        int32_t want;
    } gets[] = {
        {-256, 8, 8, 255},
        {-256, 0, 8, 0},
        {0x12345678, 4, 0, 0},
        {(int32_t)0x80000000, 31, 1, 1},
        {(int32_t)0x80000000, 28, 8, 0xF8}, // the sign fills the bits above 31
        {(int32_t)0x40000000, 28, 8, 4},    // a clear sign fills zeros
        {-256, 28, 8, 0xFF},                //
        {-256, 8, 32, -1},                  // count 32 keeps the sign
        {-256, 8, 24, 0xFFFFFF},            // a count below 32 masks it off
        {0x7FFFFF00, 8, 32, 0x7FFFFF},      //
        {0x0000F000, 44, 4, 0xF},           // shifts modulo 32
        {(int32_t)0xDEADBEEF, 0, 32, (int32_t)0xDEADBEEF},
        {0x12345678, 8, -3, 0}, // a negative count reads nothing
    };
    for (const Get& g : gets)
        EXPECT_EQ(ih_get_bits(g.word, g.shift, g.count), g.want) << g.shift << "/" << g.count;
    // a field stored up to bit 31 reads back with its sign; whole fields below
    // bit 31 read back as stored
    struct Trip {
        // Traced for the third row: 0x0F stored at bit 28 gives 0xF0000000, the part of the field
        // above bit 31 being lost. Reading it shifts ones in from the sign and returns 0xFF, not
        // 0x0F.
        int shift, count;
        int32_t value, want;
    } trips[] = {
        {24, 32, -5, -5},      // a signed byte at the top
        {24, 8, -5, 0xFB},     // the same byte, read unsigned
        {28, 8, -1, 0xFF},     // bits past 31 are dropped, and come back from the sign
        {28, 8, 0x0F, 0xFF},   // so a value whose dropped bits differ from its sign changes
        {4, 12, 0xABC, 0xABC}, //
    };
    for (const Trip& t : trips) {
        int32_t w = 0;
        ih_put_bits(&w, t.shift, t.count, t.value);
        EXPECT_EQ(ih_get_bits(w, t.shift, t.count), t.want) << t.shift << "/" << t.count;
    }
    // a field stored reads back; its neighbours keep their bits
    int32_t w = 0x5A5A5A5A;
    // The field covers bits 10 to 16 and holds up to 127, so 99 fits. The two checks after the
    // read-back cover bits 0 to 9 and 17 to 31, so together the three look at the whole word.
    ih_put_bits(&w, 10, 7, 99);
    EXPECT_EQ(ih_get_bits(w, 10, 7), 99);
    EXPECT_EQ(ih_get_bits(w, 0, 10), 0x5A5A5A5A & 0x3FF);
    EXPECT_EQ(ih_get_bits(w, 17, 15), (0x5A5A5A5A >> 17) & 0x7FFF);
}

TEST(InfoRecord, OutOfMemoryWritesThePreferencesAndEnds) {
    ZO_INFO* info = started();
    // Alerts are suppressed and the out-log is captured, so that the repeated failures below can
    // be looked up as text at the end.
    mh_set_suppress(1, 1);
    outlog_capture_start();
    zo_set_exit_hook(record_exit);
    zo_set_prefs_writer(record_prefs);
    int failures = 0;
    // Walks the failure point through the set-up: round n lets n allocations pass and fails the
    // next, until a round gets through and returns 1. The limit of 200 only keeps the loop finite
    // should the set-up never succeed.
    for (int n = 0; n < 200; n++) {
        // Both records are put back for each round, otherwise the result of an earlier failure
        // could pass for this one.
        s_exit_status = -1;
        s_prefs_written = 0;
        ndcore_fail_alloc_after(n);
        int r = zo_info_init(info);
        // Failing is switched off at once, since the checks and the unload below allocate memory
        // too.
        ndcore_fail_alloc_after(-1);
        if (r == 1) {
            EXPECT_EQ(s_exit_status, -1);
            break;
        }
        failures++;
        EXPECT_EQ(s_exit_status, 1) << n;
        EXPECT_EQ(s_prefs_written, 1) << n;
        // Runs on a half-made record, so the destroyers have to cope with blocks that were never
        // made. It also gives the next round a complete record to start from.
        unload(info); // what the failed set-up left is freed whole
    }
    // Guards against an empty success: if the simulated failure had no effect, round 0 would
    // return 1 and the checks in the loop would never run.
    EXPECT_GE(failures, 20);
    bool said = false;
    for (const std::string& line : outlog_lines())
        said = said || line.find("run out of memory") != std::string::npos;
    EXPECT_TRUE(said);
    // The hooks are global. Left in place, record_exit would swallow the exit that the next test
    // waits for.
    zo_set_exit_hook(nullptr);
    zo_set_prefs_writer(nullptr);
}

TEST(InfoRecord, OutOfMemoryEndsTheProgramWithStatusOne) {
    ZO_INFO* info = started();
    mh_set_suppress(1, 0);
    // The statement runs in a child process, so the real exit does not end the test program, and
    // neither the failing allocator nor the half-made record reaches the parent. 0 makes the very
    // first allocation fail.
    EXPECT_EXIT(
        {
            ndcore_fail_alloc_after(0);
            zo_info_init(info);
        },
        testing::ExitedWithCode(1), "");
}

TEST(InfoRecord, UnloadCyclesWithEveryRecordFilled) {
    TempDir dir;
    const std::string tvx = write_tvx(dir);
    ZO_INFO* info = started();
    // Several rounds, because a pointer that one unload leaves behind may only show as a double
    // free in the next round.
    for (int cycle = 0; cycle < 3; cycle++) {
        fill(info, tvx);
        unload(info);
        EXPECT_EQ(info->img_cache, nullptr);
        EXPECT_EQ(info->spot_bin, nullptr);
        EXPECT_EQ(info->img_path[0], 0);
    }
    // a second zo_info_init in a row frees what the first one replaced, and
    // what an image left (the destroyers skipped)
    for (int cycle = 0; cycle < 2; cycle++) {
        fill(info, tvx);
        ASSERT_EQ(zo_info_init(info), 1);
        ASSERT_EQ(zo_info_init(info), 1);
    }
    // the destroyers alone leave null fields and may run twice
    fill(info, tvx);
    // The second pass meets the null fields the first one left, and must neither free again nor
    // read through them.
    for (int twice = 0; twice < 2; twice++) {
        zo_band_destroy(info);
        spot_destroy(info);
        zo_blot_destroy(info);
        zo_colony_destroy_all(info);
        zo_misc_destroy(info);
    }
    for (const void* p :
         {(const void*)info->bands, (const void*)info->lanes, (const void*)info->band_stdp,
          (const void*)info->spot_hdr, (const void*)info->mw_net, (const void*)info->blot_cstdp,
          (const void*)info->grid_points, (const void*)info->colony_hdr,
          (const void*)info->img_int_info, (const void*)info->img_ptr})
        EXPECT_EQ(p, nullptr);
    EXPECT_NE(info->blot_hdr, nullptr); // the grid header stays
    // The head of the region list survives its destroyer, but the regions chained behind it must
    // be gone.
    ASSERT_NE(info->regions, nullptr);
    EXPECT_EQ(info->regions->next, nullptr);
    // Rebuilds the blocks for the tests that follow, as the record is shared and the destroyers
    // have emptied it.
    ASSERT_EQ(zo_info_init(info), 1);
    // A null record has to be accepted by all five; there is nothing to check but that the calls
    // return.
    zo_band_destroy(nullptr);
    spot_destroy(nullptr);
    zo_blot_destroy(nullptr);
    zo_colony_destroy_all(nullptr);
    zo_misc_destroy(nullptr);
}

namespace {
std::vector<std::string> s_hook_texts;
std::vector<std::string> s_outlog_lines;
// The text is copied, so the test does not depend on the caller's buffer after the hook returns.
void record_status(const char* text) { s_hook_texts.emplace_back(text); }
// Formats as the real writer would have to, because the text and its arguments arrive separately.
// The first argument is ignored; a result longer than 2047 characters would be cut.
void record_outlog(const char*, const char* format, ...) {
    char text[2048];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    s_outlog_lines.emplace_back(text);
}
// 7 and not 1, so the test can see that zo_tesk_running turns a nonzero answer into 1.
int always_running() { return 7; }
} // namespace

// The status-text and run-state routes: with no hook the text goes to the
// out-log only when alerts are logged; with one, to the hook alone.
TEST(InfoRecord, StatusAndRunStateRoutes) {
    // The vectors outlive a single test run, so a repeated run would otherwise begin with old
    // lines.
    s_hook_texts.clear();
    s_outlog_lines.clear();
    MH_OUTLOG old_writer = mh_set_outlog(record_outlog);
    int old_log = g_bLogMH;

    ZO_STATUS_HOOK old_status = zo_set_status_hook(nullptr);
    g_bLogMH = 0;
    zo_status_text("Finding %d spots", 3);
    EXPECT_TRUE(s_outlog_lines.empty());
    g_bLogMH = 1;
    zo_status_text("Finding %d spots", 4);
    zo_status_clear();
    // One line after three calls: the first text came while logging was off, and zo_status_clear
    // writes no line of its own when there is no hook.
    ASSERT_EQ(s_outlog_lines.size(), 1u);
    EXPECT_EQ(s_outlog_lines[0], "Finding 4 spots");

    zo_set_status_hook(record_status);
    zo_status_text("%s", std::string(2000, 'x').c_str());
    zo_status_clear();
    ASSERT_EQ(s_hook_texts.size(), 2u);
    // The 2000 characters arrive cut to 1023, which with the closing zero makes 1024.
    EXPECT_EQ(s_hook_texts[0].size(), 1023u);
    // Clearing reaches the hook as an empty text, not as a null pointer.
    EXPECT_EQ(s_hook_texts[1], "");
    // Logging is still on here, so an unchanged count shows that an installed hook takes the text
    // away from the out-log.
    EXPECT_EQ(s_outlog_lines.size(), 1u);

    ZO_RUN_STATE_HOOK old_run = zo_set_run_state_hook(nullptr);
    // With no hook to ask, the answer is that nothing is running.
    EXPECT_EQ(zo_tesk_running(), 0);
    zo_set_run_state_hook(always_running);
    EXPECT_EQ(zo_tesk_running(), 1);

    zo_set_run_state_hook(old_run);
    zo_set_status_hook(old_status);
    g_bLogMH = old_log;
    mh_set_outlog(old_writer);
}
