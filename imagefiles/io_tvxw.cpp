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
#include "imagefiles/io_pair.h"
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

std::string root_of(const char* path) {
    char root[PATH_MAX_BYTES];
    return path && io_pathname_root(root, sizeof root, path) ? root : "";
}

// the innermost IO_TVX_DROPPING alive
const IO_TVX_DROPPING* s_dropping = nullptr;

// companions: the files of path's companions with the extensions exts
// that exist, leaving out its lock file, and its ".tvi" when a new one
// takes its name.
std::vector<std::string> companions(const char* path, const std::vector<std::string>& exts,
                                    bool new_tvi) {
    std::vector<std::string> files;
    const std::string root = root_of(path);
    if (root.empty()) return files;
    for (const std::string& ext : exts) {
        const std::string file = root + ext;
        if (ext == ".lck" || (new_tvi && ext == ".tvi") ||
            win_path_kind(file.c_str()) != WIN_PATH_FILE)
            continue;
        bool twice = false;
        for (const std::string& f : files)
            twice = twice || f == file;
        if (!twice) files.push_back(file);
    }
    return files;
}

} // namespace

IO_TVX_DROPPING::IO_TVX_DROPPING(const char* path, std::vector<std::string> exts)
    : root_(root_of(path)), exts_(std::move(exts)), outer_(s_dropping) {
    s_dropping = this;
}

IO_TVX_DROPPING::~IO_TVX_DROPPING() {
    s_dropping = outer_;
}

const std::vector<std::string>* IO_TVX_DROPPING::of(const char* path) {
    const std::string root = root_of(path);
    for (const IO_TVX_DROPPING* d = s_dropping; d && !root.empty(); d = d->outer_)
        if (d->root_ == root) return &d->exts_;
    return nullptr;
}

int io_tvx_replace_pair(const char* new_tvx, const char* path, std::string* not_written,
                        const std::vector<std::string>& drop) {
    SLOG("io_tvx_replace_pair", SLOG_ENTRY, "<%s> -> <%s>", new_tvx ? new_tvx : "",
         path ? path : "");
    char new_tvi[PATH_MAX_BYTES], old_tvi[PATH_MAX_BYTES], kept[PATH_MAX_BYTES] = "";
    IO_PAIR_MARK mark;
    auto failed = [&](const char* file, const char* why) {
        if (kept[0]) win_delete_file(kept);
        io_pair_mark_end(&mark);
        if (not_written) *not_written = file ? file : "";
        SLOG("io_tvx_replace_pair", SLOG_EXIT, "%s, 0", why);
        return 0;
    };
    if (!new_tvx || !path || !io_file_exists(new_tvx) ||
        !info_name(new_tvi, sizeof new_tvi, new_tvx) || !info_name(old_tvi, sizeof old_tvi, path))
        return failed(path, "no new image or names too long");
    // an earlier replace of this image that was interrupted is settled
    // first; one still running elsewhere is not run over
    if (io_pair_recover(path, new_tvx) == IO_PAIR_BUSY)
        return failed(path, "another replace of the image is running");
    const bool have_new_tvi = io_file_exists(new_tvi);
    const std::vector<std::string>* scoped = drop.empty() ? IO_TVX_DROPPING::of(path) : nullptr;
    const std::vector<std::string> drops = companions(path, scoped ? *scoped : drop, have_new_tvi);
    if (!have_new_tvi && drops.empty()) {
        // one rename: whole or not done by itself
        if (win_move_file(new_tvx, path) != 0) return failed(path, "new image not renamed");
        SLOG("io_tvx_replace_pair", SLOG_EXIT, "1");
        return 1;
    }
    // both new files on the disk before anything is renamed, so that the
    // window between the renames is no longer than the renames
    if (have_new_tvi && ndcore_file_sync(new_tvi) != 0)
        return failed(old_tvi, "new .tvi not synced");
    if (ndcore_file_sync(new_tvx) != 0) return failed(path, "new image not synced");
    // a copy of the old header aside, to be put back should the image not
    // follow its new header: the old one itself never leaves its name
    if (have_new_tvi && io_file_exists(old_tvi)) {
        if (!io_temp_name_beside(kept, sizeof kept, path) || ndcore_file_copy(old_tvi, kept) != 0 ||
            ndcore_file_sync(kept) != 0)
            return failed(old_tvi, "old .tvi cannot be copied aside");
    }
    // the mark that lets the next opening finish or undo what a kill
    // leaves between the renames, and drop what described the old image
    // once it is replaced (a caller whose new files lie elsewhere replaces
    // unmarked, as before)
    if (io_pair_mark_renaming(&mark, new_tvx, new_tvi, kept, path, drops) == IO_PAIR_NOT_MARKED)
        return failed(old_tvi, "replace not marked");
    if (have_new_tvi && win_move_file(new_tvi, old_tvi) != 0)
        return failed(old_tvi, "new .tvi not renamed");
    if (win_move_file(new_tvx, path) != 0) {
        if (have_new_tvi) {
            // the new header back under its own name, the old one in place
            const bool moved_back = win_move_file(old_tvi, new_tvi) == 0;
            bool restored = true;
            if (!kept[0]) {
                if (!moved_back) restored = win_delete_file(old_tvi) == 0;
            } else if (win_move_file(kept, old_tvi) == 0) {
                kept[0] = 0;
            } else {
                // a rename refused here too: the copy's bytes under the name
                restored = ndcore_file_copy(kept, old_tvi) == 0;
            }
            if (!restored) {
                // the mark stays, with the copy it names, for the next opening
                SLOG("io_tvx_replace_pair", SLOG_ERROR, "old .tvi left as <%s>", kept);
                kept[0] = 0;
                io_pair_mark_leave(&mark);
            }
        }
        return failed(path, "new image not renamed");
    }
    if (kept[0]) win_delete_file(kept);
    kept[0] = 0;
    // the new pair is in place: what described the old image goes, then
    // the mark (left, should one stay, for the next opening to finish)
    io_pair_mark_finish(&mark);
    SLOG("io_tvx_replace_pair", SLOG_EXIT, "1");
    return 1;
}
