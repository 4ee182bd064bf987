// io_file.cpp - whole-file operations.
//
// A copy goes to a temporary file beside its destination, which is renamed
// over it only once the whole file is there: the destination is either as
// it was or the whole new file, whatever file systems the two lie on. The
// temporary file is held while it is written (io_temp_held_beside), so that
// one a kill left in the folder (a report or export folder, which nothing
// else sweeps) is taken by a later copy there once it is stale
// (io_temp_sweep_due).

#include "core/io_file.h"

#include "core/io_name.h"
#include "core/io_temp.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// copy_over: copies from into a held temporary file beside to and renames
// it over to. 0 or -1; on failure to is untouched and no temporary remains.
int copy_over(const char* from, const char* to) {
    io_temp_sweep_due(to);
    std::vector<char> tmp(std::strlen(to) + 32);
    int hold = -1;
    if (!io_temp_held_beside(tmp.data(), tmp.size(), to, &hold)) return -1;
    const int r =
        ndcore_file_copy(from, tmp.data()) == 0 && win_move_file(tmp.data(), to) == 0 ? 0 : -1;
    if (r != 0) win_delete_file(tmp.data());
    // let go only once it is renamed or deleted: a sweep never takes it
    win_hold_release(hold);
    return r;
}

} // namespace

int io_file_exists(const char* path) {
    return win_path_kind(path) == WIN_PATH_FILE;
}

int io_fmgr_copy_file(const char* source, const char* destination) {
    SLOG("io_fmgr_copy_file", SLOG_ENTRY, "<%s> to <%s>", source ? source : "",
         destination ? destination : "");
    int r = -1;
    if (source && destination && io_file_exists(source)) r = copy_over(source, destination);
    SLOG("io_fmgr_copy_file", SLOG_EXIT, "%d", r);
    return r;
}

int io_fmgr_move_file(const char* source, const char* destination) {
    SLOG("io_fmgr_move_file", SLOG_ENTRY, "<%s> to <%s>", source ? source : "",
         destination ? destination : "");
    int r = io_fmgr_copy_file(source, destination);
    if (r == 0 && win_delete_file(source) != 0)
        SLOG("io_fmgr_move_file", SLOG_WARNING, "cannot delete <%s>", source);
    // a temporary file of this process's moved goes with its hold
    if (r == 0) io_temp_let_go(source);
    SLOG("io_fmgr_move_file", SLOG_EXIT, "%d", r);
    return r;
}

int io_is_folder(const char* path) {
    return win_path_kind(path) == WIN_PATH_FOLDER;
}

int io_make_folder(const char* path) {
    int err = win_make_dir(path);
    SLOG("io_make_folder", SLOG_DETAIL4, "<%s> %d", path ? path : "", err);
    return err == 0;
}

int io_true_extension(const char* name, const char* extension) {
    if (!name || !extension || !*extension) return 0;
    size_t n = std::strlen(name), e = std::strlen(extension);
    if (n <= 4 || e > n) return 0;
    return ndcore_str_cmp_nocase(name + n - e, extension) == 0;
}
