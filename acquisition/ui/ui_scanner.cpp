// ui_scanner.cpp - the scanner dialog ("scanner_win" of module
// "acquire0905"): the calibrating scanner of devices.ini scanned through a
// dialog of the program's own. The user sets brightness, resolution, light
// path, rotation, colour channel, the size of the piece and the new image's
// name, presses Scan as often as wanted (scanner_scan does the work),
// watches the preview and accepts; the last scan is then written as the
// native image pair the File > Acquire command moves into place. Only the
// light paths the scanner has are offered, and OK only once there is a
// scan to keep.
//
// Children by index: 0 preview; 1, 2 and 13 hidden; 3 name; 4 error
// label; 5 resolution group (4 radio buttons); 6 brightness; 7 calibrate
// box; 8 transmissive box; 9 OK; 10 Cancel; 11 Scan; 14 rotate box; 15
// rotation group (3); 17 width (cm); 18 length (cm); 20 colour group (4:
// grey, red, green, blue).
//
// The dialog's state lives for the program run: the flags set on the
// first use, the resolutions of the first scanner used, the fields' last
// valid texts. A press of Scan while a scan runs (from inside the
// transfer, which keeps windows repainting) does nothing. GUI thread only.

#include "acquisition/acq_dib.h"
#include "acquisition/p11_dev.h"
#include "acquisition/scanner_scan.h"
#include "acquisition/tik_kit.h"
#include "acquisition/tvx_models.h"
#include "acquisition/ui/acq_fields.h"
#include "acquisition/ui/ui_acquire.h"
#include "acquisition/ui/ui_preview.h"
#include "calibration/cal_scan.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "imagefiles/io_dib.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/twain/eztw.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum {
    SC_PREVIEW = 0,
    SC_HIDDEN_A = 1,
    SC_HIDDEN_B = 2,
    SC_NAME = 3,
    SC_ERROR = 4,
    SC_RESOLUTION = 5,
    SC_BRIGHTNESS = 6,
    SC_CALIBRATE = 7,
    SC_TRANSMISSIVE = 8,
    SC_OK = 9,
    SC_CANCEL = 10,
    SC_SCAN = 11,
    SC_HIDDEN_C = 13,
    SC_ROTATE = 14,
    SC_ROTATION = 15,
    SC_WIDTH = 17,
    SC_LENGTH = 18,
    SC_COLOUR = 20,
};
constexpr int kResolutions = 4, kRotations = 3, kColours = 4;
constexpr double MM_PER_INCH = 25.4;
// The image device code of scans.
constexpr int kScannerDevice = 30;

ND_WIDGET s_parent = nullptr; // the main window, parent of transfers

SCAN_EREC* s_rec = nullptr;
bool s_first_run = true;     // the first ChooseNewScannerERecord of the run
bool s_first_opening = true; // the first dialog of the run forces transmissive
int s_actual = 1;            // 1 the scanner through TWAIN, 0 its test image
int s_strip_in_image = 0, s_flat_fixup = 0;
int s_interp = 0;
int s_res[kResolutions] = {100, 150, 300, 600};
int s_strip_cm[4], s_area_cm[4];
// The light paths the scanner offers (EZTW_REFLECTIVE, EZTW_TRANSMISSIVE
// bits), asked of it each time the dialog opens.
int s_paths = EZTW_REFLECTIVE | EZTW_TRANSMISSIVE;
// The fields' last valid texts.
char s_bright_text[16] = "0", s_width_text[16] = "10", s_length_text[16] = "10";

ND_WIDGET s_win = nullptr;
ACQ_DIBS s_dibs;
int s_scan_dpi = 0;    // the resolution of the acquired bitmap
int s_auto_ok = 0;     // the last scan calibrated itself
bool s_locked = false; // a scan runs
bool s_in_check = false;
char s_name[256];

ND_WIDGET child(int i) {
    return ndres_child(s_win, i);
}

