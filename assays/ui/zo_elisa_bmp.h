// zo_elisa_bmp.h - the picture of a strip's result: a band of the main
// window saved as a BMP file next to the strip job's output.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_elisa_writeBMP: saves the band 85 to 155 pixels below the top of
// window (its right edge 50 pixels in) as name + ".bmp" in the folder of
// the strip job's output path. Nothing is written when the window cannot
// be captured.
void zo_elisa_writeBMP(ND_WIDGET window, const char* name);
