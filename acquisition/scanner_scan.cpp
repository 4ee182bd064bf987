// scanner_scan.cpp - one scan of the calibrating scanner (see
// scanner_scan.h).
//
// The scanner is asked for each setting and each is read back, since a
// TWAIN source may round or refuse what it is given; any setting it did
// not take clears the scan's OK flag, the scan still runs (a source may
// need its transfer to finish) and its image is dropped. The resolution is
// checked on the bitmap itself: an image of another resolution than the
// one asked for would be stamped with the asked one and give every area
// wrong. Where the time goes: the transfer; each bitmap step (grey
// channel, clips, turn, display copy) is one pass over the pixels.

#include "acquisition/scanner_scan.h"

#include "acquisition/p11_dev.h"
#include "acquisition/tik_kit.h"
#include "calibration/cal_scan.h"
#include "calibration/ih_luval.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "imagefiles/io_dib.h"
#include "platform/twain/eztw.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr double CM_PER_INCH = 2.54;
constexpr double MM_PER_INCH = 25.4;

// pixels: a length on the bed (cm) at dpi, as the calibration has always
// counted it: + 0.5 and truncated.
int pixels(int cm, int dpi, double shift) {
    return (int)((cm + shift) / CM_PER_INCH * dpi + 0.5);
}

SCAN_RECT rect_of(const int cm[4], int dpi, double shift) {
    return {pixels(cm[1], dpi, shift), pixels(cm[0], dpi, 0.0), pixels(cm[3], dpi, shift),
            pixels(cm[2], dpi, 0.0)};
}

// cannot_set: the scanner's refusal, with the setting it did not take
// (detail) or else the wrapper's reason when it gave one.
void cannot_set(const SCANNER_SCAN* job, const std::string& detail = std::string()) {
    std::string reason = detail;
    if (reason.empty() && job->actual) reason = eztw_last_error();
    if (!reason.empty())
        mh_alert(MH_ALERT_ERROR, "Cannot properly set %s scanner.\n%s", job->rec->short_name,
                 reason.c_str());
    else
        mh_alert(MH_ALERT_ERROR, "Cannot properly set %s scanner.", job->rec->short_name);
}

// SET_UP: what the settings of a scan through TWAIN left: the first one
// the scanner did not take (its option and value, as the wrapper names
// them), and what it said of the resolution, which is checked on the
// image itself.
struct SET_UP {
    bool ok = true;
    std::string refused;
    std::string resolution;
};

// set_up: every setting of step 5 to 8 of a scan through TWAIN.
SET_UP set_up(const SCANNER_SCAN* job, int brightness) {
    const SCAN_EREC* rec = job->rec;
    SET_UP r;
    // each checked setting starts with a clean note of the wrapper's, so
    // that the setting named is the one that failed
    auto check = [&](bool taken, const char* what) {
        if (!taken) {
            SLOG("scanner_scan", SLOG_WARNING, "not set: %s", what);
            if (r.ok)
                r.refused = eztw_refusal()[0] ? std::string(eztw_refusal())
                                              : std::string("the ") + what + " was not taken";
            r.ok = false;
        }
        eztw_clear_refusal();
    };
    eztw_clear_refusal();
    check(eztw_set_light_path(job->transmissive) != 0, "light path");
    SLOG("scanner_scan", SLOG_DETAIL4, "light source %g, brightness %g",
         eztw_get_cap_current(ICAP_LIGHTSOURCE, 1), eztw_get_cap_current(ICAP_BRIGHTNESS, 0));
    if (job->colour) {
        eztw_set_pixel_type(TWPT_RGB);
        eztw_set_planar_chunky(0);
        check(eztw_get_pixel_type() == TWPT_RGB && eztw_get_planar_chunky() == 0,
              "colour pixel type");
    } else {
        eztw_set_pixel_type(TWPT_GRAY);
        check(eztw_get_pixel_type() == TWPT_GRAY, "grey pixel type");
    }
    const int bits = rec->bit_depth < 9 ? 8 : 16;
    eztw_set_bit_depth(job->colour ? 3 * bits : bits);
    check(eztw_get_bit_depth() == (job->colour ? 3 * bits : bits), "bit depth");
    check(eztw_set_pixel_flavor(0) != 0, "pixel flavour");
    check(eztw_set_units(0) != 0, "units");
    const double width = eztw_get_cap_current(
        ICAP_PHYSICALWIDTH, job->transmissive ? rec->trans_width : rec->refl_width);
    const double length = eztw_get_cap_current(
        ICAP_PHYSICALHEIGHT, job->transmissive ? rec->trans_length : rec->refl_length);
    check(eztw_set_image_layout(0, 0, width, length) != 0, "scan area");
    eztw_set_brightness(brightness);
    SLOG("scanner_scan", SLOG_DETAIL4, "brightness %d read back %g", brightness,
         eztw_get_cap_current(ICAP_BRIGHTNESS, 0));
    eztw_clear_refusal();
    eztw_set_resolution(job->dpi);
    r.resolution = eztw_refusal();
    return r;
}

