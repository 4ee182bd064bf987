// zo_daspanel.cpp - the strip (DAS) workflow: the grid definition of each
// strip image of a run (automatic, or drawn by hand), the six buttons of
// the main window's DAS panel, and the modal cut-off panel.
//
// The grid definition reports its outcome to the batch engine by name
// ("DAS Grid Defined", "DAS Grid failed #1" .. "#6"); a failed try in a
// run, or a strip whose layout the user did not choose, still gives the
// strip its row in the composite, but only its band, its labels and why it
// has no results: the composite image holds every strip imported, so each
// row must take its band for the later rows to lie on their own strips.
// The grid of the try is discarded first, so a strip never scored has no
// cells to be reported as negative, and the run goes on with the next
// strip. Previous brings a strip whose automatic grid failed back as it
// is, without trying that grid again, and the run waits after it, so that
// Manual draws its grid; a strip without a layout is asked for one again.
//
// While the manual grid is drawn in a run the engine stays paused; the
// panel's Done or Cancel resumes it before restarting at the grid step, so
// the strip is reported once, into its own row. Manual draws on the run's
// own strip only: an image the user opened or acquired since is settled
// first, as before any replace of it, and the strip opened in its place
// with the automatic grid the run gave it, which Cancel keeps.
//
// The run's composite is finished in one place (zo_elisa_composite_finish)
// whichever way the run ends: after its last strip's report, on its last
// strip's failed grid, or by Stop. Report and Stop write it where an
// image may be open (an earlier composite of the job, or of the day's NSF
// series): that image is settled first, as before any replace of it: its
// changes are asked about (Cancel keeps it, and the run keeps the button),
// then it is closed, so that no save of its record reaches the new files.
// GUI thread only.

#include "assays/ui/zo_daspanel.h"

#include "assays/info/zo_blot.h"
#include "assays/info/zo_composite.h"
#include "assays/info/zo_dasreport.h"
#include "assays/info/zo_elisa_cutoff.h"
#include "assays/info/zo_elisa_grid.h"
#include "assays/ui/zo_blot_cmd.h"
#include "assays/ui/zo_chlayout.h"
#include "assays/ui/zo_dasgrid.h"
#include "assays/ui/zo_elisa_spots.h"
#include "assays/zo_composite.h"
#include "assays/zo_elisa_cand.h"
#include "assays/zo_elisa_ref.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/io_name.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "core/ui_msg.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_zost.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "reports/ui/ui_rep.h"
#include "spots/info/zo_spot.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

int32_t s_bManual = 0;
int32_t S_bDASReportBoth = 0;

