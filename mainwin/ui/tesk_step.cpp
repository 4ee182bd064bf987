// tesk_step.cpp - the Tesk step engine: walks a run's op list over the
// images of the run while the user works in the normal windows.
//
// A run is a chain of re-entrant calls: tesk_dispatch sends the next op's
// menu command to the dispatcher, and the command (or the panel it opens)
// calls tesk_dispatch again when it has finished. s_iTeskDispatchLevel only
// counts that nesting. After the report of an image the engine names the
// next image and waits as the plan says; where the run obtains its images
// itself and is meant to go on at once or after a fixed wait, the first op
// of the next image is queued on the event loop (ndvgm_post) rather than
// run from inside the report command, so the chain does not grow by one
// image's depth per image. The waits block the GUI thread (the status line
// is repainted with each text) and go through one sleeper tests replace.
//
// Every call of tesk_dispatch writes one entry line under its own name
// with the caller's tag as "<tag>" (and an exit line without one), and
// every call of tesk_cancel one line under its name; the engine's other
// traces go under "tesk_step". GUI thread only.

#include "mainwin/ui/tesk_step.h"

#include "assays/info/zo_blot.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/ui/zo_elisa_bmp.h"
#include "assays/zo_razerir.h"
#include "calibration/std_list.h"
#include "calibration/td_net.h"
#include "calibration/ui/std_blt.h"
#include "calibration/ui/std_bnd.h"
#include "calibration/ui/std_spt.h"
#include "core/info/zo_init.h"
#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/vy_result.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/teskhelp.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_filt.h"
#include "spots/sp_bin.h"
#include "spots/zo_nsf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

int32_t s_iTeskDispatchLevel = -1;
int32_t s_bTeskPause = 0;
int32_t s_bDASTeskSpecialDone = 0;

