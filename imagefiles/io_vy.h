// io_vy.h - the 1-D image-state block: the saved settings of an image in
// the 1-D band-quantification program kind (".vy"), type 50 in analysis
// files and 56 in misc files. This system neither makes nor uses the
// record; the container reads and writes files that hold it.
#pragma once

#include <cstdint>

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

constexpr long long IO_VY_STATE_SIZE = 1420; // the block on disk
constexpr int VY_STATE_TEXT = 256;           // bytes of each of its five texts

// VY_IMG_STATE: the record, carried unchanged (its meaning belongs to the
// 1-D program kind).
struct VY_IMG_STATE {
    double value;
    int32_t ints_a[14];
    int32_t ints_b[4];
    int32_t ints_c[15];
    char texts[5][VY_STATE_TEXT]; // as stored, byte for byte
    int32_t spare;                // not stored
};

// io_wr_vy_img_state: sets the token's version 2 and record_count 0, then
// writes the VY_IMG_STATE of item->analysis_ptr as 1,420 bytes; an item
// without a record writes nothing. IO_OK, IO_NO_MEMORY or
// IO_WRITE_FAILED.
int io_wr_vy_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_rd_vy_img_state: reads the block into a new VY_IMG_STATE
// (item->analysis_ptr, kx_alloc_msg); the token's version is not checked.
// A block of length 0 is no record: IO_OK with nothing attached.
// IO_SHORT_READ when the file holds less than the block or a block that is
// not empty is under 1,420 bytes; IO_NO_MEMORY.
int io_rd_vy_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
