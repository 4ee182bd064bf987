// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "acquisition/eztw.h"
#include "acquisition/tik_kit.h"
#include "core/sl_code.h"

// Nothing can acquire an image yet, so there is no in-memory image.
int tik_inmemory_bytes() {
    SLOG("tik_inmemory_bytes", SLOG_WARNING, "not built yet, 0");
    return 0;
}

unsigned char* tik_inmemory_image() {
    SLOG("tik_inmemory_image", SLOG_WARNING, "not built yet, NULL");
    return nullptr;
}

// Start-up does not set the defaults yet: the values before it does.
int32_t tik_get_default_res() {
    return 85;
}
int32_t tik_get_default_scale() {
    return -3;
}

// Releasing a bitmap is freeing its block.
void eztw_dib_unlock(WIN_HGLOBAL dib) {
    SLOG("eztw_dib_unlock", SLOG_ENTRY, "%p", (void*)dib);
    win_global_free(dib);
}
