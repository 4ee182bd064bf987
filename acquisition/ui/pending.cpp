// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "acquisition/ui/ui_acquire.h"

#include "core/sl_code.h"

// Stands in for the parent window of the acquisition dialogs: there are
// no dialogs to parent.
void acquire_set_parent_window(ND_WIDGET) {}

// Stand in for the scanner and camera dialogs: every dialog ends as
// cancelled.
int ChooseNewScannerERecord(ND_WIDGET, const char*, char*, int, int, int, int*, int*, char*,
                            int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                            int32_t*) {
    SLOG("ChooseNewScannerERecord", SLOG_WARNING, "not built yet, cancelled");
    return 0;
}
int ChooseNewCameraERecord(ND_WIDGET, const char*, char*, char*, int, int, int32_t*, int32_t*,
                           int32_t*, int*, int*, char*) {
    SLOG("ChooseNewCameraERecord", SLOG_WARNING, "not built yet, no image");
    return 0;
}
int ui_acquire_cameraNG(IMG_INFO*, IMGINTINFO*, int, const char*) {
    SLOG("ui_acquire_cameraNG", SLOG_WARNING, "not built yet, no image");
    return 0;
}
