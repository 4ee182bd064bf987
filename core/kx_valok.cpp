// kx_valok.cpp - number syntax check.

#include "core/kx_valok.h"

#include "core/sl_code.h"

#include <cstring>

int kx_valok(const char* text) {
    if (!text || !*text) return 0;
    while (*text == ' ' || *text == '\t')
        text++;
    size_t n = std::strlen(text);
    if (n == 0) return 0;
    int points = 0;
    for (size_t i = 0; i < n; i++) {
        char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.') {
            if (++points > 1 || n == 1) return 0;
            continue;
        }
        if (c == '-') {
            // a sign leads, and a two-character text must then end in a digit
            if (i != 0 || n == 1) return 0;
            if (n == 2 && !(text[1] >= '0' && text[1] <= '9')) return 0;
            continue;
        }
        return 0;
    }
    return 1;
}
