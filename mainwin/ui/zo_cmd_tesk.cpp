// zo_cmd_tesk.cpp - the Tesk result commands (10 to 13, keys F7 to F10):
// each starts a batch run with the plan of its analysis mode. The strip
// and NSF installations first read their job, and results of the open
// image that the run would clear are protected by a question; only once
// the run is to start is its op list built from the plan, the analysis of
// the open image cleared, the help panel opened and the first op run, so
// that a start backed out of (a picker cancelled, No, a job that cannot be
// read) leaves the run before it as it was. The question is asked
// whatever the plan's save setting says: that setting decides for the
// images the run opens and imports, but the open image's analysis is
// cleared here, and without a question unsaved work would be gone and
// saved work overwritten at the next save. The unattended run of the
// command line does not come through here. GUI thread only.

#include "mainwin/ui/zo_cmd.h"

#include "assays/info/zo_composite.h"
#include "assays/info/zo_razerir_open.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/ui/zo_elisa_job.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/teskhelp.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/ui/zo_nsf_folder.h"
#include "spots/zo_nsf.h"

int s_bCompositeOK = 0;

namespace {

// the analysis mode each id belongs to outside a colony installation
int mode_of(int id) {
    switch (id) {
    case ZO_CMD_TESK_1D:
        return ZO_BANDS;
    case ZO_CMD_TESK_2D:
        return ZO_SPOTS;
    case ZO_CMD_TESK_BLOT:
        return ZO_BLOTS;
    default:
        return ZO_COLONIES;
    }
}

// keep_work: 1 when the run may go on: nothing would be lost, or the user
// said Yes to text.
bool keep_work(bool would_lose, int text) {
    return !would_lose || mh_alert(MH_ALERT_YES_NO, "%s", zo_colony_msg(text)) == 2;
}

// read_strip_job: the RazeRir job of a strip run: the file given with
// "-xrazerir" when the stored preference does not ask for one, else the
// user's choice; from then on the user is asked. 1 when it was read and
// its files are current.
bool read_strip_job(ND_WIDGET widget, ZO_INFO* info) {
    const int from_command_line = !info->DASprompt && g_cXMLRazerir[0];
    info->DASprompt = 1;
    const int r =
        from_command_line ? zo_razerir_open(g_cXMLRazerir, info) : zo_get_razerir(widget, info);
    SLOG("zo_cmd_tesk_result", SLOG_DETAIL4, "job %s: %d",
         from_command_line ? g_cXMLRazerir : "chosen", r);
    if (r == ELISA_CANCELLED) return false;
    if (r != ELISA_OK) {
        zo_elisa_error(r);
        return false;
    }
    return zo_elisa_check_filedates() != 0;
}

// brings_own_job: a run of mode reads its job first (a strip job, an NSF
// folder).
bool brings_own_job(int mode) {
    return (mode == ZO_BLOTS && g_bElisa) || (mode == ZO_SPOTS && g_bNSF);
}

// EARLIER: the job or NSF list of the run before, set aside while a run of
// mode reads its own for a start that may not go through; put back unless
// the start went through (forget).
class EARLIER {
  public:
    explicit EARLIER(int mode) {
        if (!brings_own_job(mode)) return;
        if (mode == ZO_BLOTS) job_ = zo_razerir_keep();
        if (mode == ZO_SPOTS) list_ = zo_nsf_keep();
    }
    ~EARLIER() {
        zo_razerir_put_back(job_);
        zo_nsf_put_back(list_);
    }
    void forget() {
        zo_razerir_forget(job_);
        zo_nsf_forget(list_);
        job_ = nullptr;
        list_ = nullptr;
    }
    EARLIER(const EARLIER&) = delete;
    EARLIER& operator=(const EARLIER&) = delete;