namespace {

void real_sleep(int milliseconds) {
    ndvgm_sleep(milliseconds);
}

TESK_SLEEPER s_sleeper = real_sleep;
// a step of the next image is queued and has not run yet
bool s_bStepQueued = false;
// the files of the run that could not be written, said together when its
// last image is done
std::vector<std::string> s_not_written;

constexpr int kWaitStep = 10000; // milliseconds of one wait step
constexpr int kPollTries = 30;

void level_down() {
    if (--s_iTeskDispatchLevel < 0) s_iTeskDispatchLevel = -1;
}

// end_run: the run is over: no mode, nothing left to run.
void end_run() {
    S_tesk_mode = TESK_MODE_NONE;
    S_curr_op = 0;
    S_max_op = 0;
    s_not_written.clear();
}

// say_not_written: a run whose last image is done, but which could not
// write some of its files, says which: it did not do all it was to do.
void say_not_written() {
    if (s_not_written.empty()) return;
    std::string list;
    for (const std::string& f : s_not_written)
        list += f + "\n";
    SLOG("tesk_step", SLOG_ERROR, "%zu files of the run not written", s_not_written.size());
    const bool one = s_not_written.size() == 1;
    mh_alert(MH_ALERT_ERROR, "The run is done, but not all of its files were written:\n%s\n%s",
             list.c_str(), ui_msg(one ? UI_MSG_IMAGE_WRITE_FAILED : UI_MSG_FILES_WRITE_FAILED));
}

int image_open(const ZO_INFO* info) {
    return info->img_ptr && info->img_ptr->icon;
}

// at_last_image: the run's current image is its last (numbered from 1 for
// root-name runs, from 0 for strip and NSF runs).
bool at_last_image(const TESK_PLAN* p) {
    if (p->iCurrImage >= p->iNumImages) return true;
    return (p->How_obtain == 8 || p->How_obtain == 9) && p->iCurrImage == p->iNumImages - 1;
}

// next_image: steps the plan on to its next image and names it.
void next_image(TESK_PLAN* p) {
    p->iCurrImage++;
    if (p->How_obtain == 8) {
        char name[ZO_PATH_SIZE];
        int dots = 0;
        zo_razerir_imagepath("tesk_dispatch", (int)p->iCurrImage, p->curr_name, sizeof p->curr_name,
                             name, sizeof name, &dots);
    } else if (p->How_obtain == 9) {
        char image[ZO_PATH_SIZE];
        zo_nsf_imagepath("tesk_dispatch", (int)p->iCurrImage, p->curr_name, sizeof p->curr_name,
                         image, sizeof image);
    } else {
        tesk_image_name(p->root_name, p->iCurrImage, p->curr_name, sizeof p->curr_name);
    }
    SLOG("tesk_step", SLOG_DETAIL4, "next image %u of %u: <%s>", p->iCurrImage, p->iNumImages,
         p->curr_name);
}

// help: the help panel's text of op, before the op's command.
void help(int op) {
    SLOG("tesk_step", SLOG_DETAIL4, "help for op %d", op);
    teskhelp_step(op);
}

void command(int id) {
    mainNfySelMenuBar(zo_get_main_window(), id);
}

// select: the selection mode with its button of the main window's
// selection group (0 objects, 1 standards, 2 lanes).
void select(int mode, int button) {
    ND_WIDGET group = ndres_child(zo_get_main_window(), 1);
    zo_selection_set(mode, group ? ndres_child(group, button) : nullptr);
}

void select_objects() {
    select(ZO_SEL_OBJECTS, 0);
}

void select_lanes() {
    select(ZO_SEL_LANES, 2);
}

// recorded: an Invert or Combine that the open image's header already
// records is not done again (a series run again, or resumed, keeps every
// image inverted or combined once): the status line says so and the run
// goes on with its next op. false when the op is to be done.
bool recorded(const ZO_INFO* info, int op, int arg) {
    if (!image_open(info)) return false;
    const char* done = tesk_image_op_recorded(info->img_path, op, arg);
    if (!done) return false;
    mh_status_message(zo_get_status_line(), 1, "%s not done on '%s': it is already \"%s\"",
                      tesk_op_name(op), info->img_name, done);
    tesk_dispatch("Img Proc recorded");
    return true;
}

// queued_step: the first op of the next image, from the event loop. The
// run may have ended, or its next call come from elsewhere, meanwhile.
void queued_step(void*) {
    s_bStepQueued = false;
    if (S_tesk_mode == TESK_MODE_NONE || S_curr_op != 0) {
        SLOG("tesk_step", SLOG_DETAIL4, "queued step not needed any more");
        return;
    }
    tesk_dispatch("Next image");
}

void queue_next_image() {
    if (s_bStepQueued) return;
    if (ndvgm_post(queued_step, nullptr))
        s_bStepQueued = true;
    else
        SLOG("tesk_step", SLOG_WARNING, "cannot queue the next image; it waits for its call");
}

// standards: the Standards op: the assignment panel of the mode when its
// objects are there; else the step ends without a panel.
void standards(ZO_INFO* info) {
    ND_WIDGET main = zo_get_main_window();
    switch (info->analysis_mode) {
    case ZO_BANDS:
        if (!info->find_bands_done) return;
        select(ZO_SEL_LANES, 1);
        zo_std_band_asgn_activate(main, 1);
        zo_set_state(ASSIGN_STDS);
        break;
    case ZO_SPOTS:
        if (!info->find_spots_done) return;
        select_objects();
        zo_std_spot_asgn_activate(main, 1);
        zo_set_state(ASSIGN_STDS);
        break;
    case ZO_BLOTS:
        if (!info->define_grid_done || !info->blot_hdr || !info->blot_grid) return;
        select_objects();
        zo_std_blot_asgn_activate(main, 1);
        zo_set_state(ASSIGN_STDS);
        break;
    default:
        break;
    }
}

// between_images: after the report of an image that is not the last: the
// next image named, then the plan's wait. false when the run was cancelled.
bool between_images(TESK_PLAN* p) {
    char done[sizeof p->curr_name];
    ndcore_strlcpy(done, p->curr_name, sizeof done);
    next_image(p);
    SLOG("tesk_step", SLOG_DETAIL4, "<%s> done, ucDelay %d", done, p->ucDelay);
    ND_WIDGET status = zo_get_status_line();
    switch (p->ucDelay) {
    case 0:
        tesk_wait();
        return true;
    case 1:
        if (tesk_polling() == 0) {
            S_curr_op = 0;
            return true;
        }
        mh_status_clear(status, 1);
        mh_alert(MH_ALERT_INFO, "Tesk Results canceled due to Polling time-out.");
        tesk_cancel();
        return false;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        tesk_delay(p->ucDelay);
        S_curr_op = 0;
        if (S_ops[0] != TESK_OP_ALREADY) queue_next_image();
        return true;
    default:
        mh_status_clear(status, 1);
        mh_alert(MH_ALERT_INFO, "Tesk Results canceled due to Delay error.");
        tesk_cancel();
        return false;
    }
}

// has_op: the run's op list holds op.
bool has_op(int op) {
    for (int i = 0; i < S_max_op && i < TESK_MAX_OPS; i++)
        if (S_ops[i] == op) return true;
    return false;
}

// done_with_images: the DAS panel once the run's last image is done. Stop
// stays in an NSF installation: it is what writes the series' average and
// maximum composites, and with it hidden the images of the run would have
// been imported for no composite at all. Its analysis is held now, from
// the run's last image, for a Stop pressed after another image is opened.
void done_with_images(const char* caller) {
    if (g_bNSF) zo_nsf_hold_run_record();
    zo_DasPanelVisible(caller, 0, g_bNSF ? 1 : 0, 1, 1);
}

// das_panel_owes: the DAS panel of a strip or NSF run past its last image
// still offers Stop or Report, the only road to the series' composites or
// the host's results. A cancel that ends no run (a panel's Cancel or
// Escape, a picker cancelled) leaves it; Stop hides it itself.
bool das_panel_owes() {
    if (!ndvgm_is_visible(S_daspanel_ptr)) return false;
    for (int button : {2, 4})
        if (ndvgm_is_visible(ndres_child(S_daspanel_ptr, button))) return true;
    return false;
}

// end_of_image: after the report command of an image, or after the last op
// of a plan without a report.
void end_of_image(TESK_PLAN* p) {
    if (g_bElisa) zo_elisa_writeBMP(zo_get_main_window(), p->curr_name);
    if (at_last_image(p)) {
        teskhelp_deactivate();
        done_with_images("2nd done with images");
        SLOG("tesk_step", SLOG_DETAIL4, "last image done");
        say_not_written();
        if (!g_bElisa && p->bExitWhenDone) command(ZO_CMD_EXIT);
        end_run();
        return;
    }
    between_images(p);
}

// run_op: step 9 of a step: the op's help text, selection and command.
void run_op(ZO_INFO* info, TESK_PLAN* p, int op, int arg) {
    int mode = info->analysis_mode;
    SLOG("tesk_step", SLOG_DETAIL4, "op %d of %d: %s (%d)", S_curr_op, S_max_op, tesk_op_name(op),
         arg);
    switch (op) {
    case TESK_OP_OPEN:
        help(op);
        command(101);
        break;
    case TESK_OP_CAMERA:
        if (!p->bAutoAcquire) help(op);
        command(1014);
        break;
    case TESK_OP_TWAIN:
        help(op);
        command(1012);
        break;
    case TESK_OP_CALSCAN:
        help(op);
        command(1013);
        break;
    case TESK_OP_TIFF:
        help(op);
        command(1001);
        break;
    case TESK_OP_JPEG:
    case TESK_OP_RAZERIR:
    case TESK_OP_NSF_FOLDER:
        help(op);
        command(1003); // the JPEG import reads the run's current image path
        break;
    case TESK_OP_FUJI:
        help(op);
        command(1002);
        break;
    case TESK_OP_COMBINE:
        if (arg >= 1 && arg <= 4 && !recorded(info, op, arg))
            command(ZO_CMD_COMBINE_4_SUM - 4 + arg);
        break;
    case TESK_OP_PRINT_IMAGE:
        command(107);
        break;
    case TESK_OP_ROTATE:
        command(arg == 1 ? 1031 : 1032);
        break;
    case TESK_OP_FLIP:
        command(arg == 2 ? 1041 : 1042);
        break;
    case TESK_OP_INVERT:
        if (!recorded(info, op, arg)) command(124);
        break;
    case TESK_OP_COMMENTS:
        help(op);
        command(129);
        break;
    case TESK_OP_DEFINE:
        if (!p->bDefineAuto) help(op);
        if (mode == ZO_BANDS)
            select_lanes();
        else
            select_objects();
        command(133);
        break;
    case TESK_OP_DETECT:
        if (p->Detect == 2) help(op);
        if (mode == ZO_BLOTS) break; // a grid is its own detection
        if (mode == ZO_BANDS) {
            select_lanes();
            zo_band_autoselect_all(zo_get_image_area(), info);
        } else {
            select_objects();
        }
        zo_set_state(SELECTING);
        command(1071);
        break;
    case TESK_OP_EDIT:
        help(op);
        select_objects();
        command(14);
        break;
    case TESK_OP_STANDARDS:
        help(op);
        standards(info);
        break;
    case TESK_OP_FILTER:
        if (arg == 2) {
            help(op);
            command(ZO_CMD_FILTER);
        } else if (arg == 1) {
            Filt_Tesk(info, p, S_filt_ptr, mode == ZO_SPOTS);
            zo_inval_img("tesk_step");
            tesk_dispatch("auto filter");
        } else {
            tesk_dispatch("no filter");
        }
        break;
    case TESK_OP_REPORT:
        if (mode == ZO_BANDS)
            select_lanes();
        else
            select_objects();
        if (p->Report_type == 2) {
            command(1112);
        } else if (p->Report_type == 3 || p->Report_type == 4) {
            command(151);
        } else {
            help(op);
            command(1111);
        }
        // a run cancelled by its report has no next image
        if (S_tesk_mode != TESK_MODE_NONE) end_of_image(p);
        break;
    case TESK_OP_EDIT_FILT:
        help(op);
        select_objects();
        tesk_control(1); // the filtered edit panel resumes the engine
        command(ZO_CMD_EDIT_FILTERED);
        break;
    case TESK_OP_BITMAP:
        help(op);
        command(1004);
        break;
    default: // "Unused 1", and past the last op
        break;
    }
}

} // namespace

