// ui_acquire.h - the TWAIN source list and the parent window of the
// acquisition dialogs.
#pragma once

#include "platform/toolkit/ndtypes.h"

// MakeTwainDevList: the names of the TWAIN sources (an array of count
// texts), or null with *count 0 when there is none. Freed with
// ReleaseTwainDevList.
char** MakeTwainDevList(int* count);
// ReleaseTwainDevList: frees a list of MakeTwainDevList; null accepted.
void ReleaseTwainDevList(char** list, int count);
// acquire_set_parent_window: the parent window of the acquisition
// dialogs' TWAIN transfers.
void acquire_set_parent_window(ND_WIDGET window);

struct IMG_INFO;
struct IMGINTINFO;

// ui_acquire_cameraNG: takes a picture with the configured camera without
// any dialog (exposure in ms), kept as the acquired image under the
// temporary root; 1 when the camera delivered one, else 0.
int ui_acquire_cameraNG(IMG_INFO* header, IMGINTINFO* lookup, int32_t exposure, const char* root);
