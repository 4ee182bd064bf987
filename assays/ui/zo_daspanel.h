// zo_daspanel.h - the strip (DAS) workflow buttons of the main window's DAS
// panel: previous, next, stop, manual, report and report with image.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ZO_INFO;

// s_bManual: set by the Manual button, cleared by Previous, Next and Stop,
// and when a strip run starts; while set every grid definition of the run
// opens the manual grid.
extern int32_t s_bManual;
// S_bDASReportBoth: set by ReportBoth, cleared by Report; the composite
// report run then also writes its second report.
extern int32_t S_bDASReportBoth;

// The callbacks of the DAS panel's push buttons 0 to 5.
int DasPanelPrevious(ND_WIDGET button, int message);
int DasPanelNextNfy(ND_WIDGET button, int message);
int DasPanelStopNfy(ND_WIDGET button, int message);
int DasPanelManual(ND_WIDGET button, int message);
int DasPanelReport(ND_WIDGET button, int message);
int DasPanelReportBoth(ND_WIDGET button, int message);

// zo_das_next: what the panel's Next does, for another road to it (caller
// names it): the run waiting between its strips or NSF images goes on
// with the next one, which the run imports itself.
void zo_das_next(const char* caller);

// How a run's strip composite is finished: at the run's end (its last
// strip reported, or its grid failed), by Stop, or again after a strip was
// drawn by hand once it was finished.
enum { COMPOSITE_END = 0, COMPOSITE_STOPPED = 1, COMPOSITE_AGAIN = 2 };

// zo_elisa_composite_finish: finishes the run's strip composite and writes
// its analysis beside the composite image: the one place that does it,
// however the run ends. info is the run's own record (the strip the run is
// on), or null when the image open is not the run's: its labels,
// annotations and image state are then those the run held
// (zo_elisa_compositefini), and so are a finish's tried again, whatever
// info is, so that it writes what its first finish would have written.
// The image open is never changed.
// how COMPOSITE_STOPPED takes the last row off a composite of more than
// one, as Stop does; a composite finished before (a strip drawn by hand
// since) is finished and written again. The composite is marked written,
// or not written with the file that was not (the composite image when it
// was not written, which its writer said; else its analysis, which
// zo_prepare_and_write said); in a run that file is also kept for the
// list said when the run is done. A finish at the end (COMPOSITE_END)
// names in an alert the strips without results and why, whether or not
// the composite could be written. Nothing without a composite.
void zo_elisa_composite_finish(const char* tag, ZO_INFO* info, int how);

// zo_elisa_composite_unwritten: 1 while the strip composite a run finished,
// or that Stop was finishing, or an NSF composite that Stop was writing, is
// held because it could not be written (its image or its analysis). A
// stopped run keeps Stop for it: Stop writes it once it can be written.
int zo_elisa_composite_unwritten();

// zo_nsf_hold_run_record: when the image open is the run's own (brought
// in by the run), holds from its record what Stop writes with each NSF
// composite of the run: the settings, the image state and the annotations.
// The import of each image of an NSF run and the run's end hold it; Stop
// writes from nothing else, so that an image the user opens meanwhile
// never lends the composites its labels. Nothing for another image.
void zo_nsf_hold_run_record();

// zo_elisa_report_unwritten: the run's result document or text result,
// file, could not be written by the report of the run's composite: one
// error alert names it and says that Report tries again, and the report
// run ends with the DAS panel still offering Report, so that the run is
// reported once the cause is gone rather than run again.
void zo_elisa_report_unwritten(const char* file);

// zo_das_positive_activate: the modal positive cut-off panel owned by
// window; bInTesk is 1 while a batch run goes on. Non-zero when confirmed.
int zo_das_positive_activate(ND_WIDGET window, ZO_INFO* info, int bInTesk);
