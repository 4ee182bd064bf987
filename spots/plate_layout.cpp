// plate_layout.cpp - the plate layout file (see plate_layout.h). Numbers are
// read digit by digit with a 64-bit bound, so a long number is refused
// rather than wrapped; lines are read into a bounded buffer, and a name
// token never runs past PL_NAME_SIZE - 1 characters. Writing goes through a
// temporary file in the same folder so that a failed save never costs the
// user the layout already there.

#include "spots/plate_layout.h"

#include "core/io_temp.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <climits>
#include <cstring>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// read_int: at *s, blanks, an optional sign and at least one digit, the
// value within int; moves *s past them. False when there is no such number.
bool read_int(const char** s, int* value) {
    const char* p = *s;
    while (is_blank(*p))
        p++;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (!is_digit(*p)) return false;
    long long v = 0;
    while (is_digit(*p)) {
        v = v * 10 + (*p++ - '0');
        if (v > (long long)INT_MAX + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    *value = (int)v;
    *s = p;
    return true;
}

// read_comma: blanks, then a comma; moves *s past it.
bool read_comma(const char** s) {
    const char* p = *s;
    while (is_blank(*p))
        p++;
    if (*p != ',') return false;
    *s = p + 1;
    return true;
}

} // namespace

int pl_layout_parse_line(const char* line, PL_PLATE* plate) {
    if (!line || !plate) return PL_LINE_SKIPPED;
    const char* p = line;
    while (is_blank(*p))
        p++;
    if (!is_digit(*p)) return PL_LINE_SKIPPED;
    int v[5];
    for (int i = 0; i < 5; i++) {
        if ((i > 0 && !read_comma(&p)) || !read_int(&p, &v[i])) {
            SLOG("pl_layout_parse_line", SLOG_WARNING, "field %d missing or out of range", i + 1);
            return PL_LINE_BAD;
        }
    }
    if (v[4] < 1 || v[4] > PL_COORD_MAX || v[2] < 0 || v[2] > PL_COORD_MAX || v[3] < 0 ||
        v[3] > PL_COORD_MAX) {
        SLOG("pl_layout_parse_line", SLOG_WARNING, "centre %d,%d radius %d out of range", v[2],
             v[3], v[4]);
        return PL_LINE_BAD;
    }
    // the name token: after the comma, up to the first blank
    char token[PL_NAME_SIZE + 2] = {};
    size_t len = 0;
    bool named = false; // a token of 1 or 2 characters names nothing
    if (read_comma(&p)) {
        while (is_blank(*p))
            p++;
        size_t full = 0;
        while (p[full] && !is_blank(p[full]))
            full++;
        // keep a first quote and one more byte than the name can hold, so
        // that the final quote is only removed when it really ends the token
        len = full < sizeof token - 1 ? full : sizeof token - 1;
        std::memcpy(token, p, len);
        named = full > 2;
        // a cut token has no final quote of its own to remove
        if (len == full && len > 2 && token[len - 1] == '"') token[--len] = '\0';
        token[len] = '\0';
    }
    plate->x = v[2];
    plate->y = v[3];
    plate->radius = v[4];
    std::memset(plate->name, 0, sizeof plate->name);
    if (named) {
        const char* name = token[0] == '"' ? token + 1 : token;
        std::strncpy(plate->name, name, PL_NAME_SIZE - 1);
    }
    return PL_LINE_PLATE;
}

int pl_layout_read(const char* path, std::vector<PL_PLATE>* plates, PL_READ* read) {
    SLOG("pl_layout_read", SLOG_ENTRY, "<%s>", path ? path : "(null)");
    if (read) *read = PL_READ{};
    if (!plates) return 0;
    ND_FILE* file = path ? FILE_New(path) : nullptr;
    if (!file || !FILE_TryOpen(file, ND_READ, ND_LINES)) {
        ndcore_file_free(file);
        SLOG("pl_layout_read", SLOG_EXIT, "file cannot be opened, 0");
        return 0;
    }
    char line[512];
    int bad = 0, stated = 0;
    while (ndcore_file_read_line(file, line, sizeof line) >= 0) {
        PL_PLATE plate;
        const int got = pl_layout_parse_line(line, &plate);
        if (got == PL_LINE_PLATE)
            plates->push_back(plate);
        else if (got == PL_LINE_BAD)
            bad++;
        // the count every record line starts with, read even from a bad line
        const char* p = line;
        int count = 0;
        if (got != PL_LINE_SKIPPED && read_int(&p, &count) && count > stated) stated = count;
    }
    ndcore_file_free(file);
    if (read) {
        read->stated = stated;
        read->bad = bad;
    }
    SLOG("pl_layout_read", SLOG_EXIT, "%zu plates, %d lines skipped, 1", plates->size(), bad);
    return 1;
}

int pl_layout_write(const char* path, const PL_PLATE* plates, int n) {
    SLOG("pl_layout_write", SLOG_ENTRY, "<%s> %d plates", path ? path : "(null)", n);
    if (!path || n < 0 || (n > 0 && !plates)) return 0;
    char tmp[4096];
    if (!io_temp_name_beside(tmp, sizeof tmp, path)) {
        SLOG("pl_layout_write", SLOG_EXIT, "no temporary name, 0");
        return 0;
    }
    ND_FILE* file = FILE_New(tmp);
    bool ok = file && FILE_TryOpen(file, ND_WRITE, ND_BINARY);
    if (ok) ok = ndcore_file_printf(file, "%s\n", PL_LAYOUT_HEADER) >= 0;
    for (int i = 0; ok && i < n; i++) {
        const PL_PLATE& p = plates[i];
        const int len = (int)strnlen(p.name, PL_NAME_SIZE - 1);
        ok = ndcore_file_printf(file, "%d, %d, %d, %d, %d, \"%.*s\"\n", n, i + 1, p.x, p.y,
                                p.radius, len, p.name) >= 0;
    }
    if (file && ndcore_file_close(file) != 0) ok = false;
    ndcore_file_free(file);
    if (ok) ok = ndcore_file_move(tmp, path) == 0;
    if (!ok) ndcore_file_delete(tmp);
    io_temp_let_go(tmp);
    if (!ok) {
        SLOG("pl_layout_write", SLOG_EXIT, "write failed, old file kept, 0");
        return 0;
    }
    SLOG("pl_layout_write", SLOG_EXIT, "1");
    return 1;
}
