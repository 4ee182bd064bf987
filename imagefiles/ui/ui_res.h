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
// set, each between 1 and 4,799.5; without one *iDefaultRes is set to the
// whole number from 1 to 25,400 typed. Blanks around a number are allowed;
// a text is never read as its leading digits. A field that is not a number
// gives 300 in the TIFF import's question (convert); elsewhere a text that
// cannot be taken (not a number, a size of 0 mm, a default that is not such
// a whole number) is refused with an error alert that says what is
// accepted, and the result is 0 with every value as passed. 0 also when
// cancelled (or Escape). The texts typed are kept for the next run.
// as_shown (may be null): on 1 with an image, UI_RES_X_AS_SHOWN and
// UI_RES_Y_AS_SHOWN for each field the user left as the dialog showed it
// (in the unit it was confirmed in), so that a caller can tell a value the
// user gave from the rounding of its own display: a field the user edited
// is a value given, whatever its text (the shown "299" typed anew asks for
// 299 dpi); 0 otherwise.
enum { UI_RES_X_AS_SHOWN = 1, UI_RES_Y_AS_SHOWN = 2 };
int ui_res_activate(ND_WIDGET owner, double* x_dpi, double* y_dpi, int convert, int width,
                    int height, int bImageVisible, int* iDefaultRes, int* as_shown = nullptr);
