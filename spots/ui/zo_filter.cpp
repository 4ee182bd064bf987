// zo_filter.cpp - the Filter panel ("filter") over the 2-D spots or the
// colonies of the record (see zo_filter.h). Filtering marks, it never
// deletes: Apply shows what the panel's limits leave, OK keeps the limits
// and switches in the region (the 2-D spot region or the first plate), and
// Cancel gives the objects back the marks they had at opening and the
// region its settings.
//
// Limits typed by the user are read in the C locale, whatever the
// desktop's decimal comma, and a text that is no number limits nothing:
// it reads as the end of the data range it stands for. GUI thread only.

#include "spots/ui/zo_filter.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "display/ih_image.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_filt.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <utility>
#include <vector>

namespace {

// Positions of the window's children, which child() looks up by number, so they must match the
// window's layout. The numbers left out here, 6, 8 and 10, are the three measure groups, reached
// through kGroupChild.
enum {
    FI_OK = 0,
    FI_CANCEL = 1,
    FI_APPLY = 2,
    FI_TOTAL = 3,
    FI_RESULT = 4,
    FI_AREA_USE = 5,
    FI_INTEN_USE = 7,
    FI_II_USE = 9,
    FI_COUNT_USE = 11,
    FI_COUNT = 12,
    FI_SORT = 13,
    FI_PREFS = 14,
    FI_HIDDEN = 15,
    FI_CLOSE_USE = 16,
    FI_CLOSE = 17,
    FI_INITIAL = 18,
    FI_ZOOM_OUT = 19,
    FI_ZOOM_IN = 20,
};
// Children of a measure group.
enum { G_MIN_LABEL = 0, G_MAX_LABEL = 1, G_MIN_THUMB = 2, G_MAX_THUMB = 3, G_MIN = 4, G_MAX = 5 };
// The six groups.
enum { GR_AREA = 0, GR_INTEN = 1, GR_II = 2, GR_COUNT = 3, GR_SORT = 4, GR_CLOSE = 5, GROUPS = 6 };
// The window child of each group and of its use toggle (-1: none).
constexpr int kGroupChild[GROUPS] = {6, 8, 10, 12, 13, 17};
// Indexed by group, like kGroupChild. Sorting has no use toggle, hence its -1, which
// Filt_EnablePanel tests before it looks up a child.
constexpr int kUseChild[GROUPS] = {FI_AREA_USE,  FI_INTEN_USE, FI_II_USE,
                                   FI_COUNT_USE, -1,           FI_CLOSE_USE};

// Bits of the region's flag word the panel keeps.
enum : uint32_t {
    // The mask is three bits wide and so holds 0 to 7, while the sort menu has four entries, 0 to
    // 3. A flag word with 0x08 in these bits reads as 0x08 >> 2 = 2, the entry "Inten".
    B_VARIABLE = 0x1Cu, // bits 2 to 4, the sort variable
    VARIABLE_SHIFT = 2,
    B_USE_AREA = FILT_REGION_USE_AREA,
    B_USE_INTEN = FILT_REGION_USE_INTEN,
    B_USE_II = FILT_REGION_USE_THIRD,
    B_USE_COUNT = 1u << 8,
    B_PREFS = FILT_REGION_PREFS,
    B_ASCENDING = 1u << 10,
    B_USE_CLOSE = FILT_REGION_USE_CLOSE,
    B_CLOSE_MM = FILT_REGION_CLOSE_MM,
    // The bits of the region's flag word that settings_of copies and put_settings writes back. A
    // new switch stored in the region needs its bit here, or Cancel would not bring it back; bits
    // outside the mask are left as they are.
    B_KEPT = B_VARIABLE | B_USE_AREA | B_USE_INTEN | B_USE_II | B_USE_COUNT | B_PREFS |
             B_ASCENDING | B_USE_CLOSE | B_CLOSE_MM,
};
// Indexed by measure group, as are the min and max arrays. This works because GR_AREA, GR_INTEN
// and GR_II are 0, 1 and 2, and they must stay so.
constexpr uint32_t kUseBit[3] = {B_USE_AREA, B_USE_INTEN, B_USE_II};

constexpr int THUMBS = 1000;
constexpr int DEFAULT_COUNT = 400;

// The region's filter settings, kept at opening for Cancel.
struct Settings {
    double min[3], max[3];
    uint32_t bits;
    int32_t filter_count, filter_exclude;
};

// The state of the one running panel. zo_filter_activate resets it, initialise sets window, and
// closing sets window back to null, which is what the Filt_ functions test before they touch a
// control. The objects, the bin and the region are held by plain pointer, so they must stay in
// place while the panel is open.
struct State {
    ZO_INFO* info = nullptr;
    int b2d = 0;
    SPOT_REGION* region = nullptr;
    SPB_BIN* bin = nullptr;
    FILT_PREFS* prefs = nullptr;
    int start_with_prefs = 0;
    double data_min[3] = {}, data_max[3] = {};
    Settings opening{};
    // One entry for each group: switch_open is the state the panel was filled with, switch_now the
    // last state given to Filt_EnablePanel, and switch_saved the state to return to when the
    // preference toggle is switched off.
    int switch_open[GROUPS] = {}, switch_now[GROUPS] = {}, switch_saved[GROUPS] = {};
    bool saved_made = false;
    int shown = 0; // the count last shown
    ND_WIDGET window = nullptr;
    // every object's two flag words at opening, for Cancel
    std::vector<std::pair<SPOT*, std::pair<uint32_t, uint32_t>>> marks;
};
State s;

ND_WIDGET child(int i) {
    return s.window ? ndres_child(s.window, i) : nullptr;
}
ND_WIDGET group_child(int group, int i) {
    return ndres_child(child(kGroupChild[group]), i);
}

// Gives the address of the field, so the same helper serves reading and writing. Any group other
// than area and intensity falls through to the third measure, so callers must pass 0 to 2.
double* region_min(SPOT_REGION* r, int g) {
    return g == GR_AREA ? &r->min_area : g == GR_INTEN ? &r->min_i : &r->min_ii;
}
double* region_max(SPOT_REGION* r, int g) {
    return g == GR_AREA ? &r->max_area : g == GR_INTEN ? &r->max_i : &r->max_ii;
}

Settings settings_of(SPOT_REGION* r) {
    Settings t{};
    for (int g = 0; g < 3; g++) {
        t.min[g] = *region_min(r, g);
        t.max[g] = *region_max(r, g);
    }
    t.bits = r->f & B_KEPT;
    t.filter_count = r->filter_count;
    t.filter_exclude = r->filter_exclude;
    return t;
}

// The reverse of settings_of. The kept bits are cleared before the stored ones are put in, so a
// switch that was off at opening goes off again.
void put_settings(SPOT_REGION* r, const Settings& t) {
    for (int g = 0; g < 3; g++) {
        *region_min(r, g) = t.min[g];
        *region_max(r, g) = t.max[g];
    }
    r->f = (r->f & ~(uint32_t)B_KEPT) | t.bits;
    r->filter_count = t.filter_count;
    r->filter_exclude = t.filter_exclude;
}

// The value always travels as a double, so format must hold one floating-point conversion; whole
// numbers are shown with "%.0f", not "%d".
void set_text(ND_WIDGET w, const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    ndtkit_text_set(w, text);
}

// thumb: the slider position of value over the group's data range, held
// to 0 .. 1000; with no range the minimum's thumb is 0, the maximum's 1000.
int thumb(int g, double value, bool minimum) {
    const double range = s.data_max[g] - s.data_min[g];
    if (!(range > 0)) return minimum ? 0 : THUMBS;
    // The added 0.5 rounds to the nearest step, as the cast cuts off the fraction. With data from
    // 0 to 50, a value of 12.5 gives 0.25 * 1000 + 0.5 = 250.5, so 250. At the data maximum the
    // sum is 1000.5, which the clamp brings back to 1000. Values that are not finite are sorted
    // out first, since converting them to int is undefined.
    const double t = (value - s.data_min[g]) / range * THUMBS + 0.5;
    if (!std::isfinite(t)) return minimum ? 0 : THUMBS;
    return (int)std::clamp(t, 0.0, (double)THUMBS);
}

// Counts the objects whose FILT_FILTERED bit is clear, walking the list that each step of
// spb_next_bin hands out. It reads the marks as they stand and runs no filter.
int count_passing() {
    int n = 0;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(s.bin, &head, &cursor) == SPB_DONE)
        for (SPOT* o = head; o; o = o->next)
            n += !(o->flags2 & FILT_FILTERED);
    return n;
}

