// io_tvxw.cpp - the native image writer (see io_tvxw.h). The header goes
// out field by field through io_imgproc_write_hdr; pixels are written in
// the caller's blocks and counted, so an image that comes out short of its
// header's size is never put in place.

#include "imagefiles/io_tvxw.h"

#include "core/io_file.h"
#include "core/io_name.h"
#include "core/io_temp.h"
#include "core/sl_code.h"
#include "imagefiles/io_ip.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

int io_tvx_out_open(IO_TVX_OUT* out, const char* path, IO_SIZE size, int bytes) {
    SLOG("io_tvx_out_open", SLOG_ENTRY, "<%s> %d x %d x %d", path ? path : "", size.width,
         size.height, bytes);
    out->left = 0;
    if (!io_replacement_open(&out->file, path, ND_BINARY)) {
        SLOG("io_tvx_out_open", SLOG_EXIT, "cannot create, %d", (int)IO_TVX_OPEN_FAILED);
        return IO_TVX_OPEN_FAILED;
    }
    out->left = (long long)size.width * size.height * bytes;
    if (io_imgproc_write_hdr(out->file.file, size, bytes) != 0) {
        SLOG("io_tvx_out_open", SLOG_EXIT, "header, %d", (int)IO_TVX_WRITE_FAILED);
        return IO_TVX_WRITE_FAILED;
    }
    SLOG("io_tvx_out_open", SLOG_EXIT, "<%s>, 0", out->file.temp);
    return IO_TVX_OK;
}

int io_tvx_out_write(IO_TVX_OUT* out, const void* pixels, size_t n) {
    if (!out->file.file || (long long)n > out->left) return IO_TVX_WRITE_FAILED;
    const char* p = (const char*)pixels;
    // the toolkit's writes take a long count
    while (n > 0) {
        size_t k = n < ((size_t)1 << 30) ? n : ((size_t)1 << 30);
        if (ndcore_file_write(out->file.file, p, (long)k) != (long)k) {
            SLOG("io_tvx_out_write", SLOG_ERROR, "write image failed");
            return IO_TVX_WRITE_FAILED;
        }
        p += k;
        n -= k;
        out->left -= (long long)k;
    }
    return IO_TVX_OK;
}

int io_tvx_out_close(IO_TVX_OUT* out) {
    int closed = io_replacement_close(&out->file);
    if (!closed || out->left != 0) {
        SLOG("io_tvx_out_close", SLOG_ERROR, "<%s> %lld bytes missing, closed %d", out->file.temp,
             out->left, closed);
        return IO_TVX_WRITE_FAILED;
    }
    return IO_TVX_OK;
}

int io_tvx_out_commit(IO_TVX_OUT* out) {
    return io_replacement_commit(&out->file) ? IO_TVX_OK : IO_TVX_WRITE_FAILED;
}

void io_tvx_out_end(IO_TVX_OUT* out) {
    io_replacement_end(&out->file);
}

namespace {

constexpr size_t PATH_MAX_BYTES = 4096;

// info_name: root(path) + ".tvi" into out; false when it does not fit.
bool info_name(char* out, size_t size, const char* path) {
    char root[PATH_MAX_BYTES];
    return io_pathname_root(root, sizeof root, path) && io_info_name(out, size, root);
}

} // namespace

int io_tvx_replace_pair(const char* new_tvx, const char* path) {
    SLOG("io_tvx_replace_pair", SLOG_ENTRY, "<%s> -> <%s>", new_tvx ? new_tvx : "",
         path ? path : "");
    char new_tvi[PATH_MAX_BYTES], old_tvi[PATH_MAX_BYTES], aside[PATH_MAX_BYTES] = "";
    if (!new_tvx || !path || !io_file_exists(new_tvx) ||
        !info_name(new_tvi, sizeof new_tvi, new_tvx) || !info_name(old_tvi, sizeof old_tvi, path)) {
        SLOG("io_tvx_replace_pair", SLOG_EXIT, "no new image or names too long, 0");
        return 0;
    }
    const bool have_new_tvi = io_file_exists(new_tvi);
    // the old header aside first, so that it can be put back whole
    if (have_new_tvi && io_file_exists(old_tvi)) {
        if (!io_temp_name_beside(aside, sizeof aside, path) || win_move_file(old_tvi, aside) != 0) {
            if (aside[0]) win_delete_file(aside);
            SLOG("io_tvx_replace_pair", SLOG_EXIT, "old .tvi cannot be moved aside, 0");
            return 0;
        }
    }
    auto undo = [&](const char* why) {
        if (aside[0] && win_move_file(aside, old_tvi) != 0)
            SLOG("io_tvx_replace_pair", SLOG_ERROR, "old .tvi left as <%s>", aside);
        SLOG("io_tvx_replace_pair", SLOG_EXIT, "%s, 0", why);
        return 0;
    };
    if (have_new_tvi && win_move_file(new_tvi, old_tvi) != 0) return undo("new .tvi not renamed");
    if (win_move_file(new_tvx, path) != 0) {
        // the new header back under its own name, then the old one in place
        if (have_new_tvi) win_move_file(old_tvi, new_tvi);
        return undo("new image not renamed");
    }
    if (aside[0]) win_delete_file(aside);
    SLOG("io_tvx_replace_pair", SLOG_EXIT, "1");
    return 1;
}
