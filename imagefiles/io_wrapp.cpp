// io_wrapp.cpp - the analysis-file writer: the binary blocks into the
// analysis file of the program kind, the texts into the ".cmt" file. Both
// are written under temporary names beside them and renamed over the old
// files together, so a failure leaves the image's analyses as they were.

#include "imagefiles/io_wrapp.h"

#include "core/io_name.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

int io_write_binary(analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item) {
    return io_block_write(IO_IN_APP, token, file, item, "io_write_binary");
}

int io_write_app(const char* path, ANALYSIS_ITEM** list, int count, int kind) {
    SLOG("io_write_app", SLOG_ENTRY, "<%s> count %d kind %d", path ? path : "", count, kind);
    std::string name = io_container_name(path, io_analysis_ext(kind));
    std::string cmt = io_container_name(path, ".cmt");
    if (!list || count < 1) {
        io_container_alert(UI_MSG_NOTHING_TO_WRITE, name.c_str());
        SLOG("io_write_app", SLOG_EXIT, "empty list, %d", (int)IO_UNKNOWN_TYPE);
        return IO_UNKNOWN_TYPE;
    }
    IO_REPLACEMENT bin, text;
    if (name.empty() || !io_replacement_open(&bin, name.c_str(), ND_BINARY)) {
        io_container_alert(UI_MSG_CANNOT_CREATE, name.c_str());
        SLOG("io_write_app", SLOG_EXIT, "cannot create <%s>, %d", name.c_str(), (int)IO_MISSING);
        return IO_MISSING;
    }
    if (cmt.empty() || !io_replacement_open(&text, cmt.c_str(), ND_TEXT)) {
        io_replacement_end(&bin);
        io_container_alert(UI_MSG_CANNOT_CREATE, cmt.c_str());
        SLOG("io_write_app", SLOG_EXIT, "cannot create <%s>, %d", cmt.c_str(), (int)IO_MISSING);
        return IO_MISSING;
    }
    int r = io_container_write(bin.file, text.file, list, count, io_write_binary);
    int closed = io_replacement_close(&bin);
    closed = io_replacement_close(&text) && closed;
    if (r != IO_OK || !closed || !io_replacement_commit(&bin) || !io_replacement_commit(&text)) {
        // a failed second rename leaves the new analysis file beside the old comment
        if (bin.committed)
            SLOG("io_write_app", SLOG_WARNING, "BIG TROUBLE: <%s> kept", cmt.c_str());
        io_replacement_end(&bin);
        io_replacement_end(&text);
        io_container_alert(UI_MSG_WRITE_FAILED, name.c_str());
        SLOG("io_write_app", SLOG_EXIT, "write failed, %d", (int)IO_WRITE_FAILED);
        return IO_WRITE_FAILED;
    }
    io_replacement_end(&bin);
    io_replacement_end(&text);
    SLOG("io_write_app", SLOG_EXIT, "<%s>, 0", name.c_str());
    return IO_OK;
}
