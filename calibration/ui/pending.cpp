// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "calibration/ui/cal_auto.h"
#include "calibration/ui/im_calib.h"
#include "core/sl_code.h"

// Stands in for calibration from image regions: clicks are ignored and
// nothing is drawn.
void calibrate_mousemove(ND_WIDGET, ND_POINT*, ZO_INFO*) {}
void calibrate_mouseclick(ND_PIXMAP, ND_WIDGET, ND_WIDGET, ND_POINT*, ZO_INFO*, int, int) {}
void zo_calib_annotate(ND_WIDGET, ZO_INFO*) {}

// Stands in for the scanner's calibration sets: automatic calibration is
// off and there is no wedge annotation to draw or to switch off.
int InitCalandEquData() {
    SLOG("InitCalandEquData", SLOG_WARNING, "not built yet, FALSE");
    return 0;
}
void SetAutoCalibrate(int) {}
void cal_auto_Annotate(ND_WIDGET, IH_IMAGE*) {}
void cal_auto_clearAnnotate() {}
