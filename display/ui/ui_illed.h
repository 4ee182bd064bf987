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
