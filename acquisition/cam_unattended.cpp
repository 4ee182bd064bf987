// cam_unattended.cpp - the batch engine's camera acquisition (see
// cam_unattended.h). The module keeps the last acquired bitmap (it stays
// until the next acquisition or ReleaseDib).

#include "acquisition/cam_unattended.h"

#include "acquisition/acq_dib.h"
#include "acquisition/tik_kit.h"
#include "acquisition/tvx_models.h"
#include "core/sl_code.h"
#include "imagefiles/io_dib.h"
#include "platform/twain/eztw.h"

namespace {

// The image device code of the batch camera's images.
constexpr int kCameraDevice = 26;
// The weighted sum of the three channels.
constexpr int kWeighted = 4;

ACQ_DIBS s_dibs;

} // namespace

int CAM_TwainIni(double exposure) {
    SLOG("CAM_TwainIni", SLOG_ENTRY, "<%s> exposure %g s", GetTvxCameraSource(), exposure);
    eztw_set_hide_ui(1);
    if (!eztw_open_source(GetTvxCameraSource())) {
        SLOG("CAM_TwainIni", SLOG_EXIT, "cannot open source: %s", eztw_last_error());
        return 0;
    }
    eztw_reset_image_layout();
    eztw_set_pixel_type(TWPT_GRAY);
    const int depth = eztw_set_bit_depth(24);
    const int lamp = eztw_set_cap_one_value(ICAP_LAMPSTATE, TWTY_BOOL, 1);
    const int exposed = eztw_set_cap_fix32(ICAP_EXPOSURETIME, exposure);
    SLOG("CAM_TwainIni", SLOG_EXIT, "24 bits %d, lamp %d, exposure %d, 1", depth, lamp, exposed);
    return 1;
}

void CAM_TwainFini() {
    eztw_close_source();
    eztw_set_hide_ui(0);
}

void ReleaseDib(int also_display) {
    ReleaseDibAndDispDib(&s_dibs, also_display);
}

int ui_acquire_cameraNG(IMG_INFO* header, IMGINTINFO* lookup, int exposure, const char* path) {
    SLOG("ui_acquire_cameraNG", SLOG_ENTRY, "exposure %d ms, <%s>", exposure, path ? path : "");
    if (!header || !lookup) {
        SLOG("ui_acquire_cameraNG", SLOG_EXIT, "TROUBLE: NULL input ptrs, FALSE");
        return 0;
    }
    if (!CAM_TwainIni(exposure / 1000.0)) {
        eztw_set_hide_ui(0);
        SLOG("ui_acquire_cameraNG", SLOG_EXIT, "could not open Twain datasource, FALSE");
        return 0;
    }
    WIN_HGLOBAL dib = eztw_acquire_native(tik_get_parent_window(), 0);
    CAM_TwainFini();
    if (!dib) {
        SLOG("ui_acquire_cameraNG", SLOG_EXIT, "cannot acquire image, FALSE: %s",
             eztw_last_error());
        return 0;
    }
    acq_writeable_copy("camera.bmp", dib);
    ReleaseDib(0);
    s_dibs.dib = dib;
    // a colour camera's channels, weighted into one grey image
    HDIB grey = MakeGrayScaleDibFromColor(dib, "regular gray scale", kWeighted);
    if (grey) {
        acq_writeable_copy("grayscale.bmp", grey);
        eztw_free_native(dib);
        s_dibs.dib = grey;
    }
    // without a grey image there is no header to keep
    const int kept = grey && tik_inmemory(header, lookup, grey, kCameraDevice);
    SLOG("ui_acquire_cameraNG", SLOG_EXIT, "%s",
         kept ? "1" : "cannot create in-memory TVI+TVX, FALSE");
    return kept;
}
