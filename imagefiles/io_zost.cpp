// io_zost.cpp - the image-state block (type 30) and the preferences block
// (type 55).
//
// Both are written little-endian, field by field; integers are 32-bit
// signed, reals IEEE 754 64-bit, texts fixed fields of terminated text
// padded with zeros. An "MM" file is read with every number byte-reversed;
// texts are copied as they are. The token carries the layout version and a
// record_count of 0.
//
// Part A, both blocks (0..183):
//    0  real       reserved
//    8  4 x int    reserved
//   24  int        analysis_mode
//   28  int        selection_mode
//   32  3 x int    band_int_method, band_extrap_method, decimals
//   44  3 x int    blot_int_method, blot_extrap_method, blot_precision
//   56  6 x int    mw_int_method, mw_extrap_method, mw_precision,
//                  pi_int_method, pi_extrap_method, pi_precision
//   80  int        color_curr
//   84  int        reserved, 0
//   88  int        standards colour word
//   92  2 x int    reserved, 0
//  100  int        color_bands
//  104  int        color_lanes
//  108  int        spot colour word
//  112  int        grid word
//  116  int        color_norm
//  120  int        colony colour word
//  124  15 x int   display switches (show_annot first)
//
// Part B of the image state (184..2243):
//  184  12 x int   remembered settings (cmap_id .. spt_det_intensity_saved)
//  232  int        find_choice (bit 0)
//  236  int        add_spot_choice (bit 0)
//  240  int        grid type word
//  244  2 x int    grid_rows_saved, grid_cols_saved
//  252  2 x int    col_det_size_saved, col_det_intensity_saved
//  260  5 x int    lane_bkgd_a, lane_profile_a, _b, _c, ln_prf_invlog
//  280  3 x int    interp_mode, band_asgn_choice, reserved_flag
//  292  5 x char[256]  std_file_cal, _bands, _spots, _blots, equal_file
// 1572  8 x char[20]   the eight short names
// 1732  char[256]  loc_images
// 1988  char[256]  loc_import
// Part B of the preferences (184..2243):
//  184  12 x int   remembered settings
//  232  int        scanner word
//  236  int        camera word
//  240  int        cut-off word
//  244  8 x int    grid_rows_saved, grid_cols_saved, col_det_size_saved,
//                  col_det_intensity_saved, lane_bkgd_a, lane_profile_a, _b, _c
//  276  int        lane word
//  280  2 x int    interp_mode, band_asgn_choice
//  288  int        report word
//  292  the texts as in the image state
//
// Part C, both (2244..2503): int dtool_value, char[256] dtool_dir.
// The image state ends here (2504 bytes). The preferences go on:
// Part D (2504..6023): four filter sets (1-D, 2-D, blot, colony) of a filter
//   word and 6 x (minimum, maximum) reals, 100 bytes each; then four Tesk
//   plans of a flags word, a finder word, a size word and 3 x char[256],
//   780 bytes each.
// Part E (6024..6087): four groups (2-D, 1-D, blot, colony) of 4 x int:
//   a word nothing sets, the too-close distance, two reserved words.
// Part F (6088..6343): char[256] loc_repdir.
//
// Versions: an image state below version 2 holds part A only; version 2
// holds B, and C when the block is longer than 2244 bytes. Preferences:
// below 2 part A only; 2 adds B (and C when present); 3 adds C and D; 4
// adds E; 5 adds F. A part a version holds is required; the readers give the
// missing parts of older versions the values the settings had before they
// were saved.

#include "imagefiles/io_zost.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>

