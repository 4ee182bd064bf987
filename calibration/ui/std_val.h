// std_val.h - the modal prompt for one standard value ("std_val"), asked
// when a band or a blot cell is made a standard: a one-line field, pre-
// filled with the next value of the standards panel's standard set file,
// with OK and Cancel. The values it gives besides a number
// (STD_VAL_CANCELLED, STD_VAL_NOT_NUMBER) are those of std_set.h.
#pragma once

#include "calibration/std_set.h"
#include "platform/toolkit/ndtypes.h"

// STD_VAL_CHARS: the most characters a value of "std_val" may have; a
// longer text is not taken as a number.
constexpr int STD_VAL_CHARS = 18;

// zo_std_val_prompt: asks for a standard value in a modal window owned by
// owner, its field pre-filled from the band panel's standard set file in
// the 1-D mode and from the blot panel's otherwise; *out gets the number
// typed (OK with a number of at most STD_VAL_CHARS characters),
// STD_VAL_NOT_NUMBER (OK with other text) or STD_VAL_CANCELLED (an empty
// field, Cancel, Escape).
void zo_std_val_prompt(ND_WIDGET owner, double* out);
