// io_strb.h - the chained string buffer of the LZW decoder: every string of
// the decoder's table lives here, each stored whole, in blocks of 8,196
// bytes, so that a full table needs a few hundred allocations at most and
// none per code.
//
// Module state: one chain (head and current block) for the process; one
// decoder runs at a time (GUI thread).
#pragma once

#include <cstddef>
#include <cstdint>

// IO_STRB_DATA: bytes of string data per block.
constexpr size_t IO_STRB_DATA = 8196;

// IO_STRB_BLOCK: one block of the chain.
struct IO_STRB_BLOCK {
    IO_STRB_BLOCK* next;        // the next block, null for the last
    size_t fill;                // bytes of data used, 0..IO_STRB_DATA
    uint8_t data[IO_STRB_DATA]; // the strings, one after the other
};

// io_strb_alloc: room for n bytes (1..IO_STRB_DATA) in the current block,
// or in a new block chained after it when it has less than n bytes left
// (the rest of the old block stays unused). Null when n is out of range or
// no block can be made.
uint8_t* io_strb_alloc(size_t n);

// io_strb_free_all: frees every block; the chain is empty afterwards.
void io_strb_free_all();

// io_strb_new_block: a new zero-filled block (kx_alloc_msg), not chained;
// null when memory runs out.
IO_STRB_BLOCK* io_strb_new_block();
