// std_user.cpp - the User curve: writing the requests for the outside
// fitting program and reading its answers.
//
// The answer comes from outside the system and is trusted for nothing: a
// line is read into a bounded buffer (a longer line is cut), its numbers
// are taken with the C library's conversions, which clamp instead of
// overflowing, and a value that is not finite is refused, so no NaN or
// infinity reaches a band. The request is written under a temporary name
// and renamed over the old one only when complete; the answer is opened as
// found (an answer left by an earlier run is read as the answer: the file
// pair is the interface, and its timing belongs to the outside program).

#include "calibration/std_user.h"

#include "calibration/std_find.h"
#include "calibration/std_int.h"
#include "calibration/std_sort.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "lanes/ln_util.h"

#include <algorithm>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double BIG = STD_BIG_FLOAT;
constexpr long LINE_SIZE = 1024; // longer answer lines are cut

// to_long: v truncated towards zero, clamped to long (NaN gives 0).
long to_long(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return LONG_MAX;
    if (v <= -9.2e18) return LONG_MIN;
    return (long)v;
}

// relative: (v - a) / (b - a), or 0 when there is no range (or the
// quotient is not finite), so the request never holds "inf" or "nan".
double relative(double v, double a, double b) {
    double range = b - a;
    if (range == 0) return 0.0;
    double r = (v - a) / range;
    return std::isfinite(r) ? r : 0.0;
}

// read_answer_line: 1 when line begins, after blanks, with two integers and
// a finite number separated by blanks (what "%ld %ld %lf" reads); else 0.
int read_answer_line(const char* line, long* x, long* y, double* v) {
    const char* s = line;
    char* end;
    long n[2];
    for (long& out : n) {
        out = std::strtol(s, &end, 10);
        if (end == s) return 0;
        s = end;
    }
    double value = std::strtod(s, &end);
    if (end == s || !std::isfinite(value)) return 0;
    *x = n[0];
    *y = n[1];
    *v = value;
    return 1;
}

// REQUEST: the request being written; any failed write spoils it.
struct REQUEST {
    IO_REPLACEMENT file{};
    bool ok = false;
};

bool request_open(REQUEST& r) {
    r.ok = io_replacement_open(&r.file, STD_USER_REQUEST, ND_TEXT) != 0;
    if (!r.ok) io_replacement_end(&r.file);
    return r.ok;
}

void put(REQUEST& r, const char* format, ...) __attribute__((format(printf, 2, 3)));
void put(REQUEST& r, const char* format, ...) {
    if (!r.ok) return;
    va_list ap, again;
    va_start(ap, format);
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap); // "%lf" of a large value is long
    va_end(ap);
    std::vector<char> text((size_t)std::max(n, 0) + 1);
    if (n >= 0) std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    if (n < 0 || ndcore_file_write(r.file.file, text.data(), n) != n) r.ok = false;
}

// request_close: closes and renames the request over the old one; false
// (and the old one kept) when anything failed.
bool request_close(REQUEST& r) {
    bool ok = r.ok && io_replacement_close(&r.file) && io_replacement_commit(&r.file);
    io_replacement_end(&r.file);
    return ok;
}

// answer_open: the answer file opened for reading, or null.
ND_FILE* answer_open() {
    ND_FILE* f = FILE_New(STD_USER_ANSWER);
    if (f && !FILE_TryOpen(f, ND_READ, ND_TEXT)) {
        ndcore_file_free(f);
        f = nullptr;
    }
    return f;
}

// lane_tier: the tier list of a lane, or null when its tier_num names no
// slot holding a list.
STDLIST* lane_tier(const LANE* lane, STDLIST** stds, int slots) {
    if (!stds || lane->tier_num < 0 || lane->tier_num >= slots) return nullptr;
    return stds[lane->tier_num];
}

} // namespace

void std_user_newline(ND_FILE* file) {
    ndcore_file_write_string(file, "\n");
}

