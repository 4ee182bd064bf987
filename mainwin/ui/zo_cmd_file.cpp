// zo_cmd_file.cpp - the File menu's commands: opening a native image,
// importing TIFF, JPEG and BMP files as native images, and printing.
//
// Open and the imports share the replacing sequence of the image module
// (zo_bring_in_image): the open image is asked about and stays open until
// the new image file exists. Each then hands the step on to a batch run
// (tesk_dispatch), or ends the run when it could not bring an image in
// (tesk_cancel); neither does anything when no run goes on, so that a
// strip or NSF run past its last image keeps the Report or Stop it still
// owes. A JPEG import while a strip or NSF run waits between its images is
// that run's Next instead: the run imports its next image itself. Save
// clears the changed flags only once the analysis was written; Delete asks
// once and removes the image file before its companions, so a file that
// cannot be deleted never loses its information file. GUI thread only.

#include "mainwin/ui/zo_cmd.h"

#include "assays/ui/zo_daspanel.h"
#include "assays/zo_razerir.h"
#include "calibration/ui/cal_auto.h"
#include "core/info/zo_init.h"
#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_name.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "display/ih_image.h"
#include "display/ui/ui_print.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/ui/save_as.h"
#include "imagefiles/ui/zo_import.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_spot.h"

namespace {

bool run_going_on() {
    return S_tesk_mode != TESK_MODE_NONE;
}

// end_run: the run going on ends (tesk_cancel, its alert said). With none
// going on there is nothing to end: a strip or NSF run past its last image
// keeps its DAS panel, whose Report or Stop is the only road to the
// results it still owes.
void end_run() {
    if (run_going_on()) tesk_cancel();
}

bool image_open() {
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    return img && img->icon;
}

// The choice or import of the command being run, made by the replacing
// sequence once the open image was asked about.
struct BRING_IN {
    int id;
    int bOverwrite;
};
int bring_in(void* arg) {
    const BRING_IN* job = (const BRING_IN*)arg;
    // a strip image opened without a RazeRir job gets one unknown patient
    if (g_bElisa && !run_going_on()) zo_XML_single();
    if (job->id != ZO_CMD_IMPORT_JPEG) cal_auto_clearAnnotate();
    switch (job->id) {
    case ZO_CMD_OPEN:
        return zo_get_image();
    case ZO_CMD_IMPORT_TIFF:
        return zo_get_tiff(job->bOverwrite);
    case ZO_CMD_IMPORT_BMP:
        return zo_get_bitmap(job->bOverwrite);
    case ZO_CMD_IMPORT_JPEG:
        return zo_get_jpeg(job->bOverwrite, run_going_on() && g_bElisa, run_going_on() && g_bNSF);
    default:
        return 0;
    }
}

// waits_for_its_next_image: a strip or NSF run, which imports its images
// itself, waits between two of them (its next step is its first op, the
// import of the next image); not while the run itself runs that import.
bool waits_for_its_next_image() {
    return tesk_brings_own_images() && S_curr_op == 0;
}

// open_or_import: Open (101) and the imports (1001, 1003, 1004). A
// cancelled save question ends a batch run, except for JPEG and BMP; so
// does an image without its information file on Open, any failed TIFF
// import, and a JPEG or BMP import that brought no image into a colony,
// strip or NSF run. Otherwise the step goes on to the run. Without a run
// going on neither happens: nothing is ended, the DAS panel stays.
void open_or_import(ND_WIDGET window, int id, int bOverwrite) {
    // A JPEG imported while a strip or NSF run waits is the run's next
    // image, and the run goes on with it: that is the panel's Next, which
    // lets the run import it, once. Imported here first, the run's own
    // import would then bring the same picture in a second time (counted
    // twice in an NSF run's composites; a strip unloaded and loaded again
    // before its dots were known, its grid then failing).
    if (id == ZO_CMD_IMPORT_JPEG && waits_for_its_next_image()) {
        zo_das_next("Import JPEG");
        return;
    }
    static const struct {
        int id;
        const char* tag;
    } kTags[] = {{ZO_CMD_OPEN, "Open"},
                 {ZO_CMD_IMPORT_TIFF, "TIFF"},
                 {ZO_CMD_IMPORT_JPEG, "JPEG"},
                 {ZO_CMD_IMPORT_BMP, "Bitmap"}};
    const char* tag = "";
    for (const auto& t : kTags)
        if (t.id == id) tag = t.tag;
    ZO_INFO* info = zo_get_info_ptr();
    BRING_IN job{id, bOverwrite};
    int r = zo_bring_in_image(window, tag, bring_in, &job, id == ZO_CMD_OPEN);
    bool jpeg_bmp = id == ZO_CMD_IMPORT_JPEG || id == ZO_CMD_IMPORT_BMP;
    if (r == ZO_OPEN_KEPT) {
        // the image open kept at the report of a strip run's composite
        // (its save question cancelled, or its save failed): the run is
        // not reported now, but stays reportable
        if (run_going_on() && tesk_plan_is_dasreport())
            tesk_report_unwritten("Open kept");
        else if (!jpeg_bmp)
            end_run();
        return;
    }
    switch (id) {
    case ZO_CMD_OPEN:
        if (r == ZO_OPEN_NO_INFO) {
            end_run();
            return;
        }
        break;
    case ZO_CMD_IMPORT_TIFF:
        if (r == ZO_OPEN_NONE) {
            end_run();
            return;
        }
        break;
    default:
        if (id == ZO_CMD_IMPORT_JPEG && r != ZO_OPEN_NONE && g_bNSF) zo_nsf_setresolution(info);
        if (InTeskBlotColonyNSF(info) && r != ZO_OPEN_DONE) {
            end_run();
            return;
        }
        break;
    }
    // the image (or the choice that brought none) belongs to the run going
    // on; but a run that brings in its own images does so by its JPEG import
    // alone: an image the user opens or imports meanwhile stays the user's,
    // asked about before anything replaces it, and lends the run nothing.
    // With no run going on, a choice that brought none leaves the image open
    // whose it was: a run's last strip or picture stays the run's, dropped
    // as the run's plan says, never asked about for changes nobody made
    if (r == ZO_OPEN_NONE && !run_going_on())
        SLOG("zo_cmd_file", SLOG_DETAIL4, "%s: nothing brought in, the image open kept", tag);
    else if (id == ZO_CMD_IMPORT_JPEG || !tesk_brings_own_images())
        s_bOpenInTesk = run_going_on();
    else if (r != ZO_OPEN_NONE)
        s_bOpenInTesk = 0;
    // an NSF run's image, just added to the run's composites
    if (s_bOpenInTesk && g_bNSF && id == ZO_CMD_IMPORT_JPEG && r == ZO_OPEN_DONE)
        zo_nsf_hold_run_record();
    tesk_dispatch(tag);
}

// save: Save (104): writes the analysis of a changed image; the changed
// flags are cleared only when it was written (the writer told the user
// otherwise). Nothing changed: nothing is written or shown.
void save() {
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE* img = info->img_ptr;
    if (!info->img_edited && !img->cm_changed) return;
    ND_WIDGET status = zo_get_status_line();
    mh_status_message(status, 1, ui_msg(UI_MSG_SAVING), info->img_name);
    int r = zo_prepare_and_write("Save", info->img_path, img, info, nullptr);
    if (r == 0) {
        info->img_edited = 0;
        img->cm_changed = 0;
    }
    mh_status_clear(status, 1);
    SLOG("zo_cmd_file", SLOG_DETAIL4, "Save <%s>: %d", info->img_path, r);
}

// delete_image: Delete image (109): one question naming the other
// programs whose analysis lies beside the image (312) or none (313); Yes
// unloads the image and deletes its file, then its lock, information,
// comment and analysis files. When the image file cannot be deleted its
// companions are kept, so what is left can still be opened, and the user
// is told which file could not be deleted (314).
void delete_image() {
    ZO_INFO* info = zo_get_info_ptr();
    if (!io_file_exists(info->img_path)) return;
    char root[ZO_PATH_SIZE], path[ZO_PATH_SIZE];
    if (!io_pathname_root(root, sizeof root, info->img_path)) return;
    char* others = io_query_analysis_files(root, "Tarvex Densoria");
    int answer = others && others[0]
                     ? mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_DELETE_OTHERS), info->img_name,
                                info->img_name, others)
                     : mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_DELETE_IMAGE), info->img_name);
    kx_free(others);
    if (answer != MH_YES) return;
    ndcore_strlcpy(path, info->img_path, sizeof path);
    zo_unload_image();
    zo_close_all_panels();
    zo_busy();
    const bool deleted = io_delete(path) == 0;
    if (deleted) io_delete_files(root);
    zo_unbusy();
    if (!deleted) {
        SLOG("zo_cmd_file", SLOG_ERROR, "<%s> cannot be deleted, its files are kept", path);
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_NOT_DELETED), path);
    }
}

