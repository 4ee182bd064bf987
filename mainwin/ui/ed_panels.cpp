// ed_panels.cpp - the Edit panels of bands, 2-D spots and blot cells
// (ed_bnd.h, ed_spt.h, ed_grd.h), rows of one description of the panel
// framework (zo_panels.h): child 1 Done and, for bands and spots, child 2
// a toggle that has every object added by a click quantified at once.
//
// The toggles' last settings live in this module for the whole run, set
// only by Done (off at start); a close by Escape or the close box forgets
// what was changed in a toggle since the opening. Every close (Done,
// Escape, the close box, a deactivate) returns to state 0, and when
// standards were changed while editing the standard values of the bands
// are computed again, once. Escape in the band and spot panels also ends
// a Tesk run that waits for the edit; in the cell panel it only closes.
// Done hands the run its next step once the window is gone. GUI thread
// only.

#include "mainwin/ui/ed_bnd.h"
#include "mainwin/ui/ed_grd.h"
#include "mainwin/ui/ed_spt.h"

#include "core/sl_code.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

namespace {

enum { ED_DONE = 1, ED_QUANTIFY = 2 };

// What differs between the edit panels besides their module.
struct EDIT_ROW {
    int* quantify;    // the toggle as Done last left it; null without a toggle
    const char* done; // the step Done hands the Tesk run
    int keys;         // Escape closes, or also ends the Tesk run first
};

ZO_PANEL s_band{nullptr, "ed_bnd"};
ZO_PANEL s_spot{nullptr, "ed_spt"};
ZO_PANEL s_grid{nullptr, "ed_grd"};
int s_band_quantify = 0;
int s_spot_quantify = 0;

// Done: the toggle is kept for the next opening.
void done(const ZO_PANEL_DESC& panel) {
    const EDIT_ROW& row = zo_panel_row<EDIT_ROW>(panel);
    if (row.quantify) *row.quantify = zo_panel_toggle(panel.panel, ED_QUANTIFY);
    zo_panel_close(panel.panel);
    tesk_dispatch(row.done);
}

constexpr ZO_PANEL_BUTTON kDone[] = {{ED_DONE, done}};
constexpr ZO_PANEL_CHILD kToggle[] = {{ED_QUANTIFY, PButIgnoreNfy}};

// edit_panel: the description of an edit panel, all alike but for the row.
constexpr ZO_PANEL_DESC edit_panel(ZO_PANEL* panel, const EDIT_ROW& row) {
    return {.panel = panel,
            .buttons = kDone,
            .children = row.quantify ? std::span<const ZO_PANEL_CHILD>(kToggle)
                                     : std::span<const ZO_PANEL_CHILD>(),
            .close = ZO_CLOSE_SELECTS | ZO_CLOSE_STANDARDS,
            .keys = row.keys,
            .row = &row};
}

constexpr EDIT_ROW kBandRow{&s_band_quantify, "Band Edit done", ZO_ESC_ENDS_RUN_FIRST};
constexpr EDIT_ROW kSpotRow{&s_spot_quantify, "Spots Edit done", ZO_ESC_ENDS_RUN_FIRST};
constexpr EDIT_ROW kGridRow{nullptr, "Blot Edit Done", ZO_ESC_CLOSES};
constexpr ZO_PANEL_DESC kBand = edit_panel(&s_band, kBandRow);
constexpr ZO_PANEL_DESC kSpot = edit_panel(&s_spot, kSpotRow);
constexpr ZO_PANEL_DESC kGrid = edit_panel(&s_grid, kGridRow);

// open: the panel, its toggle as Done last left it; caller names the entry
// in the trace. The panels edit the same way whether opened by Edit or by
// Edit Filtered.
void open(const ZO_PANEL_DESC& panel, ND_WIDGET parent, ZO_INFO* info, int filtered,
          const char* caller) {
    SLOG(caller, SLOG_ENTRY, "info %p, filtered %d", (void*)info, filtered);
    if (!zo_panel_activate(panel, parent)) {
        SLOG(caller, SLOG_EXIT, "no panel");
        return;
    }
    const EDIT_ROW& row = zo_panel_row<EDIT_ROW>(panel);
    if (row.quantify)
        ndtkit_toggle_set(ndres_child(panel.panel->window, ED_QUANTIFY), *row.quantify);
    SLOG(caller, SLOG_EXIT, "open, quantify %d", row.quantify ? *row.quantify : 0);
}

} // namespace

void zo_edit_band_activate(ND_WIDGET main_window, ZO_INFO* info, int filtered) {
    open(kBand, main_window, info, filtered, "zo_edit_band_activate");
}
void zo_edit_spot_activate(ND_WIDGET main_window, ZO_INFO* info, int bFiltered) {
    open(kSpot, main_window, info, bFiltered, "zo_edit_spot_activate");
}
void zo_edit_grid_activate(ND_WIDGET main_window, ZO_INFO* info, int bFiltered) {
    open(kGrid, main_window, info, bFiltered, "zo_edit_grid_activate");
}

int zo_edit_band_quant_on() {
    return zo_panel_toggle(&s_band, ED_QUANTIFY);
}
int zo_edit_spot_quant_on() {
    return zo_panel_toggle(&s_spot, ED_QUANTIFY);
}

void zo_edit_band_deactivate() {
    zo_panel_close(&s_band);
}
void zo_edit_spot_deactivate() {
    zo_panel_close(&s_spot);
}
void zo_edit_grid_deactivate() {
    zo_panel_close(&s_grid);
}

ND_WIDGET zo_edit_band_window() {
    return s_band.window;
}