int field_number(int i) {
    return std::atoi(acq_field_text(child(i)).c_str());
}

void set_field(ND_WIDGET field, const std::string& text) {
    if (acq_field_text(field) != text) ndtkit_text_set(field, text.c_str());
}

void keep(char* restore, const std::string& text) {
    std::snprintf(restore, sizeof s_bright_text, "%s", text.c_str());
}

// The largest width and length of the light path, with what a clamped
// field shows.
struct LIMIT {
    int most;
    const char* text;
};
LIMIT width_limit(int transmissive) {
    return transmissive ? LIMIT{s_rec->max_trans_width, s_rec->max_trans_width_text}
                        : LIMIT{s_rec->max_refl_width, s_rec->max_refl_width_text};
}
LIMIT length_limit(int transmissive) {
    return transmissive ? LIMIT{s_rec->max_trans_length, s_rec->max_trans_length_text}
                        : LIMIT{s_rec->max_refl_length, s_rec->max_refl_length_text};
}

int transmissive_now() {
    return ndtkit_toggle_get(child(SC_TRANSMISSIVE));
}

// clamp_size: a size field above its limit gets the limit's text, which
// becomes its restore text too.
void clamp_size(int i, const LIMIT& limit, char* restore) {
    const std::string text = acq_field_text(child(i));
    if (text.empty() || std::atoi(text.c_str()) <= limit.most) return;
    set_field(child(i), limit.text);
    keep(restore, limit.text);
}

// ---------------------------------------------------------------------------
// Field checks (108 a change, 115 the focus lost)

int S_ScanBrightNfy(ND_WIDGET field, int message) {
    const int r = ndtkit_text_default(field, message);
    if (s_in_check) return r;
    s_in_check = true;
    std::string text = acq_field_text(field);
    if (message == NDMSG_TEXT_CHANGED) {
        if (text.size() == 1) {
            if (!std::isdigit((unsigned char)text[0]) && text[0] != '-')
                set_field(field, "");
            else if (text != "-")
                keep(s_bright_text, text);
        } else if (text.size() > 1) {
            std::string digits;
            for (size_t i = 0; i < text.size(); i++)
                if (std::isdigit((unsigned char)text[i]) || (i == 0 && text[i] == '-'))
                    digits += text[i];
            const long v = digits.empty() || digits == "-" ? 0 : std::atol(digits.c_str());
            if (digits.size() > 1 || (digits.size() == 1 && digits != "-")) {
                if (v < s_rec->brightness_min)
                    digits = s_rec->brightness_min_text;
                else if (v > s_rec->brightness_max)
                    digits = s_rec->brightness_max_text;
                keep(s_bright_text, digits);
            }
            set_field(field, digits);
        }
    } else if (message == NDMSG_FOCUS_LOST && (text.empty() || text == "-")) {
        set_field(field, s_bright_text);
    }
    s_in_check = false;
    return r;
}

// size_check: the width (17) and length (18) fields: digits only, at least
// 1, at most the light path's limit.
int size_check(ND_WIDGET field, int message, bool width) {
    const int r = ndtkit_text_default(field, message);
    if (s_in_check) return r;
    s_in_check = true;
    char* restore = width ? s_width_text : s_length_text;
    std::string text = acq_field_text(field);
    if (message == NDMSG_TEXT_CHANGED) {
        std::string digits;
        for (char c : text)
            if (std::isdigit((unsigned char)c)) digits += c;
        if (!digits.empty()) {
            const LIMIT limit = (width ? width_limit : length_limit)(transmissive_now());
            // long texts of digits are large numbers, not overflows
            const long v = digits.size() > 9 ? 999999999L : std::atol(digits.c_str());
            if (v < 2)
                digits = "1";
            else if (v > limit.most)
                digits = limit.text;
            keep(restore, digits);
        }
        set_field(field, digits);
    } else if (message == NDMSG_FOCUS_LOST && text.empty()) {
        set_field(field, restore);
    }
    s_in_check = false;
    return r;
}

