// cal_scan.cpp - the calibrating scanner's two calibration sets and the
// automatic calibration against the step wedge scanned beside the sample.
//
// The module owns the reflective and the transmissive set (read once per
// run) and the state one calibration carries from step to step: the boxes
// found, the box width and the wedge annotation. Nothing from the strip or
// a values file is trusted: every row, column and box the arithmetic gives
// is checked against the strip before a pixel is read, and a box that
// cannot be measured makes the wedge "not found" rather than a wrong value.
//
// Values file: text lines; after leading blanks, an empty line or one
// beginning with '#' or ';' is a comment, one beginning with a digit a data
// line "step, width, OD" (the step number unused), any other line ignored.
//
// Speed: a calibration reads the strip twice, nine rows for the profile and
// the rows of the boxes; sums of 16-bit pixels are kept in 64 bits.

#include "calibration/cal_scan.h"

#include "calibration/ih_luval.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mt_median.h"
#include "core/sl_code.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Values files fill the two sets, a profile across the strip becomes one box per wedge step in
// s_auto, the pixel means inside those boxes become the digital value of each step, and a lookup
// finally receives copies of it all. InitCalandEquData has to run first, since the step widths
// come from the sets. GetCalScanODSet then gives a lookup the step count that cal_auto_bounds
// needs, and cal_auto_calibrate accepts nothing until cal_auto_bounds has stored its boxes.
// cal_auto_setBoxDisplay turns the boxes to the final image before cal_auto_setCalData copies
// them. The sets and s_auto are shared by all these calls, so one calibration must end before the
// next begins.
CalData s_reflective;
CalData s_transmissive;
int s_bCalDataInit = 0;   // both sets were read
int s_bAutoCalibrate = 0; // the auto-calibrate flag
CAL_AUTO_STATE s_auto{};

// The profile takes 2 * 4 + 1 = 9 rows, so the wedge row needs four rows of image above it and
// four below.
constexpr int PROFILE_HALF = 4;                // rows averaged each side of the wedge row
constexpr int DARK_THRESHOLD = 60;             // derivative of the dark end, 8-bit steps
// One unit is a hundredth of a millimetre: 2540 of them make an inch.
constexpr double UNITS_PER_INCH = 2.54 * 1000; // values-file width units per inch
constexpr double PIXEL_LIMIT = 1e9;            // beyond this no position means anything

// A count of -1 means that no values were read: loops bounded by it do not run, and WedgeStepWidth
// answers 0 for any step.
void clear_set(CalData* set, int transmissive) {
    *set = CalData{};
    set->bTransmissive = transmissive;
    set->iNumValues = -1;
}

// Puts both sets into the cleared state before main runs. The object is defined after the sets in
// the same file, so they are already constructed when its constructor writes to them.
struct SetsAtStart {
    SetsAtStart() {
        clear_set(&s_reflective, 0);
        clear_set(&s_transmissive, 1);
    }
} s_sets_at_start;

// skip_blanks: past spaces and tabs (and the other blanks sscanf skips).
const char* skip_blanks(const char* s) {
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == '\v' || *s == '\f')
        s++;
    return s;
}

// read_int: a "%d" field at s: blanks, an optional sign, digits, within
// int32. The position after it, or null.
const char* read_int(const char* s, int32_t* out) {
    s = skip_blanks(s);
    // std::from_chars takes neither leading blanks nor a plus sign, so both are passed by hand to
    // match what sscanf accepts.
    if (*s == '+') s++;
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, *out);
    // A number outside int32 gives an error code as well, so it is refused and not wrapped.
    return ec == std::errc() ? p : nullptr;
}

// read_double: a "%lf" field at s (blanks, an optional sign, a decimal
// number with '.' whatever the locale); only a finite value is taken.
const char* read_double(const char* s, double* out) {
    s = skip_blanks(s);
    if (*s == '+') s++;
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, *out, std::chars_format::general);
    // std::from_chars also reads "inf" and "nan" as numbers; the finite test keeps them out of the
    // OD comparisons, where a NaN would compare false with everything.
    return ec == std::errc() && std::isfinite(*out) ? p : nullptr;
}

// parse_data_line: 1 when line holds "%d, %d, %lf" as sscanf reads it (a
// comma right after each of the first two numbers; text after the third
// is not looked at).
int parse_data_line(const char* line, int32_t* width, double* od) {
    // The step number must parse although its value is dropped. "3, 508, 0.45" gives width 508 and
    // OD 0.45, while "3 , 508, 0.45" is refused because a blank stands before the comma.
    int32_t step;
    const char* s = read_int(line, &step);
    if (!s || *s != ',') return 0;
    s = read_int(s + 1, width);
    if (!s || *s != ',') return 0;
    return read_double(s + 1, od) != nullptr;
}

// pixels_of: the width in the values file's unit as pixels at dpi.
double pixels_of(int dpi, int width) {
    // At 300 dpi a width of 508 gives 300 * 508 / 2540 = 60 pixels. The product is formed in
    // double, so a large width cannot overflow int.
    return (double)dpi * width / UNITS_PER_INCH;
}

// fits: v is a position the strip arithmetic can hold.
bool fits(double v) {
    // Checked before a double is cast to an integer, because casting a NaN or a value out of range
    // is undefined.
    return std::isfinite(v) && v > -PIXEL_LIMIT && v < PIXEL_LIMIT;
}