// objects: what the panel filters, as its texts name it.
const char* objects() {
    return s.b2d ? "Spots" : g_bZebra ? "Embryos" : "Colonies";
}

// The count is also kept in s.shown, for the log line written when the panel closes.
void show_result(int n) {
    s.shown = n;
    char text[96];
    std::snprintf(text, sizeof text, "# %s after Filtering: %d", objects(), n);
    ndtkit_label_set_text(child(FI_RESULT), text);
}

int region_bit(uint32_t bit) {
    return s.region && (s.region->f & bit) ? 1 : 0;
}

// C-locale number conversion of a text: 1 with *v, 0 for no number.
int parse_c(const char* text, double* v) {
    // The locale object is made once and kept. uselocale changes the calling thread's locale
    // alone, and the old one is put back straight after the conversion, so the rest of the program
    // keeps the desktop's format.
    static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    char* end = nullptr;
    const locale_t old = uselocale(c_locale);
    const double d = std::strtod(text, &end);
    uselocale(old);
    while (end && (*end == ' ' || *end == '\t'))
        end++;
    // The whole text must be a number, with blanks allowed around it. "12.5 " is read as 12.5;
    // "12,5" stops at the comma and fails, as do an empty text, "nan" and "1e999", which overflows
    // to infinity. On failure *v is left untouched.
    if (end == text || !end || *end != 0 || !std::isfinite(d)) return 0;
    *v = d;
    return 1;
}

