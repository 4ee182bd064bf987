// fuzz_layout_data.cpp - libFuzzer target over the names of a composite
// row read from its comment text. The first input byte picks the row
// (-1 .. 99), the rest is the comment. Each name must be terminated inside
// its 64 bytes, never end inside a UTF-8 character it cut (bytes that are
// no UTF-8 are cut hard), and be either
// the default or a prefix of the comment's text after a "LAY:" or "PAT:"
// up to its line feed. No crash, sanitizer report or leak is allowed.

#include "assays/info/zo_dasreport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// well_cut: name is text's beginning up to a line feed, whole, or cut
// where no character is split.
bool well_cut(const std::string& name, const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    if (line.compare(0, name.size(), name) != 0) return false;
    if (name.size() == line.size()) return true;
    // at most 63 bytes, cut before a character's first byte, or hard at 63
    // where the three bytes before the cut are no character's start
    const size_t n = name.size(), limit = DASREPORT_LABEL_SIZE - 1;
    if (n == limit) return true;
    return n + 3 >= limit && n < limit && ((unsigned char)line[n] & 0xC0) != 0x80;
}

// found: name follows tag somewhere in comment.
bool found(const std::string& name, const std::string& comment, const char* tag) {
    for (size_t at = comment.find(tag); at != std::string::npos; at = comment.find(tag, at + 1))
        if (well_cut(name, comment.substr(at + 4))) return true;
    return false;
}

bool terminated(const char* buf) {
    return std::memchr(buf, 0, DASREPORT_LABEL_SIZE) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int row = size ? (int)(data[0] % 101) - 1 : 0;
    // a comment is a C string: its first NUL ends it
    std::string comment(size ? reinterpret_cast<const char*>(data) + 1 : "", size ? size - 1 : 0);
    comment.resize(std::strlen(comment.c_str()));
    char layout[DASREPORT_LABEL_SIZE], patient[DASREPORT_LABEL_SIZE];
    std::memset(layout, 'x', sizeof layout);
    std::memset(patient, 'x', sizeof patient);
    zo_report_layout_data(row, comment.c_str(), layout, patient);
    if (!terminated(layout) || !terminated(patient)) __builtin_trap();
    const std::string l = layout, p = patient;
    if (l != "Unknown Layout" && !found(l, comment, "LAY:")) __builtin_trap();
    if (p != "Unknown Patient" && !found(p, comment, "PAT:")) __builtin_trap();
    // a patient is read only where a layout was
    if (l == "Unknown Layout" && p != "Unknown Patient" && !found(l, comment, "LAY:"))
        __builtin_trap();
    return 0;
}
