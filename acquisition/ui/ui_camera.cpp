// ui_camera.cpp - the camera dialog ("sensys_win" of module "acquire0905")
// with its live view: the devices.ini camera photographs through a dialog
// of the program's own. The user sets the exposure, picks a colour channel
// of a colour camera, names the new image and its folder, presses Acquire
// as often as wanted or watches the live view, and accepts; the last image
// is then written as the native image pair the File > Acquire command
// moves into place.
//
// Children by index: 0 preview; 1 name; 2 auto-equalise box; 3
// auto-calibrate box; 4 hidden label; 5 resolution label; 6 OK; 7 Cancel;
// 8 Acquire; 9 Live; 10 error label; 11 folder label; 12 Browse; 13
// settings group (0 exposure group: 0 field, 1 slider (ms); 1 invert box; 2
// colour group: all weighted, red, green, blue); 14 already-exists label.
//
// The live view repeats the camera's device work on a thread of its own
// (acquisition/cam_live.h); everything else, every widget and bitmap
// included, stays on the GUI thread, which takes each frame the thread
// hands over (a queued call) and does the rest of the Acquire step with
// it. Stopping clears the live flag and handles events until the thread
// has finished the frame it was acquiring, then joins it; a frame that
// failed is reported once, after the join. Escape and a close request stop
// the view first. GUI thread only.

#include "acquisition/acq_dib.h"
#include "acquisition/cam_live.h"
#include "acquisition/p11_dev.h"
#include "acquisition/tik_kit.h"
#include "acquisition/tvx_models.h"
#include "acquisition/ui/acq_fields.h"
#include "acquisition/ui/ui_acquire.h"
#include "acquisition/ui/ui_preview.h"
#include "core/info/zo_init.h"
#include "core/io_file.h"
#include "core/io_name.h"
#include "core/io_pick.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "core/zo_panel.h"
#include "imagefiles/io_dib.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/twain/eztw.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum {
    CM_PREVIEW = 0,
    CM_NAME = 1,
    CM_EQUALISE = 2,
    CM_CALIBRATE = 3,
    CM_HIDDEN = 4,
    CM_RESOLUTION = 5,
    CM_OK = 6,
    CM_CANCEL = 7,
    CM_ACQUIRE = 8,
    CM_LIVE = 9,
    CM_ERROR = 10,
    CM_FOLDER = 11,
    CM_BROWSE = 12,
    CM_SETTINGS = 13,
    CM_EXISTS = 14,
};
// Children of the settings group and of its exposure group.
enum { CM_EXPOSURE_GROUP = 0, CM_INVERT = 1, CM_COLOUR = 2 };
enum { CM_EXPOSURE_FIELD = 0, CM_EXPOSURE_SLIDER = 1 };
constexpr int kColours = 4;
// How long the stop waits between looks at the thread, handling events.
constexpr int kStopStepMs = 100;

CAM_EREC* s_rec = nullptr;
bool s_first_run = true;
int s_actual = 1;    // 1 the camera through TWAIN, 0 its test image
int s_invert = -1;   // the invert box; -1 until the record's default is taken
int s_calibrate = 0; // the auto-calibrate box, remembered
double s_exposure_s = 0.1;
char s_exposure_text[16] = "0.100";
int s_colour = 4; // 1 red, 2 green, 3 blue, 4 all channels weighted
char s_folder[256];
int s_settings_changed = 0;
int s_accept_after_live = 0;
ACQ_DIBS s_dibs;
bool s_locked = false;
bool s_in_check = false;

ND_WIDGET s_win = nullptr;
char s_name[256];

// The live view: the thread's record, and the dialog's side of it.
CAM_LIVE s_live;
bool s_live_on = false;  // the Live button reads Stop
bool s_stopping = false; // a stop is waiting for the thread

ND_WIDGET child(int i) {
    return ndres_child(s_win, i);
}
ND_WIDGET settings(int i) {
    return ndres_child(child(CM_SETTINGS), i);
}
ND_WIDGET exposure_field() {
    return ndres_child(settings(CM_EXPOSURE_GROUP), CM_EXPOSURE_FIELD);
}
ND_WIDGET exposure_slider() {
    return ndres_child(settings(CM_EXPOSURE_GROUP), CM_EXPOSURE_SLIDER);
}

