// vw_plan.cpp - the colony and spot options panels (see vw_plan.h).
//
// The window: 0 display (0 show toggles, 1 colour menus), 1 the batch plan
// (children 0 to 22, panels 7, 11, 13, 21), 2 the filter preferences (rows
// 2 to 4, too close 5, count 6, sort 7), 3 OK, 4 Cancel, 5 the plan set,
// 6 the plan's name, 7 in use. The set selector's entry k (0 colony, 1
// blot, 2 2-D, 3 1-D) is the record's slot 3 - k. Every text is corrected
// in place when it is validated (Enter, or the focus leaving it), so what
// OK reads is what the user saw.

#include "spots/ui/vw_plan.h"

#include "acquisition/twain_list.h"
#include "core/io_pick.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "display/ui/ui_color.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Child positions in the window's resource. The handlers address widgets by these numbers, so a
// change of order in the resource must be matched here.
enum {
    PW_DISPLAY = 0,
    PW_BATCH = 1,
    PW_FILTER = 2,
    PW_OK = 3,
    PW_CANCEL = 4,
    PW_SET = 5,
    PW_NAME = 6
};
enum { PW_IN_USE = 7 };
// Children of the batch plan, reached through batch() or from PW_BATCH. Several are containers
// with children of their own: the steps, define, finder and existing-image parts.
enum {
    B_COUNT = 0,
    B_SLIDER = 1,
    B_ROOT = 2,
    B_DELAY = 3,
    B_HOW = 4,
    B_TWAIN = 5,
    B_CHANNEL = 6,
    B_STEPS = 7,
    B_INVERT = 8,
    B_DATA_SAVE = 9,
    B_DEFINE = 10,
    B_DEFINE_PANEL = 11,
    B_DETECT = 12,
    B_FINDER = 13,
    B_EDIT = 14,
    B_FILTER = 15,
    B_REPORT = 16,
    B_OVERWRITE = 17,
    B_MARK = 18,
    B_EXIT = 19,
    B_EDIT_FILTERED = 20,
    B_EXISTING = 21,
    B_ROWS = 22,
    B_REPORT_LABEL = 27 // the label of the report choice, after the children
};
// Children of the filter preferences. F_ROW0 to F_COUNT run without a gap because row_toggle_nfy
// and initialise loop over them as rows whose child 0 is the row's toggle.
enum { F_ROW0 = 2, F_TOO_CLOSE = 5, F_COUNT = 6, F_SORT = 7 };
// The two entries of the How_obtain menu that bring up controls of their own: the existing-image
// part and the TWAIN source list.
enum { HOW_EXISTING = 2, HOW_TWAIN = 3 };
enum { SETS = 4 };

// The finder's four values: slider 2k and text 2k+1 of panel 13.
const int kFinderMin[4] = {3, 2, 1, 1};
// Together with kFinderMin this is indexed by k = 0 filter width, 1 least width, 2 size, 3
// intensity. fill, finder_text_nfy and read_back use the same order, so entry 2 holds the size to
// 1..50 in all three.
const int kFinderMax[4] = {16, 100, 50, 100};

// Module state of the running panel.
const VW_PLAN_KIND* s_kind = nullptr;
// Set by vw_plan_run before the window is built and cleared when the modal run ends. The callbacks
// use it and s_kind without a check, so they must not run outside that span.
ZO_INFO* s_info = nullptr;
int s_nsf = 0;
// Must name the set that the panels show at that moment, since store_set writes the panels to the
// slot it gives.
int s_set = 0;            // selector entry of the panels' set
// Fetched once for each run and released after it. The menu's entries are appended in this order,
// so a menu index is also an index into this array.
char** s_twain = nullptr; // the TWAIN sources' names
int s_twain_count = 0;
// Working copies of the colours while the panel is open; read moves them to the record. A panel
// kind may have at most 8 colours, as nothing checks the bound.
int32_t s_colours[8];

ND_WIDGET child(ND_WIDGET w, int a) {
    return ndres_child(w, a);
}
ND_WIDGET child(ND_WIDGET w, int a, int b) {
    return ndres_child(ndres_child(w, a), b);
}
ND_WIDGET child(ND_WIDGET w, int a, int b, int c) {
    return ndres_child(ndres_child(ndres_child(w, a), b), c);
}
// Takes whichever widget is at hand, be it the one that changed, the batch panel or the window
// itself, and goes by way of its window. That lets the rules below serve both callbacks and fill.
ND_WIDGET batch(ND_WIDGET any, int c) {
    return child(ndvgm_window_of(any), PW_BATCH, c);
}

void enable(ND_WIDGET w, bool on) {
    ndvgm_set_sensitive(w, on ? 1 : 0);
}
void visible(ND_WIDGET w, bool on) {
    if (on)
        ndvgm_show(w);
    else
        ndvgm_hide(w);
}

// The buffer starts empty, so a get that writes nothing yields an empty string, which the parsers
// below treat as no number.
std::string text_of(ND_WIDGET w) {
    char t[300] = "";
    ndtkit_text_get(w, t, sizeof t);
    return t;
}

void show_int(ND_WIDGET w, long v) {
    char t[24];
    std::snprintf(t, sizeof t, "%ld", v);
    ndtkit_text_set(w, t);
}