// dpi_of: the resolution a bitmap carries, dots per inch (0 unknown).
long dpi_of(WIN_HGLOBAL dib) {
    BITMAPINFOHEADER h;
    if (!DibInfo(dib, &h)) return 0;
    return std::lround(h.biXPelsPerMeter * MM_PER_INCH / 1000.0);
}

// resolution_is: the bitmap carries the pixels per metre of dpi.
bool resolution_is(WIN_HGLOBAL dib, int dpi) {
    BITMAPINFOHEADER h;
    if (!DibInfo(dib, &h)) return false;
    const long want = std::lround(dpi * 1000.0 / MM_PER_INCH);
    return h.biXPelsPerMeter == want && h.biYPelsPerMeter == want;
}

// acquire: the bitmap of the scan, or null after the alert.
WIN_HGLOBAL acquire(SCANNER_SCAN* job, SET_UP set) {
    WIN_HGLOBAL dib = nullptr;
    if (job->actual) {
        if (job->rec->native) {
            eztw_set_xfer_mech(0);
            dib = eztw_acquire_native(job->parent, 0);
        } else {
            eztw_set_xfer_mech(2);
            dib = TWAIN_AcquireMemory(job->parent);
        }
        if (dib && !resolution_is(dib, job->dpi)) {
            SLOG("scanner_scan", SLOG_WARNING, "the image is not of %d dpi", job->dpi);
            if (set.ok) {
                char came[96];
                std::snprintf(came, sizeof came, "the scan came at %ld dpi, not %d", dpi_of(dib),
                              job->dpi);
                set.refused = set.resolution.empty() ? std::string(came) : set.resolution;
            }
            set.ok = false;
        }
        if (dib && !set.ok) {
            eztw_free_native(dib);
            cannot_set(job, set.refused);
            return nullptr;
        }
    } else {
        char path[KX_PATH_SIZE];
        p11DevInfoGetAutoCalTestImage(P11_SCANNER, path, sizeof path);
        if (OpenDIBFile(path, &dib) != DIB_OPENED) dib = nullptr;
        SLOG("scanner_scan", SLOG_DETAIL4, "test image <%s>: %s", path, dib ? "read" : "not read");
    }
    if (!dib) cannot_set(job, set.ok ? std::string() : set.refused);
    return dib;
}

// free_lookup: the working lookup of a calibration.
struct LookupFree {
    void operator()(IMGINTINFO* l) const { lookup_free(l); }
};
using LOOKUP = std::unique_ptr<IMGINTINFO, LookupFree>;

