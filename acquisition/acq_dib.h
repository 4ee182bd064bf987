// acq_dib.h - the bitmaps an acquisition dialog keeps between its scans or
// frames: the last acquired bitmap (grey once a colour channel was taken)
// and its 8-bit display copy for the preview, with the debugging copies
// every acquisition leaves in the writeable folder. The scanner's scan and
// the camera's frames go through the same steps: take the new bitmap,
// keep the chosen colour channel, make the display copy. GUI thread only.
#pragma once

#include "platform/win/win_global.h"

// ACQ_DIBS: a dialog's bitmaps; both null while it has none. The record
// owns them: ReleaseDibAndDispDib frees them.
struct ACQ_DIBS {
    WIN_HGLOBAL dib = nullptr;     // the acquired bitmap, 8- or 16-bit grey when usable
    WIN_HGLOBAL display = nullptr; // its 8-bit display copy, or null
};

// ReleaseDibAndDispDib: frees the acquired bitmap and, with also_display,
// the display copy; each pointer becomes null. Null dibs accepted.
void ReleaseDibAndDispDib(ACQ_DIBS* dibs, int also_display);

// acq_grey_channel: the stored colour component MakeGrayScaleDibFromColor
// is given for a colour choice as the dialogs name them (1 red, 2 green,
// 3 blue, 4 all channels weighted): 3, 2, 1 and 4, since bitmaps store
// blue first. 0 for any other choice (no conversion).
int acq_grey_channel(int choice);

// acq_writeable_copy: writes dib as the .bmp file name in the writeable
// folder (a debugging copy nothing reads back; a failure is only traced).
void acq_writeable_copy(const char* name, WIN_HGLOBAL dib);

// acq_take_bitmap: dib (owned by the caller until now) becomes the
// acquired bitmap, the previous one freed; a colour bitmap with a colour
// choice (acq_grey_channel not 0) is replaced by its grey channel, written
// as "grayscale.bmp", keeping the colour scan's pixels per metre. A grey
// bitmap, or one the conversion refuses, stays as it came.
void acq_take_bitmap(ACQ_DIBS* dibs, WIN_HGLOBAL dib, int colour_choice);

// acq_make_display: the display copy (MakeDisplayDib: 16-bit bitmaps by
// their high bytes) of the acquired bitmap replaces the previous one;
// written as copy_name in the writeable folder when that is not null. 1
// when made; 0 (the previous copy kept) without an acquired bitmap or
// memory.
int acq_make_display(ACQ_DIBS* dibs, const char* label, const char* copy_name);
