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

// folder_of_path: the folder path lies in ("." for a bare name), as the
// folder syncs take it.
std::string folder_of_path(const char* path) {
    const std::string p = path ? path : "";
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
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
    char new_tvi[PATH_MAX_BYTES], old_tvi[PATH_MAX_BYTES];
    std::string kept, kept_id;
    // the kept name held while the replace has it: a second name keeps the
    // old header's time of writing, which a sweep would take for long left
    struct Held {
        int hold = -1;
        ~Held() { win_hold_release(hold); }
    } kept_hold;
    IO_PAIR_MARK local;
    // the mark the caller has in hand for its new image, else one of its own
    IO_PAIR_MARK* mark = &local;
    // delete_kept: the old header's kept name goes, while it is the one made
    auto delete_kept = [&] {
        std::string id;
        if (!kept.empty() && win_file_id(kept.c_str(), &id) == 0 && win_same_file(id, kept_id))
            win_delete_file(kept.c_str());
        kept.clear();
    };
    auto failed = [&](const char* file, const char* why) {
        delete_kept();
        // the caller's mark stays until it has deleted its new files
        io_pair_mark_end(&local);
        if (not_written) *not_written = file ? file : "";
        SLOG("io_tvx_replace_pair", SLOG_EXIT, "%s, 0", why);
        return 0;
    };
    if (!new_tvx || !path || !io_file_exists(new_tvx) ||
        !info_name(new_tvi, sizeof new_tvi, new_tvx) || !info_name(old_tvi, sizeof old_tvi, path))
        return failed(path, "no new image or names too long");
    // an earlier replace of this image that was interrupted is settled
    // first; one still running elsewhere is waited for, and not run over
    const int state = io_pair_ready(path, new_tvx);
    if (state == IO_PAIR_BUSY || state == IO_PAIR_STUCK)
        return failed(path, "another replace of the image is running, or cannot be settled");
    if (IO_PAIR_MARK* held = io_pair_held(path, new_tvx)) mark = held;
    const bool have_new_tvi = io_file_exists(new_tvi);
    const std::vector<std::string>* scoped = drop.empty() ? IO_TVX_DROPPING::of(path) : nullptr;
    const std::vector<std::string> drops = companions(path, scoped ? *scoped : drop, have_new_tvi);
    if (!have_new_tvi && drops.empty() && mark->brings.empty()) {
        // one rename: whole or not done by itself
        if (win_move_file(new_tvx, path) != 0) return failed(path, "new image not renamed");
        if (mark == &local) io_pair_mark_end(mark);
        SLOG("io_tvx_replace_pair", SLOG_EXIT, "1");
        return 1;
    }
    // every file the replace makes is named in a mark before it is made (a
    // caller that wrote the new files under a mark has one already)
    if (mark == &local) io_pair_mark_writing(mark, new_tvx, path);
    // the old header kept aside, to be put back should the image not
    // follow its new header: the old one itself never leaves its name. A
    // second name of the same file costs no copy and no sync; a file
    // system without links gets a copy, synced, with the old header's last
    // write as a second name has it: made in the second the new header is
    // written, on a disk that keeps whole seconds, a copy of alike bytes
    // could not be told from the new header by what a settling by names
    // reads (a copy whose time cannot be set keeps its own)
    if (have_new_tvi && io_file_exists(old_tvi)) {
        kept = io_pair_kept_name(new_tvx);
        // (a ".tvi" that is a link is kept in a copy: a recovery takes only
        // a regular file for the one kept)
        WIN_FILE_STAMP old;
        const bool regular = win_file_stamp(old_tvi, &old) == 0 && old.regular;
        if (regular && win_link_file(old_tvi, kept.c_str()) == 0) {
            win_file_id(old_tvi, &kept_id);
        } else if (win_path_kind(kept.c_str()) != WIN_PATH_NONE) {
            kept.clear();
            return failed(old_tvi, "the kept name of the old .tvi is taken");
        } else {
            const bool copied = ndcore_file_copy(old_tvi, kept.c_str()) == 0;
            if (copied) win_copy_write_time(old_tvi, kept.c_str());
            if (!copied || ndcore_file_sync(kept.c_str()) != 0 ||
                win_file_id(kept.c_str(), &kept_id) != 0) {
                // (a copy cut short is not the one recorded: deleted by name)
                win_delete_file(kept.c_str());
                kept.clear();
                return failed(old_tvi, "old .tvi cannot be copied aside");
            }
        }
    }
    if (!kept.empty()) kept_hold.hold = win_hold_file(kept.c_str(), 0);
    // both new files on the disk before either takes a name the next
    // opening reads
    if (have_new_tvi && ndcore_file_sync(new_tvi) != 0)
        return failed(old_tvi, "new .tvi not synced");
    if (ndcore_file_sync(new_tvx) != 0) return failed(path, "new image not synced");
    // the mark that lets the next opening finish or undo what a kill
    // leaves between the renames, and drop what described the old image
    // once it is replaced, on the disk with its name (its own two syncs)
    // before the first rename. Renames that no mark can name (files
    // elsewhere, names a mark cannot hold, more companions than its lines)
    // are not made: a kill between them would leave the pixels with another
    // image's header or analysis for good
    std::string header_id;
    if (have_new_tvi) win_file_id(new_tvi, &header_id);
    const int marked = io_pair_mark_renaming(
        mark, new_tvx, new_tvi, kept.empty() ? nullptr : kept.c_str(), kept_id, path, drops);
    if (marked == IO_PAIR_UNMARKABLE) return failed(path, "the replace cannot be marked");
    if (marked != IO_PAIR_MARKED) return failed(old_tvi, "replace not marked");
    // the header first, with no sync of its own: a power cut that keeps the
    // image's rename and not this one is finished by the next opening (the
    // new header is then still under its own name, and the mark says so)
    if (have_new_tvi && win_rename_file(new_tvi, old_tvi) != 0)
        return failed(old_tvi, "new .tvi not renamed");
    if (win_rename_file(new_tvx, path) != 0) {
        // the old header back in place, but only while the image's ".tvi"
        // is still the new header this replace put there (another
        // process's recovery may have settled the replace meanwhile)
        std::string now;
        const bool new_in_place = have_new_tvi && !header_id.empty() &&
                                  win_file_id(old_tvi, &now) == 0 && win_same_file(now, header_id);
        std::string kept_now;
        bool restored = !new_in_place;
        if (new_in_place && kept.empty()) {
            // the old pair had no ".tvi": the new one back under its name,
            // or gone (it is the one this replace put there)
            restored = win_rename_file(old_tvi, new_tvi) == 0 || win_delete_file(old_tvi) == 0;
        } else if (new_in_place && win_file_id(kept.c_str(), &kept_now) == 0 &&
                   win_same_file(kept_now, kept_id)) {
            // the new header keeps its own name too where the disk has links
            // (the old one is put back by one rename: never no ".tvi" at all)
            win_link_file(old_tvi, new_tvi);
            restored = win_rename_file(kept.c_str(), old_tvi) == 0;
            if (restored) {
                kept.clear();
            } else {
                // a rename refused here too: the old header's bytes over the
                // new one (a copy cut short is put right by the mark, which
                // still names the kept file)
                restored =
                    ndcore_file_copy(kept.c_str(), old_tvi) == 0 && ndcore_file_sync(old_tvi) == 0;
            }
        }
        if (restored) {
            // on the disk before the mark goes: else a power cut could
            // leave the new header over the old pixels, unmarked
            const std::string folder = folder_of_path(path);
            if (new_in_place) ndcore_file_sync(folder.c_str());
        } else {
            // the mark stays, with what it names, for the next opening
            SLOG("io_tvx_replace_pair", SLOG_ERROR, "old .tvi not put back: <%s> left",
                 mark->path.c_str());
            kept.clear();
            io_pair_mark_leave(mark);
        }
        if (!new_in_place && have_new_tvi)
            SLOG("io_tvx_replace_pair", SLOG_WARNING,
                 "<%s> is no longer this replace's new header: left as it is", old_tvi);
        return failed(path, "new image not renamed");
    }
    // the new image's name on the disk before what described the old one
    // goes, and before the mark: else a power cut could leave the old
    // pixels under the new header without their analysis, unmarked
    const std::string folder = folder_of_path(path);
    ndcore_file_sync(folder.c_str());
    delete_kept();
    // the new pair is in place: what described the old image goes, then
    // the mark (left, should one stay, for the next opening to finish)
    io_pair_mark_finish(mark);
    SLOG("io_tvx_replace_pair", SLOG_EXIT, "1");
    return 1;
}