int S_ScanWidthNfy(ND_WIDGET field, int message) {
    return size_check(field, message, true);
}

int S_ScanLengthNfy(ND_WIDGET field, int message) {
    return size_check(field, message, false);
}

// update_ok: OK takes a scan to keep under a usable name, nothing less:
// without a scan it would have nothing to write.
void update_ok() {
    const int kind = acq_name_kind(acq_field_text(child(SC_NAME)).c_str());
    ndvgm_set_sensitive(child(SC_OK), kind == ACQ_NAME_OK && s_dibs.dib != nullptr);
}

int S_ScanNameNfy(ND_WIDGET field, int message) {
    const int r = ndtkit_text_default(field, message);
    if (message != NDMSG_TEXT_CHANGED) return r;
    const int kind = acq_name_kind(acq_field_text(field).c_str());
    if (kind == ACQ_NAME_INVALID) {
        ndtkit_label_set_text(child(SC_ERROR), kAcqInvalidName);
        ndvgm_show(child(SC_ERROR));
    } else {
        ndvgm_hide(child(SC_ERROR));
    }
    update_ok();
    return r;
}

// The buttons of the radio groups: a change is only noted.
int S_ScanRadioNfy(ND_WIDGET button, int message) {
    if (message == NDMSG_ACTIVATE) SLOG("zo_scanner_activate", SLOG_DETAIL4, "choice changed");
    return ndtkit_button_default(button, message);
}

int S_ScanTransNfy(ND_WIDGET box, int message) {
    const int r = ndtkit_button_default(box, message);
    if (message == NDMSG_ACTIVATE) {
        const int trans = transmissive_now();
        clamp_size(SC_WIDTH, width_limit(trans), s_width_text);
        clamp_size(SC_LENGTH, length_limit(trans), s_length_text);
    }
    return r;
}

void enable_rotations(int on) {
    for (int k = 0; k < kRotations; k++)
        ndvgm_set_sensitive(ndres_child(child(SC_ROTATION), k), on);
}

int S_ScanRotateNfy(ND_WIDGET box, int message) {
    const int r = ndtkit_button_default(box, message);
    if (message == NDMSG_ACTIVATE) enable_rotations(ndtkit_toggle_get(box));
    return r;
}

// ---------------------------------------------------------------------------
// Buttons, window, preview

int SCAN_PBut1Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ndvgm_window_end_modal(button, 1);
    // the acquired bitmap stays: it is written once the run is over
    if (s_dibs.display) {
        eztw_free_native(s_dibs.display);
        s_dibs.display = nullptr;
    }
    return 0;
}

int S_ScanCancelNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ReleaseDibAndDispDib(&s_dibs, 1);
    ndvgm_window_end_modal(button, 0);
    return 0;
}

int S_scanner_winNfy(ND_WIDGET window, int message) {
    const int r = ndvgm_window_default(window, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) {
        if (s_dibs.display) {
            eztw_free_native(s_dibs.display);
            s_dibs.display = nullptr;
        }
        if (ndvgm_window_is_alive(window)) ndvgm_window_end_modal(window, 0);
    }
    return r;
}

int S_ScanPreviewNfy(ND_WIDGET view, int message) {
    const int r = ndtkit_sarea_default(view, message);
    if (message == NDMSG_SAREA_PAINTED && ndtkit_sarea_phase(view) == 1)
        scanner_dib_display(s_dibs.display, view, transmissive_now());
    return r;
}

} // namespace

