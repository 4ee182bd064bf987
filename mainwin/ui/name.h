// name.h - the name panel ("name"): the modal one-line panel through which
// bands, blot cells, plates and 2-D spots get their names.
#pragma once

#include "platform/toolkit/ndtypes.h"

// The room of an object's name: 20 bytes and the terminating zero.
enum { ZO_NAME_SIZE = 21 };

// zo_name_activate: asks for a name in a modal window owned by parent,
// titled title, its field holding the current name (name: ZO_NAME_SIZE
// bytes, terminated). 1 when the user pressed OK: name then holds the
// field's text, at most 20 bytes cut on a character boundary and
// terminated. 0 (Cancel, Escape, a window that cannot be built) leaves name
// unchanged. Enter in the field neither confirms nor closes the panel.
int zo_name_activate(ND_WIDGET parent, const char* title, char* name);