// Writes in the same C locale that parse_c reads. With a decimal comma in the field, Filt_GetTEd
// would take the panel's own text for no number and replace the limit by the end of the data
// range. The padding of "%8.3f" does no harm, because strtod skips leading blanks.
void set_group_text(ND_WIDGET w, double v) {
    static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    const locale_t old = uselocale(c_locale);
    set_text(w, "%8.3f", v);
    uselocale(old);
}

} // namespace

// ---------------------------------------------------------------------------

void Filt_EnablePanel(int enable, int group, int enable_toggle) {
    if (group < 0 || group >= GROUPS || !s.window) return;
    // The switch is recorded whatever enable_toggle says, so a call that greys a group out also
    // overwrites its switch. Callers that want the old value back must copy switch_now first, as
    // Filt_UsePrefsNfy does.
    s.switch_now[group] = enable ? 1 : 0;
    if (group != GR_SORT && kUseChild[group] >= 0) {
        ND_WIDGET use = child(kUseChild[group]);
        ndvgm_set_sensitive(use, enable_toggle ? 1 : 0);
        // When the use toggle is being disabled its tick is left alone, so the user still sees the
        // choice made before the preferences took over.
        if (enable_toggle) ndtkit_toggle_set(use, enable ? 1 : 0);
    }
    const int n = group <= GR_II ? 6 : group == GR_SORT ? 2 : 1;
    for (int i = 0; i < n; i++)
        ndvgm_set_sensitive(group_child(group, i), enable ? 1 : 0);
}

void Filt_SetTEdFromThumb(int set_minimum, int group) {
    if (group < 0 || group > GR_II || !s.window) return;
    const int t =
        ndtkit_slider_get_value(group_child(group, set_minimum ? G_MIN_THUMB : G_MAX_THUMB));
    // With data from 10 to 50, a thumb at 250 gives 250 / 1000 * 40 + 10 = 20. The ends 0 and 1000
    // give the data minimum and maximum, so a thumb pushed to its end limits nothing on that side.
    const double v =
        (double)std::clamp(t, 0, THUMBS) / THUMBS * (s.data_max[group] - s.data_min[group]) +
        s.data_min[group];
    set_group_text(group_child(group, set_minimum ? G_MIN : G_MAX), v);
}

// Reading can also write: a text that is no number is replaced in the field, so that what the user
// sees is the limit that gets applied.
double Filt_GetTEd(int get_minimum, int group) {
    if (group < 0 || group > GR_II || !s.window) return 0;
    ND_WIDGET field = group_child(group, get_minimum ? G_MIN : G_MAX);
    char text[128] = "";
    ndtkit_text_get(field, text, sizeof text);
    double v = 0;
    if (!parse_c(text, &v)) {
        // no number limits nothing: the end of the data range, shown
        v = get_minimum ? s.data_min[group] : s.data_max[group];
        set_group_text(field, v);
    }
    return v;
}

int Filt_GetExclude(int group, int* mm) {
    if (group != GR_CLOSE || !s.window) return 0;
    char text[64] = "";
    ndtkit_text_get(group_child(GR_CLOSE, 0), text, sizeof text);
    double v = 0;
    if (!parse_c(text, &v)) v = 0;
    if (mm) *mm = ndtkit_option_get_index(group_child(GR_CLOSE, 1)) == 1 ? 1 : 0;
    // Clamped before the cast, so that a huge number cannot overflow the int. The fraction is
    // dropped and negatives become 0: "7.9" gives 7 and "-3" gives 0.
    return (int)std::clamp(v, 0.0, (double)INT32_MAX);
}

