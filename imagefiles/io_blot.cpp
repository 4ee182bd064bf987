// io_blot.cpp - the blot grid block and the background block.
//
// Blot grid block (type 44), current layout: a 125-byte header, then
// num_rows x num_cols cells of 80 bytes in row-major order. Integers are
// int32 and reals IEEE doubles, little-endian as written (an "MM" file is
// read swapped), except the cell flags, which are kept as stored.
//
//   header                            cell
//     0  8  norm_ii (double)            0  8  ii, the volume (double)
//     8  4  sel_norm_idx, -1 none       8  8  conc (double)
//    12  4  norm_row_idx, -1 none      16  4  flags, as stored; bit 0 written 0
//    16  4  norm_col_idx, -1 none      20  4  back_dv
//    20  4  num_rows                   24 32  corners: ul, ur, lr, ll (x, y)
//    24  4  num_cols                   56 21  name
//    28  4  version, written as 1      77  3  filler, 0
//    32 21  name
//    53  4  shape
//    57  4  type
//    61  4  f
//    65 12  res2, res3, res4
//    77 32  grid corners: ul, ur, lr, ll (x, y)
//   109 16  background rectangle: x1, y1, x2, y2
//
// Older layout, recognised by its length alone (76 + 48 x cells, never
// written): a header of norm_ii, the five integers at 8..27 and the twelve
// corner and rectangle integers (no version, name, shape, type, f or
// reserved words); cells of ii, conc, flags, back_dv, name (24, 21 bytes)
// and 3 filler bytes, without corners: the grid gives them.
//
// Background block (types 36 and 47), 264 bytes: rows_per_cell,
// cols_per_cell, then the 64 values row by row.
//
// A block of length 0 is what the writers leave for an item without a
// grid or table; it reads as no record.

#include "imagefiles/io_blot.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_field.h"
#include "platform/toolkit/ndcore.h"

