// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "acquisition/ui/ui_acquire.h"
#include "core/sl_code.h"

// Stands in for the TWAIN source list: there are no sources, and no
// acquisition dialogs to parent.
char** MakeTwainDevList(int* count) {
    if (count) *count = 0;
    return nullptr;
}
void ReleaseTwainDevList(char**, int) {}
void acquire_set_parent_window(ND_WIDGET) {}

// Stands in for the camera without a dialog: no camera delivers.
int ui_acquire_cameraNG(IMG_INFO*, IMGINTINFO*, int32_t exposure, const char* root) {
    SLOG("ui_acquire_cameraNG", SLOG_WARNING, "not built yet, %d ms <%s>: 0", (int)exposure,
         root ? root : "");
    return 0;
}