// Needs the data range from zo_spot_stats and the settings kept in s.opening, so both must be in
// place before it is called. It ends by recording the group's switch, which initialise reads right
// after the call to decide whether to run the filter.
void Filt_InitPanel(int g) {
    if (g < 0 || g > GR_II || !s.window) return;
    set_text(group_child(g, G_MIN_LABEL), "Min: %8.3f", s.data_min[g]);
    set_text(group_child(g, G_MAX_LABEL), "Max: %8.3f", s.data_max[g]);
    const FILT_MEASURE& pref = s.prefs->measure[g]; // area first, as the options panel stores it
    double lo = s.start_with_prefs ? pref.min : s.opening.min[g];
    double hi = s.start_with_prefs ? pref.max : s.opening.max[g];
    // A region limit below 0.0001 is taken as not set and gives way to the end of the data range:
    // with data from 2 to 80, a stored maximum of 0 is shown as 80. Limits from the preferences
    // are shown as they are.
    if (!s.start_with_prefs && lo < 0.0001) lo = s.data_min[g];
    if (!s.start_with_prefs && hi < 0.0001) hi = s.data_max[g];
    if (!(s.data_max[g] - s.data_min[g] > 0)) {
        // every object alike: the common value, the thumbs at the ends
        lo = hi = s.data_min[g];
    }
    set_group_text(group_child(g, G_MIN), lo);
    set_group_text(group_child(g, G_MAX), hi);
    ndtkit_slider_set_value(group_child(g, G_MIN_THUMB), thumb(g, lo, true));
    ndtkit_slider_set_value(group_child(g, G_MAX_THUMB), thumb(g, hi, false));
    const int on = s.start_with_prefs ? pref.bInUse != 0 : region_bit(kUseBit[g]);
    s.switch_open[g] = on;
    Filt_EnablePanel(on, g, 1);
}

void Filt_InitCountExcludeSort(int b2d) {
    if (!s.window) return;
    const FILT_PREFS& p = *s.prefs;
    const bool prefs = s.start_with_prefs != 0;
    const int count_on = prefs ? p.bUseCount != 0 : region_bit(B_USE_COUNT);
    s.switch_open[GR_COUNT] = count_on;
    Filt_EnablePanel(count_on, GR_COUNT, 1);
    int count = prefs ? p.count : s.region ? s.region->filter_count : 0;
    if (count == 0) count = DEFAULT_COUNT;
    set_text(group_child(GR_COUNT, 0), "%.0f", count);
    // For spots the too-close group is left out entirely, so its switches keep the 0 they got when
    // the state was reset.
    if (!b2d) {
        const int close_on = prefs ? p.bUseTooClose != 0 : region_bit(B_USE_CLOSE);
        s.switch_open[GR_CLOSE] = close_on;
        Filt_EnablePanel(close_on, GR_CLOSE, 1);
        const int distance = prefs ? p.too_close : s.region ? s.region->filter_exclude : 0;
        set_text(group_child(GR_CLOSE, 0), "%.0f", distance);
        ndtkit_option_set_index(group_child(GR_CLOSE, 1),
                                (prefs ? p.bTooCloseMM : region_bit(B_CLOSE_MM)) ? 1 : 0);
    }
    s.switch_open[GR_SORT] = 1;
    Filt_EnablePanel(1, GR_SORT, 1);
    ND_WIDGET option = group_child(GR_SORT, 0);
    ndtkit_option_clear(option);
    for (const char* item : {b2d        ? "Spot #"
                             : g_bZebra ? "Embryo #"
                                        : "Colony #",
                             "Area", "Inten", b2d ? "Volume" : "Area/ pi R**2"})
        ndtkit_option_append(option, item);
    int variable = prefs      ? p.variable
                   : s.region ? (int)((s.region->f & B_VARIABLE) >> VARIABLE_SHIFT)
                              : 0;
    // The region's three bits can hold 4 to 7 and a preference may be any int, but the menu has
    // four entries; anything outside them selects the first, the object number.
    if (variable > 3 || variable < 0) variable = 0;
    ndtkit_option_set_index(option, variable);
    const int ascending = prefs ? p.bAscending != 0 : region_bit(B_ASCENDING);
    ND_WIDGET direction = group_child(GR_SORT, 1);
    // The two toggles are set as opposites. The first one means ascending, and it is the one
    // read() looks at on OK.
    ndtkit_toggle_set(ndres_child(direction, 0), ascending);
    ndtkit_toggle_set(ndres_child(direction, 1), !ascending);
}

