// std_val.h - the modal prompt for one standard value ("std_val"), asked
// when a band or a blot cell is made a standard: a one-line field, pre-
// filled with the next value of the standards panel's standard set file,
// with OK and Cancel.
#pragma once

#include "platform/toolkit/ndtypes.h"

// The values the prompts give besides a number.
constexpr double STD_VAL_CANCELLED = -99999.0;  // cancelled, or an empty field
constexpr double STD_VAL_NOT_NUMBER = -99998.0; // the text is not a number

// zo_std_val_prompt: asks for a standard value in a modal window owned by
// owner; *out gets the number typed (OK with a number), STD_VAL_NOT_NUMBER
// (OK with other text) or STD_VAL_CANCELLED (an empty field, Cancel,
// Escape).
void zo_std_val_prompt(ND_WIDGET owner, double* out);
