// ui_edge.cpp - the border dialog, window "ui_edge_win" of module "ui_edge"
// (see ui_edge.h).
//
// Children by index: 0 the field showing the percentage; 1 OK; 2 Cancel;
// 5 to 8 the four edge check buttons; 9 and 10 the radio pair (9 a
// percentage of the width, 10 of the height); 11 the percentage slider.
// The percentage (10 at first) is kept for the life of the process.

#include "imagefiles/ui/ui_edge.h"

#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cmath>

namespace {

enum {
    ED_FIELD = 0,
    ED_OK = 1,
    ED_CANCEL = 2,
    ED_EDGE1 = 5,
    ED_WIDTH = 9,
    ED_HEIGHT = 10,
    ED_SLIDER = 11
};

int s_iEdgePercent = 10;

void show_percent(ND_WIDGET win) {
    char text[16];
    ndcore_sprintf(text, sizeof text, "%d", s_iEdgePercent);
    ndtkit_text_set(ndres_child(win, ED_FIELD), text);
}

int EdgeOkNfy(ND_WIDGET w, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(w, message);
    ND_WIDGET win = ndvgm_window_of(w);
    for (int i = 0; i < 4; i++)
        if (ndtkit_toggle_get(ndres_child(win, ED_EDGE1 + i))) {
            ndvgm_window_end_modal(w, 1);
            return 0;
        }
    // no edge chosen: the dialog stays
    return ndtkit_button_default(w, message);
}

int EdgePercentNfy(ND_WIDGET w, int message) {
    int r = ndtkit_slider_default(w, message);
    if (message == NDMSG_ACTIVATE) {
        s_iEdgePercent = ndtkit_slider_get_value(w);
        show_percent(ndvgm_window_of(w));
    }
    return r;
}

} // namespace

int ui_edge_activate(ND_WIDGET owner, int width, int height, int* border, int* edge1, int* edge2,
                     int* edge3, int* edge4) {
    SLOG("ui_edge_activate", SLOG_ENTRY, "%d x %d", width, height);
    ND_WIDGET win = ndvgm_load_window("ui_edge", "ui_edge_win");
    if (!win) {
        SLOG("ui_edge_activate", SLOG_EXIT, "no window, 0");
        return 0;
    }
    ndres_set_callback(win, ModalWinNfy);
    ndres_set_callback(ndres_child(win, ED_OK), EdgeOkNfy);
    ndres_set_callback(ndres_child(win, ED_CANCEL), PButCancelNfy);
    ndres_set_callback(ndres_child(win, ED_WIDTH), PButIgnoreNfy);
    ndres_set_callback(ndres_child(win, ED_HEIGHT), PButIgnoreNfy);
    ndres_set_callback(ndres_child(win, ED_SLIDER), EdgePercentNfy);
    if (owner) {
        ndvgm_window_set_owner(win, owner);
        ndvgm_window_set_auto_dispose(win, 1);
    }
    WIN_Init(win);
    for (int i = 0; i < 4; i++)
        ndtkit_toggle_set(ndres_child(win, ED_EDGE1 + i), 1);
    ndtkit_slider_set_value(ndres_child(win, ED_SLIDER), s_iEdgePercent);
    show_percent(win);
    ndtkit_toggle_set(ndres_child(win, ED_WIDTH), 1);
    int r = ndvgm_window_run_modal(win);
    if (r == 1) {
        int p = ndtkit_slider_get_value(ndres_child(win, ED_SLIDER));
        int size = ndtkit_toggle_get(ndres_child(win, ED_WIDTH)) ? width : height;
        *border = (int)std::floor(p * (double)size / 100.0 + 0.5);
        int* edges[4] = {edge1, edge2, edge3, edge4};
        for (int i = 0; i < 4; i++)
            *edges[i] = ndtkit_toggle_get(ndres_child(win, ED_EDGE1 + i)) ? 1 : 0;
    }
    ndvgm_window_destroy(win);
    SLOG("ui_edge_activate", SLOG_EXIT, "border %d, %d", r == 1 ? *border : 0, r == 1);
    return r == 1;
}
