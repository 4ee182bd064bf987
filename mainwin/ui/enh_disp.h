// enh_disp.h - the display enhancement panel: the colour map of the image
// display and its window (level and width in percent), applied live while
// the panel is open.
#pragma once

// zo_enh_disp_activate: runs the panel modally. Every change of a control
// is shown at once; OK stores map, level and width in the record's
// cmap_id, cmap_level and cmap_width; Cancel shows again what was shown at
// this opening; Reset goes back to what was shown at the first opening in
// this run; Escape ends the panel keeping what is shown and storing
// nothing.
void zo_enh_disp_activate();
