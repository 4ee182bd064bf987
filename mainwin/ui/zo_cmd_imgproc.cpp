// zo_cmd_imgproc.cpp - the Image menu's commands that change the pixels of
// the current native image file (invert, median, rotations, flips,
// threshold, combining pixels, border, equalisation), the crop tool, the
// calibration panel and the resolution setting.
//
// A pixel command warns that the image's analysis is lost, unloads the
// image, runs the operation on the file (which replaces the image only
// when the whole result was written, and deletes its analysis files as part
// of that replace: a kill at any point leaves the old pixels with their
// analysis or the new ones without it), deletes its lock file once the
// pixels really changed, and opens the image again. An operation that is
// refused or fails leaves the pixels as they were, so their analysis is
// kept with them and comes back with the image. The reopened image keeps the pixel size the user
// had: an operation that turns or combines pixels changes it as the pixels changed (x and y
// swapped, or times the block side), so every calibrated distance stays right. The commands a batch
// run sends hand the step back to it (tesk_dispatch) once the pixels changed; an operation that
// failed or was not carried out ends the run instead (tesk_cancel), which never goes on with pixels
// its plan did not mean. The unattended run uses the same operation headless (zo_imgproc_in_place).
// GUI thread only.

#include "mainwin/ui/zo_cmd.h"

#include "acquisition/tik_kit.h"
#include "calibration/cal_scan.h"
#include "calibration/ui/im_calib.h"
#include "calibration/zo_equal.h"
#include "core/info/zo_init.h"
#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_lock.h"
#include "core/io_name.h"
#include "core/io_pick.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ih_image.h"
#include "display/ui/ui_tools.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_ip.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_tvxw.h"
#include "imagefiles/ui/ui_edge.h"
#include "imagefiles/ui/ui_res.h"
#include "imagefiles/ui/zo_import.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_rescale.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr const char* kProgram = "Tarvex Densoria";

// The equalising image of the last Equalize, kept for the next one.
char s_equal_path[ZO_PATH_SIZE];

// The mark of another change that the last in-place operation found beside
// its image when it failed ("" none): zo_imgproc_refused_by.
std::string s_refused_by;

bool image_open() {
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    return img && img->icon;
}

// ok_to_lose_analysis: the question before the image file is changed in
// place, naming the other programs whose analysis lies beside it (269) or
// none (271). 1 go on; 0 the user said No.
int ok_to_lose_analysis(const char* root) {
    ZO_INFO* info = zo_get_info_ptr();
    char* others = io_query_analysis_files(root, kProgram);
    int answer = others && others[0]
                     ? mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_PROCESS_OTHERS), info->img_name,
                                info->img_name, others)
                     : mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_PROCESS_IMAGE), info->img_name);
    kx_free(others);
    return answer != MH_NO;
}

// reopen: makes path the record's image again and opens it.
void reopen(ND_WIDGET window, const char* path) {
    ZO_INFO* info = zo_get_info_ptr();
    ndcore_strlcpy(info->img_path, path, sizeof info->img_path);
    io_path_file(info->img_path, info->img_name, sizeof info->img_name);
    zo_load_image(window);
}

// run_operation: the operation of a pixel command on path, and how it
// changes the pixel size: *swap set for a rotation, *factor the block side
// of a combination (1 otherwise). Any result but 0 is a failure.
int run_operation(int id, const char* path, bool* swap, int* factor) {
    *swap = false;
    *factor = 1;
    switch (id) {
    case ZO_CMD_INVERT:
        return io_imgproc_invert(path);
    case ZO_CMD_MEDIAN:
        return io_imgproc_filter(path);
    case ZO_CMD_ROTATE_CW:
        *swap = true;
        return io_imgproc_rotate_right(path);
    case ZO_CMD_ROTATE_CCW:
        *swap = true;
        return io_imgproc_rotate_left(path);
    case ZO_CMD_FLIP_TOP:
        return io_imgproc_flip_top(path);
    case ZO_CMD_FLIP_SIDE:
        return io_imgproc_flip_side(path);
    case ZO_CMD_THRESHOLD:
        return io_imgproc_binary(path, 200);
    case ZO_CMD_COMBINE_2_AVG:
        *factor = 2;
        return io_imgproc_combine(1, 1, path);
    case ZO_CMD_COMBINE_4_AVG:
        *factor = 4;
        return io_imgproc_combine(1, 0, path);
    case ZO_CMD_COMBINE_2_SUM:
        *factor = 2;
        return io_imgproc_combine(0, 1, path);
    case ZO_CMD_COMBINE_4_SUM:
        *factor = 4;
        return io_imgproc_combine(0, 0, path);
    default:
        return -1;
    }
}

