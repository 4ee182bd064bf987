// ui_tifsv.h - the export dialog and the colour-channel dialog (module
// "ui_tifsav" of the GUI resource file). Both are modal; Escape ends either
// with 0.
#pragma once

// UI_RGB_KIND: the kind of file the colour-channel dialog names.
enum UI_RGB_KIND { UI_RGB_TIFF = 0, UI_RGB_JPEG = 1, UI_RGB_TWAIN = 2, UI_RGB_BMP = 3 };

// ui_export_dialog: asks for the export format. type 1 offers colour and
// 8-bit grey TIFF (colour selected), 2 colour and 8-bit grey (8-bit
// selected), 3 and 5 also the third form, "16-Bit Gray-Scale" or for type 5
// "Auto Gray-Scale" (selected); JPEG at a quality on a slider is always
// offered. 1 when confirmed, with *code 1 colour TIFF, 2 8-bit grey, 3
// 16-bit grey, 5 grey of the source's depth (type 5), or 4 JPEG with
// *quality the slider's value (kept for the next run, 100 at first); 0
// when cancelled. The outputs start as 0 and 100.
int ui_export_dialog(int type, int* code, int* quality);

// ui_rgbcolor_dialog: asks which channel of a colour image of kind
// (UI_RGB_KIND) to import: 1, 2 or 3 the first, second or third colour
// component as the importer reads them, 4 all of them combined; 0 when
// the user cancelled. The three channel buttons are named for the colour
// each takes in that order (red first for TIFF and JPEG, blue first for
// BMP and TWAIN bitmaps).
int ui_rgbcolor_dialog(int kind);
