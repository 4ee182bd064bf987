// csv_prefs.cpp - the CSV report preferences dialog: module "csv_prefs",
// window "csv_prefs_win". Children: 0 column headings (toggle), 1 the
// delimiter (option: 0 ",", 1 " ", 2 tab, 3 "|"), 3 the decimal choice
// (option: 0 point, 1 comma), 5 OK, 6 Cancel, 7 text band names (toggle).
// The next report reads the switches from the record, so nothing else is
// told of a change.

#include "spots/ui/csv_prefs.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

namespace {

enum {
    CSV_HEADINGS = 0,
    CSV_DELIMITER = 1,
    CSV_DECIMAL = 3,
    CSV_OK = 5,
    CSV_CANCEL = 6,
    CSV_BAND_NAMES = 7
};

ZO_INFO* s_info = nullptr; // the record while the dialog runs

void initialise(ND_WIDGET w) {
    ndtkit_toggle_set(ndres_child(w, CSV_HEADINGS), !s_info->bCSVNoCol);
    ndtkit_option_set_index(ndres_child(w, CSV_DELIMITER), s_info->iCSVColDelim);
    ndtkit_option_set_index(ndres_child(w, CSV_DECIMAL), s_info->iCSVDecPt ? 1 : 0);
    ndtkit_toggle_set(ndres_child(w, CSV_BAND_NAMES), s_info->bTextBandName);
}

void read(ND_WIDGET w) {
    s_info->bCSVNoCol = !ndtkit_toggle_get(ndres_child(w, CSV_HEADINGS));
    s_info->iCSVColDelim = ndtkit_option_get_index(ndres_child(w, CSV_DELIMITER));
    s_info->iCSVDecPt = ndtkit_option_get_index(ndres_child(w, CSV_DECIMAL));
    s_info->bTextBandName = ndtkit_toggle_get(ndres_child(w, CSV_BAND_NAMES));
}

const ZO_PANEL_CHILD kChildren[] = {
    {CSV_OK, PButOkNfy},
    {CSV_CANCEL, PButCancelNfy},
    {CSV_HEADINGS, PButDefaultNfy},
    {CSV_BAND_NAMES, PButDefaultNfy},
    {CSV_DELIMITER, CBoxPassNfy},
    {CSV_DECIMAL, CBoxPassNfy},
};

} // namespace

void zo_csv_prefs_activate(ND_WIDGET parent, ZO_INFO* info) {
    SLOG("zo_csv_prefs_activate", SLOG_ENTRY, "parent %p", (void*)parent);
    if (!info) return;
    const int32_t kept[4] = {info->bCSVNoCol, info->iCSVColDelim, info->iCSVDecPt,
                             info->bTextBandName};
    // the dialog always offers decimal points first
    info->iCSVDecPt = 0;
    s_info = info;
    ZO_PANEL_MODAL panel;
    panel.module = "csv_prefs";
    panel.window = "csv_prefs_win";
    panel.children = kChildren;
    panel.initialise = initialise;
    panel.read = read;
    panel.x_percent = 50;
    panel.y_percent = 50;
    const int ok = zo_panel_modal(parent, panel);
    s_info = nullptr;
    if (!ok) {
        info->bCSVNoCol = kept[0];
        info->iCSVColDelim = kept[1];
        info->iCSVDecPt = kept[2];
        info->bTextBandName = kept[3];
    }
    SLOG("zo_csv_prefs_activate", SLOG_EXIT, "%s", ok ? "OK" : "cancelled");
}
