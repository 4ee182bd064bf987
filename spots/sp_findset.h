// sp_findset.h - the finder settings as the information record keeps them:
// four 16-bit values packed two to a 32-bit word, the spot size with the
// filter width (spt_det_size, col_det_size) and the least intensity with
// the least width (spt_det_intensity, col_det_intensity), each value in the
// low half and its partner in the high half. The 2-D find panel, the spot
// finder and the automatic colony re-find unpack them here, so that every
// reader takes the same halves and the same defaults.
#pragma once

#include <cstdint>

struct SPOT_FIND_SETTINGS;

// Defaults of the colony words' high halves, which older records left 0.
enum {
    SP_COLONY_FILTER_WIDTH = 3,
    SP_COLONY_MIN_WIDTH = 6,
};

// sp_findset_unpack: the four values of the two words into out: min_size
// and min_intensity from the low halves, filter_width and min_width from
// the high halves, each read as an unsigned 16-bit value. With colony set
// a high half of 0 reads SP_COLONY_FILTER_WIDTH or SP_COLONY_MIN_WIDTH.
// rack_type and quantify are left as they were.
void sp_findset_unpack(int32_t size_word, int32_t intensity_word, int colony,
                       SPOT_FIND_SETTINGS* out);

// sp_findset_pack: the two words of the four values of in, each cut to its
// low 16 bits.
void sp_findset_pack(const SPOT_FIND_SETTINGS* in, int32_t* size_word, int32_t* intensity_word);
