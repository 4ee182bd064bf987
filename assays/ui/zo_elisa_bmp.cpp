// zo_elisa_bmp.cpp - the picture of a strip's result (see zo_elisa_bmp.h).
// The band is taken from the window's own content, so it does not depend
// on where the window stands on the screen. The strip engine hands over
// the strip image's full path; only its file name without extension names
// the picture, in the folder of the run's strip output path. A picture that
// cannot be taken or written goes to the run's files not written, said
// when the run's last image is done (the run goes on: the strip's results
// do not depend on it).

#include "assays/ui/zo_elisa_bmp.h"

#include "assays/zo_razerir.h"
#include "core/sl_code.h"
#include "display/ui/ih_shot.h"
#include "mainwin/ui/tesk_step.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

#include <string>

namespace {

// The band kept: 85 to 155 pixels below the window's top, its right edge
// 50 pixels in.
enum { kTop = 85, kBottom = 155, kRightMargin = 50 };

} // namespace

int zo_elisa_writeBMP(ND_WIDGET window, const char* name) {
    char tvx[RAZERIR_PATH_SIZE], folder[RAZERIR_PATH_SIZE], stem[RAZERIR_PATH_SIZE];
    zo_razerir_tvxpath(tvx, sizeof tvx);
    ndcore_path_part(tvx, ND_PATH_FOLDER, folder, sizeof folder);
    ndcore_path_part(name ? name : "", ND_PATH_NAME, stem, sizeof stem);
    if (!stem[0]) {
        SLOG("zo_elisa_writeBMP", SLOG_WARNING, "no strip name <%s>", name ? name : "");
        return 0;
    }
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += std::string(stem) + ".bmp";
    // not_written: a picture that is not there is the run's to say
    auto not_written = [&](const char* why) {
        SLOG("zo_elisa_writeBMP", SLOG_WARNING, "%s: <%s> not written", why, path.c_str());
        tesk_not_written(path.c_str());
        return 0;
    };
    if (!window || !ndvgm_window_is_alive(window)) return not_written("GetWindowRect ERROR");
    ND_RECT r{};
    ndvgm_window_get_geometry(window, &r);
    if (r.w <= kRightMargin || r.h < kBottom) return not_written("GetWindowRect ERROR");
    const SHOT_RECT band{0, kTop, r.w - kRightMargin, kBottom};
    // the capture comes back only when it was written
    ND_PIXMAP shot = GetScreenshot(path.c_str(), 0, window, &band);
    if (!shot) return not_written("not taken or not written whole");
    ndres_pixmap_free(shot);
    SLOG("zo_elisa_writeBMP", SLOG_EXIT, "<%s>", path.c_str());
    return 1;
}
