// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "assays/zo_blot.h"
#include "assays/zo_dasgrid.h"
#include "assays/zo_daspanel.h"
#include "assays/zo_elisadb.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndtkit.h"

// The blot mouse handling and the manual strip grid are not built yet:
// moves and clicks are ignored.
void zo_blot_mousemove(ND_WIDGET, ZO_INFO*) {}
void zo_blot_doubleclick(ND_WIDGET, ZO_INFO*, int) {}
void zo_blot_mouseclick(ND_WIDGET, ND_WIDGET, ZO_INFO*, int) {}
void dasgrid_mousemove(ND_WIDGET, ND_POINT*, ZO_INFO*) {}
void dasgrid_mouseclick(ND_PIXMAP, ND_WIDGET, ND_WIDGET, ND_POINT*, ZO_INFO*, int, int) {}
void zo_dasgrid_setstatus(int) {}

// The strip workflow is not built yet: its buttons act as plain buttons.
int32_t g_bMustSaveCompositeReport = 0;
int DasPanelPrevious(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelNextNfy(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelStopNfy(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelManual(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelReport(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}
int DasPanelReportBoth(ND_WIDGET w, int message) {
    return ndtkit_button_default(w, message);
}

// There is no layout database yet: a strip installation starts without one
// (nothing to read, nothing to write back).
int zo_ElisaDB_init(const char* path) {
    SLOG("zo_ElisaDB_init", SLOG_WARNING, "not built yet, path <%s>, 0", path ? path : "");
    return 0;
}
void zo_ElisaDB_fini() {}

// The manual strip grid is not built yet: there is no grid to draw.
void zo_dasgrid_annotate(const char*, ND_WIDGET, ZO_INFO*) {}

#include "assays/zo_razerir.h"

// No strip job can run yet: no strip was imported before, no job has paths.
int zo_elisa_dasalready_info(int index, char* path, size_t path_size, char* name, size_t name_size,
                             int* dots) {
    if (path && path_size) path[0] = 0;
    if (name && name_size) name[0] = 0;
    if (dots) *dots = 0;
    SLOG("zo_elisa_dasalready_info", SLOG_WARNING, "not built yet (%d), 0", index);
    return 0;
}
void zo_elisa_dasalready_bump(int) {}
void zo_elisa_dasalready_save(int index, const char*, const char*) {
    SLOG("zo_elisa_dasalready_save", SLOG_WARNING, "not built yet (%d)", index);
}
void zo_razerir_tvxpath(char* out, size_t size) {
    if (out && size) out[0] = 0;
}
void zo_razerir_imagepath(const char* caller, int index, char* path, size_t path_size, char* name,
                          size_t name_size, int* dots) {
    SLOG("zo_razerir_imagepath", SLOG_WARNING, "not built yet (%s, %d)", caller ? caller : "",
         index);
    if (path && path_size) path[0] = 0;
    if (name && name_size) name[0] = 0;
    if (dots) *dots = 0;
}