TESK_SLEEPER tesk_set_sleeper(TESK_SLEEPER sleeper) {
    TESK_SLEEPER old = s_sleeper;
    s_sleeper = sleeper ? sleeper : real_sleep;
    return old;
}

void tesk_dispatch(const char* last_op) {
    SLOG("tesk_dispatch", SLOG_ENTRY, "after <%s>, mode %d, op %d of %d, level %d",
         last_op ? last_op : "", S_tesk_mode, S_curr_op, S_max_op, s_iTeskDispatchLevel);
    // the state each step leaves, on every way out (under another name:
    // readers of the trace count the calls by their entry lines)
    struct ExitTrace {
        ~ExitTrace() {
            SLOG("tesk_step", SLOG_EXIT, "dispatched: mode %d, op %d of %d, level %d", S_tesk_mode,
                 S_curr_op, S_max_op, s_iTeskDispatchLevel);
        }
    } exit_trace;
    if (S_tesk_mode == TESK_MODE_NONE) {
        teskhelp_deactivate();
        return;
    }
    s_iTeskDispatchLevel++;
    if (s_bTeskPause) {
        level_down();
        return;
    }
    s_bDASTeskSpecialDone = 0;
    ZO_INFO* info = zo_get_info_ptr();
    TESK_PLAN* p = S_tesk_ptr;
    if (!p) {
        end_run();
        level_down();
        return;
    }

    // the rest of the image was skipped: the next image, or the end
    if (S_curr_op > S_max_op) {
        if (at_last_image(p)) {
            s_bDASTeskSpecialDone = 1;
            teskhelp_deactivate();
            done_with_images("1st done with images");
            // a run that ends on its last image skipped is done all the same
            say_not_written();
            level_down();
            end_run();
            SLOG("tesk_step", SLOG_DETAIL4, "every image done");
            return;
        }
        next_image(p);
        S_curr_op = 0;
    }
    if (S_curr_op == 0 && S_ops[0] != TESK_OP_ALREADY && image_open(info) && p->bOverwrite)
        zo_unload_image();

    int op = S_curr_op < TESK_MAX_OPS ? S_ops[S_curr_op] : -1;
    int arg = S_curr_op < TESK_MAX_OPS ? S_op_args[S_curr_op] : -1;
    // Every op of the image has run and none was a report, whose end of
    // image would have moved the run on. Without this a plan without a
    // report never left its first image and the run stayed on: every later
    // Open then took the plan's data-save choice and could drop the user's
    // unsaved analysis without asking.
    if (op < 0 && S_max_op > 0 && S_curr_op == S_max_op && !has_op(TESK_OP_REPORT)) {
        SLOG("tesk_step", SLOG_DETAIL4, "<%s>: every op done, no report", p->curr_name);
        if (S_ops[0] == TESK_OP_ALREADY) {
            // the open image was the run's only one
            teskhelp_deactivate();
            end_run();
        } else {
            end_of_image(p);
        }
        level_down();
        return;
    }
    if (op == TESK_OP_ALREADY) {
        if (!image_open(info)) {
            end_run();
            mh_alert(MH_ALERT_INFO, "There must be an image already open for Tesk Results");
            level_down();
            return;
        }
        if (++S_curr_op >= S_max_op) {
            level_down();
            end_run();
            return;
        }
        op = S_ops[S_curr_op];
        arg = S_op_args[S_curr_op];
    }
    S_curr_op++;
    run_op(info, p, op, arg);
    level_down();
}