// SCAN_PBut3Nfy: the Scan button: one scan with the dialog's settings.
int SCAN_PBut3Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    s_auto_ok = 0;
    if (s_locked) {
        SLOG("SCAN_PBut3Nfy", SLOG_DETAIL4, "a scan runs: pressed again, ignored");
        return 0;
    }
    s_locked = true;
    SCANNER_SCAN job{};
    job.rec = s_rec;
    job.actual = s_actual;
    job.transmissive = transmissive_now();
    job.colour = std::max(0, acq_radio_get(child(SC_COLOUR), kColours));
    job.brightness = field_number(SC_BRIGHTNESS);
    job.dpi = iDPI_from_Radio(acq_radio_get(child(SC_RESOLUTION), kResolutions));
    const int turn = acq_radio_get(child(SC_ROTATION), kRotations);
    job.rotation = ndtkit_toggle_get(child(SC_ROTATE)) && turn >= 0 ? 90 * (turn + 1) : 0;
    job.strip_in_image = s_strip_in_image;
    job.flat_fixup = s_flat_fixup;
    std::memcpy(job.strip_cm, s_strip_cm, sizeof s_strip_cm);
    std::memcpy(job.area_cm, s_area_cm, sizeof s_area_cm);
    job.parent = acquire_get_parent_window();
    job.auto_calibrate = s_bAutoCalibrate;
    const int r = scanner_scan(&job, &s_dibs);
    s_bAutoCalibrate = job.auto_calibrate;
    s_auto_ok = job.auto_calibrated;
    if (r == SCAN_DONE || r == SCAN_NO_DISPLAY) s_scan_dpi = job.dpi;
    // the dialog may have gone while the scanner worked
    if (ndvgm_window_is_alive(s_win)) {
        if (r == SCAN_DONE) ndtkit_sarea_repaint(child(SC_PREVIEW), 1);
        update_ok();
    }
    s_locked = false;
    return 0;
}

void acquire_set_parent_window(ND_WIDGET window) {
    s_parent = window;
}

ND_WIDGET acquire_get_parent_window() {
    return s_parent;
}

int iDPI_from_Radio(int index) {
    return index == 0 || index == 1 || index == 3 ? s_res[index] : s_res[2];
}

