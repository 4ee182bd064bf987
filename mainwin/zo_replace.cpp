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

std::string root_of(const char* path) {
    char root[PATH];
    return path && io_pathname_root(root, sizeof root, path) ? root : "";
}

// companions: the extensions of an image's files that describe it beside
// its pixels and header: its comment and the analysis file of every kind.
std::vector<std::string> companions() {
    std::vector<std::string> exts = io_analysis_exts();
    exts.insert(exts.begin(), ".cmt");
    return exts;
}

// readable: the file at path can be read through to its end.
bool readable(const std::string& path) {
    ND_FILE* f = FILE_New(path.c_str());
    bool read = f && FILE_TryOpen(f, ND_READ, ND_BINARY);
    char block[65536];
    for (long n = 1; read && n > 0;) {
        n = ndcore_file_read(f, block, (long)sizeof block);
        read = n >= 0;
    }
    ndcore_file_free(f);
    return read;
}

// bring: source copied beside tmp as the companion with the extension ext
// that the replace by tmp brings, named in tmp's mark first and written out
// to the disk before the replace names its identity. 0, or -1 with nothing
// of it left.
int bring(const std::string& source, const char* tmp, const std::string& ext) {
    const std::string file = io_pair_bringing(tmp, ext.c_str());
    if (file.empty()) return -1;
    if (ndcore_file_copy(source.c_str(), file.c_str()) == 0 && ndcore_file_sync(file.c_str()) == 0)
        return 0;
    if (io_file_exists(file.c_str())) io_delete(file.c_str());
    return -1;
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
    std::vector<std::string> drop = companions();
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
    const std::string root = root_of(tmp);
    for (const std::string& ext : companions())
        if (!root.empty() && io_file_exists((root + ext).c_str())) io_delete((root + ext).c_str());
    // the mark that named them goes once they are gone
    io_pair_temp_end(tmp);
}

int zo_replace_copy_companions(const char* source, const char* destination) {
    const std::string from = source ? root_of(source) : "",
                      to = destination ? root_of(destination) : "";
    int n = 0;
    for (const std::string& ext : companions()) {
        if (!from.empty() && io_file_exists((from + ext).c_str())) n++;
        if (!to.empty() && io_file_exists((to + ext).c_str())) n++;
    }
    return n;
}

int zo_replace_with_copy(const char* source, const char* destination, std::string* not_written,
                         std::string* not_read) {
    SLOG("zo_replace_with_copy", SLOG_ENTRY, "<%s> -> <%s>", source ? source : "",
         destination ? destination : "");
    if (not_written) *not_written = destination ? destination : "";
    if (not_read) not_read->clear();
    char tmp[PATH];
    if (!source || !destination || !zo_replace_temp(tmp, sizeof tmp, destination)) {
        SLOG("zo_replace_with_copy", SLOG_EXIT, "no temporary file, 0");
        return 0;
    }
    const std::string from = root_of(source), to = root_of(destination);
    // the file of destination not written, while one is not, and the file
    // of source copied into it
    std::string failed, unread;
    auto copy_failed = [&](const std::string& of, const std::string& into) {
        failed = into;
        unread = of;
    };
    if (zo_replace_copy(source, tmp) != 0)
        copy_failed(source, destination);
    else if (zo_replace_copy((from + ".tvi").c_str(), (root_of(tmp) + ".tvi").c_str()) != 0)
        copy_failed(from + ".tvi", to + ".tvi");
    for (const std::string& ext : companions()) {
        const std::string file = from + ext;
        if (failed.empty() && io_file_exists(file.c_str()) && bring(file, tmp, ext) != 0)
            copy_failed(file, to + ext);
    }
    // what failed: reading the source's file, or writing the copy of it
    if (!failed.empty() && !readable(unread)) {
        SLOG("zo_replace_with_copy", SLOG_ERROR, "<%s> cannot be read", unread.c_str());
        if (not_read) *not_read = unread;
    }
    if (failed.empty() && zo_replace_image(tmp, destination, not_written)) {
        SLOG("zo_replace_with_copy", SLOG_EXIT, "1");
        return 1;
    }
    if (!failed.empty() && not_written) *not_written = failed;
    zo_replace_discard(tmp);
    SLOG("zo_replace_with_copy", SLOG_EXIT, "<%s> not written, 0",
         failed.empty() ? destination : failed.c_str());
    return 0;
}

void zo_replace_say_not_written(const char* not_written, const char* destination) {
    const std::string left = destination ? io_pair_left(destination) : "";
    if (left.empty()) {
        mh_alert_not_written(not_written);
        return;
    }
    SLOG("zo_replace_say_not_written", SLOG_WARNING, "<%s>: <%s> left beside it", destination,
         left.c_str());
    if (io_pair_unknown(destination))
        mh_alert(MH_ALERT_ERROR,
                 "\"%s\" was not written: a change to it was cut short, and Tarvex can no "
                 "longer tell the files the change wrote.\nLeft beside it, with every file it "
                 "names: %s\nPut the image right by hand (see the README section \"Sticks, "
                 "shares and copied folders\"), or from a backup, then delete that file. The "
                 "image there was not changed.",
                 destination, left.c_str());
    else
        mh_alert(MH_ALERT_ERROR,
                 "\"%s\" was not written: another Tarvex is changing it, or a change to it was "
                 "cut short and could not be finished or undone now.\nLeft beside it: %s\nThe "
                 "image there was not changed.",
                 destination, left.c_str());
}
