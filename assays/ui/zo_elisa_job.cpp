// zo_elisa_job.cpp - choosing the RazeRir job of a strip run and showing
// the texts of a job's errors.

#include "assays/ui/zo_elisa_job.h"

#include "assays/info/zo_razerir_open.h"
#include "core/info/zo_init.h"
#include "core/io_pick.h"
#include "core/kx_ini.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_main.h"
#include "platform/toolkit/ndcore.h"

// Settles the folder the file picker opens in, lets the user pick a RazeRir XML file and hands its
// path to zo_razerir_open, whose code goes back unchanged. A code can then be given to
// zo_elisa_error, which looks up its text and shows it as an information alert.
int zo_get_razerir(ND_WIDGET, ZO_INFO* info) {
    SLOG("zo_get_razerir", SLOG_ENTRY, "folder <%s>", info->loc_layoutadd);
    // where the picker starts: the last job's folder, else the host's
    char folder[ZO_FILE_SIZE];
    if (info->loc_layoutadd[0]) {
        ndcore_strlcpy(folder, info->loc_layoutadd, sizeof folder);
    } else if (g_bDeveloper) {
        ndcore_sprintf(folder, sizeof folder, "%sRazeRir/", kx_writeable_path());
    } else {
        int is_int = 0, value = 0;
        char host[KX_INI_TEXT_SIZE];
        kx_get_inientry(INI_ELISAHOSTFOLDER, &is_int, &value, host);
        zo_razerir_longest_folder(host, folder, sizeof folder);
    }
    // Stored before the picker runs, so a cancelled pick still leaves this folder in the record;
    // if it is not empty, the next call starts there and skips the ini lookup.
    ndcore_strlcpy(info->loc_layoutadd, folder, sizeof info->loc_layoutadd);
    char path[KX_PATH_SIZE];
    if (!io_win32_singlefile(path, sizeof path, "Select a RazeRir XML file...", folder, "",
                             "XML Files (*.xml)", ".xml", 1, 1)) {
        SLOG("zo_get_razerir", SLOG_EXIT, "cancelled, 1");
        return ELISA_CANCELLED;
    }
    const int r = zo_razerir_open(path, info);
    SLOG("zo_get_razerir", SLOG_EXIT, "<%s>, %d", path, r);
    return r;
}

void zo_elisa_error(int code) {
    char text[512];
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    if (zo_elisa_error_text(code, text, sizeof text)) mh_alert(MH_ALERT_INFO, "%s", text);
}
