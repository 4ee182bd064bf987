// ad_panels.cpp - the four Add panels (ad_blt.h, ad_bnd.h, ad_col.h,
// ad_spt.h), rows of one description of the panel framework (zo_panels.h):
// a Done button and, for bands and 2-D spots, a toggle that has every
// object added by a click quantified at once.
//
// The toggles' settings are kept in the record (add_band_choice,
// add_spot_choice), stored only by Done; -1 until the first Done, when the
// resource's setting is shown. Every close ends adding (state 0); the band
// panel also computes the bands' standard values again, once, when
// standards were changed while adding. None takes part in a Tesk run.
// GUI thread only.

#include "mainwin/ui/ad_blt.h"
#include "mainwin/ui/ad_bnd.h"
#include "mainwin/ui/ad_col.h"
#include "mainwin/ui/ad_spt.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

namespace {

// What differs between the add panels besides their children.
struct ADD_ROW {
    int toggle;               // the quantify toggle's child; -1 none
    int32_t ZO_INFO::*choice; // where Done keeps the toggle; null without one
};

ZO_PANEL s_blot{nullptr, "ad_blt"};
ZO_PANEL s_band{nullptr, "ad_bnd"};
ZO_PANEL s_colony{nullptr, "ad_col"};
ZO_PANEL s_spot{nullptr, "ad_spt"};

enum { AD_BND_QUANTIFY = 2, AD_SPT_QUANTIFY = 1 };

// Done: the toggle becomes the preference of the next opening; the
// window's close handling ends adding.
void done(const ZO_PANEL_DESC& panel) {
    const ADD_ROW& row = zo_panel_row<ADD_ROW>(panel);
    if (row.choice) zo_get_info_ptr()->*row.choice = zo_panel_toggle(panel.panel, row.toggle);
    zo_panel_close(panel.panel);
}

const ADD_ROW kPlain{-1, nullptr};
const ADD_ROW kBandRow{AD_BND_QUANTIFY, &ZO_INFO::add_band_choice};
const ADD_ROW kSpotRow{AD_SPT_QUANTIFY, &ZO_INFO::add_spot_choice};

const ZO_PANEL_BUTTON kDoneFirst[] = {{1, done}};
const ZO_PANEL_BUTTON kDoneSecond[] = {{2, done}};
const ZO_PANEL_CHILD kBandToggle[] = {{AD_BND_QUANTIFY, PButIgnoreNfy}};
const ZO_PANEL_CHILD kSpotToggle[] = {{AD_SPT_QUANTIFY, PButIgnoreNfy}};

const ZO_PANEL_DESC kBlot{
    .panel = &s_blot, .buttons = kDoneFirst, .close = ZO_CLOSE_SELECTS, .row = &kPlain};
const ZO_PANEL_DESC kColony{
    .panel = &s_colony, .buttons = kDoneFirst, .close = ZO_CLOSE_SELECTS, .row = &kPlain};
const ZO_PANEL_DESC kBand{.panel = &s_band,
                          .buttons = kDoneFirst,
                          .children = kBandToggle,
                          .close = ZO_CLOSE_SELECTS | ZO_CLOSE_STANDARDS,
                          .row = &kBandRow};
const ZO_PANEL_DESC kSpot{.panel = &s_spot,
                          .buttons = kDoneSecond,
                          .children = kSpotToggle,
                          .close = ZO_CLOSE_SELECTS,
                          .row = &kSpotRow};

// open: the panel, its toggle as Done last stored it; caller names the
// entry in the trace.
void open(const ZO_PANEL_DESC& panel, ND_WIDGET parent, const char* caller) {
    SLOG(caller, SLOG_ENTRY, "parent %p", (void*)parent);
    if (!zo_panel_activate(panel, parent)) return;
    const ADD_ROW& row = zo_panel_row<ADD_ROW>(panel);
    if (!row.choice) return;
    const int32_t choice = zo_get_info_ptr()->*row.choice;
    if (choice != -1) ndtkit_toggle_set(ndres_child(panel.panel->window, row.toggle), choice != 0);
}

} // namespace

void zo_add_blot_activate(ND_WIDGET main_window) {
    open(kBlot, main_window, "zo_add_blot_activate");
}
void zo_add_band_activate(ND_WIDGET main_window) {
    open(kBand, main_window, "zo_add_band_activate");
}
void zo_add_colony_activate(ND_WIDGET main_window) {
    open(kColony, main_window, "zo_add_colony_activate");
}
void zo_add_spot_activate(ND_WIDGET main_window) {
    open(kSpot, main_window, "zo_add_spot_activate");
}

void zo_add_blot_deactivate() {
    zo_panel_close(&s_blot);
}
void zo_add_band_deactivate() {
    zo_panel_close(&s_band);
}
void zo_add_colony_deactivate() {
    zo_panel_close(&s_colony);
}
void zo_add_spot_deactivate() {
    zo_panel_close(&s_spot);
}

int zo_add_band_quant_on() {
    return zo_panel_toggle(&s_band, AD_BND_QUANTIFY);
}
int zo_add_spot_quant_on() {
    return zo_panel_toggle(&s_spot, AD_SPT_QUANTIFY);
}