// The result of an operation whose working buffer could not be allocated:
// the allocator has told the user already.
constexpr int kNoMemory = 5;

// kChangedElsewhere: an operation refused because another change of the
// image is going on or was cut short and cannot be settled now: the image,
// then the mark left beside it.
const char* const kChangedElsewhere =
    "\"%s\" could not be changed: another Tarvex is changing it, or a change to it was cut "
    "short and could not be finished or undone now.\nLeft beside it: %s\nThe image was not "
    "changed, and its analysis was kept.";
// kUntold: the same, for a mark whose files can no longer be told
// (io_pair_unknown): no later opening settles it.
const char* const kUntold =
    "\"%s\" could not be changed: a change to it was cut short, and Tarvex can no longer "
    "tell the files the change wrote.\nLeft beside it, with every file it names: %s\nPut the "
    "image right by hand (see the README section \"Sticks, shares and copied folders\"), or "
    "from a backup, then delete that file. The image was not changed, and its analysis was "
    "kept.";

// refused_text: the alert of an operation refused for the mark left beside
// the image at path.
const char* refused_text(const char* path) {
    return io_pair_unknown(path) ? kUntold : kChangedElsewhere;
}

// changed_elsewhere: another change of the image at path is going on, or
// was cut short and cannot be settled now (waited for as an opening waits
// for it): said, with a window, and kept for zo_imgproc_refused_by, before
// anything of the image is unloaded, so that the image stays open as it
// is. false when the image may be changed.
bool changed_elsewhere(const char* path, bool window) {
    std::string left;
    // (a change going on is waited for: the wait cursor meanwhile)
    zo_busy();
    const int state = io_pair_ready(path, nullptr, &left);
    zo_unbusy();
    if (state != IO_PAIR_BUSY && state != IO_PAIR_STUCK) return false;
    s_refused_by = left.empty() ? io_pair_mark_name(path) : left;
    SLOG("zo_cmd_imgproc", SLOG_WARNING, "<%s> changed elsewhere: <%s> left", path,
         s_refused_by.c_str());
    if (window) mh_alert(MH_ALERT_ERROR, refused_text(path), path, s_refused_by.c_str());
    return true;
}

// say_not_changed: the alert of an operation on the image at path that
// failed with r, the image and its analysis kept as they were: another
// change of the image going on (its mark left beside it), the image too
// small for a combination's block of factor pixels (kept its header
// before), or a new image that could not be written in its folder.
void say_not_changed(int r, const char* path, int factor, const IMG_INFO* kept) {
    if (r == kNoMemory) return;
    // refused for another change of the image, not for its disk
    const std::string left = path ? io_pair_left(path) : "";
    if (!left.empty())
        mh_alert(MH_ALERT_ERROR, refused_text(path), path, left.c_str());
    else if (factor > 1 && kept && (kept->width < factor || kept->height < factor))
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_TOO_SMALL), path, factor, factor);
    else
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_NOT_CHANGED), path);
}

// in_run: a batch run goes on.
bool in_run() {
    return S_tesk_mode != TESK_MODE_NONE;
}

// step_not_done: a pixel command of a batch run did not change the image
// as the run's step asked: the run ends there (with its cancel text), so
// that it never goes on with pixels its plan did not mean. Outside a run
// nothing happens.
void step_not_done(const char* why) {
    SLOG("zo_cmd_imgproc", SLOG_WARNING, "pixel operation not done: %s", why);
    if (in_run()) tesk_cancel();
}

