// ndres.h - the GUI resource file: windows by module and window name, their
// children by index, callbacks, fonts and numbered string lists.
#pragma once

#include "platform/toolkit/ndtypes.h"

// ndres_open: reads the resource file (path relative to the current folder
// or absolute) for application name app. Returns 1, or 0 with a message on
// standard error naming the file and the problem. A second call replaces
// the loaded resources.
int ndres_open(const char* app, const char* path);
// ndres_close: forgets the loaded resources.
void ndres_close();
// ndres_last_error: the last resource problem reported, or "".
const char* ndres_last_error();

// ndres_child: child index (0-based, in resource order) of a window or group;
// null (with a message naming the window) when there is none.
ND_WIDGET ndres_child(ND_WIDGET parent, int index);
// ndres_child_count: how many children a window or group has.
int ndres_child_count(ND_WIDGET parent);
// ndres_set_callback / ndres_get_callback: the widget's one callback.
void ndres_set_callback(ND_WIDGET w, ND_CALLBACK callback);
ND_CALLBACK ndres_get_callback(ND_WIDGET w);

// ndres_string: text n of string list `list` of `module`. The text stays
// valid until the resources are reopened. A missing text gives "" and a
// message naming module, list and number.
const char* ndres_string(const char* module, const char* list, int n);
// ndres_font: the font named `name` of `module` (owned by the toolkit), or
// the default font when there is none.
ND_FONT ndres_font(const char* module, const char* name);
// ndres_pixmap_free: frees a pixmap the resources gave (null ignored).
void ndres_pixmap_free(ND_PIXMAP pixmap);