void set_field(ND_WIDGET field, const std::string& text) {
    if (acq_field_text(field) != text) ndtkit_text_set(field, text.c_str());
}

// exposure_text: milliseconds as the field shows seconds.
std::string exposure_text(long ms) {
    char text[32];
    std::snprintf(text, sizeof text, ms < 1000 ? "%5.3f" : "%6.3f", ms / 1000.0);
    return text;
}

// exposure_ms: the field's seconds in milliseconds, rounded.
long exposure_ms(const std::string& text) {
    return (long)(std::strtod(text.c_str(), nullptr) * 1000.0 + 0.5);
}

void show_folder() {
    char text[300];
    std::snprintf(text, sizeof text, "Image Folder:    %s", s_folder);
    ndtkit_label_set_text(child(CM_FOLDER), text);
}

std::string image_path(const std::string& name) {
    std::string path = s_folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + name + ".tvx";
}

CAM_SHOT shot_of() {
    CAM_SHOT shot{};
    shot.actual = s_actual;
    std::snprintf(shot.data_source, sizeof shot.data_source, "%s", s_rec->data_source);
    p11DevInfoGetAutoCalTestImage(P11_CAMERA, shot.test_image, sizeof shot.test_image);
    shot.bit_depth = s_rec->bit_depth;
    shot.parent = acquire_get_parent_window();
    return shot;
}

void cannot_set(const char* reason) {
    if (reason && reason[0])
        mh_alert(MH_ALERT_ERROR, "Cannot properly set %s camera.\n%s", s_rec->short_name, reason);
    else
        mh_alert(MH_ALERT_ERROR, "Cannot properly set %s camera.", s_rec->short_name);
}

// show_resolution: the resolution the image OK writes gets: the acquired
// bitmap's own, or the default pixel size when it carries none; before
// anything is acquired the camera decides, so the label says so.
void show_resolution() {
    BITMAPINFOHEADER h{};
    char text[128];
    if (!s_dibs.dib || !DibInfo(s_dibs.dib, &h)) {
        std::snprintf(text, sizeof text,
                      "Image Resolution will be\nthe camera's, shown after Acquire");
    } else {
        const int x = tik_image_dpi(h.biXPelsPerMeter), y = tik_image_dpi(h.biYPelsPerMeter);
        if (x == y)
            std::snprintf(text, sizeof text, "Image Resolution will be\n     %4d  dpi", x);
        else
            std::snprintf(text, sizeof text, "Image Resolution will be\n     %d x %d  dpi", x, y);
    }
    ndtkit_label_set_text(child(CM_RESOLUTION), text);
}

// take_frame: the rest of the Acquire step with a new bitmap: its copy,
// its grey channel, its display copy and resolution, the preview
// repainted.
void take_frame(WIN_HGLOBAL dib) {
    acq_writeable_copy("cam_acquire.bmp", dib);
    s_settings_changed = 0;
    s_accept_after_live = !s_live_on;
    acq_take_bitmap(&s_dibs, dib, s_colour);
    acq_make_display(&s_dibs, "camera display image", nullptr);
    show_resolution();
    ndtkit_sarea_repaint(child(CM_PREVIEW), s_live_on ? 1 : 0);
    SLOG("CAM_PBut3Nfy", SLOG_DETAIL4, "frame shown%s", s_live_on ? " (live)" : "");
}

void live_buttons(int live) {
    ndtkit_button_set_text(child(CM_LIVE), live ? "Stop" : "Live");
    ndvgm_set_sensitive(child(CM_CANCEL), !live);
    ndvgm_set_sensitive(child(CM_ACQUIRE), !live);
    if (live) {
        ndvgm_set_sensitive(child(CM_OK), 0);
    } else {
        const int named = acq_name_kind(acq_field_text(child(CM_NAME)).c_str()) == ACQ_NAME_OK;
        ndvgm_set_sensitive(child(CM_OK), s_accept_after_live && named);
    }
}