// print_image: Print image (107): the whole image, fitted to the page of
// the default settings.
void print_image() {
    ND_PRINT_SETTINGS s;
    ndvgm_print_get_defaults(&s);
    s.scale_mode = 2;
    ui_print(zo_get_image_area(), nullptr, nullptr, &s);
}

// print_view: Print view (119): the visible part of the image area.
void print_view() {
    ND_WIDGET area = zo_get_image_area();
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(area, &rec);
    ND_RECT rect{0, 0, rec.view.w, rec.view.h};
    ui_print(area, nullptr, &rect, nullptr);
}

} // namespace

void zo_cmd_file(ND_WIDGET widget, int id, int bOverwrite) {
    SLOG("zo_cmd_file", SLOG_ENTRY, "id %d, bOverwrite %d", id, bOverwrite);
    ND_WIDGET window = ndvgm_window_of(widget);
    switch (id) {
    case ZO_CMD_OPEN:
    case ZO_CMD_IMPORT_TIFF:
    case ZO_CMD_IMPORT_JPEG:
    case ZO_CMD_IMPORT_BMP:
        open_or_import(window, id, bOverwrite);
        break;
    case ZO_CMD_CLOSE:
        if (image_open() && zo_save_ok_to_continue("Close")) zo_unload_image();
        break;
    case ZO_CMD_SAVE:
        if (image_open()) save();
        break;
    case ZO_CMD_SAVE_AS:
        // the copy is the current image now; the copied one was unloaded
        if (image_open() && zo_save_as_activate(SAVE_AS_NATIVE))
            zo_load_image(zo_get_main_window());
        break;
    case ZO_CMD_EXPORT_IMAGE:
        if (image_open()) zo_save_as_activate(SAVE_AS_EXPORT);
        break;
    case ZO_CMD_DELETE_IMAGE:
        if (image_open()) delete_image();
        break;
    case ZO_CMD_PRINT_IMAGE:
        if (image_open()) print_image();
        break;
    case ZO_CMD_PRINT_VIEW:
        if (image_open()) print_view();
        break;
    case ZO_CMD_PRINT_PHOTO:
        zo_print_photo_activate();
        break;
    case ZO_CMD_PAGE_SETUP:
        ndvgm_page_setup_dialog(0);
        break;
    default:
        SLOG("zo_cmd_file", SLOG_WARNING, "not built yet, id %d", id);
        break;
    }
    SLOG("zo_cmd_file", SLOG_EXIT, "done");
}
