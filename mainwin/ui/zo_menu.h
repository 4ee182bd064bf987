// zo_menu.h - the menu bar's configuration for the installation and the
// updaters that keep its items truthful when a pull-down opens.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_menu_config: removes what the installation does not offer, attaches
// the updaters and assigns the shortcuts, once after the main window is
// built. Returns 0.
int zo_menu_config(ND_WIDGET main_window, ZO_INFO* info);
