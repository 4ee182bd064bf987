// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"

// Saving and loading whole analyses is not built yet: nothing is written.
#include "imagefiles/zo_store.h"
int zo_prepare_and_write(const char* label, const char*, IH_IMAGE*, ZO_INFO*, ZO_IMG_STATE*) {
    SLOG("zo_prepare_and_write", 3, "not built yet (%s), FALSE", label ? label : "");
    return -1;
}
void zo_read_and_prepare_inf(const char*, IH_IMAGE*, ZO_INFO*) {}
void zo_read_and_prepare_app(const char*, IH_IMAGE*, ZO_INFO*) {}