// pixel_command: invert, median, rotations, flips, threshold and the four
// combinations. Outside a run, No after the warning changes nothing and a
// failure is told, naming the image, which is opened again as it was. In a
// batch run the step goes on only when the operation was done: one that
// fails, or is not carried out (no image, no file, No to the question),
// ends the run.
void pixel_command(ND_WIDGET window, int id, int bOverwrite) {
    ZO_INFO* info = zo_get_info_ptr();
    if (!image_open()) {
        step_not_done("no image open");
        return;
    }
    if (!io_file_exists(info->img_path)) {
        if (in_run())
            step_not_done("no image file");
        else
            tesk_dispatch("Img Proc");
        return;
    }
    char root[ZO_PATH_SIZE];
    if (!io_pathname_root(root, sizeof root, info->img_path)) {
        step_not_done("path too long");
        return;
    }
    zo_busy();
    if (!bOverwrite && !ok_to_lose_analysis(root)) {
        zo_unbusy();
        step_not_done("No to the question");
        return;
    }
    int r = zo_imgproc_in_place(window, id, nullptr);
    zo_unbusy();
    if (r != 0 && in_run())
        step_not_done("the operation failed");
    else
        tesk_dispatch("Img Proc");
}

// border_refused: says why a border of width pixels on the chosen edges
// cannot be added to the image at path, of width by height pixels: it
// adds nothing, or the image would grow past the largest side. false when
// it can be added.
bool border_refused(const char* path, int32_t image_w, int32_t image_h, int width, int left,
                    int top, int right, int bottom) {
    int32_t w = 0, h = 0;
    switch (io_imgproc_border_size(image_w, image_h, width, left, top, right, bottom, &w, &h)) {
    case IP_BORDER_EMPTY:
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_BORDER_EMPTY), path);
        return true;
    case IP_BORDER_TOO_LARGE:
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_BORDER_TOO_LARGE), path, (int)w, (int)h,
                 (int)IP_MAX_SIDE);
        return true;
    default:
        return false;
    }
}

// add_border: Add border (140): always asks; a border that cannot be added
// is said with its cause before anything changes; a failed border is said
// and the image opened again as it was, with its analysis.
void add_border(ND_WIDGET window) {
    ZO_INFO* info = zo_get_info_ptr();
    if (!image_open()) return;
    char root[ZO_PATH_SIZE], path[ZO_PATH_SIZE];
    if (!io_pathname_root(root, sizeof root, info->img_path) || !ok_to_lose_analysis(root)) return;
    int width = 0, left = 0, top = 0, right = 0, bottom = 0;
    if (!ui_edge_activate(window, info->img_ptr->width, info->img_ptr->height, &width, &left, &top,
                          &right, &bottom))
        return;
    // the image stays open as it is: nothing was unloaded yet
    if (info->img_info && border_refused(info->img_path, info->img_info->width,
                                         info->img_info->height, width, left, top, right, bottom))
        return;
    if (changed_elsewhere(info->img_path, true)) return;
    ndcore_strlcpy(path, info->img_path, sizeof path);
    info->img_edited = 0;
    info->img_ptr->cm_changed = 0;
    zo_close_all_panels();
    zo_unload_image();
    ND_WIDGET status = zo_get_status_line();
    mh_status_message(status, 1, "%s", ui_msg(UI_MSG_CROPPING));
    zo_busy();
    int r = 0;
    {
        IO_TVX_DROPPING analysis(path, io_analysis_exts());
        r = io_imgproc_border(path, width, left, top, right, bottom);
    }
    SLOG("zo_cmd_imgproc", SLOG_DETAIL4, "border %d (%d %d %d %d) on <%s>: %d", width, left, top,
         right, bottom, path, r);
    if (r != 0)
        say_not_changed(r, path, 1, nullptr);
    else
        io_unlock_files(path);
    zo_unbusy();
    mh_status_clear(status, 1);
    reopen(window, path);
    ndtkit_sarea_repaint(zo_get_image_area(), 1);
}

