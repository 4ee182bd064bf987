// io_wrinf.cpp - the image-information file writer: a container of the
// image's header and lookup blocks, written beside the image under a
// temporary name and renamed over the old ".tvi".

#include "imagefiles/io_wrinf.h"

#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

int io_write_inf_block(analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item) {
    return io_block_write(IO_IN_INF, token, file, item, "io_write_inf_block");
}

namespace {

// write_inf: io_write_inf, or with fresh io_write_inf_new.
int write_inf(const char* label, const char* path, ANALYSIS_ITEM** list, int count, bool fresh) {
    SLOG(label, SLOG_ENTRY, "<%s> count %d", path ? path : "", count);
    std::string name = io_container_name(path, ".tvi");
    if (!list || count < 1) {
        io_container_alert(UI_MSG_NOTHING_TO_WRITE, name.c_str());
        SLOG(label, SLOG_EXIT, "empty list, %d", (int)IO_UNKNOWN_TYPE);
        return IO_UNKNOWN_TYPE;
    }
    IO_REPLACEMENT file{};
    ND_FILE* out = nullptr;
    if (!fresh && !name.empty() && io_replacement_open(&file, name.c_str(), ND_BINARY)) {
        out = file.file;
    } else if (fresh && !name.empty() && win_create_new(name.c_str()) == 0) {
        out = FILE_New(name.c_str());
        if (!out || !FILE_TryOpen(out, ND_WRITE, ND_BINARY)) {
            ndcore_file_free(out);
            out = nullptr;
            win_delete_file(name.c_str());
        }
    }
    if (!out) {
        io_container_alert(UI_MSG_CANNOT_CREATE, name.c_str());
        SLOG(label, SLOG_EXIT, "cannot create <%s>, %d", name.c_str(), (int)IO_MISSING);
        return IO_MISSING;
    }
    int r = io_container_write(out, nullptr, list, count, io_write_inf_block);
    bool written = r == IO_OK;
    if (!fresh) {
        written = written && io_replacement_close(&file) && io_replacement_commit(&file);
        io_replacement_end(&file);
    } else {
        // not synced here: the replace that puts it in place syncs it before
        // any rename (io_tvx_replace_pair)
        written = written && ndcore_file_close(out) == 0;
        ndcore_file_free(out);
        if (!written) win_delete_file(name.c_str());
    }
    if (!written) {
        io_container_alert(UI_MSG_WRITE_FAILED, name.c_str());
        SLOG(label, SLOG_EXIT, "write failed, %d", (int)IO_WRITE_FAILED);
        return IO_WRITE_FAILED;
    }
    SLOG(label, SLOG_EXIT, "<%s>, 0", name.c_str());
    return IO_OK;
}

} // namespace

int io_write_inf(const char* path, ANALYSIS_ITEM** list, int count) {
    return write_inf("io_write_inf", path, list, count, false);
}

int io_write_inf_new(const char* path, ANALYSIS_ITEM** list, int count) {
    return write_inf("io_write_inf_new", path, list, count, true);
}
