// io_strb.h - the chained string buffer of the LZW decoder: every string of
// the decoder's table lives here, each stored whole, in blocks of 8,196
// bytes, so that a full table needs a few hundred allocations at most and
// none per code.
//
// Module state: one chain (io_strb_chain) for the process; one decoder
// runs at a time (GUI thread).
#pragma once

#include <cstddef>
#include <cstdint>

// IO_STRB_DATA: bytes of string data per block.
constexpr size_t IO_STRB_DATA = 8196;

// IO_STRB_SLACK: bytes after a block's data that may be read and written
// but hold nothing, so that a string of up to 8 bytes can be moved as one
// 8-byte word wherever it lies in the block.
constexpr size_t IO_STRB_SLACK = 8;

// IO_STRB_BLOCK: one block of the chain.
struct IO_STRB_BLOCK {
    IO_STRB_BLOCK* next;                        // the next block, null for the last
    size_t fill;                                // bytes of data used, 0..IO_STRB_DATA
    uint8_t data[IO_STRB_DATA + IO_STRB_SLACK]; // the strings, one after the other
};

// IO_STRB_CHAIN: the module's chain of blocks.
struct IO_STRB_CHAIN {
    IO_STRB_BLOCK* head;    // the first block, null when there is none
    IO_STRB_BLOCK* current; // the block being filled
};
extern IO_STRB_CHAIN io_strb_chain;

// io_strb_next_block: io_strb_alloc when the current block is full.
uint8_t* io_strb_next_block(size_t n);

// io_strb_alloc: room for n bytes (1..IO_STRB_DATA) in the current block,
// or in a new block chained after it when it has less than n bytes left
// (the rest of the old block stays unused). Null when n is out of range or
// no block can be made. Inline: the decoder asks for every new string.
inline uint8_t* io_strb_alloc(size_t n) {
    IO_STRB_BLOCK* b = io_strb_chain.current;
    if (b && n >= 1 && b->fill + n <= IO_STRB_DATA) {
        uint8_t* p = b->data + b->fill;
        b->fill += n;
        return p;
    }
    return io_strb_next_block(n);
}

// io_strb_empty: empties the chain: every block is kept and filled again
// from the first on, so that a decoder that clears its table often does
// not allocate again.
void io_strb_empty();

// io_strb_free_all: frees every block; the chain is empty afterwards.
void io_strb_free_all();

// io_strb_new_block: a new zero-filled block (kx_alloc_msg), not chained;
// null when memory runs out.
IO_STRB_BLOCK* io_strb_new_block();
