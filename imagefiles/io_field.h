// io_field.h - what the analysis block readers and writers share beyond the
// container: a block read into memory with a cursor over it, the count
// check every reader makes before it allocates, the words kept in the byte
// order they were stored in, and the 42-byte characteristic records of
// spots, regions and lanes.
//
// A reader never trusts a count from a file: io_fits says whether count
// records of a size lie between the cursor and the end of the block, with
// the product taken in 64 bits, before anything is allocated for them.
#pragma once

#include "lanes/sp_make.h"

#include <cstdint>

struct ND_FILE;
struct ND_MEMSTREAM;
struct analysis_token;

// IO_SP_CHAR_SIZE: bytes of one characteristic record on disk (two 21-byte
// texts).
constexpr long long IO_SP_CHAR_SIZE = 42;

// IO_BLOCK_IN: a block read whole into memory (kx_huge_alloc_msg) with a
// cursor over it in the file's byte order. Closes itself when it goes.
struct IO_BLOCK_IN {
    unsigned char* data = nullptr; // the block, analysis_length bytes; null when empty
    ND_MEMSTREAM* ms = nullptr;    // the cursor; null when empty
    long long length = 0;          // bytes of the block
    IO_BLOCK_IN() = default;
    IO_BLOCK_IN(const IO_BLOCK_IN&) = delete;
    IO_BLOCK_IN& operator=(const IO_BLOCK_IN&) = delete;
    ~IO_BLOCK_IN();
};

// io_block_in: reads the block of token from the file's position into in
// (io_read_block; short_ok 1 lets the file end exactly IO_SHORT_SLACK bytes
// early, the missing bytes reading as 0) and opens a cursor of the order of
// swap. A block of length 0 gives IO_OK with in->ms null. IO_OK,
// IO_SHORT_READ, IO_NO_MEMORY or IO_MISSING.
int io_block_in(ND_FILE* file, const analysis_token* token, int short_ok, int swap,
                IO_BLOCK_IN* in);
// io_block_in_close: frees the cursor and the block; in may be used again.
void io_block_in_close(IO_BLOCK_IN* in);

// io_fits: 1 when count records of size bytes each lie between the cursor
// of ms and the end of its block, else 0 (also for a negative count).
int io_fits(const ND_MEMSTREAM* ms, long long count, long long size);

// IO_CHARS_RECORD: the shape of a record that carries characteristic
// records: fixed bytes of its own plus IO_SP_CHAR_SIZE bytes for each
// characteristic, counted by the int32 at count_at within the record.
struct IO_CHARS_RECORD {
    long long fixed;
    long long count_at;
};
// io_chars_records_fit: 1 when count such records (count < 0: records up to
// the end of the block) lie whole from offset start of the block of ms,
// none with a negative count, with *end (may be null) where the last ends;
// else 0. The cursor is left at start.
int io_chars_records_fit(ND_MEMSTREAM* ms, IO_CHARS_RECORD shape, long long start, long long count,
                         long long* end);

// io_get_stored_u32 / io_put_stored_u32: a 32-bit word kept as stored: the
// four bytes are taken as a little-endian word whatever the file's order
// (the bit-field words of the blocks). A read past the end gives 0.
uint32_t io_get_stored_u32(ND_MEMSTREAM* ms);
int io_put_stored_u32(ND_MEMSTREAM* ms, uint32_t value);

// io_get_sp_char: one 42-byte characteristic record as stored; each text is
// cut to 20 characters so it stays terminated.
void io_get_sp_char(ND_MEMSTREAM* ms, SP_CHAR* out);
// io_put_sp_char: one record as it is held; null writes 42 zero bytes.
int io_put_sp_char(ND_MEMSTREAM* ms, const SP_CHAR* c);
// io_get_sp_chars: n records into a new array (kx_alloc_msg), or null when
// n < 1. The caller has checked that they fit. *ok is 0 when memory ran out.
SP_CHAR* io_get_sp_chars(ND_MEMSTREAM* ms, int n, int* ok);
// io_count_sp_chars: the records a writer stores for a count and an array:
// the count when the array is there and the count positive, else 0, so a
// writer never follows an absent array.
int io_count_sp_chars(int count, const void* array);
