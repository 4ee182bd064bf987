// kx_draw.h - lines and texts on a widget's drawing port in widget pixels,
// for charts and strips that draw their own marks (the densitometry
// tool's labels, ticks and handles), and the saving of a text widget's
// contents to a text file the user picks.
//
// The drawing calls work inside a drawing sequence the caller opened on
// the widget (ndvgm_draw_begin ... ndvgm_draw_end), with the colours, fill
// and line style the caller set.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

// kx_draw_line: one line from (x1, y1) to (x2, y2).
void kx_draw_line(ND_WIDGET w, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// kx_draw_text_size: the width and height of text in the port's current
// font, as placed with code 17 in a box of 1000 x 1000 pixels at (0, 0).
// Either output may be null.
void kx_draw_text_size(ND_WIDGET w, const char* text, int16_t* width, int16_t* height);
// kx_draw_text: text drawn in the rectangle (x, y, its width, its height)
// with position code `code` (17 chart labels, 20 boundary values, 68 strip
// labels), passed to the toolkit unchanged.
void kx_draw_text(ND_WIDGET w, int16_t x, int16_t y, int code, const char* text);

// KX_SAVE_TEXT_DEFAULT: the file name the picker proposes.
#define KX_SAVE_TEXT_DEFAULT "denstmty.txt"
// kx_save_text: saves the whole text of a text widget to a file the user
// picks (starting in folder, or the picker's own when null). An existing
// file is replaced only when the user agrees (text 270), and only once the
// new text is completely written beside it under a temporary name: a
// failed write leaves the old file and shows text 243. A text that cannot
// be copied out shows text 1. Returns 1 when the file was written, else 0.
int kx_save_text(ND_WIDGET text, const char* folder);