// parse_long: the integer a text begins with; false when it holds none.
bool parse_long(const std::string& text, long* v) {
    // Trailing characters are ignored: "12 images" gives 12, while "images" or an empty text gives
    // false and leaves v untouched.
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    long r = std::strtol(s, &end, 10);
    if (end == s) return false;
    // A number too large for long is pinned to a million of its sign, so that callers still clamp
    // it to the proper end of their range.
    if (errno == ERANGE) r = r < 0 ? -1000000 : 1000000;
    *v = r;
    return true;
}

// clamped: the text's integer held to lo..hi; a text without one reads as
// fallback.
int clamped(ND_WIDGET w, int lo, int hi, int fallback) {
    // With 1..99 and fallback 1, "150" gives 99, "-4" gives 1 and "abc" gives the fallback. The
    // fallback itself is not clamped, so callers pass one already in range.
    long v;
    if (!parse_long(text_of(w), &v)) return fallback;
    return int(std::clamp<long>(v, lo, hi));
}

// at_least_one: a count or distance text as its validation leaves it: a
// text that reads as 0 (or as nothing) is 1.
int at_least_one(ND_WIDGET w) {
    // Negative numbers become 1 too. The upper bound of a million keeps the value within int where
    // long is wider.
    long v;
    if (!parse_long(text_of(w), &v) || v <= 0) return 1;
    return int(std::min<long>(v, 1000000));
}

// The two moments at which a text is corrected. The text handlers pass other messages to the
// toolkit's default, so typing is not disturbed halfway through a number.
bool validating(int message) {
    return message == NDMSG_VALIDATE || message == NDMSG_FOCUS_LOST;
}

// ---- display preferences ----

int colour_owner(ND_WIDGET option, int) {
    // The owner function given to the colour menus. It finds the menu's position by comparing
    // widgets, then notes the new colour in s_colours; the record is not touched here, so an edit
    // can still be dropped on Cancel. A negative colour is ignored.
    ND_WIDGET colours = ndres_child(child(ndvgm_window_of(option), PW_DISPLAY), 1);
    for (int i = 0; i < s_kind->colours; i++)
        if (ndres_child(colours, i) == option) {
            int32_t c = ui_color_get(option);
            if (c >= 0 && c != s_colours[i]) s_colours[i] = c;
        }
    return 0;
}

// ---- batch panel rules ----

void delay_rule(ND_WIDGET any, int count) {
    // Disabled for a single image because there is no pause between images to set.
    ND_WIDGET delay = batch(any, B_DELAY);
    // the spot panel has no delay: its runs never pause between images
    enable(delay, !s_kind->spot && count != 1);
}

// Keeps text, slider and delay in step. On Enter the message itself is returned without the
// toolkit's default; when focus leaves, the default runs first and the correction after it. "0"
// becomes 1 and "120" becomes 99 in both text and slider.
int count_nfy(ND_WIDGET field, int message) {
    if (!validating(message)) return ndtkit_text_default(field, message);
    const int r = message == NDMSG_VALIDATE ? message : ndtkit_text_default(field, message);
    int v = clamped(field, 1, 99, 1);
    show_int(field, v);
    ndtkit_slider_set_value(batch(field, B_SLIDER), v);
    delay_rule(field, v);
    return r;
}

// The other direction of count_nfy. The default handling comes first, so the value read afterwards
// is the one after the move.
int count_slider_nfy(ND_WIDGET slider, int message) {
    const int r = ndtkit_slider_default(slider, message);
    if (message == NDMSG_ACTIVATE) {
        int v = ndtkit_slider_get_value(slider);
        show_int(batch(slider, B_COUNT), v);
        delay_rule(slider, v);
    }
    return r;
}

// root_hidden: the entries of How_obtain that take no root name.
bool root_hidden(int how) {
    // Entries 0 and 1 take no root name in either panel, 8 and 9 take none in the spot panel
    // alone. fill and how_changed both ask here, so opening a set and changing the menu agree.
    if (how == 0 || how == 1) return true;
    return s_kind->spot && (how == 8 || how == 9);
}

// Resets the dependent controls first, then turns on what the chosen entry needs, so nothing is
// left over from the previous entry. Entry 5, for example, ends with the source list disabled, the
// channel menu enabled and the existing-image part hidden. The root name is shown before
// root_hidden may hide it again, so that order matters.
void how_changed(ND_WIDGET any, int how) {
    enable(batch(any, B_TWAIN), false);
    enable(batch(any, B_CHANNEL), false);
    visible(batch(any, B_EXISTING), false);
    visible(batch(any, B_ROOT), !(s_nsf && s_kind->spot));
    if (how == HOW_EXISTING) visible(batch(any, B_EXISTING), true);
    // Without any TWAIN source there is nothing to choose, so both menus stay disabled even for
    // this entry.
    if (how == HOW_TWAIN && s_twain_count > 0) {
        enable(batch(any, B_TWAIN), true);
        enable(batch(any, B_CHANNEL), true);
    }
    if (how >= 4 && how <= 6) enable(batch(any, B_CHANNEL), true);
    if (root_hidden(how)) visible(batch(any, B_ROOT), false);
    // In the spot panel of an NSF set the source list is hidden for the other entries, not just
    // disabled.
    if (s_nsf && s_kind->spot && s_twain_count > 0) visible(batch(any, B_TWAIN), how == HOW_TWAIN);
}