void Filt_ApplyFilters(int ok, int b2d) {
    if (!s.window || !s.info) return;
    // Taken from the toggle on the screen, not from the region's bit, so Apply shows the effect of
    // the preferences before OK stores the choice. Spots do not use the preferences here, whatever
    // the hidden toggle holds.
    const bool prefs = ndtkit_toggle_get(child(FI_PREFS)) != 0 && !b2d;
    const FILT_PREFS& p = *s.prefs;
    bool ran = false;
    int last = 0;
    // Prepares the bin once, just before the first filter that is switched on. Doing it again
    // between filters would restart the work in the middle of a pass, and doing it with no filter
    // on would disturb marks that are meant to stay.
    auto start = [&] {
        if (!ran) Filt_InitSpotBin(s.info, 0, b2d);
        ran = true;
    };
    for (int g = 0; g <= GR_II; g++) {
        const FILT_MEASURE& m = p.measure[g];
        // Preferences that were never initialised count as having all their filters off, whatever
        // their other fields hold.
        const bool on = prefs ? p.bInitialized && m.bInUse : ndtkit_toggle_get(child(kUseChild[g]));
        if (!on) continue;
        const double lo = prefs ? m.min : Filt_GetTEd(1, g);
        const double hi = prefs ? m.max : Filt_GetTEd(0, g);
        start();
        last = Filt_ApplyFilter(s.info, g, lo, hi, 0, 0, b2d);
        // Only OK writes to the region. Apply passes ok as 0, so the user can try limits as often
        // as wanted without changing the stored settings.
        if (ok && s.region) {
            *region_min(s.region, g) = lo;
            *region_max(s.region, g) = hi;
            s.region->f |= kUseBit[g];
        }
    }
    if (!b2d) {
        int mm = 0, distance = 0;
        bool on;
        if (prefs) {
            on = p.bInitialized && p.bUseTooClose;
            distance = p.too_close;
            mm = p.bTooCloseMM;
        } else {
            on = ndtkit_toggle_get(child(FI_CLOSE_USE)) != 0;
            distance = Filt_GetExclude(GR_CLOSE, &mm);
        }
        if (on) {
            start();
            last = Filt_ApplyFilter(s.info, FILT_TOO_CLOSE, 0, 0, distance, mm, b2d);
        }
    }
    if (!ran) return;
    // Comes after the last filter, so that the marks are settled from the whole pass before the
    // image is redrawn. The number shown is what the last filter run returned.
    Filt_SetFilteredFlag(s.bin, 0, 0);
    zo_inval_img("Filt_ApplyFilters");
    show_result(last);
}

namespace {

int S_filter_ApplyNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    Filt_ApplyFilters(0, s.b2d);
    return 0;
}

// A callback receives just the widget and the message, so the group and the end of the range are
// built in as template arguments, giving each slider its own function. The default handler runs
// first, so that the slider's new position is the one copied to the text.
template <int GROUP, int MINIMUM> int thumb_nfy(ND_WIDGET slider, int message) {
    const int r = ndtkit_slider_default(slider, message);
    Filt_SetTEdFromThumb(MINIMUM, GROUP);
    return r;
}

// The default handler must run first: it flips the toggle, and the state read afterwards is the
// new one.
template <int GROUP> int use_nfy(ND_WIDGET toggle, int message) {
    const int r = ndtkit_button_default(toggle, message);
    if (message == NDMSG_ACTIVATE) Filt_EnablePanel(ndtkit_toggle_get(toggle), GROUP, 1);
    return r;
}