namespace {

constexpr long long BLOT_FIXED = 28; // norm_ii and the five integers both layouts begin with

// get_grid_words / put_grid_words: the grid's four corners and the
// background rectangle, the twelve words both layouts end their header with.
void get_grid_words(ND_MEMSTREAM* ms, BLOT_HDR* h) {
    h->uleft_x = ndcore_ms_get_i32(ms);
    h->uleft_y = ndcore_ms_get_i32(ms);
    h->uright_x = ndcore_ms_get_i32(ms);
    h->uright_y = ndcore_ms_get_i32(ms);
    h->lright_x = ndcore_ms_get_i32(ms);
    h->lright_y = ndcore_ms_get_i32(ms);
    h->lleft_x = ndcore_ms_get_i32(ms);
    h->lleft_y = ndcore_ms_get_i32(ms);
    h->bg_x1 = ndcore_ms_get_i32(ms);
    h->bg_y1 = ndcore_ms_get_i32(ms);
    h->bg_x2 = ndcore_ms_get_i32(ms);
    h->bg_y2 = ndcore_ms_get_i32(ms);
}

void put_grid_words(ND_MEMSTREAM* ms, const BLOT_HDR* h) {
    ndcore_ms_put_i32(ms, h->uleft_x);
    ndcore_ms_put_i32(ms, h->uleft_y);
    ndcore_ms_put_i32(ms, h->uright_x);
    ndcore_ms_put_i32(ms, h->uright_y);
    ndcore_ms_put_i32(ms, h->lright_x);
    ndcore_ms_put_i32(ms, h->lright_y);
    ndcore_ms_put_i32(ms, h->lleft_x);
    ndcore_ms_put_i32(ms, h->lleft_y);
    ndcore_ms_put_i32(ms, h->bg_x1);
    ndcore_ms_put_i32(ms, h->bg_y1);
    ndcore_ms_put_i32(ms, h->bg_x2);
    ndcore_ms_put_i32(ms, h->bg_y2);
}

// get_cell_corners / put_cell_corners: a cell's own corners, ul, ur, lr, ll.
void get_cell_corners(ND_MEMSTREAM* ms, BLOT_CELL* c) {
    c->uleft_x = ndcore_ms_get_i32(ms);
    c->uleft_y = ndcore_ms_get_i32(ms);
    c->uright_x = ndcore_ms_get_i32(ms);
    c->uright_y = ndcore_ms_get_i32(ms);
    c->lright_x = ndcore_ms_get_i32(ms);
    c->lright_y = ndcore_ms_get_i32(ms);
    c->lleft_x = ndcore_ms_get_i32(ms);
    c->lleft_y = ndcore_ms_get_i32(ms);
}

void put_cell_corners(ND_MEMSTREAM* ms, const BLOT_CELL* c) {
    ndcore_ms_put_i32(ms, c->uleft_x);
    ndcore_ms_put_i32(ms, c->uleft_y);
    ndcore_ms_put_i32(ms, c->uright_x);
    ndcore_ms_put_i32(ms, c->uright_y);
    ndcore_ms_put_i32(ms, c->lright_x);
    ndcore_ms_put_i32(ms, c->lright_y);
    ndcore_ms_put_i32(ms, c->lleft_x);
    ndcore_ms_put_i32(ms, c->lleft_y);
}

void put_blot_hdr(ND_MEMSTREAM* ms, const BLOT_HDR* h) {
    ndcore_ms_put_f64(ms, h->norm_ii);
    ndcore_ms_put_i32(ms, h->sel_norm_idx);
    ndcore_ms_put_i32(ms, h->norm_row_idx);
    ndcore_ms_put_i32(ms, h->norm_col_idx);
    ndcore_ms_put_i32(ms, h->num_rows);
    ndcore_ms_put_i32(ms, h->num_cols);
    ndcore_ms_put_i32(ms, h->version);
    ndcore_ms_put_text(ms, h->name, sizeof h->name);
    ndcore_ms_put_i32(ms, h->shape);
    ndcore_ms_put_i32(ms, h->type);
    ndcore_ms_put_u32(ms, h->f);
    ndcore_ms_put_i32(ms, h->res2);
    ndcore_ms_put_i32(ms, h->res3);
    ndcore_ms_put_i32(ms, h->res4);
    put_grid_words(ms, h);
}

void put_blot_cell(ND_MEMSTREAM* ms, const BLOT_CELL* c) {
    ndcore_ms_put_f64(ms, c->ii);
    ndcore_ms_put_f64(ms, c->conc);
    io_put_stored_u32(ms, c->flags & ~(uint32_t)CELL_SELECTED);
    ndcore_ms_put_i32(ms, c->back_dv);
    put_cell_corners(ms, c);
    ndcore_ms_put_text(ms, c->name, sizeof c->name);
    ndcore_ms_put_zeros(ms, 3);
}

// get_cell: one cell of either layout; an older cell takes its corners from
// the grid, which needs the cells array and the cell's index.
void get_cell(ND_MEMSTREAM* ms, int legacy, const BLOT_HDR* h, BLOT_CELL* cells, long long index) {
    BLOT_CELL* c = &cells[index];
    c->ii = ndcore_ms_get_f64(ms);
    c->conc = ndcore_ms_get_f64(ms);
    c->flags = io_get_stored_u32(ms);
    c->back_dv = ndcore_ms_get_i32(ms);
    if (!legacy) {
        get_cell_corners(ms, c);
    } else {
        bl_get_coords(h, cells, (int)index, &c->uleft_x, &c->uleft_y, &c->uright_x, &c->uright_y,
                      &c->lright_x, &c->lright_y, &c->lleft_x, &c->lleft_y);
    }
    ndcore_ms_get_text(ms, c->name, sizeof c->name, sizeof c->name);
    ndcore_memstream_skip(ms, 3);
}

int blot_fail(int r, const char* why, BLOT_HDR* hdr, BLOT_CELL* cells) {
    kx_free(cells);
    kx_free(hdr);
    SLOG("io_rd_blot", SLOG_EXIT, "%s, %d", why, r);
    return r;
}

} // namespace

int IsLegacyBlot(long long cells, long long length) {
    // by division: cells may be as large as two int32 multiplied
    long long body = length - IO_LEGACY_HDR_SIZE;
    return cells >= 0 && body >= 0 && body % IO_LEGACY_CELL_SIZE == 0 &&
           body / IO_LEGACY_CELL_SIZE == cells;
}

