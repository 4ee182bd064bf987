// mh_alert.h - the one alert routine through which every message box of the
// system goes, and the two switches that let an unattended run go without
// any box: alerts (and status texts) are then not shown but copied to the
// out-log.
#pragma once

#include <cstddef>

// MH_ALERT_TYPE: the kinds of box and their answers.
enum MH_ALERT_TYPE {
    MH_ALERT_INFO = 0,            // an alert beep, one button; answers 1
    MH_ALERT_ERROR = 1,           // error box, one button; answers 1
    MH_ALERT_YES_NO = 2,          // Yes 2, No 1
    MH_ALERT_YES_NO_CANCEL = 3,   // No 1, Yes 2, Cancel 3
    MH_ALERT_CONTINUE_CANCEL = 4, // Continue 4, Cancel 3
};
enum { MH_NO = 1, MH_OK = 1, MH_YES = 2, MH_CANCEL = 3, MH_CONTINUE = 4 };
// MH_SUPPRESSED: what every kind answers while alerts are suppressed (for
// kinds 2 and 3 neither Yes, No nor Cancel).
enum { MH_SUPPRESSED = 4 };
// MH_TEXT_SIZE: the alert and status text buffers; longer texts are cut.
constexpr size_t MH_TEXT_SIZE = 1024;

// g_bSuppress: 1 = no alert boxes and no status-line updates.
// g_bLogMH: 1 = every alert text and suppressed status text also goes to
// the out-log. Both 0 at start; only the unattended run sets them.
extern int g_bSuppress;
extern int g_bLogMH;

// mh_alert: formats the text (cut to MH_TEXT_SIZE - 1 bytes); copies it to
// the out-log when g_bLogMH; answers MH_SUPPRESSED at once when g_bSuppress;
// otherwise shows the box of kind and returns the button pressed. A kind
// outside 0..4 shows nothing and answers 0. User data (paths, names) must
// be passed as arguments, never as the format. GUI thread only.
int mh_alert(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// mh_alert_not_written: the error alert of a file that could not be
// written, named by its path, followed by ui_msg text 243 (a full disk, a
// folder that may not be written); the out-log gets it as any alert.
void mh_alert_not_written(const char* path);

// mh_set_suppress: sets g_bSuppress and g_bLogMH.
void mh_set_suppress(int suppress, int log);
int mh_get_suppress();
int mh_get_logmh();

// mh_info_box: shows text in the toolkit's information alert under the
// same switches as mh_alert (out-log when g_bLogMH, no box when
// g_bSuppress). The failure reporters use it; text is shown as it stands.
void mh_info_box(const char* text);

// mh_outlog: writes text as one out-log line through the current writer.
void mh_outlog(const char* text);

// MH_OUTLOG: the out-log writer alerts and status texts go to; OutLogLog
// unless a test puts its own. mh_set_outlog returns the previous writer;
// null puts OutLogLog back.
using MH_OUTLOG = void (*)(const char* caller, const char* format, ...);
MH_OUTLOG mh_set_outlog(MH_OUTLOG writer);
