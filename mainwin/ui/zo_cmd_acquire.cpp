// zo_cmd_acquire.cpp - the acquisition commands: choose a source and
// acquire from it (1011), acquire from the chosen source (1012), from the
// calibrating scanner (1013) and from the camera (1014). The device work
// belongs to the acquisition layer, which leaves the new image as
// temporary native files (S_temp_path + ".tvx" and ".tvi"); these commands
// keep the device settings of the information record, choose the
// destination, move the files into place, turn scanner images, apply the
// scanner's automatic calibration and open the result.
//
// The open image stays open until a destination has been chosen. The new
// pair goes into place as one replace (zo_acquired_place): one that fails
// keeps the earlier image of that name as it was, is reported naming the
// file not written, and leaves no image open; a turn that fails is
// reported by the image's name and the state it is left in, and the image
// is opened as it was acquired. The temporary files
// never outlive the command: placed, failed or with the destination
// cancelled, they are gone. The batch run gets its step back from
// 1012-1014 (tesk_dispatch) and ends when there was nothing to open
// (tesk_cancel), except after a cancelled scanner dialog; with no run
// going on nothing ends. The device calls go through one table, replaced
// by tests. GUI thread only.

#include "mainwin/ui/zo_cmd_acquire.h"

#include "acquisition/tik_kit.h"
#include "acquisition/ui/ui_acquire.h"
#include "calibration/cal_scan.h"
#include "calibration/ih_luval.h"
#include "core/io_name.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_ip.h"
#include "imagefiles/ui/ui_tifsv.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/zo_acquired.h"
#include "mainwin/zo_replace.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"

#include <cstdio>
#include <memory>
#include <string>

char S_temp_path[ZO_PATH_SIZE];
char S_load_img_path[ZO_PATH_SIZE];