int std_user_lanes(LANE* lane_head, SPOT* band_head, STDLIST** stds, int slots) {
    SLOG("std_user_lanes", SLOG_ENTRY, "lanes %p, bands %p, %d slots", (void*)lane_head,
         (void*)band_head, slots);
    REQUEST req;
    if (!request_open(req)) {
        SLOG("std_user_lanes", SLOG_EXIT, "request cannot be written, -1");
        return -1;
    }
    std::vector<SPOT*> kept; // bands of lanes left out: no answer reaches them
    for (LANE* lane = lane_head ? lane_head->next_lane : nullptr; lane; lane = lane->next_lane) {
        SPOT** bands = nullptr;
        int nb = ln_fdinlane(band_head, &bands, lane, nullptr, nullptr);
        STDLIST* tier = lane_tier(lane, stds, slots);
        if (!tier || lane->num_center_points < 1 || !lane->center_coords) {
            SLOG("std_user_lanes", SLOG_WARNING, "lane %d: tier %d of %d slots %s, bands kept",
                 lane->lane_number, lane->tier_num, slots, tier ? "(no centre points)" : "unknown");
            for (int i = 0; i < nb; i++)
                kept.push_back(bands[i]);
            kx_free(bands);
            continue;
        }
        lane->int_method = STD_USER;
        tier->int_method_used = STD_USER;
        tier->repeat_length = 0;
        tier->use_repeats = 0;
        if (!tier->clean) std_clean(tier);
        const LN_POINT& first = lane->center_coords[0];
        const LN_POINT& last = lane->center_coords[lane->num_center_points - 1];
        long x0 = first.x;
        put(req, "#\t%ld\n", (long)lane->lane_number);
        put(req, "# X     Y \tRf   MW\n");
        int rows = tier->num_rows;
        for (int r = 0; r < rows; r++) {
            double value = std_row_value(tier, r);
            long y = to_long(std_rect_find_loc(tier, (double)x0, value, lane->lane_number));
            put(req, "%5ld %5ld %.3lf %lf\n", x0, y, relative((double)y, first.y, last.y), value);
        }
        put(req, "#\n");
        put(req, "!  X      Y\n");
        for (int i = 0; i < nb; i++)
            put(req, "%5ld %5ld %lf\n", (long)bands[i]->x, (long)bands[i]->y,
                relative(bands[i]->y, first.y, last.y));
        put(req, "!\n");
        kx_free(bands);
    }
    if (!request_close(req)) {
        SLOG("std_user_lanes", SLOG_EXIT, "request cannot be written, -1");
        return -1;
    }
    ND_FILE* answer = answer_open();
    if (!answer) {
        SLOG("std_user_lanes", SLOG_EXIT, "no answer <%s>, -1", STD_USER_ANSWER);
        return -1;
    }
    std::sort(kept.begin(), kept.end());
    char line[LINE_SIZE];
    int lines = 0, given = 0;
    while (ndcore_file_read_line(answer, line, LINE_SIZE) >= 0) {
        long x, y;
        double value;
        if (!read_answer_line(line, &x, &y, &value)) continue;
        lines++;
        for (SPOT* band = band_head ? band_head->next : nullptr; band; band = band->next) {
            if (band->x != x || band->y != y) continue;
            if (std::binary_search(kept.begin(), kept.end(), band)) continue;
            band->value = value;
            given++;
        }
    }
    ndcore_file_free(answer);
    SLOG("std_user_lanes", SLOG_EXIT, "%d answer lines, %d band values, 0", lines, given);
    return 0;
}