namespace {

// ask_light_paths: the light paths the scanner offers, asked of the
// device itself: a flatbed without a transparency unit scans reflective
// only, whatever the model's record says. A test scanner's image serves
// either; a scanner that cannot be opened now keeps both (its scan will
// say what is wrong). A model whose adapter is not known beforehand tells
// the user when there is none.
void ask_light_paths() {
    s_paths = EZTW_REFLECTIVE | EZTW_TRANSMISSIVE;
    if (!s_actual) return;
    eztw_set_hide_ui(1);
    if (eztw_open_source(s_rec->data_source)) {
        const int paths = eztw_light_paths();
        if (paths) s_paths = paths;
    }
    eztw_close_source();
    eztw_set_hide_ui(0);
    SLOG("zo_scanner_activate", SLOG_DETAIL4, "light paths %d", s_paths);
    if (!(s_paths & EZTW_TRANSMISSIVE) && !s_rec->adapter_known)
        mh_alert(MH_ALERT_INFO,
                 "The '%s' Transparency Adapter is not attached.\nOnly Reflective scans are "
                 "possible.",
                 s_rec->short_name);
}

void attach(ND_WIDGET w, ND_CALLBACK cb) {
    ndres_set_callback(w, cb);
}

// open_window: steps 1 to 9 of the dialog's opening; null when it cannot
// be loaded.
ND_WIDGET open_window(ND_WIDGET parent, int32_t* brightness, int32_t* dpi_index,
                      int32_t* transmissive, int32_t* rotate, int32_t* rotation_code,
                      int32_t* scan_width, int32_t* scan_length, int32_t* colour) {
    s_win = ndvgm_load_window("acquire0905", "scanner_win");
    if (!s_win) return nullptr;
    attach(s_win, S_scanner_winNfy);
    attach(child(SC_PREVIEW), S_ScanPreviewNfy);
    attach(child(SC_NAME), S_ScanNameNfy);
    attach(child(SC_BRIGHTNESS), S_ScanBrightNfy);
    attach(child(SC_WIDTH), S_ScanWidthNfy);
    attach(child(SC_LENGTH), S_ScanLengthNfy);
    for (int g : {SC_RESOLUTION, SC_ROTATION, SC_COLOUR})
        for (int k = 0; k < ndres_child_count(child(g)); k++)
            attach(ndres_child(child(g), k), S_ScanRadioNfy);
    attach(child(SC_TRANSMISSIVE), S_ScanTransNfy);
    attach(child(SC_ROTATE), S_ScanRotateNfy);
    attach(child(SC_OK), SCAN_PBut1Nfy);
    attach(child(SC_CANCEL), S_ScanCancelNfy);
    attach(child(SC_SCAN), SCAN_PBut3Nfy);
    if (parent) ndvgm_window_set_owner(s_win, parent);
    ndvgm_window_set_auto_dispose(s_win, 1);
    WIN_Init(s_win);
    for (int i : {SC_HIDDEN_A, SC_HIDDEN_B, SC_HIDDEN_C})
        ndvgm_hide(child(i));
    ndvgm_hide(child(SC_ERROR));
    s_in_check = true;
    // the light paths the scanner has
    ask_light_paths();
    char title[128];
    std::snprintf(title, sizeof title, "Acquire Image from %s Scanner", s_rec->short_name);
    ndvgm_window_set_title(s_win, title);
    ndvgm_set_sensitive(child(SC_OK), 0);
    if (s_rec->auto_calibrate)
        ndvgm_hide(child(SC_CALIBRATE));
    else
        ndvgm_set_sensitive(child(SC_CALIBRATE), 1);
    // the first dialog of a run scans transmissive; only a light path the
    // scanner has is offered
    if (s_first_opening) *transmissive = 1;
    s_first_opening = false;
    const int trans = !(s_paths & EZTW_TRANSMISSIVE) ? 0
                      : !(s_paths & EZTW_REFLECTIVE) ? 1
                                                     : (*transmissive != 0);
    ndtkit_toggle_set(child(SC_TRANSMISSIVE), trans);
    ndvgm_set_sensitive(child(SC_TRANSMISSIVE),
                        (s_paths & EZTW_REFLECTIVE) && (s_paths & EZTW_TRANSMISSIVE));
    std::snprintf(s_bright_text, sizeof s_bright_text, "%d", (int)*brightness);
    ndtkit_text_set(child(SC_BRIGHTNESS), s_bright_text);
    *scan_width = std::min<int32_t>(*scan_width, width_limit(trans).most);
    *scan_length = std::min<int32_t>(*scan_length, length_limit(trans).most);
    std::snprintf(s_width_text, sizeof s_width_text, "%d", (int)*scan_width);
    std::snprintf(s_length_text, sizeof s_length_text, "%d", (int)*scan_length);
    ndtkit_text_set(child(SC_WIDTH), s_width_text);
    ndtkit_text_set(child(SC_LENGTH), s_length_text);
    for (int k = 0; k < kResolutions; k++) {
        char label[16];
        std::snprintf(label, sizeof label, "%3d", s_res[k]);
        ndtkit_button_set_text(ndres_child(child(SC_RESOLUTION), k), label);
    }
    acq_radio_set(child(SC_RESOLUTION),
                  *dpi_index >= 0 && *dpi_index < kResolutions ? *dpi_index : 2);
    ndtkit_toggle_set(child(SC_ROTATE), *rotate != 0);
    enable_rotations(*rotate != 0);
    if (*rotation_code == 0) *rotation_code = 1;
    acq_radio_set(child(SC_ROTATION),
                  *rotation_code >= 1 && *rotation_code <= kRotations ? *rotation_code - 1 : 0);
    acq_radio_set(child(SC_COLOUR), *colour >= 1 && *colour < kColours ? *colour : 0);
    s_in_check = false;
    return s_win;
}

// accept_scan: writes the accepted scan (step 13). 1 written; 0 with the
// alert; -1 for a bitmap the checks refuse (the result is then none).
int accept_scan(const char* root, int32_t brightness, int32_t dpi_index, int32_t transmissive,
                int32_t rotate, int32_t rotation_code, int32_t colour) {
    BITMAPINFOHEADER h;
    auto* head = (uint8_t*)eztw_dib_lock(s_dibs.dib);
    if (!head || !DibInfo(s_dibs.dib, &h)) return -1;
    const int32_t height = std::abs(h.biHeight);
    if ((int64_t)h.biSizeImage < (int64_t)h.biWidth * (h.biBitCount / 8) * height) {
        mh_alert(MH_ALERT_ERROR, "Inconsistent results returned by the %s Scanner.\n",
                 s_rec->short_name);
        return -1;
    }
    if (h.biBitCount != 8 && h.biBitCount != 16) {
        mh_alert(MH_ALERT_ERROR, "Invalid pixel depth (%d), %s acquisition failed.",
                 (int)h.biBitCount, s_rec->short_name);
        return -1;
    }
    // the resolution the scan was made at
    BITMAPINFOHEADER stamp;
    dib_get_header(head, &stamp);
    stamp.biXPelsPerMeter = stamp.biYPelsPerMeter =
        (int32_t)std::lround(s_scan_dpi / MM_PER_INCH * 1000.0);
    dib_put_header(head, &stamp);
    tik_set_tvi_device_attrib(kScannerDevice);
    tik_set_tvi_scanner_attribs(brightness, !transmissive, rotate, colour, rotation_code,
                                dpi_index);
    if (tik_write_DIB_to_file(root, s_dibs.dib, s_interp, 1, 1, s_bAutoCalibrate)) return 1;
    mh_alert(MH_ALERT_ERROR, "Unable to create image file.");
    return 0;
}

} // namespace

