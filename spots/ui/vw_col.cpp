// vw_col.cpp - the colony options panel (module "vw_col"): four show
// switches and five colours of the colony display, and the batch plans
// with their filter preferences, opening on the colony plan.

#include "spots/ui/vw_col.h"

#include "spots/ui/vw_plan.h"

namespace {

int32_t ZO_INFO::*const kShow[] = {&ZO_INFO::show_colony_numbers, &ZO_INFO::show_colony_names,
                                   &ZO_INFO::colony_circles, &ZO_INFO::show_annot};
int32_t ZO_INFO::*const kColours[] = {&ZO_INFO::color_colonies, &ZO_INFO::color_region,
                                      &ZO_INFO::color_curr, &ZO_INFO::color_picked,
                                      &ZO_INFO::color_manual_picked};
const VW_PLAN_KIND kKind{
    "zo_view_col_activate", "vw_col", "Colony Options", 0, 0, 4, kShow, kColours, 5};

} // namespace

void zo_view_col_activate(ND_WIDGET parent, ZO_INFO* info, int nsf) {
    vw_plan_run(kKind, parent, info, nsf);
}
