// tesk_run.cpp - the unattended Tesk run ("-tesk"): the colony plan's
// series of images processed without any window. Each image is looked up
// in the record's image folder (or photographed by the camera into it),
// opened with its lock, given its automatic
// plate, detected, filtered and reported as the op list says, saved and
// unloaded; between images the run waits or polls as the plan says.
// Alerts and status texts go to the out-log (start-up suppresses them).
//
// The plan's image operations (combine, rotate, flip, invert) are carried
// out on each image's file as the window's commands do them, without their
// question: the plan has answered it. One that fails fails its image, whose
// other ops are then skipped. An Invert or Combine that the image's header
// already records is not done again (the out-log says so), so a run
// restarted after an interruption, or run again over its series, leaves
// every image inverted or combined once.
//
// A run never touches what it did not open: an image that cannot be opened
// (missing, locked by another run, unreadable, without its image
// information) runs none of its ops and is neither saved nor unloaded, so
// another run's analyses stay as they are. The run looks for every image
// in the folder the record named when it started: opening an image brings
// back the folder its analysis was saved from, which never moves the run.
// Every failure leaves a line in the out-log and makes the result non-zero,
// so the process can report that the series was not done. GUI thread
// only; the waits block it.

#include "mainwin/ui/tesk_ops.h"

#include "acquisition/tik_kit.h"
#include "acquisition/ui/ui_acquire.h"
#include "calibration/ih_luval.h"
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
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ih_image.h"
#include "imagefiles/io_head.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_tvx.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/fd_col.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/refd_bnd.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "reports/info/zo_rep_colony.h"
#include "reports/zo_rfmt.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_filt.h"

#include <string>