// not_found: ends a bound search that keeps no boxes.
int not_found(const char* why) {
    // With curr_box at 0 a later cal_auto_calibrate refuses to measure, and with num_wedges at 0
    // cal_auto_setBoxDisplay maps no boxes. Boxes of an earlier search may still be in the array,
    // but these counts hide them.
    s_auto.curr_box = 0;
    s_auto.num_wedges = 0;
    SLOG("cal_auto_bounds", SLOG_EXIT, "%s, 74", why);
    return CAL_NOT_FOUND;
}

// release_image: frees a toolkit image made by io_create_image.
void release_image(ND_IMAGE image) {
    if (!image) return;
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

// read_rows: rows first..first+count-1, columns 0..width-1 of the native
// image at path (bits per pixel), or null.
ND_IMAGE read_rows(const char* path, int bits, int width, int first, int count) {
    // The result holds just the rows asked for, so its row 0 is row `first` of the file. The
    // caller owns it and ends it with release_image.
    ND_IMAGE image = io_create_image(IO_SIZE{width, count}, bits);
    if (!image) return nullptr;
    const ND_RECT rect{0, first, width, count};
    if (!io_read_tvximage(path, image, &rect, 1.0)) {
        release_image(image);
        return nullptr;
    }
    return image;
}

// pixel_at: the value at column x of a packed row (16-bit little-endian).
inline uint32_t pixel_at(const unsigned char* row, int64_t x, int bytes) {
    // Any depth other than one byte is read as two: the bytes 0x34, 0x12 give 0x1234 = 4660.
    // Reading byte by byte needs no alignment and does not depend on the machine's byte order.
    if (bytes == 1) return row[x];
    return (uint32_t)row[2 * x] | (uint32_t)row[2 * x + 1] << 8;
}

// Each array of a lookup, made for n points before anything of the lookup
// changes.
struct NewArrays {
    // There is no destructor, so after a successful make the arrays must go to store or release,
    // or they leak.
    double* values = nullptr;
    int32_t* digs = nullptr;
    int32_t* ori_x = nullptr;
    int32_t* ori_y = nullptr;
    int32_t* ext_x = nullptr;
    int32_t* ext_y = nullptr;

    bool make(int n) {
        values = (double*)kx_alloc_msg((long)n * (long)sizeof(double));
        digs = (int32_t*)kx_alloc_msg((long)n * (long)sizeof(int32_t));
        ori_x = (int32_t*)kx_alloc_msg((long)n * (long)sizeof(int32_t));
        ori_y = (int32_t*)kx_alloc_msg((long)n * (long)sizeof(int32_t));
        ext_x = (int32_t*)kx_alloc_msg((long)n * (long)sizeof(int32_t));
        ext_y = (int32_t*)kx_alloc_msg((long)n * (long)sizeof(int32_t));
        // All six or none: one failed allocation gives back the others, so a caller that gets
        // false has nothing to free. release then also hands null pointers to kx_free.
        if (values && digs && ori_x && ori_y && ext_x && ext_y) return true;
        release();
        return false;
    }
    void release() {
        kx_free(values);
        kx_free(digs);
        kx_free(ori_x);
        kx_free(ori_y);
        kx_free(ext_x);
        kx_free(ext_y);
        *this = NewArrays{};
    }
    // store: the lookup's old arrays are released and these take their place.
    void store(IMGINTINFO* l) {
        // Ownership passes to the lookup, whose old pointers go to kx_free and so must be null or
        // come from the matching allocator. Clearing this object afterwards keeps a later release
        // from freeing the same arrays twice.
        kx_free(l->wedge_values);
        kx_free(l->dig_values);
        kx_free(l->ori_x);
        kx_free(l->ori_y);
        kx_free(l->ext_x);
        kx_free(l->ext_y);
        l->wedge_values = values;
        l->dig_values = digs;
        l->ori_x = ori_x;
        l->ori_y = ori_y;
        l->ext_x = ext_x;
        l->ext_y = ext_y;
        *this = NewArrays{};
    }
};

} // namespace

const CAL_AUTO_STATE* cal_auto_state() {
    // This is the live state and not a snapshot; later bounds, calibration and mapping calls
    // change what the pointer shows.
    return &s_auto;
}

// ---------------------------------------------------------------------------
// The sets