void tesk_not_written(const char* path) {
    SLOG("tesk_step", SLOG_ERROR, "<%s> not written", path ? path : "");
    // a file that failed twice is said once
    if (S_tesk_mode != TESK_MODE_NONE && path && *path &&
        std::find(s_not_written.begin(), s_not_written.end(), path) == s_not_written.end())
        s_not_written.emplace_back(path);
}

void tesk_advance(const char* caller) {
    SLOG("tesk_step", SLOG_DETAIL4, "advance from <%s>", caller ? caller : "");
    S_curr_op = S_max_op + 1;
}

void tesk_cancel() {
    const TESK_PLAN* p = S_tesk_ptr;
    SLOG("tesk_cancel", SLOG_ENTRY, "mode %d, image %u of %u", S_tesk_mode, p ? p->iCurrImage : 0u,
         p ? p->iNumImages : 0u);
    if ((g_bElisa || g_bNSF) && S_daspanel_ptr &&
        (S_tesk_mode != TESK_MODE_NONE || !das_panel_owes()))
        ndvgm_hide(S_daspanel_ptr);
    if (S_tesk_mode == TESK_MODE_NONE) {
        teskhelp_deactivate();
        return;
    }
    if (!p) {
        end_run();
        teskhelp_deactivate();
        return;
    }
    char text[MH_TEXT_SIZE];
    tesk_cancel_text(text, sizeof text);
    mh_alert(MH_ALERT_INFO, "%s", text);
    end_run();
    teskhelp_deactivate();
}

