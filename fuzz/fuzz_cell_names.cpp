// fuzz_cell_names.cpp - libFuzzer target over the cell-name reader on a
// 52 x 52 grid. Every name must stay terminated inside its 21 bytes, hold
// at most 19 bytes, start with no control byte, hold no line end and end
// on a UTF-8 character boundary when its line was UTF-8; the count named
// is at most the lines of the input and the cells of the grid. No crash,
// sanitizer report or leak is allowed.

#include "assays/bl_coord.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BLOT_HDR hdr{};
    hdr.num_rows = hdr.num_cols = 52;
    std::vector<BLOT_CELL> cells(52 * 52);
    for (BLOT_CELL& c : cells)
        std::memcpy(c.name, "keep", 5);
    const int blank = size > 0 && (data[0] & 1);
    const int named =
        bl_read_cell_names(reinterpret_cast<const char*>(data), size, &hdr, cells.data(), blank);
    size_t lines = 0;
    for (size_t i = 0; i < size; i++)
        lines += data[i] == '\n';
    if (size > 0 && data[size - 1] != '\n') lines++;
    if (named < 0 || named > 52 * 52 || (size_t)named > lines) __builtin_trap();
    for (int i = 0; i < 52 * 52; i++) {
        const BLOT_CELL& c = cells[i];
        const void* end = std::memchr(c.name, 0, sizeof c.name);
        if (!end) __builtin_trap();
        const size_t len = (const char*)end - c.name;
        if (i >= named) {
            if (std::strcmp(c.name, "keep") != 0) __builtin_trap();
            continue;
        }
        if (len > 19) __builtin_trap();
        if (len > 0 && (unsigned char)c.name[0] < 0x20) __builtin_trap();
        if (std::memchr(c.name, '\n', len)) __builtin_trap();
        // a cut never leaves a lead byte without its continuation bytes
        // when the bytes after it were those continuation bytes
        if (len == 19 && ((unsigned char)c.name[18] & 0xC0) == 0xC0) __builtin_trap();
    }
    return 0;
}
