// io_shreg.h - a one-byte shift register: the bit reader of the LZW
// decoder loads each input byte into it and takes bits from its most
// significant end.
//
// The operations are inline: the LZW decoder takes two or three groups of
// bits from the register for every code, so a call per group would cost
// more than the work.
#pragma once

#include <cstdint>

// IO_SHREG: the register. bits counts the bits still in byte; they are its
// top bits (the rest are 0).
struct IO_SHREG {
    uint8_t byte;  // the bits left, at the top
    unsigned bits; // 0..8
};

// io_shreg_clear: empties the register.
inline void io_shreg_clear(IO_SHREG* r) {
    r->byte = 0;
    r->bits = 0;
}

// io_shreg_load: makes the 8 bits of byte available.
inline void io_shreg_load(IO_SHREG* r, uint8_t byte) {
    r->byte = byte;
    r->bits = 8;
}

// io_shreg_get_bits: takes k = min(n, bits left) bits from the top of the
// register into *out (right-aligned), shifts the register left by k and
// returns k. n is at most 8.
inline unsigned io_shreg_get_bits(IO_SHREG* r, uint32_t* out, unsigned n) {
    unsigned k = n < r->bits ? n : r->bits;
    // the top k bits, moved down (k = 0 gives 0)
    *out = (uint32_t)r->byte >> (8 - k) & ((1u << k) - 1);
    r->byte = (uint8_t)((unsigned)r->byte << k);
    r->bits -= k;
    return k;
}