int tesk_run_pending() {
    return S_tesk_mode != TESK_MODE_NONE || ((g_bElisa || g_bNSF) && das_panel_owes());
}

void tesk_report_unwritten(const char* caller) {
    SLOG("tesk_step", SLOG_DETAIL4, "<%s>: the run's results not written, mode %d",
         caller ? caller : "", S_tesk_mode);
    if (S_tesk_mode == TESK_MODE_NONE) return;
    teskhelp_deactivate();
    done_with_images(caller);
    end_run();
}

void tesk_cancel_text(char* text, size_t size) {
    const TESK_PLAN* p = S_tesk_ptr;
    static const char* const kByMode[] = {"TeskResult 1-D canceled", "TeskResult 2-D canceled",
                                          "TeskResult Colony Count canceled",
                                          "TeskResult Blot canceled"};
    int mode = zo_get_info_ptr()->analysis_mode;
    ndcore_strlcpy(text, mode >= 0 && mode <= 3 ? kByMode[mode] : "TeskResult canceled", size);
    if (!p) return;
    // a run past its first image says how far it came
    bool progressed = p->iCurrImage != (uint32_t)-1 && p->iCurrImage != 0 && p->iNumImages > 1;
    if (p->How_obtain == 8 || p->How_obtain == 9) {
        bool strips = p->How_obtain == 8;
        ndcore_strlcpy(text, strips ? "TeskResult Blot canceled" : "TeskResult NSF 2-D canceled",
                       size);
        if (progressed) {
            const char* english =
                strips ? "TeskResult Blot canceled while processing %d of %d images"
                       : "TeskResult NSF 2-D canceled while processing %d of %d images";
            char lang[UI_LANG_TEXT_SIZE];
            // the language's text only where it is not the English blot text
            // and takes just the two numbers
            const char* format = english;
            if (!ui_lang_is_english()) {
                ui_lang_string(UI_LANG_TESK_CANCELED, english, lang, sizeof lang);
                int d = 0, other = 0;
                for (const char* c = lang; *c; c++)
                    if (*c == '%') {
                        if (c[1] == 'd')
                            d++, c++;
                        else
                            other++;
                    }
                if (d == 2 && other == 0) format = lang;
            }
            ndcore_sprintf(text, size, format, (int)p->iCurrImage, (int)p->iNumImages);
        }
    } else if (p->bUsingRoot && progressed) {
        size_t used = std::strlen(text);
        ndcore_sprintf(text + used, size - used, " while processing %d of %d images",
                       (int)p->iCurrImage, (int)p->iNumImages);
    }
}

