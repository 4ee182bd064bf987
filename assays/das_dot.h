// das_dot.h - the dot test of AlphaDia strip candidates: a dot must look
// like a dot from the inside. Along each of its 36 rays, from its centre
// to its bound point, the grey levels must stay within 50 of each other;
// a ray that crosses a scratch, a bubble or the edge of a neighbour jumps
// and fails the dot. Also the ray geometry the roundness test shares.
//
// The test reads the strip image through one square window, as high as
// the image, made once and kept while strips of the same height follow;
// each test loads it around the candidate. The window holds a use of the
// image lines it covers until it is loaded again or released (das_release
// before the line cache is destroyed). GUI thread only.
#pragma once

#include "imagefiles/io_head.h"
#include "spots/td_img.h"

struct SPOT;

enum {
    DAS_RAY_SAMPLES = 73, // the longest ray sampled
    DAS_MAX_SPAN = 50,    // the largest spread of a ray's grey levels
};

// das_init: the image (whose width the bound points are clamped to, and
// which the window is read from through cache) and the height of the
// native image, pads included: the window is image_height - 2 square, or
// image_height - 1 when that is even. A window of that size made for the
// same cache is kept; another is released first. 1; 0 when the window
// cannot be made ("tq_alloc_window fail, QT_ALLOCWIN_FAIL").
int das_init(IMG_INFO* image, IMG_CACHE* cache, int image_height);
// das_isdot: 1 when every ray of spot (those whose bound point is set,
// clamped into the image's columns 1..width - 2 and rows 1..height - 2)
// spans at most 50 grey levels over its samples from the centre up to
// the last two before the bound point, stopping at a 0 sample; rays are
// at most 73 samples long. A failing ray sets ELISA_DOT_FAILED on spot and
// gives 0; a spot that carries it fails again at once without reading the
// image. 0 also when the window cannot be loaded (or das_init did not
// run).
int das_isdot(SPOT* spot);
// das_fixradii: the end of a ray of radius at angle (degrees, counter-
// clockwise, y growing downwards) from the centre: the fixed-point
// cosine and minus sine of mt_cossin / 65536 times radius, each truncated
// toward zero.
void das_fixradii(int angle, int radius, int* dx, int* dy);
// das_image / das_cache: what das_init was given (null before).
IMG_INFO* das_image();
IMG_CACHE* das_cache();
// das_window_size: the size of the window held, 0 when none.
int das_window_size();
// das_release: frees the window, giving back its image lines when cache
// is the cache they were taken from (null: nothing given back, for a cache
// already gone), and forgets the image.
void das_release(IMG_CACHE* cache);
