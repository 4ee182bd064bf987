// io_bits.h - the byte source and bit reader of the LZW decoder: codes of
// 9 to 12 bits are read from a strip's bytes most significant bit first,
// through a one-byte shift register (io_shreg.h).
//
// The reader only reads the bytes it was given; a code that the input ends
// in the middle of is not delivered. Hot path: inline.
#pragma once

#include "imagefiles/io_shreg.h"

#include <cstddef>
#include <cstdint>

// IO_BYTE_SOURCE: the bytes not read yet.
struct IO_BYTE_SOURCE {
    const uint8_t* next; // the next byte
    size_t left;         // bytes left from next on
};

// IO_BIT_READER: a byte source and the register its bits pass through.
struct IO_BIT_READER {
    IO_BYTE_SOURCE source;
    IO_SHREG reg;
};

// io_bits_init: reads from the length bytes at input, with an empty
// register.
void io_bits_init(IO_BIT_READER* reader, const uint8_t* input, size_t length);

// io_bits_next_byte: the next byte of the source into *out; 1, or 0 at the
// end of the input.
inline int io_bits_next_byte(IO_BYTE_SOURCE* source, uint8_t* out) {
    if (source->left == 0) return 0;
    *out = *source->next++;
    source->left--;
    return 1;
}

// io_bits_get: the next n bits (1..32) of the input, first bit most
// significant, into *value; 1, or 0 when the input ends before n bits were
// read (the bits taken are then lost: a code cut short is a failure).
inline int io_bits_get(IO_BIT_READER* reader, uint32_t* value, unsigned n) {
    IO_SHREG* reg = &reader->reg;
    uint32_t v = 0, part;
    if (n <= reg->bits) {
        io_shreg_get_bits(reg, value, n);
        return 1;
    }
    // what the register holds, then whole bytes, then the top of one more
    unsigned k = io_shreg_get_bits(reg, &part, reg->bits);
    v = part;
    n -= k;
    uint8_t b;
    while (n >= 8) {
        if (!io_bits_next_byte(&reader->source, &b)) return 0;
        v = v << 8 | b;
        n -= 8;
    }
    if (n > 0) {
        if (!io_bits_next_byte(&reader->source, &b)) return 0;
        io_shreg_load(reg, b);
        io_shreg_get_bits(reg, &part, n);
        v = v << n | part;
    }
    *value = v;
    return 1;
}