int how_nfy(ND_WIDGET option, int message) {
    const int r = ndtkit_option_default(option, message);
    if (message == NDMSG_OPTION) how_changed(option, ndtkit_option_get_index(option));
    return r;
}

// For spots the whole panel follows the toggle. For colonies the size and its unit follow it,
// while the offset toggle, child 2, stays as it is.
void define_rule(ND_WIDGET any, bool on) {
    ND_WIDGET panel = batch(any, B_DEFINE_PANEL);
    if (s_kind->spot) {
        enable(panel, on);
    } else {
        enable(ndres_child(panel, 0), on);
        enable(ndres_child(panel, 1), on);
    }
}

int define_nfy(ND_WIDGET toggle, int message) {
    const int r = ndtkit_button_default(toggle, message);
    if (message == NDMSG_ACTIVATE) define_rule(toggle, ndtkit_toggle_get(toggle));
    return r;
}

// the plate size takes digits only: anything else clears the text
int size_nfy(ND_WIDGET field, int message) {
    // Leading signs count as non-digits, so "-2" and "12a" are both cleared, and an empty text is
    // left alone. initialise attaches this for colonies only; the spot panel opens with negative
    // sizes that it would wipe.
    if (!validating(message)) return ndtkit_text_default(field, message);
    const int r = message == NDMSG_VALIDATE ? message : ndtkit_text_default(field, message);
    const std::string t = text_of(field);
    if (t.find_first_not_of("0123456789") != std::string::npos) ndtkit_text_clear(field);
    return r;
}

void detect_rule(ND_WIDGET any, int choice) {
    // Covers the four slider and text pairs, children 0 to 7, and the grid toggle, child 8. They
    // matter for detect choices 0 and 1 and are disabled for the others.
    ND_WIDGET finder = batch(any, B_FINDER);
    for (int i = 0; i < 9; i++)
        enable(ndres_child(finder, i), choice == 0 || choice == 1);
}

int detect_nfy(ND_WIDGET option, int message) {
    const int r = ndtkit_option_default(option, message);
    if (message == NDMSG_OPTION) detect_rule(option, ndtkit_option_get_index(option));
    return r;
}

// finder_index: which of the four finder values a slider or text of
// panel 13 belongs to.
int finder_index(ND_WIDGET w) {
    // Children come in pairs, so halving the position gives the value: slider 4 and text 5 both
    // give 2, the size. A widget that is not found gives 0.
    ND_WIDGET finder = batch(w, B_FINDER);
    for (int i = 0; i < 8; i++)
        if (ndres_child(finder, i) == w) return i / 2;
    return 0;
}

int finder_slider_nfy(ND_WIDGET slider, int message) {
    const int r = ndtkit_slider_default(slider, message);
    if (message == NDMSG_ACTIVATE) {
        int k = finder_index(slider);
        show_int(ndres_child(batch(slider, B_FINDER), 2 * k + 1), ndtkit_slider_get_value(slider));
    }
    return r;
}

// The slider's value is the fallback, so an unreadable text returns to the last good number. For
// the filter width "40" becomes 16, and text and slider are then both set to it.
int finder_text_nfy(ND_WIDGET field, int message) {
    if (!validating(message)) return ndtkit_text_default(field, message);
    const int r = message == NDMSG_VALIDATE ? message : ndtkit_text_default(field, message);
    const int k = finder_index(field);
    ND_WIDGET slider = ndres_child(batch(field, B_FINDER), 2 * k);
    const int v = clamped(field, kFinderMin[k], kFinderMax[k], ndtkit_slider_get_value(slider));
    show_int(field, v);
    ndtkit_slider_set_value(slider, v);
    return r;
}

// With choice 2 the spot panel enables the edit toggle while being filled but disables it when the
// user picks that choice; with choice 1 both cases enable it.
void filter_rule(ND_WIDGET any, int choice, bool filling) {
    // the spot panel enables the edit only for the preferences' filter when
    // the choice changes, for any filter when it is filled
    const bool on = s_kind->spot && !filling ? choice == 1 : choice != 0;
    enable(batch(any, B_EDIT_FILTERED), on);
}

int filter_nfy(ND_WIDGET option, int message) {
    const int r = ndtkit_option_default(option, message);
    if (message == NDMSG_OPTION) filter_rule(option, ndtkit_option_get_index(option), false);
    return r;
}

// The chosen path goes into the record as soon as the picker succeeds, because no widget holds it
// for read_back to collect later. A cancelled pick leaves the old path.
int existing_nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    char path[ZO_PATH_SIZE] = "";
    if (io_win32_singletvx(path, sizeof path, "Select an existing image...", s_info->loc_images,
                           sizeof s_info->loc_images, nullptr, 1))
        ndcore_strlcpy(s_info->tesk_image_path, path, sizeof s_info->tesk_image_path);
    return message;
}

// ---- filter panel rules ----

ND_WIDGET filter_part(ND_WIDGET any, int c) {
    return child(ndvgm_window_of(any), PW_FILTER, c);
}

