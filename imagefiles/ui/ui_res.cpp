// ui_res.cpp - the resolution dialog, window "ui_res_win" of module
// "ui_res" (see ui_res.h).
//
// Children by index: 0 text field (X dpi, width in mm, or the default dpi;
// captioned); 1 text field (Y dpi or height in mm; captioned); 2 OK; 3
// Cancel, labelled "Default" for the TIFF import's question; 4 the unit
// prompt; 5 the millimetre toggle; 6 the general prompt.
//
// Kept for the life of the process: the X and Y dpi texts ("300" at first),
// the width and height texts in millimetres (empty at first) and the unit
// of the last run. Numbers are read with '.' whatever the locale
// (kx_valok and strtod under the "C" numeric locale the toolkit sets).
//
// What is typed is taken whole or not at all: blanks around a number are
// allowed, but a text such as "1,200" or "2 400" is never read as its
// leading digits. Without an image the default resolution is a whole number
// of dots per inch from 1 to 25,400 (a pixel of 1 um); anything else is
// refused aloud and the default stays. The Resolution command on an image
// refuses a field that is not a number in the same way and leaves the
// image's resolution alone; the TIFF import's question keeps its own rule
// (a field that is not a number gives 300, the value it shows). The dialog
// tells its caller which fields were confirmed as shown: not edited by the
// user and still holding what it put there (a shown dpi is rounded:
// confirmed untouched it is no request for that rounded value, but typed
// anew, even as the same figure, it is).

#include "imagefiles/ui/ui_res.h"

#include "core/kx_valok.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum { RS_X = 0, RS_Y = 1, RS_OK = 2, RS_CANCEL = 3, RS_UNIT = 4, RS_MM = 5, RS_PROMPT = 6 };

constexpr double MIN_DPI = 1.0;
constexpr double MAX_DPI = 4799.5;
constexpr double START_DPI = 300.0;
constexpr double MM_PER_INCH = 25.4;
constexpr int FIELD_BYTES = 8; // the most of a field that is read
constexpr long MIN_DEFAULT_DPI = 1, MAX_DEFAULT_DPI = 25400; // whole dpi, 25.4 mm .. 1 um
constexpr size_t DEFAULT_FIELD_BYTES = 256; // what the default's field is read into

// The refusals of a text that cannot be taken: %s the text as typed.
const char* const DEFAULT_REFUSED = "The default resolution is a whole number of dots per inch "
                                    "from 1 to 25,400, such as 300, written without separators: "
                                    "\"%s\" is not one.\nThe default resolution stays %d dpi.";
const char* const DPI_REFUSED = "The resolution is a number of dots per inch, such as 300 or "
                                "150.5, written without separators: \"%s\" is not one.\nThe "
                                "image's resolution is not changed.";
const char* const MM_REFUSED = "The width and height are numbers of millimetres above 0, such as "
                               "25.4, written without separators: \"%s\" is not one.\nThe "
                               "image's resolution is not changed.";

const char* const DPI_PROMPT = "Please specify X-resolution and Y-resolution\nvalues in dots per "
                               "inch (dpi)";
const char* const MM_PROMPT = "Please specify the dimensions of the image\nin millimeters (mm)";
// The general prompt above the fields. The unit prompt below them already
// asks for the values, so the TIFF's question says here why it is asked.
const char* const NO_RES_PROMPT = "This image file does not give its resolution.\nPress Default "
                                  "to import it with the default pixel size.";
const char* const DEFAULT_RES_PROMPT = "Please specify the default resolution\nin dots per inch "
                                       "(dpi)";

int bImageVisible = 0;
char s_cXdpi[32] = "300", s_cYdpi[32] = "300"; // the dpi texts
char s_cWidth[32] = "", s_cHeight[32] = "";    // the millimetre texts
int s_bMillimetres = 0;
ND_WIDGET s_win = nullptr;
// what fields 0 and 1 were last given by the dialog, in the unit shown
std::string s_shown[2];

// show_text: field index shows text.
void show_text(int index, const char* text) {
    ndtkit_text_set(ndres_child(s_win, index), text);
    s_shown[index] = text;
}

// show_unit: captions, texts and unit prompt of the dpi or millimetre mode.
void show_unit(bool mm) {
    ND_WIDGET x = ndres_child(s_win, RS_X), y = ndres_child(s_win, RS_Y);
    ndtkit_text_set_caption(x, mm ? "Width in mm:" : "X dpi:");
    ndtkit_text_set_caption(y, mm ? "Height in mm:" : "Y dpi:");
    show_text(RS_X, mm ? s_cWidth : s_cXdpi);
    show_text(RS_Y, mm ? s_cHeight : s_cYdpi);
    ndtkit_label_set_text(ndres_child(s_win, RS_UNIT), mm ? MM_PROMPT : DPI_PROMPT);
    s_bMillimetres = mm;
}

int ResUnitNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_ACTIVATE) show_unit(ndtkit_toggle_get(w) != 0);
    return ndtkit_button_default(w, message);
}

// field: the first FIELD_BYTES bytes of a field's text into out.
void field(int index, char* out, size_t size) {
    char text[FIELD_BYTES + 1];
    ndtkit_text_get(ndres_child(s_win, index), text, sizeof text);
    ndcore_strlcpy(out, text, size);
}

// trimmed: text without the blanks and tabs around it.
std::string trimmed(const char* text) {
    std::string t = text ? text : "";
    const size_t first = t.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return t.substr(first, t.find_last_not_of(" \t") - first + 1);
}

// number: the value of text when, blanks around it aside, it is a number.
bool number(const char* text, double* v) {
    const std::string t = trimmed(text);
    if (!kx_valok(t.c_str())) return false;
    *v = std::strtod(t.c_str(), nullptr);
    return true;
}

// positive: the value of text when it is a number above 0.
bool positive(const char* text, double* v) {
    return number(text, v) && *v > 0;
}

// whole_dpi: the default resolution text names, a whole number from
// MIN_DEFAULT_DPI to MAX_DEFAULT_DPI with blanks around it allowed; -1 for
// any other text (a sign, a point, a separator, a letter, nothing).
long whole_dpi(const char* text) {
    const std::string t = trimmed(text);
    if (t.empty()) return -1;
    long d = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return -1;
        d = std::min(d * 10 + (c - '0'), MAX_DEFAULT_DPI + 1); // no overflow however long
    }
    return d >= MIN_DEFAULT_DPI && d <= MAX_DEFAULT_DPI ? d : -1;
}

double clamp_dpi(double d) {
    return d < MIN_DPI ? MIN_DPI : d > MAX_DPI ? MAX_DPI : d;
}

// as_shown: 1 when the user left field index as the dialog last showed it:
// not edited, and holding that text (read whole, not cut as the value is).
int as_shown(int index) {
    ND_WIDGET f = ndres_child(s_win, index);
    char text[DEFAULT_FIELD_BYTES];
    ndtkit_text_get(f, text, sizeof text);
    return !ndtkit_text_edited(f) && std::strlen(text) + 1 < sizeof text &&
           trimmed(text) == trimmed(s_shown[index].c_str());
}

} // namespace

