// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "lanes/ui/wb_dtool.h"

// Stands in for the densitometry tool: there is no tool to close, and it
// never shows a lane.
void wb_dtool_deactivate() {}
LANE* dtool_get_lane() {
    return nullptr;
}
