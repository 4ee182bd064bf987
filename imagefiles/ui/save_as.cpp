// save_as.cpp - the Save As and Export commands (see save_as.h).

#include "imagefiles/ui/save_as.h"

int zo_save_as_activate(int format) {
    (void)format;
    return 0;
}
