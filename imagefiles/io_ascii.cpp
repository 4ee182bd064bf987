// io_ascii.cpp - the ".cmt" text part (see io_ascii.h).
//
// The file is plain text in the toolkit's text mode: written as the bytes
// of the text, read with CR LF folded to LF. Several text items of one list
// are written one after another into the same file; reading gives the whole
// file as one text. The cap keeps a comment within the 32,766 bytes that
// every reader of these files allows.

#include "imagefiles/io_ascii.h"

#include "core/io_swap.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>

int io_write_text(ANALYSIS_ITEM* item, ND_FILE* text) {
    SLOG("io_write_text", SLOG_ENTRY, "type %d", item ? item->analysis_type : 0);
    int r =
        item && io_is_text_type(item->analysis_type) ? io_wr_ascii(text, item) : IO_UNKNOWN_TYPE;
    SLOG("io_write_text", SLOG_EXIT, "%d", r);
    return r;
}

int io_wr_ascii(ND_FILE* text, ANALYSIS_ITEM* item) {
    SLOG("io_wr_ascii", SLOG_ENTRY, "%s", ndcore_file_path(text));
    char* s = item ? (char*)item->analysis_ptr : nullptr;
    if (!s || !text) {
        SLOG("io_wr_ascii", SLOG_EXIT, "no text, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    size_t length = std::strlen(s);
    long n = (long)length;
    if (length > (size_t)IO_TEXT_MAX) {
        // the comment in memory is cut too, so that it shows what was saved
        s[IO_TEXT_MAX - 1] = 0;
        n = IO_TEXT_MAX;
        SLOG("io_wr_ascii", SLOG_DETAIL4, "text of %zu characters cut to %ld", length,
             IO_TEXT_MAX - 1);
    }
    int r = io_write_count(text, s, n) == n ? IO_OK : IO_WRITE_FAILED;
    SLOG("io_wr_ascii", SLOG_EXIT, "%ld bytes, %d", n, r);
    return r;
}

int io_read_text(ANALYSIS_ITEM* item, ND_FILE* text) {
    SLOG("io_read_text", SLOG_ENTRY, "type %d", item ? item->analysis_type : 0);
    int r =
        item && io_is_text_type(item->analysis_type) ? io_rd_ascii(text, item) : IO_UNKNOWN_TYPE;
    SLOG("io_read_text", SLOG_EXIT, "%d", r);
    return r;
}

int io_rd_ascii(ND_FILE* text, ANALYSIS_ITEM* item) {
    SLOG("io_rd_ascii", SLOG_ENTRY, "%s", ndcore_file_path(text));
    if (!text || !item) {
        SLOG("io_rd_ascii", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    long long size = ndcore_file_size(text);
    if (size < 0) {
        SLOG("io_rd_ascii", SLOG_EXIT, "size unknown, %d", (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    if (size == 0) {
        SLOG("io_rd_ascii", SLOG_EXIT, "empty, 0");
        return IO_OK;
    }
    if (size > IO_TEXT_MAX) size = IO_TEXT_MAX;
    char* s = (char*)kx_alloc_msg((long)size + 1);
    if (!s) {
        SLOG("io_rd_ascii", SLOG_EXIT, "no buffer, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    long got = ndcore_file_read(text, s, (long)size);
    if (got < 0) {
        kx_free(s);
        SLOG("io_rd_ascii", SLOG_EXIT, "read failed, %d", (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    s[got] = 0;
    item->analysis_ptr = s;
    SLOG("io_rd_ascii", SLOG_EXIT, "%ld characters, 0", got);
    return IO_OK;
}