namespace {

const ZO_ACQUIRE_DEVICE kAcquisitionLayer = {
    ui_twainsel_activate,     ui_SelectedTWAINSource, tik_set_source,
    TikMakeFileName,          tik_device_acquire,     ChooseNewScannerERecord,
    ChooseNewCameraERecord,   ui_acquire_cameraNG,    tik_set_tvi_camera_attribs,
    tik_set_tvi_color_attrib, tik_write_inmemory};
const ZO_ACQUIRE_DEVICE* s_device = &kAcquisitionLayer;

// The camera dialog's own word, handed to it by address; the scanner
// command clears it.
int32_t s_camera_dialog_word = 0;

// The flag bits of a scan calibrated from the scanner's step wedge.
constexpr int32_t kCalibratedScan = IMG_AUTO_CALIBRATED | 0x400 | 0x800;

// Text buffers the device dialogs fill (names, scratch).
enum { kNameSize = 256 };

const char* tag_of(int id) {
    switch (id) {
    case ZO_CMD_TWAIN_SOURCE:
        return "TWAIN Source";
    case ZO_CMD_ACQUIRE_TWAIN:
        return "Acquire TWAIN";
    case ZO_CMD_ACQUIRE_SCANNER:
        return "Acquire Scanner";
    default:
        return "Acquire Camera";
    }
}

bool image_open() {
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    return img && img->icon;
}

void copy(char* to, size_t size, const char* from) {
    std::snprintf(to, size, "%s", from ? from : "");
}

// unload_and_move: the old image goes, the images folder follows the
// destination, and the temporary files go into place. false when they
// could not: the user is told which file of the destination was not
// written, whose earlier image is kept.
bool unload_and_move(ZO_INFO* info) {
    if (image_open()) zo_unload_image();
    io_path_dir(S_load_img_path, info->loc_images, sizeof info->loc_images);
    std::string not_written;
    if (zo_acquired_place(S_temp_path, S_load_img_path, &not_written)) return true;
    SLOG("zo_cmd_acquire", SLOG_ERROR, "not put in place as <%s>: <%s> not written",
         S_load_img_path, not_written.c_str());
    zo_replace_say_not_written(not_written.c_str(), S_load_img_path);
    return false;
}

// acquired_for_run: an image acquired now belongs to the run going on,
// unless the run brings in its own images (then it is the user's)
bool acquired_for_run() {
    return S_tesk_mode != TESK_MODE_NONE && !tesk_brings_own_images();
}

// end_run: nothing was acquired: the run going on ends (tesk_cancel). With
// none going on nothing ends, so a strip or NSF run past its last image
// keeps the DAS panel's Report or Stop it still owes.
void end_run() {
    if (S_tesk_mode != TESK_MODE_NONE) tesk_cancel();
}

void open_destination(ND_WIDGET window, ZO_INFO* info) {
    copy(info->img_path, sizeof info->img_path, S_load_img_path);
    io_path_file(info->img_path, info->img_name, sizeof info->img_name);
    zo_load_image(window);
}

// turn_scan: turns the scanner image at S_load_img_path by rotation code
// (1 a quarter clockwise, 2 a half, 3 a quarter counter-clockwise, others
// not). A turn that fails leaves the file as it was; the image is then
// left as it was acquired (a half turn stopped half way is turned back)
// and the user is told which image, and in what state it is left.
void turn_scan(int32_t code) {
    int turns = code == 1 ? 1 : code == 2 ? 2 : code == 3 ? 1 : 0;
    for (int done = 0; done < turns; done++) {
        int r = code == 3 ? io_imgproc_rotate_left(S_load_img_path)
                          : io_imgproc_rotate_right(S_load_img_path);
        if (r == 0) continue;
        SLOG("zo_cmd_acquire", SLOG_ERROR, "rotation %d of <%s> failed (%d)", code, S_load_img_path,
             r);
        // a half turn that stopped half way goes back, when it can
        const bool half = done == 1 && io_imgproc_rotate_left(S_load_img_path) != 0;
        mh_alert(MH_ALERT_ERROR, ui_msg(half ? UI_MSG_TURN_HALF : UI_MSG_TURN_UNDONE),
                 S_load_img_path);
        return;
    }
}

void source_and_acquire(ND_WIDGET window, int bOverwrite) {
    ZO_INFO* info = zo_get_info_ptr();
    const char* tag = tag_of(ZO_CMD_TWAIN_SOURCE);
    if (!s_device->twainsel_activate(window, 0, 0, 1)) return;
    if (image_open() && !zo_save_ok_to_continue(tag)) return;
    copy(S_temp_path, sizeof S_temp_path, s_device->make_file_name());
    const std::string source = s_device->selected_source() ? s_device->selected_source() : "";
    const int r = s_device->device_acquire("zo", source.c_str(), S_temp_path, info->interp_mode,
                                           tesk_color(), 1);
    if (r != 1 ||
        !zo_get_dest_image_name(S_load_img_path, sizeof S_load_img_path, "", bOverwrite, 0)) {
        zo_acquired_discard(S_temp_path);
        end_run();
        S_load_img_path[0] = 0;
        return;
    }
    if (!unload_and_move(info)) return;
    open_destination(window, info);
    s_device->set_source(source.c_str());
    s_bOpenInTesk = acquired_for_run();
}

void acquire(ND_WIDGET window, int id, int bOverwrite) {
    ZO_INFO* info = zo_get_info_ptr();
    const char* tag = tag_of(id);
    // 1. the source of a TWAIN acquisition
    std::string source;
    if (id == ZO_CMD_ACQUIRE_TWAIN) {
        const char* s = InTeskBlotColonyNSF(info) && S_tesk_ptr ? S_tesk_ptr->twain_source
                                                                : s_device->selected_source();
        source = s ? s : "";
        if (source.empty()) {
            SLOG("zo_cmd_acquire", SLOG_DETAIL4, "no source");
            return;
        }
    }
    // 2. the open image may need saving; it stays open for now
    if (image_open() && !zo_save_ok_to_continue(tag)) return;
    // 3, 4. the device step
    copy(S_temp_path, sizeof S_temp_path, s_device->make_file_name());
    char suggested[kNameSize] = "";
    char text[kNameSize] = "";
    int r = 0, bNoPrompt = 0, calibrate = 0, auto_calibrated = 0;
    const bool scanner = id == ZO_CMD_ACQUIRE_SCANNER;
    // the automatic camera path's own header and lookup, freed at the end
    IMG_INFO camera_head{};
    std::unique_ptr<IMGINTINFO, void (*)(IMGINTINFO*)> camera_lookup(nullptr, lookup_free);
    if (id == ZO_CMD_ACQUIRE_TWAIN) {
        r = s_device->device_acquire("zo", source.c_str(), S_temp_path, info->interp_mode,
                                     tesk_color(), 1);
    } else if (scanner) {
        S_load_img_path[0] = 0;
        s_camera_dialog_word = 0;
        int32_t set[8] = {info->SCAN_Bright, info->SCAN_DPI,     info->SCAN_Trans,
                          info->SCAN_Rotate, info->SCAN_Rot_Deg, info->SCAN_Width,
                          info->SCAN_Length, info->SCAN_Color};
        cal_auto_clearAnnotate();
        r = s_device->choose_scanner(window, S_temp_path, suggested, 0, 0, 0, &calibrate,
                                     &auto_calibrated, text, &set[0], &set[1], &set[2], &set[3],
                                     &set[4], &set[5], &set[6], &set[7]);
        if (!r) {
            SLOG("zo_cmd_acquire", SLOG_DETAIL4, "scanner dialog cancelled");
            return;
        }
        info->SCAN_Bright = set[0];
        info->SCAN_DPI = set[1];
        info->SCAN_Trans = set[2];
        info->SCAN_Rotate = set[3];
        info->SCAN_Rot_Deg = set[4];
        info->SCAN_Width = set[5];
        info->SCAN_Length = set[6];
        info->SCAN_Color = set[7];
        s_device->set_color_attrib(info->SCAN_Color);
    } else {
        int32_t exposure = info->CAM_Exposure, colour = info->CAM_Color;
        char folder[ZO_FILE_SIZE];
        copy(folder, sizeof folder, info->loc_images);
        if (S_tesk_mode != TESK_MODE_NONE && S_tesk_ptr && S_tesk_ptr->bAutoAcquire) {
            cal_auto_clearAnnotate();
            copy(suggested, sizeof suggested, S_tesk_ptr->curr_name);
            // a name the image could not be written under is refused before
            // the camera is driven: its frame would only be thrown away
            if (zo_dest_image_name_fits(suggested))
                camera_lookup.reset((IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO)));
            r = camera_lookup ? s_device->camera_no_dialog(&camera_head, camera_lookup.get(),
                                                           exposure, S_temp_path)
                              : 0;
            // the image acquired into memory becomes the temporary pair,
            // moved and opened as on the dialog's road
            if (r == 1 &&
                !s_device->write_inmemory(S_temp_path, &camera_head, camera_lookup.get())) {
                mh_alert(MH_ALERT_ERROR, "%s", "Unable to create image file.");
                r = 0;
            }
        } else {
            int is_int = 0, resolution = 0, equalise = 0;
            char res_text[KX_INI_TEXT_SIZE];
            kx_get_inientry(6, &is_int, &resolution, res_text);
            r = s_device->choose_camera(window, S_temp_path, suggested, folder, info->interp_mode,
                                        resolution, &s_camera_dialog_word, &exposure, &colour,
                                        &equalise, &calibrate, text);
        }
        if (r == 1) {
            info->CAM_Exposure = exposure;
            info->CAM_Color = colour;
            copy(info->loc_images, sizeof info->loc_images, folder);
            s_device->set_camera_attribs(info->CAM_Exposure, info->CAM_AutoExpo, info->CAM_ShortExp,
                                         info->CAM_Color);
            bNoPrompt = 1;
        }
    }
    SLOG("zo_cmd_acquire", SLOG_DETAIL4, "id %d: device %d, suggested <%s>, no prompt %d", id, r,
         suggested, bNoPrompt);
    // 5. the destination, the move and the image
    if (r != 1 || !zo_get_dest_image_name(S_load_img_path, sizeof S_load_img_path, suggested,
                                          bOverwrite, bNoPrompt)) {
        zo_acquired_discard(S_temp_path);
        end_run();
        tesk_dispatch(tag);
        return;
    }
    if (unload_and_move(info)) {
        if (scanner && info->SCAN_Rotate) turn_scan(info->SCAN_Rot_Deg);
        open_destination(window, info);
        if (scanner && GetAutoCalibrate() && auto_calibrated && info->img_info &&
            cal_auto_setCalData(info->img_int_info, info->SCAN_Trans)) {
            info->img_edited = 1;
            info->img_info->flags |= kCalibratedScan;
            zo_inval_img("after setCalData");
        }
    }
    s_bOpenInTesk = acquired_for_run();
    tesk_dispatch(tag);
}

} // namespace

const ZO_ACQUIRE_DEVICE* zo_acquire_set_device(const ZO_ACQUIRE_DEVICE* device) {
    const ZO_ACQUIRE_DEVICE* old = s_device;
    s_device = device ? device : &kAcquisitionLayer;
    return old;
}

void zo_cmd_acquire(ND_WIDGET window, int id, int bOverwrite) {
    SLOG("zo_cmd_acquire", SLOG_ENTRY, "id %d, overwrite %d", id, bOverwrite);
    // a colour image without a channel of the batch asks the user
    tik_set_color_prompt(ui_rgbcolor_dialog);
    if (id == ZO_CMD_TWAIN_SOURCE)
        source_and_acquire(window, bOverwrite);
    else if (id >= ZO_CMD_ACQUIRE_TWAIN && id <= ZO_CMD_ACQUIRE_CAMERA)
        acquire(window, id, bOverwrite);
    else
        SLOG("zo_cmd_acquire", SLOG_WARNING, "id %d is not an acquisition", id);
}
