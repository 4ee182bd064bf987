// fuzz_cell_names.cpp - libFuzzer target over the cell-name reader on a
// 52 x 52 grid. The lines of the input are split here once more, the plain
// way, and every name checked against its own line: terminated inside its
// 21 bytes; the line without its line end and leading control bytes, or its
// first bytes cut at most at 19 where the next byte starts a character (a
// cut never splits a UTF-8 character; bytes that are not UTF-8, such as a
// Latin-1 letter, stay as they were; a NUL byte ends the name); empty
// where blanking repeats the name before it. The cells past the last line
// keep their names. No crash, sanitizer report or leak is allowed.

#include "assays/bl_coord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int SIDE = 52;

// lines: the lines of data as a name is taken from them: no "\n", no "\r"
// before it, no leading byte below the blank.
std::vector<std::string> lines(const uint8_t* data, size_t size) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && data[end] != '\n')
            end++;
        std::string line(reinterpret_cast<const char*>(data) + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t lead = 0;
        while (lead < line.size() && (unsigned char)line[lead] < 0x20)
            lead++;
        out.push_back(line.substr(lead));
    }
    return out;
}

// expected_name: the name of line: whole up to 19 bytes, else cut at the
// last of the first 19 byte positions that starts a character (a byte that
// is no UTF-8 continuation byte), ended by a NUL byte in it; with blank, empty when it equals the
// name kept before it (*prev, which a blanked name leaves as it was).
std::string expected_name(const std::string& line, int blank, std::string* prev) {
    size_t n = line.size();
    if (n > 19) {
        n = 19;
        while (n > 0 && ((unsigned char)line[n] & 0xC0) == 0x80)
            n--;
    }
    // a name is a C string: a NUL byte in the line ends it
    std::string name = line.substr(0, n);
    name.resize(std::strlen(name.c_str()));
    if (blank && name == *prev) return "";
    *prev = name;
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BLOT_HDR hdr{};
    hdr.num_rows = hdr.num_cols = SIDE;
    std::vector<BLOT_CELL> cells(SIDE * SIDE);
    for (BLOT_CELL& c : cells)
        std::memcpy(c.name, "keep", 5);
    const int blank = size > 0 && (data[0] & 1);
    const int named =
        bl_read_cell_names(reinterpret_cast<const char*>(data), size, &hdr, cells.data(), blank);
    const std::vector<std::string> want = lines(data, size);
    const size_t expect = std::min(want.size(), (size_t)(SIDE * SIDE));
    if (named < 0 || (size_t)named != expect) __builtin_trap();
    std::string prev;
    for (int i = 0; i < SIDE * SIDE; i++) {
        const BLOT_CELL& c = cells[i];
        const void* end = std::memchr(c.name, 0, sizeof c.name);
        if (!end) __builtin_trap();
        const std::string name(c.name, (const char*)end - c.name);
        if (i >= named) {
            if (name != "keep") __builtin_trap();
            continue;
        }
        if (name != expected_name(want[i], blank, &prev)) __builtin_trap();
    }
    return 0;
}