int cal_readValues(const char* path, CalData* set) {
    // The return value is the verdict, and the caller stores it in bValid. A set refused for its
    // count, total or OD order still keeps the widths, ODs and count it read, so iNumValues alone
    // does not show that a set is usable.
    SLOG("cal_readValues", SLOG_ENTRY, "<%s>", path ? path : "(null)");
    if (!set) return 0;
    std::fill(std::begin(set->step_width), std::end(set->step_width), 0);
    std::fill(std::begin(set->step_od), std::end(set->step_od), 0.0);
    set->iNumValues = -1;
    ND_FILE* file = path ? FILE_New(path) : nullptr;
    if (!file || !FILE_TryOpen(file, ND_READ, ND_LINES)) {
        ndcore_file_free(file);
        SLOG("cal_readValues", SLOG_EXIT, "cannot open, 0");
        return 0;
    }
    // Lines are gathered in local arrays, so a malformed line or a 51st data line leaves the set
    // with zeros and a count of -1 instead of half a file.
    int32_t widths[CAL_MAX_STEPS];
    double ods[CAL_MAX_STEPS];
    int n = 0;
    const char* refusal = nullptr;
    char line[1024];
    while (!refusal && ndcore_file_read_line(file, line, sizeof line) >= 0) {
        const char* s = skip_blanks(line);
        // The test is for a digit, so a line starting with a sign, such as "-1, 508, 0.1", is
        // skipped without an error, whereas one that starts with a digit must parse completely.
        if (*s < '0' || *s > '9') continue; // comments, blank and other lines
        // Tested before parsing, because widths[n] and ods[n] would lie past the arrays at n =
        // CAL_MAX_STEPS.
        if (n == CAL_MAX_STEPS)
            refusal = "more than 50 data lines";
        else if (!parse_data_line(s, &widths[n], &ods[n]))
            refusal = "a malformed data line";
        else
            n++;
    }
    ndcore_file_free(file);
    if (refusal) {
        SLOG("cal_readValues", SLOG_EXIT, "%s, 0", refusal);
        return 0;
    }
    std::copy(widths, widths + n, set->step_width);
    std::copy(ods, ods + n, set->step_od);
    set->iNumValues = n;
    if (n < 2) {
        SLOG("cal_readValues", SLOG_EXIT, "%d data lines, 0", n);
        return 0;
    }
    // Fifty 32-bit widths cannot overflow 64 bits, so the range test after the loop sees the true
    // sum.
    int64_t total = 0;
    for (int i = 0; i < n; i++)
        total += widths[i];
    if (total < INT32_MIN || total > INT32_MAX) {
        SLOG("cal_readValues", SLOG_EXIT, "widths sum beyond 32 bits, 0");
        return 0;
    }
    set->iTotalLength = (int32_t)total;
    // The first pair sets the direction for the whole file, and two equal ODs would give none.
    if (ods[0] == ods[1]) {
        SLOG("cal_readValues", SLOG_EXIT, "first two ODs equal, 0");
        return 0;
    }
    set->bAscending = ods[1] > ods[0];
    for (int k = 2; k < n; k++) {
        // Strict order is required: 0.05, 0.20, 0.35 passes as ascending, but 0.05, 0.20, 0.20
        // fails at k = 2 and is logged as OD 3.
        if (set->bAscending ? !(ods[k] > ods[k - 1]) : !(ods[k] < ods[k - 1])) {
            SLOG("cal_readValues", SLOG_EXIT, "OD %d not monotonic, 0", k + 1);
            return 0;
        }
    }
    SLOG("cal_readValues", SLOG_EXIT, "%d steps, ascending %d, 1", n, set->bAscending);
    return 1;
}

int InitCalandEquData() {
    SLOG("InitCalandEquData", SLOG_ENTRY, "read before %d", s_bCalDataInit);
    // A repeated call answers with the auto-calibrate flag, not with the validity of the sets.
    // That flag is 0 until SetAutoCalibrate changes it, as nothing in this function sets it.
    if (s_bCalDataInit) {
        SLOG("InitCalandEquData", SLOG_EXIT, "already read, %d", s_bAutoCalibrate);
        return s_bAutoCalibrate;
    }
    // Marked before reading, so a failed load is not tried again, nor its alert shown again, until
    // cal_sets_forget clears the mark.
    s_bCalDataInit = 1;
    struct {
        CalData* set;
        int transmissive;
        int entry;
    } sets[] = {{&s_reflective, 0, INI_CALSCANREFLFILE}, {&s_transmissive, 1, INI_CALSCANTRANFILE}};
    for (auto& s : sets) {
        s.set->bTransmissive = s.transmissive;
        s.set->bValid = 0;
        int is_int = 0, value = 0;
        char text[KX_INI_TEXT_SIZE];
        // A result other than 1 leaves the set invalid without opening a file, which leads to the
        // alert below.
        if (kx_get_inientry(s.entry, &is_int, &value, text) == 1)
            s.set->bValid = cal_readValues(text, s.set);
        slg_caldata(s.set);
    }
    // Both sets are needed: even one missing set raises the alert and returns 0, though the valid
    // one stays loaded and marked valid.
    const char* alert = nullptr;
    if (!s_reflective.bValid && !s_transmissive.bValid)
        alert = "There are no Calibrating Scanner OD Sets.\n";
    else if (!s_transmissive.bValid)
        alert = "There must be a Transmissive Calibrating Scanner OD Set.\n";
    else if (!s_reflective.bValid)
        alert = "There must be a Reflective Calibrating Scanner OD Set.\n";
    if (alert) {
        mh_alert(MH_ALERT_ERROR, "%sYou must Exit the program, correct this problem, and Restart.",
                 alert);
        SLOG("InitCalandEquData", SLOG_EXIT, "reflective %d transmissive %d, 0",
             s_reflective.bValid, s_transmissive.bValid);
        return 0;
    }
    SLOG("InitCalandEquData", SLOG_EXIT, "both sets valid, 1");
    return 1;
}

void SetAutoCalibrate(int flag) {
    s_bAutoCalibrate = flag;
}

int GetAutoCalibrate() {
    return s_bAutoCalibrate;
}

// Hands out the module's own set, not a copy; cal_auto_calibrate writes its measurements through
// this pointer.
CalData* CurrentCalScanSet(int bTransmissive) {
    return bTransmissive ? &s_transmissive : &s_reflective;
}

void slg_caldata(const CalData* set) {
    if (!set) return;
    SLOG("slg_caldata", SLOG_DETAIL4, "transmissive %d valid %d total length %d",
         set->bTransmissive, set->bValid, set->iTotalLength);
    const int n = std::min<int>(set->iNumValues, CAL_MAX_STEPS);
    for (int i = 0; i < n; i++)
        SLOG("slg_caldata", SLOG_DETAIL4, "[%2d] width %d OD %6.3f dig %d", i, set->step_width[i],
             set->step_od[i], set->step_dig[i]);
}

