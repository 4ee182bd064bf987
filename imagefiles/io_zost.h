// io_zost.h - the blocks of the saved settings: type 30, the image state
// (ZO_IMG_STATE) of an image's analysis file, and type 55, the preferences
// state (ZO_PRF_STATE), the one block of the preferences file. Both are
// reached through the container's dispatch (io_blocks.cpp); the layouts are
// in io_zost.cpp.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// Sizes of the blocks as written, and the layout versions.
constexpr long IO_IMG_STATE_SIZE = 2504;
constexpr long IO_PRF_STATE_SIZE = 6344;
constexpr int IO_IMG_STATE_VERSION = 2;
constexpr int IO_PRF_STATE_VERSION = 5;

// io_wr_zo_img_state / io_wr_zo_prf_state: set the token's version (2 or
// 5) and record_count 0, then write the item's record as one block of 2504
// or 6344 bytes at the file's position. IO_OK, also with nothing written
// when the item holds no record; IO_NO_MEMORY when no buffer can be had;
// IO_WRITE_FAILED on a short write; IO_MISSING for a null item or token.
int io_wr_zo_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
int io_wr_zo_prf_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);

// io_rd_zo_img_state / io_rd_zo_prf_state: read the block of token
// (big-endian when swap is 1) into a new zero-filled record in
// item->analysis_ptr (kx_alloc_msg; the caller's). Every version that was
// ever written is read; what an older version lacks gets the values the
// settings had before they were saved (see io_zost.cpp). Nothing beyond the
// block is read: IO_SHORT_READ when the block is shorter than what its
// version always holds, or an optional part starts inside the block and
// runs past its end. Texts are always terminated. IO_OK; IO_NO_MEMORY;
// IO_MISSING for a null argument.
int io_rd_zo_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
int io_rd_zo_prf_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
