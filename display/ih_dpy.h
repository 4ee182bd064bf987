// ih_dpy.h - the pixmap display route, used when no display bitmap exists:
// the visible part of the image is resampled at the zoom and drawn.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct IH_IMAGE;
struct SAREA_SCROLL;

// ih_dpy_paint: paints the visible part of img into view at new_zoom, and
// returns new_zoom. (anchor_x, anchor_y) is the content point under the
// pointer at the old zoom, kept in place across a zoom change, or (-1, -1)
// for the centre of the view. The zoomed part is rebuilt only when the
// view, the zoom or the palette (redisplay) changed since the last paint;
// when it cannot be rebuilt (memory), nothing is drawn and the next paint
// tries again.
int32_t ih_dpy_paint(ND_WIDGET view, IH_IMAGE* img, int32_t anchor_x, int32_t anchor_y);

// ih_dpy_keep_point: moves rec's view origin so that an image point comes
// to the centre of the view after a zoom change from old_zoom to new_zoom:
// the point under the pointer (px, py, content coordinates at the old
// zoom), or with px = -1 the point at the centre of the view (of the
// zoomed image when it is narrower than the view). A negative origin
// becomes 0, and so does the origin of a direction in which the image was
// not larger than the view when the zoom went down.
void ih_dpy_keep_point(SAREA_SCROLL* rec, int32_t height, int32_t width, int32_t old_zoom,
                       int32_t new_zoom, int32_t px, int32_t py);

// ih_dpy_crop: for a zoom other than 1, the part of a width x height image
// that rec's view shows (src) and its size on the screen (out_w, out_h).
// Reduction by n: the view rectangle times n, moved back into the image
// (or the whole image when larger); output min(view, image / n rounded).
// Magnification z: the view rectangle / z rounded, cut to the image;
// output min(view, z x image).
void ih_dpy_crop(ND_RECT* src, const SAREA_SCROLL* rec, int32_t* out_w, int32_t* out_h,
                 int32_t zoom, int32_t height, int32_t width);

// ih_dpy_resample: fills dst, whose size is the output size, with the
// nearest neighbours (truncated) of the source rectangle src of image from;
// dst takes from's kind, layout and palette and a new pixel buffer
// (bytes for 8-bit images, 16-bit words otherwise). 0, or -1 when the
// buffer cannot be allocated or the sizes do not fit the images (dst is
// then left without pixels and with size 0 x 0).
int ih_dpy_resample(ND_IMAGE dst, ND_IMAGE from, const ND_RECT* src);
