// io_wrinf.cpp - the image-information file writer: a container of the
// image's header and lookup blocks, written beside the image under a
// temporary name and renamed over the old ".tvi".

#include "imagefiles/io_wrinf.h"

#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

int io_write_inf_block(analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item) {
    return io_block_write(IO_IN_INF, token, file, item, "io_write_inf_block");
}

int io_write_inf(const char* path, ANALYSIS_ITEM** list, int count) {
    SLOG("io_write_inf", SLOG_ENTRY, "<%s> count %d", path ? path : "", count);
    std::string name = io_container_name(path, ".tvi");
    if (!list || count < 1) {
        io_container_alert(UI_MSG_NOTHING_TO_WRITE, name.c_str());
        SLOG("io_write_inf", SLOG_EXIT, "empty list, %d", (int)IO_UNKNOWN_TYPE);
        return IO_UNKNOWN_TYPE;
    }
    IO_REPLACEMENT file;
    if (name.empty() || !io_replacement_open(&file, name.c_str(), ND_BINARY)) {
        io_container_alert(UI_MSG_CANNOT_CREATE, name.c_str());
        SLOG("io_write_inf", SLOG_EXIT, "cannot create <%s>, %d", name.c_str(), (int)IO_MISSING);
        return IO_MISSING;
    }
    int r = io_container_write(file.file, nullptr, list, count, io_write_inf_block);
    if (r != IO_OK || !io_replacement_close(&file) || !io_replacement_commit(&file)) {
        io_replacement_end(&file);
        io_container_alert(UI_MSG_WRITE_FAILED, name.c_str());
        SLOG("io_write_inf", SLOG_EXIT, "write failed, %d", (int)IO_WRITE_FAILED);
        return IO_WRITE_FAILED;
    }
    io_replacement_end(&file);
    SLOG("io_write_inf", SLOG_EXIT, "<%s>, 0", name.c_str());
    return IO_OK;
}