int std_user_points(STDLIST* list, const double* xs, const double* ys, double a, double b,
                    double* results, int n) {
    SLOG("std_user_points", SLOG_ENTRY, "list %p, %d points, a %g, b %g", (void*)list, n, a, b);
    if (!list || !list->markers || !xs || !ys || !results || n < 1) {
        SLOG("std_user_points", SLOG_EXIT, "nothing asked, 0");
        return 0;
    }
    if (!list->clean) std_clean(list);
    REQUEST req;
    if (!request_open(req)) {
        SLOG("std_user_points", SLOG_EXIT, "request cannot be written, -1");
        return -1;
    }
    long x0 = to_long(xs[0]);
    put(req, "# X     Y    MW\tRf\n");
    long prev_y = 0;
    double prev_value = -BIG;
    int rows = list->num_rows;
    for (int r = 0; r < rows; r++) {
        put(req, "%5ld %5ld %lf\n", x0, prev_y, prev_value);
        double value = std_row_value(list, r);
        long y = to_long(std_rect_find_loc(list, xs[0], value, 0));
        put(req, "%5ld %5ld %.3lf %lf\n", x0, y, relative((double)y, a, b), value);
        prev_y = y;
        prev_value = value;
    }
    put(req, "#\n");
    put(req, "!  X      Y\n");
    for (int k = 0; k < n; k++)
        put(req, "%5ld %5ld %lf\n", to_long(xs[k]), to_long(ys[k]), relative(ys[k], a, b));
    put(req, "!\n");
    if (!request_close(req)) {
        SLOG("std_user_points", SLOG_EXIT, "request cannot be written, -1");
        return -1;
    }
    ND_FILE* answer = answer_open();
    if (!answer) {
        SLOG("std_user_points", SLOG_EXIT, "no answer <%s>, -1", STD_USER_ANSWER);
        return -1;
    }
    // answers come in query order; the first line that is not the next one ends them
    char line[LINE_SIZE];
    int k = 0;
    while (k < n && ndcore_file_read_line(answer, line, LINE_SIZE) >= 0) {
        long x, y;
        double value;
        if (!read_answer_line(line, &x, &y, &value) || x != to_long(xs[k]) || y != to_long(ys[k]))
            break;
        results[k++] = value;
    }
    ndcore_file_free(answer);
    SLOG("std_user_points", SLOG_EXIT, "%d read", k);
    return k;
}

double std_user_interp(STDLIST* list, double x, double y) {
    double value = -BIG;
    int n = std_user_points(list, &x, &y, 0, 0, &value, 1);
    return n == 1 ? value : -BIG;
}

double std_user_blot(STDLIST* list, int a, int b, double cell) {
    SLOG("std_user_blot", SLOG_ENTRY, "list %p, a %d, b %d, cell %g", (void*)list, a, b, cell);
    if (!list || !list->markers) {
        SLOG("std_user_blot", SLOG_EXIT, "no list, -1.0");
        return -1.0;
    }
    if (!list->clean) std_clean(list);
    REQUEST req;
    if (!request_open(req)) {
        SLOG("std_user_blot", SLOG_EXIT, "request cannot be written, -1.0");
        return -1.0;
    }
    put(req, "# X     Y \tRf   MW\n");
    int count = std::min(list->num_rows, list->num_points);
    for (int i = 0; i < count; i++) {
        const MARKER& m = list->markers[i];
        put(req, "%ld \t%ld\t%lf\t%lf\n", (long)m.ix, (long)m.iy, m.y, m.value);
    }
    put(req, "#\n");
    put(req, "!\n");
    put(req, "%ld\t%ld %lf\n", (long)a, (long)b, cell);
    put(req, "!\n");
    if (!request_close(req)) {
        SLOG("std_user_blot", SLOG_EXIT, "request cannot be written, -1.0");
        return -1.0;
    }
    ND_FILE* answer = answer_open();
    if (!answer) {
        SLOG("std_user_blot", SLOG_EXIT, "no answer <%s>, -1.0", STD_USER_ANSWER);
        return -1.0;
    }
    char line[LINE_SIZE];
    long x, y;
    double value = 0.0;
    if (ndcore_file_read_line(answer, line, LINE_SIZE) < 0 ||
        !read_answer_line(line, &x, &y, &value))
        value = 0.0;
    ndcore_file_free(answer);
    SLOG("std_user_blot", SLOG_EXIT, "%g", value);
    return value;
}
