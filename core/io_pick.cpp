// io_pick.cpp - file pickers over the toolkit's file dialog.
//
// The toolkit's picker hands back full paths, one per pick, so the lists
// here need no splitting of a folder and names; the toolkit's dialogs are
// modal, so other windows ignore input while one is open.

#include "core/io_pick.h"

#include "core/io_name.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"
#include "platform/win/win_file.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts the toolkit's file and folder dialogs behind functions that deal in C strings. request()
// packs the caller's arguments, pick() runs the dialog and copies the chosen paths into an
// allocated list, and io_win32_singlefile takes the one path out, frees the list and completes the
// extension. io_win32_singletvxNG opens no dialog: it builds a path and tests for the file.
// io_dirname uses the folder dialog and makes the folder when it does not exist. The two image
// functions fall back on images_folder() when no folder is given.
const char* const TVX_FILTER = "TVX Files (*.tvx);;All Files (*.*)";

bool contains_nocase(const std::string& text, const char* part) {
    size_t n = std::strlen(part);
    // The bound is written as a sum because text.size() - n would wrap around when text is shorter
    // than part.
    for (size_t i = 0; i + n <= text.size(); i++)
        if (ndcore_str_cmp_nocase(text.substr(i, n).c_str(), part) == 0) return true;
    return false;
}

std::string images_folder() {
    // The result carries no trailing separator; io_win32_singletvxNG adds one before appending a
    // name.
    return std::string(kx_writeable_path()) + "images";
}

// pick: runs the picker for req and hands its paths back as an allocated
// list (freed by the caller with kx_freelist_msg); their count, 0 when
// cancelled or out of memory.
int pick(const char* who, const NDGW_FILE_REQUEST& req, char*** list, int* chosen_filter) {
    *list = nullptr;
    std::vector<std::string> paths;
    int chosen = 0;
    // An accepted dialog without paths counts as cancelled, so n is at least 1 below.
    if (!ndgw_file_dialog(req, paths, &chosen) || paths.empty()) {
        SLOG(who, SLOG_EXIT, "User canceled");
        return 0;
    }
    int n = (int)paths.size();
    char** picks = (char**)kx_alloc_msg((long)n * (long)sizeof(char*));
    if (!picks) {
        SLOG(who, SLOG_EXIT, "can't alloc space for %d picks", n);
        return 0;
    }
    for (int i = 0; i < n; i++) {
        picks[i] = (char*)kx_alloc_msg((long)paths[i].size() + 1);
        if (!picks[i]) {
            // Only the first i entries have been allocated, so i is passed as the count, not n.
            kx_freelist_msg(picks, i);
            SLOG(who, SLOG_EXIT, "file [%d] NULL", i);
            return 0;
        }
        std::memcpy(picks[i], paths[i].c_str(), paths[i].size() + 1);
    }
    *list = picks;
    // With several picks the caller's value is left alone; io_win32_filelist has set it to 0
    // beforehand.
    if (n == 1 && chosen_filter) *chosen_filter = chosen;
    SLOG(who, SLOG_EXIT, "%d picks", n);
    return n;
}

// request: the picker's request. A picker whose file need not exist names
// a file to write (a destination): it takes a new name and says Save.
NDGW_FILE_REQUEST request(const char* caption, const char* folder, const char* file,
                          const char* filter, int filter_index, int multi, int must_exist) {
    NDGW_FILE_REQUEST req;
    req.title = caption;
    req.folder = folder;
    req.name = file;
    // A null filter leaves both filter fields as NDGW_FILE_REQUEST initialises them, and
    // filter_index is ignored.
    if (filter) {
        req.filter = filter;
        req.filter_index = filter_index;
    }
    req.multi = multi;
    req.must_exist = must_exist ? 1 : 0;
    // A multiple pick is never a save, even when must_exist is 0.
    req.save = !must_exist && !multi;
    return req;
}

} // namespace

int io_win32_filelist(char*** list, const char* caption, const char* folder, const char* file,
                      const char* filter, int filter_index, int hide_readonly, int multi,
                      int must_exist, int* chosen_filter) {
    SLOG("io_win32_filelist", SLOG_ENTRY,
         "<%s> folder <%s> file <%s> filter <%s> %d hide %d multi %d exist %d",
         caption ? caption : "", folder ? folder : "", file ? file : "", filter ? filter : "",
         filter_index, hide_readonly, multi, must_exist);
    // Both outputs are reset before the first return, so a cancelled pick leaves a null list and
    // filter 0.
    if (list) *list = nullptr;
    if (chosen_filter) *chosen_filter = 0;
    if (!list) return 0;
    return pick("io_win32_filelist",
                request(caption, folder, file, filter, filter_index, multi, must_exist), list,
                chosen_filter);
}

