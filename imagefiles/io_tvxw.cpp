// io_tvxw.cpp - the native image writer (see io_tvxw.h). The header goes
// out field by field through io_imgproc_write_hdr; pixels are written in
// the caller's blocks and counted, so an image that comes out short of its
// header's size is never put in place.

#include "imagefiles/io_tvxw.h"

#include "core/sl_code.h"
#include "imagefiles/io_ip.h"
#include "platform/toolkit/ndcore.h"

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

int io_tvx_replace_pair(const char*, const char*) {
    return 0;
}
