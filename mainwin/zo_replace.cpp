// zo_replace.cpp - putting a new image in the place of an existing one (see
// zo_replace.h).
//
// The old ".tvi" is first moved aside under a temporary name, so that if
// the image itself cannot be renamed the old pair can be put back whole:
// every step is a rename within one folder, which is atomic.

#include "mainwin/zo_replace.h"

#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_name.h"
#include "core/io_temp.h"
#include "core/sl_code.h"
#include "platform/win/win_file.h"

#include <string>

namespace {

constexpr size_t PATH = 4096;

// named: root(path) + extension made by maker, or "" when it does not fit.
std::string named(const char* path, int (*maker)(char*, size_t, const char*)) {
    char root[PATH], out[PATH];
    if (!io_pathname_root(root, sizeof root, path) || !maker(out, sizeof out, root)) return "";
    return out;
}

} // namespace

int zo_replace_image(const char* new_tvx, const char* destination) {
    SLOG("zo_replace_image", SLOG_ENTRY, "<%s> -> <%s>", new_tvx ? new_tvx : "",
         destination ? destination : "");
    if (!new_tvx || !destination || !io_file_exists(new_tvx)) {
        SLOG("zo_replace_image", SLOG_EXIT, "no new image, 0");
        return 0;
    }
    std::string new_tvi = named(new_tvx, io_info_name);
    std::string old_tvi = named(destination, io_info_name);
    if (new_tvi.empty() || old_tvi.empty()) {
        SLOG("zo_replace_image", SLOG_EXIT, "names too long, 0");
        return 0;
    }
    // the old ".tvi" aside, under a name of its own
    char aside[PATH] = "";
    if (io_file_exists(old_tvi.c_str())) {
        if (!io_temp_name_beside(aside, sizeof aside, destination) ||
            win_move_file(old_tvi.c_str(), aside) != 0) {
            if (aside[0]) io_delete(aside);
            SLOG("zo_replace_image", SLOG_EXIT, "old .tvi cannot be moved aside, 0");
            return 0;
        }
    }
    auto put_back = [&](const char* why) {
        if (aside[0]) win_move_file(aside, old_tvi.c_str());
        SLOG("zo_replace_image", SLOG_EXIT, "%s, 0", why);
        return 0;
    };
    bool have_tvi = io_file_exists(new_tvi.c_str());
    if (have_tvi && win_move_file(new_tvi.c_str(), old_tvi.c_str()) != 0)
        return put_back("new .tvi cannot be renamed");
    if (win_move_file(new_tvx, destination) != 0) {
        // the new header back under its own name, the old one in place
        if (have_tvi) win_move_file(old_tvi.c_str(), new_tvi.c_str());
        return put_back("new image cannot be renamed");
    }
    if (aside[0]) io_delete(aside);
    // what described the old image goes with it
    char root[PATH];
    if (io_pathname_root(root, sizeof root, destination)) {
        io_delete_analysis_files(root); // with the lock file
        std::string comment = named(destination, io_comment_name);
        if (io_file_exists(comment.c_str())) io_delete(comment.c_str());
    }
    SLOG("zo_replace_image", SLOG_EXIT, "1");
    return 1;
}

void zo_replace_discard(const char* tmp) {
    if (!tmp || !*tmp) return;
    if (io_file_exists(tmp)) io_delete(tmp);
    std::string tvi = named(tmp, io_info_name);
    if (!tvi.empty() && io_file_exists(tvi.c_str())) io_delete(tvi.c_str());
}
