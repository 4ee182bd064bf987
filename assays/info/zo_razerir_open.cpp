// zo_razerir_open.cpp - opens a RazeRir job for a strip run: its output
// folders, its parse, the record's RazeRir folder (where the next picker
// starts), its img folder and output paths. Both roads to a strip run use
// it: the picker of zo_get_razerir and the "-xrazerir" command line, so a
// job given on the command line gets the same folders and paths.

#include "assays/info/zo_razerir_open.h"

#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

int zo_razerir_open(const char* path, ZO_INFO* info) {
    SLOG("zo_razerir_open", SLOG_ENTRY, "<%s>", path ? path : "");
    char xml[RAZERIR_PATH_SIZE], text[RAZERIR_PATH_SIZE], image[RAZERIR_PATH_SIZE];
    if (zo_elisa_getOutPath(INI_ELISAXMLOUTFOLDER, xml) != ELISA_OK ||
        zo_elisa_getOutPath(INI_ELISATEXTOUTFOLDER, text) != ELISA_OK ||
        zo_elisa_getOutPath(INI_ELISAIMAGEOUTFOLDER, image) != ELISA_OK) {
        SLOG("zo_razerir_open", SLOG_EXIT, "output folder, 18");
        return ELISA_OUT_FOLDER;
    }
    const int r = xml_parseRazeRir(path);
    if (r != ELISA_OK) {
        zo_ElisaDB_slog("zo_razerir_open");
        SLOG("zo_razerir_open", SLOG_EXIT, "parse %d", r);
        return r;
    }
    const int set = zo_razerir_set_job(path, xml, text, image);
    if (info) ndcore_strlcpy(info->loc_layoutadd, zo_razerir_folder(), sizeof info->loc_layoutadd);
    SLOG("zo_razerir_open", SLOG_EXIT, "folder <%s>, %d", zo_razerir_folder(), set);
    return set;
}