// equalize: Equalize (126): outside strip mode the user picks the
// equalising image (the last one offered first); anything but Yes to the
// question, or no image picked, only hands the step on. The analysis goes
// only with an equalisation that was done.
void equalize(ND_WIDGET window) {
    ZO_INFO* info = zo_get_info_ptr();
    if (!image_open()) return;
    if (mh_alert(MH_ALERT_YES_NO, "%s", zo_msg(ZO_MSG_EQUALIZE_ASK)) != MH_YES) {
        tesk_dispatch("Equalize");
        return;
    }
    if (!g_bElisa) {
        ndcore_strlcpy(s_equal_path, info->equal_file, sizeof s_equal_path);
        char folder[ZO_PATH_SIZE] = "", file[ZO_PATH_SIZE] = "", chosen[ZO_PATH_SIZE] = "";
        if (s_equal_path[0]) {
            io_path_dir(s_equal_path, folder, sizeof folder);
            io_path_file(s_equal_path, file, sizeof file);
        }
        if (io_win32_singletvx(chosen, sizeof chosen, "Select an equalizing image...", folder,
                               sizeof folder, file, 1) < 1) {
            tesk_dispatch("Equalize");
            return;
        }
        ndcore_strlcpy(s_equal_path, chosen, sizeof s_equal_path);
    }
    if (changed_elsewhere(info->img_path, true)) {
        tesk_dispatch("Equalize");
        return;
    }
    char path[ZO_PATH_SIZE];
    ndcore_strlcpy(path, info->img_path, sizeof path);
    zo_unload_image();
    zo_close_all_panels();
    ND_WIDGET status = zo_get_status_line();
    if (!g_bElisa) mh_status_message(status, 1, zo_msg(ZO_MSG_EQUALIZING), s_equal_path);
    zo_busy();
    int r = 0;
    {
        IO_TVX_DROPPING analysis(path, io_analysis_exts());
        r = g_bElisa ? zo_equalize(path, "", 1) : zo_equalize(path, s_equal_path, 0);
    }
    zo_unbusy();
    mh_status_clear(status, 1);
    SLOG("zo_cmd_imgproc", SLOG_DETAIL4, "equalize <%s> with <%s>: %d", path,
         g_bElisa ? "" : s_equal_path, r);
    if (r == 1) io_unlock_files(path);
    reopen(window, path);
    if (!g_bElisa) ndcore_strlcpy(info->equal_file, s_equal_path, sizeof info->equal_file);
    tesk_dispatch("Equalize");
}

// dpi: dots per inch of a pixel value x 10^exponent millimetres, rounded;
// 0 for a size that is not positive.
double dpi(int32_t value, int32_t exponent) {
    double mm = value * std::pow(10.0, exponent);
    return mm > 0 ? std::floor(25.4 / mm + 0.5) : 0.0;
}

// inch: 25.4 mm in units of 10^exponent mm; a whole number, exact, for the
// exponents pixel sizes use, so that a dpi that divides it is not cut one
// unit below its pixel size.
double inch(int32_t exponent) {
    if (exponent > -1 || exponent < -12) return 25.4 / std::pow(10.0, exponent);
    long long units = 254;
    for (int32_t e = exponent; e < -1; e++)
        units *= 10;
    return (double)units;
}

// default_mantissa: the pixel size of d dots per inch as a mantissa of
// 10^exponent mm, truncated as the default pixel size is kept; 0 when a
// pixel that small has no mantissa at that exponent.
int32_t default_mantissa(int d, int32_t exponent) {
    if (d < 1) return 0;
    return (int32_t)std::min(std::floor(inch(exponent) / d), (double)INT32_MAX);
}

