// vw_spt.cpp - the spot options panel (module "vw_spt"): seven show
// switches and seven colours of the 2-D display, and the batch plans with
// their filter preferences, opening on the 2-D plan.

#include "spots/ui/vw_spt.h"

#include "spots/ui/vw_plan.h"

namespace {

int32_t ZO_INFO::*const kShow[] = {&ZO_INFO::show_spot_bounds, &ZO_INFO::show_spot_numbers,
                                   &ZO_INFO::show_spot_names,  &ZO_INFO::show_spot_stds,
                                   &ZO_INFO::spot_circles,     &ZO_INFO::spot_filtered,
                                   &ZO_INFO::show_annot};
int32_t ZO_INFO::*const kColours[] = {
    &ZO_INFO::color_spots,  &ZO_INFO::color_stds, &ZO_INFO::color_unquant, &ZO_INFO::color_manquant,
    &ZO_INFO::color_region, &ZO_INFO::color_curr, &ZO_INFO::color_filtered};
const VW_PLAN_KIND kKind{
    "zo_view_spot_activate", "vw_spt", "Spot Options", 1, 2, 7, kShow, kColours, 7};

} // namespace

void zo_view_spot_activate(ND_WIDGET parent, ZO_INFO* info, int nsf) {
    vw_plan_run(kKind, parent, info, nsf);
}