int WedgeStepWidth(int bWantTransmissive, int step) {
    const CalData* set = CurrentCalScanSet(bWantTransmissive);
    const int n = std::min<int>(set->iNumValues, CAL_MAX_STEPS);
    // Step numbers start at 1, and 99 asks for the last step; it cannot clash with a real number
    // because a set has at most 50. In a 21-step set, 99 reads step_width[20].
    if (step == 99) step = n;
    // An unread set ends here too, since its count of -1 makes every step too large. The 0
    // returned then gives cal_auto_bounds boxes of no width, which it refuses.
    if (step <= 0 || step > n) return 0;
    return set->step_width[step - 1];
}

int GetCalScanODSet(int bWantTransmissive, IMGINTINFO* lookup) {
    SLOG("GetCalScanODSet", SLOG_ENTRY, "transmissive %d", bWantTransmissive);
    const CalData* set = CurrentCalScanSet(bWantTransmissive);
    if (!set->bValid || !lookup) {
        SLOG("GetCalScanODSet", SLOG_EXIT, "valid %d lookup %p, 0", set->bValid, (void*)lookup);
        return 0;
    }
    const int n = set->iNumValues;
    if (n <= 0 || n > CAL_MAX_STEPS) {
        SLOG("GetCalScanODSet", SLOG_EXIT, "%d steps, 0", n);
        return 0;
    }
    NewArrays arrays;
    // Allocated before the lookup is touched, so running out of memory leaves its old arrays and
    // flags in place.
    if (!arrays.make(n)) {
        SLOG("GetCalScanODSet", SLOG_EXIT, "no memory, 0");
        return 0;
    }
    arrays.store(lookup);
    // Both fields get 0 for a transmissive set and 1 for a reflective one. cal_auto_setCalData
    // later takes interp_type from the set instead.
    lookup->interp_type = lookup->wedge_material = set->bTransmissive ? 0 : 1;
    lookup->wedge_length = set->iTotalLength;
    // cal_auto_bounds takes its number of steps from here, and it turns away a lookup whose
    // bIsNotStouffer is not 0. The measured values come with cal_auto_setCalData, which puts in
    // arrays of its own.
    lookup->wedge_count = n;
    lookup->bIsNotStouffer = 0;
    lookup->bHaveCalib = 1;
    lookup->calib_image_path[0] = 0;
    lookup->equal_image_path[0] = 0;
    SLOG("GetCalScanODSet", SLOG_EXIT, "%d steps, 1", n);
    return 1;
}

// ---------------------------------------------------------------------------
// Finding the wedge

void cal_get_derivative(int* out, const unsigned char* line, int w, int L) {
    if (!out || L <= 0) return;
    // Zeros come first because the w columns at either end have no neighbour on one side; they
    // keep 0 and so never look like an edge.
    for (int i = 0; i < L; i++)
        out[i] = 0;
    if (!line || w < 0) return;
    // The difference spans 2 * w columns around i. With w = 1 the pixels 200, 190, 100 give 100 -
    // 200 = -100 at the middle one.
    for (int i = w; i < L - w; i++)
        out[i] = (int)line[i + w] - (int)line[i - w];
}

int cal_find_DarkEnd(int white_left, int L, int threshold, const int* derivative, int* position) {
    if (position) *position = -1;
    if (!derivative || L < 2) return 0;
    // The middle quarter is left out of the search. For L = 800, m is 300: the rightward search
    // starts at column 500 and the leftward one at column 300.
    const int m = L / 2 - L / 8;
    if (white_left) {
        // looking right from past the middle for a steep fall
        int i = L / 2 + L / 8;
        for (int c = 0; c < m && i + 1 <= L - 1; c++, i++) {
            // Two neighbouring columns must both be steep, so one noisy column does not pass for
            // the dark end. Dark pixels have high values, so leaving the dark end to the right is
            // a fall.
            if (derivative[i] <= -threshold && derivative[i + 1] <= -threshold) {
                if (position) *position = i + 1;
                return 1;
            }
        }
    } else {
        // looking left from before the middle for a steep rise
        int i = m;
        for (int c = 0; c < m && i >= 0; c++, i--) {
            // Matters for the shortest line: with L = 2, m is 1, and derivative[2] would lie past
            // the end.
            if (i + 1 > L - 1) continue;
            if (derivative[i] >= threshold && derivative[i + 1] >= threshold) {
                if (position) *position = i + 1;
                return 1;
            }
        }
    }
    SLOG("cal_find_DarkEnd", SLOG_DETAIL4, "Black-end not found");
    return 0;
}