int io_rd_blot(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_blot", SLOG_ENTRY, "length %u swap %d", token ? token->analysis_length : 0, swap);
    if (!file || !item || !token) {
        SLOG("io_rd_blot", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    IO_BLOCK_IN in;
    int r = io_block_in(file, token, 0, swap, &in);
    if (r != IO_OK) {
        SLOG("io_rd_blot", SLOG_EXIT, "Can't read %u bytes, (%d)", token->analysis_length, r);
        return r;
    }
    if (!in.ms) {
        SLOG("io_rd_blot", SLOG_EXIT, "empty block, no grid, 0");
        return IO_OK;
    }
    ND_MEMSTREAM* ms = in.ms;
    if (in.length < BLOT_FIXED)
        return blot_fail(IO_SHORT_READ, "block too short", nullptr, nullptr);
    BLOT_HDR* hdr = (BLOT_HDR*)kx_alloc_msg(sizeof(BLOT_HDR));
    if (!hdr) return blot_fail(IO_NO_MEMORY, "no memory for tmp_hdr", nullptr, nullptr);
    hdr->norm_ii = ndcore_ms_get_f64(ms);
    hdr->sel_norm_idx = ndcore_ms_get_i32(ms);
    hdr->norm_row_idx = ndcore_ms_get_i32(ms);
    hdr->norm_col_idx = ndcore_ms_get_i32(ms);
    hdr->num_rows = ndcore_ms_get_i32(ms);
    hdr->num_cols = ndcore_ms_get_i32(ms);
    if (hdr->num_rows < 0 || hdr->num_cols < 0)
        return blot_fail(IO_SHORT_READ, "negative rows or columns", hdr, nullptr);
    long long cells = (long long)hdr->num_rows * (long long)hdr->num_cols;
    int legacy = IsLegacyBlot(cells, in.length);
    long long cell_size = legacy ? IO_LEGACY_CELL_SIZE : IO_BLOT_CELL_SIZE;
    long long hdr_rest = (legacy ? IO_LEGACY_HDR_SIZE : IO_BLOT_HDR_SIZE) - BLOT_FIXED;
    // the block must hold the rest of its header and every cell it claims
    if (in.length - BLOT_FIXED < hdr_rest ||
        cells > (in.length - BLOT_FIXED - hdr_rest) / cell_size)
        return blot_fail(IO_SHORT_READ, "fewer bytes than the grid's cells", hdr, nullptr);
    if (!legacy) {
        hdr->version = ndcore_ms_get_i32(ms);
        ndcore_ms_get_text(ms, hdr->name, sizeof hdr->name, sizeof hdr->name);
        hdr->shape = ndcore_ms_get_i32(ms);
        hdr->type = ndcore_ms_get_i32(ms);
        hdr->f = ndcore_ms_get_u32(ms);
        hdr->res2 = ndcore_ms_get_i32(ms);
        hdr->res3 = ndcore_ms_get_i32(ms);
        hdr->res4 = ndcore_ms_get_i32(ms);
    }
    get_grid_words(ms, hdr);

    BLOT_CELL* cell_array = nullptr;
    if (cells > 0) {
        cell_array = (BLOT_CELL*)kx_alloc_msg((long)(cells * (long long)sizeof(BLOT_CELL)));
        if (!cell_array) {
            SLOG("io_rd_blot", SLOG_DETAIL4, "Can't alloc blot (size %lld), (%d)", cells,
                 (int)IO_NO_MEMORY);
            return blot_fail(IO_NO_MEMORY, "no cells", hdr, nullptr);
        }
        for (long long i = 0; i < cells; i++)
            get_cell(ms, legacy, hdr, cell_array, i);
    }
    if (ndcore_memstream_failed(ms))
        return blot_fail(IO_SHORT_READ, "read past the block", hdr, cell_array);
    item->analysis_hdr_ptr = hdr;
    item->analysis_ptr = cell_array;
    SLOG("io_rd_blot", SLOG_EXIT, "%d x %d cells, %s layout, 0", hdr->num_rows, hdr->num_cols,
         legacy ? "older" : "current");
    return IO_OK;
}

int io_wr_blot(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_blot", SLOG_ENTRY, "item %p", (void*)item);
    if (!item || !token) {
        SLOG("io_wr_blot", SLOG_EXIT, "missing argument, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    BLOT_HDR empty{};
    BLOT_HDR* hdr = item->analysis_hdr_ptr ? (BLOT_HDR*)item->analysis_hdr_ptr : &empty;
    hdr->version = 1;
    token->version = 1;
    const BLOT_CELL* cells = (const BLOT_CELL*)item->analysis_ptr;
    long long n = hdr->num_rows > 0 && hdr->num_cols > 0
                      ? (long long)hdr->num_rows * (long long)hdr->num_cols
                      : 0;
    if (!cells || n == 0) {
        SLOG("io_wr_blot", SLOG_EXIT, "no cells, nothing written, 0");
        return IO_OK;
    }
    ND_MEMSTREAM* ms = ndcore_memstream_new(ND_ORDER_LITTLE);
    if (!ms) {
        SLOG("io_wr_blot", SLOG_EXIT, "no memory for output heap, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    put_blot_hdr(ms, hdr);
    for (long long i = 0; i < n; i++)
        put_blot_cell(ms, &cells[i]);
    int r = io_write_memstream(file, ms);
    SLOG("io_wr_blot", SLOG_EXIT, "wanted to write %lld bytes (%d)", ndcore_memstream_size(ms), r);
    ndcore_memstream_close(ms);
    return r;
}

int io_rd_back(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_back", SLOG_ENTRY, "length %u swap %d", token ? token->analysis_length : 0, swap);
    if (!file || !item || !token) {
        SLOG("io_rd_back", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    IO_BLOCK_IN in;
    int r = io_block_in(file, token, 0, swap, &in);
    if (r != IO_OK || !in.ms) {
        SLOG("io_rd_back", SLOG_EXIT, "%s, %d", r ? "not read" : "empty block, no table", r);
        return r;
    }
    if (in.length < IO_BACK_SIZE) {
        SLOG("io_rd_back", SLOG_EXIT, "block of %lld bytes, %d", in.length, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    IMG_BACKGROUND* back = (IMG_BACKGROUND*)kx_alloc_msg(sizeof(IMG_BACKGROUND));
    if (!back) {
        kx_dbg("io_rd_back", "analysis->analysis_ptr");
        return IO_NO_MEMORY;
    }
    back->values = (int32_t*)kx_alloc_msg(BKGD_CELLS * BKGD_CELLS * (long)sizeof(int32_t));
    if (!back->values) {
        kx_free(back);
        kx_dbg("io_rd_back", "back_ptr->bg");
        return IO_NO_MEMORY;
    }
    back->rows_per_cell = ndcore_ms_get_i32(in.ms);
    back->cols_per_cell = ndcore_ms_get_i32(in.ms);
    for (int i = 0; i < BKGD_CELLS * BKGD_CELLS; i++)
        back->values[i] = ndcore_ms_get_i32(in.ms);
    item->analysis_ptr = back;
    SLOG("io_rd_back", SLOG_EXIT, "cells of %d x %d, 0", back->rows_per_cell, back->cols_per_cell);
    return IO_OK;
}

int io_wr_back(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_back", SLOG_ENTRY, "item %p", (void*)item);
    if (!item || !token) {
        SLOG("io_wr_back", SLOG_EXIT, "missing argument, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    token->version = 0;
    token->record_count = 1;
    const IMG_BACKGROUND* back = (const IMG_BACKGROUND*)item->analysis_ptr;
    if (!back) {
        SLOG("io_wr_back", SLOG_EXIT, "no table, nothing written, 0");
        return IO_OK;
    }
    unsigned char bytes[IO_BACK_SIZE];
    ND_MEMSTREAM* ms = ndcore_memstream_open(bytes, sizeof bytes, ND_ORDER_LITTLE);
    if (!ms) {
        SLOG("io_wr_back", SLOG_EXIT, "no stream, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    ndcore_ms_put_i32(ms, back->rows_per_cell);
    ndcore_ms_put_i32(ms, back->cols_per_cell);
    for (int i = 0; i < BKGD_CELLS * BKGD_CELLS; i++)
        ndcore_ms_put_i32(ms, back->values ? back->values[i] : 0);
    int r = io_write_memstream(file, ms);
    ndcore_memstream_close(ms);
    SLOG("io_wr_back", SLOG_EXIT, "%d", r);
    return r;
}

void io_free_back(ANALYSIS_ITEM* item) {
    IMG_BACKGROUND* back = (IMG_BACKGROUND*)item->analysis_ptr;
    if (back) kx_free(back->values);
    kx_free(back);
    kx_free(item->analysis_hdr_ptr);
}
