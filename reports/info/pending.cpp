// pending.cpp - stand-ins for functions of modules not built yet that the
// report headers call, with the least behaviour that keeps them sound.
// Each is deleted when its module arrives.

#include "core/sl_code.h"
#include "spots/info/zo_colony.h"