// calibrate: the strip cut out of the acquired bitmap, turned to lie
// along its length, written as the wedge image and measured into the
// transmissive set; then the scan cut down to the image area.
void calibrate(SCANNER_SCAN* job, ACQ_DIBS* dibs, IMGINTINFO* lookup, const char* wedge) {
    const int row_order = job->rec->row_order;
    const SCAN_RECT s = ODStripCoords(job, job->dpi, 0.0);
    const SCAN_RECT a = ImageAreaCoords(job, job->dpi, 0.0);
    HDIB strip = ClipDib(dibs->dib, "cal strip", row_order, s.first_row, s.first_col, s.last_row,
                         s.last_col);
    // a strip narrower than it is long is turned to lie along its length
    if (strip && job->strip_cm[2] - job->strip_cm[0] < job->strip_cm[3] - job->strip_cm[1]) {
        HDIB turned = MakeRotatedDib(strip, 1);
        eztw_free_native(strip);
        strip = turned;
    }
    BITMAPINFOHEADER sh{};
    if (strip) {
        acq_writeable_copy("cal_strip.bmp", strip);
        DibInfo(strip, &sh);
    }
    const int32_t strip_h = sh.biHeight < 0 ? -sh.biHeight : sh.biHeight;
    if (strip && tik_write_DIB_to_file(wedge, strip, 0, 1, 1, 0)) {
        if (cal_auto_bounds(wedge, sh.biWidth, strip_h, sh.biBitCount, job->dpi, lookup) != 0) {
            mh_alert(MH_ALERT_ERROR, "Cannot find wedge boundaries.\nAutocalibration failed.");
        } else {
            char path[KX_PATH_SIZE + 8];
            std::snprintf(path, sizeof path, "%s", wedge);
            if (cal_auto_calibrate(path, sizeof path, job->transmissive, job->flat_fixup))
                job->auto_calibrated = 1;
            else
                mh_alert(MH_ALERT_ERROR, "Cannot read calibration data.\nAutocalibration failed.");
        }
    } else {
        mh_alert(MH_ALERT_ERROR, "Cannot create calibration image.\nAutocalibration failed.");
    }
    eztw_free_native(strip);
    // whatever the calibration gave, the image is the image area
    HDIB clipped = ClipDib(dibs->dib, "clipped image", row_order, a.first_row, a.first_col,
                           a.last_row, a.last_col);
    if (!clipped) return;
    acq_writeable_copy("clipped.bmp", clipped);
    eztw_free_native(dibs->dib);
    dibs->dib = clipped;
    BITMAPINFOHEADER ch;
    if (job->auto_calibrated && job->strip_in_image && DibInfo(clipped, &ch))
        cal_auto_setBoxDisplay(job->rotation, strip_h, ch.biHeight < 0 ? -ch.biHeight : ch.biHeight,
                               ch.biWidth);
}

} // namespace

SCAN_RECT ODStripCoords(const SCANNER_SCAN* job, int dpi, double shift) {
    return rect_of(job->strip_cm, dpi, shift);
}

SCAN_RECT ImageAreaCoords(const SCANNER_SCAN* job, int dpi, double shift) {
    return rect_of(job->area_cm, dpi, shift);
}

int scanner_scan(SCANNER_SCAN* job, ACQ_DIBS* dibs) {
    const SCAN_EREC* rec = job->rec;
    SLOG("scanner_scan", SLOG_ENTRY, "<%s> actual %d transmissive %d colour %d dpi %d autocal %d",
         rec->short_name, job->actual, job->transmissive, job->colour, job->dpi,
         job->auto_calibrate);
    job->auto_calibrated = 0;
    const char* wedge_name = TwainMakeFileName(rec->data_source, "~autocalwedge", nullptr);
    char wedge[KX_PATH_SIZE];
    std::snprintf(wedge, sizeof wedge, "%s", wedge_name);
    // a reflective scan ends the calibration until the program restarts
    if (!job->transmissive) job->auto_calibrate = 0;
    LOOKUP lookup;
    if (job->auto_calibrate) {
        lookup.reset((IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO)));
        if (!lookup || !GetCalScanODSet(1, lookup.get())) {
            mh_alert(MH_ALERT_ERROR,
                     "Cannot load Transmissive O.D. calibration set for %s scanner.",
                     rec->short_name);
            SLOG("scanner_scan", SLOG_EXIT, "no calibration set");
            return SCAN_NO_CAL_SET;
        }
    }
    if (job->actual) {
        eztw_set_hide_ui(1);
        if (!eztw_open_source(rec->data_source)) {
            eztw_set_hide_ui(0);
            cannot_set(job);
            SLOG("scanner_scan", SLOG_EXIT, "not opened: %s", eztw_last_error());
            return SCAN_NOT_OPENED;
        }
    }
    const int brightness = job->brightness < rec->brightness_min   ? rec->brightness_min
                           : job->brightness > rec->brightness_max ? rec->brightness_max
                                                                   : job->brightness;
    WIN_HGLOBAL dib = acquire(job, job->actual ? set_up(job, brightness) : SET_UP());
    int result = SCAN_NO_IMAGE;
    if (dib) {
        acq_writeable_copy("acquire.bmp", dib);
        acq_take_bitmap(dibs, dib, job->colour);
        if (job->auto_calibrate) calibrate(job, dibs, lookup.get(), wedge);
        result = acq_make_display(dibs, "scanner display image", "display.bmp") ? SCAN_DONE
                                                                                : SCAN_NO_DISPLAY;
    }
    if (job->actual) {
        eztw_close_source();
        eztw_set_hide_ui(0);
    }
    SLOG("scanner_scan", SLOG_EXIT, "%d, calibrated %d", result, job->auto_calibrated);
    return result;
}