// One handler serves all five rows: it looks for the row whose child 0 is the toggle, then enables
// that row's fields. They sit at children 2 and 3 in the measure rows, 1 and 2 in the too-close
// row, and 1 in the count row.
int row_toggle_nfy(ND_WIDGET toggle, int message) {
    const int r = ndtkit_button_default(toggle, message);
    if (message == NDMSG_ACTIVATE) {
        for (int c = F_ROW0; c <= F_COUNT; c++) {
            ND_WIDGET row = filter_part(toggle, c);
            if (ndres_child(row, 0) != toggle) continue;
            const bool on = ndtkit_toggle_get(toggle);
            if (c == F_TOO_CLOSE) {
                enable(ndres_child(row, 1), on);
                enable(ndres_child(row, 2), on);
            } else if (c == F_COUNT) {
                enable(ndres_child(row, 1), on);
            } else {
                enable(ndres_child(row, 2), on);
                enable(ndres_child(row, 3), on);
            }
        }
    }
    return r;
}

// a negative limit is reset to "0.0"
int limit_nfy(ND_WIDGET field, int message) {
    // Text that does not begin with a number is left as typed, including an empty one, since
    // vw_get_filt reads that as no limit. "-3" becomes "0.0", which is a real limit of zero.
    if (!validating(message)) return ndtkit_text_default(field, message);
    const int r = message == NDMSG_VALIDATE ? message : ndtkit_text_default(field, message);
    const std::string t = text_of(field);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() && v < 0) ndtkit_text_set(field, "0.0");
    return r;
}

int one_or_more_nfy(ND_WIDGET field, int message) {
    if (!validating(message)) return ndtkit_text_default(field, message);
    const int r = message == NDMSG_VALIDATE ? message : ndtkit_text_default(field, message);
    show_int(field, at_least_one(field));
    return r;
}

// ---- filling and reading a set ----

