// ui_tifsv.cpp - the export dialog ("WinTifsav") and the colour-channel
// dialog ("rgb_color") of resource module "ui_tifsav" (see ui_tifsv.h).
//
// Children of "WinTifsav" by index: 0 the group of the three TIFF radio
// buttons (0 colour, 1 8-bit grey, 2 16-bit or automatic grey); 1 the JPEG
// group (child 0 the quality slider, child 5 the label showing the
// quality; children 0 to 5 are enabled together); 2 OK; 3 Cancel; 4 switch
// to TIFF; 5 switch to JPEG. Children of "rgb_color": 0 the label; 1 to 4
// the channel buttons; 5 Cancel.
//
// State kept for the life of the process: the last JPEG quality and the
// last channel chosen. The dialogs run on the GUI thread, one at a time.

#include "imagefiles/ui/ui_tifsv.h"

#include "core/sl_code.h"
#include "core/zo_panel.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

namespace {

const char* const MODULE = "ui_tifsav";

// Children of "WinTifsav".
enum { TS_RADIOS = 0, TS_JPEG = 1, TS_OK = 2, TS_CANCEL = 3, TS_TIFF = 4, TS_TO_JPEG = 5 };
// Children of the JPEG group.
enum { TS_SLIDER = 0, TS_QUALITY_LABEL = 5, TS_JPEG_CHILDREN = 6 };
// s_iType: which half of the export dialog is active.
enum { TYPE_TIFF = 4, TYPE_JPEG = 5 };

int s_iType = TYPE_TIFF;
int ulQuality = 100; // the last JPEG quality chosen
int s_bAuto = 0;     // opened with type 5
uint16_t s_uiRGBColor = 0;
ND_WIDGET s_win = nullptr;
ND_WIDGET s_radios = nullptr;
ND_WIDGET s_jpeg = nullptr;

// set_half: enables the TIFF half (tiff) or the JPEG half of the dialog.
void set_half(bool tiff) {
    ndvgm_set_sensitive(s_radios, tiff);
    for (int i = 0; i < 3; i++)
        ndvgm_set_sensitive(ndres_child(s_radios, i), tiff);
    ndvgm_set_sensitive(s_jpeg, !tiff);
    for (int i = 0; i < TS_JPEG_CHILDREN; i++)
        ndvgm_set_sensitive(ndres_child(s_jpeg, i), !tiff);
    s_iType = tiff ? TYPE_TIFF : TYPE_JPEG;
    ndvgm_window_set_title(s_win, tiff ? "Save As TIFF..." : "Save As JPEG...");
}

int TifsavTiffNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_ACTIVATE) set_half(true);
    return ndtkit_button_default(w, message);
}

int TifsavJpegNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_ACTIVATE) set_half(false);
    return ndtkit_button_default(w, message);
}

int TifsavQualityNfy(ND_WIDGET w, int message) {
    int r = ndtkit_slider_default(w, message);
    if (message == NDMSG_ACTIVATE) {
        ulQuality = ndtkit_slider_get_value(w);
        char text[16];
        ndcore_sprintf(text, sizeof text, "%d", ulQuality);
        ndtkit_label_set_text(ndres_child(s_jpeg, TS_QUALITY_LABEL), text);
    }
    return r;
}

int PButOkPassNfy(ND_WIDGET w, int message) {
    int r = ndtkit_button_default(w, message);
    if (message == NDMSG_ACTIVATE) ndvgm_window_end_modal(w, 1);
    return r;
}

int PButCancelPassNfy(ND_WIDGET w, int message) {
    int r = ndtkit_button_default(w, message);
    if (message == NDMSG_ACTIVATE) ndvgm_window_end_modal(w, 0);
    return r;
}

// channel_press: the press of channel button n (0 cancels).
int channel_press(ND_WIDGET w, int message, int n) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    s_uiRGBColor = (uint16_t)n;
    int r = ndtkit_button_default(w, message);
    ndvgm_window_end_modal(w, n ? 1 : 0);
    return r;
}
int RgbColorPBut1Nfy(ND_WIDGET w, int m) {
    return channel_press(w, m, 1);
}
int RgbColorPBut2Nfy(ND_WIDGET w, int m) {
    return channel_press(w, m, 2);
}
int RgbColorPBut3Nfy(ND_WIDGET w, int m) {
    return channel_press(w, m, 3);
}
int RgbColorPBut4Nfy(ND_WIDGET w, int m) {
    return channel_press(w, m, 4);
}
int RgbColorPBut5Nfy(ND_WIDGET w, int m) {
    return channel_press(w, m, 0);
}

} // namespace

