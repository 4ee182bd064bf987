// vw_bnd.cpp - the view options panel of the 1-D analysis (see vw_bnd.h):
// module "vw_bnd", placed at the right edge. Toggles: band bounds, band
// labels, the distinct style of bands added by hand, annotations. Colour
// menus: quantified bands, lanes, unquantified and failed bands, bands
// with marked bounds, standards, the selection. The standards and
// selection colours and the annotation switch are the record's only ones,
// shared with the blot panel.

#include "mainwin/ui/vw_bnd.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/vw_opts.h"

namespace {

const VW_SETTING kToggles[] = {&ZO_INFO::show_band_bounds, &ZO_INFO::show_band_labels,
                               &ZO_INFO::band_stems, &ZO_INFO::show_annot};
const VW_SETTING kColours[] = {&ZO_INFO::color_bands,   &ZO_INFO::color_lanes,
                               &ZO_INFO::color_unquant, &ZO_INFO::color_manquant,
                               &ZO_INFO::color_stds,    &ZO_INFO::color_curr};
const VW_OPTS_PANEL kPanel{"vw_bnd", kToggles, kColours, nullptr, 95, 50};

} // namespace

int zo_view_band_activate(ND_WIDGET parent, ZO_INFO* info) {
    SLOG("zo_view_band_activate", SLOG_ENTRY, "parent %p", (void*)parent);
    return vw_opts_run(kPanel, parent, info, {});
}