int Filt_UsePrefsNfy(ND_WIDGET toggle, int message) {
    // If nothing has been saved yet, the switches of the opening serve as the ones to return to.
    // initialise makes its own copy when the panel opens with the preference toggle already on.
    if (!s.saved_made) {
        std::copy(std::begin(s.switch_open), std::end(s.switch_open), s.switch_saved);
        s.saved_made = true;
    }
    const int r = ndtkit_button_default(toggle, message);
    if (message != NDMSG_ACTIVATE) return r;
    if (ndtkit_toggle_get(toggle)) {
        // Copied before the loop below, which sets every entry of switch_now to 0. With area on
        // and intensity off, ticking the toggle saves 1 and 0 and greys both out; unticking it
        // brings back area on and intensity off.
        std::copy(std::begin(s.switch_now), std::end(s.switch_now), s.switch_saved);
        for (int g = 0; g < GROUPS; g++)
            Filt_EnablePanel(0, g, 0);
    } else {
        for (int g = 0; g < GROUPS; g++) {
            if (g == GR_SORT) continue;
            if (s.b2d && g == GR_CLOSE) continue;
            Filt_EnablePanel(s.switch_saved[g], g, 1);
        }
        Filt_EnablePanel(1, GR_SORT, 1);
    }
    return r;
}

// Zoom runs from -10 to -2 and then from 1 to 10, with 0 and -1 skipped in both directions.
// Zooming in from -2 gives -1, which becomes 1; zooming out from 1 gives 0, which becomes -2. At
// 10 or -10 the call in that direction does nothing. The step is left in new_zoom for
// zo_apply_zoom.
void zoom(int in) {
    IH_IMAGE* img = s.info ? s.info->img_ptr : nullptr;
    if (!img || !img->icon) return;
    if (in) {
        if (img->zoom == 10) return;
        img->new_zoom = img->zoom == -1 ? 1 : img->zoom + 1;
        if (img->new_zoom == -1) img->new_zoom = 1;
    } else {
        if (img->zoom == -10) return;
        img->new_zoom = img->zoom - 1;
        if (img->new_zoom == 0 || img->new_zoom == -1) img->new_zoom = -2;
    }
    zo_apply_zoom();
}

int S_filter_ZoomOutNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    zoom(0);
    return 0;
}
int S_filter_ZoomInNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    zoom(1);
    return 0;
}

int S_filter_WinNfy(ND_WIDGET window, int message) {
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_CHAR) {
        const int ch = ndvgm_event_char();
        // These two keys are used up here and do not reach ModalWinNfy, which gets all other
        // messages.
        if (ch == '+' || ch == '-') {
            zoom(ch == '+');
            return 0;
        }
    }
    return ModalWinNfy(window, message);
}

void initialise(ND_WIDGET window) {
    // Must come first: child() and the Filt_ functions find the controls through s.window and do
    // nothing useful while it is null.
    s.window = window;
    ndres_set_callback(window, S_filter_WinNfy);
    const ND_CALLBACK thumbs[3][2] = {{thumb_nfy<0, 1>, thumb_nfy<0, 0>},
                                      {thumb_nfy<1, 1>, thumb_nfy<1, 0>},
                                      {thumb_nfy<2, 1>, thumb_nfy<2, 0>}};
    for (int g = 0; g < 3; g++) {
        ndres_set_callback(group_child(g, G_MIN_THUMB), thumbs[g][0]);
        ndres_set_callback(group_child(g, G_MAX_THUMB), thumbs[g][1]);
        ndres_set_callback(group_child(g, G_MIN), TEdNoEnterNfy);
        ndres_set_callback(group_child(g, G_MAX), TEdNoEnterNfy);
    }
    ndres_set_callback(group_child(GR_COUNT, 0), TEdNoEnterNfy);
    ndres_set_callback(group_child(GR_CLOSE, 0), TEdNoEnterNfy);
    char text[64];
    std::snprintf(text, sizeof text, "Filter %s", objects());
    ndvgm_window_set_title(window, text);
    std::snprintf(text, sizeof text, "Total # of %s: %d", objects(),
                  s.region ? s.region->num_spots : 0);
    ndtkit_label_set_text(child(FI_TOTAL), text);
    // the toggle switches the intensity filter on; it deletes nothing
    ndtkit_button_set_text(child(FI_INTEN_USE), "Intensity");
    // Child 10 is the third measure's group itself, so this names the group according to the kind
    // of object.
    ndtkit_label_set_text(child(10), s.b2d ? "  Volume (I.I.)" : "  Area / pi R**2 ");

    // Must run before Filt_InitPanel, which takes its labels, default limits and thumb positions
    // from these ranges.
    zo_spot_stats(s.info, s.b2d, 0, &s.data_min[0], &s.data_max[0], &s.data_min[1], &s.data_max[1],
                  &s.data_min[2], &s.data_max[2]);
    bool filtered = false;
    int last = 0;
    for (int g = 0; g <= GR_II; g++) {
        Filt_InitPanel(g);
        if (!s.switch_now[g]) continue;
        if (!filtered) Filt_InitSpotBin(s.info, 0, s.b2d);
        filtered = true;
        last = Filt_ApplyFilter(s.info, g, s.opening.min[g], s.opening.max[g], 0, 0, s.b2d);
    }
    // the opening's filtering only counts: the objects keep the marks they
    // came with, so that an OK with every filter switched off leaves them so
    if (filtered) {
        constexpr uint32_t MARKS1 = FILT_TOO_CLOSE_BIT, MARKS2 = FILT_PASSES | FILT_FILTERED;
        // Masked, so that just the filters' marks go back to their opening values and the other
        // bits of both words stay as they are now.
        for (const auto& [o, flags] : s.marks) {
            o->flags = (o->flags & ~MARKS1) | (flags.first & MARKS1);
            o->flags2 = (o->flags2 & ~MARKS2) | (flags.second & MARKS2);
        }
    }
    // With no filter on at opening, the number comes from the marks the objects already carry.
    show_result(filtered ? last : count_passing());
    Filt_InitCountExcludeSort(s.b2d);
    for (int c : {FI_PREFS, FI_CLOSE_USE, FI_CLOSE, FI_INITIAL})
        s.b2d ? ndvgm_hide(child(c)) : ndvgm_show(child(c));
    ndvgm_hide(child(FI_HIDDEN));
    if (!s.b2d) {
        ndtkit_toggle_set(child(FI_PREFS), region_bit(B_PREFS));
        ndtkit_toggle_set(child(FI_INITIAL), s.start_with_prefs);
        // Must follow Filt_InitCountExcludeSort: the copy has to include the count, too-close and
        // sort switches, and greying out earlier would be undone by that call.
        if (region_bit(B_PREFS)) {
            std::copy(std::begin(s.switch_now), std::end(s.switch_now), s.switch_saved);
            s.saved_made = true;
            for (int g = 0; g < GROUPS; g++)
                Filt_EnablePanel(0, g, 0);
        }
    }
}

