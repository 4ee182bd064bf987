// eztw.cpp - the TWAIN wrapper's operations served by the scanner library
// SANE (see eztw.h).
//
// The library is started once, on the first question, and ended by
// eztw_shutdown when the program ends its own work, never from an exit
// handler: by the time exit handlers run, the static objects of the
// system's backends (which the library loads as shared objects) may
// already be destroyed, and their exit code would use them.
//
// A source is a SANE device; its settings are SANE options found by their
// well-known names ("mode", "depth", "resolution", "brightness", "source",
// "scan-exposure-time", "tl-x", "tl-y", "br-x", "br-y"), each set in the
// option's own type and unit and read back, since a device may round or
// refuse what it is given. Options are looked up
// afresh at every use, so descriptors that a setting reloads are never
// used stale. A setting the device lacks is traced; its getter gives the
// caller's default and its setter 0.
//
// A transfer starts the device once per frame (three times for a device
// that sends each colour apart), reads each frame to its end in 32 KB
// pieces into the frame assembly (eztw_frame.h), and always ends with a
// cancel, which leaves the device idle for the next open. Any status other
// than the end of a frame ends the transfer without a bitmap and keeps the
// device's status text as the reason.

#include "platform/twain/eztw.h"

#include "platform/twain/eztw_frame.h"
#include "platform/twain/eztw_sane.h"

#include <sane/saneopts.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

const EZTW_SANE_CALLS kLibrary = {
    sane_init,           sane_exit,           sane_get_devices,
    sane_open,           sane_close,          sane_get_option_descriptor,
    sane_control_option, sane_get_parameters, sane_start,
    sane_read,           sane_cancel,         sane_strstatus};
const EZTW_SANE_CALLS* s_sane = &kLibrary;

int s_started = 0; // 0 not tried, 1 running, -1 failed
std::vector<std::string> s_sources;
size_t s_next_source = 0;
SANE_Handle s_handle = nullptr;
std::string s_name;
// The scan area the source had when it was opened, in the options' own
// words (tl-x, tl-y, br-x, br-y).
SANE_Word s_layout[4];
bool s_layout_kept[4];
std::string s_error;
// The first setting the open source did not take as asked since it was
// opened or since eztw_clear_refusal: the option, the value and why.
std::string s_refusal;
void (*s_idle)() = nullptr;
void (*s_trace)(const char*) = nullptr;
// kept only
int s_hide_ui = 1, s_xfer = 0;
std::string s_title;

constexpr const char* kCorner[4] = {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X,
                                    SANE_NAME_SCAN_BR_Y};
constexpr double MM_PER_INCH = 25.4;
constexpr size_t READ_SIZE = 32 * 1024;
// A device that keeps answering with no data this often in a row is stuck.
constexpr int MAX_EMPTY_READS = 1000000;
// Options beyond this count are not believed.
constexpr SANE_Int MAX_OPTIONS = 10000;

void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char* format, ...) {
    if (!s_trace) return;
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    s_trace(text);
}

void set_error(const std::string& what) {
    s_error = (s_name.empty() ? std::string("TWAIN") : s_name) + ": " + what;
    trace("%s", s_error.c_str());
}

// refuse: notes that option did not take asked (a value as text), unless
// an earlier refusal is noted already.
void refuse(const char* option, const std::string& asked, const std::string& why) {
    if (!s_refusal.empty()) return;
    s_refusal = std::string("SANE option \"") + option + "\" = " + asked + ": " + why;
    trace("%s: %s", s_name.c_str(), s_refusal.c_str());
}