namespace {

TESK_REPORT_WRITER s_report_writer = zo_report_colonies;

// join: folder and name with exactly one separator between them.
std::string join(const char* folder, const std::string& name) {
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + name;
}

// ImageRun: what happened to one image of the series.
struct ImageRun {
    const char* folder = ""; // the run's image folder
    bool opened = false;     // the image is loaded and must be saved and unloaded
    bool stop = false;       // the rest of the image's ops are skipped
    bool failed = false;     // something of it was not done
    bool end_run = false;    // the whole run ends after this image
};

// load: opens the image at path as the run's image.
void load(ZO_INFO* info, const char* path, ImageRun* r) {
    ndcore_strlcpy(info->img_path, path, sizeof info->img_path);
    io_path_file(path, info->img_name, sizeof info->img_name);
    char folder[ZO_FILE_SIZE];
    if (io_path_dir(path, folder, sizeof folder))
        ndcore_strlcpy(info->loc_images, folder, sizeof info->loc_images);
    if (zo_load_imageNG(0) == 0) {
        r->opened = true;
        return;
    }
    // nothing of the image is ours: its ops, its save and its unload are skipped
    info->img_path[0] = info->img_name[0] = 0;
    r->stop = r->failed = true;
}

// open_image: looks up curr_name (or the "-image" path of a run without a
// root name) in the run's image folder and opens it.
void open_image(ZO_INFO* info, TESK_PLAN* plan, ImageRun* r) {
    const char* name = plan->bUsingRoot ? plan->curr_name : g_cAutoImage;
    char path[ZO_PATH_SIZE];
    if (!io_win32_singletvxNG(path, sizeof path, r->folder, name)) {
        OutLogLog("tesk_dispatchNG", "Image '%s' does not exist. Cannot continue", plan->curr_name);
        r->stop = r->failed = r->end_run = true;
        return;
    }
    load(info, path, r);
}

// photograph: the camera's image of the plate, written as curr_name (one
// image per plate; "TestTeskNG" without a root name) in the run's image
// folder and opened. An image another run holds is not written over unless
// the plan may overwrite. A path longer than an image path may be is
// refused before the camera is driven, and ends the run: the images after
// it have names as long or longer, in the same folder.
void photograph(ZO_INFO* info, TESK_PLAN* plan, ImageRun* r) {
    const std::string name = plan->bUsingRoot ? std::string(plan->curr_name) : "TestTeskNG";
    const std::string root = join(r->folder, name);
    const std::string path = root + ".tvx";
    char fits[ZO_PATH_SIZE];
    if (!io_image_name(fits, sizeof fits, root.c_str())) {
        OutLogLog("tesk_dispatchNG",
                  "Image '%s' not taken: its path %s is refused, a path may hold at most %d "
                  "characters. Cannot continue",
                  name.c_str(), path.c_str(), (int)sizeof fits - 1);
        r->stop = r->failed = r->end_run = true;
        return;
    }
    if (io_is_locked(path.c_str()) && !plan->bOverwrite) {
        OutLogLog("tesk_dispatchNG", "Image '%s' is locked", name.c_str());
        r->stop = r->failed = true;
        return;
    }
    // records of the run's own: no image is open to lend its header
    IMG_INFO head{};
    IMGINTINFO* lookup = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
    int got = lookup && ui_acquire_cameraNG(&head, lookup, info->CAM_Exposure, root.c_str());
    if (got) got = tik_write_inmemory(root.c_str(), &head, lookup);
    lookup_free(lookup);
    SLOG("tesk_dispatchNG", SLOG_DETAIL4, "camera <%s>: %d", root.c_str(), got);
    if (!got) {
        OutLogLog("tesk_dispatchNG", "No camera image for '%s'", name.c_str());
        r->stop = r->failed = true;
        return;
    }
    load(info, path.c_str(), r);
}

// define_plate: the automatic plate, made as the Define command of a run
// makes it: plates found before go first.
void define_plate(ZO_INFO* info, TESK_PLAN* plan, ImageRun* r) {
    bool made = zo_colony_define_init(info, info->num_colony_regions == 0) != 0;
    if (made) {
        if (colony_regions_find_done(info) >= 1) {
            zo_colony_destroy_all(info);
            zo_colony_reinit(info);
            info->img_edited = 1;
        }
        info->annot_off = 0;
        made = zo_check_col_defineauto(info, plan) != 0;
        if (made) {
            zo_colony_assign_region(info);
            made = zo_col_defineauto(info, plan, g_bZebra) != 0;
        }
    }
    if (made) return;
    OutLogLog("tesk_dispatchNG", "Plate not made on '%s'", plan->curr_name);
    r->stop = r->failed = true;
}

// report: the colony report of the image, copied as curr_name + ".csv"
// (argument 3) or ".xml" (4) into the tesk_report_folder, replacing a file of
// that name; a report not written is said once, naming that file.
void report(ZO_INFO* info, TESK_PLAN* plan, int arg, ImageRun* r) {
    if (arg != 3 && arg != 4) return;
    zo_set_report_format(info->bCSVNoCol, info->iCSVColDelim, info->iCSVDecPt, info->bTextBandName);
    mh_status_message(zo_get_status_line(), 1, "%s", zo_msg(ZO_MSG_WRITING_COLONIES));
    char *text = nullptr, *xml = nullptr;
    const int written = s_report_writer(info->loc_repdir, &text, &xml, info, 1, 0, 0,
                                        plan->report_switch == 0 ? 1 : 0);
    const char* source = arg == 4 ? xml : text;
    const std::string dest =
        join(tesk_report_folder(info), std::string(plan->curr_name) + (arg == 4 ? ".xml" : ".csv"));
    // the copy replaces an older report whole, or leaves it as it was
    if (written != 0 || !source || !*source || io_fmgr_copy_file(source, dest.c_str()) != 0) {
        mh_alert_not_written(dest.c_str());
        SLOG("tesk_dispatchNG", SLOG_WARNING, "report <%s> not copied (%d)", dest.c_str(), written);
        r->failed = true;
    }
    for (char* name : {text, xml}) {
        if (name && *name && io_file_exists(name)) io_delete(name);
        kx_free(name);
    }
}

// image_command: the pixel command of an image op of the plan (Combine
// 1..4, Rotate, Flip, Invert) as the step engine sends it; 0 for none.
int image_command(int op, int arg) {
    switch (op) {
    case TESK_OP_COMBINE:
        return arg >= 1 && arg <= 4 ? ZO_CMD_COMBINE_4_SUM - 4 + arg : 0;
    case TESK_OP_ROTATE:
        return arg == 1 ? ZO_CMD_ROTATE_CW : ZO_CMD_ROTATE_CCW;
    case TESK_OP_FLIP:
        return arg == 2 ? ZO_CMD_FLIP_TOP : ZO_CMD_FLIP_SIDE;
    case TESK_OP_INVERT:
        return ZO_CMD_INVERT;
    default:
        return 0;
    }
}

// image_op: the plan's image op carried out on the open image without a
// question (no one is at the screen to answer it; the plan is the answer).
// One that cannot be done fails the image: its other ops are skipped, so
// nothing is counted on pixels the plan did not mean. One the image's
// header already records leaves the image as it is.
void image_op(ZO_INFO* info, TESK_PLAN* plan, int op, int arg, ImageRun* r) {
    const int id = image_command(op, arg);
    if (id == 0) {
        OutLogLog("tesk_dispatchNG", "%s (%d) is no operation: not done on '%s'", tesk_op_name(op),
                  arg, plan->curr_name);
        r->stop = r->failed = true;
        return;
    }
    // an image whose header records the op already had it: a series run
    // again, or resumed, is counted as one run counts it
    if (const char* recorded = tesk_image_op_recorded(info->img_path, op, arg)) {
        OutLogLog("tesk_dispatchNG", "%s not done on '%s': it is already \"%s\"", tesk_op_name(op),
                  plan->curr_name, recorded);
        return;
    }
    int reopened = 0;
    const int done = zo_imgproc_in_place(nullptr, id, &reopened);
    if (!reopened) {
        // nothing of the image is open any more: no save, no unload
        r->opened = false;
        info->img_path[0] = info->img_name[0] = 0;
    }
    if (done != 0) {
        // (an image not opened again was said so, and why, by its opening);
        // one refused for another change of it says that change's mark
        const std::string left = reopened ? zo_imgproc_refused_by() : "";
        if (!left.empty() && io_pair_unknown(info->img_path))
            OutLogLog("tesk_dispatchNG",
                      "%s failed on '%s': a change cut short cannot be settled here: Tarvex can "
                      "no longer tell the files the change wrote ('%s' is left beside it); the "
                      "image was left as it was",
                      tesk_op_name(op), plan->curr_name, left.c_str());
        else if (!left.empty())
            OutLogLog("tesk_dispatchNG",
                      "%s failed on '%s': another Tarvex is changing it, or a change cut short "
                      "could not be settled ('%s' is left beside it); the image was left as it was",
                      tesk_op_name(op), plan->curr_name, left.c_str());
        else
            OutLogLog("tesk_dispatchNG", "%s failed on '%s'%s", tesk_op_name(op), plan->curr_name,
                      reopened ? ": the image was left as it was" : "");
        r->stop = r->failed = true;
    } else if (!reopened) {
        r->stop = r->failed = true;
    }
}

// run_op: one op of the list on the open image.
void run_op(ZO_INFO* info, TESK_PLAN* plan, int op, int arg, ImageRun* r) {
    SLOG("tesk_dispatchNG", SLOG_DETAIL4, "op %s (%d)", tesk_op_name(op), arg);
    switch (op) {
    case TESK_OP_OPEN:
        open_image(info, plan, r);
        break;
    case TESK_OP_CAMERA:
        photograph(info, plan, r);
        break;
    case TESK_OP_DEFINE:
        define_plate(info, plan, r);
        break;
    case TESK_OP_DETECT:
        if (!zo_refd_col_detectauto(info, 0, g_bZebra)) {
            OutLogLog("tesk_dispatchNG", "No colonies detected on '%s'", plan->curr_name);
            r->stop = r->failed = true;
        }
        break;
    case TESK_OP_FILTER:
        if (arg == 1) Filt_Tesk(info, plan, S_filt_ptr, 0);
        break;
    case TESK_OP_REPORT:
        report(info, plan, arg, r);
        break;
    case TESK_OP_COMBINE:
    case TESK_OP_ROTATE:
    case TESK_OP_FLIP:
    case TESK_OP_INVERT:
        image_op(info, plan, op, arg, r);
        break;
    default: // the ops of a user do nothing here
        break;
    }
}

// between_images: the wait or poll the plan asks for after an image (last:
// the series' last); 0, or 1 when the run ends before its images are done
// (with the engine's texts in the out-log). A poll after the last image
// that times out ends a run that did everything: 0, nothing logged.
int between_images(const TESK_PLAN* plan, bool last) {
    const char* why = nullptr;
    switch (plan->ucDelay) {
    case 1:
        if (tesk_polling() != 0) {
            if (last) {
                SLOG("tesk_dispatchNG", SLOG_DETAIL4, "no results file after the last image");
                return 0;
            }
            why = "Tesk Results canceled due to Polling time-out.";
        }
        break;
    case 2:
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        tesk_delay(plan->ucDelay);
        break;
    default: // no user waits in this run
        why = "Tesk Results canceled due to Delay error.";
        break;
    }
    if (!why) return 0;
    mh_alert(MH_ALERT_INFO, "%s", why);
    // then the end of the run as the engine words it, with how far it got
    char text[MH_TEXT_SIZE];
    tesk_cancel_text(text, sizeof text);
    mh_alert(MH_ALERT_INFO, "%s", text);
    return 1;
}

} // namespace

