// zo_chlayout.h - the two layout panels of strip runs: the choice of an
// alternate layout when a strip's assay names none of the database
// ("chlayout_win" of module "chlayout"), and everything about one layout
// ("layout_info_win"). Both are modal.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ELISA_LAYOUT;

// zo_activate_chlayout: the alternate-layout panel over parent, titled for
// alias (the assay's layout name; "" for the strip on screen). On OK the
// chosen layout becomes the current layout, s_iElisaDots its blots, every
// assay in use named alias (ASCII case ignored) takes the layout's name,
// and *manual the manual-grid box (shown in developer installations only).
// 1 when a layout was chosen, else 0 (also when there is none to offer,
// after an alert). batch is not used.
int zo_activate_chlayout(ND_WIDGET parent, int batch, const char* alias, int* manual);
// chlayout_MoreInfoNfy: the panel's information button: a press opens the
// information panel of the layout selected (nothing without one).
int chlayout_MoreInfoNfy(ND_WIDGET button, int message);
// zo_activate_moreinfo: the information panel of layout over parent; 1.
int zo_activate_moreinfo(ND_WIDGET parent, const ELISA_LAYOUT* layout);