int io_win32_singlefile(char* out, size_t size, const char* caption, const char* folder,
                        const char* file, const char* filter, const char* default_ext,
                        int hide_readonly, int must_exist) {
    if (out && size) out[0] = 0;
    if (!filter) {
        SLOG("io_win32_singlefile", SLOG_EXIT, "filter_list NULL, arg error");
        return 0;
    }
    SLOG("io_win32_singlefile", SLOG_ENTRY, "<%s> folder <%s> file <%s> ext <%s> hide %d exist %d",
         caption ? caption : "", folder ? folder : "", file ? file : "",
         default_ext ? default_ext : "", hide_readonly, must_exist);
    // Filter index 1 and multi 0 are fixed here, so more than one pick is treated as an error
    // below.
    NDGW_FILE_REQUEST req = request(caption, folder, file, filter, 1, 0, must_exist);
    req.default_suffix = default_ext;
    char** list = nullptr;
    int n = pick("io_win32_singlefile", req, &list, nullptr);
    if (n != 1) {
        if (n > 1) SLOG("io_win32_singlefile", SLOG_EXIT, "bad num_picks (%d)", n);
        kx_freelist_msg(list, n);
        return 0;
    }
    // The path is copied because the next line frees the list that holds it.
    std::string path = list[0];
    kx_freelist_msg(list, n);
    std::vector<char> root(path.size() + 1);
    io_pathname_root(root.data(), root.size(), path.c_str());
    // An unchanged root means the name has no extension: with ".tvx" as default, "d/scan" becomes
    // "d/scan.tvx" while "d/scan.v2" stays as it is.
    if (path == root.data() && default_ext) path += default_ext;
    // The length is tested after the extension is added, so a typed name that would fit alone can
    // still be refused.
    if (!out || path.size() >= size) {
        // refused whole, never cut (a cut path names another file), and said:
        // the user typed it and pressed Open
        if (out && size) {
            out[0] = 0;
            mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_NAME_TOO_LONG), path.c_str(), (int)size - 1);
        }
        SLOG("io_win32_singlefile", SLOG_EXIT, "path too long (%d), 0", (int)path.size());
        return 0;
    }
    ndcore_strlcpy(out, path.c_str(), size);
    SLOG("io_win32_singlefile", SLOG_EXIT, "<%s>, 1", out);
    return 1;
}

int io_win32_singletvx(char* out, size_t size, const char* caption, char* folder,
                       size_t folder_size, const char* file, int must_exist) {
    // folder is also an output: when the buffer is empty, the caller finds the images folder in it
    // afterwards, even if the pick is cancelled.
    if (folder && folder_size && !*folder)
        ndcore_strlcpy(folder, images_folder().c_str(), folder_size);
    return io_win32_singlefile(out, size, caption, folder, file, TVX_FILTER, ".tvx", 0, must_exist);
}

int io_images_folder(char* out, size_t size) {
    const std::string f = images_folder();
    if (!out || f.size() >= size) return 0;
    ndcore_strlcpy(out, f.c_str(), size);
    return 1;
}

int io_win32_singletvxNG(char* out, size_t size, const char* folder, const char* name) {
    std::string n = name ? name : "", path;
    // A name with ".tvx" anywhere in it, in any case, is taken as the complete path and folder is
    // ignored. Otherwise folder "/d" and name "scan" give "/d/scan.tvx".
    if (contains_nocase(n, ".tvx")) {
        path = n;
    } else {
        std::string f = folder && *folder ? folder : images_folder();
        // back() needs a non-empty string; that holds because an empty folder was replaced by
        // images_folder(), which ends in "images".
        if (f.back() != '/' && f.back() != '\\') f += '/';
        path = f + n + ".tvx";
    }
    if (out && size) {
        out[0] = 0;
        if (path.size() < size) ndcore_strlcpy(out, path.c_str(), size);
    }
    // A path too long for out gives 0 even when the file exists, since the caller did not receive
    // its name.
    int found = out && path.size() < size && win_path_kind(path.c_str()) == WIN_PATH_FILE;
    SLOG("io_win32_singletvxNG", SLOG_DETAIL4, "<%s> %d", path.c_str(), found);
    return found;
}

const char* io_dirname(const char* start, const char* title) {
    // The returned pointer is to this one buffer, which the next call reuses, so a caller that
    // keeps the folder must copy it first.
    static char s_folder[4096];
    SLOG("io_dirname", SLOG_ENTRY, "<%s>", start ? start : "");
    if (!ndgw_dir_dialog_run(title ? title : "Select a directory...", start ? start : "", s_folder,
                             sizeof s_folder)) {
        SLOG("io_dirname", SLOG_EXIT, "User canceled, NULL");
        return nullptr;
    }
    // Three cases follow: an existing folder is returned, anything else that exists is refused,
    // and only a path that names nothing goes on to be made.
    int kind = win_path_kind(s_folder);
    if (kind == WIN_PATH_FOLDER) {
        SLOG("io_dirname", SLOG_EXIT, "<%s>", s_folder);
        return s_folder;
    }
    if (kind != WIN_PATH_NONE) {
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_PATH_IS_FILE), s_folder);
        SLOG("io_dirname", SLOG_EXIT, "<%s> is a file, NULL", s_folder);
        return nullptr;
    }
    if (ndcore_make_dir(s_folder) != 0) {
        mh_alert(MH_ALERT_ERROR, "Failed to create \"%s\"", s_folder);
        SLOG("io_dirname", SLOG_EXIT, "can't create <%s>, NULL", s_folder);
        return nullptr;
    }
    SLOG("io_dirname", SLOG_EXIT, "made <%s>", s_folder);
    return s_folder;
}