// set_default_resolution: the default resolution without an image. The
// installation keeps it as the default pixel size (ini DefaultResolution, a
// mantissa of 10^DefaultScaling mm, which start-up gives the acquisition
// kit); the dialog shows and takes it in dots per inch. A number confirmed
// as it was shown changes nothing, so that OK never moves the default by
// the rounding of its own display.
void set_default_resolution(ND_WIDGET window) {
    // what images without a resolution get now
    const int32_t mantissa = tik_get_default_res();
    const int32_t exponent = tik_get_default_scale();
    const double shown = dpi(mantissa, exponent);
    int d = (int)shown;
    double x = shown, y = 0.0;
    if (!ui_res_activate(window, &x, &y, 0, 100, 100, 0, &d) || d == (int)shown) return;
    const int32_t m = default_mantissa(d, exponent);
    if (m < 1) {
        mh_alert(MH_ALERT_ERROR, "The default resolution can be at most %d dpi. It stays %d dpi.",
                 (int)std::min(std::floor(inch(exponent)), (double)INT_MAX), (int)shown);
        return;
    }
    // images without a resolution get it from now on, not from the next start
    tik_set_default(m, exponent);
    if (kx_put_inientry(INI_DEFAULTRESOLUTION, m, "") != 1)
        mh_alert(MH_ALERT_ERROR,
                 "The default resolution of %d dpi could not be kept in %starvexw.ini.\n"
                 "Check that you may write in that folder. Images without a resolution get "
                 "%d dpi until Tarvex is closed, %d dpi after.",
                 d, kx_writeable_path(), d, (int)shown);
    SLOG("zo_cmd_imgproc", SLOG_DETAIL4, "default resolution %d dpi: %d x 10^%d mm", d, m,
         exponent);
}

// resolution: Resolution (128): the default resolution without an image,
// else the image's pixel size and with it every size found on the image
// (changed only when the dialog was confirmed). The dialog shows the
// image's resolution rounded (0.085 mm a pixel shows as 299 dpi): an axis
// confirmed as it was shown keeps its exact pixel size, so that OK never
// moves the sizes by the rounding of the display; with both so, nothing
// changes and the image is not marked changed. An axis without a pixel
// size is shown the dialog's starting value, which OK gives it.
void resolution(ND_WIDGET window) {
    ZO_INFO* info = zo_get_info_ptr();
    if (!image_open() || !info->img_info) {
        set_default_resolution(window);
        return;
    }
    if (!zo_resolution_ok_to_continue(info)) return;
    IMG_INFO* ii = info->img_info;
    double x = dpi(ii->x_resolution, ii->x_scale), y = dpi(ii->y_resolution, ii->y_scale);
    const bool x_had = x > 0, y_had = y > 0;
    int d = 100, shown = 0;
    if (!ui_res_activate(window, &x, &y, 0, ii->width, ii->height, 1, &d, &shown)) return;
    const bool keep_x = x_had && (shown & UI_RES_X_AS_SHOWN);
    const bool keep_y = y_had && (shown & UI_RES_Y_AS_SHOWN);
    if (keep_x && keep_y) {
        SLOG("zo_cmd_imgproc", SLOG_DETAIL4, "resolution confirmed as shown, kept");
        return;
    }
    // the sizes found on the image follow the new pixel, as the question
    // before the dialog says
    zo_set_pixel_size(
        info, keep_x ? ii->x_resolution : (int32_t)(25400000.0 / x), keep_x ? ii->x_scale : -6,
        keep_y ? ii->y_resolution : (int32_t)(25400000.0 / y), keep_y ? ii->y_scale : -6);
    // objects may pass the filters now, or no longer
    zo_inval_img("resolution");
}

} // namespace

std::string zo_imgproc_refused_by() {
    return s_refused_by;
}