// stop_live: ends the live view: the thread finishes its frame, is joined,
// the last frame is shown and a failure reported once.
void stop_live() {
    if (!s_live_on || s_stopping) return;
    s_stopping = true;
    cam_live_stop(&s_live);
    while (!s_live.done) {
        // the program may be ending: the wait then returns at once
        if (!ndvgm_wait_events(kStopStepMs)) ndvgm_sleep(10);
    }
    cam_live_join(&s_live);
    s_live_on = false;
    s_stopping = false;
    if (WIN_HGLOBAL last = cam_live_take(&s_live)) {
        if (ndvgm_window_is_alive(s_win))
            take_frame(last);
        else
            eztw_free_native(last);
    }
    if (ndvgm_window_is_alive(s_win)) live_buttons(0);
    char reason[sizeof s_live.reason];
    if (cam_live_failure(&s_live, reason, sizeof reason)) cannot_set(reason);
    SLOG("CAM_LiveNfy", SLOG_DETAIL4, "live view stopped after %ld frames", s_live.frames.load());
}

// S_live_take: on the GUI thread, what the live thread asked for: the
// frame waiting in the slot, or the end of a view whose frame failed.
void S_live_take(void*) {
    if (!s_live_on || !ndvgm_window_is_alive(s_win)) return;
    if (WIN_HGLOBAL dib = cam_live_take(&s_live)) take_frame(dib);
    if (s_live.failed && !s_stopping) stop_live();
}

// live_notify: on the live thread: only queues the GUI thread's take.
void live_notify(void*) {
    ndvgm_post(S_live_take, nullptr);
}

// ---------------------------------------------------------------------------
// Callbacks

int S_CAM_NameNfy(ND_WIDGET field, int message) {
    const int r = ndtkit_text_default(field, message);
    if (message == NDMSG_TEXT_CHANGED) acquire_cam_checkname(acq_field_text(field).c_str());
    return r;
}

int S_CAM_ExposureNfy(ND_WIDGET field, int message) {
    const int r = ndtkit_text_default(field, message);
    if (s_in_check) return r;
    s_in_check = true;
    const std::string text = acq_field_text(field);
    if (message == NDMSG_TEXT_CHANGED) {
        s_settings_changed = 1;
        std::string kept;
        for (char c : text)
            if (std::isdigit((unsigned char)c) || c == '.') kept += c;
        if (text.size() == 1 && kept.empty())
            set_field(field, "");
        else if (text.size() > 1)
            set_field(field, kept);
        // the live view takes the new exposure from its next frame
        if (!kept.empty() && kept != ".") s_live.exposure_ms = (int)exposure_ms(kept);
    } else if (message == NDMSG_FOCUS_LOST && (text.empty() || text == ".")) {
        set_field(field, s_exposure_text);
    }
    s_in_check = false;
    return r;
}

int S_CAM_SliderNfy(ND_WIDGET slider, int message) {
    const int r = ndtkit_slider_default(slider, message);
    if (message == NDMSG_ACTIVATE)
        ndtkit_text_set(exposure_field(), exposure_text(ndtkit_slider_get_value(slider)).c_str());
    return r;
}

int S_CAM_PButOkNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    // a name the folder leaves no room for is refused here, where the frame
    // is still there to be kept under a shorter one
    const std::string path = image_path(acq_trimmed(acq_field_text(child(CM_NAME)).c_str()));
    if (path.size() >= ZO_PATH_SIZE) {
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_NAME_TOO_LONG), path.c_str(), ZO_PATH_SIZE - 1);
        return 0;
    }
    if (s_settings_changed &&
        mh_alert(MH_ALERT_YES_NO, "Camera settings have changed since the last scan.\nDo you "
                                  "wish to accept data without re-scanning?") != MH_YES)
        return 0;
    ndvgm_window_end_modal(button, 1);
    if (s_dibs.display) {
        eztw_free_native(s_dibs.display);
        s_dibs.display = nullptr;
    }
    return 0;
}

int S_CAM_PButCancelNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ReleaseDibAndDispDib(&s_dibs, 1);
    ndvgm_window_end_modal(button, 0);
    return 0;
}

int S_camera_winNfy(ND_WIDGET window, int message) {
    const bool escape = message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE;
    // the live view ends before the dialog does
    if (escape || message == NDMSG_CLOSE) stop_live();
    const int r = ndvgm_window_default(window, message);
    if (escape) {
        if (s_dibs.display) {
            eztw_free_native(s_dibs.display);
            s_dibs.display = nullptr;
        }
        if (ndvgm_window_is_alive(window)) ndvgm_window_end_modal(window, 0);
    }
    return r;
}

int S_CAM_PreviewNfy(ND_WIDGET view, int message) {
    const int r = ndtkit_sarea_default(view, message);
    if (message == NDMSG_SAREA_PAINTED && ndtkit_sarea_phase(view) == 1)
        scanner_dib_display(s_dibs.display, view, 0);
    return r;
}

