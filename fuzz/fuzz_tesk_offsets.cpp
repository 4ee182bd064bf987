// fuzz_tesk_offsets.cpp - libFuzzer target over the reader of the Tesk
// offsets file as the preferences' XML copy takes it (the plate's move on
// image 1, lines "1, x, y"). Every input is read twice: as one line,
// through zo_prf_offset_line, and as a file, through zo_prf_read_offsets,
// whose offsets must be exactly those of the file's lines (split as a
// text file's lines are read: LF, CR LF or a CR at the end ending a line,
// each cut to 511 bytes) that the reference parse takes. The reference is
// built on strtoll. No crash, sanitizer report or leak is allowed.

#include "core/info/zo_prefs.h"
#include "fuzz/fuzz_util.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ref_int(const char*& s, long long* v) {
    char* end;
    errno = 0;
    *v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE || *v < INT32_MIN || *v > INT32_MAX) return false;
    s = end;
    return true;
}

// reference: "1, x, y" after leading blanks and a digit, each number within
// 32 bits, the comma right behind the number before it.
bool ref_line(const char* s, long long* x, long long* y) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f')
        s++;
    if (*s < '0' || *s > '9') return false;
    long long n;
    if (!ref_int(s, &n) || *s++ != ',') return false;
    if (!ref_int(s, x) || *s++ != ',') return false;
    if (!ref_int(s, y)) return false;
    return n == 1;
}

// ref_lines: the lines of the file as a text file's lines are read.
std::vector<std::string> ref_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        std::string line;
        for (; i < n; i++) {
            const char c = bytes[i];
            if (c == '\n') break;
            if (c == '\r' && (i + 1 == n || bytes[i + 1] == '\n')) {
                i++;
                break;
            }
            if (line.size() < 511) line += c;
        }
        i++; // past the line end
        lines.push_back(line);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_PATHS& p = fuzz_setup("tesk_offsets");
    if (!fuzz_write_input(p, data, size)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // the bytes up to the first NUL as one line
    long long rx = 0, ry = 0;
    int32_t x = 7, y = 7;
    const bool expected = ref_line(bytes.c_str(), &rx, &ry);
    if (zo_prf_offset_line(bytes.c_str(), &x, &y) != (expected ? 1 : 0)) __builtin_trap();
    if (expected ? (x != rx || y != ry) : (x != 7 || y != 7)) __builtin_trap();

    // the file
    std::vector<ZO_PRF_OFFSET> got;
    if (zo_prf_read_offsets(p.input.c_str(), &got) != 1) __builtin_trap();
    std::vector<ZO_PRF_OFFSET> want;
    for (const std::string& line : ref_lines(bytes))
        if (ref_line(line.c_str(), &rx, &ry)) want.push_back({(int32_t)rx, (int32_t)ry});
    if (got.size() != want.size()) __builtin_trap();
    for (size_t i = 0; i < got.size(); i++)
        if (got[i].x != want[i].x || got[i].y != want[i].y) __builtin_trap();
    return 0;
}
