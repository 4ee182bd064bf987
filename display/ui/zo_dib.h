// zo_dib.h - the display of the current image in the main window's image
// area: the display bitmap (an 8-bit copy with the colour map's palette),
// zoom and fitting, keys and scrolling, and the image/window coordinate
// rules that painting and the mouse handlers share.
//
// Coordinates. Image coordinates are pixels of the working image; content
// coordinates those of the view's document; window coordinates those of the
// view's port, where content point (0, 0) lies at (ox, oy) as
// ndtkit_sarea_map_points gives it. With zoom z (z > 0 enlarges, -n shows
// 1/n) image x lands at window ox + z x or ox + trunc(x / n), and content x
// is image trunc(x / z) or x n: painting follows exactly the rule of the
// drawing primitives and the mouse handlers, so overlays sit on the pixels
// they mark at every zoom and scroll position. All coordinates are 32-bit.
#pragma once

#include "display/info/zo_dib_bits.h"
#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct ZO_INFO;
struct SAREA_SCROLL;

// zo_fit_zoom: the zoom that shows a W x H image whole in a V x U view:
// larger both ways: -(max(W / V + 1, H / U + 1)); smaller both ways:
// max(V / W, U / H); otherwise 1; each factor capped at 10 (integer
// divisions). 1 when any size is 0 or less.
int zo_fit_zoom(int32_t W, int32_t H, int32_t V, int32_t U);
// zo_fullimage_zoom: zo_fit_zoom of the display bitmap (the working image
// when there is none) and the view's visible size. When the view has no
// size yet (not shown), 1, and the image is fitted again when the view gets
// its first real size (NDMSG_RESIZED), unless a zoom was chosen meanwhile
// (zo_dib_keep_zoom).
int zo_fullimage_zoom(ND_WIDGET view);
// zo_dib_keep_zoom: the user chose a zoom: no fitting is pending any more.
void zo_dib_keep_zoom();
// zo_dib_refit_pending: 1 while the image waits to be fitted to the view's
// first real size.
int zo_dib_refit_pending();
// zo_dib_zoom: sets the view's extent for zoom (0 and -1 count as 1): the
// zoomed image size (W x f + 0.5, truncated), raised to the view's size when
// smaller, or the view's size when the zoomed size is 0; origin (0, 0).
void zo_dib_zoom(ND_WIDGET view, int zoom);
// kx_sarea_fit: widens the view's extent to enclose the visible view
// rectangle (the view rectangle itself when the extent is empty).
void kx_sarea_fit(ND_WIDGET view);

// zo_dib_attach: makes zo_dib_area_nfy the callback of child `child` of
// window (the image area) and keeps fallback, to which it passes every
// message it does not handle.
void zo_dib_attach(ND_WIDGET window, int child, ND_CALLBACK fallback);
// zo_dib_area_nfy: the image area's callback. Without a display bitmap
// every message goes to the fallback. Keys: Home, End (with Ctrl the
// vertical direction), arrows by the bars' line steps, page down / up by
// 0.9 of the visible height (horizontally with Ctrl); 109 default only;
// 111 default, fit, view state; 174 default, view state; 175 in the
// drawing phase default (not while printing) and zo_dib_paint. A resize
// or a paint also fits a pending image to the view's first real size, on
// either route.
int zo_dib_area_nfy(ND_WIDGET view, int message);
// zo_dib_paint: paints the display bitmap at the drawing zoom (new_zoom of
// the display record) into the view, then every overlay (zo_redraw_img with
// s_bRepaintAll set).
void zo_dib_paint(ND_WIDGET view);
// zo_dib_stretch: draws the source rectangle (sx, sy, sw, sh; image
// coordinates, rows counted from the top) of the bottom-up bitmap bits
// described by info, scaled into the destination rectangle (window
// coordinates) of port, whose drawing bracket is open. When fewer source
// lines than sh are drawn, the rectangle is drawn again in two halves of
// its width, at most five levels deep (level starts at 0).
void zo_dib_stretch(int level, ND_WIDGET port, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, const uint8_t* bits,
                    const ZO_DIB_INFO* info);
// zo_dib_scroll_to: scrolls the view to (x, y), clamped to the document,
// and sends the view a pointer move (102) so the read-out follows.
void zo_dib_scroll_to(ND_WIDGET view, int32_t x, int32_t y);
// zo_dib_scroll_by: zo_dib_scroll_to the origin moved by (dx, dy).
void zo_dib_scroll_by(ND_WIDGET view, int32_t dx, int32_t dy);
// zo_dib_view_state: the view's origin and visible size into the display
// record (view_* and their _prev copies); zoom and zoom_prev = new_zoom.
void zo_dib_view_state(ND_WIDGET view);

// ZO_DIB_FRAME_X / _Y: where the inside of the view's frame begins in its
// device coordinates. The port of our scrolled area is the inside of its
// frame already, so both are 0; painting and the mouse mapping both go
// through DibBoxPoint and so always agree.
constexpr int32_t ZO_DIB_FRAME_X = 0;
constexpr int32_t ZO_DIB_FRAME_Y = 0;

// zo_dib_short_point: copies the point in into out.
void zo_dib_short_point(ND_POINT* out, const ND_POINT* in);
// DibBoxPoint: a point of the view's document in the view's device
// coordinates before scrolling (the painter shifts by the scroll origin):
// the toolkit's conversion plus the frame offset.
void DibBoxPoint(const ND_POINT* in, ND_POINT* out, ND_WIDGET view);
// zo_dib_device_rect: a document rectangle in device coordinates: both
// corners through DibBoxPoint, width and height their differences.
void zo_dib_device_rect(const ND_RECT* document, ND_RECT* out, ND_WIDGET view);
