// io_rdinf.cpp - the image-information file reader: the header, the
// directory checked against the file, and the blocks in file order.

#include "imagefiles/io_rdinf.h"

#include "core/io_file.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_pair.h"
#include "platform/toolkit/ndcore.h"

#include <climits>

int io_read_inf_block(int swap, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item) {
    return io_block_read(IO_IN_INF, swap, token, file, item, "io_read_inf_block");
}

int io_read_inf(const char* path, ANALYSIS_ITEM*** list) {
    SLOG("io_read_inf", SLOG_ENTRY, "<%s>", path ? path : "");
    if (!list) {
        SLOG("io_read_inf", SLOG_EXIT, "list == NULL, -1");
        return -1;
    }
    *list = nullptr;
    // a replace of the pair that a kill interrupted is finished or undone
    // first, so the header read belongs to the image beside it; one that
    // cannot be settled is not read as if it were whole
    const int state = io_pair_ready(path);
    if (state == IO_PAIR_BUSY || state == IO_PAIR_STUCK) {
        SLOG("io_read_inf", SLOG_EXIT, "an interrupted change cannot be settled, -1");
        return -1;
    }
    std::string name = io_container_name(path, ".tvi");
    ND_FILE* file =
        !name.empty() && io_file_exists(name.c_str()) ? FILE_New(name.c_str()) : nullptr;
    if (!file || !FILE_TryOpen(file, ND_READ, ND_BINARY)) {
        ndcore_file_free(file);
        SLOG("io_read_inf", SLOG_EXIT, "no file <%s>, -1", name.c_str());
        return -1;
    }
    analysis_hdr hdr{};
    int swap = 0;
    if (!read_analysis_hdr(file, &hdr, &swap) || hdr.num_analysis == 0) {
        ndcore_file_free(file);
        io_container_alert(UI_MSG_NO_ANALYSIS, name.c_str());
        SLOG("io_read_inf", SLOG_EXIT, "no header or no block, -1");
        return -1;
    }
    ANALYSIS_CONTAINER dir;
    ANALYSIS_ITEM** items = nullptr;
    int r = hdr.num_analysis > INT_MAX
                ? IO_SHORT_READ
                : io_read_directory(file, &hdr, swap, hdr.num_analysis, &dir);
    int count = (int)dir.tokens.size();
    if (r == IO_OK) {
        items = io_alloc_item_list(count);
        r = items ? io_read_blocks(file, swap, &dir, io_read_inf_block, items) : IO_NO_MEMORY;
    }
    ndcore_file_free(file);
    if (r != IO_OK) {
        io_free_item_list(items, count);
        io_container_alert(UI_MSG_BAD_ANALYSIS, name.c_str());
        SLOG("io_read_inf", SLOG_EXIT, "read failed (%d), -1", r);
        return -1;
    }
    *list = items;
    SLOG("io_read_inf", SLOG_EXIT, "%d items", count);
    return count;
}
