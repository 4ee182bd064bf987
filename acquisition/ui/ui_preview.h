// ui_preview.h - the previews of the scanner and camera dialogs: an 8-bit
// display bitmap stretched over the whole preview view (a scrolled area),
// drawn when the view has painted its content (message 175, drawing phase
// 1). GUI thread only.
#pragma once

#include "imagefiles/io_dib.h"
#include "platform/toolkit/ndtypes.h"

// DibBoxPoint: a point of the view's box (the view's own coordinates) in
// the coordinates of the view's port, where drawing happens.
ND_POINT DibBoxPoint(ND_WIDGET view, ND_POINT p);
// DibBoxRect: the view's box in port coordinates, both corners moved 3
// pixels right and 2 down, clear of the view's frame.
ND_RECT DibBoxRect(ND_WIDGET view);

// scanner_dib_StretchDIBits: draws the source rectangle of an 8-bit DIB
// (rows of the header's row order, header and palette at the block's
// start) scaled into dest of port (an open drawing bracket). When fewer
// lines than the source's were drawn it draws the left and the right half
// of source and destination apart, one level deeper, down to level 4 (five
// levels in all). The source lines drawn by the first try.
int scanner_dib_StretchDIBits(int level, ND_WIDGET port, const ND_RECT* dest, const ND_RECT* src,
                              const uint8_t* bits, const BITMAPINFOHEADER* header,
                              const ND_COLOR palette[256]);

// scanner_dib_display: draws display (an 8-bit DIB; nothing for none or any
// other depth) over the view's box, at three quarters of its height for a
// transmissive scan.
void scanner_dib_display(HDIB display, ND_WIDGET view, int transmissive);