void tesk_wait() {
    SLOG("tesk_step", SLOG_DETAIL4, "wait, mode %d", S_tesk_mode);
    if (S_tesk_mode != TESK_MODE_NONE) S_curr_op = 0;
    teskhelp_deactivate();
}

void tesk_control(int bPause) {
    SLOG("tesk_control", SLOG_ENTRY, "pause %d", bPause);
    s_bTeskPause = bPause;
}

void tesk_dasgrid_restart() {
    SLOG("tesk_step", SLOG_DETAIL4, "strip grid done");
    S_curr_op = 2;
    s_iTeskDispatchLevel = 1;
    S_tesk_mode = TESK_MODE_BLOT;
}

int tesk_color() {
    if (S_tesk_mode == TESK_MODE_NONE || !S_tesk_ptr) return 0;
    int channel = 0;
    switch (S_tesk_ptr->color_choice) {
    case 1:
    case 2:
    case 3:
        channel = S_tesk_ptr->color_choice;
        break;
    case 0:
        channel = 4;
        break;
    default:
        break;
    }
    SLOG("tesk_color", SLOG_DETAIL4, "color_choice %d: channel %d", S_tesk_ptr->color_choice,
         channel);
    return channel;
}

void tesk_delay(int ucDelay) {
    int steps = 0;
    const char* span = "";
    switch (ucDelay & 0xFF) {
    case 3:
        steps = 1;
        break;
    case 4:
        steps = 3;
        span = "of 30 seconds";
        break;
    case 5:
        steps = 6;
        span = "seconds of 1 minute";
        break;
    case 6:
        steps = 30;
        span = "seconds of 5 minutes";
        break;
    default:
        return;
    }
    ND_WIDGET status = zo_get_status_line();
    static const char* const kOrdinal[] = {"1st", "2nd", "3rd"};
    for (int n = 1; n <= steps; n++) {
        if (steps == 1)
            mh_status_message(status, 1, "Waiting 10 seconds before processing next Tesk image");
        else if (n <= 3)
            mh_status_message(status, 1, "Waiting %s 10 %s before processing next Tesk image",
                              kOrdinal[n - 1], span);
        else
            mh_status_message(status, 1, "Waiting %dth 10 %s before processing next Tesk image", n,
                              span);
        s_sleeper(kWaitStep);
    }
    mh_status_clear(status, 1);
}

