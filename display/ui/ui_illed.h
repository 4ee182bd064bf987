// ui_illed.h - the annotation editor: the palette with which the user
// draws and edits annotation objects, and its current object.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct IH_IMAGE;

// ui_illus_activate: opens or raises the palette for image, shown in the
// image-area widget view, and paints its annotations.
void ui_illus_activate(ND_WIDGET owner, ND_WIDGET view, IH_IMAGE* image);
// ui_illus_deactivate: closes the palette.
void ui_illus_deactivate();
// ui_illus_delete_current: deletes the current annotation object.
void ui_illus_delete_current();
// ui_illus_mouse: a primary-button press at point (image pixels) on the
// image-area widget view showing image; returns when the press, its drag
// and its release are handled. Drag steps and the release are shown
// through ui_tools_pixel_readout in status. Ignored unless image is the
// palette's image.
void ui_illus_mouse(ND_PIXMAP icon, IH_IMAGE* image, ND_WIDGET view, ND_WIDGET status,
                    ND_POINT* point);
// ui_illus_track_point: a pointer move to point (image pixels) over image;
// while a polygon is being drawn, its rubber line follows the pointer.
void ui_illus_track_point(IH_IMAGE* image, ND_POINT* point);
