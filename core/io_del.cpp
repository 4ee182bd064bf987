// io_del.cpp - deletion of files and of an image's companions.

#include "core/io_del.h"

#include "core/io_file.h"
#include "core/io_name.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <string>

namespace {

// The analysis kinds in the order they are deleted and queried.
const int s_kinds[] = {AP_NUVELLE, AP_DRAVON,  AP_BRENTIS, AP_STELLIX,
                       AP_TARVEX,  AP_COLVANE, AP_HALVORY};
const long QUERY_TEXT_SIZE = 1024;

// Testing first keeps a missing companion from reaching io_delete, which would log it and return
// -1. The result of a real delete is dropped, so one that fails does not stop the others.
void delete_if_there(const std::string& path) {
    if (io_file_exists(path.c_str())) io_delete(path.c_str());
}

void delete_companions(const char* root, bool info_too) {
    std::string r = root ? root : "";
    // Without this return an empty root would name bare files such as ".lck" in the current
    // folder.
    if (r.empty()) return;
    delete_if_there(r + ".lck");
    if (info_too) {
        delete_if_there(r + ".tvi");
        delete_if_there(r + ".cmt");
    }
    // s_kinds must not gain AP_ROOT: its extension is "", so r + ext would be the root itself and
    // a file of that name would be deleted.
    for (const std::string& ext : io_analysis_exts())
        delete_if_there(r + ext);
}

} // namespace

int io_delete(const char* path) {
    if (!io_file_exists(path)) {
        SLOG("io_delete", SLOG_DETAIL4, "<%s> file doesn't exist, -1", path ? path : "");
        return -1;
    }
    // The system's own code goes to the log; callers get only 0 or -1.
    int err = win_delete_file(path);
    SLOG("io_delete", SLOG_DETAIL4, "<%s> %d", path, err);
    // a temporary file of this process's goes with its hold
    if (err == 0) io_temp_let_go(path);
    return err == 0 ? 0 : -1;
}

void io_delete_files(const char* root) {
    SLOG("io_delete_files", SLOG_ENTRY, "<%s>", root ? root : "");
    delete_companions(root, true);
}

void io_delete_analysis_files(const char* root) {
    SLOG("io_delete_analysis_files", SLOG_ENTRY, "<%s>", root ? root : "");
    delete_companions(root, false);
}

std::vector<std::string> io_analysis_exts() {
    std::vector<std::string> exts;
    for (int kind : s_kinds)
        exts.push_back(io_analysis_ext(kind));
    return exts;
}

char* io_query_analysis_files(const char* root, const char* program) {
    (void)program;
    char* text = (char*)kx_alloc_msg(QUERY_TEXT_SIZE);
    if (!text) return nullptr;
    std::string r = root ? root : "";
    // Each match overwrites the text, so the last kind in s_kinds wins: with both ".rq" and ".jw"
    // beside root, the text ends as "Tarvex Halvory\n".
    for (int kind : s_kinds) {
        // The product is null for AP_TARVEX, so its ".zo" file is passed over without asking the
        // disk.
        const char* product = io_analysis_product(kind);
        if (product && io_file_exists((r + io_analysis_ext(kind)).c_str()))
            ndcore_strlcpy(text, product, QUERY_TEXT_SIZE);
    }
    SLOG("io_query_analysis_files", SLOG_DETAIL4, "<%s> <%s>", r.c_str(), text);
    return text;
}