int ui_export_dialog(int type, int* code, int* quality) {
    SLOG("ui_export_dialog", SLOG_ENTRY, "type %d", type);
    *code = 0;
    *quality = 100;
    s_bAuto = type == 5;
    s_win = ndvgm_load_window(MODULE, "WinTifsav");
    if (!s_win) {
        SLOG("ui_export_dialog", SLOG_EXIT, "no window, 0");
        return 0;
    }
    s_radios = ndres_child(s_win, TS_RADIOS);
    s_jpeg = ndres_child(s_win, TS_JPEG);
    ndres_set_callback(s_win, ModalWinNfy);
    for (int i = 0; i < 3; i++)
        ndres_set_callback(ndres_child(s_radios, i), ndtkit_button_default);
    ndres_set_callback(ndres_child(s_jpeg, TS_SLIDER), TifsavQualityNfy);
    ndres_set_callback(ndres_child(s_win, TS_OK), PButOkPassNfy);
    ndres_set_callback(ndres_child(s_win, TS_CANCEL), PButCancelPassNfy);
    ndres_set_callback(ndres_child(s_win, TS_TIFF), TifsavTiffNfy);
    ndres_set_callback(ndres_child(s_win, TS_TO_JPEG), TifsavJpegNfy);
    WIN_Init(s_win);
    ND_WIDGET slider = ndres_child(s_jpeg, TS_SLIDER);
    ndtkit_slider_set_value(slider, ulQuality);
    char text[16];
    ndcore_sprintf(text, sizeof text, "%d", ulQuality);
    ndtkit_label_set_text(ndres_child(s_jpeg, TS_QUALITY_LABEL), text);
    set_half(true);
    ND_WIDGET third = ndres_child(s_radios, 2);
    ndtkit_button_set_text(third, s_bAuto ? "Auto Gray-Scale" : "16-Bit Gray-Scale");
    if (type == 1 || type == 2) {
        ndvgm_hide(third);
        ndtkit_toggle_set(ndres_child(s_radios, type == 1 ? 0 : 1), 1);
    } else {
        ndtkit_toggle_set(third, 1);
    }
    zo_panel_place(s_win, 75, 50, 0);
    int r = ndvgm_window_run_modal(s_win);
    if (r == 1) {
        if (s_iType == TYPE_JPEG) {
            *code = 4;
            *quality = ulQuality = ndtkit_slider_get_value(slider);
        } else if (ndtkit_toggle_get(third) && ndvgm_is_visible(third)) {
            *code = s_bAuto ? 5 : 3;
        } else {
            *code = ndtkit_toggle_get(ndres_child(s_radios, 1)) ? 2 : 1;
        }
    }
    ndvgm_window_destroy(s_win);
    ndvgm_flush();
    s_win = s_radios = s_jpeg = nullptr;
    SLOG("ui_export_dialog", SLOG_EXIT, "code %d quality %d, %d", *code, *quality, r == 1);
    return r == 1;
}

int ui_rgbcolor_dialog(int kind) {
    SLOG("ui_rgbcolor_dialog", SLOG_ENTRY, "kind %d", kind);
    ND_WIDGET win = ndvgm_load_window(MODULE, "rgb_color");
    if (!win) {
        SLOG("ui_rgbcolor_dialog", SLOG_EXIT, "no window, 0");
        return 0;
    }
    static const ND_CALLBACK buttons[] = {RgbColorPBut1Nfy, RgbColorPBut2Nfy, RgbColorPBut3Nfy,
                                          RgbColorPBut4Nfy, RgbColorPBut5Nfy};
    ndres_set_callback(win, ModalWinNfy);
    for (int i = 0; i < 5; i++)
        ndres_set_callback(ndres_child(win, i + 1), buttons[i]);
    WIN_Init(win);
    static const char* const labels[] = {
        "This is a color TIFF image.\nYou must either import one of the colors,",
        "This is a color JPEG image.\nYou must either import one of the colors,",
        "This is a color TWAIN image.\nYou must either import one of the colors,",
        "This is a color BMP image.\nYou must either import one of the colors,",
    };
    if (kind >= 0 && kind <= 3) ndtkit_label_set_text(ndres_child(win, 0), labels[kind]);
    // the channel buttons name the colour each one takes: TIFF and JPEG
    // samples come red first, the bitmaps of BMP files and of TWAIN sources
    // blue first
    static const char* const kRgb[3] = {"Red", "Green", "Blue"};
    static const char* const kBgr[3] = {"Blue", "Green", "Red"};
    const char* const* names = kind == UI_RGB_TWAIN || kind == UI_RGB_BMP ? kBgr : kRgb;
    for (int i = 0; i < 3; i++)
        ndtkit_button_set_text(ndres_child(win, i + 1), names[i]);
    zo_panel_place(win, 50, 50, 0);
    int r = ndvgm_window_run_modal(win);
    ndvgm_window_destroy(win);
    ndvgm_flush();
    int channel = r == 1 ? s_uiRGBColor : 0;
    SLOG("ui_rgbcolor_dialog", SLOG_EXIT, "%d", channel);
    return channel;
}