const char* zo_scanner_activate(ND_WIDGET window, int* calibrate, int* auto_calibrated,
                                const char* root, int interp_mode, int32_t* brightness,
                                int32_t* dpi_index, int32_t* transmissive, int32_t* rotate,
                                int32_t* rotation_code, int32_t* scan_width, int32_t* scan_length,
                                int32_t* colour, int* written) {
    SLOG("zo_scanner_activate", SLOG_ENTRY, "<%s> root <%s>", s_rec ? s_rec->short_name : "",
         root ? root : "");
    if (written) *written = 0;
    if (!s_rec) return nullptr;
    s_interp = interp_mode;
    s_auto_ok = 0;
    s_scan_dpi = 0;
    if (!open_window(window, brightness, dpi_index, transmissive, rotate, rotation_code, scan_width,
                     scan_length, colour)) {
        SLOG("zo_scanner_activate", SLOG_EXIT, "no window");
        return nullptr;
    }
    zo_panel_place(s_win, 50, 50, 0);
    const int r = ndvgm_window_run_modal(s_win);
    const char* result = nullptr;
    if (r != 1 || !ndvgm_window_is_alive(s_win)) {
        // Cancel, Escape, a close
        if (auto_calibrated) *auto_calibrated = 1;
        ReleaseDibAndDispDib(&s_dibs, 1);
    } else {
        std::snprintf(s_name, sizeof s_name, "%s", acq_field_text(child(SC_NAME)).c_str());
        *rotate = ndtkit_toggle_get(child(SC_ROTATE));
        *rotation_code = std::max(0, acq_radio_get(child(SC_ROTATION), kRotations)) + 1;
        if (calibrate) *calibrate = ndtkit_toggle_get(child(SC_CALIBRATE));
        if (auto_calibrated) *auto_calibrated = s_auto_ok;
        *transmissive = transmissive_now();
        *brightness = field_number(SC_BRIGHTNESS);
        *scan_width = field_number(SC_WIDTH);
        *scan_length = field_number(SC_LENGTH);
        *dpi_index = std::max(0, acq_radio_get(child(SC_RESOLUTION), kResolutions));
        *colour = std::max(0, acq_radio_get(child(SC_COLOUR), kColours));
        result = s_name;
        if (s_dibs.dib) {
            const int w = accept_scan(root, *brightness, *dpi_index, *transmissive, *rotate,
                                      *rotation_code, *colour);
            if (w < 0) result = nullptr;
            if (written) *written = w == 1;
        }
        ReleaseDibAndDispDib(&s_dibs, 1);
    }
    if (ndvgm_window_is_alive(s_win)) ndvgm_window_destroy(s_win);
    s_win = nullptr;
    SLOG("zo_scanner_activate", SLOG_EXIT, "<%s> written %d", result ? result : "(none)",
         written ? *written : -1);
    return result;
}

