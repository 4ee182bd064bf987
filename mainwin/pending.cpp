// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

// The main window is not built yet: there are no shared widgets, nothing
// paints the image area but the display layer, and no zoom anchor is read.
#include "core/kx_mem.h"
#include "core/zo_init.h"
#include "mainwin/zo_mainwin.h"
#include "mainwin/zo_mode.h"
#include "mainwin/zo_svc.h"
#include <cstring>
int32_t s_bRepaintAll = 0;
int32_t s_bZoomAnchor = 0;
ND_POINT s_ptZoomAnchor = {0, 0};
ND_WIDGET zo_get_main_window() {
    return nullptr;
}
ND_WIDGET zo_get_image_area() {
    return nullptr;
}
ND_WIDGET zo_get_status_line() {
    return nullptr;
}
ND_WIDGET zo_get_text_area() {
    return nullptr;
}

// No mode can be chosen yet: the mode is stored as it is, and no batch plan
// exists, so no batch run goes on.
TESK_PLAN* S_tesk_ptr = nullptr;
int zo_analysis_set(int mode, ND_WIDGET) {
    zo_get_info_ptr()->analysis_mode = mode;
    return mode;
}
void zo_busy() {
    zo_get_info_ptr()->busy = 1;
}
void zo_unbusy() {
    zo_get_info_ptr()->busy = 0;
}
void zo_close_all_panels() {}
int InTeskBlotColonyNSF(const ZO_INFO*) {
    return 0;
}

// The comment is the record's: a copy replaces the old one.
void zo_set_comments(const char* text, int edited) {
    ZO_INFO* info = zo_get_info_ptr();
    char* copy = nullptr;
    if (text) {
        size_t n = std::strlen(text);
        copy = (char*)kx_alloc_msg((long)n + 1);
        if (!copy) return;
        std::memcpy(copy, text, n + 1);
    }
    kx_free(info->img_comments);
    info->img_comments = copy;
    if (edited) info->img_edited = 1;
}
const char* zo_get_comments() {
    return zo_get_info_ptr()->img_comments;
}
