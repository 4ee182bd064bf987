// tik_kit.h - the acquisition kit: the default resolution and scale of new
// images, the parent window of TWAIN transfers, and what the rest of the
// program reads of an image acquired into memory without a file.
#pragma once

#include "platform/toolkit/ndtypes.h"

// tik_set_default: the default resolution and scale that the importers and
// acquisitions give new images; start-up passes the ini entries
// DefaultResolution and DefaultScaling. Before any call they are 85 and -3.
void tik_set_default(int resolution, int scale);
int tik_get_default_res();
int tik_get_default_scale();

// tik_set_parent_window: the window that parents TWAIN transfers, and the
// application title shown by the TWAIN library. Returns 1.
int tik_set_parent_window(ND_WIDGET window, const char* title);

// tik_inmemory_bytes: bytes per pixel (1 or 2) of the in-memory image; 0
// when there is none.
int tik_inmemory_bytes();
// tik_inmemory_image: the in-memory image's pixel rows (top first, no
// padding), or null when there is none. The kit keeps them.
unsigned char* tik_inmemory_image();

// tik_source_selected: non-zero once a default TWAIN source has been
// chosen in this run.
int tik_source_selected();