int S_CAM_PBrowseNfy(ND_WIDGET button, int message) {
    if (message == NDMSG_ACTIVATE) {
        const std::string name = acq_trimmed(acq_field_text(child(CM_NAME)).c_str());
        // no longer than an image path may be: the picker refuses it aloud
        char path[ZO_PATH_SIZE];
        if (io_win32_singletvx(path, sizeof path, "Destination image...", s_folder, sizeof s_folder,
                               name.empty() ? nullptr : name.c_str(), 0)) {
            io_path_dir(path, s_folder, sizeof s_folder);
            show_folder();
            char file[256];
            io_path_file(path, file, sizeof file);
            std::string stem = file;
            const size_t dot = stem.rfind('.');
            if (dot != std::string::npos) stem.erase(dot);
            ndtkit_text_set(child(CM_NAME), stem.c_str());
            acquire_cam_checkname(stem.c_str());
        }
    }
    return ndtkit_button_default(button, message);
}

int colour_of_buttons() {
    const int k = acq_radio_get(settings(CM_COLOUR), kColours);
    return k >= 1 && k <= 3 ? k : 4;
}

} // namespace

// CAM_PBut3Nfy: the Acquire button: one acquisition with the dialog's
// settings.
int CAM_PBut3Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    if (s_locked || s_live_on) return 0;
    std::snprintf(s_exposure_text, sizeof s_exposure_text, "%s",
                  acq_field_text(exposure_field()).c_str());
    s_exposure_s = std::strtod(s_exposure_text, nullptr);
    if (s_rec->color) s_colour = colour_of_buttons();
    s_locked = true;
    const CAM_SHOT shot = shot_of();
    int status = CAM_SHOT_OK;
    char reason[256];
    WIN_HGLOBAL dib = cam_shot(&shot, s_exposure_s, &status, reason, sizeof reason);
    if (!ndvgm_window_is_alive(s_win)) {
        eztw_free_native(dib);
    } else if (!dib) {
        cannot_set(reason);
    } else {
        take_frame(dib);
    }
    s_locked = false;
    if (ndvgm_window_is_alive(s_win)) ndvgm_set_sensitive(child(CM_LIVE), 1);
    return 0;
}

// CAM_LiveNfy: the Live button: starts the live view, or stops it. A test
// camera has none.
int CAM_LiveNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    if (!s_actual) return 0;
    if (s_live_on) {
        stop_live();
        return 0;
    }
    const CAM_SHOT shot = shot_of();
    const long ms = exposure_ms(acq_field_text(exposure_field()));
    if (s_rec->color) s_colour = colour_of_buttons();
    s_live_on = true;
    live_buttons(1);
    if (!cam_live_start(&s_live, &shot, (int)ms, live_notify, nullptr)) {
        s_live_on = false;
        live_buttons(0);
    }
    return 0;
}

int acquire_cam_checkname(const char* name) {
    if (!ndvgm_window_is_alive(s_win)) return 0;
    const int kind = acq_name_kind(name);
    if (kind != ACQ_NAME_OK) {
        if (kind == ACQ_NAME_INVALID) {
            ndtkit_label_set_text(child(CM_ERROR), kAcqInvalidName);
            ndvgm_show(child(CM_ERROR));
        } else {
            ndvgm_hide(child(CM_ERROR));
        }
        ndvgm_hide(child(CM_EXISTS));
        ndvgm_set_sensitive(child(CM_OK), 0);
        return 0;
    }
    ndvgm_hide(child(CM_ERROR));
    if (io_file_exists(image_path(acq_trimmed(name)).c_str()))
        ndvgm_show(child(CM_EXISTS));
    else
        ndvgm_hide(child(CM_EXISTS));
    // the live view keeps OK off until it stops
    ndvgm_set_sensitive(child(CM_OK), !s_live_on);
    return 1;
}