namespace {

enum { MSG_ENTER = 102, MSG_LEAVE = 103, MSG_PRESS = 150 };
enum { LANG_NO_LAYOUT = 13, LANG_PREVIOUS = 5 };
enum { FAIL_POSITIVE = 1, FAIL_IGG = 2, FAIL_CUTOFF = 3, FAIL_GRID = 4 };

// what a run whose results could not be written is told
constexpr const char* kReportAgain =
    "The run was not reported: once the file can be written, Report tries again.";
constexpr const char* kStopAgain =
    "The run's composite was not written: once the file can be written, Stop tries again.";
constexpr const char* kNoJob =
    "The run's job is not loaded any more: its results cannot be reported.";
constexpr const char* kStopNothing =
    "Stop wrote nothing: the run holds no composite that is still to be written.";

// s_iNsfAnalysisDue: the run (io_jpeg_nsf_serial; 0 none) whose NSF
// composite (index 0 the maximum, 1 the average) Stop wrote without the
// analysis it could not write: the next Stop of that run writes it.
int s_iNsfAnalysisDue[2] = {0, 0};

bool analysis_due(int average) {
    return s_iNsfAnalysisDue[average] != 0 && s_iNsfAnalysisDue[average] == io_jpeg_nsf_serial();
}

// nsf_analysis_due: an NSF composite of the current run still without the
// analysis Stop could not write.
bool nsf_analysis_due() {
    return analysis_due(0) || analysis_due(1);
}

// s_iHeldStrip: the strip Previous brings back without its automatic grid
// (one whose automatic grid failed in the run); -1 none.
int s_iHeldStrip = -1;

uint32_t curr_image() {
    return S_tesk_ptr ? S_tesk_ptr->iCurrImage : 0u;
}

// discard: the image's grid goes; the analysis is painted again.
void discard(ZO_INFO* info) {
    zo_blot_destroy(info);
    zo_blot_reinit(info);
    info->img_edited = 1;
    info->annot_off = 0;
    zo_blot_grid_reset(info, 0);
}

// not_analysed: the reason a failure of type leaves its strip without
// results.
int not_analysed(int type) {
    switch (type) {
    case FAIL_IGG:
        return ELISA_NO_IGG;
    case FAIL_CUTOFF:
        return ELISA_NO_CUTOFF;
    case FAIL_GRID:
        return ELISA_NO_GRID;
    default:
        return ELISA_NO_POSITIVE;
    }
}

// skip: the run's current strip is not analysed: it still gets its row
// (its band and labels, and why it has no results, ELISA_NOT_ANALYSED) and
// the rest of its steps are skipped.
void skip(ZO_INFO* info, int why, const char* reason) {
    if (info->define_grid_done || info->blot_grid) discard(info);
    zo_elisa_compositeadd(info, (int)curr_image());
    zo_elisa_composite_not_analysed((int)curr_image(), why);
    tesk_advance(reason);
}

// fail: a try that ends: the strip's alert; in a run the strip is skipped.
int fail(ZO_INFO* info, int type, int in_tesk, const char* reason, const char* outcome) {
    SLOG("zo_elisa_define_grid_control", SLOG_EXIT, "%s: %s, 0", outcome, reason);
    zo_elisa_control_missing_msg(type, in_tesk);
    zo_inval_img(reason);
    if (in_tesk) skip(info, not_analysed(type), reason);
    tesk_dispatch(outcome);
    return 0;
}

// built: the grid from the positive control, the Mikrogen bands and the
// remaining candidates, on the strip's candidates found and filtered; 0
// built, else the failure type of the step that failed (what it made of
// the grid is left for the caller to discard).
int built(ZO_INFO* info, int in_tesk, int chosen) {
    if ((info->define_grid_done || info->blot_grid) && zo_elisa_racktype() != ELISA_IMC)
        discard(info);
    if (!zo_elisa_positive(chosen, info)) return FAIL_POSITIVE;
    if (in_tesk) zo_elisa_dasalready_savedots((int)curr_image(), s_iElisaDots);
    zo_elisa_delete_left();
    if (!zo_elisa_MKGIgG()) return FAIL_IGG;
    if (!zo_elisa_MKGcutoff()) return FAIL_CUTOFF;
    if (!zo_elisa_create(info)) return FAIL_GRID;
    info->define_grid_done = 1;
    return 0;
}

// automatic: the strip's automatic grid (built), its outcome sent.
int automatic(ZO_INFO* info, int in_tesk, int chosen) {
    switch (built(info, in_tesk, chosen)) {
    case FAIL_POSITIVE:
        return fail(info, FAIL_POSITIVE, in_tesk, "cannot find positive dot", "DAS Grid failed #4");
    case FAIL_IGG:
        return fail(info, FAIL_IGG, in_tesk, "cannot find IgG band", "DAS Grid failed #5");
    case FAIL_CUTOFF:
        return fail(info, FAIL_CUTOFF, in_tesk, "cannot find Cutoff band", "DAS Grid failed #6");
    case FAIL_GRID:
        return fail(info, FAIL_GRID, in_tesk, "cannot build the strip grid", "DAS Grid failed #6");
    default:
        break;
    }
    zo_inval_img("DAS Grid Defined");
    tesk_dispatch("DAS Grid Defined");
    return 1;
}

// found: the strip's candidates found and filtered; 0 after the failure.
int found(ZO_INFO* info, int in_tesk, const char* outcome) {
    if (zo_elisa_spots("zo_elisa_define_grid_control", info) == -1)
        return fail(info, FAIL_POSITIVE, in_tesk, "cannot find positive dot", outcome);
    zo_elisa_filter(info);
    return 1;
}

// held: 1 when the run's current strip is the one Previous brought back
// and it still has no results for want of an automatic grid (and a strip
// follows it); the mark is spent either way. A strip without a layout is
// not held: Manual could draw no cells for it, and trying it again asks
// for its layout.
bool held() {
    const int strip = s_iHeldStrip;
    s_iHeldStrip = -1;
    const TESK_PLAN* p = S_tesk_ptr;
    if (!p || strip != (int)p->iCurrImage || p->iCurrImage + 1 >= p->iNumImages) return false;
    switch (zo_elisa_composite_why(strip)) {
    case ELISA_NO_POSITIVE:
    case ELISA_NO_IGG:
    case ELISA_NO_CUTOFF:
    case ELISA_NO_GRID:
        return true;
    default:
        return false;
    }
}

// hold: the strip Previous brought back is shown as it is, its automatic
// grid not tried again (it failed), and the run waits after it as after any
// strip: Manual draws its grid by hand, Next goes on to the strip after it.
int hold(ZO_INFO* info) {
    TESK_PLAN* p = S_tesk_ptr;
    const int strip = (int)p->iCurrImage;
    SLOG("zo_elisa_define_grid_control", SLOG_EXIT, "strip %d held for its manual grid, 0", strip);
    if (info->define_grid_done || info->blot_grid) discard(info);
    zo_inval_img("strip held");
    // the run's place is after this strip: the next one named, as the
    // engine names it after a strip's report
    p->iCurrImage++;
    char name[RAZERIR_PATH_SIZE];
    int dots = 0;
    zo_razerir_imagepath("DasPanelPrevious", (int)p->iCurrImage, p->curr_name, sizeof p->curr_name,
                         name, sizeof name, &dots);
    tesk_wait();
    zo_status_text("Strip %d was not analysed: %s. Manual draws its grid by hand; Next goes on.",
                   strip + 1, zo_elisa_not_analysed_text(zo_elisa_composite_why(strip)));
    return 0;
}

// manual_panel: the manual grid panel over a strip without a grid; 0 when
// a Mikrogen strip cannot be drawn or the panel could not open.
int manual_panel(ND_WIDGET window, ZO_INFO* info) {
    if (zo_elisa_racktype() == ELISA_MKG && !zo_elisa_MKG_manual(info)) return 0;
    zo_dasgrid_activate(window, s_iElisaDots);
    return zo_dasgrid_window() != nullptr;
}

// ---------------------------------------------------------------------------
// The DAS panel

// step_to: makes strip index current and its path the plan's name.
void step_to(int index) {
    char path[RAZERIR_PATH_SIZE], name[RAZERIR_PATH_SIZE];
    int dots = 0;
    zo_razerir_imagepath("DasPanel", index, path, sizeof path, name, sizeof name, &dots);
    s_iElisaDots = dots;
    if (S_tesk_ptr) ndcore_strlcpy(S_tesk_ptr->curr_name, path, sizeof S_tesk_ptr->curr_name);
}

// back: the strip index n steps before the current one, never below 0.
int back(int n) {
    const int i = (int)curr_image() - n;
    return i < 0 ? 0 : i;
}

// run_record: the record open when its image is the run's own (the run
// brought it in, as it does every strip and NSF image and the reported
// composite); null when the user opened, imported or closed an image since.
// What a finish takes of a record it takes of this one only.
ZO_INFO* run_record() {
    ZO_INFO* info = zo_get_info_ptr();
    const bool open = info->img_ptr && info->img_ptr->icon;
    return open && s_bOpenInTesk ? info : nullptr;
}

// NSF_HELD: what each NSF composite's analysis is written from, held from
// the run's own record: the composite's record (the run's settings, none of
// its blocks), the image state and a copy of the image's annotations. It
// belongs to one run (io_jpeg_nsf_serial), so that Stop, first or tried
// again, never writes what another image open meanwhile holds.
struct NSF_HELD {
    int serial = 0; // 0: nothing held
    std::unique_ptr<ZO_INFO> record;
    ZO_IMG_STATE state{};
    IH_IMAGE annotations{};
};
NSF_HELD s_nsf;

// stop_nsf: finishes the NSF composites still being built; each one written
// gets the run's analysis beside its own image, so that it never lands on
// the strip composite's files. A first Stop takes the run's record when it
// is open; otherwise, and when Stop tries again what it could not write,
// what the run held is written. A run that held nothing (it brought no
// image in) writes its composites without an analysis.
// The status line then names the folder the composites went to, which
// the run never asked the user for.
void stop_nsf() {
    if (io_jpeg_nsf_serial() == 0) return; // no NSF composite was ever started
    if (io_jpeg_nsf_unwritten() == 0 && !nsf_analysis_due()) zo_nsf_hold_run_record();
    const bool held = s_nsf.record && s_nsf.serial == io_jpeg_nsf_serial();
    char folder[RAZERIR_PATH_SIZE] = "";
    for (int average = 0; average < 2; average++) {
        char path[RAZERIR_PATH_SIZE];
        // a composite written now, or written before without its analysis
        const bool written = io_jpeg_nsffini(average) != 0;
        if ((!written && !analysis_due(average)) || !io_jpeg_nsfpath(average, path, sizeof path))
            continue;
        if (!held) {
            SLOG("DasPanelStopNfy", SLOG_WARNING, "<%s>: no record of the run, no analysis", path);
            s_iNsfAnalysisDue[average] = 0;
            io_path_dir(path, folder, sizeof folder);
            continue;
        }
        // a copy: the write may not change what a next try writes
        auto composite = std::make_unique<ZO_INFO>(*s_nsf.record);
        ZO_IMG_STATE state = s_nsf.state;
        const bool saved = zo_prepare_and_write("DAS Stop", path, &s_nsf.annotations,
                                                composite.get(), &state) == 0;
        s_iNsfAnalysisDue[average] = saved ? 0 : io_jpeg_nsf_serial();
        if (saved) io_path_dir(path, folder, sizeof folder);
    }
    if (!folder[0]) return;
    std::string said = folder; // one separator between folders
    for (size_t at; (at = said.find("//")) != std::string::npos;)
        said.erase(at, 1);
    zo_status_text("NSF composites written in %s", said.c_str());
}

// das_target: the path (in path, of size bytes) where a finish of the
// run's strip composite writes: its image, still being built or held since
// its write failed, or, beside an image written before, its analysis (the
// composite not finished yet, or its analysis not written). False when a
// finish writes nothing.
bool das_target(char* path, size_t size) {
    if (io_jpeg_das_target(path, size)) return true;
    return (zo_elisa_composite_cells() || zo_elisa_composite_written() == 0) &&
           io_jpeg_daspath(path, size);
}

// nsf_target: the same for the NSF composite average (1) or maximum (0)
// as Stop writes it: its image, or the analysis still due beside it.
bool nsf_target(int average, char* path, size_t size) {
    if (io_jpeg_nsf_target(average, path, size)) return true;
    return analysis_due(average) && io_jpeg_nsfpath(average, path, size);
}

// settled: an image open where a finish of the run's composites is about
// to write (the strip composite's; with nsf also the NSF composites') is
// settled first, as before any replace of it (zo_settle_image_at). False
// when the user kept it: the finish then writes nothing, and the run keeps
// the button that finishes it.
bool settled(const char* tag, bool nsf) {
    char path[RAZERIR_PATH_SIZE];
    if (das_target(path, sizeof path) && !zo_settle_image_at(path, tag)) return false;
    for (int average = 0; nsf && average < 2; average++)
        if (nsf_target(average, path, sizeof path) && !zo_settle_image_at(path, tag)) return false;
    return true;
}

// say_not_analysed: a run at its end names the strips it has no results
// for, and why.
void say_not_analysed() {
    std::string list;
    const BLOT_HDR* h = zo_elisa_composite_hdr();
    for (int n = 0; h && n < h->num_rows; n++) {
        const int why = zo_elisa_composite_why(n);
        const COMPOSITE_ROW* row = zo_elisa_composite_row(n);
        if (why == ELISA_ANALYSED || !row) continue;
        char line[400];
        std::snprintf(line, sizeof line, "Strip %d (%s, %s): not analysed: %s\n", n + 1,
                      row->layout, row->patient, zo_elisa_not_analysed_text(why));
        list += line;
    }
    if (list.empty()) return;
    SLOG("zo_elisa_composite_finish", SLOG_WARNING, "strips without results:\n%s", list.c_str());
    mh_alert(MH_ALERT_INFO, "The run is done; these strips have no results:\n%s", list.c_str());
}

// status_shows: the status line shows text.
bool status_shows(const char* text) {
    char shown[512] = "";
    ND_WIDGET status = zo_get_status_line();
    if (status) ndtkit_widget_text(status, shown, sizeof shown);
    return std::strcmp(shown, text) == 0;
}

// stop_writes: Stop has a composite to write: the strip composite's image
// or analysis, or an NSF composite's.
bool stop_writes() {
    char path[RAZERIR_PATH_SIZE];
    return das_target(path, sizeof path) || nsf_target(0, path, sizeof path) ||
           nsf_target(1, path, sizeof path);
}

void stop() {
    if (!settled("DAS Stop", true)) return;
    s_bManual = 0;
    s_iHeldStrip = -1;
    const bool unwritten = zo_elisa_composite_unwritten();
    // a Stop that finds nothing to write says so, rather than go silently
    // (the panel would go as after a Stop that wrote the run's composites)
    const bool writes = stop_writes();
    // the composite image, when it is still being built or could not be
    // written before (a failed write is said there); a composite not
    // finished yet is finished on what the image holds, and one whose
    // files were not written is written again
    io_jpeg_dasfini();
    char image[RAZERIR_PATH_SIZE];
    if ((zo_elisa_composite_cells() || zo_elisa_composite_written() == 0) &&
        io_jpeg_daspath(image, sizeof image))
        zo_elisa_composite_finish("DAS Stop", run_record(), COMPOSITE_STOPPED);
    stop_nsf();
    tesk_cancel();
    // the panel goes with what it offered (a run past its last image keeps
    // it through a cancel; a composite still unwritten brings Stop back)
    ndvgm_hide(S_daspanel_ptr);
    // the stopped run leaves nothing to step through, but a composite it
    // could not write is kept with Stop, which writes it once it can
    if (S_tesk_ptr) S_tesk_ptr->iNumImages = 0;
    zo_DasPanelVisible("DasPanelStopNfy", 0, 0, 0, 0);
    if (zo_elisa_composite_unwritten())
        zo_status_text("%s", kStopAgain);
    else if (!writes)
        zo_status_text("%s", kStopNothing);
    else if (unwritten && status_shows(kStopAgain))
        zo_status_clear(); // said before, no longer true (where they went stays)
}

// reopen_strip: the replacing sequence's choice: the strip image at the
// path arg, as the run imported it.
int reopen_strip(void* arg) {
    ZO_INFO* info = zo_get_info_ptr();
    ndcore_strlcpy(info->img_path, (const char*)arg, sizeof info->img_path);
    io_path_file(info->img_path, info->img_name, sizeof info->img_name);
    return 1;
}

// strip_open: the run's strip index is the image open, so that Manual
// draws its grid on it. An image the user opened or acquired since (an
// earlier composite, a scan) is not the strip: it is settled as before any
// replace of it (its changes asked about; Cancel keeps it and Manual does
// nothing), and the strip, as the run imported it, is opened in its place.
// STRIP_NOT_OPEN when the strip is not open: kept out, not imported, or
// not opened (said).
enum { STRIP_NOT_OPEN, STRIP_OPEN, STRIP_REOPENED };
int strip_open(int index) {
    char path[RAZERIR_PATH_SIZE], name[RAZERIR_PATH_SIZE];
    int dots = 0;
    const bool imported =
        zo_elisa_dasalready_info(index, path, sizeof path, name, sizeof name, &dots) && path[0];
    if (ZO_INFO* own = run_record())
        if (!imported || std::strcmp(own->img_path, path) == 0) return STRIP_OPEN;
    if (!imported) {
        SLOG("DasPanelManual", SLOG_ERROR, "strip %d not imported: nothing to draw on", index);
        mh_alert(MH_ALERT_ERROR,
                 "Strip %d has not been imported by the run: its grid cannot be drawn by hand.",
                 index + 1);
        return STRIP_NOT_OPEN;
    }
    SLOG("DasPanelManual", SLOG_DETAIL4, "strip %d <%s> brought back", index, path);
    if (zo_bring_in_image(zo_get_main_window(), "Manual", reopen_strip, path, 1) != ZO_OPEN_DONE)
        return STRIP_NOT_OPEN;
    s_bOpenInTesk = 1; // the run's own strip again
    return STRIP_REOPENED;
}

// regrid: strip index, opened again for Manual, set up as the run's grid
// step set it up (its labels, its width narrowed to the strip's end, its
// candidate dots), so that it is drawn, reported and pictured as it would
// be in place. A strip the run gridded gets its automatic grid back, as
// it has it in place: Cancel reports and pictures it with that grid, and
// Done draws over it. A strip the run left without a grid (its automatic
// grid failed, or no layout was chosen) stays without one. The outcome
// was said when the run first gridded the strip: nothing is sent now.
void regrid(ZO_INFO* info, int index) {
    if (zo_elisa_spots("DasPanelManual", info) == -1) return;
    zo_elisa_filter(info);
    const int why = zo_elisa_composite_why(index);
    if (why != ELISA_ANALYSED && why != ELISA_NOT_REPORTED) return;
    const int failed = built(info, 1, 1);
    if (failed == 0) return;
    SLOG("DasPanelManual", SLOG_WARNING, "strip %d not gridded again (%d)", index, failed);
    if (info->define_grid_done || info->blot_grid) discard(info);
}

void manual() {
    // a reported run's plan holds the composite: no strip to draw
    if (tesk_plan_is_dasreport()) {
        SLOG("DasPanelManual", SLOG_WARNING, "the run was reported: no strip to draw");
        return;
    }
    int index = (int)curr_image();
    if (S_tesk_mode != TESK_MODE_NONE) index = back(1);
    const int open = strip_open(index);
    if (open == STRIP_NOT_OPEN) return;
    s_bManual = 1;
    s_iHeldStrip = -1;
    if (S_tesk_ptr) S_tesk_ptr->iCurrImage = (uint32_t)index;
    step_to(index);
    if (open == STRIP_REOPENED) regrid(zo_get_info_ptr(), index);
    if (S_tesk_mode == TESK_MODE_NONE) tesk_restart("DasPanelManual", index);
    S_tesk_mode = TESK_MODE_NONE;
    zo_dasgrid_activate(zo_get_main_window(), s_iElisaDots);
}

void previous() {
    s_bManual = 0;
    const int index = back(S_tesk_mode != TESK_MODE_NONE ? 2 : 1);
    // a strip whose automatic grid failed comes back as it is, for Manual
    s_iHeldStrip = index;
    tesk_restart("DasPanelPrevious", index);
    step_to(index);
    S_curr_op = 0;
    tesk_dispatch("Start");
}

void next() {
    s_bManual = 0;
    s_iHeldStrip = -1;
    ui_rep_close_wins();
    S_curr_op = 0;
    tesk_dispatch("Start");
}

// write_again: the run's composite, finished but not written whole (its
// image or its analysis), is written again, as its first finish would
// have written it; 1 when it is now written. A write that fails again is
// said by its writer; nothing held to write is said here.
int write_again() {
    const bool held = io_jpeg_das_unwritten() != 0;
    io_jpeg_dasfini();
    char image[RAZERIR_PATH_SIZE];
    if (io_jpeg_daspath(image, sizeof image))
        zo_elisa_composite_finish("DAS Report", nullptr, COMPOSITE_AGAIN);
    else if (!held)
        return 0; // no image to write, nothing said
    if (zo_elisa_composite_written() == 1) return 1;
    zo_status_text("%s", kReportAgain);
    return -1;
}

void report(int both) {
    char path[RAZERIR_PATH_SIZE];
    zo_razerir_tvxpath(path, sizeof path);
    // the run's results go to the host under the run's job, which an image
    // opened since only set aside; without a job (none read since, or the
    // last one refused) nothing could name the strips' patients and assays
    if (!zo_XML_job_back()) {
        SLOG("DasPanelReport", SLOG_ERROR, "no job: <%s> not reported", path);
        mh_alert(MH_ALERT_ERROR, "%s", kNoJob);
        return;
    }
    // only a composite this run wrote whole is its result: an earlier one of
    // the job, kept when this one could not be written, is not reported; a
    // composite not written (a full disk, a folder that could not be
    // written) is written again first
    int written = zo_elisa_composite_written();
    if (written == 0) {
        if (!settled("DAS Report", false)) return;
        const int again = write_again();
        if (again == -1) return; // said
        written = again;
    }
    if (written != 1) {
        SLOG("DasPanelReport", SLOG_ERROR, "the run's composite <%s> was not written (%d)", path,
             written);
        // named by the file that was not written: its image or its analysis
        const char* file = zo_elisa_composite_not_written();
        if (written == 0)
            mh_alert(MH_ALERT_ERROR, "%s:\n%s\nThe run's results cannot be reported without it.",
                     file[0] ? file : path, ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
        else
            mh_alert(MH_ALERT_ERROR,
                     "%s:\nThe run's composite was not finished: its results cannot be reported.",
                     path);
        return;
    }
    tesk_clear_ops();
    ui_rep_close_wins();
    tesk_load_dasreport(path);
    // the run's last strip is done with (the report run drops it without a
    // question); an image the user opened since is not the run's and stays
    // as it is: it is asked about only when the user changed it
    if (ZO_INFO* own = run_record()) tesk_clean(own);
    ndvgm_flush();
    S_bDASReportBoth = both;
    S_tesk_mode = tesk_mode_for_analysis(zo_analysis_mode());
    tesk_dispatch("Start");
}

// button: the hover help and the press of a DAS panel button.
int button(ND_WIDGET w, int message, const char* help, void (*press)()) {
    switch (message) {
    case MSG_ENTER: {
        ndvgm_set_focus(w);
        const int rc = ndtkit_button_default(w, message);
        if (!zo_get_info_ptr()->busy && !zo_status_in_use()) zo_status_text("%s", help);
        return rc;
    }
    case MSG_LEAVE: {
        // only the button's own help goes: what a press said stays
        const int rc = ndtkit_button_default(w, message);
        char shown[256] = "";
        ND_WIDGET status = zo_get_status_line();
        if (status) ndtkit_widget_text(status, shown, sizeof shown);
        if (!zo_get_info_ptr()->busy && std::strcmp(shown, help) == 0) zo_status_clear();
        return rc;
    }
    case MSG_PRESS:
        // every button acts on the run, under the run's job
        zo_XML_job_back();
        press();
        return 1;
    default:
        return ndtkit_button_default(w, message);
    }
}

// ---------------------------------------------------------------------------
// The cut-off panel

enum { kOk = 0, kCancel = 1, kApdSlider = 2, kImcSlider = 6, kMkgSlider = 10 };
enum { CUTOFF_MIN = 100, CUTOFF_STEP = 5 };

ZO_INFO* s_pCutoffInfo = nullptr;

int code_of(int value) {
    return (value - CUTOFF_MIN) / CUTOFF_STEP;
}

void show_readout(ND_WIDGET slider, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", code_of(value) * CUTOFF_STEP + CUTOFF_MIN);
    ND_WIDGET window = ndvgm_window_of(slider);
    const int index = ndres_child(window, kApdSlider) == slider   ? kApdSlider
                      : ndres_child(window, kImcSlider) == slider ? kImcSlider
                                                                  : kMkgSlider;
    ndtkit_text_set(ndres_child(window, index + 1), text);
}

int slider(ND_WIDGET w, int message) {
    const int rc = ndtkit_slider_default(w, message);
    if (message == MSG_PRESS) show_readout(w, ndtkit_slider_get_value(w));
    return rc;
}

int S_DP_ADSliderNfy(ND_WIDGET w, int message) {
    return slider(w, message);
}
int S_DP_IMCSliderNfy(ND_WIDGET w, int message) {
    return slider(w, message);
}
int S_DP_MKGSliderNfy(ND_WIDGET w, int message) {
    return slider(w, message);
}

int S_DP_CancelNfy(ND_WIDGET w, int message) {
    if (message != MSG_PRESS) return ndtkit_button_default(w, message);
    ndvgm_window_end_modal(w, 0);
    if (S_tesk_mode != TESK_MODE_NONE) tesk_cancel();
    return 1;
}

int32_t* code_field(ZO_INFO* info, int index) {
    return index == kApdSlider   ? &info->ADcutoff
           : index == kImcSlider ? &info->IMCcutoff
                                 : &info->MKGcutoff;
}

void cutoff_init(ND_WIDGET window) {
    for (int index : {kApdSlider, kImcSlider, kMkgSlider}) {
        ND_WIDGET s = ndres_child(window, index);
        const int value = *code_field(s_pCutoffInfo, index) * CUTOFF_STEP + CUTOFF_MIN;
        ndtkit_slider_set_range(s, CUTOFF_MIN, CUTOFF_MIN + ELISA_CUTOFF_CODE_MAX * CUTOFF_STEP);
        ndtkit_slider_set_value(s, value);
        show_readout(s, value);
    }
}

void cutoff_read(ND_WIDGET window) {
    for (int index : {kApdSlider, kImcSlider, kMkgSlider})
        *code_field(s_pCutoffInfo, index) =
            code_of(ndtkit_slider_get_value(ndres_child(window, index)));
}

const ZO_PANEL_CHILD kCutoffChildren[] = {{kOk, PButOkNfy},
                                          {kCancel, S_DP_CancelNfy},
                                          {kApdSlider, S_DP_ADSliderNfy},
                                          {kImcSlider, S_DP_IMCSliderNfy},
                                          {kMkgSlider, S_DP_MKGSliderNfy}};

} // namespace

void zo_nsf_hold_run_record() {
    ZO_INFO* info = run_record();
    if (!info) {
        SLOG("zo_nsf_hold_run_record", SLOG_DETAIL4, "the image open is not the run's: kept");
        return;
    }
    const IH_IMAGE* img = info->img_ptr;
    CM_OBJ* annotations = ui_illus_list_copy(img ? img->cm_obj_list_head : nullptr);
    if (img && img->cm_obj_list_head && !annotations) {
        SLOG("zo_nsf_hold_run_record", SLOG_ERROR, "no memory: the record held before is kept");
        return;
    }
    // the composite's record as Stop makes it: the run's settings and
    // state, every block left with the run's record
    auto record = std::make_unique<ZO_INFO>(*info);
    ZO_IMG_STATE state{};
    zo_nsf_compositefini("zo_nsf_hold_run_record", info, record.get(), &state);
    record->curr_spot = nullptr; // not the record's own, and gone with its image
    ui_illus_list_free(s_nsf.annotations.cm_obj_list_head);
    s_nsf.annotations = IH_IMAGE{};
    s_nsf.annotations.cm_obj_list_head = s_nsf.annotations.cm_obj_list_tail = annotations;
    for (CM_OBJ* o = annotations; o && o->next; o = o->next)
        s_nsf.annotations.cm_obj_list_tail = o->next;
    s_nsf.record = std::move(record);
    s_nsf.state = state;
    s_nsf.serial = io_jpeg_nsf_serial();
    SLOG("zo_nsf_hold_run_record", SLOG_DETAIL4, "<%s> held for run %d", info->img_path,
         s_nsf.serial);
}

void zo_das_next(const char* caller) {
    SLOG("zo_das_next", SLOG_ENTRY, "%s", caller ? caller : "");
    // as the button does: the run goes on under its own job
    zo_XML_job_back();
    next();
}

void zo_elisa_report_unwritten(const char* file) {
    SLOG("zo_elisa_report_unwritten", SLOG_ERROR, "<%s> not written", file ? file : "");
    mh_alert(MH_ALERT_ERROR, "%s:\n%s\n%s", file ? file : "", ui_msg(UI_MSG_IMAGE_WRITE_FAILED),
             kReportAgain);
    tesk_report_unwritten("zo_elisa_report_unwritten");
}

int zo_elisa_composite_unwritten() {
    return io_jpeg_das_unwritten() != 0 || zo_elisa_composite_written() == 0 ||
           io_jpeg_nsf_unwritten() != 0 || nsf_analysis_due();
}

void zo_elisa_composite_finish(const char* tag, ZO_INFO* info, int how) {
    SLOG("zo_elisa_composite_finish", SLOG_ENTRY, "%s, how %d, %s", tag ? tag : "", how,
         info ? "the run's record" : "held");
    ZO_INFO* composite = zo_elisa_composite_info();
    ZO_IMG_STATE* state = zo_elisa_composite_state();
    const bool first = zo_elisa_composite_cells() != nullptr;
    // a composite finished before is finished again from what the run
    // held, so that it is written as its first finish would have written it
    zo_elisa_compositefini(tag, first ? info : nullptr, composite, state);
    if (!composite || !state || !composite->blot_hdr) {
        SLOG("zo_elisa_composite_finish", SLOG_EXIT, "no composite");
        return;
    }
    BLOT_HDR* h = composite->blot_hdr;
    if (how == COMPOSITE_STOPPED && first && h->num_rows > 1) h->num_rows--;
    // the strips without results are said at the run's end whatever
    // becomes of the composite's files, which are said on their own
    if (how == COMPOSITE_END) say_not_analysed();
    char path[RAZERIR_PATH_SIZE], image[RAZERIR_PATH_SIZE];
    zo_razerir_tvxpath(path, sizeof path);
    // the analysis goes only beside the image it describes: a composite
    // image that was not written (said when it failed) leaves an earlier
    // composite of the job in place, which must keep its own
    if (!io_jpeg_daspath(image, sizeof image)) {
        SLOG("zo_elisa_composite_finish", SLOG_EXIT, "no composite image: no analysis written");
        zo_elisa_composite_set_written(0, path);
        tesk_not_written(path);
        return;
    }
    if (zo_prepare_and_write(tag, path, zo_elisa_composite_labels(), composite, state) != 0) {
        char root[RAZERIR_PATH_SIZE], zo[RAZERIR_PATH_SIZE + 8];
        const char* file = path;
        if (io_pathname_root(root, sizeof root, path) &&
            io_analysis_name(zo, sizeof zo, root, AP_TARVEX))
            file = zo;
        SLOG("zo_elisa_composite_finish", SLOG_EXIT, "<%s> not written", file);
        zo_elisa_composite_set_written(0, file);
        tesk_not_written(file);
        return;
    }
    zo_elisa_composite_set_written(1, nullptr);
    SLOG("zo_elisa_composite_finish", SLOG_EXIT, "written");
}

int zo_elisa_define_grid_control(ND_WIDGET window, int in_tesk, ZO_INFO* info) {
    SLOG("zo_elisa_define_grid_control", SLOG_ENTRY, "in_tesk %d, manual %d", in_tesk, s_bManual);
    if (!info) return 0;
    int chosen = 0, manual_choice = 0;
    if (!in_tesk) {
        if (!zo_activate_chlayout(window, 0, "", &manual_choice)) return 0;
        chosen = 1;
        if (!found(info, 0, "DAS Grid failed #1")) return 0;
        if (manual_choice) {
            if (!manual_panel(window, info)) return 0;
            discard(info);
            return zo_elisa_create_manual(info) ? 1 : 0;
        }
        return automatic(info, 0, chosen);
    }
    if (held()) return hold(info);
    if (zo_elisa_layout_found()) {
        if (s_bManual) {
            // the run waits while the grid is drawn: Done or Cancel resume it
            tesk_control(1);
            discard(info);
            if (!manual_panel(window, info)) {
                tesk_control(0);
                return 0;
            }
            tesk_dispatch("DAS Grid after dasgrid_activate");
            return zo_elisa_create_manual(info) ? 1 : 0;
        }
        if (!found(info, 1, "DAS Grid failed #3")) return 0;
        return automatic(info, 1, 1);
    }
    char format[UI_LANG_TEXT_SIZE];
    ui_lang_string(LANG_NO_LAYOUT, "No entry in Layout DB for %s", format, sizeof format);
    mh_alert(MH_ALERT_INFO, format, zo_elisa_curr_assay_id());
    if (!zo_activate_chlayout(window, 1, zo_elisa_curr_assay_id(), &manual_choice)) {
        SLOG("zo_elisa_define_grid_control", SLOG_EXIT, "layout selection canceled, 0");
        mh_alert(MH_ALERT_INFO, "%s", "User canceled Layout selection. Cannot analyze this sample");
        zo_inval_img("user canceled layout selection");
        // the run goes on without this strip, as after a failed try
        skip(info, ELISA_NO_LAYOUT, "user canceled layout selection");
        tesk_dispatch("DAS Layout canceled");
        return 0;
    }
    if (!found(info, 1, "DAS Grid failed #2")) return 0;
    return automatic(info, 1, 1);
}

int DasPanelPrevious(ND_WIDGET w, int message) {
    char text[UI_LANG_TEXT_SIZE];
    ndtkit_button_set_text(w, ui_lang_string(LANG_PREVIOUS, "Previous", text, sizeof text));
    return button(w, message, "Re-process previous Dot/Line sample", previous);
}
int DasPanelNextNfy(ND_WIDGET w, int message) {
    return button(w, message, "Process Next Dot/Line sample", next);
}
int DasPanelStopNfy(ND_WIDGET w, int message) {
    return button(w, message, "Stop processing Elisa samples", stop);
}
int DasPanelManual(ND_WIDGET w, int message) {
    return button(w, message, "Manually position Grid", manual);
}
int DasPanelReport(ND_WIDGET w, int message) {
    return button(w, message, "Report Elisa Results", [] { report(0); });
}
int DasPanelReportBoth(ND_WIDGET w, int message) {
    return button(w, message, "Report Elisa Results", [] { report(1); });
}

int zo_das_positive_activate(ND_WIDGET window, ZO_INFO* info, int bInTesk) {
    SLOG("zo_das_positive_activate", SLOG_ENTRY, "in run %d", bInTesk);
    if (!info) return 0;
    s_pCutoffInfo = info;
    const int ok = zo_panel_modal_window(window, "das_positive", nullptr, kCutoffChildren,
                                         cutoff_init, cutoff_read, 50, 50);
    s_pCutoffInfo = nullptr;
    if (ok && bInTesk) tesk_dispatch("DAS Positive OK");
    return ok;
}
