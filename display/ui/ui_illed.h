// ui_illed.h - the annotation editor: the palette with which the user
// draws and edits annotation objects, and its current object.
#pragma once

// ui_illus_delete_current: deletes the current annotation object.
void ui_illus_delete_current();