void fill(ND_WIDGET w, const TESK_PLAN* plan, const FILT_PREFS* prefs) {
    // fill sets each dependent control's state itself through the rule functions, and does not
    // count on the option and toggle setters to run the callbacks. A new dependency therefore
    // needs a call here as well as in its handler.
    const bool spot = s_kind->spot;
    ndtkit_text_set(child(w, PW_NAME), plan->stdset_name2);
    ndtkit_toggle_set(child(w, PW_IN_USE), spot ? 1 : plan->bInUse);

    ND_WIDGET filt = child(w, PW_FILTER);
    // The three measure rows are consecutive children, in the order of prefs->measure.
    for (int k = 0; k < 3; k++)
        vw_init_filt(ndres_child(filt, F_ROW0 + k), &prefs->measure[k]);
    ND_WIDGET close = ndres_child(filt, F_TOO_CLOSE);
    ndtkit_toggle_set(ndres_child(close, 0), prefs->bUseTooClose);
    show_int(ndres_child(close, 1), prefs->too_close);
    ndtkit_option_set_index(ndres_child(close, 2), prefs->bTooCloseMM ? 1 : 0);
    enable(ndres_child(close, 1), prefs->bUseTooClose);
    enable(ndres_child(close, 2), prefs->bUseTooClose);
    ND_WIDGET count = ndres_child(filt, F_COUNT);
    ndtkit_toggle_set(ndres_child(count, 0), prefs->bUseCount);
    show_int(ndres_child(count, 1), prefs->count);
    enable(ndres_child(count, 1), prefs->bUseCount);
    ND_WIDGET sort = ndres_child(filt, F_SORT);
    // The stored sort key may be out of the menu's range, so it is held to its four entries.
    ndtkit_option_set_index(ndres_child(sort, 0), std::clamp(prefs->variable, 0, 3));
    // The two directions are a pair of toggles set to opposite states; read_back looks at the
    // first one.
    ndtkit_toggle_set(child(sort, 1, 0), prefs->bAscending ? 1 : 0);
    ndtkit_toggle_set(child(sort, 1, 1), prefs->bAscending ? 0 : 1);

    ND_WIDGET b = child(w, PW_BATCH);
    // A plan holding 0 images opens as 1 and one holding 250 opens as 99, the same range that
    // count_nfy and read_back keep.
    const int images = std::clamp<int>(int(plan->iNumImages), 1, 99);
    ndtkit_slider_set_value(ndres_child(b, B_SLIDER), images);
    show_int(ndres_child(b, B_COUNT), images);
    ndtkit_text_set(ndres_child(b, B_ROOT), plan->root_name);
    ndtkit_option_set_index(ndres_child(b, B_DELAY), spot ? 0 : std::min<int>(plan->ucDelay, 6));
    delay_rule(b, images);
    // A value beyond the menu's ten entries opens as entry 0, and that is what a later read_back
    // stores.
    const int how = plan->How_obtain <= 9 ? plan->How_obtain : 0;
    ND_WIDGET how_w = ndres_child(b, B_HOW);
    ndtkit_option_set_index(how_w, how);
    visible(ndres_child(b, B_EXISTING), how == HOW_EXISTING);
    visible(ndres_child(b, B_ROOT), !root_hidden(how) && !(s_nsf && spot));
    ND_WIDGET twain = ndres_child(b, B_TWAIN);
    enable(twain, false);
    // With no sources the menu is not rebuilt, and read_back then keeps the plan's source name, so
    // a plan survives being opened on a machine without the device.
    if (s_twain_count > 0) {
        // fill runs again at every change of set, so the entries are cleared first or the sources
        // would be listed twice. A source name that is not in the list selects entry 0.
        ndtkit_option_clear(twain);
        int chosen = 0;
        for (int i = 0; i < s_twain_count; i++) {
            ndtkit_option_append(twain, s_twain[i]);
            if (std::strcmp(s_twain[i], plan->twain_source) == 0) chosen = i;
        }
        ndtkit_option_set_index(twain, chosen);
        enable(twain, how == HOW_TWAIN);
        if (s_nsf && spot) visible(twain, how == HOW_TWAIN);
    }
    ndtkit_option_set_index(ndres_child(b, B_CHANNEL), std::min<int>(plan->color_choice, 3));
    enable(ndres_child(b, B_CHANNEL), how >= 3 && how <= 7);

    ND_WIDGET steps = ndres_child(b, B_STEPS);
    // Each menu index is capped at the menu's last entry, so an out-of-range Combine of 12 shows
    // entry 7. The plan itself changes when read_back runs.
    ndtkit_option_set_index(ndres_child(steps, 0), std::min<int>(plan->Combine, 7));
    ndtkit_option_set_index(ndres_child(steps, 2), std::min<int>(plan->Rotate, 2));
    ndtkit_option_set_index(ndres_child(steps, 3), std::min<int>(plan->Flip, 2));
    ndtkit_option_set_index(ndres_child(steps, 4), std::min<int>(plan->Comments, 2));
    ndtkit_toggle_set(ndres_child(b, B_INVERT), plan->Invert);
    ndtkit_option_set_index(ndres_child(b, B_DATA_SAVE), std::min<int>(plan->ucDataSave, 2));
    ndtkit_toggle_set(ndres_child(b, B_OVERWRITE), plan->bOverwrite);
    ndtkit_toggle_set(ndres_child(b, B_EXIT), plan->bExitWhenDone);

    ndtkit_toggle_set(ndres_child(b, B_DEFINE), plan->bDefineAuto);
    ND_WIDGET define = ndres_child(b, B_DEFINE_PANEL);
    if (spot) {
        // the spot region's size fields always open on these
        const int sizes[4] = {2, 2, -2, -2};
        for (int i = 0; i < 4; i++)
            show_int(ndres_child(define, i), sizes[i]);
    } else {
        show_int(ndres_child(define, 0), plan->iDefineSize);
        ndtkit_option_set_index(ndres_child(define, 1), plan->bSizeInMM ? 1 : 0);
        ndtkit_toggle_set(ndres_child(define, 2), plan->bUseOffset);
    }
    define_rule(b, plan->bDefineAuto);

    ndtkit_option_set_index(ndres_child(b, B_DETECT), std::min<int>(plan->Detect, 3));
    detect_rule(b, plan->Detect);
    ND_WIDGET finder = ndres_child(b, B_FINDER);
    // The order must match kFinderMin and kFinderMax. A stored value outside its range is pulled
    // in before it reaches slider and text, so the two open in agreement.
    const int32_t values[4] = {plan->filter_width, plan->min_width, plan->size, plan->intens};
    for (int k = 0; k < 4; k++) {
        const int v = std::clamp<int>(values[k], kFinderMin[k], kFinderMax[k]);
        ndtkit_slider_set_value(ndres_child(finder, 2 * k), v);
        show_int(ndres_child(finder, 2 * k + 1), v);
    }
    ndtkit_toggle_set(ndres_child(finder, 8), plan->Gridded);
    ndtkit_toggle_set(ndres_child(b, B_EDIT), plan->EditObjs);
    ndtkit_option_set_index(ndres_child(b, B_FILTER), std::min<int>(plan->Filter, 2));
    filter_rule(b, plan->Filter, true);
    ndtkit_toggle_set(ndres_child(b, B_EDIT_FILTERED), plan->bEditFiltered);
    ndtkit_option_set_index(ndres_child(b, B_REPORT), std::min<int>(plan->Report_type, 4));
    // The toggle is the inverse of the field: on means report_switch is 0. read_back inverts it
    // again.
    ndtkit_toggle_set(ndres_child(b, B_ROWS), plan->report_switch == 0);
    ndtkit_toggle_set(ndres_child(b, B_MARK), plan->MarkPicked);
    ndtkit_toggle_set(child(b, B_EXISTING, 0), plan->tesk_switch_d);

    // Comes after the general filling so that these values replace whatever the plan held. The
    // controls are disabled but still read, so read_back stores the fixed steps in the plan.
    if (s_nsf && spot) {
        // an NSF set is one composite of fixed steps
        const int forced[4] = {1, 0, 0, 0};
        const int slots[4] = {0, 2, 3, 4};
        for (int i = 0; i < 4; i++) {
            ndtkit_option_set_index(ndres_child(steps, slots[i]), forced[i]);
            enable(ndres_child(steps, slots[i]), false);
        }
        ndtkit_toggle_set(ndres_child(b, B_INVERT), 1);
        enable(ndres_child(b, B_INVERT), false);
    }
}

