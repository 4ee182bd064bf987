// zo_dib.h - the display of the current image in the main window's image
// area: the display bitmap (an 8-bit copy with the colour map's palette),
// zoom and fitting, keys and scrolling, and the image/window coordinate
// rules that painting and the mouse handlers share.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_dib_create: builds the display bitmap of a newly loaded image; on
// failure dib_info stays null (the pixmap route then paints).
void zo_dib_create(ZO_INFO* info);
// zo_dib_make_palette: rebuilds the bitmap's colours from the colour map.
void zo_dib_make_palette(ZO_INFO* info);
// zo_dib_free: frees the display bitmap.
void zo_dib_free(ZO_INFO* info);
// zo_fullimage_zoom: the zoom that shows the whole image in view.
int zo_fullimage_zoom(ND_WIDGET view);
// zo_dib_zoom: sets the view's document extent for zoom.
void zo_dib_zoom(ND_WIDGET view, int zoom);
// zo_dib_attach: makes zo_dib_area_nfy the callback of child `child` of
// window (the image area) and keeps fallback, to which it passes every
// message it does not handle.
void zo_dib_attach(ND_WIDGET window, int child, ND_CALLBACK fallback);
int zo_dib_area_nfy(ND_WIDGET view, int message);
void zo_dib_paint(ND_WIDGET view);
void zo_dib_scroll_to(ND_WIDGET view, int32_t x, int32_t y);
void zo_dib_scroll_by(ND_WIDGET view, int32_t dx, int32_t dy);
void zo_dib_view_state(ND_WIDGET view);
// kx_sarea_fit: widens the view's extent to enclose its visible rectangle.
void kx_sarea_fit(ND_WIDGET view);
