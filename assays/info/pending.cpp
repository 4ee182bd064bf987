// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "assays/info/zo_elisa_immco.h"
#include "assays/info/zo_elisa_mkg.h"
#include "assays/info/zo_mikrogen.h"
#include "core/sl_code.h"

// Stands in for fitting the Mikrogen cells to the strip's edges: the cells
// keep the boxes they have.
void zo_elisa_MKGedges(ZO_INFO* info) {
    SLOG("zo_elisa_MKGedges", SLOG_WARNING, "not built yet, info %p", (void*)info);
}

// Stand in for the Mikrogen band steps: no line can be read yet, so the
// spot finder's Mikrogen path fails at its first step.
int zo_elisa_MKGdark(ZO_INFO*, int left_x, int right_x, int line, int* dark_left, int* dark_right) {
    SLOG("zo_elisa_MKGdark", SLOG_WARNING, "not built yet, %d..%d at %d, TRUE", left_x, right_x,
         line);
    if (dark_left) *dark_left = -1;
    if (dark_right) *dark_right = -1;
    return 1;
}
int zo_elisa_Densitometry(ZO_INFO*, int, int, int, int) {
    SLOG("zo_elisa_Densitometry", SLOG_WARNING, "not built yet, TRUE");
    return 1;
}
int zo_elisa_MKGbands(int, int, int, int) {
    SLOG("zo_elisa_MKGbands", SLOG_WARNING, "not built yet, 0");
    return 0;
}
int zo_elisa_MKGspots(ZO_INFO*) {
    SLOG("zo_elisa_MKGspots", SLOG_WARNING, "not built yet, 0");
    return 0;
}

// Stand in for the IMMCO steps: no profile can be made yet, so the spot
// finder's IMMCO path fails at its first step.
int zo_elisa_HorizontalSlice(ZO_INFO*, int left_x, int right_x, int middle_y, int, int* darkest90) {
    SLOG("zo_elisa_HorizontalSlice", SLOG_WARNING, "not built yet, %d..%d at %d, TRUE", left_x,
         right_x, middle_y);
    if (darkest90) *darkest90 = 0;
    return 1;
}
int zo_elisa_IMMCOinit(ZO_INFO*) {
    SLOG("zo_elisa_IMMCOinit", SLOG_WARNING, "not built yet, TRUE");
    return 1;
}
int zo_elisa_IMMCOspacers(ZO_INFO*, int, int, int, int, int) {
    SLOG("zo_elisa_IMMCOspacers", SLOG_WARNING, "not built yet, TRUE");
    return 1;
}
int zo_elisa_IMMCOsections(ZO_INFO*) {
    SLOG("zo_elisa_IMMCOsections", SLOG_WARNING, "not built yet, 0");
    return 0;
}
int zo_elisa_IMMCOgrid(ZO_INFO*) {
    SLOG("zo_elisa_IMMCOgrid", SLOG_WARNING, "not built yet, TRUE");
    return 1;
}