namespace {

// Ends of the parts (offsets from the start of the block).
constexpr long END_A = 184;
constexpr long END_B = 2244;
constexpr long END_C = 2504;
constexpr long END_D = 6024;
constexpr long END_E = 6088;
constexpr long END_F = 6344;

// Writer and reader of one field each, so that one walk of the layout
// serves both directions.
struct Put {
    ND_MEMSTREAM* ms;
    void i32(int32_t& v) { ndcore_ms_put_i32(ms, v); }
    void f64(double& v) { ndcore_ms_put_f64(ms, v); }
    void text(char* t, long long n) {
        long long len = (long long)strnlen(t, (size_t)n - 1);
        ndcore_ms_put_bytes(ms, t, len);
        ndcore_ms_put_zeros(ms, n - len);
    }
};
struct Get {
    ND_MEMSTREAM* ms;
    void i32(int32_t& v) { v = ndcore_ms_get_i32(ms); }
    void f64(double& v) { v = ndcore_ms_get_f64(ms); }
    void text(char* t, long long n) { ndcore_ms_get_text(ms, t, (size_t)n, n); }
};

template <class S> void ints(S& s, int32_t* v, int n) {
    for (int i = 0; i < n; i++)
        s.i32(v[i]);
}

template <class S> void part_a(S& s, ZO_STATE_HEAD* h, int32_t* switches) {
    s.f64(h->reserved_real);
    ints(s, h->reserved, 4);
    int32_t* words[] = {
        &h->analysis_mode,    &h->selection_mode,   &h->band_int_method,    &h->band_extrap_method,
        &h->decimals,         &h->blot_int_method,  &h->blot_extrap_method, &h->blot_precision,
        &h->mw_int_method,    &h->mw_extrap_method, &h->mw_precision,       &h->pi_int_method,
        &h->pi_extrap_method, &h->pi_precision,     &h->color_curr,         &h->reserved_a,
        &h->stds_colors,      &h->reserved_b[0],    &h->reserved_b[1],      &h->color_bands,
        &h->color_lanes,      &h->spot_colors,      &h->grid_word,          &h->color_norm,
        &h->colony_colors};
    for (int32_t* w : words)
        s.i32(*w);
    ints(s, switches, ZO_STATE_SWITCHES);
}

template <class S> void texts(S& s, ZO_STATE_TEXTS* t) {
    s.text(t->std_file_cal, ZO_STATE_TEXT);
    s.text(t->std_file_bands, ZO_STATE_TEXT);
    s.text(t->std_file_spots, ZO_STATE_TEXT);
    s.text(t->std_file_blots, ZO_STATE_TEXT);
    s.text(t->equal_file, ZO_STATE_TEXT);
    for (char* name : t->old_names)
        s.text(name, ZO_STATE_NAME);
    s.text(t->loc_images, ZO_STATE_TEXT);
    s.text(t->loc_import, ZO_STATE_TEXT);
}

template <class S> void img_part_b(S& s, ZO_IMG_STATE* st) {
    ints(s, st->remembered, ZO_STATE_REMEMBERED);
    int32_t* words[] = {&st->find_choice,
                        &st->add_spot_choice,
                        &st->def_grid_type,
                        &st->grid_rows_saved,
                        &st->grid_cols_saved,
                        &st->col_det_size_saved,
                        &st->col_det_intensity_saved,
                        &st->lane_bkgd_a,
                        &st->lane_profile_a,
                        &st->lane_profile_b,
                        &st->lane_profile_c,
                        &st->ln_prf_invlog,
                        &st->interp_mode,
                        &st->band_asgn_choice,
                        &st->reserved_flag};
    for (int32_t* w : words)
        s.i32(*w);
    texts(s, &st->texts);
}

template <class S> void prf_part_b(S& s, ZO_PRF_STATE* st) {
    ints(s, st->remembered, ZO_STATE_REMEMBERED);
    int32_t* words[] = {&st->scanner_word,
                        &st->camera_word,
                        &st->cutoff_word,
                        &st->grid_rows_saved,
                        &st->grid_cols_saved,
                        &st->col_det_size_saved,
                        &st->col_det_intensity_saved,
                        &st->lane_bkgd_a,
                        &st->lane_profile_a,
                        &st->lane_profile_b,
                        &st->lane_profile_c,
                        &st->lane_word,
                        &st->interp_mode,
                        &st->band_asgn_choice,
                        &st->report_word};
    for (int32_t* w : words)
        s.i32(*w);
    texts(s, &st->texts);
}

template <class S> void part_c(S& s, int32_t* value, char* dir) {
    s.i32(*value);
    s.text(dir, ZO_STATE_TEXT);
}

template <class S> void prf_part_d(S& s, ZO_PRF_STATE* st) {
    for (ZO_PRF_FILTER& f : st->filters) {
        s.i32(f.word);
        for (auto& r : f.range) {
            s.f64(r[0]);
            s.f64(r[1]);
        }
    }
    for (ZO_PRF_PLAN& p : st->plans) {
        s.i32(p.flags);
        s.i32(p.finder);
        s.i32(p.size);
        for (char* t : p.texts)
            s.text(t, ZO_STATE_TEXT);
    }
}

template <class S> void prf_part_e(S& s, ZO_PRF_STATE* st) {
    for (ZO_PRF_GROUP& g : st->groups) {
        s.i32(g.unset);
        s.i32(g.too_close);
        ints(s, g.reserved, 2);
    }
}

// write_block: the buffer of size bytes filled by fill, written at the
// file's position. writer names the caller in the trace.
template <class F> int write_block(ND_FILE* file, long size, const char* writer, F fill) {
    unsigned char* buffer = (unsigned char*)kx_huge_alloc_msg(size);
    ND_MEMSTREAM* ms = buffer ? ndcore_memstream_open(buffer, size, ND_ORDER_LITTLE) : nullptr;
    if (!ms) {
        kx_huge_free_msg(buffer);
        kx_dbg(writer, "heap");
        SLOG(writer, SLOG_EXIT, "no buffer, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    Put put{ms};
    fill(put);
    long long before = ndcore_file_tell(file);
    int r = ndcore_memstream_tell(ms) == size ? io_write_memstream(file, ms) : IO_WRITE_FAILED;
    ndcore_memstream_close(ms);
    kx_huge_free_msg(buffer);
    if (r != IO_OK)
        SLOG(writer, SLOG_EXIT, "write failed, wrote %d, needed to write %d",
             (int)(ndcore_file_tell(file) - before), (int)size);
    else
        SLOG(writer, SLOG_EXIT, "%ld bytes, 0", size);
    return r;
}

// read_block: the block of token into a new buffer, the record allocated,
// and a stream over the buffer. IO_OK, or the failure with nothing left.
struct Block {
    unsigned char* buffer = nullptr;
    ND_MEMSTREAM* ms = nullptr;
    ~Block() {
        ndcore_memstream_close(ms);
        kx_huge_free_msg(buffer);
    }
};

int read_block(ND_FILE* file, analysis_token* token, int swap, long need, const char* reader,
               Block* b) {
    if (token->analysis_length < (uint32_t)need) {
        SLOG(reader, SLOG_EXIT, "read size wrong %u should be %ld, %d", token->analysis_length,
             need, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    int r = io_read_block(file, token, 0, &b->buffer);
    if (r != IO_OK) {
        SLOG(reader, SLOG_EXIT, "block not read, %d", r);
        return r;
    }
    b->ms = ndcore_memstream_open(b->buffer, token->analysis_length, io_ms_order(swap));
    if (!b->ms) {
        SLOG(reader, SLOG_EXIT, "alloc heap failed, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    return IO_OK;
}

// optional_part: whether the part ending at end, which starts where the
// stream stands, is in the block: 1 present, 0 absent (the block ends where
// it would start), -1 cut (it starts inside and runs past the end).
int optional_part(ND_MEMSTREAM* ms, long end) {
    long long at = ndcore_memstream_tell(ms), size = ndcore_memstream_size(ms);
    if (at >= size) return 0;
    return size >= end ? 1 : -1;
}

int cut_part(const char* reader, const char* what, ND_MEMSTREAM* ms) {
    SLOG(reader, SLOG_EXIT, "%s cut at %lld bytes, %d", what, ndcore_memstream_size(ms),
         (int)IO_SHORT_READ);
    return IO_SHORT_READ;
}

// The values the settings had before a version saved them.
void old_remembered(ZO_STATE_HEAD* head, int32_t* remembered) {
    head->band_int_method = 1;
    remembered[0] = 0;   // cmap_id
    remembered[1] = 50;  // cmap_level
    remembered[2] = 100; // cmap_width
    for (int i = 3; i < ZO_STATE_REMEMBERED; i++)
        remembered[i] = -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Type 30

int io_wr_zo_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_zo_img_state", SLOG_ENTRY, "item %p token %p", (void*)item, (void*)token);
    if (!item || !token) {
        SLOG("io_wr_zo_img_state", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    token->version = IO_IMG_STATE_VERSION;
    token->record_count = 0;
    ZO_IMG_STATE* st = (ZO_IMG_STATE*)item->analysis_ptr;
    if (!st) {
        SLOG("io_wr_zo_img_state", SLOG_EXIT, "no record, nothing written, 0");
        return IO_OK;
    }
    return write_block(file, IO_IMG_STATE_SIZE, "io_wr_zo_img_state", [st](Put& s) {
        part_a(s, &st->head, st->switches);
        img_part_b(s, st);
        part_c(s, &st->dtool_value, st->dtool_dir);
    });
}

int io_rd_zo_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_zo_img_state", SLOG_ENTRY, "item %p token %p swap %d", (void*)item, (void*)token,
         swap);
    if (!file || !item || !token) {
        SLOG("io_rd_zo_img_state", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    int version = (int)token->version;
    SLOG("io_rd_zo_img_state", SLOG_DETAIL4, "version %d, VER2 %d", version, IO_IMG_STATE_VERSION);
    Block b;
    int r = read_block(file, token, swap, version < 2 ? END_A : END_B, "io_rd_zo_img_state", &b);
    if (r != IO_OK) return r;
    ZO_IMG_STATE* st = (ZO_IMG_STATE*)kx_alloc_msg(sizeof(ZO_IMG_STATE));
    if (!st) {
        SLOG("io_rd_zo_img_state", SLOG_EXIT, "alloc ZO_IMG_STATE failed, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    Get s{b.ms};
    part_a(s, &st->head, st->switches);
    if (version < 2) {
        old_remembered(&st->head, st->remembered);
        int32_t* words[] = {&st->find_choice,
                            &st->add_spot_choice,
                            &st->def_grid_type,
                            &st->grid_rows_saved,
                            &st->grid_cols_saved,
                            &st->col_det_size_saved,
                            &st->col_det_intensity_saved,
                            &st->lane_bkgd_a,
                            &st->lane_profile_a,
                            &st->lane_profile_b,
                            &st->lane_profile_c,
                            &st->ln_prf_invlog};
        for (int32_t* w : words)
            *w = -1;
        st->interp_mode = 1;
        st->band_asgn_choice = -1;
        st->reserved_flag = -1;
    } else {
        img_part_b(s, st);
        // the densitometry part came later; a block without it is whole
        int c = optional_part(b.ms, END_C);
        if (c < 0) {
            kx_free(st);
            return cut_part("io_rd_zo_img_state", "dtool part", b.ms);
        }
        if (c) part_c(s, &st->dtool_value, st->dtool_dir);
    }
    item->analysis_ptr = st;
    SLOG("io_rd_zo_img_state", SLOG_EXIT, "mode %d, 0", st->head.analysis_mode);
    return IO_OK;
}

// ---------------------------------------------------------------------------
// Type 55

int io_wr_zo_prf_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_zo_prf_state", SLOG_ENTRY, "item %p token %p", (void*)item, (void*)token);
    if (!item || !token) {
        SLOG("io_wr_zo_prf_state", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    token->version = IO_PRF_STATE_VERSION;
    token->record_count = 0;
    ZO_PRF_STATE* st = (ZO_PRF_STATE*)item->analysis_ptr;
    if (!st) {
        SLOG("io_wr_zo_prf_state", SLOG_EXIT, "no record, nothing written, 0");
        return IO_OK;
    }
    return write_block(file, IO_PRF_STATE_SIZE, "io_wr_zo_prf_state", [st](Put& s) {
        part_a(s, &st->head, st->switches);
        prf_part_b(s, st);
        part_c(s, &st->dtool_value, st->dtool_dir);
        prf_part_d(s, st);
        prf_part_e(s, st);
        s.text(st->loc_repdir, ZO_STATE_TEXT);
    });
}

int io_rd_zo_prf_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_zo_prf_state", SLOG_ENTRY, "item %p token %p swap %d", (void*)item, (void*)token,
         swap);
    if (!file || !item || !token) {
        SLOG("io_rd_zo_prf_state", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    int version = (int)token->version;
    SLOG("io_rd_zo_prf_state", SLOG_DETAIL4, "version %d, current write version %d", version,
         IO_PRF_STATE_VERSION);
    // what the version always holds
    long need = version < 2   ? END_A
                : version < 3 ? END_B
                : version < 4 ? END_D
                : version < 5 ? END_E
                              : END_F;
    Block b;
    int r = read_block(file, token, swap, need, "io_rd_zo_prf_state", &b);
    if (r != IO_OK) return r;
    ZO_PRF_STATE* st = (ZO_PRF_STATE*)kx_alloc_msg(sizeof(ZO_PRF_STATE));
    if (!st) {
        SLOG("io_rd_zo_prf_state", SLOG_EXIT, "alloc ZO_PRF_STATE failed, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    Get s{b.ms};
    part_a(s, &st->head, st->switches);
    if (version < 2) {
        old_remembered(&st->head, st->remembered);
        int32_t* words[] = {&st->scanner_word,
                            &st->camera_word,
                            &st->cutoff_word,
                            &st->grid_rows_saved,
                            &st->grid_cols_saved,
                            &st->col_det_size_saved,
                            &st->col_det_intensity_saved,
                            &st->lane_bkgd_a,
                            &st->lane_profile_a,
                            &st->lane_profile_b,
                            &st->lane_profile_c,
                            &st->lane_word};
        for (int32_t* w : words)
            *w = -1;
        st->interp_mode = 1;
        st->band_asgn_choice = -1;
        st->report_word = -1;
    } else {
        SLOG("io_rd_zo_prf_state", SLOG_DETAIL4, "reading Version 2 preferences...");
        prf_part_b(s, st);
        // version 2 may end before the densitometry part; later ones hold it
        int c = version < 3 ? optional_part(b.ms, END_C) : 1;
        if (c < 0) {
            kx_free(st);
            return cut_part("io_rd_zo_prf_state", "dtool part", b.ms);
        }
        if (c) part_c(s, &st->dtool_value, st->dtool_dir);
    }
    if (version < 3) {
        for (ZO_PRF_FILTER& f : st->filters)
            for (auto& range : f.range)
                range[0] = range[1] = -1.0;
    } else {
        SLOG("io_rd_zo_prf_state", SLOG_DETAIL4, "reading Ver 3 preferences...");
        prf_part_d(s, st);
    }
    if (version >= 4) {
        SLOG("io_rd_zo_prf_state", SLOG_DETAIL4, "reading Ver 4 preferences...");
        prf_part_e(s, st);
    }
    if (version >= 5) {
        SLOG("io_rd_zo_prf_state", SLOG_DETAIL4, "reading Ver 5 preferences...");
        s.text(st->loc_repdir, ZO_STATE_TEXT);
        SLOG("io_rd_zo_prf_state", SLOG_DETAIL4, "loc_repdir <%s>", st->loc_repdir);
    }
    item->analysis_ptr = st;
    SLOG("io_rd_zo_prf_state", SLOG_EXIT, "version %d, 0", version);
    return IO_OK;
}
