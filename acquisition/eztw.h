// eztw.h - the TWAIN wrapper: what the rest of the system uses of it.
#pragma once

#include "platform/win/win_global.h"

// eztw_dib_unlock: releases a device-independent bitmap the wrapper or the
// bitmap utilities made (a global memory block); null is ignored.
void eztw_dib_unlock(WIN_HGLOBAL dib);