int ui_res_activate(ND_WIDGET owner, double* x_dpi, double* y_dpi, int convert, int width,
                    int height, int bImage, int* iDefaultRes, int* shown) {
    if (shown) *shown = 0;
    SLOG("ui_res_activate", SLOG_ENTRY, "convert %d, %d x %d, image %d, dpi %.1f %.1f", convert,
         width, height, bImage, *x_dpi, *y_dpi);
    s_win = ndvgm_load_window("ui_res", "ui_res_win");
    if (!s_win) {
        SLOG("ui_res_activate", SLOG_EXIT, "no window, 0");
        return 0;
    }
    ndres_set_callback(s_win, ModalWinNfy);
    ndres_set_callback(ndres_child(s_win, RS_OK), PButOkNfy);
    ndres_set_callback(ndres_child(s_win, RS_CANCEL), PButCancelNfy);
    ndres_set_callback(ndres_child(s_win, RS_MM), ResUnitNfy);
    if (owner) {
        ndvgm_window_set_owner(s_win, owner);
        ndvgm_window_set_auto_dispose(s_win, 1);
    }
    bImageVisible = bImage;
    s_shown[RS_X].clear();
    s_shown[RS_Y].clear();
    WIN_Init(s_win);
    ND_WIDGET fx = ndres_child(s_win, RS_X), fy = ndres_child(s_win, RS_Y);
    ND_WIDGET unit = ndres_child(s_win, RS_UNIT), mm = ndres_child(s_win, RS_MM);
    ND_WIDGET prompt = ndres_child(s_win, RS_PROMPT), cancel = ndres_child(s_win, RS_CANCEL);
    ndvgm_show(mm);
    ndvgm_show(fy);
    ndvgm_show(unit);
    ndtkit_text_set_caption(fx, "X dpi:");
    char text[32];
    if (!bImageVisible) {
        ndvgm_hide(mm);
        ndvgm_hide(fy);
        ndvgm_hide(unit);
        ndtkit_label_set_text(prompt, DEFAULT_RES_PROMPT);
        ndtkit_text_set_caption(fx, "dpi:");
        ndcore_sprintf(text, sizeof text, "%d", *iDefaultRes);
        ndtkit_text_set(fx, text);
    } else if (convert) {
        s_bMillimetres = 0;
        ndtkit_toggle_set(mm, 0);
        show_text(RS_X, "300");
        show_text(RS_Y, "300");
        ndcore_sprintf(s_cWidth, sizeof s_cWidth, "%.1lf", width * MM_PER_INCH / START_DPI);
        ndcore_sprintf(s_cHeight, sizeof s_cHeight, "%.1lf", height * MM_PER_INCH / START_DPI);
        ndtkit_label_set_text(unit, DPI_PROMPT);
        ndtkit_label_set_text(prompt, NO_RES_PROMPT);
        ndvgm_show(prompt);
        ndtkit_button_set_text(cancel, "Default");
    } else {
        // an image without a pixel size is shown at the starting dpi
        double xd = *x_dpi > 0 ? *x_dpi : START_DPI, yd = *y_dpi > 0 ? *y_dpi : START_DPI;
        if (!s_cWidth[0] || !s_cHeight[0]) {
            ndcore_sprintf(s_cWidth, sizeof s_cWidth, "%.1lf", width * MM_PER_INCH / xd);
            ndcore_sprintf(s_cHeight, sizeof s_cHeight, "%.1lf", height * MM_PER_INCH / yd);
        }
        if (!s_bMillimetres) {
            ndcore_sprintf(s_cXdpi, sizeof s_cXdpi, "%.0lf", xd);
            ndcore_sprintf(s_cYdpi, sizeof s_cYdpi, "%.0lf", yd);
        }
        show_unit(s_bMillimetres != 0);
        ndvgm_hide(prompt);
        ndtkit_toggle_set(mm, s_bMillimetres);
        ndtkit_button_set_text(cancel, "Cancel");
    }
    zo_panel_place(s_win, 75, 50, 0);
    int r = ndvgm_window_run_modal(s_win);
    double x = *x_dpi, y = *y_dpi;
    // the text refused (the dialog is gone before it is said), and how
    std::string refused;
    const char* refusal = nullptr;
    if (r == 1 && bImageVisible) {
        double vx = START_DPI, vy = START_DPI, v;
        bool x_ok, y_ok;
        const int kept =
            (as_shown(RS_X) ? UI_RES_X_AS_SHOWN : 0) | (as_shown(RS_Y) ? UI_RES_Y_AS_SHOWN : 0);
        if (!s_bMillimetres) {
            field(RS_X, s_cXdpi, sizeof s_cXdpi);
            field(RS_Y, s_cYdpi, sizeof s_cYdpi);
            if ((x_ok = number(s_cXdpi, &v))) vx = v;
            if ((y_ok = number(s_cYdpi, &v))) vy = v;
        } else {
            // a size of 0 has no resolution: the field counts as not a number
            field(RS_X, s_cWidth, sizeof s_cWidth);
            field(RS_Y, s_cHeight, sizeof s_cHeight);
            if ((x_ok = positive(s_cWidth, &v))) vx = width * MM_PER_INCH / v;
            if ((y_ok = positive(s_cHeight, &v))) vy = height * MM_PER_INCH / v;
        }
        if (convert || (x_ok && y_ok)) {
            *x_dpi = x = clamp_dpi(vx);
            *y_dpi = y = clamp_dpi(vy);
            if (shown) *shown = kept;
        } else {
            // an image's resolution is changed only to what was typed
            const char* bad = !x_ok ? (s_bMillimetres ? s_cWidth : s_cXdpi)
                                    : (s_bMillimetres ? s_cHeight : s_cYdpi);
            refused = bad;
            refusal = s_bMillimetres ? MM_REFUSED : DPI_REFUSED;
            r = 0;
        }
    } else if (r == 1) {
        // a default resolution below 1 would give no pixel size; a text is
        // taken whole (a cut one is refused, never read as its start)
        char typed[DEFAULT_FIELD_BYTES];
        ndtkit_text_get(fx, typed, sizeof typed);
        const long d = std::strlen(typed) + 1 < sizeof typed ? whole_dpi(typed) : -1;
        if (d > 0) {
            *iDefaultRes = (int)d;
        } else {
            refused = typed;
            refusal = DEFAULT_REFUSED;
            r = 0;
        }
    }
    ndvgm_window_destroy(s_win);
    s_win = nullptr;
    ndcore_sprintf(s_cXdpi, sizeof s_cXdpi, "%.1lf", x);
    ndcore_sprintf(s_cYdpi, sizeof s_cYdpi, "%.1lf", y);
    if (refusal == DEFAULT_REFUSED)
        mh_alert(MH_ALERT_ERROR, DEFAULT_REFUSED, refused.c_str(), *iDefaultRes);
    else if (refusal)
        mh_alert(MH_ALERT_ERROR, refusal, refused.c_str());
    SLOG("ui_res_activate", SLOG_EXIT, "dpi %.1f %.1f, default %d, as shown %d, %d", *x_dpi, *y_dpi,
         *iDefaultRes, shown ? *shown : 0, r == 1);
    return r == 1;
}
