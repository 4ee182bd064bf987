// kx_valok.h - the number syntax check used on typed-in values.
#pragma once

// kx_valok: 1 when text is a number, else 0. Leading blanks and tabs are
// skipped; what remains must be digits with at most one '.', optionally
// led by one '-': "12", "  -3.5", "1." and ".5" pass; "", "-", ".", "-.",
// "1.2.3", "5-" and "12 " (a trailing blank) do not.
int kx_valok(const char* text);
