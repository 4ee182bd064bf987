// kx_ltr.cpp - letter labels.

#include "core/kx_ltr.h"

// Maps 0 to "A", 26 to "a" and 52 to empty text; null out is ignored.
void kx_ltr(int index, char* out) {
    if (!out) return;
    if (index >= 0 && index < 26)
        out[0] = (char)('A' + index);
    else if (index >= 26 && index < 52)
        out[0] = (char)('a' + index - 26);
    else
        out[0] = 0;
    out[1] = 0;
}
