// tik_kit.h - the acquisition kit: what the rest of the program uses of
// it: an image acquired into memory without a file, and the default pixel
// size given to images that carry no resolution.
#pragma once

#include <cstdint>

// tik_inmemory_bytes: bytes per pixel (1 or 2) of the in-memory image; 0
// when there is none.
int tik_inmemory_bytes();
// tik_inmemory_image: the in-memory image's pixel rows (top first, no
// padding), or null when there is none. The kit keeps them.
unsigned char* tik_inmemory_image();

// tik_get_default_res: the default pixel-size mantissa (pixel size in mm =
// mantissa x 10^scale) for images without a resolution; 85 until start-up
// sets it from the ini entry DefaultResolution.
int32_t tik_get_default_res();
// tik_get_default_scale: the default pixel-size exponent; -3 until start-up
// sets it from the ini entry DefaultScaling.
int32_t tik_get_default_scale();
