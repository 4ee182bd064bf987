// sp_findset.cpp - packing and unpacking the finder settings words (see
// sp_findset.h).

#include "spots/sp_findset.h"

#include "spots/td_find.h"

namespace {

// Splits a 32-bit word into two unsigned 16-bit halves and joins two values back into one. With
// colony 0, values from 0 to 65535 come back unchanged after a pack and an unpack.
int32_t low(int32_t word) {
    return (int32_t)((uint32_t)word & 0xFFFFu);
}

int32_t high(int32_t word) {
    return (int32_t)(((uint32_t)word >> 16) & 0xFFFFu);
}

int32_t word_of(int32_t low_value, int32_t high_value) {
    // The masks keep a value from spilling into its partner: -1 is stored as 65535 and reads back
    // as 65535.
    return (int32_t)(((uint32_t)high_value & 0xFFFFu) << 16 | ((uint32_t)low_value & 0xFFFFu));
}

} // namespace

void sp_findset_unpack(int32_t size_word, int32_t intensity_word, int colony,
                       SPOT_FIND_SETTINGS* out) {
    if (!out) return;
    out->min_size = low(size_word);
    out->filter_width = high(size_word);
    out->min_intensity = low(intensity_word);
    out->min_width = high(intensity_word);
    if (colony) {
        // The default goes to out only; the packed word keeps its 0.
        if (!out->filter_width) out->filter_width = SP_COLONY_FILTER_WIDTH;
        if (!out->min_width) out->min_width = SP_COLONY_MIN_WIDTH;
    }
}

void sp_findset_pack(const SPOT_FIND_SETTINGS* in, int32_t* size_word, int32_t* intensity_word) {
    if (!in) return;
    if (size_word) *size_word = word_of(in->min_size, in->filter_width);
    if (intensity_word) *intensity_word = word_of(in->min_intensity, in->min_width);
}
