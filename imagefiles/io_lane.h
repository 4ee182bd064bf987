// io_lane.h - the two blocks of the 1-D analysis: the lane block (types
// 17, 32, 52: LANE_HDR and the lanes with their baseline points, centre
// line, profile and characteristics; versions 1 to 5 read, 5 written) and
// the band block (types 16, 31, 51: SPOT_HDR and the bands; versions 3 and
// 4 read, 4 written), with the conversions of the bit-field words that
// big-endian files store with their bits in the other order.
//
// Item of either block: analysis_hdr_ptr is the header, analysis_ptr the
// head of the list (a LANE made by ln_make_lane, a SPOT made by
// sp_make_spot), which carries no data.
#pragma once

#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"

#include <cstdint>

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

constexpr long long IO_LANE_HDR_SIZE = 32;      // LANE_HDR on disk
constexpr long long IO_LANE_FIXED_SIZE = 98;    // fixed part of a version 5 lane record
constexpr long long IO_BAND_REC_SIZE = 400;     // version 4 band record
constexpr long long IO_OLD_BAND_REC_SIZE = 396; // version 3 and below: no band number
constexpr int IO_OLD_LANE_CHARS = 10;           // older characteristics of a lane
constexpr long long IO_OLD_LANE_CHAR_SIZE = 20;
// LANE_HDR_OLD_CHARS: bit of LANE_HDR f: the lanes were read from a block
// older than version 5.
constexpr uint32_t LANE_HDR_OLD_CHARS = 0x2;

// io_reverse_bits: reverses the order of the 8 bits of *byte in place.
void io_reverse_bits(uint8_t* byte);
// io_swap_lane_flags: converts a lane's stored flag word (4 bytes) of a
// big-endian file: each byte bit-reversed.
void io_swap_lane_flags(uint8_t* bytes);
// io_swap_band_bits: converts a band's two stored flag words (8 bytes):
// bits 0-3 of the first word mirrored as one 4-bit field and bits 4-5, 6-7
// and 9-10 as 2-bit fields, then each byte bit-reversed.
void io_swap_band_bits(uint8_t* bytes);
// io_swap_band_flags: converts the band list's stored hdr_bits (4 bytes):
// bits 0-1 mirrored as a 2-bit field and bits 4-7 ... 28-31 as 4-bit
// fields, then each byte bit-reversed.
void io_swap_band_flags(uint8_t* bytes);

// io_wr_wb_lane: writes the LANE_HDR of item->analysis_hdr_ptr (none: a
// header of zeros) and every lane of the list of item->analysis_ptr as
// version 5; num_lanes becomes the length of the list, version_number 5
// (in the item's header too), and the token gets version 5 and record
// count num_lanes. Each lane's num_base_ptrs is recounted from its baseline
// list, and num_data_values set to 0 when it has no profile. The selected
// bit is written as 0; the lanes keep it. A lane read from an older block
// writes its ten older characteristics as ten 42-byte records (text in the
// first 21 bytes, none labelled); a missing centre line is written as no
// points. IO_OK, IO_NO_MEMORY or IO_WRITE_FAILED.
int io_wr_wb_lane(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_rd_wb_lane: reads a lane block of any version into a new LANE_HDR and
// a new lane list (see io_lane.cpp for the versions). The file may end the
// block exactly 24 bytes early (the missing bytes read as 0). A
// repeat_length or num_tiers of 0 reads as 1; the header's old_chars bit
// tells a block older than version 5. A block of length 0 is no record:
// IO_OK with nothing attached. IO_SHORT_READ when the block does not hold
// the lanes, points, values or characteristics it claims (negative counts
// included); IO_NO_MEMORY. Nothing stays attached on failure.
int io_rd_wb_lane(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
// io_free_lane_item: frees a lane item: the lanes (ln_free_lanes) and the
// LANE_HDR.
void io_free_lane_item(ANALYSIS_ITEM* item);

// io_wr_wb_band: writes the SPOT_HDR of item->analysis_hdr_ptr (none: one
// with reclen 488 and every other field 0) and every band of the list of
// item->analysis_ptr as 400-byte records; version 4 goes into the header
// (the item's too) and the token, the number of bands into nrec and the
// token's record_count. Bit 2 of a band's second flag word is written as
// 0. No list or no bands writes nothing. IO_OK, IO_NO_MEMORY or
// IO_WRITE_FAILED.
int io_wr_wb_band(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_rd_wb_band: reads a band block into a new SPOT_HDR and a new band
// list, in stored order. A block of length 0 gives a header of zeros and an
// empty list. The file may end the block exactly 24 bytes early. The last
// header word reads as 2 when stored as 0. IO_OK; IO_SHORT_READ when the
// block does not hold the nrec bands it claims; IO_NO_MEMORY. Nothing
// stays attached on failure.
int io_rd_wb_band(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
