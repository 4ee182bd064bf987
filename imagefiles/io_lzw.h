// io_lzw.h - the LZW decoder of the TIFF reader: TIFF 6.0 LZW with codes
// of 9 to 12 bits, most significant bit first, a clear code (256) and an
// end-of-information code (257), and the early change of the code width
// (the width grows one code before the table needs it).
//
// A stream is refused, not guessed at: a code beyond the next free entry,
// a code above 257 right after a clear code, a table that is full while
// codes still come, input that ends before the end code, and output that
// does not fit all end the decoding as a failure. A stream that does not
// begin with a clear code is decoded as if it did.
//
// Module state (the table, the string buffer) exists during one call
// only; calls do not overlap (GUI thread).
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    LZW_CLR_CODE = 256,   // clear the table
    LZW_EOI_CODE = 257,   // end of information
    LZW_FIRST_FREE = 258, // the first entry a stream adds
    LZW_MAX_TAB = 4096,   // C_maxTab: entries of the table
};

// lzw_decompress: decodes the lenIn bytes at input into output (room for
// lenOut bytes). Returns 1 when decoding ended on the end code, else 0;
// *produced (when given) receives the bytes written either way. Output
// that would run past lenOut is cut there and the result is 0; output that
// fills lenOut exactly succeeds only when the very next code is the end
// code. trace switches on a dump of the input and a trace line per code.
int lzw_decompress(uint8_t* output, size_t lenOut, const uint8_t* input, size_t lenIn, int trace,
                   size_t* produced = nullptr);

// lzw_init_table: makes entries 0..255 the single bytes, empties 256 and
// 257, sets the next free entry to 258 and the code width to 9; nothing is
// done when nothing was added since the last initialisation. 1, or 0 when
// a string cannot be allocated. Only inside lzw_decompress.
int lzw_init_table();

// lzw_add_string: adds the string of old_code followed by the first byte
// of the string of code as the next free entry. 1, or 0 when the table is
// full, either code lies beyond the next free entry, or the string cannot
// be allocated. Only inside lzw_decompress.
int lzw_add_string(uint32_t old_code, uint32_t code);

// lzw_next_code: the next code of the current width into *code; 1, or 0
// when the input holds fewer bits than that. Only inside lzw_decompress.
int lzw_next_code(uint32_t* code);
