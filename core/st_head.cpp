// st_head.cpp - cut a text at the last occurrence of a character.

#include "core/st_head.h"

#include <cstring>

char* st_head(char* out, size_t size, const char* text, int ch) {
    if (!out || size == 0) return out;
    if (!text) text = "";
    const char* last = std::strrchr(text, ch);
    size_t n = last ? (size_t)(last - text) : std::strlen(text);
    if (n >= size) n = 0;
    std::memmove(out, text, n); // out may be text itself
    out[n] = 0;
    return out;
}
