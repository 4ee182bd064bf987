// io_field.cpp - block input, count checks, words kept as stored and the
// characteristic records shared by the analysis blocks (see io_field.h).

#include "imagefiles/io_field.h"

#include "core/kx_mem.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>

// Gives block readers a bounded way into a file: io_block_in loads a whole block and opens a
// cursor over it, and the destructor releases both through io_block_in_close. Readers check counts
// with io_fits or io_chars_records_fit before they allocate, then take fields with the get
// functions, which advance that same cursor. The put functions write the layouts that the get
// functions read.
IO_BLOCK_IN::~IO_BLOCK_IN() {
    io_block_in_close(this);
}

void io_block_in_close(IO_BLOCK_IN* in) {
    if (!in) return;
    // The cursor runs over data, so it is closed first. Nulling the fields afterwards lets the
    // destructor follow an explicit close.
    if (in->ms) ndcore_memstream_close(in->ms);
    kx_huge_free_msg(in->data);
    in->ms = nullptr;
    in->data = nullptr;
    in->length = 0;
}

int io_block_in(ND_FILE* file, const analysis_token* token, int short_ok, int swap,
                IO_BLOCK_IN* in) {
    if (!in || !token) return IO_MISSING;
    // Drops what an earlier call left, so one IO_BLOCK_IN can serve several blocks in turn.
    io_block_in_close(in);
    int r = io_read_block(file, token, short_ok, &in->data);
    // An empty block also leaves here, with IO_OK and no cursor, so callers must test ms before
    // reading.
    if (r != IO_OK || !in->data) return r;
    in->length = token->analysis_length;
    in->ms = ndcore_memstream_open(in->data, in->length, io_ms_order(swap));
    if (!in->ms) {
        io_block_in_close(in);
        return IO_NO_MEMORY;
    }
    return IO_OK;
}

int io_fits(const ND_MEMSTREAM* ms, long long count, long long size) {
    if (!ms || count < 0 || size < 0) return 0;
    long long left = ndcore_memstream_left(ms);
    if (size == 0) return 1;
    // Dividing avoids a product that could overflow: with 100 bytes left and records of 42, up to
    // 2 fit.
    return count <= left / size;
}

int io_chars_records_fit(ND_MEMSTREAM* ms, IO_CHARS_RECORD shape, long long start, long long count,
                         long long* end) {
    long long length = ndcore_memstream_size(ms), at = start, n = 0;
    int ok = start >= 0 && start <= length;
    // With a negative count the walk must end exactly at the block's end; a partial record left
    // over fails the test below.
    while (ok && (count < 0 ? at < length : n < count)) {
        if (length - at < shape.fixed) {
            ok = 0;
            break;
        }
        ndcore_memstream_seek(ms, at + shape.count_at);
        int32_t chars = ndcore_ms_get_i32(ms);
        // The count is checked before at moves, so at never passes the end of the block.
        if (chars < 0 || (length - at - shape.fixed) / IO_SP_CHAR_SIZE < chars) {
            ok = 0;
            break;
        }
        // With fixed 20 and 2 characteristics, the next record starts 20 + 84 = 104 bytes further
        // on.
        at += shape.fixed + IO_SP_CHAR_SIZE * chars;
        n++;
    }
    ndcore_memstream_seek(ms, start);
    if (end) *end = at;
    return ok;
}

uint32_t io_get_stored_u32(ND_MEMSTREAM* ms) {
    unsigned char b[4] = {0, 0, 0, 0};
    ndcore_ms_get_bytes(ms, b, 4);
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

int io_put_stored_u32(ND_MEMSTREAM* ms, uint32_t value) {
    const unsigned char b[4] = {(unsigned char)value, (unsigned char)(value >> 8),
                                (unsigned char)(value >> 16), (unsigned char)(value >> 24)};
    return ndcore_ms_put_bytes(ms, b, 4);
}

void io_get_sp_char(ND_MEMSTREAM* ms, SP_CHAR* out) {
    ndcore_ms_get_bytes(ms, out->label, sizeof out->label);
    ndcore_ms_get_bytes(ms, out->value, sizeof out->value);
    // The last byte of each text is overwritten, since the file need not hold a terminator.
    out->label[sizeof out->label - 1] = 0;
    out->value[sizeof out->value - 1] = 0;
}

int io_put_sp_char(ND_MEMSTREAM* ms, const SP_CHAR* c) {
    if (!c) return ndcore_ms_put_zeros(ms, IO_SP_CHAR_SIZE);
    return ndcore_ms_put_bytes(ms, c->label, sizeof c->label) &&
           ndcore_ms_put_bytes(ms, c->value, sizeof c->value);
}

SP_CHAR* io_get_sp_chars(ND_MEMSTREAM* ms, int n, int* ok) {
    *ok = 1;
    // No records is not a failure: null comes back with *ok still 1, so callers must look at *ok,
    // not at the pointer.
    if (n < 1) return nullptr;
    SP_CHAR* chars = (SP_CHAR*)kx_alloc_msg((long)n * (long)sizeof(SP_CHAR));
    if (!chars) {
        *ok = 0;
        return nullptr;
    }
    for (int i = 0; i < n; i++)
        io_get_sp_char(ms, &chars[i]);
    return chars;
}

int io_count_sp_chars(int count, const void* array) {
    return array && count > 0 ? count : 0;
}