int cal_auto_ReadSlice(const char* path, int* white_left, int* derivative, int row, int width,
                       int bits) {
    SLOG("cal_auto_ReadSlice", SLOG_ENTRY, "<%s> row %d width %d bits %d", path ? path : "(null)",
         row, width, bits);
    if (!path || !white_left || !derivative) return CAL_NO_MEMORY;
    // The caller passes the name without its extension, as cal_auto_calibrate also expects.
    const std::string file = std::string(path) + ".tvx";
    int file_bits = 0;
    IO_SIZE size{};
    if (!io_query_image(file.c_str(), &file_bits, &size)) {
        SLOG("cal_auto_ReadSlice", SLOG_EXIT, "no header, 2");
        return CAL_NO_HEADER;
    }
    // A mismatch is just logged. From here on the depth in the file's header is used, as the pixel
    // layout depends on it.
    if (file_bits != bits)
        SLOG("cal_auto_ReadSlice", SLOG_WARNING, "the file holds %d bits", file_bits);
    // the nine rows and the columns must all lie in the image
    if (width < 4 || width > size.width || row - PROFILE_HALF < 0 ||
        row + PROFILE_HALF >= size.height) {
        SLOG("cal_auto_ReadSlice", SLOG_EXIT, "rows or columns outside %dx%d, 5", size.width,
             size.height);
        return CAL_NO_MEMORY;
    }
    // For row 35 these are rows 31 to 39.
    const int rows = 2 * PROFILE_HALF + 1;
    ND_IMAGE image = read_rows(file.c_str(), file_bits, width, row - PROFILE_HALF, rows);
    if (!image) {
        SLOG("cal_auto_ReadSlice", SLOG_EXIT, "cannot read, 5");
        return CAL_NO_MEMORY;
    }
    const int bytes = file_bits / 8;
    const auto* pixels = (const unsigned char*)ndvgm_image_pixels(image);
    std::vector<unsigned char> line((size_t)width);
    for (int x = 0; x < width; x++) {
        uint32_t sum = 0; // 9 x 65535 fits 32 bits
        for (int r = 0; r < rows; r++)
            sum += pixel_at(pixels + (size_t)r * width * bytes, x, bytes);
        const uint32_t average = sum / rows;
        // A 16-bit mean keeps its high byte, so 0x8123 becomes 0x81 = 129. Both depths thus give
        // an 8-bit profile, and one threshold serves for both.
        line[(size_t)x] = (unsigned char)(bytes == 2 ? average >> 8 : average);
    }
    release_image(image);
    // low values are light: the lighter quarter beside the middle is the white end
    const int half = width / 2, quarter = width / 4;
    // For width 800 the means of columns 200..399 and 400..599 are compared. The minimum width of
    // 4 keeps quarter at 1 or more, so the divisions cannot be by zero.
    int64_t left = 0, right = 0;
    for (int x = half - quarter; x < half; x++)
        left += line[(size_t)x];
    for (int x = half; x < half + quarter; x++)
        right += line[(size_t)x];
    *white_left = left / quarter < right / quarter;
    // The median comes before the derivative because a single stray column would otherwise show up
    // as two steep slopes.
    if (!mt_med_filter_bytes(3, width, line.data(), 0)) {
        SLOG("cal_auto_ReadSlice", SLOG_EXIT, "no memory for the median, 5");
        return CAL_NO_MEMORY;
    }
    cal_get_derivative(derivative, line.data(), 1, width);
    SLOG("cal_auto_ReadSlice", SLOG_EXIT, "white end on the left %d, 0", *white_left);
    return CAL_OK;
}

int cal_auto_bounds(const char* path, int width, int height, int bits, int dpi,
                    IMGINTINFO* lookup) {
    SLOG("cal_auto_bounds", SLOG_ENTRY, "<%s> %dx%d bits %d dpi %d", path ? path : "(null)", width,
         height, bits, dpi);
    // the wedge row and the fudge of the scanner's usual resolutions
    int y = height / 2, fudge = 16;
    if (dpi == 100)
        y = 8, fudge = 3;
    else if (dpi == 150)
        y = 17, fudge = 4;
    else if (dpi == 300)
        y = 35, fudge = 8;
    s_auto.mid_left = {10, y};
    s_auto.mid_right = {width - 10, y};
    s_auto.wedge_end[0].y = s_auto.wedge_end[1].y = y;

    // From here every refusal goes through not_found, which clears the counts, so a failed search
    // cannot leave boxes that cal_auto_calibrate would accept.
    if (!lookup || lookup->bIsNotStouffer) return not_found("not a standard wedge");
    const int n = lookup->wedge_count;
    if (n < 2 || n > CAL_MAX_STEPS) return not_found("step count outside 2..50");
    // expected widths in pixels
    const double first_px = std::floor(pixels_of(dpi, WedgeStepWidth(1, 1)) + 0.5);
    // S stays unrounded for the edge positions. With S = 60.4, ten steps make 604 pixels, while
    // ten rounded steps would make 600 and drift off the wedge. The widths come from the
    // transmissive set, but the step count comes from the lookup.
    const double S = pixels_of(dpi, WedgeStepWidth(1, 2));
    const double S_rounded = std::floor(S + 0.5);
    const double last_px = std::floor(pixels_of(dpi, WedgeStepWidth(1, 99)) + 0.5);
    // The first and last steps have widths of their own, and the n - 2 between them share S. This
    // sum leaves out the fudge and places wedge_end[1], not the boxes.
    const double expected = std::floor((n - 2) * S + 0.5) + last_px + first_px;
    if (!fits(first_px) || !fits(S_rounded) || !fits(last_px) || !fits(expected))
        return not_found("step widths beyond any strip");
    if (width < 4 || height < 1 || y - PROFILE_HALF < 0 || y + PROFILE_HALF >= height)
        return not_found("the wedge row's nine rows leave the strip");
    // Set before the search ends; each failure below puts it back to 0 through not_found.
    s_auto.num_wedges = n;

    std::vector<int> derivative((size_t)width);
    int white_left = 0;
    int status = cal_auto_ReadSlice(path, &white_left, derivative.data(), y, width, bits);
    // Every read error is reported as "not found", so callers do not learn from the status whether
    // the file or the wedge was at fault.
    if (status != CAL_OK) return not_found("profile not read");
    int d = -1;
    if (!cal_find_DarkEnd(white_left, width, DARK_THRESHOLD, derivative.data(), &d))
        return not_found("no dark end");

    // step edges from the dark end towards the white end
    const int64_t s = white_left ? -1 : 1;
    const int64_t f = white_left ? -fudge : fudge;
    // Step j lies between e[j] and e[j + 1]: e[n] is the dark end and e[0] the outer edge of the
    // white end.
    std::vector<int64_t> e((size_t)n + 1);
    e[(size_t)n] = d;
    e[(size_t)n - 1] = d + s * (int64_t)last_px;
    // Example with n = 4, d = 100, white on the right, first and last widths 60, S = 60.4 and
    // fudge 8: e[3] = 160, e[2] = 160 + 60 + 8 = 228, e[1] = 160 + 121 + 8 = 289, and e[0] = 289 +
    // 60 + 8 = 357. Each inner edge is counted from e[n - 1], so the fudge does not pile up along
    // them; e[0] builds on e[1] and holds it twice.
    for (int j = n - 2; j >= 1; j--)
        e[(size_t)j] = e[(size_t)n - 1] + s * (int64_t)std::floor((n - 1 - j) * S + 0.5) + f;
    e[0] = e[1] + s * (int64_t)first_px + f;
    s_auto.wedge_end[0].x = d;
    s_auto.wedge_end[1].x =
        (int32_t)std::clamp<int64_t>(d + s * (int64_t)expected, INT32_MIN, INT32_MAX);
    // An edge equal to the width is allowed, because right bounds are exclusive.
    for (int64_t edge : e)
        if (edge < 0 || edge > width) return not_found("a step edge leaves the strip");

    // A box covers half a step and starts a quarter in, away from the blurred edges: for a rounded
    // step of 60 it is 30 wide with a margin of 15.
    const int64_t box_width = (int64_t)(S_rounded * 0.5);
    const int64_t cell = (int64_t)(box_width * 0.5);
    // Three quarters of the first step's width: edges 289 and 357 give 68 * 0.75 = 51. With y = 35
    // the boxes then cover rows 2 to 50.
    const int64_t h = (int64_t)((double)std::llabs(e[1] - e[0]) * 3 * 0.25);
    CAL_BOX boxes[CAL_MAX_STEPS];
    for (int j = 0; j < n; j++) {
        int64_t x1;
        // x1 counts from the left edge of the step, which is e[j] or e[j + 1] depending on
        // direction. With white on the right the darkest step starts two cells in: from d = 100
        // its box covers columns 130 to 159, and the next step's box, from edge 160, starts at
        // 175.
        if (white_left)
            x1 = e[(size_t)j] + cell;
        else
            x1 = e[(size_t)j + 1] + (j == n - 1 ? 2 * cell : cell);
        const int64_t x2 = x1 + box_width;
        const int64_t y1 = std::max<int64_t>(y - h, 2), y2 = h;
        if (x1 < 0 || x2 > width || y2 > height) return not_found("a box leaves the strip");
        // cal_auto_calibrate divides by the box area, so a box without rows or columns must not be
        // kept.
        if (x2 <= x1 || y2 <= y1) return not_found("an empty box");
        boxes[j] = {(int32_t)x1, (int32_t)y1, (int32_t)x2, (int32_t)y2};
    }
    // Boxes are copied out once all of them have passed. Setting curr_box to n is what allows
    // cal_auto_calibrate to run.
    std::copy(boxes, boxes + n, s_auto.boxes);
    s_auto.box_width = (int32_t)box_width;
    s_auto.curr_box = (int16_t)n;
    SLOG("cal_auto_bounds", SLOG_EXIT,
         "white end on the left %d, dark end %d, %d boxes %d wide, rows %d..%d, 0", white_left, d,
         n, (int)box_width, boxes[0].y1, boxes[0].y2 - 1);
    return CAL_OK;
}

