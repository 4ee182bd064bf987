// ui_print.h - printing: a widget (or a rectangle of it) through the
// toolkit's print dialog, to a printer or to a file; whole
// windows; the default paper of the installation; and the photo print of
// the image for the photo printer named in the ini file.
#pragma once

#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndtypes.h"

// ui_print: prints widget, or the rectangle rect of it (only what the
// widget shows), with the page settings (null: the toolkit's defaults)
// after the print dialog; a print to a file writes the file named in the
// dialog, asking for one (ui_get_filename; folder: where the file picker
// starts, null ".") only when the dialog named none. The image area printed
// whole prints the whole image with its overlays, whatever part of it is
// shown, and shows the same view afterwards. A cancelled dialog and a
// cancelled or refused file end quietly; a print that fails says why in an
// error alert and leaves no file. The toolkit's default settings and its
// error-trap chain are left as they were.
void ui_print(ND_WIDGET widget, const char* folder, const ND_RECT* rect,
              const ND_PRINT_SETTINGS* settings);
// ui_get_filename: asks for the PostScript file to print to ("lanes.ps"
// proposed); an existing file needs a Yes to be replaced (it is replaced
// only once the new one was written). The path (valid until the next
// call), or null.
const char* ui_get_filename(const char* folder);
// ui_print_window: prints the whole window, maximised for the print (and
// restored afterwards when it was not maximised), landscape and fitted.
void ui_print_window(ND_WIDGET window, const char* folder);
// ui_print_pagesetup: the default paper: US letter when us is set, else A4.
void ui_print_pagesetup(int us);
// zo_print_photo_activate: the Print Photo command: prints the image area
// on the photo page of the printer that ini PhotoPrinter names ("sheet" or
// "roll"; "none" prints nothing; a missing entry says how to set it).
void zo_print_photo_activate();
// zo_print_photo_page: prints the whole image on a 4 x 6 inch page inside
// the printer's margins; mode 0 for a sheet printer, 1 for a roll printer.
void zo_print_photo_page(int mode, int orientation);