// The inverse of fill, and the two must be changed together. Texts are clamped again here rather
// than taken on trust, and menu indexes are raised to at least 0, because an index of -1 for no
// selection would turn into 255 in the plan's byte fields.
void read_back(ND_WIDGET w, TESK_PLAN* plan, FILT_PREFS* prefs) {
    const bool spot = s_kind->spot;
    ndcore_strlcpy(plan->stdset_name2, text_of(child(w, PW_NAME)).c_str(),
                   sizeof plan->stdset_name2);
    plan->bInUse = ndtkit_toggle_get(child(w, PW_IN_USE));

    ND_WIDGET filt = child(w, PW_FILTER);
    for (int k = 0; k < 3; k++)
        vw_get_filt(ndres_child(filt, F_ROW0 + k), &prefs->measure[k]);
    // Marks the preferences as holding real values from now on, since every set that is left or
    // accepted passes through here.
    prefs->bInitialized = 1;
    ND_WIDGET close = ndres_child(filt, F_TOO_CLOSE);
    prefs->bUseTooClose = ndtkit_toggle_get(ndres_child(close, 0));
    prefs->too_close = at_least_one(ndres_child(close, 1));
    prefs->bTooCloseMM = ndtkit_option_get_index(ndres_child(close, 2)) == 1;
    ND_WIDGET count = ndres_child(filt, F_COUNT);
    prefs->bUseCount = ndtkit_toggle_get(ndres_child(count, 0));
    // The stored count is held to 1..1023; an empty or zero text counts as 1.
    prefs->count = std::min(at_least_one(ndres_child(count, 1)), 1023);
    ND_WIDGET sort = ndres_child(filt, F_SORT);
    prefs->variable = std::max(ndtkit_option_get_index(ndres_child(sort, 0)), 0);
    prefs->bAscending = ndtkit_toggle_get(child(sort, 1, 0));

    ND_WIDGET b = child(w, PW_BATCH);
    plan->iNumImages = uint32_t(clamped(ndres_child(b, B_COUNT), 1, 99, 1));
    ndcore_strlcpy(plan->root_name, text_of(ndres_child(b, B_ROOT)).c_str(),
                   sizeof plan->root_name);
    plan->ucDelay =
        spot ? 0 : uint8_t(std::max(ndtkit_option_get_index(ndres_child(b, B_DELAY)), 0));
    plan->How_obtain = uint8_t(std::max(ndtkit_option_get_index(ndres_child(b, B_HOW)), 0));
    if (s_twain_count > 0) {
        const int i = ndtkit_option_get_index(ndres_child(b, B_TWAIN));
        // The index is checked against the list before use, so a menu without a selection leaves
        // the plan's source name alone.
        if (i >= 0 && i < s_twain_count)
            ndcore_strlcpy(plan->twain_source, s_twain[i], sizeof plan->twain_source);
    }
    plan->color_choice = uint8_t(std::max(ndtkit_option_get_index(ndres_child(b, B_CHANNEL)), 0));
    ND_WIDGET steps = ndres_child(b, B_STEPS);
    plan->Combine = uint8_t(std::max(ndtkit_option_get_index(ndres_child(steps, 0)), 0));
    plan->Rotate = uint8_t(std::max(ndtkit_option_get_index(ndres_child(steps, 2)), 0));
    plan->Flip = uint8_t(std::max(ndtkit_option_get_index(ndres_child(steps, 3)), 0));
    plan->Comments = uint8_t(std::max(ndtkit_option_get_index(ndres_child(steps, 4)), 0));
    plan->Invert = ndtkit_toggle_get(ndres_child(b, B_INVERT));
    plan->ucDataSave = uint8_t(std::max(ndtkit_option_get_index(ndres_child(b, B_DATA_SAVE)), 0));
    plan->bDefineAuto = ndtkit_toggle_get(ndres_child(b, B_DEFINE));
    ND_WIDGET define = ndres_child(b, B_DEFINE_PANEL);
    // With the toggle off, the size, unit and offset in the plan are kept as they were, ready for
    // when it is turned on again.
    if (plan->bDefineAuto) {
        plan->iDefineSize = uint32_t(clamped(ndres_child(define, 0), 0, 4095, 0));
        if (!spot) {
            plan->bSizeInMM = ndtkit_option_get_index(ndres_child(define, 1)) == 1;
            plan->bUseOffset = ndtkit_toggle_get(ndres_child(define, 2));
        }
    }
    plan->Detect = uint8_t(std::max(ndtkit_option_get_index(ndres_child(b, B_DETECT)), 0));
    ND_WIDGET finder = ndres_child(b, B_FINDER);
    int32_t* values[4] = {&plan->filter_width, &plan->min_width, &plan->size, &plan->intens};
    // The text is the value that counts; the slider stands in when the text holds no number.
    for (int k = 0; k < 4; k++)
        *values[k] = clamped(ndres_child(finder, 2 * k + 1), kFinderMin[k], kFinderMax[k],
                             ndtkit_slider_get_value(ndres_child(finder, 2 * k)));
    plan->Gridded = ndtkit_toggle_get(ndres_child(finder, 8));
    plan->EditObjs = ndtkit_toggle_get(ndres_child(b, B_EDIT));
    plan->Filter = uint8_t(std::max(ndtkit_option_get_index(ndres_child(b, B_FILTER)), 0));
    plan->bEditFiltered = ndtkit_toggle_get(ndres_child(b, B_EDIT_FILTERED));
    plan->Report_type = uint8_t(std::max(ndtkit_option_get_index(ndres_child(b, B_REPORT)), 0));
    plan->bOverwrite = ndtkit_toggle_get(ndres_child(b, B_OVERWRITE));
    plan->MarkPicked = ndtkit_toggle_get(ndres_child(b, B_MARK));
    plan->bExitWhenDone = ndtkit_toggle_get(ndres_child(b, B_EXIT));
    plan->tesk_switch_d = ndtkit_toggle_get(child(b, B_EXISTING, 0));
    plan->report_switch = ndtkit_toggle_get(ndres_child(b, B_ROWS)) ? 0 : 1;
}

