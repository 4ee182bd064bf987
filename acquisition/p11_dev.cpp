// p11_dev.cpp - the device configuration of devices.ini.
//
// The text helpers the configuration readers share live here; the readers
// of the camera and scanner records come with the device configuration.

#include "acquisition/p11_dev.h"

#include <cstring>

namespace {
bool is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

void p11TrimWhiteSpace(char* text) {
    if (!text) return;
    size_t n = std::strlen(text);
    while (n > 0 && is_space(static_cast<unsigned char>(text[n - 1])))
        n--;
    size_t start = 0;
    while (start < n && is_space(static_cast<unsigned char>(text[start])))
        start++;
    std::memmove(text, text + start, n - start);
    text[n - start] = '\0';
}

long p11TrimQuotes(char* text) {
    if (!text) return 0;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '"')
        n--;
    size_t start = 0;
    while (start < n && text[start] == '"')
        start++;
    std::memmove(text, text + start, n - start);
    text[n - start] = '\0';
    return static_cast<long>(n - start);
}
