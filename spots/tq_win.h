// tq_win.h - the pixel windows of 2-D spot quantification.
#pragma once

#include "lanes/qt_win.h"
#include "lanes/sp_make.h"

// tq_spot_window: a window of large's size centred on the spot's x and y
// whose rows are borrowed from large; null when it does not fit inside
// large or memory runs out. Freed with qt_free_window.
QT_WINDOW* tq_spot_window(const SPOT* spot, QT_WINDOW* large);