// slot: the record's slot of selector entry k.
int slot(int k) {
    // Entry 0 gives slot 3 and entry 3 gives slot 0. The clamp keeps any other number, such as -1,
    // inside the record's arrays.
    return 3 - std::clamp(k, 0, 3);
}

// Plan and filter preferences of a set share one slot number and are stored together.
void store_set(ND_WIDGET w) {
    read_back(w, &s_info->tesk_plans[slot(s_set)], &s_info->filt_prefs[slot(s_set)]);
}

void fill_set(ND_WIDGET w) {
    fill(w, &s_info->tesk_plans[slot(s_set)], &s_info->filt_prefs[slot(s_set)]);
}

int set_nfy(ND_WIDGET option, int message) {
    const int r = ndtkit_option_default(option, message);
    if (message == NDMSG_OPTION) {
        ND_WIDGET w = ndvgm_window_of(option);
        // the set being left keeps what the panels show, whatever follows
        store_set(w);
        // Must stand between the store and the fill: moved earlier, the old set's panels would
        // overwrite the new set. For example, going from entry 0 to 2 stores slot 3, then shows
        // slot 1.
        s_set = std::clamp(ndtkit_option_get_index(option), 0, SETS - 1);
        fill_set(w);
    }
    return r;
}

// A child that the window's resource does not have is skipped, so one list of attachments can
// serve both panels.
void attach(ND_WIDGET w, ND_CALLBACK cb) {
    if (w) ndres_set_callback(w, cb);
}

// Runs once the window exists: wording, then callbacks, then the parts hidden for this kind, then
// the first set, and last the display switches and colours. s_set must be chosen before fill_set,
// which reads it.
void initialise(ND_WIDGET w) {
    const VW_PLAN_KIND& k = *s_kind;
    ndvgm_window_set_title(w, s_nsf ? "NSF Options" : k.title);
    // While picking, the colony panel words its controls for the pick list. Otherwise it keeps the
    // labels of the resource.
    if (g_bPicking && !k.spot) {
        ndtkit_button_set_text(batch(w, B_MARK), "Mark Picked Colonies as 'Picked'");
        ndtkit_button_set_text(batch(w, B_EDIT_FILTERED), "Edit Pick List");
        ndtkit_label_set_text(ndres_child(child(w, PW_FILTER), F_COUNT), "  Maximum # to Pick  ");
        ndtkit_label_set_text(batch(w, B_REPORT_LABEL), "Pick List ");
    } else if (k.spot) {
        ndtkit_button_set_text(batch(w, B_MARK), "Mark Reported Spots as 'Picked'");
        ndtkit_button_set_text(batch(w, B_EDIT_FILTERED), "Edit Filtered Spots");
    }
    ND_WIDGET b = child(w, PW_BATCH);
    attach(ndres_child(b, B_COUNT), count_nfy);
    attach(ndres_child(b, B_SLIDER), count_slider_nfy);
    attach(ndres_child(b, B_HOW), how_nfy);
    attach(ndres_child(b, B_DEFINE), define_nfy);
    if (!k.spot) attach(child(b, B_DEFINE_PANEL, 0), size_nfy);
    attach(ndres_child(b, B_DETECT), detect_nfy);
    // Even children are sliders and odd ones their texts, the layout that finder_index relies on.
    for (int i = 0; i < 8; i++)
        attach(child(b, B_FINDER, i), i % 2 ? finder_text_nfy : finder_slider_nfy);
    attach(ndres_child(b, B_FILTER), filter_nfy);
    attach(child(b, B_EXISTING, 1), existing_nfy);
    ND_WIDGET f = child(w, PW_FILTER);
    for (int c = F_ROW0; c <= F_COUNT; c++)
        attach(child(f, c, 0), row_toggle_nfy);
    for (int c = F_ROW0; c < F_TOO_CLOSE; c++) {
        attach(child(f, c, 2), limit_nfy);
        attach(child(f, c, 3), limit_nfy);
    }
    attach(child(f, F_TOO_CLOSE, 1), one_or_more_nfy);
    attach(child(f, F_COUNT, 1), one_or_more_nfy);
    attach(child(f, F_SORT, 1, 0), PButIgnoreNfy);
    attach(child(f, F_SORT, 1, 1), PButIgnoreNfy);

    // fill_set runs after this and sets the root name's visibility itself, so the same NSF test
    // there is what keeps it hidden.
    if (s_nsf && k.spot) {
        visible(ndres_child(f, F_TOO_CLOSE), false);
        visible(ndres_child(b, B_COUNT), false);
        visible(ndres_child(b, B_SLIDER), false);
        visible(ndres_child(b, B_ROOT), false);
        enable(ndres_child(b, B_HOW), false);
        visible(ndres_child(b, B_MARK), false);
    }
    if (k.spot) visible(ndres_child(b, B_DELAY), false);

    s_set = k.first_set;
    ndtkit_option_set_index(child(w, PW_SET), s_set);
    fill_set(w);
    ND_WIDGET show = child(w, PW_DISPLAY, 0), colours = child(w, PW_DISPLAY, 1);
    for (int i = 0; i < k.toggles; i++)
        ndtkit_toggle_set(ndres_child(show, i), s_info->*k.show[i]);
    for (int i = 0; i < k.colours; i++) {
        // Filled before ui_color_set, so colour_owner has the opening colour to compare with if it
        // is called.
        s_colours[i] = s_info->*k.colour[i];
        ND_WIDGET menu = ndres_child(colours, i);
        ui_color_create(menu, colour_owner);
        ndres_set_callback(menu, ui_color_notify);
        ui_color_set(menu, s_colours[i]);
    }
}

