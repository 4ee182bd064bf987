// vw_plan.h - what the colony and spot options panels share: the filter
// rows, and the filling and reading of a batch plan with its filter
// preferences. The two panels differ only in the rules each kind's table
// row names (vw_col.cpp, vw_spt.cpp). GUI thread only; the module state is
// valid while a panel runs.
#pragma once

#include "core/info/zo_init.h"
#include "platform/toolkit/ndtypes.h"

// vw_init_filt: fills one filter row (toggle 0 in use, text 2 min, text 3
// max): "%7.3f" of a value, an empty text for a negative (unset) one; the
// texts enabled only when the row is in use.
void vw_init_filt(ND_WIDGET row, const FILT_MEASURE* m);
// vw_get_filt: reads one filter row back: a text that is empty, holds no
// number or a negative one is stored as -1 (unset).
void vw_get_filt(ND_WIDGET row, FILT_MEASURE* m);

// The colony panel's routines (the spot panel's are in vw_spt.cpp).
void ColWindowFromPrefs(ND_WIDGET window, const TESK_PLAN* plan, const FILT_PREFS* prefs);
void ColPrefsFromWindow(FILT_PREFS* prefs, TESK_PLAN* plan, ND_WIDGET window);
void SpotWindowFromPrefs(const FILT_PREFS* prefs, ND_WIDGET window, TESK_PLAN* plan);
void SpotPrefsFromWindow(FILT_PREFS* prefs, TESK_PLAN* plan, ND_WIDGET window);

// VW_PLAN_KIND: what one panel is.
struct VW_PLAN_KIND {
    const char* entry;               // the activating function's name, for the trace
    const char* module;              // "vw_col" or "vw_spt"
    const char* title;               // the title outside NSF sets
    int spot;                        // 1: the spot panel's rules
    int first_set;                   // the plan set it opens on (selector entry)
    int toggles;                     // show toggles of the display panel
    int32_t ZO_INFO::*const* show;   // their fields
    int32_t ZO_INFO::*const* colour; // the colour menus' fields, as many as toggles or fewer
    int colours;
};

// vw_plan_run: runs the panel of kind modally over parent: on OK the
// display preferences and the selected set are stored; on Cancel the
// display preferences stay and the sets keep what the set selector stored.
// Returns 1 on OK.
int vw_plan_run(const VW_PLAN_KIND& kind, ND_WIDGET parent, ZO_INFO* info, int nsf);
