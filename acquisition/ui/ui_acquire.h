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
