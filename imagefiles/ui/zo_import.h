// zo_import.h - the import commands (Import TIFF, JPEG and BMP, and the
// batch steps "TIFF", "JPEG" and "Bitmap") and the end of the crop
// command: each makes a new native image with its ".tvi" under a
// destination the user chooses (or a batch run names).
//
// A new image is written whole under temporary names in the destination's
// folder and only then put in the place of an image of that name
// (zo_replace_image); a failed or cancelled import leaves every file of
// the old image as it was. An import does not load the new image: on
// success it leaves its path in the information record, and the
// dispatcher then unloads the previous image and loads the new one.
//
// bOverwrite suppresses the overwrite and lock questions (a batch run
// that may replace images).
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_import_set_prompts: makes the TIFF reader ask its questions with the
// import dialogs: the resolution dialog (ui_res, proposing 300 dpi) for a
// file without a resolution, the colour-channel dialog for an RGB file.
// zo_get_tiff does it before every import.
void zo_import_set_prompts();

// zo_get_tiff: imports a TIFF the user picks. 1 with img_path naming the
// new image, 0 when cancelled or failed (after an alert).
int zo_get_tiff(int bOverwrite);

// zo_get_bitmap: imports a BMP the user picks. 1 or 0 as zo_get_tiff.
int zo_get_bitmap(int bOverwrite);

// zo_get_jpeg: imports a JPEG: the strip image of the current assay in a
// strip run (bInTeskElisa; 1 at once when this job imported it before,
// with the dot count kept for it, else its layout's, as s_iElisaDots),
// the current image of the NSF folder in an NSF run (bInTeskNSF), else one
// the user picks. A picked one is added to no composite and ends none, so
// a run's composites still wait for the run's Stop. 1 or 0 as zo_get_tiff.
int zo_get_jpeg(int bOverwrite, int bInTeskElisa, int bInTeskNSF);

// zo_crop_image: the crop box callback: the box between the two corners
// (image coordinates; either null: nothing), clamped to the loaded image in
// place, is written as a new native image the user chooses (never the
// loaded image itself). Nothing happens for a box of no width or height.
void zo_crop_image(ND_POINT* first, ND_POINT* second);
