// ui_illus.h - the annotation editor: the user's own marks on the image
// (lines, boxes, texts) and the current one being edited.
#pragma once

// ui_illus_delete_current: deletes the current annotation object.
void ui_illus_delete_current();