namespace {

ND_WIDGET open_window(ND_WIDGET parent, int32_t* exposure, int32_t* colour) {
    s_win = ndvgm_load_window("acquire0905", "sensys_win");
    if (!s_win) return nullptr;
    ndres_set_callback(s_win, S_camera_winNfy);
    ndres_set_callback(child(CM_PREVIEW), S_CAM_PreviewNfy);
    ndres_set_callback(child(CM_NAME), S_CAM_NameNfy);
    ndres_set_callback(exposure_field(), S_CAM_ExposureNfy);
    ndres_set_callback(exposure_slider(), S_CAM_SliderNfy);
    ndres_set_callback(child(CM_OK), S_CAM_PButOkNfy);
    ndres_set_callback(child(CM_CANCEL), S_CAM_PButCancelNfy);
    ndres_set_callback(child(CM_ACQUIRE), CAM_PBut3Nfy);
    ndres_set_callback(child(CM_LIVE), CAM_LiveNfy);
    ndres_set_callback(child(CM_BROWSE), S_CAM_PBrowseNfy);
    if (parent) ndvgm_window_set_owner(s_win, parent);
    ndvgm_window_set_auto_dispose(s_win, 1);
    WIN_Init(s_win);
    s_in_check = true;
    ndtkit_button_set_text(child(CM_LIVE), "Live");
    ndvgm_set_sensitive(child(CM_LIVE), 0);
    ndvgm_set_sensitive(child(CM_OK), 0);
    ndvgm_set_sensitive(child(CM_CANCEL), 1);
    ndvgm_set_sensitive(child(CM_ACQUIRE), 1);
    s_accept_after_live = 0;
    s_live_on = false;
    char title[128];
    std::snprintf(title, sizeof title, "Acquire Image from %s Camera", s_rec->short_name);
    ndvgm_window_set_title(s_win, title);
    if (s_rec->color) {
        if (*colour < 1 || *colour > 3) *colour = 4;
        s_colour = *colour;
        acq_radio_set(settings(CM_COLOUR), *colour == 4 ? 0 : *colour);
    }
    ndtkit_toggle_set(settings(CM_INVERT), s_invert);
    ndvgm_set_sensitive(child(CM_EQUALISE), 1);
    ndvgm_set_sensitive(child(CM_CALIBRATE), 1);
    for (int i : {CM_ERROR, CM_EXISTS, CM_HIDDEN})
        ndvgm_hide(child(i));
    show_folder();
    show_resolution();
    std::snprintf(s_exposure_text, sizeof s_exposure_text, "%s", exposure_text(*exposure).c_str());
    ndtkit_text_set(exposure_field(), s_exposure_text);
    ndtkit_slider_set_value(exposure_slider(), (int)*exposure);
    s_in_check = false;
    return s_win;
}

// accept_image: writes the accepted image (step 9). 1 written; 0 with the
// alert; -1 for a bitmap the checks refuse.
int accept_image(const char* root, int interp_mode) {
    BITMAPINFOHEADER h;
    if (!DibInfo(s_dibs.dib, &h)) return -1;
    const int32_t height = std::abs(h.biHeight);
    if ((int64_t)h.biSizeImage < (int64_t)h.biWidth * (h.biBitCount / 8) * height) {
        mh_alert(MH_ALERT_ERROR, "Inconsistent results returned by the %s Camera.\n[%d,%d,%d][%d]",
                 s_rec->short_name, (int)h.biBitCount, (int)h.biWidth, (int)height,
                 (int)h.biSizeImage);
        return -1;
    }
    if (h.biBitCount != 8 && h.biBitCount != 16) {
        mh_alert(MH_ALERT_ERROR, "Invalid pixel depth (%d), %s acquisition failed.",
                 (int)h.biBitCount, s_rec->short_name);
        return -1;
    }
    if (tik_write_DIB_to_file(root, s_dibs.dib, interp_mode, 1, 1, 0)) return 1;
    mh_alert(MH_ALERT_ERROR, "Unable to create image file.");
    return 0;
}

} // namespace