// ---------------------------------------------------------------------------
// Measuring the steps

int FixupValues(int32_t* v, int n) {
    // Returns 1 if a value was changed. The trend is taken from the counts of rises and falls,
    // then values running against it are replaced. A series that goes one way, plateaus included,
    // passes unchanged.
    if (!v || n < 2) return 0;
    int rises = 0, falls = 0, equal = 0;
    for (int i = 0; i + 1 < n; i++) {
        if (v[i + 1] > v[i])
            rises++;
        else if (v[i + 1] < v[i])
            falls++;
        else
            equal++;
    }
    int trend;
    if (rises > 0 && falls == 0)
        trend = 1;
    else if (falls > 0 && rises == 0)
        trend = -1;
    else if (n < 5 || rises + falls < equal)
        trend = 0;
    else
        trend = rises > falls ? 1 : falls > rises ? -1 : 0;
    if (trend == 0) return 0;
    int changed = 0;
    for (int i = 0; i + 1 < n; i++) {
        // The difference of two int32 values may not fit 32 bits, hence the widening. Equal
        // neighbours count as being in order.
        if (((int64_t)v[i + 1] - v[i]) * trend >= 0) continue;
        int j = i + 2;
        // Finds the first later value that is back at v[i] or beyond it in the direction of the
        // trend.
        while (j < n && ((int64_t)v[j] - v[i]) * trend < 0)
            j++;
        if (j < n) {
            // bridge i..j by the line between them, its slope truncated
            const int64_t slope = ((int64_t)v[j] - v[i]) / (j - i);
            // In 10, 20, 15, 40, 50 the trend is up and 15 is out of line: i = 1, j = 3, slope (40
            // - 20) / 2 = 10, so 15 becomes 30. Truncating the slope keeps bridged values from
            // passing v[j].
            for (int k = 1; k < j - i; k++)
                v[i + k] = (int32_t)(v[i] + k * slope);
        } else {
            // No later value recovers, so there is no far end for a line and the last good value
            // is held: 10, 20, 30, 40, 35 ends in 40, 40.
            for (int k = i + 1; k < n; k++)
                v[k] = v[i];
        }
        changed = 1;
    }
    return changed;
}

