// zo_plate.h - the plate commands of colony mode: the plate layout file,
// plate and destination-well names, the deletion of selected colonies or
// plates, and the nine destination wells of a zebrafish plate.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstddef>

struct ZO_INFO;

// zo_plate_save_layout: writes the plates of info, in list order, to a
// layout file the user names, proposed beside the image as its name with
// "_layout". An existing file is replaced only after Yes to the question
// and only once the new layout is whole (written beside it, then renamed);
// 1 when written, 0 when cancelled, answered No, or not written (the old
// file kept, ui_msg 243 shown).
int zo_plate_save_layout(ZO_INFO* info);

// zo_plate_layout_filename: the layout file chosen with the layout panel's
// toggle ("" when none) into buffer (size bytes).
void zo_plate_layout_filename(char* buffer, size_t size);

// S_col_info_FileNfy: the layout panel's layout-file toggle. On a press,
// after the default handling: switched on, the user picks a layout file,
// which is checked by opening it (and closed again at once): the label
// becomes zo_msg 203 + ": " + its name, or, when the file cannot be read,
// zo_msg 202 is shown and the toggle goes off. Switched off (or the picker
// cancelled) the file is forgotten and the label is zo_msg 155.
int S_col_info_FileNfy(ND_WIDGET toggle, int message);
// zo_name_plate: names the selected plate (bDestinationWell: a
// destination well) through the name panel owned by window.
void zo_name_plate(ND_WIDGET window, ND_WIDGET area, ZO_INFO* info, int bDestinationWell);
// zo_fish_destination_wells: finds the nine destination wells of a
// zebrafish plate and adds them as plates; 1 when made, 0 on failure.
int zo_fish_destination_wells(ZO_INFO* info);
