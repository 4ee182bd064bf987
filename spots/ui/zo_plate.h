// zo_plate.h - the plate commands of colony mode: the plate layout file,
// plate and destination-well names, the deletion of selected colonies or
// plates, and the nine destination wells of a zebrafish plate.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_plate_save_layout: writes the plates of info to a layout file the
// user names; 1 when written, 0 when cancelled or the file cannot be made.
int zo_plate_save_layout(ZO_INFO* info);
// zo_name_plate: names the selected plate (bDestinationWell: a
// destination well) through the name panel owned by window.
void zo_name_plate(ND_WIDGET window, ND_WIDGET area, ZO_INFO* info, int bDestinationWell);
// zo_fish_destination_wells: finds the nine destination wells of a
// zebrafish plate and adds them as plates; 1 when made, 0 on failure.
int zo_fish_destination_wells(ZO_INFO* info);
