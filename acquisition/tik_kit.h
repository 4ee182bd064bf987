// tik_kit.h - the acquisition kit: what every acquisition shares, among it
// the default pixel size given to images that carry no resolution.
#pragma once

#include <cstdint>

// tik_get_default_res: the default pixel-size mantissa (pixel size in mm =
// mantissa x 10^scale) for images without a resolution; 85 until start-up
// sets it from the ini entry DefaultResolution.
int32_t tik_get_default_res();
// tik_get_default_scale: the default pixel-size exponent; -3 until start-up
// sets it from the ini entry DefaultScaling.
int32_t tik_get_default_scale();
