// vw_blt.cpp - the view options panel of the blot analysis (see vw_blt.h):
// module "vw_blt", placed left of the band panel's place. Toggles: grid
// row and column labels, cell position labels, cell names, annotations,
// strip dots; child 4 the strip prompt. Colour menus: grid, grid labels
// (the record's second grid colour, color_norm, which the grid painter
// also gives the normalisation cells), standards, the selection. Outside
// the strip mode the two strip switches are hidden and keep their values.

#include "mainwin/ui/vw_blt.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/vw_opts.h"

namespace {

const VW_SETTING kToggles[] = {&ZO_INFO::show_blot_axis_labels, &ZO_INFO::show_blot_cell_labels,
                               &ZO_INFO::show_blot_cell_names, &ZO_INFO::show_annot,
                               &ZO_INFO::DASdots};
const VW_SETTING kColours[] = {&ZO_INFO::color_grid, &ZO_INFO::color_norm, &ZO_INFO::color_stds,
                               &ZO_INFO::color_curr};
const VW_OPTS_PANEL kPanel{"vw_blt", kToggles, kColours, &ZO_INFO::DASprompt, 60, 50};
const VW_SETTING kStripOnly[] = {&ZO_INFO::DASdots, &ZO_INFO::DASprompt};

} // namespace

int zo_view_blot_activate(ND_WIDGET parent, ZO_INFO* info, int strip) {
    SLOG("zo_view_blot_activate", SLOG_ENTRY, "parent %p, strip %d", (void*)parent, strip);
    return vw_opts_run(kPanel, parent, info,
                       strip ? std::span<const VW_SETTING>{}
                             : std::span<const VW_SETTING>(kStripOnly));
}
