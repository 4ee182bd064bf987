// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "assays/bl_coord.h"
#include "assays/zo_composite.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "core/sl_code.h"

// Stands in for the layout database: a strip installation starts without
// one (nothing to read, nothing to write back).
int zo_ElisaDB_init(const char* path) {
    SLOG("zo_ElisaDB_init", SLOG_WARNING, "not built yet, path <%s>, 0", path ? path : "");
    return 0;
}
void zo_ElisaDB_fini() {}
void zo_ElisaDB_create() {
    SLOG("zo_ElisaDB_create", SLOG_WARNING, "not built yet, nothing built");
}
int zo_ElisaDB_aliases() {
    SLOG("zo_ElisaDB_aliases", SLOG_WARNING, "not built yet, 0 aliases");
    return 0;
}

// Stands in for the strip jobs: no strip was imported before, no job has
// paths, and no patient is set up.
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
int zo_razerir_numimages() {
    SLOG("zo_razerir_numimages", SLOG_WARNING, "not built yet, 0");
    return 0;
}
void zo_XML_single() {
    SLOG("zo_XML_single", SLOG_WARNING, "not built yet");
}

// Stands in for the composite strip grid: no row has an info cell, so a
// composite is painted as a grid without one.
BLOT_CELL* zo_elisa_infoblot(const char* caller, BLOT_CELL*, int row, int) {
    SLOG("zo_elisa_infoblot", SLOG_DETAIL4, "not built yet (%s, row %d), NULL",
         caller ? caller : "", row);
    return nullptr;
}

// Stands in for the current strip layout's algorithm: without a current
// layout the accessor answers 0.
int zo_elisa_racktype() {
    SLOG("zo_elisa_racktype", SLOG_DETAIL4, "not built yet, no layout, 0");
    return 0;
}