// number_text: a number as an option's value reads, without trailing zeros.
std::string number_text(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

bool contains_nocase(const char* text, const char* part) {
    return text && strcasestr(text, part) != nullptr;
}

// ---------------------------------------------------------------------------
// Options

struct OPTION {
    SANE_Int index;
    const SANE_Option_Descriptor* d;
};

// find_option: the active option of that name of the open source.
bool find_option(const char* name, OPTION* out) {
    if (!s_handle) return false;
    SANE_Int count = 0;
    if (s_sane->control_option(s_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) !=
        SANE_STATUS_GOOD)
        return false;
    if (count > MAX_OPTIONS) count = MAX_OPTIONS;
    for (SANE_Int i = 1; i < count; i++) {
        const SANE_Option_Descriptor* d = s_sane->get_option_descriptor(s_handle, i);
        if (!d || !d->name || std::strcmp(d->name, name) != 0) continue;
        if (d->type == SANE_TYPE_GROUP || d->type == SANE_TYPE_BUTTON) continue;
        if (!SANE_OPTION_IS_ACTIVE(d->cap)) return false;
        *out = {i, d};
        return true;
    }
    return false;
}

bool numeric(const SANE_Option_Descriptor* d) {
    return (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED || d->type == SANE_TYPE_BOOL) &&
           d->size >= (SANE_Int)sizeof(SANE_Word);
}

double from_word(const SANE_Option_Descriptor* d, SANE_Word w) {
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : (double)w;
}

SANE_Word to_word(const SANE_Option_Descriptor* d, double v) {
    if (d->type == SANE_TYPE_BOOL) return v != 0 ? SANE_TRUE : SANE_FALSE;
    const double scale = d->type == SANE_TYPE_FIXED ? 65536.0 : 1.0;
    double w = std::nearbyint(v * scale);
    if (!(w > -2147483647.0)) w = -2147483647.0; // also NaN
    if (w > 2147483647.0) w = 2147483647.0;
    return (SANE_Word)w;
}

// get_word: the first word of a numeric option.
bool get_word(const OPTION& o, SANE_Word* out) {
    if (!numeric(o.d) || o.d->size > (1 << 20)) return false;
    std::vector<SANE_Word> value((size_t)o.d->size / sizeof(SANE_Word) + 1);
    if (s_sane->control_option(s_handle, o.index, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return false;
    *out = value[0];
    return true;
}

bool get_number(const char* name, double* out) {
    OPTION o;
    SANE_Word w;
    if (!find_option(name, &o) || !get_word(o, &w)) return false;
    *out = from_word(o.d, w);
    return true;
}

// set_word: sets a one-word option. 1 taken (perhaps rounded), 0 refused,
// -1 missing.
int set_word(const char* name, SANE_Word w) {
    OPTION o;
    if (!find_option(name, &o)) {
        trace("%s: no option \"%s\"", s_name.c_str(), name);
        refuse(name, number_text((double)w), "the source has no such option");
        return -1;
    }
    const std::string asked = number_text(from_word(o.d, w));
    if (!numeric(o.d) || o.d->size != (SANE_Int)sizeof(SANE_Word) ||
        !SANE_OPTION_IS_SETTABLE(o.d->cap)) {
        trace("%s: option \"%s\" cannot be set", s_name.c_str(), name);
        refuse(name, asked, "the source does not let it be set");
        return 0;
    }
    SANE_Int info = 0;
    SANE_Status st = s_sane->control_option(s_handle, o.index, SANE_ACTION_SET_VALUE, &w, &info);
    if (st != SANE_STATUS_GOOD) {
        trace("%s: option \"%s\" refused: %s", s_name.c_str(), name, s_sane->strstatus(st));
        refuse(name, asked, std::string("refused (") + s_sane->strstatus(st) + ")");
        return 0;
    }
    return 1;
}

// set_number: sets a numeric option to v in its own unit and type.
int set_number(const char* name, double v) {
    OPTION o;
    if (!find_option(name, &o)) {
        trace("%s: no option \"%s\"", s_name.c_str(), name);
        refuse(name, number_text(v), "the source has no such option");
        return -1;
    }
    return set_word(name, to_word(o.d, v));
}

// kept_number: notes, when the option's value in force is not want, that
// the source keeps another; true when it has want.
bool kept_number(const char* name, double want, double tolerance) {
    double now = 0;
    if (!get_number(name, &now)) return true;
    if (std::fabs(now - want) <= tolerance) return true;
    refuse(name, number_text(want), "the source keeps " + number_text(now));
    return false;
}

bool get_string(const char* name, std::string* out) {
    OPTION o;
    if (!find_option(name, &o) || o.d->type != SANE_TYPE_STRING || o.d->size < 1 ||
        o.d->size > (1 << 16))
        return false;
    std::vector<char> value((size_t)o.d->size + 1, 0);
    if (s_sane->control_option(s_handle, o.index, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return false;
    *out = value.data();
    return true;
}

// pick_entry: the first entry of the option's list that the test accepts,
// or "" (also for an option without a list).
std::string pick_entry(const char* name, bool (*accept)(const char*)) {
    OPTION o;
    if (!find_option(name, &o) || o.d->type != SANE_TYPE_STRING ||
        o.d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !o.d->constraint.string_list)
        return "";
    for (int i = 0; o.d->constraint.string_list[i] && i < MAX_OPTIONS; i++)
        if (accept(o.d->constraint.string_list[i])) return o.d->constraint.string_list[i];
    return "";
}

// entries: the entries of a text option's list as the user reads them
// ("\"Flatbed\", \"ADF\""), "" for an option without a list.
std::string entries(const char* name) {
    OPTION o;
    std::string out;
    if (!find_option(name, &o) || o.d->type != SANE_TYPE_STRING ||
        o.d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !o.d->constraint.string_list)
        return out;
    for (int i = 0; o.d->constraint.string_list[i] && i < MAX_OPTIONS; i++)
        out += (out.empty() ? "\"" : ", \"") + std::string(o.d->constraint.string_list[i]) + "\"";
    return out;
}

// no_entry: notes that the list of option name holds no entry of the kind
// asked for (what, as the user reads it).
void no_entry(const char* name, const char* what) {
    const std::string list = entries(name);
    refuse(name, what,
           list.empty() ? "the source has no such choice" : "the source offers only " + list);
}

// set_string: sets a text option. 1 taken, 0 refused, -1 missing.
int set_string(const char* name, const std::string& text) {
    OPTION o;
    const std::string asked = "\"" + text + "\"";
    if (!find_option(name, &o)) {
        trace("%s: no option \"%s\"", s_name.c_str(), name);
        refuse(name, asked, "the source has no such option");
        return -1;
    }
    if (o.d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(o.d->cap) ||
        text.size() + 1 > (size_t)o.d->size) {
        trace("%s: option \"%s\" cannot be set to \"%s\"", s_name.c_str(), name, text.c_str());
        refuse(name, asked, "the source does not let it be set");
        return 0;
    }
    std::vector<char> value((size_t)o.d->size, 0);
    std::memcpy(value.data(), text.c_str(), text.size());
    SANE_Int info = 0;
    SANE_Status st =
        s_sane->control_option(s_handle, o.index, SANE_ACTION_SET_VALUE, value.data(), &info);
    if (st != SANE_STATUS_GOOD) {
        trace("%s: option \"%s\" refused \"%s\": %s", s_name.c_str(), name, text.c_str(),
              s_sane->strstatus(st));
        refuse(name, asked, std::string("refused (") + s_sane->strstatus(st) + ")");
        return 0;
    }
    return 1;
}

// The resolution in force, dots per inch (x and y); 0 when unknown.
double resolution(bool y) {
    double dpi = 0;
    if (y && get_number(SANE_NAME_SCAN_Y_RESOLUTION, &dpi)) return dpi;
    if (get_number(SANE_NAME_SCAN_RESOLUTION, &dpi)) return dpi;
    if (get_number(SANE_NAME_SCAN_X_RESOLUTION, &dpi)) return dpi;
    return 0;
}

// Inches into a length option's own unit and back: millimetres, or
// pixels at the resolution in force. false for other units.
bool inches_to_unit(const OPTION& o, bool y, double inches, double* out) {
    if (o.d->unit == SANE_UNIT_MM) {
        *out = inches * MM_PER_INCH;
        return true;
    }
    if (o.d->unit == SANE_UNIT_PIXEL && resolution(y) > 0) {
        *out = inches * resolution(y);
        return true;
    }
    return false;
}
bool unit_to_inches(const OPTION& o, bool y, double v, double* out) {
    if (o.d->unit == SANE_UNIT_MM) {
        *out = v / MM_PER_INCH;
        return true;
    }
    if (o.d->unit == SANE_UNIT_PIXEL && resolution(y) > 0) {
        *out = v / resolution(y);
        return true;
    }
    return false;
}

// corner: corner i (tl-x, tl-y, br-x, br-y) in inches.
bool get_corner(int i, double* inches) {
    OPTION o;
    SANE_Word w;
    return find_option(kCorner[i], &o) && get_word(o, &w) &&
           unit_to_inches(o, i % 2 == 1, from_word(o.d, w), inches);
}

// largest_corner: the largest value corner i may take, in inches.
bool largest_corner(int i, double* inches) {
    OPTION o;
    if (!find_option(kCorner[i], &o) || !numeric(o.d)) return false;
    SANE_Word most = 0;
    if (o.d->constraint_type == SANE_CONSTRAINT_RANGE && o.d->constraint.range) {
        most = o.d->constraint.range->max;
    } else if (o.d->constraint_type == SANE_CONSTRAINT_WORD_LIST && o.d->constraint.word_list) {
        const SANE_Word* list = o.d->constraint.word_list;
        const SANE_Word n = list[0] < MAX_OPTIONS ? list[0] : MAX_OPTIONS;
        if (n < 1) return false;
        most = list[1];
        for (SANE_Word k = 2; k <= n; k++)
            if (list[k] > most) most = list[k];
    } else {
        return false;
    }
    return unit_to_inches(o, i % 2 == 1, from_word(o.d, most), inches);
}

// ---------------------------------------------------------------------------
// Light path, exposure

bool is_flatbed(const char* entry) {
    return contains_nocase(entry, "flatbed");
}
bool is_transparency(const char* entry) {
    for (const char* word : {"transparen", "film", "slide", "negative", "positive", "tpu", "tma"})
        if (contains_nocase(entry, word)) return true;
    return false;
}

int light_path_now(double dflt) {
    std::string source;
    if (!get_string(SANE_NAME_SCAN_SOURCE, &source)) return (int)dflt;
    return is_transparency(source.c_str()) ? 1 : 0;
}

int set_exposure(double seconds) {
    OPTION o;
    if (!find_option(SANE_NAME_SCAN_EXPOS_TIME, &o)) {
        trace("%s: no exposure setting; the device keeps its own exposure", s_name.c_str());
        return 1;
    }
    if (o.d->unit != SANE_UNIT_MICROSECOND) {
        trace("%s: exposure in an unknown unit (%d)", s_name.c_str(), (int)o.d->unit);
        return 0;
    }
    return set_number(SANE_NAME_SCAN_EXPOS_TIME, seconds * 1e6) == 1;
}

// ---------------------------------------------------------------------------
// Pixel types and depth

int pixel_type_of_mode(const std::string& mode) {
    const char* m = mode.c_str();
    if (contains_nocase(m, "color") || contains_nocase(m, "colour")) return TWPT_RGB;
    if (contains_nocase(m, "gray") || contains_nocase(m, "grey")) return TWPT_GRAY;
    return TWPT_BW;
}

int pixel_type_of_frame(const SANE_Parameters& p) {
    if (p.format != SANE_FRAME_GRAY) return TWPT_RGB;
    return p.depth == 1 ? TWPT_BW : TWPT_GRAY;
}

bool parameters(SANE_Parameters* p) {
    return s_handle && s_sane->get_parameters(s_handle, p) == SANE_STATUS_GOOD;
}

// sample_depth: bits per sample in force (0 unknown).
int sample_depth() {
    double d;
    if (get_number(SANE_NAME_BIT_DEPTH, &d)) return (int)d;
    SANE_Parameters p;
    return parameters(&p) ? p.depth : 0;
}

// ---------------------------------------------------------------------------
// Transfers

int32_t pels_per_metre(double dpi) {
    if (!(dpi > 0) || dpi > 1e6) return 0;
    return (int32_t)std::lround(dpi * 1000.0 / MM_PER_INCH);
}

WIN_HGLOBAL transfer(unsigned type_mask) {
    s_error.clear();
    if (!s_handle) {
        set_error("no source is open");
        return nullptr;
    }
    const int32_t x_ppm = pels_per_metre(resolution(false));
    const int32_t y_ppm = pels_per_metre(resolution(true));
    EZTW_ASSEMBLY a{};
    std::vector<SANE_Byte> buffer(READ_SIZE);
    SANE_Status st = SANE_STATUS_GOOD;
    std::string why;
    auto last_idle = std::chrono::steady_clock::now();
    // one start per frame, until the image is complete
    while (why.empty() && st == SANE_STATUS_GOOD && !a.done) {
        SANE_Parameters p{};
        if ((st = s_sane->start(s_handle)) != SANE_STATUS_GOOD) break;
        if ((st = s_sane->get_parameters(s_handle, &p)) != SANE_STATUS_GOOD) break;
        if (a.frames == 0 && type_mask && !(type_mask & (1u << pixel_type_of_frame(p)))) {
            why = "the source does not deliver the pixel type asked for";
            break;
        }
        const EZTW_FRAME_PARAMS fp{(int)p.format,    p.last_frame ? 1 : 0,
                                   p.bytes_per_line, p.pixels_per_line,
                                   p.lines,          p.depth};
        if (!eztw_asm_frame(&a, &fp)) {
            why = a.reason;
            break;
        }
        int empty = 0;
        for (;;) {
            SANE_Int got = 0;
            st = s_sane->read(s_handle, buffer.data(), (SANE_Int)buffer.size(), &got);
            if (st != SANE_STATUS_GOOD) break;
            if (got < 0 || (size_t)got > buffer.size()) {
                why = "the device reported a wrong amount of data";
                break;
            }
            if (got == 0 && ++empty > MAX_EMPTY_READS) {
                why = "the device sends no data";
                break;
            }
            if (got > 0) empty = 0;
            if (!eztw_asm_data(&a, buffer.data(), (size_t)got)) {
                why = a.reason;
                break;
            }
            auto now = std::chrono::steady_clock::now();
            if (s_idle && now - last_idle >= std::chrono::milliseconds(50)) {
                last_idle = now;
                s_idle();
            }
        }
        if (st != SANE_STATUS_EOF || !why.empty()) break;
        st = SANE_STATUS_GOOD;
        if (!eztw_asm_frame_end(&a, p.last_frame)) why = a.reason;
    }
    s_sane->cancel(s_handle);
    WIN_HGLOBAL dib = nullptr;
    if (why.empty() && st == SANE_STATUS_GOOD) {
        dib = eztw_asm_finish(&a, x_ppm, y_ppm);
        if (!dib) why = a.reason;
    }
    eztw_asm_free(&a);
    if (!dib) {
        if (!why.empty())
            set_error(why);
        else if (st != SANE_STATUS_CANCELLED)
            set_error(s_sane->strstatus(st));
        else
            trace("%s: cancelled at the device", s_name.c_str());
    }
    return dib;
}

} // namespace

// ---------------------------------------------------------------------------
// The library and its sources

const EZTW_SANE_CALLS* eztw_sane_library() {
    return &kLibrary;
}

const EZTW_SANE_CALLS* eztw_sane_set_calls(const EZTW_SANE_CALLS* calls) {
    const EZTW_SANE_CALLS* old = s_sane;
    s_sane = calls ? calls : &kLibrary;
    return old;
}

SANE_Handle eztw_sane_handle() {
    return s_handle;
}

int TWAIN_IsAvailable() {
    if (s_started == 0) {
        SANE_Int version = 0;
        SANE_Status st = s_sane->init(&version, nullptr);
        s_started = st == SANE_STATUS_GOOD ? 1 : -1;
        if (s_started != 1) trace("the scanner library did not start: %s", s_sane->strstatus(st));
    }
    return s_started == 1;
}

int eztw_shutdown() {
    eztw_close_source();
    s_sources.clear();
    s_next_source = 0;
    // a library that never started (or failed to) is not ended
    const int ended = s_started == 1;
    if (ended) s_sane->exit();
    s_started = 0;
    return ended;
}

int eztw_get_source_list() {
    s_sources.clear();
    s_next_source = 0;
    if (!TWAIN_IsAvailable()) return 0;
    const SANE_Device** list = nullptr;
    SANE_Status st = s_sane->get_devices(&list, SANE_FALSE);
    if (st != SANE_STATUS_GOOD) {
        trace("the sources cannot be listed: %s", s_sane->strstatus(st));
        return 0;
    }
    for (int i = 0; list && list[i] && i < MAX_OPTIONS; i++)
        if (list[i]->name) s_sources.emplace_back(list[i]->name);
    return 1;
}

int eztw_get_next_source(char* name) {
    while (s_next_source < s_sources.size()) {
        const std::string& s = s_sources[s_next_source++];
        if (s.size() < EZTW_NAME_SIZE) {
            std::memcpy(name, s.c_str(), s.size() + 1);
            return 1;
        }
        trace("source name of %zu bytes left out: %.60s...", s.size(), s.c_str());
    }
    return 0;
}

int eztw_open_source(const char* name) {
    s_error.clear();
    s_refusal.clear();
    eztw_close_source();
    s_name = name ? name : "";
    if (s_name.empty()) {
        set_error("no source named");
        return 0;
    }
    if (!TWAIN_IsAvailable()) {
        set_error("the scanner library is not available");
        return 0;
    }
    SANE_Handle h = nullptr;
    SANE_Status st = s_sane->open(name, &h);
    if (st != SANE_STATUS_GOOD || !h) {
        set_error(st != SANE_STATUS_GOOD ? s_sane->strstatus(st) : "no handle");
        s_name.clear();
        return 0;
    }
    s_handle = h;
    for (int i = 0; i < 4; i++) {
        OPTION o;
        s_layout_kept[i] = find_option(kCorner[i], &o) && get_word(o, &s_layout[i]);
    }
    return 1;
}

void eztw_close_source() {
    if (s_handle) s_sane->close(s_handle);
    s_handle = nullptr;
    s_name.clear();
}

const char* eztw_source_open() {
    return s_handle ? s_name.c_str() : nullptr;
}

void eztw_set_hide_ui(int hide) {
    s_hide_ui = hide;
}
void eztw_set_app_title(const char* title) {
    s_title = title ? title : "";
}
void eztw_set_xfer_mech(int mechanism) {
    s_xfer = mechanism;
}

// ---------------------------------------------------------------------------
// Scan area

void eztw_reset_image_layout() {
    for (int i = 0; i < 4; i++)
        if (s_layout_kept[i] && s_handle) set_word(kCorner[i], s_layout[i]);
}

void eztw_get_image_layout(double* left, double* top, double* right, double* bottom) {
    double* out[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; i++) {
        double v = 0;
        if (!get_corner(i, &v)) v = 0;
        if (out[i]) *out[i] = v;
    }
}

int eztw_set_image_layout(double left, double top, double right, double bottom) {
    const double want[4] = {left, top, right, bottom};
    int ok = 1;
    for (int i = 0; i < 4; i++) {
        OPTION o;
        double v;
        if (!find_option(kCorner[i], &o) || !numeric(o.d) ||
            !inches_to_unit(o, i % 2, want[i], &v)) {
            trace("%s: no scan area corner \"%s\" in inches", s_name.c_str(), kCorner[i]);
            ok = 0;
            continue;
        }
        if (set_word(kCorner[i], to_word(o.d, v)) != 1) ok = 0;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Pixel type, depth, resolution, brightness

int eztw_set_pixel_type(int type) {
    auto gray = [](const char* e) {
        return contains_nocase(e, "gray") || contains_nocase(e, "grey");
    };
    auto color = [](const char* e) {
        return contains_nocase(e, "color") || contains_nocase(e, "colour");
    };
    auto lineart = [](const char* e) { return contains_nocase(e, "lineart"); };
    bool (*accept)(const char*) = type == TWPT_GRAY  ? +gray
                                  : type == TWPT_RGB ? +color
                                  : type == TWPT_BW  ? +lineart
                                                     : nullptr;
    if (!accept) return 0;
    static const char* const kWhat[] = {"a line-art mode", "a grey mode", "a colour mode"};
    std::string entry = pick_entry(SANE_NAME_SCAN_MODE, accept);
    if (entry.empty()) {
        // a device without a mode has the one it has
        trace("%s: no scan mode for pixel type %d", s_name.c_str(), type);
        if (eztw_get_pixel_type() == type) return 1;
        no_entry(SANE_NAME_SCAN_MODE, kWhat[type]);
        return 0;
    }
    if (set_string(SANE_NAME_SCAN_MODE, entry) != 1) return 0;
    if (eztw_get_pixel_type() == type) return 1;
    std::string now;
    refuse(SANE_NAME_SCAN_MODE, "\"" + entry + "\"",
           get_string(SANE_NAME_SCAN_MODE, &now) ? "the source keeps \"" + now + "\""
                                                 : "the source keeps another mode");
    return 0;
}

int eztw_get_pixel_type() {
    std::string mode;
    if (get_string(SANE_NAME_SCAN_MODE, &mode)) return pixel_type_of_mode(mode);
    SANE_Parameters p;
    return parameters(&p) ? pixel_type_of_frame(p) : TWPT_GRAY;
}

int eztw_set_bit_depth(int bits) {
    int sample = bits;
    if (bits == 24 || bits == 48) {
        sample = bits / 3;
        if (!eztw_set_pixel_type(TWPT_RGB)) return 0;
    } else if (bits != 1 && bits != 8 && bits != 16) {
        trace("%s: bit depth %d is not served", s_name.c_str(), bits);
        return 0;
    }
    if (set_number(SANE_NAME_BIT_DEPTH, sample) == 0) return 0;
    const int now = sample_depth();
    if (now == sample) return 1;
    refuse(SANE_NAME_BIT_DEPTH, number_text(sample), "the source keeps " + number_text(now));
    return 0;
}

int eztw_get_bit_depth() {
    int d = sample_depth();
    return eztw_get_pixel_type() == TWPT_RGB ? 3 * d : d;
}

int eztw_set_planar_chunky(int planar) {
    return planar == 0;
}
int eztw_get_planar_chunky() {
    return 0;
}
int eztw_set_pixel_flavor(int flavor) {
    return flavor == 0;
}
int eztw_set_units(int units) {
    return units == 0;
}

int eztw_set_resolution(double dpi) {
    if (dpi == -1.0) return 1;
    OPTION o;
    if (find_option(SANE_NAME_SCAN_RESOLUTION, &o) ||
        !find_option(SANE_NAME_SCAN_X_RESOLUTION, &o)) {
        if (set_number(SANE_NAME_SCAN_RESOLUTION, dpi) != 1) return 0;
        // a source may round to the resolutions it has
        kept_number(SANE_NAME_SCAN_RESOLUTION, dpi, 0.5);
        return 1;
    }
    // devices with apart horizontal and vertical resolutions
    if (set_number(SANE_NAME_SCAN_X_RESOLUTION, dpi) != 1 ||
        set_number(SANE_NAME_SCAN_Y_RESOLUTION, dpi) != 1)
        return 0;
    kept_number(SANE_NAME_SCAN_X_RESOLUTION, dpi, 0.5);
    kept_number(SANE_NAME_SCAN_Y_RESOLUTION, dpi, 0.5);
    return 1;
}

int eztw_set_brightness(double brightness) {
    return set_number(SANE_NAME_BRIGHTNESS, brightness) == 1;
}

int eztw_set_light_path(int transmissive) {
    // a source without a choice of light source has its one, reflective
    OPTION o;
    if (!find_option(SANE_NAME_SCAN_SOURCE, &o)) {
        if (!transmissive) return s_handle != nullptr;
        trace("%s: no transparency source", s_name.c_str());
        refuse(SANE_NAME_SCAN_SOURCE, "a transparency unit", "the source has no such option");
        return 0;
    }
    std::string entry =
        pick_entry(SANE_NAME_SCAN_SOURCE, transmissive ? is_transparency : is_flatbed);
    if (entry.empty()) {
        trace("%s: no %s source", s_name.c_str(), transmissive ? "transparency" : "flatbed");
        no_entry(SANE_NAME_SCAN_SOURCE, transmissive ? "a transparency unit" : "a flatbed");
        return 0;
    }
    if (set_string(SANE_NAME_SCAN_SOURCE, entry) != 1) return 0;
    if (light_path_now(-1) == (transmissive ? 1 : 0)) return 1;
    std::string now;
    refuse(SANE_NAME_SCAN_SOURCE, "\"" + entry + "\"",
           get_string(SANE_NAME_SCAN_SOURCE, &now) ? "the source keeps \"" + now + "\""
                                                   : "the source keeps another");
    return 0;
}

int eztw_light_paths() {
    if (!s_handle) return 0;
    OPTION o;
    if (!find_option(SANE_NAME_SCAN_SOURCE, &o)) return EZTW_REFLECTIVE;
    int paths = 0;
    if (!pick_entry(SANE_NAME_SCAN_SOURCE, is_flatbed).empty()) paths |= EZTW_REFLECTIVE;
    if (!pick_entry(SANE_NAME_SCAN_SOURCE, is_transparency).empty()) paths |= EZTW_TRANSMISSIVE;
    return paths;
}

// ---------------------------------------------------------------------------
// Capabilities

double eztw_get_cap_current(int cap, double dflt) {
    double v = dflt;
    switch (cap) {
    case ICAP_PHYSICALWIDTH:
        return largest_corner(2, &v) ? v : dflt;
    case ICAP_PHYSICALHEIGHT:
        return largest_corner(3, &v) ? v : dflt;
    case ICAP_BRIGHTNESS:
        return get_number(SANE_NAME_BRIGHTNESS, &v) ? v : dflt;
    case ICAP_LIGHTPATH:
        return light_path_now(dflt);
    case ICAP_EXPOSURETIME: {
        OPTION o;
        SANE_Word w;
        if (find_option(SANE_NAME_SCAN_EXPOS_TIME, &o) && o.d->unit == SANE_UNIT_MICROSECOND &&
            get_word(o, &w))
            return from_word(o.d, w) / 1e6;
        return dflt;
    }
    default:
        trace("%s: capability 0x%x is not served", s_name.c_str(), cap);
        return dflt;
    }
}

int eztw_cap_is(int cap, double value) {
    double v = eztw_get_cap_current(cap, std::nan(""));
    return v == value;
}

int eztw_set_cap_one_value(int cap, int item_type, double value) {
    (void)item_type;
    switch (cap) {
    case ICAP_BRIGHTNESS:
        return eztw_set_brightness(value);
    case ICAP_EXPOSURETIME:
        return set_exposure(value);
    case ICAP_LAMPSTATE:
        if (value == 1) return 1;
        trace("%s: the lamp cannot be switched off", s_name.c_str());
        return 0;
    case ICAP_LIGHTPATH:
        return (value == 0 || value == 1) && eztw_set_light_path((int)value);
    default:
        trace("%s: capability 0x%x cannot be set", s_name.c_str(), cap);
        return 0;
    }
}

int eztw_set_cap_fix32(int cap, double value) {
    return eztw_set_cap_one_value(cap, TWTY_FIX32, value);
}

// ---------------------------------------------------------------------------
// Transfers and bitmaps

WIN_HGLOBAL eztw_acquire_native(ND_WIDGET parent, unsigned type_mask) {
    (void)parent;
    return transfer(type_mask);
}

WIN_HGLOBAL TWAIN_AcquireMemory(ND_WIDGET parent) {
    (void)parent;
    return transfer(0);
}

void* eztw_dib_lock(WIN_HGLOBAL dib) {
    return win_global_lock(dib);
}

void eztw_dib_unlock(WIN_HGLOBAL dib) {
    win_global_unlock(dib);
}

void eztw_free_native(WIN_HGLOBAL dib) {
    win_global_free(dib);
}

const char* eztw_last_error() {
    return s_error.c_str();
}

const char* eztw_refusal() {
    return s_refusal.c_str();
}

void eztw_clear_refusal() {
    s_refusal.clear();
}

EZTW_IDLE_HOOK eztw_set_idle_hook(EZTW_IDLE_HOOK hook) {
    EZTW_IDLE_HOOK old = s_idle;
    s_idle = hook;
    return old;
}

void eztw_set_trace_hook(void (*hook)(const char* text)) {
    s_trace = hook;
}
