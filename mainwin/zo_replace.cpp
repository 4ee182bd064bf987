// zo_replace.cpp - putting a new image in the place of an existing one (see
// zo_replace.h). The pair itself is put in place by io_tvx_replace_pair,
// which keeps the old pair under its own names when it cannot finish, and
// drops the old image's other companions as part of it.

#include "mainwin/zo_replace.h"

#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_lock.h"
#include "core/io_name.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "imagefiles/io_copy.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_tvxw.h"
#include "platform/toolkit/ndcore.h"

#include <string>
#include <vector>

namespace {

constexpr size_t PATH = 4096;

// named: root(path) + extension made by maker, or "" when it does not fit.
std::string named(const char* path, int (*maker)(char*, size_t, const char*)) {
    char root[PATH], out[PATH];
    if (!io_pathname_root(root, sizeof root, path) || !maker(out, sizeof out, root)) return "";
    return out;
}

} // namespace

int zo_replace_temp(char* tmp, size_t size, const char* destination) {
    return io_pair_temp_beside(tmp, size, destination);
}

int zo_replace_copy(const char* source, const char* file) {
    if (!source || !file || !io_file_exists(source) || io_same_file(source, file)) return -1;
    // a ".tvi" made by the copy is named by its name until it is whole
    if (!io_file_exists(file)) io_pair_renaming_onto(nullptr, file);
    return ndcore_file_copy(source, file) == 0 ? 0 : -1;
}

int zo_replace_image(const char* new_tvx, const char* destination, std::string* not_written) {
    SLOG("zo_replace_image", SLOG_ENTRY, "<%s> -> <%s>", new_tvx ? new_tvx : "",
         destination ? destination : "");
    if (not_written) *not_written = destination ? destination : "";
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
    // what described the old image goes with it, as part of the replace:
    // its header when the new image came without one, its comment and its
    // analysis files
    std::vector<std::string> drop = io_analysis_exts();
    drop.insert(drop.begin(), ".cmt");
    if (!io_file_exists(new_tvi.c_str())) drop.insert(drop.begin(), ".tvi");
    if (!io_tvx_replace_pair(new_tvx, destination, not_written, drop)) {
        SLOG("zo_replace_image", SLOG_EXIT, "not put in place, 0");
        return 0;
    }
    // and its lock file, which is no part of the replace
    io_unlock_files(destination);
    io_pair_temp_end(new_tvx);
    if (not_written) not_written->clear();
    SLOG("zo_replace_image", SLOG_EXIT, "1");
    return 1;
}

void zo_replace_discard(const char* tmp) {
    if (!tmp || !*tmp) return;
    if (io_file_exists(tmp)) io_delete(tmp);
    std::string tvi = named(tmp, io_info_name);
    if (!tvi.empty() && io_file_exists(tvi.c_str())) io_delete(tvi.c_str());
    // the mark that named them goes once they are gone
    io_pair_temp_end(tmp);
}

void zo_replace_say_not_written(const char* not_written, const char* destination) {
    const std::string left = destination ? io_pair_left(destination) : "";
    if (left.empty()) {
        mh_alert_not_written(not_written);
        return;
    }
    SLOG("zo_replace_say_not_written", SLOG_WARNING, "<%s>: <%s> left beside it", destination,
         left.c_str());
    mh_alert(MH_ALERT_ERROR,
             "\"%s\" was not written: another Tarvex is changing it, or a change to it was cut "
             "short and could not be finished or undone now.\nLeft beside it: %s\nThe image "
             "there was not changed.",
             destination, left.c_str());
}
