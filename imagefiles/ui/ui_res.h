// ui_res.h - the resolution dialog (window "ui_res_win" of module "ui_res"):
// asks for an image's X and Y resolution in dots per inch, or for its width
// and height in millimetres from which they follow, or, without an image,
// for the default resolution.
#pragma once

#include "platform/toolkit/ndtypes.h"

// ui_res_activate: runs the dialog modally above owner (null: none).
// With bImageVisible, the fields ask for the X and Y dpi of an image of
// width x height pixels (or, switched to millimetres, its size); with
// convert the dialog is the TIFF import's question for a file without
// resolution (both fields "300", button "Default"). Without an image it asks
// for *iDefaultRes. 1 when confirmed: with an image *x_dpi and *y_dpi are
// set, each between 1 and 4,799.5 (a field that is not a number gives
// 300); without one *iDefaultRes is set when the field holds a whole
// number of at least 1. 0 when cancelled (or Escape), every value as
// passed. The texts typed are kept for the next run.
int ui_res_activate(ND_WIDGET owner, double* x_dpi, double* y_dpi, int convert, int width,
                    int height, int bImageVisible, int* iDefaultRes);
