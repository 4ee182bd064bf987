// zo_svc.h - small services of the main window that many commands share:
// the application's short names, the classes of report command ids, the
// image comment, the DAS panel's buttons during a batch run, the test for
// a batch run of the colony, ELISA-blot or NSF kind, and the About window.
#pragma once

#include <cstddef>

struct ZO_INFO;

// tvx_app_shortname: prefix + "ZO" + ("34" when append_version) + suffix
// into out (size bytes, cut when it does not fit). Returns out.
char* tvx_app_shortname(const char* prefix, char* out, size_t size, int append_version,
                        const char* suffix);
// tvx_app_2letter: "ZO" (upper case) or "zo" into out. Returns out.
char* tvx_app_2letter(char* out, size_t size, int upper_case);

// The classes of the report command ids: text (1111, 1114), export (every
// id but those two), table (1112, 1115), selected objects only (every id
// but 151, 1111 and 1112).
int ReportIsTextFormat(int id);
int ReportIsExportFormat(int id);
int ReportIsTableFormat(int id);
int ReportIsSelectedOnly(int id);

// zo_DasPanelVisible: shows and hides the DAS panel's buttons for the
// current batch plan (none without a plan or for a plan without images,
// but Stop alone while a stopped strip or NSF run's composite could not
// be written, zo_elisa_composite_unwritten):
// Next while an image follows the run's image, Stop when stop is
// set, Manual when manual is set (never in NSF mode), and in ELISA mode
// Report, Report with Image (both only when report is set, or when no run
// goes on and the strip run's composite was finished) and Previous
// (while an image comes before the run's image); while a run goes on the
// panel itself is shown. The run's image is the one it is at, or, while
// it waits between two images, the one just done (the plan's index then
// already names the next). caller and next are only traced. Sets
// g_bMustSaveCompositeReport on the first image of a run, clears it
// without a plan or a panel. Returns 1 when the panel exists, else 0.
int zo_DasPanelVisible(const char* caller, int next, int stop, int manual, int report);

// InTeskBlotColonyNSF: 1 while a batch run goes on in colony mode, in blot
// mode of an ELISA installation or in 2-D mode of an NSF installation.
int InTeskBlotColonyNSF(const ZO_INFO* info);
// zo_tesk_plan_ready: the plan of Tesk result id (10 bands, 11 spots, 12
// blots, 13 colonies) may start, as its menu item says: it obtains its own
// images or one is loaded (a strip or NSF run always brings its own), and
// in a colony installation it is in use. 0 for another id. The analysis
// mode and the idle state are checked apart.
int zo_tesk_plan_ready(int id, const ZO_INFO* info);
// tesk_mode_for_analysis: the TESK_MODE of an analysis mode (bands 1,
// spots 2, colonies 4, blots 3); other values come back unchanged.
int tesk_mode_for_analysis(int analysis_mode);

// zo_info_activate: shows the About window modally. Returns its modal
// result (1 OK, 0 closed).
int zo_info_activate();
