// cal_val.h - the modal prompt for the value of one calibration region
// ("cal_val"): a one-line field, pre-filled with the next line of the
// calibration panel's standard set file, with OK and Cancel.
#pragma once

#include "platform/toolkit/ndtypes.h"

// The values the prompt gives besides a number.
constexpr double CAL_VAL_CANCELLED = -99999.0;  // cancelled, or OK with an empty field
constexpr double CAL_VAL_NOT_NUMBER = -99998.0; // OK with a text that is not a number

// CAL_VAL_TEXT: the characters of the field that are read.
enum { CAL_VAL_TEXT = 18 };

// Children of "cal_val_win" by index.
enum CAL_VAL_CHILD { CAL_VAL_FIELD = 0, CAL_VAL_CANCEL = 1, CAL_VAL_OK = 2 };

// cal_val_prompt: asks for a region's value in a modal window owned by
// owner, at (95 %, 50 %) of the screen. *out gets the number typed (OK
// with a text kx_valok accepts, of which the first CAL_VAL_TEXT characters
// are read), CAL_VAL_NOT_NUMBER (OK with any other text) or
// CAL_VAL_CANCELLED (OK with an empty field, Cancel, Escape). A null out
// is ignored.
void cal_val_prompt(ND_WIDGET owner, double* out);