// Filt_ApplyFilters stores the limits of the measures it ran; the rest of this function stores the
// count, the too-close distance and the sort order, from the preferences or from the controls.
void read(ND_WIDGET) {
    SPOT_REGION* r = s.region;
    if (s.b2d) {
        s.prefs->bStartWithPrefs = 0;
        if (r) r->f &= ~(uint32_t)B_PREFS;
    } else {
        s.prefs->bStartWithPrefs = ndtkit_toggle_get(child(FI_INITIAL)) ? 1 : 0;
        if (r) {
            if (ndtkit_toggle_get(child(FI_PREFS)))
                r->f |= B_PREFS;
            else
                r->f &= ~(uint32_t)B_PREFS;
        }
    }
    Filt_ApplyFilters(1, s.b2d);
    if (r) {
        const FILT_PREFS& p = *s.prefs;
        auto set_bit = [r](uint32_t bit, bool on) { r->f = on ? r->f | bit : r->f & ~bit; };
        if (!s.b2d && (r->f & B_PREFS)) {
            set_bit(B_USE_COUNT, p.bUseCount != 0);
            r->filter_count = p.count;
            r->filter_exclude = p.too_close;
            // Three bits are free for the variable, so it is held to 0 to 7 before the shift; a
            // preference of 3 becomes 3 << 2 = 0x0C.
            r->f = (r->f & ~(uint32_t)B_VARIABLE) |
                   (((uint32_t)std::clamp(p.variable, 0, 7) << VARIABLE_SHIFT) & B_VARIABLE);
            set_bit(B_ASCENDING, p.bAscending != 0);
        } else {
            set_bit(B_USE_COUNT, s.switch_now[GR_COUNT] != 0);
            char text[32] = "";
            ndtkit_text_get(group_child(GR_COUNT, 0), text, sizeof text);
            double count = 0;
            // Held to 0 to 1023, so "2000" is stored as 1023. A text that is no number is stored
            // as 0, which the panel shows as 400 when next opened.
            r->filter_count = parse_c(text, &count) ? (int32_t)std::clamp(count, 0.0, 1023.0) : 0;
            if (!s.b2d) {
                set_bit(B_USE_CLOSE, s.switch_now[GR_CLOSE] != 0);
                int mm = 0;
                r->filter_exclude = Filt_GetExclude(GR_CLOSE, &mm);
                set_bit(B_CLOSE_MM, mm != 0);
            }
            const int variable = std::clamp(ndtkit_option_get_index(group_child(GR_SORT, 0)), 0, 3);
            r->f = (r->f & ~(uint32_t)B_VARIABLE) | ((uint32_t)variable << VARIABLE_SHIFT);
            set_bit(B_ASCENDING, ndtkit_toggle_get(ndres_child(group_child(GR_SORT, 1), 0)) != 0);
        }
    }
    s.info->img_edited = 1;
}

} // namespace

