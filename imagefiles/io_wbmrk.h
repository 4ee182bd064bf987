// io_wbmrk.h - the marker block (type 21): six 32-bit words that this
// system reads when a file holds them and uses no further.
#pragma once

#include <cstdint>

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// WB_MARKER: the block's record, kept as it is.
struct WB_MARKER {
    int32_t words[6];
};
constexpr long WB_MARKER_SIZE = 24; // bytes on disk

// io_wr_wb_marker: writes the item's WB_MARKER as six words (nothing when
// the item has none); the token's version and count stay 0. IO_OK;
// IO_NO_MEMORY when no buffer; IO_WRITE_FAILED on a short write.
int io_wr_wb_marker(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_rd_wb_marker: reads the block into a new WB_MARKER (its first 24
// bytes; big-endian words when swap is 1). IO_OK; IO_NO_MEMORY;
// IO_SHORT_READ when the file holds less than the block or the block is
// under 24 bytes.
int io_rd_wb_marker(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
