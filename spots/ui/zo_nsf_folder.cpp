// zo_nsf_folder.cpp - the folder of an NSF batch run, chosen by the user
// (see zo_nsf_folder.h). The chooser starts in the user's home folder; the
// native images of the run go to "Tarvex/NSF/" there, made when missing.

#include "spots/ui/zo_nsf_folder.h"

#include "core/io_pick.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "spots/zo_nsf.h"

#include <cstdlib>

namespace {

enum {
    NSF_NO_FOLDER = 18
}; // the base folder cannot be made ("Cannot create part of the output
   // folder")

} // namespace

int zo_get_nsffolder(ND_WIDGET parent, ZO_INFO* info) {
    SLOG("zo_get_nsffolder", SLOG_ENTRY, "parent %p, info %p", (void*)parent, (void*)info);
    // 1. where the native images go, then the folder of the JPEGs
    char base[4096];
    if (!zo_nsf_base_folder(base, sizeof base)) {
        mh_alert(MH_ALERT_ERROR, "Cannot create part of the output folder");
        SLOG("zo_get_nsffolder", SLOG_EXIT, "no base folder, %d", NSF_NO_FOLDER);
        return NSF_NO_FOLDER;
    }
    const char* home = std::getenv("HOME");
    const char* dir = io_dirname(home ? home : "", "Select the folder of NSF JPG images...");
    if (!dir) {
        SLOG("zo_get_nsffolder", SLOG_EXIT, "User canceled (%d)", NSF_CANCELLED);
        return NSF_CANCELLED;
    }
    // 2-5. the list
    const int r = zo_nsf_list_folder(dir, base);
    if (r == NSF_NO_JPEGS) mh_alert(MH_ALERT_ERROR, "The specified folder has no JPG files");
    SLOG("zo_get_nsffolder", SLOG_EXIT, "<%s>, %d JPGs, %d", dir, zo_nsf_num_images(), r);
    return r;
}