int cal_auto_calibrate(char* path, size_t size, int bTransmissive, int show_fixup_message) {
    SLOG("cal_auto_calibrate", SLOG_ENTRY, "<%s> transmissive %d", path ? path : "(null)",
         bTransmissive);
    // Five more bytes: four for ".tvx" and one for the closing null.
    if (!path || std::strlen(path) + 5 > size) {
        SLOG("cal_auto_calibrate", SLOG_EXIT, "the name with .tvx does not fit, 0");
        return 0;
    }
    // The caller's buffer itself is changed and keeps the extension even if a later step fails, so
    // passing it in again would append a second one.
    std::strcat(path, ".tvx");
    CalData* set = CurrentCalScanSet(bTransmissive);
    const int n = s_auto.curr_box;
    // Box i is paired with step_od[i], so the number of boxes must match the set exactly.
    if (n < 2 || n > CAL_MAX_STEPS || n != set->iNumValues) {
        SLOG("cal_auto_calibrate", SLOG_EXIT, "%d boxes for a set of %d steps, 0", n,
             set->iNumValues);
        return 0;
    }
    int bits = 0;
    IO_SIZE image_size{};
    if (!io_query_image(path, &bits, &image_size)) {
        SLOG("cal_auto_calibrate", SLOG_EXIT, "no header, 0");
        return 0;
    }
    // every box must lie in the image: the rows are those of the first box
    const int32_t y1 = s_auto.boxes[0].y1, y2 = s_auto.boxes[0].y2;
    // The boxes were found from the dimensions passed to cal_auto_bounds, so they are checked
    // again against the size in this file's header before any pixel is addressed.
    for (int i = 0; i < n; i++) {
        const CAL_BOX& b = s_auto.boxes[i];
        if (b.x1 < 0 || b.x2 <= b.x1 || b.x2 > image_size.width || y1 < 0 || y2 <= y1 ||
            y2 > image_size.height) {
            SLOG("cal_auto_calibrate", SLOG_EXIT, "box %d outside the image, 0", i);
            return 0;
        }
    }
    // All boxes share the same rows, so one read serves them all. Row 0 of the image is row y1 of
    // the file, which is why r starts at 0 below.
    ND_IMAGE image = read_rows(path, bits, image_size.width, y1, y2 - y1);
    if (!image) {
        SLOG("cal_auto_calibrate", SLOG_EXIT, "cannot read the image, 0");
        return 0;
    }
    const int bytes = bits / 8;
    const auto* pixels = (const unsigned char*)ndvgm_image_pixels(image);
    const size_t row_bytes = (size_t)image_size.width * bytes;
    uint32_t dig_max = 0, dig_min = UINT32_MAX;
    int32_t digs[CAL_MAX_STEPS];
    for (int i = 0; i < n; i++) {
        const CAL_BOX& b = s_auto.boxes[i];
        uint64_t sum = 0;
        for (int32_t r = 0; r < y2 - y1; r++)
            for (int32_t x = b.x1; x < b.x2; x++)
                sum += pixel_at(pixels + r * row_bytes, x, bytes);
        const uint64_t area = (uint64_t)(b.x2 - b.x1) * (uint64_t)(y2 - y1);
        // Rounds to the nearest integer without floating point: sum 10 over area 4 gives (20 + 4)
        // / 8 = 3 for a mean of 2.5, and sum 9 gives 22 / 8 = 2.
        const uint32_t mean = (uint32_t)((2 * sum + area) / (2 * area)); // floor(mean + 0.5)
        digs[i] = (int32_t)mean;
        dig_max = std::max(dig_max, mean);
        dig_min = std::min(dig_min, mean);
    }
    release_image(image);
    // The set is first changed here, so every refusal above leaves its earlier measurement as it
    // was.
    for (int i = 0; i < n; i++) {
        set->step_dig[i] = digs[i];
        set->box_x1[i] = s_auto.boxes[i].x1;
        set->box_y1[i] = s_auto.boxes[i].y1;
        set->box_x2[i] = s_auto.boxes[i].x2;
        set->box_y2[i] = s_auto.boxes[i].y2;
    }
    // Tells cal_auto_setBoxDisplay that a set holds box positions which have to follow the
    // mapping.
    s_auto.boxes_filled = 1;
    // FixupValues must stay on the left of the &&: the other way round, a caller that wants no
    // message would also get no correction.
    if (FixupValues(set->step_dig, n) && show_fixup_message)
        mh_alert(MH_ALERT_INFO, "%s",
                 "Your calibration data was corrected to make it consistent.\n"
                 "This was likely done to correct for saturation in the\n"
                 "calibration image you acquired.");
    // The extremes are those of the raw means, taken before the correction, so they can span more
    // than the values now in step_dig.
    set->dig_max = (int32_t)dig_max;
    set->dig_min = (int32_t)dig_min;
    set->interp_type = 0;
    set->iNumValues = n;
    slg_caldata(set);
    SLOG("cal_auto_calibrate", SLOG_EXIT, "%d steps, digital %u..%u, 1", n, dig_min, dig_max);
    return 1;
}

// ---------------------------------------------------------------------------
// The final image: box mapping, annotation and lookup

