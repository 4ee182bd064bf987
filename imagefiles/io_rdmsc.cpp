// io_rdmsc.cpp - the misc-file reader: the header, the first token and
// its block. The block is read from where the directory ends, whatever the
// header says of further blocks.

#include "imagefiles/io_rdmsc.h"

#include "core/io_file.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

// Handed to io_read_blocks by io_read_misc as the callback for its one block; IO_IN_MISC limits
// the lookup to the types a misc file may hold.
int io_read_misc_file(int swap, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item) {
    return io_block_read(IO_IN_MISC, swap, token, file, item, "io_read_misc_file");
}

int io_read_misc(const char* path, ANALYSIS_ITEM*** list) {
    SLOG("io_read_misc", SLOG_ENTRY, "<%s>", path ? path : "");
    if (!list) {
        SLOG("io_read_misc", SLOG_EXIT, "list == NULL, -1");
        return -1;
    }
    *list = nullptr;
    // A null or empty path leaves file null and ends in the same silent -1 as a missing file.
    ND_FILE* file = path && *path && io_file_exists(path) ? FILE_New(path) : nullptr;
    analysis_hdr hdr{};
    int swap = 0;
    // The order matters: the header is read only once the file is open, and hdr and swap count
    // only after this test passes.
    if (!file || !FILE_TryOpen(file, ND_READ, ND_BINARY) || !read_analysis_hdr(file, &hdr, &swap)) {
        ndcore_file_free(file);
        SLOG("io_read_misc", SLOG_EXIT, "no file or header, -1");
        return -1;
    }
    if (hdr.num_analysis == 0) {
        ndcore_file_free(file);
        io_container_alert(UI_MSG_NO_ANALYSIS, path);
        SLOG("io_read_misc", SLOG_EXIT, "no block, -1");
        return -1;
    }
    ANALYSIS_CONTAINER dir;
    ANALYSIS_ITEM** items = nullptr;
    // Asks for one token even if the header counts, say, 3, so the list size is fixed at 1 below.
    int r = io_read_directory(file, &hdr, swap, 1, &dir);
    // The type must change before io_read_blocks runs, since the reader is chosen by the token's
    // type.
    if (r == IO_OK) {
        // a misc file that says 30 holds a preferences block
        if (dir.tokens[0].analysis_type == AT_IMG_STATE) dir.tokens[0].analysis_type = AT_PRF_STATE;
        items = io_alloc_item_list(1);
        r = items ? io_read_blocks(file, swap, &dir, io_read_misc_file, items) : IO_NO_MEMORY;
    }
    ndcore_file_free(file);
    if (r != IO_OK) {
        // items is still null here when the directory or the list allocation failed.
        io_free_item_list(items, 1);
        io_container_alert(UI_MSG_BAD_ANALYSIS, path);
        SLOG("io_read_misc", SLOG_EXIT, "read failed (%d), -1", r);
        return -1;
    }
    *list = items;
    SLOG("io_read_misc", SLOG_EXIT, "type %d, 1", items[0]->analysis_type);
    return 1;
}
