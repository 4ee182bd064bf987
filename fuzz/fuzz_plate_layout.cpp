// fuzz_plate_layout.cpp - libFuzzer target over the plate layout reader.
// Every input is read as a file through pl_layout_read and each line once
// more through pl_layout_parse_line; every plate taken must lie in range
// with a NUL-ended name of at most 21 characters. No crash, sanitizer
// report or leak is allowed.

#include "fuzz/fuzz_util.h"
#include "spots/plate_layout.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void check(const PL_PLATE& p) {
    if (p.x < 0 || p.x > PL_COORD_MAX || p.y < 0 || p.y > PL_COORD_MAX) __builtin_trap();
    if (p.radius < 1 || p.radius > PL_COORD_MAX) __builtin_trap();
    if (!std::memchr(p.name, 0, sizeof p.name)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_PATHS& p = fuzz_setup("plate_layout");
    if (!fuzz_write_input(p, data, size)) return 0;
    std::vector<PL_PLATE> plates;
    if (pl_layout_read(p.input.c_str(), &plates) != 1) __builtin_trap();
    for (const PL_PLATE& plate : plates)
        check(plate);
    const std::string line(reinterpret_cast<const char*>(data), strnlen((const char*)data, size));
    PL_PLATE one;
    if (pl_layout_parse_line(line.c_str(), &one) == PL_LINE_PLATE) check(one);
    return 0;
}
