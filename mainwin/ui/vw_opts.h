// vw_opts.h - what the view option panels of the bands and the blots share:
// a modal panel whose child 0 is a group of toggles and child 1 a group of
// colour menus, each bound to one display setting of the information
// record, with OK (child 2), Cancel (child 3) and, where a panel has it, a
// lone toggle at child 4. Colours are picked into working values and the
// toggles keep their own state until OK, so nothing reaches the record
// before OK; Cancel writes back what was found at opening, Escape stores
// nothing; the image is repainted after every run. GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>
#include <span>

struct ZO_INFO;

// VW_SETTING: a display setting of the record, an int32 field.
using VW_SETTING = int32_t ZO_INFO::*;

struct VW_OPTS_PANEL {
    const char* module;                  // resource module; the window is module + "_win"
    std::span<const VW_SETTING> toggles; // the toggles of group 0, in order
    std::span<const VW_SETTING> colours; // the colour menus of group 1, in order
    VW_SETTING lone_toggle;              // the toggle at child 4, or null
    int x_percent, y_percent;            // where the window is placed
};

// vw_opts_run: runs panel modally over parent (its owner, disposing of it
// with it) on info. hidden lists toggles to hide (by their setting; they
// keep and store back their values). Returns the modal result: 1 OK, 0
// Cancel or Escape, -1 when the window could not be loaded (nothing
// changes, nothing is repainted).
int vw_opts_run(const VW_OPTS_PANEL& panel, ND_WIDGET parent, ZO_INFO* info,
                std::span<const VW_SETTING> hidden);
