// io_wbmrk.cpp - the marker block (see io_wbmrk.h): six 32-bit words, in
// the file's byte order, kept as an opaque record.
//
//   offset  width  content
//   0       24     words[0..5]
//
// A longer block is read by its first 24 bytes; a shorter one is damaged.

#include "imagefiles/io_wbmrk.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

int io_wr_wb_marker(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    (void)token; // version and count stay 0
    SLOG("io_wr_wb_marker", SLOG_ENTRY, "item %p", (void*)item);
    const auto* m = item ? (const WB_MARKER*)item->analysis_ptr : nullptr;
    if (!m) {
        SLOG("io_wr_wb_marker", SLOG_EXIT, "no record, nothing written, 0");
        return IO_OK;
    }
    unsigned char bytes[WB_MARKER_SIZE];
    ND_MEMSTREAM* ms = ndcore_memstream_open(bytes, sizeof bytes, ND_ORDER_LITTLE);
    if (!ms) {
        SLOG("io_wr_wb_marker", SLOG_EXIT, "no buffer, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    for (int32_t w : m->words)
        ndcore_ms_put_i32(ms, w);
    int r = io_write_memstream(file, ms);
    ndcore_memstream_close(ms);
    SLOG("io_wr_wb_marker", SLOG_EXIT, "%d", r);
    return r;
}

int io_rd_wb_marker(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_wb_marker", SLOG_ENTRY, "length %u swap %d", token ? token->analysis_length : 0,
         swap);
    if (!item || !token) {
        SLOG("io_rd_wb_marker", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    unsigned char* block = nullptr;
    int r = io_read_block(file, token, 0, &block);
    if (r == IO_OK && token->analysis_length < (uint32_t)WB_MARKER_SIZE) r = IO_SHORT_READ;
    ND_MEMSTREAM* ms = nullptr;
    if (r == IO_OK) {
        ms = ndcore_memstream_open(block, WB_MARKER_SIZE, io_ms_order(swap));
        auto* m = ms ? (WB_MARKER*)kx_alloc_msg(sizeof(WB_MARKER)) : nullptr;
        if (!m) {
            r = IO_NO_MEMORY;
        } else {
            for (int32_t& w : m->words)
                w = ndcore_ms_get_i32(ms);
            item->analysis_ptr = m;
        }
    }
    ndcore_memstream_close(ms);
    kx_huge_free_msg(block);
    SLOG("io_rd_wb_marker", SLOG_EXIT, "%d", r);
    return r;
}
