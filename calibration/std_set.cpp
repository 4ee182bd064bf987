// std_set.cpp - splitting the lines of standard set files (see std_set.h).
// The texts are taken as they stand: whether they are numbers is for the
// value prompts to say, so a run such as "1.2.3" is passed on whole.

#include "calibration/std_set.h"

#include "core/kx_valok.h"

#include <cstdlib>
#include <cstring>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool in_run(char c) {
    return is_digit(c) || c == '.';
}

// take_run: the run of digits and '.' from *p into out (cut to size - 1
// bytes; the run is ASCII, so no character is split); *p moves past the
// whole run.
void take_run(const char** p, char* out, size_t size) {
    size_t n = 0;
    for (; in_run(**p); (*p)++)
        if (out && n + 1 < size) out[n++] = **p;
    if (out && size) out[n] = 0;
}

} // namespace

void std_set_spot_values(const char* line, char* first, size_t first_size, char* second,
                         size_t second_size) {
    if (first && first_size) first[0] = 0;
    if (second && second_size) second[0] = 0;
    if (!line) return;
    const char* p = line;
    take_run(&p, first, first_size);
    while (*p && !is_digit(*p))
        p++;
    take_run(&p, second, second_size);
}

double std_set_value(const char* text, int max_chars, double empty) {
    if (!text || !text[0]) return empty;
    if (std::strlen(text) > (size_t)(max_chars > 0 ? max_chars : 0) || !kx_valok(text))
        return STD_VAL_NOT_NUMBER;
    return std::strtod(text, nullptr);
}
