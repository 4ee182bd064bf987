// std_set.h - the lines of standard set files (".std"): plain text files
// that feed the standards assignment one standard value after another. For
// bands and blot cells a line holds one value, which goes to the value
// prompt as it stands; for 2-D spots a line holds two numbers, the
// molecular weight and the isoelectric point, split here. What the value
// prompts make of the text in their fields is here too.
#pragma once

#include <cstddef>

// std_set_spot_values: splits one line of a spot standard set file. The
// first text is the run of digits and '.' at the very start of the line
// (empty when the line starts with anything else, a blank included); then
// every character that is not a digit is skipped ('.' too), and the second
// text is the run of digits and '.' that follows (empty when none).
// "97.4, 5.2" gives "97.4" and "5.2"; " 97.4, 5.2" gives "" and "97.4".
// Each text is cut to its buffer (size bytes, always terminated; a null
// buffer or size 0 takes nothing). A null line gives two empty texts.
void std_set_spot_values(const char* line, char* first, size_t first_size, char* second,
                         size_t second_size);

// The values the standard value prompts give besides a number; the callers
// drop the standard on each of them.
constexpr double STD_VAL_CANCELLED = -99999.0;  // cancelled, or an empty one-value field
constexpr double STD_VAL_NOT_NUMBER = -99998.0; // the text is not a number
constexpr double STD_VAL_EMPTY = -99997.0;      // an empty field of the two-value prompt

// std_set_value: what the text of a prompt field gives: empty for an empty
// (or null) text; the number when kx_valok accepts the text and it is at
// most max_chars bytes long; else STD_VAL_NOT_NUMBER. A longer number is
// refused rather than cut, since its first max_chars bytes may be another
// number. Read with '.' as the decimal point whatever the locale.
double std_set_value(const char* text, int max_chars, double empty);
