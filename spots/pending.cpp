// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/tq_win.h"

// No window can be borrowed yet: callers treat null as "does not fit".
QT_WINDOW* tq_spot_window(const SPOT* spot, QT_WINDOW* large) {
    SLOG("tq_spot_window", SLOG_WARNING, "not built yet, spot %p, window %p, NULL",
         (const void*)spot, (void*)large);
    return nullptr;
}

// No NSF job can run yet: no image of the folder is known.
#include "spots/zo_nsf.h"
void zo_nsf_imagepath(const char* caller, int index, char* path, size_t path_size, char* image,
                      size_t image_size) {
    SLOG("zo_nsf_imagepath", SLOG_WARNING, "not built yet (%s, %d)", caller ? caller : "", index);
    if (path && path_size) path[0] = 0;
    if (image && image_size) image[0] = 0;
}
void zo_nsf_date(char* out, size_t size) {
    if (out && size) out[0] = 0;
}

// The 2-D and colony mouse handling and the discriminant analysis are not
// built yet: clicks are ignored and nothing is prepared.
#include "spots/lda.h"
#include "spots/zo_colony.h"
#include "spots/zo_spot.h"
void zo_spot_mousemove(ND_WIDGET, ZO_INFO*) {}
void zo_spot_doubleclick(ZO_INFO*, int) {}
void zo_spot_mouseclick(ND_WIDGET, ND_WIDGET, ZO_INFO*, int) {}
void zo_colony_doubleclick(ZO_INFO*, int) {}
void zo_colony_mouseclick(ND_WIDGET, ND_WIDGET, ND_POINT*, ZO_INFO*, int) {}
int lda_main() {
    SLOG("lda_main", SLOG_WARNING, "not built yet, 0");
    return 0;
}

// The triangle networks cannot be built yet: the 2-D standards stay without
// them, as on a record that never had standards assigned.
void zo_spot_std_networks(ZO_INFO* info) {
    SLOG("zo_spot_std_networks", SLOG_WARNING, "not built yet, info %p: no networks", (void*)info);
}
