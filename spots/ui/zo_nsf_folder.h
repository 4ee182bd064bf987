// zo_nsf_folder.h - the folder of an NSF batch run: chosen by the user and
// read before the run starts.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_get_nsffolder: asks the user for the folder of the run's images
// (owned by parent) and reads it: 0 when it was read, 1 when the user
// cancelled, another code when it could not be read.
int zo_get_nsffolder(ND_WIDGET parent, ZO_INFO* info);
