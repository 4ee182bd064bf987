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

// The device steps of an acquisition (TWAIN over the scanner library):
// tik_set_source: remembers name as the default source of this run.
void tik_set_source(const char* name);
// TikMakeFileName: the root of the temporary native image files that the
// next acquisition writes (without extension); "" when none can be made.
const char* TikMakeFileName();
// tik_device_acquire: acquires from source into root + ".tvx" and ".tvi"
// (app names the program to the source; interp_mode the interpretation of
// the new lookup; colour the channel of a colour source; show_ui 1 shows
// the source's own dialog). 1 when an image was acquired, 0 otherwise.
int tik_device_acquire(const char* app, const char* source, const char* root, int interp_mode,
                       int colour, int show_ui);
// tik_set_tvi_camera_attribs, tik_set_tvi_color_attrib: the device
// settings written into the header of the next acquired image.
void tik_set_tvi_camera_attribs(int exposure, int auto_exposure, int short_exposure, int colour);
void tik_set_tvi_color_attrib(int colour);
// tik_source_selected: non-zero once a default TWAIN source has been
// chosen in this run.
int tik_source_selected();
