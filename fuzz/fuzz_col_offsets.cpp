// fuzz_col_offsets.cpp - libFuzzer target over the reader of the
// automatic plate's offsets file. Every input is read twice: as a file,
// through col_offsets_read, which may set only entries 1 to 99, each under
// its own image number; and as one line, through col_offsets_parse_line,
// whose answer is checked against a reference parse built on strtoll.
// No crash, sanitizer report or leak is allowed.

#include "fuzz/fuzz_util.h"
#include "spots/col_auto.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool ref_int(const char*& s, long long* v) {
    char* end;
    errno = 0;
    *v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE || *v < INT32_MIN || *v > INT32_MAX) return false;
    s = end;
    return true;
}

// reference: "n, dx, dy" with n in 1..99 after leading blanks and a digit.
bool ref_line(const char* s, long long out[3]) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f')
        s++;
    if (*s < '0' || *s > '9') return false;
    if (!ref_int(s, &out[0]) || *s++ != ',') return false;
    if (!ref_int(s, &out[1]) || *s++ != ',') return false;
    if (!ref_int(s, &out[2])) return false;
    return out[0] >= 1 && out[0] <= 99;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_PATHS& p = fuzz_setup("col_offsets");
    if (!fuzz_write_input(p, data, size)) return 0;

    COL_OFFSETS table;
    if (col_offsets_read(p.input.c_str(), &table) != 1) __builtin_trap();
    if (table.entry[0].image != 0) __builtin_trap();
    for (int i = 1; i < COL_OFFSETS_SIZE; i++)
        if (table.entry[i].image != 0 && table.entry[i].image != i) __builtin_trap();
    for (int64_t index : {(int64_t)-1, (int64_t)0, (int64_t)100, (int64_t)1 << 33}) {
        int32_t dx = 1, dy = 1;
        if (col_offset_lookup(&table, index, &dx, &dy) != 0 || dx != 0 || dy != 0) __builtin_trap();
    }

    // the bytes up to the first NUL as one line
    const std::string line(reinterpret_cast<const char*>(data), size);
    COL_OFFSETS one;
    col_offsets_clear(&one);
    long long ref[3];
    const bool expected = ref_line(line.c_str(), ref);
    if (col_offsets_parse_line(line.c_str(), &one) != (expected ? 1 : 0)) __builtin_trap();
    if (expected) {
        int32_t dx, dy;
        if (!col_offset_lookup(&one, ref[0], &dx, &dy) || dx != ref[1] || dy != ref[2])
            __builtin_trap();
    }
    return 0;
}