  private:
    RAZERIR_KEPT* job_ = nullptr;
    NSF_LIST_KEPT* list_ = nullptr;
};

enum START { START_GOES, START_CANCELLED, START_REFUSED };

// start_asks: the steps of a start before anything of a run changes: the
// strip job or the NSF folder read, and the question that protects the
// results of the open image. START_GOES when the run may start;
// START_REFUSED for No to the question, START_CANCELLED for a job or
// folder not chosen, not read or not current.
START start_asks(ND_WIDGET widget, ZO_INFO* info, int mode) {
    switch (mode) {
    case ZO_BANDS:
        return keep_work(zo_could_lose(info, ZO_BANDS) || info->find_bands_done,
                         ZO_MSG_MAY_LOSE_BANDS)
                   ? START_GOES
                   : START_REFUSED;
    case ZO_SPOTS:
        info->DASprompt = 1;
        if (g_bNSF) {
            const int r = zo_get_nsffolder(widget, info);
            if (r != 0) {
                SLOG("zo_cmd_tesk_result", SLOG_DETAIL4, "NSF folder not read, %d", r);
                return START_CANCELLED;
            }
        }
        return keep_work(zo_could_lose(info, ZO_SPOTS), ZO_MSG_REFIND_SPOTS) ? START_GOES
                                                                             : START_REFUSED;
    case ZO_COLONIES:
        return keep_work(zo_could_lose(info, ZO_COLONIES), ZO_MSG_REDEFINE_PLATES) ? START_GOES
                                                                                   : START_REFUSED;
    case ZO_BLOTS:
        if (g_bElisa && !read_strip_job(widget, info)) {
            SLOG("zo_cmd_tesk_result", SLOG_DETAIL4, "no strip job");
            return START_CANCELLED;
        }
        return keep_work(zo_could_lose(info, ZO_BLOTS), ZO_MSG_REDEFINE_GRID) ? START_GOES
                                                                              : START_REFUSED;
    default:
        return START_GOES;
    }
}

// no_run: a strip or NSF run that did not start, with no run before it to
// keep: its plan has no images, so the DAS panel offers none of its
// buttons.
void no_run(TESK_PLAN* plan) {
    if (!plan) return;
    plan->iNumImages = 0;
    zo_DasPanelVisible("zo_cmd_tesk_result", 0, 0, 0, 0);
}

} // namespace

void zo_cmd_tesk_result(ND_WIDGET widget, int id, int) {
    ZO_INFO* info = zo_get_info_ptr();
    const int mode = info->analysis_mode;
    SLOG("zo_cmd_tesk_result", SLOG_ENTRY, "id %d, mode %d", id, mode);
    if (g_SingleMode != SM_COLONY && mode_of(id) != mode) {
        SLOG("zo_cmd_tesk_result", SLOG_EXIT, "id %d is not of mode %d", id, mode);
        return;
    }
    // a key reaches here whatever its menu item last showed
    if (!zo_tesk_plan_ready(id, info)) {
        SLOG("zo_cmd_tesk_result", SLOG_EXIT, "plan of id %d cannot start", id);
        return;
    }

    // Nothing of the run before changes until this one starts: a run past
    // its last image still owes its Stop or Report (its plan, composite,
    // job and panel), and F8 or F9 backed out of is the moment a user
    // notices it. A start backed out of with no such run ends as cancelled.
    const bool pending = tesk_run_pending() != 0;
    START asked;
    {
        EARLIER earlier(mode);
        asked = start_asks(widget, info, mode);
        if (asked == START_GOES) earlier.forget();
    }
    if (asked != START_GOES) {
        if (!pending) {
            if (asked == START_REFUSED) tesk_cancel();
            if (brings_own_job(mode)) no_run(S_tesk_ptr);
        }
        SLOG("zo_cmd_tesk_result", SLOG_EXIT, "not started%s",
             pending ? ", the run before kept" : "");
        return;
    }

    tesk_clear_ops();
    tesk_load_ops(id);
    TESK_PLAN* plan = S_tesk_ptr;
    if (!plan) return;
    if (mode == ZO_SPOTS && g_bNSF) plan->iNumImages = (uint32_t)zo_nsf_num_images();
    if (mode == ZO_BLOTS && g_bElisa) {
        plan->iNumImages = (uint32_t)zo_razerir_numimages();
        s_bCompositeOK = zo_elisa_compositeini((int)plan->iNumImages);
        // Manual holds for the strips of the run it was pressed in (until
        // Next, Previous or Stop); a new run grids its strips
        // automatically
        s_bManual = 0;
    }

    // the run starts on an empty analysis of the image open, when that is
    // the image it works on; a run that brings in its own first image (a
    // strip job, an NSF folder, a plan that opens or takes its images)
    // leaves the image open as it is: cleared and marked changed, it would
    // be offered for saving empty when the run replaces it
    if (S_max_op < 1 || S_ops[0] == TESK_OP_ALREADY) {
        tesk_clean(info);
        info->img_edited = 1;
    }
    ndtkit_sarea_repaint(zo_get_image_area(), 1);
    ndvgm_flush();
    S_tesk_mode = tesk_mode_for_analysis(mode);
    // the strip and NSF runs go on and stop through the DAS panel, shown
    // now whether the run came from the menu or from its key
    if (g_bElisa || g_bNSF) zo_DasPanelVisible("zo_cmd_tesk_result", 1, 1, 1, 0);
    if (!g_bElisa) teskhelp_activate(S_tesk_mode, 1, 0, TESK_OP_DEFINE, zo_get_main_window());
    SLOG("zo_cmd_tesk_result", SLOG_EXIT, "run of mode %d starts", S_tesk_mode);
    tesk_dispatch("Start");
}