int tesk_polling() {
    ND_WIDGET status = zo_get_status_line();
    for (int n = 1; n <= kPollTries; n++) {
        mh_status_message(status, 1, "Tesk Results polling for file, %d of maximum %d seconds",
                          10 * n, 10 * kPollTries);
        s_sleeper(kWaitStep);
        ND_FILE* f = g_cTeskPollingFile[0] ? FILE_New(g_cTeskPollingFile) : nullptr;
        int found = f && FILE_TryOpen(f, ND_READ, ND_BINARY);
        ndcore_file_free(f);
        if (!found) continue;
        int removed = ndcore_file_delete(g_cTeskPollingFile) == 0;
        SLOG("tesk_step", SLOG_DETAIL4, "polling file found at try %d, %s", n,
             removed ? "removed" : "cannot be removed");
        return removed ? 0 : 1;
    }
    SLOG("tesk_step", SLOG_DETAIL4, "polling file <%s> not found", g_cTeskPollingFile);
    return 1;
}

void tesk_clean(ZO_INFO* info) {
    SLOG("tesk_step", SLOG_DETAIL4, "clean, mode %d", info ? info->analysis_mode : -1);
    if (!info) return;
    info->img_edited = 1;
    switch (info->analysis_mode) {
    case ZO_BANDS: {
        if (SPOT_HDR* h = info->band_hdr) h->nrec = h->nadds = h->ndels = 0;
        if (info->bands) {
            for (SPOT* band = info->bands; band; band = band->next)
                vy_free_result(&band->result);
            sp_free_list(info->bands);
        }
        info->bands = (SPOT*)kx_alloc_msg(sizeof(SPOT));
        if (!info->bands) kx_dbg("tesk_clean", "info_ptr->bands");
        // the standards lists by tier: the holder goes whole, then tier 0 anew
        std_release_holder(&info->band_stdp);
        info->band_stdp = (STDLIST**)kx_alloc_msg(sizeof(STDLIST*));
        if (info->band_stdp) info->band_stdp[0] = std_new_list();
        if (LANE_HDR* h = info->lane_hdr) h->num_lanes = h->num_tiers = 0;
        info->find_bands_done = 0;
        ln_free_lanes(info->lanes);
        info->lanes = (LANE*)kx_alloc_msg(sizeof(LANE));
        if (!info->lanes) kx_dbg("tesk_clean", "info_ptr->lanes");
        // nothing may point into what went
        info->curr_band = info->mark_band = info->axes_band = info->copy_band = nullptr;
        info->curr_lane = info->edit_lane = nullptr;
        info->ref_std_list = nullptr;
        kx_free(info->saved_lane_bands);
        info->saved_lane_bands = nullptr;
        info->saved_lane_nbands = 0;
        info->num_sel_bands = 0;
        break;
    }
    case ZO_SPOTS: {
        if (SPOT_HDR* h = info->spot_hdr) h->nrec = h->nadds = h->ndels = 0;
        info->spot_region_done = info->find_spots_done = 0;
        info->num_spots = info->num_sel_spots = info->num_sel_spot_stds = 0;
        zo_free_region_chain(info->spot_region_hdr);
        info->spot_region_hdr = sp_make_region();
        spb_bin_destroy(&info->spot_bin);
        std_release_list(&info->mw);
        std_release_list(&info->pi);
        td_net_free(&info->mw_net);
        td_net_free(&info->pi_net);
        std_release_list(&info->assign_mw);
        std_release_list(&info->assign_pi);
        info->mark_spot = info->axes_spot = nullptr;
        break;
    }
    case ZO_COLONIES:
        kx_free(info->colony_hdr);
        info->colony_hdr = (SPOT_HDR*)kx_alloc_msg(sizeof(SPOT_HDR));
        spb_bin_destroy(&info->colonies);
        break;
    case ZO_BLOTS:
        zo_blot_destroy(info);
        zo_blot_reinit(info);
        break;
    default:
        break;
    }
}