void cal_auto_setBoxDisplay(int rotation, int strip_h, int image_h, int image_w) {
    SLOG("cal_auto_setBoxDisplay", SLOG_ENTRY, "rotation %d strip height %d image %dx%d", rotation,
         strip_h, image_w, image_h);
    // Boxes are mapped in place from the strip to the final image, so a second call would turn
    // them again. Call it after cal_auto_calibrate, which refuses boxes whose corners a rotation
    // has swapped.
    const int64_t a = strip_h, b = image_h, c = image_w;
    auto to32 = [](int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); };
    // After a failed search num_wedges is 0 and no box is touched.
    const int count = std::clamp<int>(s_auto.num_wedges, 0, CAL_MAX_STEPS);
    switch (rotation) {
    case 0:
        // The strip lies at the top unrotated, so boxes keep their place and the annotation goes
        // to the strip's middle row.
        cal_auto_setAnnotate(to32(a / 2));
        break;
    case 90:
        for (int i = 0; i < count; i++) {
            CAL_BOX& q = s_auto.boxes[i];
            // The braces build a complete new box from the old fields before q is overwritten, so
            // no temporary copies are needed.
            q = {to32(b - q.y1), q.x1, to32(b - q.y2), q.x2};
        }
        break;
    case 180:
        // The strip is now at the bottom: with a strip height of 70 and an image height of 1000
        // the annotation row is 1000 - 35 = 965.
        cal_auto_setAnnotate(to32(b - a / 2));
        for (CAL_POINT* p :
             {&s_auto.mid_left, &s_auto.mid_right, &s_auto.wedge_end[0], &s_auto.wedge_end[1]})
            p->x = to32(c - p->x);
        for (int i = 0; i < count; i++) {
            CAL_BOX& q = s_auto.boxes[i];
            // Corner 1 stays corner 1 of the step, so x1 can exceed x2: at image width 1000,
            // columns 130 and 160 become 870 and 840. cal_auto_setCalData then stores an extent of
            // -30.
            q = {to32(c - q.x1), to32(b - q.y1), to32(c - q.x2), to32(b - q.y2)};
        }
        break;
    case 270:
        for (int i = 0; i < count; i++) {
            CAL_BOX& q = s_auto.boxes[i];
            q = {q.y1, to32(c - q.x1), q.y2, to32(c - q.x2)};
        }
        break;
    default:
        SLOG("cal_auto_setBoxDisplay", SLOG_EXIT, "not a rotation");
        return;
    }
    // The transmissive set receives the mapped positions; a reflective set keeps the boxes as they
    // were measured.
    if (s_auto.boxes_filled) {
        CalData* set = &s_transmissive;
        const int steps = std::min<int>(set->iNumValues, count);
        for (int i = 0; i < steps; i++) {
            set->box_x1[i] = s_auto.boxes[i].x1;
            set->box_y1[i] = s_auto.boxes[i].y1;
            set->box_x2[i] = s_auto.boxes[i].x2;
            set->box_y2[i] = s_auto.boxes[i].y2;
        }
    }
    SLOG("cal_auto_setBoxDisplay", SLOG_EXIT, "%d boxes mapped", count);
}

void cal_auto_setAnnotate(int y) {
    s_auto.annotate = 1;
    s_auto.annotate_y = y;
}

void cal_auto_clearAnnotate() {
    // annotate_y keeps its last value; the flag alone says whether it applies.
    s_auto.annotate = 0;
}

int cal_auto_setCalData(IMGINTINFO* lookup, int bTransmissive) {
    SLOG("cal_auto_setCalData", SLOG_ENTRY, "transmissive %d", bTransmissive);
    const CalData* set = CurrentCalScanSet(bTransmissive);
    const int n = set->iNumValues;
    // The step count decides here, and bValid is not looked at, so callers have to know that the
    // set was loaded and measured.
    if (!lookup || n <= 0 || n > CAL_MAX_STEPS) {
        SLOG("cal_auto_setCalData", SLOG_EXIT, "lookup %p, %d steps, 0", (void*)lookup, n);
        return 0;
    }
    NewArrays arrays;
    if (!arrays.make(n)) {
        SLOG("cal_auto_setCalData", SLOG_EXIT, "no memory, lookup kept, 0");
        return 0;
    }
    for (int i = 0; i < n; i++) {
        arrays.digs[i] = set->step_dig[i];
        arrays.values[i] = set->step_od[i];
        arrays.ori_x[i] = set->box_x1[i];
        arrays.ori_y[i] = set->box_y1[i];
        // The lookup holds an origin and a signed extent for each step instead of two corners. The
        // subtraction is done in 64 bits because clamped corners can lie more than an int32 apart.
        arrays.ext_x[i] = (int32_t)((int64_t)set->box_x2[i] - set->box_x1[i]);
        arrays.ext_y[i] = (int32_t)((int64_t)set->box_y2[i] - set->box_y1[i]);
    }
    // Nothing can fail after this point, so the lookup never mixes new arrays with an old count.
    arrays.store(lookup);
    lookup->interp_type = set->interp_type;
    lookup->wedge_count = n;
    lookup->version = 1;
    // The range of the raw means: a darkest step of 60000 and a lightest of 500 give 59500.
    lookup->dig_val_range = (int32_t)((int64_t)set->dig_max - set->dig_min);
    lookup->wedge_length = set->iTotalLength;
    lookup->wedge_material = set->bTransmissive ? 0 : 1;
    lookup->bHaveEqual = 0;
    lookup->bHaveCalib = 1;
    lookup->bIsNotStouffer = 0;
    lookup->calib_image_path[0] = 0;
    lookup->equal_image_path[0] = 0;
    slg_lookup("cal_auto_setCalData", lookup);
    SLOG("cal_auto_setCalData", SLOG_EXIT, "%d points, 1", n);
    return 1;
}

// Returns the module to its state at program start, so the next InitCalandEquData reads the files
// again. Pointers obtained earlier from CurrentCalScanSet stay valid but show cleared sets.
void cal_sets_forget() {
    clear_set(&s_reflective, 0);
    clear_set(&s_transmissive, 1);
    s_bCalDataInit = 0;
    s_bAutoCalibrate = 0;
    s_auto = CAL_AUTO_STATE{};
}