int ChooseNewScannerERecord(ND_WIDGET window, const char* root, char* suggested, int interp_mode,
                            int strip_in_image, int flat_fixup, int* calibrate,
                            int* auto_calibrated, char* source_name, int32_t* brightness,
                            int32_t* dpi_index, int32_t* transmissive, int32_t* rotate,
                            int32_t* rotation_code, int32_t* scan_width, int32_t* scan_length,
                            int32_t* colour) {
    SLOG("ChooseNewScannerERecord", SLOG_ENTRY, "root <%s>", root ? root : "");
    if (suggested) suggested[0] = 0;
    char access[64];
    p11DevInfoGetAccessName(P11_SCANNER, access, sizeof access);
    SCAN_EREC* rec = FindScannerERecord(access);
    if (!rec) {
        mh_alert(MH_ALERT_INFO, "Unknown scanner '%s': fix 'devices.ini' and re-start program",
                 access);
        SLOG("ChooseNewScannerERecord", SLOG_EXIT, "unknown <%s>, 0", access);
        return 0;
    }
    s_rec = rec;
    if (s_first_run) {
        s_first_run = false;
        s_actual = !ZO11TestScanner();
        rec->auto_calibrate = s_bAutoCalibrate;
        std::memcpy(s_res, rec->resolutions, sizeof s_res);
    }
    std::memset(s_strip_cm, 0, sizeof s_strip_cm);
    std::memset(s_area_cm, 0, sizeof s_area_cm);
    if (GetAutoCalibrate()) {
        p11DevInfoGetDims(P11_SCANNER, 0, s_strip_cm);
        p11DevInfoGetDims(P11_SCANNER, 1, s_area_cm);
    }
    s_strip_in_image = strip_in_image;
    s_flat_fixup = flat_fixup;
    p11DevInfoGetShortName(P11_SCANNER, rec->short_name, sizeof rec->short_name);
    p11DevInfoGetTwainDS(P11_SCANNER, rec->data_source, sizeof rec->data_source);
    if (!tik_available() || !rec->data_source[0]) {
        mh_alert(MH_ALERT_INFO, "TWAIN must be enabled in order to use %s", rec->short_name);
        SLOG("ChooseNewScannerERecord", SLOG_EXIT, "no TWAIN or no source, 0");
        return 0;
    }
    if (!acq_source_ready("scanner", rec->short_name, rec->data_source, "ChooseNewScannerERecord"))
        return 0;
    int written = 0;
    const char* name = zo_scanner_activate(
        window, calibrate, auto_calibrated, root, interp_mode, brightness, dpi_index, transmissive,
        rotate, rotation_code, scan_width, scan_length, colour, &written);
    if (!name) {
        SLOG("ChooseNewScannerERecord", SLOG_EXIT, "cancelled, 0");
        return 0;
    }
    if (suggested) std::snprintf(suggested, 256, "%s", name);
    if (source_name) std::snprintf(source_name, 256, "%.255s", rec->data_source);
    SLOG("ChooseNewScannerERecord", SLOG_EXIT, "<%s>, %d", name, written);
    return written ? 1 : 0;
}
