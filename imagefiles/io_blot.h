// io_blot.h - the blot grid block (type 44: BLOT_HDR and its BLOT_CELLs)
// and the background block (types 36 and 47: IMG_BACKGROUND, the 8 x 8
// table of cell backgrounds) of the analysis file. Both are reached through
// the block table (io_blocks.cpp); the whole-image save and load put the
// records into the items and take them out again.
#pragma once

#include "assays/bl_coord.h"
#include "spots/td_bkgd.h"

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// Sizes of the blocks on disk.
constexpr long long IO_BLOT_HDR_SIZE = 125;   // current header
constexpr long long IO_BLOT_CELL_SIZE = 80;   // current cell
constexpr long long IO_LEGACY_HDR_SIZE = 76;  // header of the older layout
constexpr long long IO_LEGACY_CELL_SIZE = 48; // cell of the older layout
constexpr long long IO_BACK_SIZE = 264;       // background block

// IsLegacyBlot: 1 when a blot grid block of length bytes holding cells
// cells is in the older layout (length = 76 + 48 x cells), else 0.
int IsLegacyBlot(long long cells, long long length);

// io_rd_blot: reads a blot grid block into a new BLOT_HDR
// (item->analysis_hdr_ptr) and a new array of num_rows x num_cols
// BLOT_CELLs (item->analysis_ptr; null for a grid without cells), both
// kx_alloc_msg and the caller's. Cells of the older layout get the corners
// that the grid gives them. A block of length 0 is no grid: IO_OK with
// nothing attached. IO_SHORT_READ when the block is shorter than its rows
// and columns say (negative counts included) or the file holds less than
// the block; IO_NO_MEMORY. Nothing stays attached on failure.
int io_rd_blot(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
// io_wr_blot: writes the BLOT_HDR of item->analysis_hdr_ptr (none: an
// empty grid) with the cells of item->analysis_ptr; sets the header's and
// the token's version to 1. A grid without cells writes nothing (a block of
// length 0). Bit 0 (selected) of each cell's flags is written as 0; the
// cells in memory keep it. IO_OK, IO_NO_MEMORY or IO_WRITE_FAILED.
int io_wr_blot(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);

// io_rd_back: reads a background block into a new IMG_BACKGROUND with its
// table of 64 values (item->analysis_ptr; released by io_free_back). A
// block of length 0 is no table: IO_OK with nothing attached. Bytes after
// the first 264 are ignored. IO_SHORT_READ for a block under 264 bytes or a
// file that holds less than the block; IO_NO_MEMORY.
int io_rd_back(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
// io_wr_back: writes the IMG_BACKGROUND of item->analysis_ptr as 264
// bytes (a missing table as 64 zeros); sets the token's version 0 and
// record_count 1. An item without a record writes nothing. IO_OK,
// IO_NO_MEMORY or IO_WRITE_FAILED.
int io_wr_back(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_free_back: frees the table of a background item and its record.
void io_free_back(ANALYSIS_ITEM* item);