const char* tesk_report_folder(const ZO_INFO* info) {
    if (g_cTeskExportDir[0]) return g_cTeskExportDir;
    if (info && info->loc_repdir[0]) return info->loc_repdir;
    return kx_writeable_path();
}

TESK_REPORT_WRITER tesk_set_report_writer(TESK_REPORT_WRITER writer) {
    TESK_REPORT_WRITER old = s_report_writer;
    s_report_writer = writer ? writer : zo_report_colonies;
    return old;
}

int tesk_dispatchNG() {
    ZO_INFO* info = zo_get_info_ptr();
    TESK_PLAN* plan = S_tesk_ptr;
    SLOG("tesk_dispatchNG", SLOG_ENTRY, "%d ops", S_max_op);
    if (!plan) return 1;
    info->analysis_mode = ZO_COLONIES;
    // without a root name the "-image" path is the only image
    const uint32_t images = plan->bUsingRoot ? plan->iNumImages : 1;
    // the folder of the series, whatever an image's saved state names
    const std::string folder = info->loc_images;
    // what writes cut off left there goes at the run's first opening
    io_load_sweep_again();
    int failed = 0;
    for (uint32_t i = 1; i <= images; i++) {
        plan->iCurrImage = i;
        if (plan->bUsingRoot)
            tesk_image_name(plan->root_name, i, plan->curr_name, sizeof plan->curr_name);
        else
            zo_title_imagename(g_cAutoImage, plan->curr_name, sizeof plan->curr_name);
        ImageRun r;
        r.folder = folder.c_str();
        for (int k = 0; k < S_max_op && !r.stop; k++)
            run_op(info, plan, S_ops[k], S_op_args[k], &r);
        if (r.opened) {
            if (zo_prepare_and_write("tesk_dispatchNG", info->img_path, info->img_ptr, info,
                                     nullptr) != 0) {
                OutLogLog("tesk_dispatchNG", "Failed to save '%s'", plan->curr_name);
                r.failed = true;
            }
            zo_unload_image();
        }
        failed |= r.failed;
        SLOG("tesk_dispatchNG", SLOG_DETAIL4, "image %u <%s>: opened %d failed %d", i,
             plan->curr_name, r.opened, r.failed);
        if (r.end_run) break;
        if (images == 1) break;
        if (between_images(plan, i == images)) {
            failed = 1;
            break;
        }
    }
    SLOG("tesk_dispatchNG", SLOG_EXIT, "%d", failed);
    return failed;
}