void zo_filter_activate(ND_WIDGET window, int bSpots, int bInTesk, ZO_INFO* info) {
    SLOG("zo_filter_activate", SLOG_ENTRY, "spots %d, in run %d", bSpots, bInTesk);
    if (!info) return;
    // Clears whatever the previous panel left behind, including its switches and saved_made.
    s = State{};
    s.info = info;
    s.b2d = bSpots ? 1 : 0;
    s.region = s.b2d ? info->spot_region_hdr : zo_colony_region(info);
    s.bin = s.b2d ? info->spot_bin : info->colonies;
    s.prefs = &info->filt_prefs[s.b2d ? 1 : 3];
    if (!s.region || !s.bin) {
        SLOG("zo_filter_activate", SLOG_EXIT, "no objects");
        return;
    }
    {
        // The flag words are copied before Filt_SaveFilteredFlag runs, so they hold the objects
        // exactly as they came, including the save bits that OK later puts back.
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(s.bin, &head, &cursor) == SPB_DONE)
            for (SPOT* o = head; o; o = o->next)
                s.marks.push_back({o, {o->flags, o->flags2}});
    }
    Filt_SaveFilteredFlag(s.bin, 0);
    s.start_with_prefs = s.b2d ? 0 : s.prefs->bStartWithPrefs;
    s.opening = settings_of(s.region);
    // The buttons and toggles get their callbacks here; the sliders and text fields sit inside
    // groups and get theirs in initialise. The "initial" toggle does nothing when pressed and is
    // read on OK.
    static const ZO_PANEL_CHILD kChildren[] = {
        {FI_OK, PButOkNfy},
        {FI_CANCEL, PButCancelNfy},
        {FI_APPLY, S_filter_ApplyNfy},
        {FI_AREA_USE, use_nfy<GR_AREA>},
        {FI_INTEN_USE, use_nfy<GR_INTEN>},
        {FI_II_USE, use_nfy<GR_II>},
        {FI_COUNT_USE, use_nfy<GR_COUNT>},
        {FI_PREFS, Filt_UsePrefsNfy},
        {FI_CLOSE_USE, use_nfy<GR_CLOSE>},
        {FI_INITIAL, PButIgnoreNfy},
        {FI_ZOOM_OUT, S_filter_ZoomOutNfy},
        {FI_ZOOM_IN, S_filter_ZoomInNfy},
    };
    ZO_PANEL_MODAL panel;
    panel.module = "filter";
    panel.children = kChildren;
    panel.initialise = initialise;
    panel.read = read;
    panel.x_percent = 90;
    panel.y_percent = 80;
    const int ok = zo_panel_modal(window, panel);
    if (ok) {
        // the copies kept for Cancel are of no use once OK is pressed
        constexpr uint32_t SAVED1 = FILT_TOO_CLOSE_SAVE, SAVED2 = FILT_FILTERED_SAVE;
        for (const auto& [o, flags] : s.marks) {
            o->flags = (o->flags & ~SAVED1) | (flags.first & SAVED1);
            o->flags2 = (o->flags2 & ~SAVED2) | (flags.second & SAVED2);
        }
    } else {
        // Cancel: the marks and the settings of the opening come back
        // bit for bit, the filters' working bits too
        Filt_SaveFilteredFlag(s.bin, 1);
        // Comes after Filt_SaveFilteredFlag so that the whole words of the opening have the last
        // say over whatever that call restored.
        for (const auto& [o, flags] : s.marks) {
            o->flags = flags.first;
            o->flags2 = flags.second;
        }
        put_settings(s.region, s.opening);
        zo_inval_img("zo_filter_activate cancel");
    }
    SLOG("zo_filter_activate", SLOG_EXIT, "%s, %d shown", ok ? "OK" : "cancelled", s.shown);
    // From here on the Filt_ functions do nothing again, and the list lets go of its object
    // pointers, which may not be valid once the panel is closed.
    s.window = nullptr;
    s.marks.clear();
}
