// acq_dib.cpp - the acquisition dialogs' bitmaps (see acq_dib.h). The
// debugging copies are written whole or not at all (WriteDIBFile replaces
// a file only once the new one is complete); nothing reads them back, so a
// copy that cannot be written costs the acquisition nothing.

#include "acquisition/acq_dib.h"

#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "imagefiles/io_dib.h"
#include "platform/twain/eztw.h"

#include <string>

void ReleaseDibAndDispDib(ACQ_DIBS* dibs, int also_display) {
    if (!dibs) return;
    if (dibs->dib) {
        eztw_dib_unlock(dibs->dib);
        eztw_free_native(dibs->dib);
        dibs->dib = nullptr;
    }
    if (also_display && dibs->display) {
        eztw_dib_unlock(dibs->display);
        eztw_free_native(dibs->display);
        dibs->display = nullptr;
    }
}

int acq_grey_channel(int choice) {
    switch (choice) {
    case 1:
        return 3;
    case 2:
        return 2;
    case 3:
        return 1;
    case 4:
        return 4;
    default:
        return 0;
    }
}

void acq_writeable_copy(const char* name, WIN_HGLOBAL dib) {
    const std::string path = std::string(kx_writeable_path()) + name;
    if (!WriteDIBFile(path.c_str(), dib))
        SLOG("acq_writeable_copy", SLOG_WARNING, "<%s> not written", path.c_str());
}

void acq_take_bitmap(ACQ_DIBS* dibs, WIN_HGLOBAL dib, int colour_choice) {
    ReleaseDibAndDispDib(dibs, 0);
    dibs->dib = dib;
    const int channel = acq_grey_channel(colour_choice);
    if (!channel) return;
    HDIB grey = MakeGrayScaleDibFromColor(dib, "regular gray scale", channel);
    if (!grey) return;
    // the grey image keeps the scan's pixel size
    BITMAPINFOHEADER c, g;
    dib_get_header((const uint8_t*)eztw_dib_lock(dib), &c);
    auto* head = (uint8_t*)eztw_dib_lock(grey);
    dib_get_header(head, &g);
    g.biXPelsPerMeter = c.biXPelsPerMeter;
    g.biYPelsPerMeter = c.biYPelsPerMeter;
    dib_put_header(head, &g);
    acq_writeable_copy("grayscale.bmp", grey);
    eztw_free_native(dib);
    dibs->dib = grey;
}

int acq_make_display(ACQ_DIBS* dibs, const char* label, const char* copy_name) {
    if (!dibs || !dibs->dib) return 0;
    HDIB display = MakeDisplayDib(dibs->dib, label);
    if (!display) return 0;
    if (copy_name) acq_writeable_copy(copy_name, display);
    if (dibs->display) eztw_free_native(dibs->display);
    dibs->display = display;
    return 1;
}
