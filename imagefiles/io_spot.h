// io_spot.h - the 2-D spot block of the analysis file: the spots of a 2-D
// gel (type 35) or the colonies of a colony image (type 41), SPOT records
// under one SPOT_HDR. In memory the objects live in a spot bin (SPB_BIN):
// the writer walks the bin, the reader returns a plain list, from which the
// whole-image load builds a new bin.
//
// The SPOT_HDR layout is shared with the band block (io_lane).
#pragma once

#include "lanes/sp_make.h"

#include <cstdint>

struct ND_FILE;
struct ND_MEMSTREAM;
struct ANALYSIS_ITEM;
struct analysis_token;

constexpr long long IO_SPOT_HDR_SIZE = 192; // SPOT_HDR on disk
constexpr long long IO_SPOT_REC_SIZE = 408; // a 2-D spot record without its characteristics
// IO_SPOT_RECLEN: the reclen word of the spot and band headers, the size a
// SPOT had in memory when the layout was made. Written as it is, never used.
constexpr int32_t IO_SPOT_RECLEN = 488;

// io_put_spot_hdr: the 192 bytes of a SPOT_HDR, reclen written as 488 and
// hdr_bits as it is held.
void io_put_spot_hdr(ND_MEMSTREAM* ms, const SPOT_HDR* h);
// io_get_spot_hdr: the 192 bytes into h, field by field in the stream's
// order, hdr_bits as stored (no conversion).
void io_get_spot_hdr(ND_MEMSTREAM* ms, SPOT_HDR* h);

// io_put_spot_front / io_get_spot_front: the fields both the 2-D spot
// record and the band record begin with (offsets 0 to 82: number to
// back_dv). The flag words are kept as stored, the second written without
// its selected bit; on reading, convert (null: none) turns the 8 stored
// flag bytes into this machine's bit order first, and a record without
// number (older bands, numbered 0) keeps the spot's.
void io_put_spot_front(ND_MEMSTREAM* ms, const SPOT* s);
void io_get_spot_front(ND_MEMSTREAM* ms, SPOT* s, int numbered, void (*convert)(uint8_t*));
// io_put_bound / io_get_bound: the 36 x and then the 36 y of the bound.
void io_put_bound(ND_MEMSTREAM* ms, const SPOT* s);
void io_get_bound(ND_MEMSTREAM* ms, SPOT* s);

// io_wr_td_spot: writes the SPOT_HDR of item->analysis_hdr_ptr (none: a
// header with reclen 488 and every other field 0) and every spot of the
// SPB_BIN of item->analysis_ptr, bin by bin in the order of spb_next_bin.
// The spots are laid out in one walk of the bins; their number becomes
// nrec and the token's record_count, and version 5 goes into the header (in
// the item too) and the token. Bit 2 of a spot's second flag word is
// written as 0; the spots keep it. With no spots the block is the header
// alone. IO_OK; IO_NO_MEMORY; IO_WRITE_FAILED for a short write or a walk
// of the bins that does not end as it should.
int io_wr_td_spot(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_rd_td_spot: reads a 2-D spot block (two_d 1 for type 35, 0 for 41;
// both read alike) into a new SPOT_HDR (item->analysis_hdr_ptr) and a new
// list (item->analysis_ptr: a head made by sp_make_spot, then the spots in
// stored order). The file may end the block exactly 24 bytes early (the
// missing bytes read as 0). A block of length 0 is no list: IO_OK with
// nothing attached. IO_SHORT_READ when the block does not hold the nrec
// spots it claims (a negative count included) or the file holds too little;
// IO_NO_MEMORY. Nothing stays attached on failure.
int io_rd_td_spot(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap, int two_d);
// io_rd_td_spot_block: io_rd_td_spot as a block reader of the table, two_d
// from the token's type.
int io_rd_td_spot_block(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
// io_free_spot_list: frees a spot or band item: the list (sp_free_list) and
// its SPOT_HDR.
void io_free_spot_list(ANALYSIS_ITEM* item);
