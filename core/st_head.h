// st_head.h - the string cut that gives a path its root name.
#pragma once

#include <cstddef>

// st_head: text cut at the last occurrence of ch, into out (size bytes):
// the whole text when ch does not occur, the empty text when its only
// occurrence is the first character. Texts of any length are handled; out
// may be text itself. When the result does not fit size, out is the empty
// text (a cut head would name another file). Returns out.
char* st_head(char* out, size_t size, const char* text, int ch);
