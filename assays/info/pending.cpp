// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "assays/info/zo_elisa_immco.h"
#include "core/sl_code.h"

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
