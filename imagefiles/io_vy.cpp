// io_vy.cpp - the 1-D image-state block (types 50 and 56).
//
// 1,420 bytes, little-endian as written (an "MM" file is read swapped,
// texts as stored):
//
//     0     8  value (double)
//     8    56  ints_a, 14 x int32
//    64    16  ints_b, 4 x int32
//    80    60  ints_c, 15 x int32
//   140  1280  texts, 5 x 256 bytes
//
// Bytes after the first 1,420 are ignored.

#include "imagefiles/io_vy.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_field.h"
#include "platform/toolkit/ndcore.h"

// Fills a stack buffer field by field and hands it to the file in one write. The order of the puts
// is the disk layout, so any change here needs the same change in io_rd_vy_img_state.
int io_wr_vy_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_vy_img_state", SLOG_ENTRY, "item %p", (void*)item);
    if (!item || !token) {
        SLOG("io_wr_vy_img_state", SLOG_EXIT, "missing argument, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    // Set ahead of the record test, so an item without a record still leaves its token with these
    // values.
    token->version = 2;
    token->record_count = 0;
    const VY_IMG_STATE* st = (const VY_IMG_STATE*)item->analysis_ptr;
    if (!st) {
        SLOG("io_wr_vy_img_state", SLOG_EXIT, "no record, nothing written, 0");
        return IO_OK;
    }
    // The record is not copied whole: with its spare word it takes 8 + 33 x 4 + 5 x 256 + 4 =
    // 1,424 bytes in memory, 4 more than the block.
    unsigned char bytes[IO_VY_STATE_SIZE];
    ND_MEMSTREAM* ms = ndcore_memstream_open(bytes, sizeof bytes, ND_ORDER_LITTLE);
    if (!ms) {
        kx_dbg("io_wr_vy_img_state", "heap");
        return IO_NO_MEMORY;
    }
    ndcore_ms_put_f64(ms, st->value);
    for (int32_t v : st->ints_a)
        ndcore_ms_put_i32(ms, v);
    for (int32_t v : st->ints_b)
        ndcore_ms_put_i32(ms, v);
    for (int32_t v : st->ints_c)
        ndcore_ms_put_i32(ms, v);
    for (const char* text : st->texts)
        ndcore_ms_put_bytes(ms, text, VY_STATE_TEXT);
    // The result is held in r so that the stream is closed whether or not the write succeeded.
    int r = io_write_memstream(file, ms);
    ndcore_memstream_close(ms);
    SLOG("io_wr_vy_img_state", SLOG_EXIT, "%d", r);
    return r;
}

int io_rd_vy_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_vy_img_state", SLOG_ENTRY, "length %u swap %d", token ? token->analysis_length : 0,
         swap);
    if (!file || !item || !token) {
        SLOG("io_rd_vy_img_state", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    IO_BLOCK_IN in;
    int r = io_block_in(file, token, 0, swap, &in);
    // A null stream with IO_OK means an empty block: r is returned as it is, and the item gets no
    // record.
    if (r != IO_OK || !in.ms) {
        SLOG("io_rd_vy_img_state", SLOG_EXIT, "%s, %d", r ? "not read" : "empty block, no record",
             r);
        return r;
    }
    // Checked before the record is allocated, so the gets below have all 1,420 bytes: a block of
    // 1,419 is refused, one of 1,500 accepted.
    if (in.length < IO_VY_STATE_SIZE) {
        SLOG("io_rd_vy_img_state", SLOG_EXIT, "block of %lld bytes, %d", in.length,
             (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    VY_IMG_STATE* st = (VY_IMG_STATE*)kx_alloc_msg(sizeof(VY_IMG_STATE));
    if (!st) {
        SLOG("io_rd_vy_img_state", SLOG_EXIT, "no record, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    // The gets follow the writer's puts one for one; spare is not filled from the block.
    st->value = ndcore_ms_get_f64(in.ms);
    for (int32_t& v : st->ints_a)
        v = ndcore_ms_get_i32(in.ms);
    for (int32_t& v : st->ints_b)
        v = ndcore_ms_get_i32(in.ms);
    for (int32_t& v : st->ints_c)
        v = ndcore_ms_get_i32(in.ms);
    // No terminator is added: a text that fills its 256 bytes has none.
    for (char* text : st->texts)
        ndcore_ms_get_bytes(in.ms, text, VY_STATE_TEXT);
    // Attached only once filled, so a failed read leaves the item's pointer untouched here.
    item->analysis_ptr = st;
    SLOG("io_rd_vy_img_state", SLOG_EXIT, "0");
    return IO_OK;
}