int zo_imgproc_in_place(ND_WIDGET window, int id, int* reopened) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_imgproc_in_place", SLOG_ENTRY, "id %d <%s>, %s", id, info->img_path,
         window ? "window" : "headless");
    if (reopened) *reopened = 0;
    char root[ZO_PATH_SIZE], path[ZO_PATH_SIZE];
    if (!info->img_path[0] || !io_pathname_root(root, sizeof root, info->img_path)) {
        SLOG("zo_imgproc_in_place", SLOG_EXIT, "no image path, -1");
        return -1;
    }
    s_refused_by.clear();
    // another change of the image in the way: refused while the image is
    // still open as it is, rather than unloaded and not opened again
    if (changed_elsewhere(info->img_path, window != nullptr)) {
        if (reopened) *reopened = 1;
        SLOG("zo_imgproc_in_place", SLOG_EXIT, "changed elsewhere, -1");
        return -1;
    }
    zo_busy();
    cal_auto_clearAnnotate();
    ndcore_strlcpy(path, info->img_path, sizeof path);
    IMG_INFO kept{};
    bool have_kept = info->img_info != nullptr;
    if (have_kept) kept = *info->img_info;
    zo_unload_image();
    zo_close_all_panels();
    ND_WIDGET status = zo_get_status_line();
    if (window) mh_status_message(status, 1, "%s", ui_msg(UI_MSG_CROPPING));
    bool swap = false;
    int factor = 1;
    int r = 0;
    {
        // the analysis goes only with pixels that really changed: in the
        // replace that puts them in place
        IO_TVX_DROPPING analysis(path, io_analysis_exts());
        r = run_operation(id, path, &swap, &factor);
    }
    SLOG("zo_imgproc_in_place", SLOG_DETAIL4, "id %d on <%s>: %d", id, path, r);
    s_refused_by = r != 0 ? io_pair_left(path) : "";
    if (r == 0) io_unlock_files(path);
    if (window && r != 0) say_not_changed(r, path, factor, have_kept ? &kept : nullptr);
    if (window) mh_status_clear(status, 1);
    int opened = 1;
    if (window) {
        reopen(window, path);
    } else {
        ndcore_strlcpy(info->img_path, path, sizeof info->img_path);
        io_path_file(info->img_path, info->img_name, sizeof info->img_name);
        opened = zo_load_imageNG(0) == 0;
        if (!opened) info->img_path[0] = info->img_name[0] = 0;
    }
    if (reopened) *reopened = opened;
    // the pixel size the user had, turned or combined as the pixels were
    if (opened && have_kept && info->img_info) {
        IMG_INFO* now = info->img_info;
        if (r == 0 && swap) {
            now->x_resolution = kept.y_resolution;
            now->x_scale = kept.y_scale;
            now->y_resolution = kept.x_resolution;
            now->y_scale = kept.x_scale;
        } else {
            int f = r == 0 ? factor : 1;
            now->x_resolution = kept.x_resolution * f;
            now->x_scale = kept.x_scale;
            now->y_resolution = kept.y_resolution * f;
            now->y_scale = kept.y_scale;
        }
    }
    zo_unbusy();
    SLOG("zo_imgproc_in_place", SLOG_EXIT, "%d, reopened %d", r, opened);
    return r;
}

void zo_cmd_imgproc(ND_WIDGET widget, int id, int bOverwrite) {
    SLOG("zo_cmd_imgproc", SLOG_ENTRY, "id %d, bOverwrite %d", id, bOverwrite);
    ND_WIDGET window = ndvgm_window_of(widget);
    ZO_INFO* info = zo_get_info_ptr();
    switch (id) {
    case ZO_CMD_CROP:
        if (image_open() && io_file_exists(info->img_path))
            ui_tools_activate(window, zo_get_image_area(), 5, zo_crop_image, info->img_ptr,
                              nullptr);
        break;
    case ZO_CMD_CALIBRATE:
        if (image_open() && zo_calibrate_ok_to_continue(info)) im_calibrate_activate(window);
        tesk_dispatch("Calibrate");
        break;
    case ZO_CMD_EQUALIZE:
        equalize(window);
        break;
    case ZO_CMD_RESOLUTION:
        resolution(window);
        break;
    case ZO_CMD_ADD_BORDER:
        add_border(window);
        break;
    default:
        pixel_command(window, id, bOverwrite);
        break;
    }
    SLOG("zo_cmd_imgproc", SLOG_EXIT, "done");
}
