// io_file.cpp - whole-file operations.
//
// Moves are renames, which replace the destination atomically. When the
// two paths lie on different file systems (an acquired image going to a
// USB or network folder) a rename cannot work: the file is then copied to
// a temporary file beside the destination, which is renamed over it, and
// only then is the source deleted.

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

// copy_over: copies from into a temporary file beside to and renames it
// over to. 0 or -1; on failure to is untouched and no temporary remains.
int copy_over(const char* from, const char* to) {
    std::vector<char> tmp(std::strlen(to) + 32);
    if (!io_temp_name_beside(tmp.data(), tmp.size(), to)) return -1;
    if (ndcore_file_copy(from, tmp.data()) != 0 || win_move_file(tmp.data(), to) != 0) {
        win_delete_file(tmp.data());
        return -1;
    }
    return 0;
}

// move_over: renames from over to, across file systems by copy_over and
// deleting from. 0 or -1; on failure to is untouched.
int move_over(const char* from, const char* to) {
    int err = win_move_file(from, to);
    if (err == 0) return 0;
    if (err != WIN_ERR_CROSS_DEV || !io_file_exists(from)) return -1;
    if (copy_over(from, to) != 0) return -1;
    if (win_delete_file(from) != 0)
        SLOG("io_move_image", SLOG_WARNING, "copied <%s> but cannot delete it", from);
    return 0;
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
    SLOG("io_fmgr_move_file", SLOG_EXIT, "%d", r);
    return r;
}

int io_move_image(const char* source_root, const char* destination_root) {
    SLOG("io_move_image", SLOG_ENTRY, "<%s> to <%s>", source_root ? source_root : "",
         destination_root ? destination_root : "");
    std::string from = std::string(source_root ? source_root : "") + ".tvx";
    std::string to = std::string(destination_root ? destination_root : "") + ".tvx";
    if (!source_root || !destination_root || move_over(from.c_str(), to.c_str()) != 0) {
        SLOG("io_move_image", SLOG_EXIT, "TryMoveFile <%s> to <%s> failed, FAILED", from.c_str(),
             to.c_str());
        return 0;
    }
    from = std::string(source_root) + ".tvi";
    to = std::string(destination_root) + ".tvi";
    int r = move_over(from.c_str(), to.c_str()) == 0;
    SLOG("io_move_image", SLOG_EXIT, "info file %s, %d", r ? "moved" : "not moved", r);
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
