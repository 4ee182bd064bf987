// io_wrmsc.cpp - the misc-file writer: one block in a container, written
// under a temporary name beside the file and renamed over it.

#include "imagefiles/io_wrmsc.h"

#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

// Checks one item, then writes it as a single block into a replacement file that takes the old
// one's place only after a good close. io_write_misc runs these steps and passes
// io_write_misc_file to the container writer as the callback that picks the block writer.
int io_write_misc_file(analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item) {
    return io_block_write(IO_IN_MISC, token, file, item, "io_write_misc_file");
}

int io_write_misc(const char* path, ANALYSIS_ITEM** list) {
    SLOG("io_write_misc", SLOG_ENTRY, "<%s>", path ? path : "");
    if (!list || !list[0]) {
        io_container_alert(UI_MSG_NOTHING_TO_WRITE, path);
        SLOG("io_write_misc", SLOG_EXIT, "empty list, %d", (int)IO_UNKNOWN_TYPE);
        return IO_UNKNOWN_TYPE;
    }
    // a text item would leave a file without its one block
    if (!io_is_binary_type(list[0]->analysis_type)) {
        io_container_alert(UI_MSG_WRITE_FAILED, path);
        SLOG("io_write_misc", SLOG_EXIT, "type %d is no block, %d", list[0]->analysis_type,
             (int)IO_WRITE_FAILED);
        return IO_WRITE_FAILED;
    }
    IO_REPLACEMENT file;
    if (!path || !*path || !io_replacement_open(&file, path, ND_BINARY)) {
        io_container_alert(UI_MSG_CANNOT_CREATE, path);
        SLOG("io_write_misc", SLOG_EXIT, "cannot create, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    // The count of 1 ignores later list entries. A binary type outside the misc set, such as 1,
    // gets -3 from the dispatch, but the caller receives -6.
    int r = io_container_write(file.file, nullptr, list, 1, io_write_misc_file);
    // The tests short-circuit in order, so a failed write or close never reaches the commit that
    // would replace the old file.
    if (r != IO_OK || !io_replacement_close(&file) || !io_replacement_commit(&file)) {
        io_replacement_end(&file);
        io_container_alert(UI_MSG_WRITE_FAILED, path);
        SLOG("io_write_misc", SLOG_EXIT, "write failed, %d", (int)IO_WRITE_FAILED);
        return IO_WRITE_FAILED;
    }
    io_replacement_end(&file);
    SLOG("io_write_misc", SLOG_EXIT, "0");
    return IO_OK;
}
