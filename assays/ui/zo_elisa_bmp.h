// zo_elisa_bmp.h - the picture of a strip's result: a band of the main
// window saved as a BMP file next to the strip job's output.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_elisa_writeBMP: saves the band 85 to 155 pixels below the top of
// window (its right edge 50 pixels in) as name + ".bmp" in the folder of
// the strip job's output path, replacing a picture of that name only once
// the new one is whole. 1 written; 0 when it could not be taken or written
// (a file already there is as it was; the picture is one of the run's
// files not written, tesk_not_written), or name has no file name (traced
// only).
int zo_elisa_writeBMP(ND_WIDGET window, const char* name);