// Moves the panel's state to the record: switches, colours and the set on show. The other sets
// need no work here, as set_nfy stored each one when it was left.
void read(ND_WIDGET w) {
    const VW_PLAN_KIND& k = *s_kind;
    ND_WIDGET show = child(w, PW_DISPLAY, 0);
    for (int i = 0; i < k.toggles; i++)
        s_info->*k.show[i] = ndtkit_toggle_get(ndres_child(show, i));
    for (int i = 0; i < k.colours; i++)
        s_info->*k.colour[i] = s_colours[i];
    store_set(w);
}

const ZO_PANEL_CHILD kChildren[] = {
    {PW_OK, PButOkNfy}, {PW_CANCEL, PButCancelNfy}, {PW_SET, set_nfy}, {PW_IN_USE, PButDefaultNfy}};

} // namespace

// Child 0 is the row's toggle, 2 the lower limit and 3 the upper. A negative limit means none and
// shows as an empty text. Limits are shown with three decimals, so 0.12345 is read back as 0.123.
void vw_init_filt(ND_WIDGET row, const FILT_MEASURE* m) {
    ndtkit_toggle_set(ndres_child(row, 0), m->bInUse);
    const double limits[2] = {m->min, m->max};
    for (int i = 0; i < 2; i++) {
        ND_WIDGET t = ndres_child(row, 2 + i);
        if (limits[i] < 0) {
            ndtkit_text_clear(t);
        } else {
            char s[64];
            std::snprintf(s, sizeof s, "%7.3f", limits[i]);
            ndtkit_text_set(t, s);
        }
        enable(t, m->bInUse);
    }
}

// Leading blanks from the padded format do no harm, since strtod skips them. An empty text and
// "-2" both give -1, which vw_init_filt shows as empty again.
void vw_get_filt(ND_WIDGET row, FILT_MEASURE* m) {
    m->bInUse = ndtkit_toggle_get(ndres_child(row, 0));
    double* limits[2] = {&m->min, &m->max};
    for (int i = 0; i < 2; i++) {
        const std::string t = text_of(ndres_child(row, 2 + i));
        char* end = nullptr;
        double v = std::strtod(t.c_str(), &end);
        // nothing readable is no limit, as a negative one
        *limits[i] = end == t.c_str() || v < 0 ? -1.0 : v;
    }
}

// This and the next three functions pass straight to fill and read_back, with differing parameter
// orders. Whether colony or spot rules apply comes from s_kind, not from the function chosen, so
// they can be called only while vw_plan_run has a panel running.
void ColWindowFromPrefs(ND_WIDGET window, const TESK_PLAN* plan, const FILT_PREFS* prefs) {
    fill(window, plan, prefs);
}
void ColPrefsFromWindow(FILT_PREFS* prefs, TESK_PLAN* plan, ND_WIDGET window) {
    read_back(window, plan, prefs);
}
void SpotWindowFromPrefs(const FILT_PREFS* prefs, ND_WIDGET window, TESK_PLAN* plan) {
    fill(window, plan, prefs);
}
void SpotPrefsFromWindow(FILT_PREFS* prefs, TESK_PLAN* plan, ND_WIDGET window) {
    read_back(window, plan, prefs);
}

// Returns the modal result, nonzero for OK, and 0 at once without a record. The module state holds
// one run at a time, so this must not be entered again from within the panel; kind must outlive
// the call, as s_kind points to it.
int vw_plan_run(const VW_PLAN_KIND& kind, ND_WIDGET parent, ZO_INFO* info, int nsf) {
    SLOG(kind.entry, SLOG_ENTRY, "nsf %d", nsf);
    if (!info) return 0;
    s_kind = &kind;
    s_info = info;
    s_nsf = nsf;
    s_twain = nullptr;
    // Fetched before the panel starts because fill needs the names during initialise. A negative
    // count is taken as no sources.
    s_twain_count = std::max(ui_twainsel_devices(&s_twain, 0, 1), 0);
    ZO_PANEL_MODAL panel;
    panel.module = kind.module;
    panel.children = kChildren;
    panel.initialise = initialise;
    panel.read = read;
    panel.x_percent = 50;
    panel.y_percent = 50;
    const int ok = zo_panel_modal(parent, panel);
    // Released after the modal run, when no callback can look up a name any more, and with the
    // count still intact.
    ReleaseTwainDevList(s_twain, s_twain_count);
    s_twain = nullptr;
    s_twain_count = 0;
    s_kind = nullptr;
    s_info = nullptr;
    // Done after Cancel as well as OK, so the image is drawn again from whatever the record now
    // holds.
    zo_inval_img(kind.module);
    SLOG(kind.entry, SLOG_EXIT, "%s", ok ? "OK" : "cancelled");
    return ok;
}