const char* zo_camera_activate(ND_WIDGET window, char* folder, const char* root, int interp_mode,
                               int default_res, int32_t* accepted, int32_t* exposure,
                               int32_t* colour, int* equalise, int* calibrate, int* written) {
    SLOG("zo_camera_activate", SLOG_ENTRY, "<%s> folder <%s> root <%s>",
         s_rec ? s_rec->short_name : "", folder ? folder : "", root ? root : "");
    if (written) *written = 0;
    if (!s_rec) return nullptr;
    std::snprintf(s_folder, sizeof s_folder, "%s", folder ? folder : "");
    // no folder known yet: the images folder the pickers start in, shown
    // as the folder the image is written into
    if (!s_folder[0]) io_images_folder(s_folder, sizeof s_folder);
    // the resolution shown is the one the image gets (the bitmap's own, or
    // the kit's default, which start-up took from the same ini entry)
    (void)default_res;
    if (!open_window(window, exposure, colour)) {
        SLOG("zo_camera_activate", SLOG_EXIT, "no window");
        return nullptr;
    }
    zo_panel_place(s_win, 50, 50, 0);
    const int r = ndvgm_window_run_modal(s_win);
    // whatever ended the run, the live view is over before anything is read
    stop_live();
    const char* result = nullptr;
    if (r == 1 && ndvgm_window_is_alive(s_win)) {
        // the name as it was checked: without the blanks at its ends
        std::snprintf(s_name, sizeof s_name, "%s",
                      acq_trimmed(acq_field_text(child(CM_NAME)).c_str()).c_str());
        if (equalise) *equalise = ndtkit_toggle_get(child(CM_EQUALISE));
        s_calibrate = ndtkit_toggle_get(child(CM_CALIBRATE));
        if (calibrate) *calibrate = s_calibrate;
        if (folder) std::snprintf(folder, 256, "%s", s_folder);
        if (accepted) *accepted = 1;
        s_invert = ndtkit_toggle_get(settings(CM_INVERT));
        *exposure = (int32_t)exposure_ms(acq_field_text(exposure_field()));
        if (s_rec->color) *colour = colour_of_buttons();
        result = s_name;
        if (s_dibs.dib) {
            const int w = accept_image(root, interp_mode);
            if (w < 0) result = nullptr;
            if (written) *written = w == 1;
        }
    }
    ReleaseDibAndDispDib(&s_dibs, 1);
    cam_live_discard(&s_live);
    if (ndvgm_window_is_alive(s_win)) ndvgm_window_destroy(s_win);
    s_win = nullptr;
    SLOG("zo_camera_activate", SLOG_EXIT, "<%s> written %d", result ? result : "(none)",
         written ? *written : -1);
    return result;
}

int ChooseNewCameraERecord(ND_WIDGET window, const char* root, char* suggested, char* folder,
                           int interp_mode, int default_res, int32_t* accepted, int32_t* exposure,
                           int32_t* colour, int* equalise, int* calibrate, char* source_name) {
    SLOG("ChooseNewCameraERecord", SLOG_ENTRY, "root <%s>", root ? root : "");
    if (suggested) suggested[0] = 0;
    char access[64];
    p11DevInfoGetAccessName(P11_CAMERA, access, sizeof access);
    CAM_EREC* rec = FindCameraERecord(access);
    if (!rec) {
        mh_alert(MH_ALERT_INFO, "Unknown camera '%s'. Fix 'devices.ini' and restart program.",
                 access);
        SLOG("ChooseNewCameraERecord", SLOG_EXIT, "unknown <%s>, 0", access);
        return 0;
    }
    s_rec = rec;
    if (s_first_run) {
        s_first_run = false;
        s_actual = !ZO11TestCamera();
    }
    if (s_invert < 0) s_invert = rec->invert_default;
    p11DevInfoGetShortName(P11_CAMERA, rec->short_name, sizeof rec->short_name);
    p11DevInfoGetTwainDS(P11_CAMERA, rec->data_source, sizeof rec->data_source);
    if (!tik_available() || !rec->data_source[0]) {
        mh_alert(MH_ALERT_INFO, "TWAIN must be enabled to use %s camera", rec->short_name);
        SLOG("ChooseNewCameraERecord", SLOG_EXIT, "no TWAIN or no source, 0");
        return 0;
    }
    if (!acq_source_ready("camera", rec->short_name, rec->data_source, "ChooseNewCameraERecord"))
        return 0;
    int written = 0;
    const char* name = zo_camera_activate(window, folder, root, interp_mode, default_res, accepted,
                                          exposure, colour, equalise, calibrate, &written);
    if (!name) {
        SLOG("ChooseNewCameraERecord", SLOG_EXIT, "cancelled, 0");
        return 0;
    }
    if (suggested) std::snprintf(suggested, 256, "%s", name);
    if (source_name) std::snprintf(source_name, 256, "%.255s", rec->data_source);
    SLOG("ChooseNewCameraERecord", SLOG_EXIT, "<%s>, %d", name, written);
    return written ? 1 : 0;
}
