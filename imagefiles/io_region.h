// io_region.h - the region blocks of the analysis file: lists of
// SPOT_REGIONs behind a REGION_HDR (type 34, the spot-finding region of a
// 2-D image; type 40, the plates of a colony image; type 13, written for
// the 2-D analysis program kind and never read), with the older version 3.2
// layout that has no header; and the unrelated region list of the jw
// program kind (type 46, JW_REGION records).
//
// A region list in memory is a head SPOT_REGION made by sp_make_region that
// carries no data, followed by the regions through `next`.
//
// The current-layout reader works in three steps that share one block and
// cursor held by this module (io_open_spot_region, io_is_old_spot_region,
// then io_rd_spot_region or io_rd_old_spot_region), so one region block is
// read at a time; GUI thread only. io_rd_spot_region_block makes the three
// steps for the block table.
#pragma once

#include "lanes/sp_make.h"

#include <cstdint>

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

constexpr long long IO_REGION_HDR_SIZE = 28;  // REGION_HDR on disk
constexpr long long IO_REGION_REC_SIZE = 163; // region record without its characteristics
constexpr int JW_MAX_POINTS = 36;             // points a JW_REGION holds

// JW_POINT, JW_REGION: a region of the jw program kind, carried unchanged.
struct JW_POINT {
    int32_t x;
    int32_t y;
};
struct JW_REGION {
    double reals[3];
    int32_t int1;
    int32_t int2;
    uint32_t flags;     // bit 0 selected, never stored set
    int32_t ints[4];    //
    int32_t num_points; // points in use, 0..36
    JW_POINT jw_points[JW_MAX_POINTS];
    JW_REGION* next;
};

// io_open_spot_region: reads the region block of length bytes at the
// file's position into the module's buffer (the file may end exactly 24
// bytes early; the missing bytes read as 0) and opens the module's cursor
// over it in the order of swap. IO_OK, IO_NO_MEMORY or IO_SHORT_READ
// (nothing is kept).
int io_open_spot_region(ND_FILE* file, long long length, int swap);
// io_is_old_spot_region: 1 when the open block is in the version 3.2
// layout, else 0. A first word other than 0 means version 3.2; a block
// whose first word is 0 is version 3.2 too when its records add up to its
// length only without the 28-byte header (a first region with an empty
// name). two_d (1 for type 34, 0 for type 40) does not change the answer.
int io_is_old_spot_region(int two_d);
// io_rd_spot_region / io_rd_old_spot_region: read the open block in the
// current or the version 3.2 layout: a new REGION_HDR in
// item->analysis_hdr_ptr (version 3.2: num_regions = the token's
// record_count, the rest 0) and a new list of token->record_count regions
// in item->analysis_ptr. Version 3.2 regions read with num_sel_spots 0,
// f 0 and the default region_number. IO_OK; IO_SHORT_READ when the block
// does not hold the regions it claims (a negative characteristic count
// included); IO_NO_MEMORY. Nothing stays attached on failure; the module's
// block is released on every path.
int io_rd_spot_region(ANALYSIS_ITEM* item, analysis_token* token);
int io_rd_old_spot_region(ANALYSIS_ITEM* item, analysis_token* token);
// io_rd_spot_region_block: the block reader of types 34 and 40: a block of
// length 0 is no list (IO_OK, nothing attached); otherwise the three steps
// above, with the status of the reader that ran.
int io_rd_spot_region_block(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
// io_wr_spot_region: writes the region list of item->analysis_ptr (none: no
// regions) behind its REGION_HDR (item->analysis_hdr_ptr, or a new one)
// for types 13, 34 and 40: every region of the list to its end, with the
// number written as num_regions and as the token's record_count. The
// header's version (in the item too) and the token's become 0. width and
// height keep their low 16 bits. IO_OK, IO_NO_MEMORY or IO_WRITE_FAILED.
int io_wr_spot_region(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_free_spot_regions: frees a region item: every region with its
// characteristics, the head and the REGION_HDR.
void io_free_spot_regions(ANALYSIS_ITEM* item);

// io_rd_region: reads a jw region block: token->record_count records into a
// new list (item->analysis_ptr: a head JW_REGION, then the regions). A count
// of 0 or a block of length 0 leaves the item empty. IO_OK; IO_SHORT_READ
// when the block does not hold what it claims or a point count is outside
// 0..36; IO_NO_MEMORY. Nothing stays attached on failure.
int io_rd_region(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
// io_wr_region: writes the jw list of item->analysis_ptr (none: nothing);
// the token's record_count is the number written and its version 0. Bit 0
// of each flag word is written as 0 and point counts are held to 0..36.
// IO_OK, IO_NO_MEMORY or IO_WRITE_FAILED.
int io_wr_region(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_free_jw_regions: frees a jw region item's list.
void io_free_jw_regions(ANALYSIS_ITEM* item);
