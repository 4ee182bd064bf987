// col_auto.cpp - the automatic colony plate's geometry and offsets file
// (see col_auto.h). Numbers from the file are read digit by digit with a
// bound, so a long number is refused rather than wrapped; every length in
// pixels is checked to be finite and within 32 bits before it becomes an
// integer.

#include "spots/col_auto.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// read_int: at *s, blanks, an optional sign and at least one digit, the
// value within 32 bits; moves *s past them. False when there is no such
// number.
bool read_int(const char** s, int32_t* value) {
    const char* p = *s;
    while (is_blank(*p))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!is_digit(*p)) return false;
    int64_t v = 0;
    for (; is_digit(*p); p++) {
        v = v * 10 + (*p - '0');
        if (v > (int64_t)INT32_MAX + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    *value = (int32_t)v;
    *s = p;
    return true;
}

// Lengths in pixels beyond this do not round within 32 bits.
constexpr double kMaxPixels = 2147483647.0 - 0.5;

} // namespace

void col_offsets_clear(COL_OFFSETS* table) {
    if (table) std::memset(table, 0, sizeof *table);
}

int col_offsets_parse_line(const char* line, COL_OFFSETS* table) {
    if (!line || !table) return 0;
    const char* s = line;
    while (is_blank(*s))
        s++;
    if (!is_digit(*s)) return 0; // a comment or a blank line
    int32_t n, dx, dy;
    if (!read_int(&s, &n) || *s++ != ',' || !read_int(&s, &dx) || *s++ != ',' || !read_int(&s, &dy))
        return 0; // not all three numbers
    if (n < 1 || n >= COL_OFFSETS_SIZE) return 0;
    table->entry[n] = {n, dx, dy};
    return 1;
}

int col_offsets_read(const char* path, COL_OFFSETS* table) {
    SLOG("col_offsets_read", SLOG_ENTRY, "<%s>", path ? path : "(null)");
    if (!table) return 0;
    col_offsets_clear(table);
    ND_FILE* file = path ? FILE_New(path) : nullptr;
    if (!file || !FILE_TryOpen(file, ND_READ, ND_LINES)) {
        ndcore_file_free(file);
        SLOG("col_offsets_read", SLOG_EXIT, "cannot open, 0");
        return 0;
    }
    char line[256];
    int taken = 0;
    while (ndcore_file_read_line(file, line, sizeof line) >= 0)
        taken += col_offsets_parse_line(line, table);
    ndcore_file_free(file);
    SLOG("col_offsets_read", SLOG_EXIT, "%d lines taken, 1", taken);
    return 1;
}

int col_offset_lookup(const COL_OFFSETS* table, int64_t index, int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    if (!table || index < 1 || index >= COL_OFFSETS_SIZE) return 0;
    const COL_OFFSET& e = table->entry[index];
    if (e.image == 0) return 0;
    *dx = e.dx;
    *dy = e.dy;
    return 1;
}

double col_mm_per_pixel(int32_t resolution, int32_t exponent) {
    return resolution * std::pow(10.0, exponent);
}

int col_plate_pixels(double length, int in_mm, double mmpp_x, double mmpp_y, double* pixels) {
    double px = in_mm ? length / ((mmpp_y + mmpp_x) / 2) : length;
    if (!std::isfinite(px) || px <= 0 || px >= kMaxPixels) return 0;
    *pixels = px;
    return 1;
}

int col_plate_fit(uint32_t size, int in_mm, double mmpp_x, double mmpp_y, int32_t width,
                  int32_t height) {
    double px;
    if (!col_plate_pixels(size, in_mm, mmpp_x, mmpp_y, &px)) {
        // too big to count in pixels is still too big
        const double raw = in_mm ? size / ((mmpp_y + mmpp_x) / 2) : size;
        return raw >= kMaxPixels && std::isfinite(mmpp_x + mmpp_y) && mmpp_x + mmpp_y > 0
                   ? COL_PLATE_TOO_BIG
                   : COL_PLATE_BAD_SIZE;
    }
    const int32_t diameter = (int32_t)(px + 0.5);
    if (diameter >= height || diameter >= width) return COL_PLATE_TOO_BIG;
    return diameter / 2 > 4 ? COL_PLATE_OK : COL_PLATE_TOO_SMALL;
}

int col_plate_radius(uint32_t size, int in_mm, double mmpp_x, double mmpp_y, int32_t* radius) {
    double px;
    if (!col_plate_pixels(size * 0.5, in_mm, mmpp_x, mmpp_y, &px)) return 0;
    *radius = (int32_t)(px + 0.5);
    return 1;
}

void col_plate_centre(int32_t width, int32_t height, int32_t dx, int32_t dy, int32_t* x,
                      int32_t* y) {
    auto clamp32 = [](int64_t v) {
        return (int32_t)(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    *x = clamp32((int64_t)(width * 0.5 + 0.5) + dx);
    *y = clamp32((int64_t)(height * 0.5 + 0.5) + dy);
}

double col_plate_area(int32_t radius, double mmpp_x, double mmpp_y) {
    const double area = std::numbers::pi * (double)radius * radius * mmpp_x * mmpp_y;
    return std::isfinite(area) ? area : 0.0;
}
