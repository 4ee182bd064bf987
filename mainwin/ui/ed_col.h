// ed_col.h - the Edit Colonies panel ("ed_col"), plain, filtered or as the
// pick list, and the filter set-up that decides which colonies pass the
// filters and which of them are reported or picked.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_edit_colony_activate: opens the panel owned by main_window with the
// title and instruction its flags choose. Sets no state.
void zo_edit_colony_activate(ND_WIDGET main_window, ZO_INFO* info, int bFiltered, int bPicking,
                             int bZebra);
// zo_edit_colony_deactivate: closes the panel when it is open.
void zo_edit_colony_deactivate();
// zo_colony_edit_filter_setup: marks the colonies of the current plate
// that pass the filters and those reported or picked: first every colony
// of the index loses the three marks (reported bit, passing bit, display
// number); then each colony of the report's sorted list passes, and its
// first ones, up to the count limit of the colony filter preferences when
// it is in use, are reported and numbered 1, 2, ... Colonies are drawn as
// circles from then on and the image is repainted. Null accepted.
void zo_colony_edit_filter_setup(ZO_INFO* info);
