// std_vals.h - the modal prompt for the two values of a 2-D spot standard
// ("std_vals"): the molecular weight and the isoelectric point, each in a
// field pre-filled from the next line of the spot panel's standard set
// file, with OK and Cancel. Either value may be left empty.
#pragma once

#include "calibration/std_set.h"
#include "platform/toolkit/ndtypes.h"

// STD_VALS_CHARS: the most characters each value may have; a longer text is
// not taken as a number.
constexpr int STD_VALS_CHARS = 8;

// zo_std_vals_prompt: asks for the two values in a modal window owned by
// owner. OK: each value the number typed, STD_VAL_EMPTY for an empty field
// or STD_VAL_NOT_NUMBER for other text; Cancel and Escape give
// STD_VAL_CANCELLED for both (see std_set.h).
void zo_std_vals_prompt(ND_WIDGET owner, double* first, double* second);
