// zo_acquired.cpp - putting an acquired image in its place (see
// zo_acquired.h). A rename cannot cross file systems, and a move that
// copies one file after the other can be stopped between them (a full
// disk, a share that drops): so the work pair is first brought whole into
// the destination's folder under temporary names, where nothing of the
// earlier image is touched, and only then renamed over it as one replace.
// Each work file is renamed there when it can be (the same file system:
// no second copy of the image needs room), else copied. The destination's
// mark names both before they arrive, so a kill while they are brought
// leaves nothing in the images folder after its next opening; the work
// file not yet brought then stays in the writeable folder until the next
// acquisition writes the work pair anew (a mark names only files of its
// image's folder).

#include "mainwin/zo_acquired.h"

#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_name.h"
#include "core/io_temp.h"
#include "core/sl_code.h"
#include "imagefiles/io_copy.h"
#include "imagefiles/io_pair.h"
#include "mainwin/zo_replace.h"
#include "platform/win/win_file.h"

#include <string>

namespace {

constexpr size_t PATH = 4096;

// info_of: root(path) + ".tvi", or "" when it does not fit.
std::string info_of(const char* path) {
    char root[PATH], out[PATH];
    if (!io_pathname_root(root, sizeof root, path) || !io_info_name(out, sizeof out, root))
        return "";
    return out;
}

// bring: work file from under the temporary name to, beside the
// destination, which the destination's mark names: renamed when it can
// be, else copied whole; the mark records the file to will be first, so
// that a kill at any point leaves only what the next opening of the
// destination settles. Nothing is synced here: the replace writes out both
// new files before it renames either into place. 0 when it is there.
int bring(const char* from, const char* to) {
    io_pair_renaming_onto(from, to);
    if (win_rename_file(from, to) == 0) return 0;
    // another file system: a copy into the file the mark names
    io_pair_renaming_onto(io_file_exists(to) ? to : nullptr, to);
    return zo_replace_copy(from, to);
}

} // namespace

int zo_acquired_place(const char* work_root, const char* destination, std::string* not_written) {
    SLOG("zo_acquired_place", SLOG_ENTRY, "<%s> -> <%s>", work_root ? work_root : "",
         destination ? destination : "");
    std::string missing = destination ? destination : "";
    int placed = 0;
    if (work_root && *work_root && destination && *destination) {
        const std::string work_tvx = std::string(work_root) + ".tvx";
        const std::string work_tvi = std::string(work_root) + ".tvi";
        // a destination that is the work pair itself is in place already
        if (io_same_file(work_tvx.c_str(), destination)) {
            SLOG("zo_acquired_place", SLOG_EXIT, "the work pair is the destination, 1");
            if (not_written) not_written->clear();
            return 1;
        }
        const std::string dest_tvi = info_of(destination);
        char tmp[PATH];
        if (!dest_tvi.empty() && zo_replace_temp(tmp, sizeof tmp, destination)) {
            const std::string tmp_tvi = info_of(tmp);
            if (bring(work_tvx.c_str(), tmp) != 0)
                missing = destination;
            else if (tmp_tvi.empty() || bring(work_tvi.c_str(), tmp_tvi.c_str()) != 0)
                missing = dest_tvi;
            else
                placed = zo_replace_image(tmp, destination, &missing);
            if (!placed) zo_replace_discard(tmp);
        }
    }
    zo_acquired_discard(work_root);
    if (not_written) *not_written = placed ? "" : missing;
    SLOG("zo_acquired_place", SLOG_EXIT, "%d%s%s", placed,
         placed ? "" : ", not written: ", placed ? "" : missing.c_str());
    return placed;
}

void zo_acquired_discard(const char* work_root) {
    if (!work_root || !*work_root) return;
    for (const char* ext : {".tvx", ".tvi"}) {
        const std::string file = std::string(work_root) + ext;
        if (io_file_exists(file.c_str())) io_delete(file.c_str());
    }
}
