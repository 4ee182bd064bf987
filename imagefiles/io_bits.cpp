// io_bits.cpp - the byte source and bit reader of the LZW decoder (see
// io_bits.h; the reads themselves are inline there).

#include "imagefiles/io_bits.h"

void io_bits_init(IO_BIT_READER* reader, const uint8_t* input, size_t length) {
    reader->source.next = input;
    reader->source.left = input ? length : 0;
    io_shreg_clear(&reader->reg);
}
